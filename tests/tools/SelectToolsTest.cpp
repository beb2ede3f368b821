// The select tools on tiny maps shown one pixel per cell: rectangles and lassos with and without
// Shift and Ctrl, drags of the selection (moved, turned, by less than a cell, off the map), the
// one-shot select all / none / invert, each change one undo step that undoes and redoes exactly,
// and the rubber band's life on the 2D view.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ToolFixture.h"
#include "foundation/heightmap/SelectionMask.h"
#include "viewers/GUICursor.h"
#include "support/TestSupport.h"
#include "tools/SelectTools.h"

namespace {

using TRows = std::vector<std::string>;
using TPoint = std::pair<int32_t, int32_t>;

// A mask drawn row by row: '#' selected, anything else not.
std::unique_ptr<TSelectionMask> MaskOf(const TRows& rows) {
  auto mask = std::make_unique<TSelectionMask>(int32_t(rows[0].size()), int32_t(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') mask->SelectCell(int32_t(x), int32_t(y));
  return mask;
}

// The selection as rows, or {"none"} without one.
TRows RowsOf(const TSelectionMask* mask) {
  if (!mask) return {"none"};
  TRows rows;
  for (int32_t y = 0; y < mask->GetHeight(); ++y) {
    std::string row;
    for (int32_t x = 0; x < mask->GetWidth(); ++x) row += mask->IsSelected(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

const TRows None = {"none"};

// The keys of the mouse events the tools are routed, as the window reports them.
class SelectToolTest : public ::testing::Test {
protected:
  static void HoldKeys(TToolFixture& f, Qt::KeyboardModifiers keys) { f.Editor.RoutedModifiers = uint32_t(keys.toInt()); }

  // A fixture of the map size with the selection (None: no selection) installed directly.
  static std::unique_ptr<TToolFixture> MakeFixture(int32_t width, int32_t height, const TRows& selection) {
    auto f = std::make_unique<TToolFixture>(width, height);
    if (selection != None) f->Editor.Selection = MaskOf(selection);
    return f;
  }

  // After a change made as one step: the history holds it; undo gives the selection before back,
  // redo the one after.
  static void ExpectOneStep(TToolFixture& f, const TRows& before, const TRows& after) {
    EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
    EXPECT_EQ(RowsOf(f.Editor.Selection.get()), after);
    f.Editor.Undo.Undo();
    EXPECT_EQ(RowsOf(f.Editor.Selection.get()), before);
    f.Editor.Undo.Redo();
    EXPECT_EQ(RowsOf(f.Editor.Selection.get()), after);
  }

};

// A press, moves through the middle points, the release at the last point.
void Gesture(TTerrainTool& tool, const std::vector<TPoint>& points) {
  tool.MouseDown(points.front().first, points.front().second);
  for (size_t i = 1; i + 1 < points.size(); ++i) tool.MouseMove(points[i].first, points[i].second, Qt::NoModifier);
  tool.MouseMove(points.back().first, points.back().second, Qt::NoModifier);
  tool.MouseUp(points.back().first, points.back().second);
}

// --- New selections ----------------------------------------------------------------------------

struct TSelectCase {
  const char* Name;
  TToolId Tool;
  Qt::KeyboardModifiers Keys;
  TRows Before;  // None: no selection
  std::vector<TPoint> Points;
  TRows After;   // equal to Before: nothing changes and no step is made
};

const TRows Empty8x6 = {"........", "........", "........", "........", "........", "........"};
const TRows Corner = {".....##.", ".....##.", "........", "........", "........", "........"};
const TRows Block = {"######..", "######..", "######..", "######..", "........", "........"};
const TRows Patch = {"........", ".###....", ".###....", "........", "........", "........"};

const TSelectCase SelectCases[] = {
    // The far cell bounds the rectangle: cells 1..3 across, 1..2 down.
    {"RectangleFromCellToCell", tiSelectRect, Qt::NoModifier, None, {{1, 1}, {4, 3}}, Patch},
    {"RectangleDrawnBackwards", tiSelectRect, Qt::NoModifier, None, {{4, 3}, {1, 1}}, Patch},
    {"RectangleReplacesTheSelection", tiSelectRect, Qt::NoModifier, Corner, {{1, 1}, {4, 3}}, Patch},
    {"RectangleClippedToTheMap", tiSelectRect, Qt::NoModifier, None, {{-3, 4}, {2, 9}},
     {"........", "........", "........", "........", "##......", "##......"}},
    {"ShiftAddsTheRectangle", tiSelectRect, Qt::ShiftModifier, Corner, {{1, 1}, {4, 3}},
     {".....##.", ".###.##.", ".###....", "........", "........", "........"}},
    {"ShiftWithoutSelectionSelectsTheRectangle", tiSelectRect, Qt::ShiftModifier, None, {{1, 1}, {4, 3}}, Patch},
    {"CtrlTakesTheRectangleAway", tiSelectRect, Qt::ControlModifier, Block, {{1, 1}, {4, 3}},
     {"######..", "#...##..", "#...##..", "######..", "........", "........"}},
    {"CtrlWithoutSelectionKeepsEveryOtherCell", tiSelectRect, Qt::ControlModifier, None, {{1, 1}, {4, 3}},
     {"########", "#...####", "#...####", "########", "########", "########"}},
    // Nothing selected is no selection, not a mask that refuses every edit.
    {"CtrlTakingEverythingAwayLeavesNoSelection", tiSelectRect, Qt::ControlModifier, Patch, {{0, 0}, {6, 5}}, None},
    // With a key held a press on the selection starts a new rectangle, not a drag.
    {"ShiftPressOnTheSelectionAdds", tiSelectRect, Qt::ShiftModifier, Patch, {{2, 1}, {6, 4}},
     {"........", ".#####..", ".#####..", "..####..", "........", "........"}},
    {"CtrlPressOnTheSelectionTakesAway", tiSelectRect, Qt::ControlModifier, Patch, {{2, 1}, {3, 3}},
     {"........", ".#.#....", ".#.#....", "........", "........", "........"}},
    {"ClickChangesNothing", tiSelectRect, Qt::NoModifier, Corner, {{2, 2}, {2, 2}}, Corner},
    {"FlatRectangleChangesNothing", tiSelectRect, Qt::NoModifier, None, {{1, 2}, {6, 2}}, None},
    {"RectangleOffTheMapChangesNothing", tiSelectRect, Qt::NoModifier, Corner, {{-5, -5}, {-1, -2}}, Corner},
    {"RectanglePastTheRightEdgeChangesNothing", tiSelectRect, Qt::ShiftModifier, None, {{9, 1}, {12, 4}}, None},

    // A click selects the start cell.
    {"LassoClickSelectsOneCell", tiSelectFreehand, Qt::NoModifier, None, {{3, 2}, {3, 2}},
     {"........", "........", "...#....", "........", "........", "........"}},
    // Both ends of every span are filled: the corner cells 1 and 5 are inside.
    {"LassoFillsItsPolygon", tiSelectFreehand, Qt::NoModifier, Corner, {{1, 1}, {5, 1}, {5, 4}, {1, 4}},
     {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}},
    {"LassoTriangle", tiSelectFreehand, Qt::NoModifier, None, {{0, 0}, {4, 0}, {0, 4}},
     {"#####...", "####....", "###.....", "##......", "#.......", "........"}},
    {"ShiftAddsTheLasso", tiSelectFreehand, Qt::ShiftModifier, Corner, {{1, 3}, {3, 3}, {3, 4}, {1, 4}},
     {".....##.", ".....##.", "........", ".###....", ".###....", "........"}},
    {"CtrlTakesTheLassoAway", tiSelectFreehand, Qt::ControlModifier, Block, {{2, 0}, {7, 0}, {7, 5}, {2, 5}},
     {"##......", "##......", "##......", "##......", "........", "........"}},
    {"LassoOffTheMapRemovesTheSelection", tiSelectFreehand, Qt::NoModifier, Corner, {{-9, -9}, {-2, -9}, {-2, -2}},
     None},
    {"LassoOffTheMapWithoutSelectionChangesNothing", tiSelectFreehand, Qt::NoModifier, None, {{-9, -9}, {-2, -9}},
     None},
};

TEST_F(SelectToolTest, NewSelections) {
  for (const TSelectCase& c : SelectCases) {
    SCOPED_TRACE(c.Name);
    auto f = MakeFixture(8, 6, c.Before);
    const auto heights = f->Snapshot();
    TTerrainSelectTool tool(&f->Editor, c.Tool);
    EXPECT_EQ(tool.IsFreehand(), c.Tool == tiSelectFreehand);
    HoldKeys(*f, c.Keys);
    Gesture(tool, c.Points);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*heights));
    if (c.After == c.Before) {
      EXPECT_EQ(RowsOf(f->Editor.Selection.get()), c.Before);
      EXPECT_EQ(f->Editor.Undo.UndoCount(), 0);
      EXPECT_FALSE(f->Editor.Called("SetSelectionMask"));
    } else {
      ExpectOneStep(*f, c.Before, c.After);
      EXPECT_FALSE(f->Editor.Called("SetModified"));
    }
  }
}

// On the default map: a drag from cell (10, 10) to cell (20, 15) covers cells 10..19 across and
// 10..14 down.
TEST_F(SelectToolTest, RectangleCoversTheCellsUpToTheFarCell) {
  TToolFixture f;
  TTerrainSelectTool tool(&f.Editor, tiSelectRect);
  Gesture(tool, {{10, 10}, {20, 15}});
  ASSERT_NE(f.Editor.Selection, nullptr);
  int32_t count = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 14;
      EXPECT_EQ(f.Editor.Selection->IsSelected(x, y), inside) << x << "," << y;
      count += inside;
    }
  EXPECT_EQ(count, 50);
}

// Keys are read at the release: a Shift pressed during the gesture adds.
TEST_F(SelectToolTest, KeysCountAtTheRelease) {
  auto f = MakeFixture(8, 6, Corner);
  TTerrainSelectTool tool(&f->Editor, tiSelectRect);
  tool.MouseDown(1, 1);
  tool.MouseMove(4, 3, Qt::NoModifier);
  HoldKeys(*f, Qt::ShiftModifier);
  tool.MouseUp(4, 3);
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), TRows({".....##.", ".###.##.", ".###....", "........", "........", "........"}));
}

// --- Dragging the selection --------------------------------------------------------------------

// The map after the selected cells of `from` were copied by (dx, dy) onto the map `before`.
std::vector<int32_t> Copied(const TTileHeightMap& before, const TRows& from, int32_t dx, int32_t dy) {
  std::vector<int32_t> out = Cells(before);
  const int32_t w = before.GetWidth(), h = before.GetHeight();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (from[size_t(y)][size_t(x)] == '#' && x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
        out[size_t(y + dy) * size_t(w) + size_t(x + dx)] = before.GetValue(x, y);
  return out;
}

struct TDragCase {
  const char* Name;
  TRows Before;
  double Scale;               // client pixels per cell
  TPoint Press, Release;      // client pixels
  int32_t Dx, Dy;             // the whole cells the selection moves
  TRows After;
};

const TRows Ell = {"..........", ".###......", ".#........", "..........", "..........", ".........."};
const TRows Ring = {"..........", ".###......", ".#.#......", ".###......", "..........", ".........."};
const TRows RightEdge = {"..........", ".......###", "..........", "..........", "..........", ".........."};

const TDragCase DragCases[] = {
    {"MovedByWholeCells", Ell, 1, {2, 1}, {5, 3}, 3, 2,
     {"..........", "..........", "..........", "....###...", "....#.....", ".........."}},
    // The cell in the hole keeps its own height; the moved ring keeps its hole.
    {"HoleStaysAHole", Ring, 1, {1, 1}, {5, 2}, 4, 1,
     {"..........", "..........", ".....###..", ".....#.#..", ".....###..", ".........."}},
    // Half a cell each way is no move at all, but still a step with the same selection.
    {"LessThanACellMovesNothing", Ell, 2, {5, 3}, {6, 4}, 0, 0, Ell},
    // -1.5 cells truncate toward zero to -1.
    {"FractionsTruncateTowardZero", Ell, 2, {5, 3}, {2, 3}, -1, 0,
     {"..........", "###.......", "#.........", "..........", "..........", ".........."}},
    {"OverTheEdgeKeepsWhatLands", RightEdge, 1, {8, 1}, {10, 2}, 2, 1,
     {"..........", "..........", ".........#", "..........", "..........", ".........."}},
};

TEST_F(SelectToolTest, DragCopiesTheSelectedHeights) {
  for (const TDragCase& c : DragCases) {
    SCOPED_TRACE(c.Name);
    auto f = MakeFixture(10, 6, c.Before);
    f->Viewer->SetScale(c.Scale, false);
    const auto before = f->Snapshot();
    TTerrainSelectTool tool(&f->Editor, tiSelectRect);
    tool.MouseDown(c.Press.first, c.Press.second);
    EXPECT_TRUE(tool.IsDragging());
    tool.MouseMove(c.Release.first, c.Release.second, Qt::NoModifier);
    tool.MouseUp(c.Release.first, c.Release.second);
    EXPECT_FALSE(tool.IsDragging());

    // Copied, not cut: the cells the selection left keep their heights.
    const std::vector<int32_t> expected = Copied(*before, c.Before, c.Dx, c.Dy);
    EXPECT_EQ(Cells(*f->Editor.Live), expected);
    EXPECT_TRUE(f->ShadowMatchesLive());
    EXPECT_TRUE(f->Editor.Called("SetModified"));
    ExpectOneStep(*f, c.Before, c.After);
    // Undo gives the heights back in both maps; redo copies again.
    f->Editor.Undo.Undo();
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*before));
    EXPECT_TRUE(f->ShadowMatchesLive());
    f->Editor.Undo.Redo();
    EXPECT_EQ(Cells(*f->Editor.Live), expected);
  }
}

// A drop with no selected cell on the map changes nothing: no step, the selection stays.
TEST_F(SelectToolTest, DragWhollyOffTheMapChangesNothing) {
  for (const TPoint& release : {TPoint{30, 1}, TPoint{2, -20}}) {
    auto f = MakeFixture(10, 6, Ell);
    const auto before = f->Snapshot();
    TTerrainSelectTool tool(&f->Editor, tiSelectRect);
    Gesture(tool, {{2, 1}, release});
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*before));
    EXPECT_EQ(RowsOf(f->Editor.Selection.get()), Ell);
    EXPECT_EQ(f->Editor.Undo.UndoCount(), 0);
    EXPECT_FALSE(f->Editor.Called("SetModified"));
  }
}

// A drag angle turns the row of three cells x 2..4 on row 3 about the corner point (3, 3) in the
// middle of its bounds (clockwise on screen for positive angles), then moves it by the drag; each
// turned cell takes the height of the cell whose centre turned onto its centre.
struct TTurnCase {
  const char* Name;
  float Angle;
  TPoint Release;  // the press is on cell (3, 3)
  TRows After;
  std::vector<std::pair<TPoint, TPoint>> Taken;  // target cell, the cell its height comes from
};

const TRows Row = {"..........", "..........", "..........", "..###.....", "..........", ".........."};

const TTurnCase TurnCases[] = {
    {"QuarterClockwiseInPlace", 90, {3, 3},
     {"..........", "..........", "..#.......", "..#.......", "..#.......", ".........."},
     {{{2, 2}, {2, 3}}, {{2, 3}, {3, 3}}, {{2, 4}, {4, 3}}}},
    {"QuarterAnticlockwiseInPlace", -90, {3, 3},
     {"..........", "...#......", "...#......", "...#......", "..........", ".........."},
     {{{3, 1}, {4, 3}}, {{3, 2}, {3, 3}}, {{3, 3}, {2, 3}}}},
    {"HalfTurnAndMoved", 180, {7, 4},
     {"..........", "..........", "..........", ".....###..", "..........", ".........."},
     {{{5, 3}, {4, 3}}, {{6, 3}, {3, 3}}, {{7, 3}, {2, 3}}}},
};

TEST_F(SelectToolTest, DragAngleTurnsTheSelection) {
  for (const TTurnCase& c : TurnCases) {
    SCOPED_TRACE(c.Name);
    auto f = MakeFixture(10, 6, Row);
    const auto before = f->Snapshot();
    TTerrainSelectTool tool(&f->Editor, tiSelectRect);
    tool.SetDragAngle(c.Angle);
    EXPECT_EQ(tool.GetDragAngle(), c.Angle);
    Gesture(tool, {{3, 3}, c.Release});
    std::vector<int32_t> expected = Cells(*before);
    for (const auto& [target, from] : c.Taken)
      expected[size_t(target.second) * 10 + size_t(target.first)] = before->GetValue(from.first, from.second);
    EXPECT_EQ(Cells(*f->Editor.Live), expected);
    EXPECT_TRUE(f->ShadowMatchesLive());
    ExpectOneStep(*f, Row, c.After);
    f->Editor.Undo.Undo();
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*before));
  }
}

// --- One-shot tools ----------------------------------------------------------------------------

struct TFunctionCase {
  const char* Name;
  TToolId Id;
  TRows Before;
  TRows After;
  int Steps;
};

const TRows Some = {"##....", "#.....", "......", "....##"};
const TRows Rest = {"..####", ".#####", "######", "####.."};
const TRows All = {"######", "######", "######", "######"};

const TFunctionCase FunctionCases[] = {
    {"SelectAllWithoutSelection", tiSelectAll, None, All, 1},
    {"SelectAllOverSome", tiSelectAll, Some, All, 1},
    {"SelectAllWhenAllIsSelected", tiSelectAll, All, All, 1},
    {"SelectNone", tiSelectNone, Some, None, 1},
    {"SelectNoneWithoutSelection", tiSelectNone, None, None, 0},
    {"Invert", tiInvertSelection, Some, Rest, 1},
    {"InvertWithoutSelectionSelectsAll", tiInvertSelection, None, All, 1},
    {"InvertOfAllLeavesNoSelection", tiInvertSelection, All, None, 1},
    {"OtherIdDoesNothing", tiSelectRect, Some, Some, 0},
};

TEST_F(SelectToolTest, OneShotToolsAreOneStepEach) {
  for (const TFunctionCase& c : FunctionCases) {
    SCOPED_TRACE(c.Name);
    auto f = MakeFixture(6, 4, c.Before);
    const auto heights = f->Snapshot();
    { TTerrainSelectFunctionTool tool(&f->Editor, c.Id); }
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*heights));
    if (c.Steps == 0) {
      EXPECT_EQ(RowsOf(f->Editor.Selection.get()), c.After);
      EXPECT_EQ(f->Editor.Undo.UndoCount(), 0);
    } else {
      ExpectOneStep(*f, c.Before, c.After);
    }
  }
}

// Two one-shot commands in a row undo one at a time.
TEST_F(SelectToolTest, OneShotStepsUndoInTurn) {
  auto f = MakeFixture(6, 4, Some);
  { TTerrainSelectFunctionTool invert(&f->Editor, tiInvertSelection); }
  { TTerrainSelectFunctionTool none(&f->Editor, tiSelectNone); }
  EXPECT_EQ(f->Editor.Undo.UndoCount(), 2);
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), None);
  f->Editor.Undo.Undo();
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), Rest);
  f->Editor.Undo.Undo();
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), Some);
  f->Editor.Undo.Redo();
  f->Editor.Undo.Redo();
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), None);
}

// --- The gesture on the view -------------------------------------------------------------------

// The rubber band of each kind shows on the 2D view from the press to the release, and leaves it
// with the release.
TEST_F(SelectToolTest, RubberBandLivesFromPressToRelease) {
  struct {
    const char* Name;
    TToolId Tool;
    TPoint Press;
    bool Drag;
  } rows[] = {{"rectangle", tiSelectRect, {5, 5}, false},
              {"lasso", tiSelectFreehand, {5, 5}, false},
              {"drag", tiSelectFreehand, {2, 1}, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    auto f = MakeFixture(10, 6, Ell);
    TTerrainSelectTool tool(&f->Editor, r.Tool);
    EXPECT_EQ(f->Viewer->GetGUICursor(), nullptr);
    tool.MouseDown(r.Press.first, r.Press.second);
    ASSERT_NE(tool.GetCursor(), nullptr);
    EXPECT_TRUE(tool.InStroke());
    EXPECT_EQ(f->Viewer->GetGUICursor(), tool.GetCursor());
    EXPECT_EQ(tool.IsDragging(), r.Drag);
    EXPECT_EQ(tool.GetStartPoint(), TVector2d(float(r.Press.first), float(r.Press.second)));
    TGUICursor* cursor = tool.GetCursor();
    if (r.Drag)
      EXPECT_NE(dynamic_cast<TSelectDraggingCursor*>(cursor), nullptr);
    else if (r.Tool == tiSelectFreehand)
      EXPECT_NE(dynamic_cast<TSelectFreehandCursor*>(cursor), nullptr);
    else
      EXPECT_NE(dynamic_cast<TSelectRectCursor*>(cursor), nullptr);
    tool.MouseMove(7, 3, Qt::NoModifier);
    EXPECT_EQ(tool.GetLastX(), 7);
    tool.MouseUp(7, 3);
    EXPECT_FALSE(tool.InStroke());
    EXPECT_EQ(tool.GetCursor(), nullptr);
    EXPECT_EQ(f->Viewer->GetGUICursor(), nullptr);
  }
}

// The lasso learns every move's cell while the mouse is down, and nothing before the press.
TEST_F(SelectToolTest, LassoRecordsTheMovesOfTheGesture) {
  auto f = MakeFixture(8, 6, None);
  TTerrainSelectTool tool(&f->Editor, tiSelectFreehand);
  tool.MouseMove(7, 5, Qt::NoModifier);
  tool.MouseDown(1, 1);
  for (TPoint p : {TPoint{1, 1}, TPoint{4, 1}, TPoint{4, 1}, TPoint{4, 3}}) tool.MouseMove(p.first, p.second, Qt::NoModifier);
  auto* lasso = dynamic_cast<TSelectFreehandCursor*>(tool.GetCursor());
  ASSERT_NE(lasso, nullptr);
  ASSERT_EQ(lasso->GetPoints().Count(), 3);
  EXPECT_EQ(*lasso->GetPoints().Points(2), TVector2d(4, 3));
}

// Ending a gesture early, or deleting the tool during one, drops it: no step, nothing changed,
// no rubber band left on the view. A second press during a gesture is ignored.
TEST_F(SelectToolTest, UnfinishedGesturesAreDropped) {
  for (bool deleteTool : {false, true}) {
    SCOPED_TRACE(deleteTool ? "deleted" : "ended");
    auto f = MakeFixture(10, 6, Ell);
    const auto before = f->Snapshot();
    auto tool = std::make_unique<TTerrainSelectTool>(&f->Editor, tiSelectRect);
    tool->MouseDown(2, 1);
    tool->MouseMove(6, 4, Qt::NoModifier);
    if (deleteTool) {
      tool.reset();
    } else {
      tool->EndStroke();
      EXPECT_FALSE(tool->InStroke());
      EXPECT_EQ(tool->GetCursor(), nullptr);
      tool->MouseUp(6, 4);
    }
    EXPECT_EQ(f->Viewer->GetGUICursor(), nullptr);
    EXPECT_EQ(RowsOf(f->Editor.Selection.get()), Ell);
    EXPECT_EQ(Cells(*f->Editor.Live), Cells(*before));
    EXPECT_EQ(f->Editor.Undo.UndoCount(), 0);
  }
}

TEST_F(SelectToolTest, SecondPressDuringAGestureIsIgnored) {
  auto f = MakeFixture(8, 6, None);
  TTerrainSelectTool tool(&f->Editor, tiSelectRect);
  tool.MouseDown(1, 1);
  TGUICursor* first = tool.GetCursor();
  tool.MouseDown(6, 5);
  EXPECT_EQ(tool.GetCursor(), first);
  tool.MouseUp(4, 3);
  EXPECT_EQ(RowsOf(f->Editor.Selection.get()), Patch);
}

// Without a 2D view there is nowhere to draw the band: presses do nothing.
TEST_F(SelectToolTest, WithoutAViewNothingHappens) {
  auto f = MakeFixture(8, 6, None);
  f->Editor.Viewer = nullptr;
  TTerrainSelectTool tool(&f->Editor, tiSelectRect);
  Gesture(tool, {{1, 1}, {4, 3}});
  EXPECT_FALSE(tool.InStroke());
  EXPECT_EQ(f->Editor.Selection, nullptr);
  EXPECT_EQ(f->Editor.Undo.UndoCount(), 0);
}

// The select tools get their option bar (which restores the drag angle); the one-shot tools,
// gone at once, get none.
TEST_F(SelectToolTest, OnlyTheDragToolsGetAnOptionBar) {
  std::vector<TToolId> asked;
  const auto keepFactory = TRestoreAtEnd([old = GetToolBarFactory()] { SetToolBarFactory(old); });
  SetToolBarFactory([&asked](TTerrainTool& tool) -> std::unique_ptr<QWidget> {
    asked.push_back(tool.GetToolId());
    if (auto* select = dynamic_cast<TTerrainSelectTool*>(&tool)) select->SetDragAngle(45);
    return std::make_unique<QWidget>();
  });
  auto f = MakeFixture(6, 4, Some);
  {
    TTerrainSelectTool freehand(&f->Editor, tiSelectFreehand);
    EXPECT_NE(freehand.GetOptionBar(), nullptr);
    EXPECT_EQ(freehand.GetDragAngle(), 45);
    TTerrainSelectFunctionTool invert(&f->Editor, tiInvertSelection);
    EXPECT_EQ(invert.GetOptionBar(), nullptr);
  }
  EXPECT_EQ(asked, std::vector<TToolId>({tiSelectFreehand}));
}

}  // namespace
