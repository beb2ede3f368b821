#pragma once
// A heightmap brush: a square grid of 16-bit weights that the brush operations lay onto the map
// centred at a cell. Every shape but the custom one writes only the cells of the brush's disc.
#include <cstdint>
#include <memory>

#include "foundation/heightmap/CellRect.h"

class TBitmap32;
class TTileHeightMap;

enum TBrushShape : uint8_t {
  bsRound = 0,   // dome
  bsPoint = 1,   // cone
  bsFlat = 2,
  bsDisc = 3,    // plain footprint
  bsCustom = 4,  // from an image
};

class TBrushBitmap {
public:
  // Weights are always 16-bit; the storage kind is kept for callers that name it and is 1.
  explicit TBrushBitmap(int32_t diameter, uint8_t storageKind = 1);
  TBrushBitmap(const TBrushBitmap&) = delete;
  TBrushBitmap& operator=(const TBrushBitmap&) = delete;

  // Reallocates the weights for the current diameter, zero-filled.
  void Allocate();

  // Unchecked: 0 <= x, y < diameter.
  int16_t GetValue(int32_t x, int32_t y) const { return FWeights[static_cast<size_t>(y) * FDiameter + x]; }
  void SetValue(int32_t x, int32_t y, int16_t value) { FWeights[static_cast<size_t>(y) * FDiameter + x] = value; }

  // Set shape and strength and write the disc's weights over what the grid holds. Weights are
  // clamped to -32767..32767, so a strong dig (negative strength) never wraps into a spike.
  void MakeRoundBrush(int32_t strength);
  void MakePointBrush(int32_t strength);
  void MakeFlatBrush(int32_t strength);
  void MakeDisc(int32_t value);
  // The diameter becomes the smaller side of the image; weights come from the grey of the
  // square at the image's top-left.
  void MakeCustomBrush(const TBitmap32& image, int32_t strength);

  // The cells the brush covers when centred at (x, y).
  TCellRect GetRect(int32_t x, int32_t y) const;
  // Whether brush cell (x, y) lies in the disc (the row's column range, not clamped to the grid).
  bool IsInside(int32_t x, int32_t y) const;
  // Weights := offset + the map's cells around (x, y), saturated, inside the map and the disc; 0
  // elsewhere.
  void SampleHeightMap(const TTileHeightMap& map, int32_t x, int32_t y, int32_t offset);

  int32_t Diameter() const { return FDiameter; }
  TBrushShape Shape() const { return FShape; }
  int32_t Strength() const { return FStrength; }
  uint8_t StorageKind() const { return FStorageKind; }
  // Offset of brush cell (0, 0) from the centre cell: brush cell (j, i) lies on map cell
  // (x + j - r, y + i - r).
  int32_t Radius() const { return FDiameter / 2; }
  const int16_t* Row(int32_t y) const { return FWeights.get() + static_cast<size_t>(y) * FDiameter; }
  // First and last column of the disc in row y (clamped to the grid); first > last for a row
  // outside the grid.
  void DiscSpan(int32_t y, int32_t& first, int32_t& last) const {
    if (y < 0 || y >= FDiameter) {
      first = 0;
      last = -1;
      return;
    }
    first = FDiscFirst[y];
    last = FDiscLast[y];
  }

private:
  void UnclampedSpan(int32_t y, int32_t& first, int32_t& last) const;
  template <class F>
  void ForDiscCells(F&& weightOf);
  // Records the shape and strength; a single-cell brush is then finished (its one cell carries
  // the whole strength) and true is returned.
  bool BeginShape(TBrushShape shape, int32_t strength);
  // A shape of one weight over the whole disc.
  void MakeUniform(TBrushShape shape, int32_t value);

  std::unique_ptr<int16_t[]> FWeights;
  // The disc's clamped column range of each row, computed with the grid.
  std::unique_ptr<int32_t[]> FDiscFirst;
  std::unique_ptr<int32_t[]> FDiscLast;
  uint8_t FStorageKind = 1;
  TBrushShape FShape = bsRound;
  int32_t FDiameter = 0;
  int32_t FStrength = 0;
};
