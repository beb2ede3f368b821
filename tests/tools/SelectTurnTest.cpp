// A dragged selection turned by a multiple of 90 degrees lands on exact cells: a quarter turn puts
// every height where the turn of its cell's centre falls, a whole turn returns every cell to its
// own place and two half turns give the original map back, also on a map of odd size whose turns
// leave sines and cosines a hair off their integers.
#include <gtest/gtest.h>

#include <memory>

#include "ToolFixture.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tools/SelectTools.h"

namespace {

std::unique_ptr<TSelectionMask> Everything(int32_t width, int32_t height) {
  auto mask = std::make_unique<TSelectionMask>(width, height);
  mask->Invert();
  return mask;
}

// Press on the selection and release at the same place: a drag by nothing, turned by the angle.
void TurnInPlace(TToolFixture& f, float angle) {
  TTerrainSelectTool tool(&f.Editor, tiSelectRect);
  tool.SetDragAngle(angle);
  tool.MouseDown(100, 50);
  tool.MouseMove(100, 50, Qt::NoModifier);
  tool.MouseUp(100, 50);
}

TEST(SelectTurn, WholeTurnReturnsEveryCellOnAnOddMap) {
  TToolFixture f(257, 129);
  f.Editor.Selection = Everything(257, 129);
  const auto before = f.Snapshot();
  TurnInPlace(f, 360);
  EXPECT_EQ(ChangedCells(*f.Editor.Live, *before).size(), 0u);
  ASSERT_NE(f.Editor.Selection, nullptr);
  for (int32_t y = 0; y < 129; ++y)
    for (int32_t x = 0; x < 257; ++x) ASSERT_TRUE(f.Editor.Selection->IsSelected(x, y)) << x << "," << y;
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
}

TEST(SelectTurn, TwoHalfTurnsGiveTheOriginalMap) {
  TToolFixture f(257, 129);
  f.Editor.Selection = Everything(257, 129);
  const auto before = f.Snapshot();
  TurnInPlace(f, 180);
  // The first half turn mirrors the cells about the selection's centre point.
  EXPECT_EQ(f.Editor.Live->GetValue(0, 0), before->GetValue(255, 127));
  EXPECT_EQ(f.Editor.Live->GetValue(200, 30), before->GetValue(55, 97));
  TurnInPlace(f, 180);
  EXPECT_EQ(ChangedCells(*f.Editor.Live, *before).size(), 0u);
  // Each turn is its own step; undoing both gives the map back as well.
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 2);
  f.Editor.Undo.Undo();
  f.Editor.Undo.Undo();
  EXPECT_EQ(ChangedCells(*f.Editor.Live, *before).size(), 0u);
}

// The heights' own turn: a whole turn of the map about a cell takes each height from its own cell,
// although the sine and cosine of those angles are a hair off 0 and 1; a half turn about the
// centre of a square takes each from its mirror cell.
TEST(SelectTurn, RotatedAreaOfWholeAndHalfTurnsLandsOnCells) {
  TToolFixture f(257, 129);
  const auto before = f.Snapshot();
  for (float angle : {360.0f, -360.0f, 720.0f}) {
    SCOPED_TRACE(angle);
    TAreaRect all(0, 0, 257, 129);
    auto turned = f.Editor.Live->RotateSelectedArea(all, nullptr, 0, 0, angle, TVector2d(128, 64));
    ASSERT_TRUE(turned);
    f.Editor.Live->PasteRect(0, 0, *turned);
    EXPECT_EQ(ChangedCells(*f.Editor.Live, *before).size(), 0u);
  }
  TAreaRect square(0, 0, 129, 129);
  auto half = f.Editor.Live->RotateSelectedArea(square, nullptr, 0, 0, 180, TVector2d(64, 64));
  ASSERT_TRUE(half);
  f.Editor.Live->PasteRect(0, 0, *half);
  for (int32_t y = 0; y < 129; ++y)
    for (int32_t x = 0; x < 129; ++x) ASSERT_EQ(f.Editor.Live->GetValue(x, y), before->GetValue(128 - x, 128 - y));
}

TEST(SelectTurn, QuarterTurnCopiesHeightsToExactCells) {
  TToolFixture f(64, 48);
  // Cells x 10..19, y 20..24; their outline's centre point is the corner (15, 22).
  auto block = std::make_unique<TSelectionMask>(64, 48);
  block->SelectRect(TAreaRect(10, 20, 20, 25));
  f.Editor.Selection = std::move(block);
  const auto before = f.Snapshot();
  TTerrainSelectTool tool(&f.Editor, tiSelectRect);
  tool.SetDragAngle(90);
  tool.MouseDown(12, 21);
  tool.MouseUp(12, 21);
  // A quarter turn clockwise on screen: the block stands up as x 12..16, y 17..26, the cell
  // (x, y) holding the height of (y - 7, 36 - x); every other cell keeps its height.
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const bool turned = x >= 12 && x <= 16 && y >= 17 && y <= 26;
      const int32_t expected = turned ? before->GetValue(y - 7, 36 - x) : before->GetValue(x, y);
      ASSERT_EQ(f.Editor.Live->GetValue(x, y), expected) << x << "," << y;
      ASSERT_EQ(f.Editor.Selection->IsSelected(x, y), turned) << x << "," << y;
    }
}

}  // namespace
