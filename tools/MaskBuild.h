#pragma once
// The mask editor's result: a copy of the mask heightmap with every drawn group laid over it, in
// list order, so that later groups overwrite earlier ones.
//
// A line group stamps a flat disc brush (the group's width as diameter) along each of its
// segments: the segment's ends are truncated to cells, the walk runs one cell at a time along the
// longer axis from the end with the smaller coordinate on it, and the other coordinate advances by
// the shorter difference over the longer one per step and is rounded (0.5 upwards) to the cell
// stamped. In "Absolute height" the disc holds the group's height; in "Copy height"
// the brush first takes the source's heights around the stamped cell plus the adjustment, so the
// stamp copies the terrain under itself. A closed group is filled as a polygon, at the group's
// height or with the source's heights (no adjustment). Groups of fewer than two points draw
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

class TMaskPointGroup;
class TMaskPointGroupList;
class TTerrainHeightMap;
class TTileHeightMap;

// Stamps farther off than this are clamped before truncation, so a damaged point can neither
// overflow the conversion nor keep the walk busy for ages.
constexpr float kMaskCoordinateLimit = 4194304.0f;

// A point coordinate as a cell: truncated toward zero after clamping (NaN gives 0).
inline int32_t MaskCellOf(float v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, -kMaskCoordinateLimit, kMaskCoordinateLimit));
}

// The cells one segment between two cells stamps, in walk order; stamp(x, y) is called for each.
// Only steps whose leading coordinate lies in leadMin..leadMax are made (the others could not
// reach the map). Both ends in one cell stamp that cell once. The minor coordinate is computed
// exactly (as a fraction), so no step drifts from the line as repeated float additions would.
template <class Stamp>
void WalkMaskSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Stamp&& stamp, int64_t leadMin = INT64_MIN,
                     int64_t leadMax = INT64_MAX) {
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t leadStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  if (major < 0) {
    leadStart += major;
    minorStart += minor;
    major = -major;
    minor = -minor;
  }
  const int64_t first = std::max<int64_t>(0, leadMin == INT64_MIN ? 0 : leadMin - leadStart);
  const int64_t last = std::min<int64_t>(major, leadMax == INT64_MAX ? major : leadMax - leadStart);
  if (first > last) return;
  // floor(minorStart + k * minor / major + 0.5) = floor(numerator / denominator), kept as a
  // quotient and a remainder that each step moves by 2 * minor (at most one denominator), so
  // rounding goes the same way on both sides of 0 and no step drifts from the line.
  const int64_t denominator = 2 * (major == 0 ? 1 : major);
  const int64_t step = major == 0 ? 0 : 2 * minor;
  const int64_t numerator = 2 * minorStart * (major == 0 ? 1 : major) + 2 * first * minor + (major == 0 ? 1 : major);
  int64_t rounded = numerator / denominator, remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --rounded;
  }
  for (int64_t k = first; k <= last; ++k) {
    const int64_t lead = leadStart + k;
    if (xMajor)
      stamp(int32_t(lead), int32_t(rounded));
    else
      stamp(int32_t(rounded), int32_t(lead));
    remainder += step;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++rounded;
    } else if (remainder < 0) {
      remainder += denominator;
      --rounded;
    }
  }
}

// Lays one group over the target; source gives the heights of "Copy height".
void DrawMaskGroup(TTileHeightMap& target, const TTileHeightMap& source, const TMaskPointGroup& group);

// A new map: the mask's cells with every group laid over them; with smooth, the whole result is
// then filtered once with a 3 x 3 box of strength 1. Minimum and maximum are exact.
std::unique_ptr<TTerrainHeightMap> BuildMask(const TTileHeightMap& mask, const TTileHeightMap& source,
                                             const TMaskPointGroupList& groups, bool smooth);
