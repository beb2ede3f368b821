// Selection steps: the window's selection is exactly the object each state installed, and a moved
// selection's cells land in and leave both maps.
#include <gtest/gtest.h>

#include "UndoFake.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "tools/undo/SelectionUndo.h"

namespace {

struct TSelectCase {
  const char* Name;
  bool Before;
  bool After;
};

class TerrainSelect : public testing::TestWithParam<TSelectCase> {};

TEST_P(TerrainSelect, EachStateHasItsOwnMask) {
  const TSelectCase& c = GetParam();
  TUndoFake w;
  if (c.Before) w.Selection = MakeMask(8, 6, TAreaRect(0, 0, 2, 2));
  const TSelectionMask* before = w.Selection.get();
  auto mask = c.After ? MakeMask(8, 6, TAreaRect(3, 1, 6, 4)) : nullptr;
  const TSelectionMask* after = mask.get();
  TTerrainSelectUndo op(&w, std::move(mask));

  op.Redo();
  EXPECT_EQ(w.Selection.get(), after);
  op.Undo();
  EXPECT_EQ(w.Selection.get(), before);
  op.Redo();
  EXPECT_EQ(w.Selection.get(), after);
  EXPECT_EQ(w.Count("Repaint3DView"), 3);
}

INSTANTIATE_TEST_SUITE_P(Changes, TerrainSelect,
                         testing::Values(TSelectCase{"NoneToMask", false, true}, TSelectCase{"MaskToNone", true, false},
                                         TSelectCase{"MaskToMask", true, true},
                                         TSelectCase{"NoneToNone", false, false}),
                         [](const testing::TestParamInfo<TSelectCase>& i) { return std::string(i.param.Name); });

// Cells of an int16 rectangle, all of one height.
std::unique_ptr<THeightMapRect> Block(int32_t width, int32_t height, int16_t value) {
  auto r = std::make_unique<THeightMapRect>(etInt16, width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) reinterpret_cast<int16_t*>(r->RowAddress(y))[x] = value;
  return r;
}

TEST(CopySelectedAreaUndo, PastesTheMovedCellsAndSelectionIntoBothMaps) {
  TUndoFake w;
  w.Selection = MakeMask(8, 6, TAreaRect(0, 0, 3, 3));
  const TSelectionMask* before = w.Selection.get();
  const TCells original = CellsOf(w.Live.get());
  auto mask = MakeMask(8, 6, TAreaRect(2, 1, 5, 4));
  const TSelectionMask* moved = mask.get();
  // Columns 2..4, rows 1..3.
  TCopySelectedAreaUndo op(&w, TAreaRect(2, 1, 5, 4), Block(3, 3, 7), std::move(mask));

  op.Redo();
  TCells expected = original;
  for (int32_t y = 1; y < 4; ++y)
    for (int32_t x = 2; x < 5; ++x) expected.Values[size_t(y * 8 + x)] = 7;
  EXPECT_EQ(CellsOf(w.Live.get()), expected);
  EXPECT_EQ(CellsOf(w.Shadow.get()), expected);
  EXPECT_EQ(w.Selection.get(), moved);
  EXPECT_TRUE(op.Installed());

  op.Undo();
  EXPECT_EQ(CellsOf(w.Live.get()), original);
  EXPECT_EQ(CellsOf(w.Shadow.get()), original);
  EXPECT_EQ(w.Selection.get(), before);
  EXPECT_EQ(w.TerrainRegions, std::vector<TCellRect>(2, TCellRect(2, 4, 5, 1)));
  // Fixed inserts follow the ground both ways, those placed after the move included.
  EXPECT_EQ(w.ObjectRegions, std::vector<TCellRect>(2, TCellRect(2, 4, 5, 1)));
}

struct TAreaCase {
  const char* Name;
  TAreaRect Area;
  int32_t Width, Height;  // of the cells given
};

// Cells that would not come back on undo, or an area the caller failed to clip, change nothing.
class CopySelectedAreaRefused : public testing::TestWithParam<TAreaCase> {};

TEST_P(CopySelectedAreaRefused, ChangesNothing) {
  const TAreaCase& c = GetParam();
  TUndoFake w;
  const TDocState before = Capture(w);
  TCopySelectedAreaUndo op(&w, c.Area, Block(c.Width, c.Height, 7), MakeMask(8, 6, TAreaRect(0, 0, 1, 1)));
  EXPECT_FALSE(op.IsRecorded());
  op.Redo();
  EXPECT_EQ(Capture(w), before);
  op.Undo();
  EXPECT_EQ(Capture(w), before);
}

INSTANTIATE_TEST_SUITE_P(Areas, CopySelectedAreaRefused,
                         testing::Values(TAreaCase{"CellsWiderThanArea", TAreaRect(2, 1, 5, 4), 4, 3},
                                         TAreaCase{"CellsLowerThanArea", TAreaRect(2, 1, 5, 4), 3, 2},
                                         TAreaCase{"AreaPastTheMap", TAreaRect(6, 4, 9, 7), 3, 3},
                                         TAreaCase{"AreaNotSet", TAreaRect(), 0, 0}),
                         [](const testing::TestParamInfo<TAreaCase>& i) { return std::string(i.param.Name); });

}  // namespace
