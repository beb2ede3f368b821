#pragma once
// The heightmap editor's selection: one byte per cell, row by row, with the heightmap's width and
// height. A cell is selected when its byte is not 0. No selection is the absence of a mask (every
// cell may then be edited); a mask of no cells selects nothing.
#include <cstdint>
#include <memory>

#include "foundation/AreaRect.h"

class TPointGroup;
class TBitmapBoundaryList;

class TSelectionMask {
public:
  TSelectionMask() = default;
  TSelectionMask(int32_t width, int32_t height);
  TSelectionMask(const TSelectionMask& other) { Assign(other); }
  TSelectionMask& operator=(const TSelectionMask& other) {
    Assign(other);
    return *this;
  }
  ~TSelectionMask() = default;

  void Assign(const TSelectionMask& other);

  void Clear();
  // 0 becomes 1, anything else 0.
  void Invert();
  bool IsEmpty() const;
  // Cells selected in the other mask take its byte. Masks of another size are left alone.
  void Union(const TSelectionMask& other);
  // Cells selected in the other mask become 0. Masks of another size are left alone.
  void Subtract(const TSelectionMask& other);

  bool IsSelected(int32_t x, int32_t y) const {
    return FCells && uint32_t(x) < uint32_t(FWidth) && uint32_t(y) < uint32_t(FHeight) &&
           FCells[size_t(y) * size_t(FWidth) + size_t(x)] != 0;
  }
  void SetCell(int32_t x, int32_t y, uint8_t value) {
    if (FCells && uint32_t(x) < uint32_t(FWidth) && uint32_t(y) < uint32_t(FHeight))
      FCells[size_t(y) * size_t(FWidth) + size_t(x)] = value;
  }
  void SelectCell(int32_t x, int32_t y) { SetCell(x, y, 1); }
  void DeselectCell(int32_t x, int32_t y) { SetCell(x, y, 0); }

  // Selects the cells of the rectangle clipped to the mask; the rest keep their values.
  void SelectRect(const TAreaRect& rect);
  // Selects x1 <= x < x2, y1 <= y < y2; with `clip` the rectangle is first clipped by the rule
  // above. Cells beyond the grid are never written either way.
  void SelectRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clip);
  // Clears the mask, then selects the cells of the closed polygon through the group's points.
  void SelectPolygon(const TPointGroup& polygon);
  // Replaces the cells by a bilinear resampling of the new size, thresholded above 0.5.
  void Resample(int32_t newWidth, int32_t newHeight);

  // Adds the outline of the selected cells to the list, which the caller passes empty: closed
  // paths along cell corners, outer boundaries and holes marked (BitmapBoundary.h).
  void TraceOutline(TBitmapBoundaryList& list) const;
  // Clears the mask, then selects the cells whose centres the outline (possibly moved and rotated)
  // encloses: the outline of a mask gives that mask back.
  void FillFromOutline(const TBitmapBoundaryList& list);

  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }
  int32_t CellCount() const { return FCellCount; }
  const uint8_t* Cells() const { return FCells.get(); }
  uint8_t* Cells() { return FCells.get(); }

private:
  // The bilinear source value of an integer position, continued linearly beyond the grid.
  float Sample(int32_t x, int32_t y) const;

  std::unique_ptr<uint8_t[]> FCells;
  int32_t FCellCount = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

// Scan-line fill of the closed polygon through the group's points (the last joined to the first)
// into the mask: selects the covered cells when `value` is true, clears them otherwise. Cells
// outside the mask are skipped.
void FillMaskPolygon(const TPointGroup& polygon, TSelectionMask& mask, bool value);
