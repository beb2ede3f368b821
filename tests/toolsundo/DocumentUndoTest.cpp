// Whole-document steps: the live heightmap exchanged, the edit window moved, the terrain scales
// changed, and a plug-in run's composite.
#include <gtest/gtest.h>

#include "UndoFake.h"
#include "tools/undo/PluginUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/WindowUndo.h"

namespace {

struct TReplaceCase {
  const char* Name;
  int32_t Width, Height;  // of the new map
  bool Selection;
  bool SelectionTravels;
};

class ReplaceHeightMap : public testing::TestWithParam<TReplaceCase> {};

TEST_P(ReplaceHeightMap, EachStateHasItsOwnMapAndSelection) {
  const TReplaceCase& c = GetParam();
  TUndoFake w;
  if (c.Selection) w.Selection = MakeMask(8, 6, TAreaRect(1, 1, 3, 3));
  const TSelectionMask* selection = w.Selection.get();
  const TTerrainHeightMap* oldMap = w.Live.get();
  const TCells oldCells = CellsOf(oldMap);
  auto map = std::make_unique<TTerrainHeightMap>(c.Width, c.Height);
  TUndoFake::FillPattern(*map, 3000);
  const TTerrainHeightMap* newMap = map.get();
  const TCells newCells = CellsOf(newMap);
  TReplaceHeightMapUndo op(&w, std::move(map));

  for (int round = 0; round < 2; ++round) {
    op.Redo();
    EXPECT_EQ(w.Live.get(), newMap);
    EXPECT_EQ(CellsOf(w.Live.get()), newCells);
    EXPECT_EQ(CellsOf(w.Shadow.get()), newCells);
    EXPECT_EQ(w.Selection.get(), c.SelectionTravels ? nullptr : selection);
    EXPECT_FALSE(op.NewMapHeld());
    op.Undo();
    EXPECT_EQ(w.Live.get(), oldMap);
    EXPECT_EQ(CellsOf(w.Live.get()), oldCells);
    EXPECT_EQ(CellsOf(w.Shadow.get()), oldCells);
    EXPECT_EQ(w.Selection.get(), selection);
    EXPECT_TRUE(op.NewMapHeld());
  }
  EXPECT_EQ(w.Count("UpdateSizeStatus"), 4);
}

INSTANTIATE_TEST_SUITE_P(Maps, ReplaceHeightMap,
                         testing::Values(TReplaceCase{"SameSizeWithSelection", 8, 6, true, false},
                                         TReplaceCase{"OtherSizeWithSelection", 5, 9, true, true},
                                         TReplaceCase{"OtherSizeWithoutSelection", 5, 9, false, false}),
                         [](const testing::TestParamInfo<TReplaceCase>& i) { return std::string(i.param.Name); });

TEST(ChangeWindowUndo, EachStateHasItsWindowMapAndSelection) {
  TUndoFake w;
  w.Selection = MakeMask(8, 6, TAreaRect(1, 1, 3, 3));
  const TSelectionMask* selection = w.Selection.get();
  const TCells whole = CellsOf(w.Live.get());
  TChangeWindowUndo op(&w, TAreaRect(), false, TAreaRect(2, 1, 6, 5), true);

  op.Redo();
  EXPECT_TRUE(w.Windowed);
  EXPECT_EQ(w.WindowRect, TAreaRect(2, 1, 6, 5));
  EXPECT_EQ(w.Live->GetWidth(), 4);
  EXPECT_EQ(w.Live->GetValue(0, 0), 100 + 2 + 10 * 1);
  EXPECT_EQ(w.Selection.get(), nullptr);
  op.Undo();
  EXPECT_FALSE(w.Windowed);
  EXPECT_EQ(CellsOf(w.Live.get()), whole);
  EXPECT_EQ(w.Selection.get(), selection);
}

struct TScalesCase {
  const char* Name;
  float Tile, Height;            // given
  float TileAfter, HeightAfter;  // in the record after Redo
};

// The record starts at tile size 4000 and height scale 0.04.
class ChangeTerrainScales : public testing::TestWithParam<TScalesCase> {};

TEST_P(ChangeTerrainScales, SmallValuesLeaveTheirScaleBothWays) {
  const TScalesCase& c = GetParam();
  TUndoFake w;
  w.Record.TileSize = 4000;
  w.Record.HeightScale = 0.04f;
  TChangeTerrainScalesUndo op(&w, c.Tile, c.Height);
  op.Redo();
  EXPECT_EQ(w.Record.TileSize, c.TileAfter);
  EXPECT_EQ(w.Record.HeightScale, c.HeightAfter);
  op.Undo();
  EXPECT_EQ(w.Record.TileSize, 4000);
  EXPECT_EQ(w.Record.HeightScale, 0.04f);
  EXPECT_EQ(w.Count("ApplyTerrainScales"), 2);
}

INSTANTIATE_TEST_SUITE_P(Values, ChangeTerrainScales,
                         testing::Values(TScalesCase{"Both", 2000, 0.5f, 2000, 0.5f},
                                         TScalesCase{"TileZero", 0, 0.5f, 4000, 0.5f},
                                         TScalesCase{"HeightZero", 2000, 0, 2000, 0.04f},
                                         TScalesCase{"AtTheLimit", 0.00001f, 0.00001f, 4000, 0.04f},
                                         TScalesCase{"JustAbove", 0.00002f, 0.00002f, 0.00002f, 0.00002f},
                                         TScalesCase{"Negative", -5, -1, 4000, 0.04f}),
                         [](const testing::TestParamInfo<TScalesCase>& i) { return std::string(i.param.Name); });

// Records the order its children run in.
class TLoggedOp : public TUndoOp {
 public:
  TLoggedOp(std::vector<std::string>& log, std::string name) : FLog(log), FName(std::move(name)) {}
  void Undo() override { FLog.push_back("undo " + FName); }
  void Redo() override { FLog.push_back("redo " + FName); }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

TEST(PluginCompUndo, RunsTheChildrenThenRefreshesOnce) {
  TUndoFake w;
  TPluginCompUndo comp(&w);
  comp.Add(new TLoggedOp(w.Calls, "a"));
  comp.Add(new TLoggedOp(w.Calls, "b"));
  comp.Undo();
  comp.Redo();
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"undo b", "undo a", "RefreshAfterHeightMapChange", "redo a", "redo b",
                                               "RefreshAfterHeightMapChange"}));
}

}  // namespace
