#include "viewers/HeightMapPicture.h"

#include <algorithm>
#include <span>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"

namespace {
// The part of `sorted` within from..to - 1.
std::span<const int32_t> Within(const std::vector<int32_t>& sorted, int32_t from, int32_t to) {
  const auto a = std::lower_bound(sorted.begin(), sorted.end(), from);
  const auto b = std::lower_bound(a, sorted.end(), to);
  return {a, b};
}
}  // namespace

void THeightMapPicture::Add(const TCellRect& c) {
  FChangedCells = FChanged ? United(FChangedCells, c) : c;
  FChanged = true;
}

void THeightMapPicture::Clear() {
  FChanged = false;
  if (FAnyOwed)
    std::fill(FOwed.begin() + size_t(FOwedBottom) * size_t(FTilesX), FOwed.begin() + size_t(FOwedTop) * size_t(FTilesX),
              uint8_t(0));
  FAnyOwed = false;
}

void THeightMapPicture::Draw(const TTileHeightMap& map, TDibBitmap& picture, bool shaded, const TCellRect& cells) const {
  if (shaded)
    map.RenderShadedRect(cells, picture);
  else
    map.SaveRectToBitmap(cells, picture);
}

void THeightMapPicture::DrawShown(const TTileHeightMap& map, TDibBitmap& picture, bool shaded,
                                  const TCellRect& cells) const {
  const std::span<const int32_t> columns = Within(FColumns, cells.Left, cells.Right);
  const std::span<const int32_t> rows = Within(FRows, cells.Bottom, cells.Top);
  if (columns.empty() || rows.empty()) return;
  if (shaded)
    map.RenderShadedCells(columns, rows, picture);
  else
    map.SaveCellsToBitmap(columns, rows, picture);
}

TCellRect THeightMapPicture::Grown(const TTileHeightMap& map, bool shaded) const {
  const int64_t more = shaded ? 1 : 0;
  TCellRect r;
  r.Left = int32_t(std::max<int64_t>(int64_t(FChangedCells.Left) - more, 0));
  r.Bottom = int32_t(std::max<int64_t>(int64_t(FChangedCells.Bottom) - more, 0));
  r.Right = int32_t(std::min<int64_t>(int64_t(FChangedCells.Right) + more, map.GetWidth()));
  r.Top = int32_t(std::min<int64_t>(int64_t(FChangedCells.Top) + more, map.GetHeight()));
  return r;
}

void THeightMapPicture::MarkOwed(const TTileHeightMap& map, const TCellRect& cells) {
  const int32_t tx = (map.GetWidth() + kTile - 1) / kTile, ty = (map.GetHeight() + kTile - 1) / kTile;
  if (tx != FTilesX || ty != FTilesY) {
    // Another map: what was owed of the last one was drawn anew with it.
    FTilesX = tx;
    FTilesY = ty;
    FOwed.assign(size_t(tx) * size_t(ty), 0);
    FAnyOwed = false;
  }
  const int32_t x0 = cells.Left / kTile, x1 = (cells.Right - 1) / kTile;
  const int32_t y0 = cells.Bottom / kTile, y1 = (cells.Top - 1) / kTile;
  for (int32_t y = y0; y <= y1; ++y) std::fill_n(FOwed.begin() + size_t(y) * size_t(tx) + x0, x1 - x0 + 1, uint8_t(1));
  FOwedBottom = FAnyOwed ? std::min(FOwedBottom, y0) : y0;
  FOwedTop = FAnyOwed ? std::max(FOwedTop, y1 + 1) : y1 + 1;
  FAnyOwed = true;
}

template <class F>
void THeightMapPicture::ForEachOwedRun(const TTileHeightMap& map, F f) const {
  if (!FAnyOwed) return;
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  for (int32_t y = FOwedBottom; y < FOwedTop; ++y) {
    const uint8_t* row = FOwed.data() + size_t(y) * size_t(FTilesX);
    for (int32_t x = 0; x < FTilesX;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int32_t from = x;
      while (x < FTilesX && row[x]) ++x;
      f(TCellRect(from * kTile, std::min((y + 1) * kTile, h), std::min(x * kTile, w), y * kTile));
    }
  }
}

void THeightMapPicture::BringUpToDate(const TTileHeightMap& map, TDibBitmap& picture, bool shaded) {
  if (FChanged) Draw(map, picture, shaded, FChangedCells);
  ForEachOwedRun(map, [&](const TCellRect& cells) { Draw(map, picture, shaded, cells); });
  Clear();
}

void THeightMapPicture::BringShownUpToDate(const TTileHeightMap& map, TDibBitmap& picture, bool shaded,
                                           const TScaledBitmapStep& step, int32_t clientWidth, int32_t clientHeight) {
  // Shown one cell in fewer than two, a picture's cells are nearly all shown: drawn whole.
  if (step.Step < 2 * 65536 || map.GetWidth() <= 0 || map.GetHeight() <= 0) {
    BringUpToDate(map, picture, shaded);
    return;
  }
  const TGrid grid{step, clientWidth, clientHeight, picture.Width(), picture.Height()};
  if (!(grid == FGrid)) {
    // Zoomed, panned or resized: the owed cells the view shows now are others.
    FGrid = grid;
    ShownBitmapCells(grid.Width, grid.Height, clientWidth, clientHeight, step, FColumns, FRows);
    ForEachOwedRun(map, [&](const TCellRect& cells) { DrawShown(map, picture, shaded, cells); });
  }
  if (!FChanged) return;
  FChanged = false;
  const TCellRect cells = Grown(map, shaded);
  if (cells.Left >= cells.Right || cells.Bottom >= cells.Top) return;
  DrawShown(map, picture, shaded, cells);
  MarkOwed(map, cells);
}
