#pragma once
// Small fixed maps and record helpers for the heightmap tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "support/Records.h"

// An int16 map of the given rows (all rows of equal length), border filled, extremes computed.
inline void SetRows(TTileHeightMap& map, std::initializer_list<std::initializer_list<int>> rows) {
  const int h = int(rows.size());
  const int w = int(rows.begin()->size());
  map.SetSize(w, h);
  int y = 0;
  for (auto& row : rows) {
    int x = 0;
    for (int v : row) map.Int16Row(y)[x++] = int16_t(v);
    ++y;
  }
  map.FillBorder();
  map.RecalcMinMax();
}

// The interior cells row by row.
inline std::vector<int> Cells(const TTileHeightMap& map) {
  std::vector<int> v;
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) v.push_back(map.GetValue(x, y));
  return v;
}

// The interior cells as rows, for comparing with a table of expected rows.
using TRows = std::vector<std::vector<int>>;
inline TRows Grid(const TTileHeightMap& map) {
  TRows rows(map.GetHeight());
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) rows[y].push_back(map.GetValue(x, y));
  return rows;
}
