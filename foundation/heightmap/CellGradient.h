#pragma once
// The normal of a heightmap cell, one formula for every map and every caller: the height
// differences across the cell (left minus right, top minus bottom), central inside the map and
// one-sided and doubled on its edges, made a unit vector with the map's factors. A caller that
// reads int16 rows directly (the 3D grid, the shaded picture) gets the very same floats as
// TTileHeightMap::GetNormal cell by cell.
#include <cstdint>

#include "foundation/geometry/Vector.h"

// The difference across position i of an axis of n cells, at(k) giving the height at k as a
// float. Only the cells the difference uses are read (i - 1 and i + 1 inside, i and its inner
// neighbour on an edge), so a caller at the border cells never reads beyond them.
template <class TAt>
inline float CellDifference(int32_t i, int32_t n, TAt at) {
  if (i > 0 && i < n - 1) return at(i - 1) - at(i + 1);
  if (i <= 0) return 2 * at(i) - 2 * at(i + 1);
  return 2 * at(i - 1) - 2 * at(i);
}

// The factors of a map's normal: (dx * p * q, r, dy * p * s) normalised, each product taken in
// that order.
struct TNormalFactors {
  float p = 0, q = 0, r = 0, s = 0;
  TVector3d Normal(float dx, float dy) const { return TVector3d(dx * p * q, r, dy * p * s).Normalised(); }
};

// The differences at column x of row y of an int16 map of w x h cells, from the rows above (y - 1),
// at and below (y + 1) it, each pointing at its cell 0 (border cells addressable).
inline void Int16CellGradient(const int16_t* above, const int16_t* row, const int16_t* below, int32_t x, int32_t y,
                              int32_t w, int32_t h, float& dx, float& dy) {
  dx = CellDifference(x, w, [row](int32_t i) { return float(row[i]); });
  const int16_t* rows[3] = {above, row, below};
  dy = CellDifference(y, h, [&rows, x, y](int32_t j) { return float(rows[j - y + 1][x]); });
}
