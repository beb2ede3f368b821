#pragma once
// A rectangle of heightmap cells. Columns run from Left to Right - 1 and rows from Bottom to
// Top - 1: Top is the exclusive end row (the larger row bound) and Bottom the first row.
#include <cstdint>

struct TCellRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  TCellRect() = default;
  TCellRect(int32_t left, int32_t top, int32_t right, int32_t bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Top - Bottom; }
  bool operator==(const TCellRect& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
  }
};

// The smallest rectangle holding both: a union of changed cells.
inline TCellRect United(const TCellRect& a, const TCellRect& b) {
  return TCellRect(a.Left < b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top, a.Right > b.Right ? a.Right : b.Right,
                   a.Bottom < b.Bottom ? a.Bottom : b.Bottom);
}
