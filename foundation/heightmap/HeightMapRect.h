#pragma once
// A rectangle of heightmap cells without border, in the element type of the map it came from:
// the "before" and "after" cells of an undo step, a moved or rotated selection.
#include "foundation/heightmap/MemoryBlock.h"

class THeightMapRect : public TMemoryBlock {
public:
  THeightMapRect(TElementType type, int32_t width, int32_t height) : TMemoryBlock(type, width, height) {}
  ~THeightMapRect() override = default;

  uint8_t* RowAddress(int32_t row) const { return FData + int64_t(row) * FWidth * FElementSize; }
};
