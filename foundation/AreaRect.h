#pragma once
// Integer rectangle with a set flag: changed regions of images, texture rectangles, the edit
// window and the overview's view rectangle. Right and bottom are exclusive; while Set is clear the
// four numbers mean nothing.
#include <algorithm>
#include <cstdint>

struct TAreaRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool Set = false;

  TAreaRect() = default;
  TAreaRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom), Set(true) {}

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return !Set || Right <= Left || Bottom <= Top; }
  bool operator==(const TAreaRect&) const = default;
};

// Clips a set rectangle to 0..width, 0..height. A rectangle that is not set, or of which nothing
// remains inside, comes back not set; the result tells whether any area remains.
inline bool ClipAreaRect(TAreaRect& r, int32_t width, int32_t height) {
  if (r.Set) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, width);
    r.Bottom = std::min(r.Bottom, height);
    if (r.Right <= r.Left || r.Bottom <= r.Top) r.Set = false;
  }
  return r.Set;
}
