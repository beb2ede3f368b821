#pragma once
// The outline of a selection built the slow way: every boundary edge of every selected cell offered
// to the list one by one, row by row, in the order the tracer walks. The outline tests compare the
// tracer with it path for path; the outline benchmark measures the tracer against it.
#include <cstdint>

#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/SelectionMask.h"

inline void AddOutlineEdgeByEdge(const TSelectionMask& m, TBitmapBoundaryList& list) {
  const int32_t w = m.GetWidth(), h = m.GetHeight();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!m.IsSelected(x, y)) continue;
      if (!m.IsSelected(x, y - 1)) list.AddEdge(new TBitmapBoundaryEdge{x + 1, y, x, y});
      if (!m.IsSelected(x, y + 1)) list.AddEdge(new TBitmapBoundaryEdge{x, y + 1, x + 1, y + 1});
      if (!m.IsSelected(x - 1, y)) list.AddEdge(new TBitmapBoundaryEdge{x, y, x, y + 1});
      if (!m.IsSelected(x + 1, y)) list.AddEdge(new TBitmapBoundaryEdge{x + 1, y + 1, x + 1, y});
    }
  list.UpdateOrientations();
}
