#pragma once
// A small document behind the fake main window, with a real 2D view showing the map one pixel per
// cell, and the helpers the terrain tool tests share: a deterministic height pattern, map
// comparisons, and the strokes a user makes.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/image/DibBitmap.h"
#include "support/FakeEditorServices.h"
#include "viewers/GUICursor.h"
#include "tools/HeightMapViewer.h"
#include "tools/TerrainTool.h"

// Heights that differ from cell to cell, some negative, none at the limits.
inline int32_t PatternHeight(int32_t x, int32_t y) { return (x * 37 + y * 91 + (x * y) % 13 * 7) % 251 - 60; }

inline void FillPattern(TTileHeightMap& map) {
  for (int32_t y = 0; y < map.GetHeight(); ++y)
    for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, PatternHeight(x, y));
  map.FillBorder();
}

// The interior cells of a map, row by row.
inline std::vector<int32_t> Cells(const TTileHeightMap& map) {
  std::vector<int32_t> out;
  out.reserve(size_t(map.GetWidth()) * size_t(map.GetHeight()));
  for (int32_t y = 0; y < map.GetHeight(); ++y)
    for (int32_t x = 0; x < map.GetWidth(); ++x) out.push_back(map.GetValue(x, y));
  return out;
}

// The cells where two maps of one size differ.
inline std::vector<std::pair<int32_t, int32_t>> ChangedCells(const TTileHeightMap& a, const TTileHeightMap& b) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      if (a.GetValue(x, y) != b.GetValue(x, y)) out.push_back({x, y});
  return out;
}

struct TToolFixture {
  explicit TToolFixture(int32_t width = 32, int32_t height = 32, bool pattern = true)
      : Editor(width, height), Picture(width, height, TPixelFormat::pf32Bit) {
    if (pattern) FillPattern(*Editor.Live);
    Editor.Shadow->Assign(*Editor.Live);
    Editor.Record.FillInbetweenPixels = true;
    Viewer = std::make_unique<THeightMapViewer>(nullptr, &Picture);
    Editor.Viewer = Viewer.get();
  }

  // A copy of the live map as it is now.
  std::unique_ptr<TTerrainHeightMap> Snapshot() const {
    auto copy = std::make_unique<TTerrainHeightMap>();
    copy->Assign(*Editor.Live);
    return copy;
  }
  bool ShadowMatchesLive() const { return Cells(*Editor.Live) == Cells(*Editor.Shadow); }

  TFakeEditorServices Editor;
  TDibBitmap Picture;
  std::unique_ptr<THeightMapViewer> Viewer;
};

// Press at the first point, move through the others, release at the last.
inline void Stroke(TTerrainTool& tool, std::initializer_list<std::pair<int32_t, int32_t>> points) {
  auto it = points.begin();
  tool.MouseDown(it->first, it->second);
  for (++it; it != points.end(); ++it) tool.MouseMove(it->first, it->second, Qt::NoModifier);
  auto last = *(points.end() - 1);
  tool.MouseUp(last.first, last.second);
}
