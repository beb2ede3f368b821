#pragma once
// What the 2D view's picture of a heightmap still owes of the map's changes. Changed cells are
// drawn when the view paints, once for all the changes made in between. Where the view shows
// one cell of many (zoomed out by two or more), a paint draws only the cells it shows and the
// rest stays owed, so a brush stroke's move costs the few pixels the view shows of its brush,
// not the brush's cells; whoever needs the whole picture (a tool drawing on it, a view that
// zooms in) has the owed cells drawn first.
#include <cstdint>
#include <vector>

#include "foundation/heightmap/CellRect.h"
#include "viewers/ScaledBitmap.h"

class TDibBitmap;
class TTileHeightMap;

class THeightMapPicture {
public:
  // Cells of the map changed. The shaded picture of a cell depends on its neighbours too: the
  // picture redraws one more cell on every side of them.
  void Add(const TCellRect& cells);
  // Nothing owed: the whole picture has just been drawn (or is to be drawn anew).
  void Clear();
  bool Owes() const { return FChanged || FAnyOwed; }

  // Every owed cell drawn: the picture is the map's, shaded or in grey levels. The picture has
  // the map's size.
  void BringUpToDate(const TTileHeightMap& map, TDibBitmap& picture, bool shaded);
  // The owed cells that a drawing of the picture with that step into a client area of that size
  // shows, drawn; where the step shows every cell (or nearly), all of them.
  void BringShownUpToDate(const TTileHeightMap& map, TDibBitmap& picture, bool shaded, const TScaledBitmapStep& step,
                          int32_t clientWidth, int32_t clientHeight);

private:
  // Owed cells are kept by squares of kTile x kTile cells.
  static constexpr int32_t kTile = 64;
  void Draw(const TTileHeightMap& map, TDibBitmap& picture, bool shaded, const TCellRect& cells) const;
  void DrawShown(const TTileHeightMap& map, TDibBitmap& picture, bool shaded, const TCellRect& cells) const;
  // The changed cells with what their drawing takes in, within the map.
  TCellRect Grown(const TTileHeightMap& map, bool shaded) const;
  void MarkOwed(const TTileHeightMap& map, const TCellRect& cells);
  // Calls f with the cell rectangle of each run of owed squares in a row of squares.
  template <class F>
  void ForEachOwedRun(const TTileHeightMap& map, F f) const;

  bool FChanged = false;
  TCellRect FChangedCells;
  // The squares whose cells are drawn only where the grid below shows them.
  std::vector<uint8_t> FOwed;
  int32_t FTilesX = 0, FTilesY = 0;
  bool FAnyOwed = false;
  int32_t FOwedTop = 0, FOwedBottom = 0;  // the rows of squares with owed ones, bottom..top - 1
  // The grid the owed squares were drawn for: its step, client area and picture size, with the
  // columns and rows it shows.
  struct TGrid {
    TScaledBitmapStep Step;
    int32_t ClientWidth = 0, ClientHeight = 0, Width = 0, Height = 0;
    bool operator==(const TGrid& o) const {
      return Step.Start == o.Step.Start && Step.Step == o.Step.Step && Step.RowOffset == o.Step.RowOffset &&
             Step.Scale == o.Step.Scale && ClientWidth == o.ClientWidth && ClientHeight == o.ClientHeight &&
             Width == o.Width && Height == o.Height;
    }
  };
  TGrid FGrid;
  std::vector<int32_t> FColumns, FRows;
};
