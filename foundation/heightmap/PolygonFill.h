#pragma once
// Scan-line fill of a closed polygon into a heightmap: heights interpolated from the corners or
// copied from a source map. It walks the polygon like the selection's polygon fill, so a ramp
// drawn into the map and a lasso drawn into the selection cover the same cells.
#include <cstdint>

#include "foundation/SimpleList.h"
#include "foundation/heightmap/CellRect.h"

class TSelectionMask;
class TTileHeightMap;

// One corner: heightmap cells and the height at that corner.
struct TPolyPoint {
  float x = 0;
  float y = 0;
  float height = 0;
};

// The polygon: its points in order, the last joined to the first; the list owns them.
class TPolyInfo : public TTemplateList<TPolyPoint> {
public:
  TPolyInfo() = default;

  TPolyPoint* AddPoint(float x, float y, float height) { return Add(new TPolyPoint{x, y, height}); }
  void DeleteAll() { Clear(); }

  // Writes the covered cells inside the map (and, with a mask, only its selected cells) as int16
  // cells, widening minimum and maximum. Heights are the corners' heights interpolated along the
  // edges and across each row, saturated to -32767..32767; with a source map each written cell
  // takes the source's cell instead, and cells beyond the source are left alone. `written`, when
  // given, receives the smallest rectangle holding every cell written (all 0 when none was): the
  // walk steps its edges in floats, so the cells it reaches can lie a column beyond GetBounds.
  void Fill(TTileHeightMap& map, const TSelectionMask* mask = nullptr, const TTileHeightMap* source = nullptr,
            TCellRect* written = nullptr) const;
  // Left/Bottom = the smallest truncated x/y, Right/Top = the largest + 1; the empty rectangle
  // (all 0) for a polygon without points.
  void GetBounds(TCellRect& rect) const;
};
