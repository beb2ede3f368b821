#pragma once
// A selection mask drawn as rows of text, '#' for a selected cell and '.' for any other, for the
// selection tests to build their masks from and compare them with.
#include <string>
#include <vector>

#include "foundation/heightmap/SelectionMask.h"

using TMaskPicture = std::vector<std::string>;

// The mask of rows (all of the first row's length).
inline TSelectionMask FromPicture(const TMaskPicture& rows) {
  TSelectionMask m(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[0].size()); ++x)
      if (rows[y][x] == '#') m.SelectCell(x, y);
  return m;
}

inline TMaskPicture Picture(const TSelectionMask& m) {
  TMaskPicture rows;
  for (int y = 0; y < m.GetHeight(); ++y) {
    std::string r;
    for (int x = 0; x < m.GetWidth(); ++x) r += m.IsSelected(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}
