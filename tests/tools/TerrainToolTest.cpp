// The stroke protocol the terrain tools share: the cell walk between mouse positions, the stroke
// rectangle and its one undo step, the repeat timer, recording, ending a stroke from outside and
// playback of recorded point lists.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "foundation/Random.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/PointGroup.h"
#include "tools/BrushTools.h"
#include "tools/LineTools.h"
#include "tools/PanTools.h"

namespace {

using TCell = std::pair<int32_t, int32_t>;
using TCellCounts = std::map<TCell, int32_t>;

// A build tool whose stamp adds 1 to a single cell, so the map counts the stamps.
std::unique_ptr<TTerrainBuildTool> CountingTool(TEditorServices* editor) {
  auto tool = std::make_unique<TTerrainBuildTool>(editor);
  tool->SetWidth(1);
  tool->SetStrength(1);
  return tool;
}

TCellCounts Counts(const TTileHeightMap& map) {
  TCellCounts out;
  for (int32_t y = 0; y < map.GetHeight(); ++y)
    for (int32_t x = 0; x < map.GetWidth(); ++x)
      if (int32_t v = map.GetValue(x, y)) out[{x, y}] = v;
  return out;
}

// --- The cell walk ---------------------------------------------------------------------------

struct TWalkCase {
  std::string Name;
  double Scale;
  TCell Press, Move;
  bool FillIn;
  TCellCounts Stamps;
};

class CellWalkTest : public testing::TestWithParam<TWalkCase> {};

TEST_P(CellWalkTest, StampsTheCellsBetweenMousePositions) {
  const TWalkCase& c = GetParam();
  TToolFixture f(32, 32, false);
  f.Editor.Record.FillInbetweenPixels = c.FillIn;
  f.Viewer->SetScale(c.Scale, false);
  auto tool = CountingTool(&f.Editor);
  Stroke(*tool, {c.Press, c.Move});
  EXPECT_EQ(Counts(*f.Editor.Live), c.Stamps);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CellWalkTest,
    testing::Values(
        // Slope 0.25: 5.25, 5.5 and 5.75 truncate to 5.
        TWalkCase{"FillInRightwards", 1, {10, 5}, {14, 6}, true,
                  {{{10, 5}, 1}, {{11, 5}, 1}, {{12, 5}, 1}, {{13, 5}, 1}, {{14, 6}, 1}}},
        // The walk runs towards increasing x: the previous cell is stamped again, the new one not.
        TWalkCase{"FillInLeftwards", 1, {14, 6}, {10, 5}, true,
                  {{{14, 6}, 2}, {{11, 5}, 1}, {{12, 5}, 1}, {{13, 5}, 1}}},
        TWalkCase{"FillInOffStampsReportedPositionsOnly", 1, {10, 5}, {14, 6}, false, {{{10, 5}, 1}, {{14, 6}, 1}}},
        TWalkCase{"SteepWalksAlongY", 1, {5, 10}, {6, 14}, true,
                  {{{5, 10}, 1}, {{5, 11}, 1}, {{5, 12}, 1}, {{5, 13}, 1}, {{6, 14}, 1}}},
        // Equal distances walk along y.
        TWalkCase{"DiagonalWalksAlongY", 1, {3, 3}, {6, 6}, true, {{{3, 3}, 1}, {{4, 4}, 1}, {{5, 5}, 1}, {{6, 6}, 1}}},
        TWalkCase{"MoveWithinTheCellStampsNothing", 4, {40, 20}, {43, 23}, true, {{{10, 5}, 1}}},
        TWalkCase{"FillInOffStampsAgainWithinTheCell", 4, {40, 20}, {43, 23}, false, {{{10, 5}, 2}}}),
    [](const testing::TestParamInfo<TWalkCase>& info) { return info.param.Name; });

TEST(CellWalk, FarOffPositionsNeitherOverflowNorWalkForAges) {
  int32_t steps = 0;
  TTerrainTool::WalkCells(TVector2d(-3.0e30f, 5), TVector2d(3.0e30f, 5), [&](const TVector2d&) { ++steps; });
  EXPECT_EQ(steps, 2 * 4194304);
  EXPECT_EQ(TTerrainTool::CellOf(std::numeric_limits<float>::quiet_NaN()), -4194304);
  EXPECT_EQ(TTerrainTool::CellOf(-2.7f), -2);
}

// --- The stroke rectangle ----------------------------------------------------------------------

TEST(StrokeRect, GrowsByPointsAndRoundsToCells) {
  struct {
    std::vector<std::pair<float, float>> Points;
    TCellRect Cells;
  } rows[] = {
      {{{3, 4}}, TCellRect(3, 4, 3, 4)},
      {{{3, 4}, {7.2f, 1}, {5, 9.6f}}, TCellRect(3, 10, 7, 1)},
      // Each bound gets 0.5 and is truncated toward zero.
      {{{-3, -2}, {2.5f, 1.4f}}, TCellRect(-2, 1, 3, -1)},
  };
  for (const auto& r : rows) {
    TStrokeRect rect;
    for (auto [x, y] : r.Points) rect.Grow(x, y);
    EXPECT_TRUE(rect.Set);
    EXPECT_EQ(rect.ToCellRect(), r.Cells);
  }
  TStrokeRect rect;
  rect.Grow(TCellRect(5, 5, 5, 2));  // no cells: adds nothing
  EXPECT_FALSE(rect.Set);
}

// --- Repeat timer and the one undo step --------------------------------------------------------

TEST(RepeatTimer, WaitsAfterPressAndMovesRepeatsFasterAndStopsAtRelease) {
  TToolFixture f;
  TTerrainSmoothTool tool(&f.Editor);
  QTimer* timer = tool.GetRepeatTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(timer->interval(), 400);
  tool.MouseDown(10, 10);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 400);
  tool.RepeatTimerTick();
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 100);
  tool.MouseMove(11, 10, Qt::NoModifier);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 400);
  tool.MouseUp(11, 10);
  EXPECT_FALSE(timer->isActive());
  // A late tick after the release does nothing.
  const auto after = f.Snapshot();
  tool.RepeatTimerTick();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*after));
}

struct TRepeatCase {
  std::string Name;
  std::function<std::unique_ptr<TTerrainBrushTool>(TEditorServices*)> Make;
  // The map after the press and n repeats at (14, 6), from the map before.
  std::function<void(TTerrainHeightMap&, int32_t repeats)> Expect;
};

class RepeatTest : public testing::TestWithParam<TRepeatCase> {};

TEST_P(RepeatTest, TicksStampAgainAtTheLastPositionWithinOneUndoStep) {
  const TRepeatCase& c = GetParam();
  for (int32_t ticks : {0, 1, 4}) {
    SCOPED_TRACE(ticks);
    TToolFixture f;
    const auto before = f.Snapshot();
    auto tool = c.Make(&f.Editor);
    SRand(5);
    tool->MouseDown(14, 6);
    for (int32_t i = 0; i < ticks; ++i) tool->RepeatTimerTick();
    tool->MouseUp(14, 6);
    auto expected = f.Snapshot();
    expected->Assign(*before);
    SRand(5);  // the noise of the one stamp
    c.Expect(*expected, ticks);
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
    EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
    f.Editor.Undo.Undo();
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, RepeatTest,
    testing::Values(
        TRepeatCase{"BuildRaisesAgain",
                    [](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
                      auto t = std::make_unique<TTerrainBuildTool>(e);
                      t->SetWidth(5);
                      return t;
                    },
                    [](TTerrainHeightMap& map, int32_t n) {
                      TBrushBitmap b(5);
                      b.MakeRoundBrush(100);
                      for (int32_t i = 0; i <= n; ++i) map.AddBrush(b, nullptr, 14, 6);
                    }},
        TRepeatCase{"SmoothSmoothsAgain",
                    [](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
                      auto t = std::make_unique<TTerrainSmoothTool>(e);
                      t->SetWidth(6);
                      return t;
                    },
                    [](TTerrainHeightMap& map, int32_t n) {
                      TBrushBitmap b(6);
                      b.MakeDisc(1);
                      TBoxFilter filter(1, 0.5f);
                      for (int32_t i = 0; i <= n; ++i) map.SmoothBrush(b, filter, nullptr, 14, 6);
                    }},
        TRepeatCase{"LevelHasNoRepeat",
                    [](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
                      auto t = std::make_unique<TTerrainLevelTool>(e);
                      t->SetWidth(5);
                      t->SetLevelHeight(-7);
                      return t;
                    },
                    [](TTerrainHeightMap& map, int32_t) {
                      TBrushBitmap b(5);
                      b.MakeDisc(-7);
                      map.SetToBrush(b, nullptr, 14, 6);
                    }},
        TRepeatCase{"NoiseHasNoRepeat",
                    [](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
                      auto t = std::make_unique<TTerrainNoiseTool>(e);
                      t->SetWidth(5);
                      return t;
                    },
                    [](TTerrainHeightMap& map, int32_t) {
                      TBrushBitmap b(5);
                      b.MakeDisc(20);
                      map.AddNoise(b, nullptr, 14, 6);
                    }}),
    [](const testing::TestParamInfo<TRepeatCase>& info) { return info.param.Name; });

TEST(RepeatTimer, LevelAndNoiseOwnNoTimer) {
  TToolFixture f;
  EXPECT_EQ(TTerrainLevelTool(&f.Editor).GetRepeatTimer(), nullptr);
  EXPECT_EQ(TTerrainNoiseTool(&f.Editor).GetRepeatTimer(), nullptr);
  EXPECT_NE(TTerrainDigTool(&f.Editor).GetRepeatTimer(), nullptr);
  EXPECT_NE(TTerrainSharpenTool(&f.Editor).GetRepeatTimer(), nullptr);
}

// Press, moves, repeats: one undo step whose rectangle covers every stamped brush rectangle, and
// the shadow copy committed.
TEST(StrokeUndo, OneStepCoversEveryStamp) {
  TToolFixture f;
  const auto before = f.Snapshot();
  TTerrainBuildTool tool(&f.Editor);
  tool.SetWidth(5);
  tool.MouseDown(10, 5);
  tool.RepeatTimerTick();
  tool.MouseMove(14, 6, Qt::NoModifier);
  tool.RepeatTimerTick();
  tool.MouseMove(4, 16, Qt::NoModifier);
  tool.MouseUp(4, 16);
  EXPECT_EQ(f.Editor.Count("PushUndo"), 1);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
  // FinishStroke places the objects over the stroke rectangle just before pushing the step:
  // stamps from (10, 5) to (14, 6) and on to (4, 16), each reaching 2 cells back and 3 on.
  EXPECT_EQ(f.Editor.ObjectRegions.back(), TCellRect(2, 19, 17, 3));
  EXPECT_TRUE(f.ShadowMatchesLive());
  // The moves already redrew the picture under every stamp: the release redraws nothing more.
  const std::vector<std::string> tail(f.Editor.Calls.end() - 5, f.Editor.Calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"UpdateObjectsInRegion", "Repaint3DView", "PushUndo", "SetModified",
                                             "CommitHeightMap"}));
  EXPECT_FALSE(f.Editor.Called("RedrawHeightMapBitmap"));
  f.Editor.Undo.Undo();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
  EXPECT_FALSE(tool.GetStrokeRect().Set);
}

// --- Recording ---------------------------------------------------------------------------------

struct TRecordCase {
  std::string Name;
  std::function<std::unique_ptr<TTerrainTool>(TEditorServices*)> Make;
  bool RecordsUp;
};

class RecordingTest : public testing::TestWithParam<TRecordCase> {};

TEST_P(RecordingTest, GroupHoldsDownMoveAndRepeatPointsAndTheUpPointWhereTheToolRecordsIt) {
  const TRecordCase& c = GetParam();
  TToolFixture f;
  f.Editor.Windowed = true;
  f.Editor.WindowRect = TAreaRect(100, 200, 132, 232);
  f.Editor.Recording = true;
  auto tool = c.Make(&f.Editor);
  tool->MouseDown(10, 5);
  tool->MouseMove(12, 5, Qt::NoModifier);
  if (auto* brush = dynamic_cast<TTerrainBrushTool*>(tool.get()); brush && brush->GetRepeatTimer())
    brush->RepeatTimerTick();
  tool->MouseUp(14, 5);
  ASSERT_EQ(f.Editor.RecordingList.Count(), 1);
  const TPointGroup& group = *f.Editor.RecordingList.Groups(0);
  // Recorded points are whole-heightmap positions: the edit window's origin is added.
  std::vector<std::pair<float, float>> expected = {{110, 205}, {112, 205}};
  if (auto* brush = dynamic_cast<TTerrainBrushTool*>(tool.get()); brush && brush->GetRepeatTimer())
    expected.push_back({112, 205});
  if (c.RecordsUp) expected.push_back({114, 205});
  std::vector<std::pair<float, float>> got;
  for (int32_t i = 0; i < group.Count(); ++i) got.push_back({group.Points(i)->x, group.Points(i)->y});
  EXPECT_EQ(got, expected);
}

template <class T>
std::function<std::unique_ptr<TTerrainTool>(TEditorServices*)> Maker() {
  return [](TEditorServices* e) -> std::unique_ptr<TTerrainTool> {
    auto t = std::make_unique<T>(e);
    t->SetWidth(3);
    return t;
  };
}

INSTANTIATE_TEST_SUITE_P(Tools, RecordingTest,
                         testing::Values(TRecordCase{"Build", Maker<TTerrainBuildTool>(), false},
                                         TRecordCase{"Dig", Maker<TTerrainDigTool>(), false},
                                         TRecordCase{"Level", Maker<TTerrainLevelTool>(), true},
                                         TRecordCase{"Smooth", Maker<TTerrainSmoothTool>(), true},
                                         TRecordCase{"Sharpen", Maker<TTerrainSharpenTool>(), true},
                                         TRecordCase{"Noise", Maker<TTerrainNoiseTool>(), true}),
                         [](const testing::TestParamInfo<TRecordCase>& info) { return info.param.Name; });

// A stroke that outlives the recording keeps no group: it could join no recording.
TEST(Recording, GroupOfAStrokeWhoseRecordingStoppedIsDropped) {
  TToolFixture f;
  f.Editor.Recording = true;
  TTerrainSmoothTool tool(&f.Editor);
  tool.MouseDown(10, 5);
  f.Editor.Recording = false;
  tool.MouseUp(12, 5);
  EXPECT_EQ(f.Editor.RecordingList.Count(), 0);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
}

// --- Ending a stroke from outside, and the other button ----------------------------------------

struct TEndCase {
  std::string Name;
  std::function<std::unique_ptr<TTerrainTool>(TEditorServices*)> Make;
  int32_t UndoSteps;  // what ending the begun stroke leaves in the history
};

class EndStrokeTest : public testing::TestWithParam<TEndCase> {};

TEST_P(EndStrokeTest, EndStrokeAndDeletionFinishWhatChangedTheMap) {
  const TEndCase& c = GetParam();
  for (bool byDeletion : {false, true}) {
    SCOPED_TRACE(byDeletion ? "deleted" : "ended");
    TToolFixture f;
    f.Editor.Recording = true;
    const auto before = f.Snapshot();
    auto tool = c.Make(&f.Editor);
    tool->MouseDown(10, 5);
    tool->MouseMove(25, 9, Qt::NoModifier);
    if (byDeletion) {
      tool.reset();
    } else {
      tool->EndStroke();
      EXPECT_FALSE(tool->InStroke());
      tool->EndStroke();  // nothing more when idle
    }
    EXPECT_EQ(f.Editor.Undo.UndoCount(), c.UndoSteps);
    EXPECT_TRUE(f.ShadowMatchesLive());
    EXPECT_EQ(f.Editor.Count("SetModified"), c.UndoSteps);
    EXPECT_EQ(f.Editor.RecordingList.Count(), c.UndoSteps);
    if (c.UndoSteps) {
      f.Editor.Undo.Undo();
      EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
    } else {
      EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
    }
    tool.reset();
  }
}

std::function<std::unique_ptr<TTerrainTool>(TEditorServices*)> StraightRoad() {
  return [](TEditorServices* e) -> std::unique_ptr<TTerrainTool> {
    auto t = std::make_unique<TTerrainRoadTool>(e);
    t->SetWidth(5);
    t->SetStraightRoads(true);
    return t;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Tools, EndStrokeTest,
    testing::Values(TEndCase{"Build", Maker<TTerrainBuildTool>(), 1},
                    TEndCase{"Level", Maker<TTerrainLevelTool>(), 1},
                    TEndCase{"Smooth", Maker<TTerrainSmoothTool>(), 1},
                    TEndCase{"Noise", Maker<TTerrainNoiseTool>(), 1},
                    TEndCase{"FreehandRoad", Maker<TTerrainRoadTool>(), 1},
                    // These change nothing before the release.
                    TEndCase{"Line", Maker<TTerrainLineTool>(), 0}, TEndCase{"StraightRoad", StraightRoad(), 0},
                    TEndCase{"Pan",
                             [](TEditorServices* e) -> std::unique_ptr<TTerrainTool> {
                               return std::make_unique<TTerrainPanTool>(e);
                             },
                             0}),
    [](const testing::TestParamInfo<TEndCase>& info) { return info.param.Name; });

// The main window hands both buttons to the tool: a second press during a stroke belongs to the
// stroke and starts no group of its own.
TEST(OtherButton, PressDuringAStrokeIsIgnored) {
  TToolFixture f(32, 32, false);
  f.Editor.Recording = true;
  auto tool = CountingTool(&f.Editor);
  tool->MouseDown(10, 5);
  tool->MouseDown(20, 20);
  tool->MouseMove(11, 5, Qt::NoModifier);
  tool->MouseUp(11, 5);
  tool->MouseUp(20, 20);
  EXPECT_EQ(Counts(*f.Editor.Live), (TCellCounts{{{10, 5}, 1}, {{11, 5}, 1}}));
  ASSERT_EQ(f.Editor.RecordingList.Count(), 1);
  EXPECT_EQ(f.Editor.RecordingList.Groups(0)->Count(), 2);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
}

// --- Playback ----------------------------------------------------------------------------------

THMPointGroupList ListOf(int32_t width, int32_t height, std::vector<std::vector<std::pair<float, float>>> groups) {
  THMPointGroupList list(width, height);
  for (const auto& g : groups) {
    auto* group = new TPointGroup();
    for (auto [x, y] : g) group->Add(new TVector2d(x, y));
    list.Add(group);
  }
  return list;
}

struct TPlaybackCase {
  std::string Name;
  int32_t MapSize;
  THMPointGroupList List;
  bool FillIn;
  TAreaRect Window;  // set: windowed editing with this edit window
  TCellCounts Stamps;
};

class PlaybackTest : public testing::TestWithParam<TPlaybackCase> {};

TEST_P(PlaybackTest, ReplaysScaledAndMovedPointsAsOneUndoStep) {
  const TPlaybackCase& c = GetParam();
  TToolFixture f(c.MapSize, c.MapSize, false);
  f.Editor.Record.FillInbetweenPixels = c.FillIn;
  if (c.Window.Set) {
    f.Editor.Windowed = true;
    f.Editor.WindowRect = c.Window;
  }
  auto tool = CountingTool(&f.Editor);
  tool->Playback(&c.List);
  EXPECT_EQ(Counts(*f.Editor.Live), c.Stamps);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
  EXPECT_EQ(f.Editor.Count("PushUndo"), 1);
  EXPECT_TRUE(f.ShadowMatchesLive());
  f.Editor.Undo.Undo();
  EXPECT_TRUE(Counts(*f.Editor.Live).empty());
  f.Editor.Undo.Redo();
  EXPECT_EQ(Counts(*f.Editor.Live), c.Stamps);
}

TCellCounts Row(int32_t y, int32_t x0, int32_t x1) {
  TCellCounts out;
  for (int32_t x = x0; x <= x1; ++x) out[{x, y}] = 1;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PlaybackTest,
    testing::Values(
        TPlaybackCase{"RecordedOn512At256HalvesCoordinates", 256, ListOf(512, 512, {{{100, 60}, {140, 60}}}), false,
                      TAreaRect(), {{{50, 30}, 1}, {{70, 30}, 1}}},
        TPlaybackCase{"RecordedOn512At256FillsIn", 256, ListOf(512, 512, {{{100, 60}, {140, 60}}}), true, TAreaRect(),
                      Row(30, 50, 70)},
        TPlaybackCase{"WindowedEditingMovesIntoTheWindow", 32, ListOf(32, 32, {{{20, 20}}, {}, {{25, 7}, {27, 7}}}),
                      true, TAreaRect(10, 5, 42, 37), {{{10, 15}, 1}, {{15, 2}, 1}, {{16, 2}, 1}, {{17, 2}, 1}}}),
    [](const testing::TestParamInfo<TPlaybackCase>& info) { return info.param.Name; });

// The replay walks from point to point in heightmap cells, whatever the view shows.
TEST(Playback, DoesNotDependOnTheViewsZoomAndPan) {
  const THMPointGroupList list =
      ListOf(40, 40, {{{3.5f, 4.25f}, {17.75f, 9.5f}, {6.2f, 30.9f}}, {{38, 1}, {1, 38}}});
  std::vector<int32_t> reference;
  struct {
    double Scale, OffsetX, OffsetY;
  } views[] = {{1, 0, 0}, {0.3, -7, 11}, {2.7, 13.4, -5.6}, {0.05, 0, 0}};
  for (auto v : views) {
    TToolFixture f(40, 40);
    f.Viewer->SetScale(v.Scale, false);
    f.Viewer->SetOffset(v.OffsetX, v.OffsetY);
    TTerrainBuildTool tool(&f.Editor);
    tool.SetWidth(3);
    tool.Playback(&list);
    if (reference.empty())
      reference = Cells(*f.Editor.Live);
    else
      EXPECT_EQ(Cells(*f.Editor.Live), reference) << v.Scale;
  }
}

TEST(Playback, NothingToReplayAddsNoUndoStep) {
  const THMPointGroupList empty = ListOf(32, 32, {});
  const THMPointGroupList pointless = ListOf(32, 32, {{}, {}});
  for (const THMPointGroupList* list : {static_cast<const THMPointGroupList*>(nullptr), &empty, &pointless}) {
    TToolFixture f;
    const auto before = f.Snapshot();
    TTerrainSmoothTool smooth(&f.Editor);
    smooth.Playback(list);
    TTerrainLineTool line(&f.Editor);
    line.Playback(list);
    TTerrainRoadTool road(&f.Editor);
    road.Playback(list);
    EXPECT_EQ(f.Editor.Count("PushUndo"), 0);
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
  }
}

// In relative mode each group levels to the height at its own first point.
TEST(Playback, LevelPicksTheHeightOfEachGroup) {
  TToolFixture f;
  const THMPointGroupList list = ListOf(32, 32, {{{5, 5}}, {{20, 20}}});
  const int32_t h1 = f.Editor.Live->GetValue(5, 5), h2 = f.Editor.Live->GetValue(20, 20);
  TTerrainLevelTool tool(&f.Editor);
  tool.SetWidth(3);
  tool.SetAbsoluteHeight(false);
  tool.SetLevelHeight(4);
  tool.Playback(&list);
  EXPECT_EQ(f.Editor.Live->GetValue(5, 5), h1 + 4);
  EXPECT_EQ(f.Editor.Live->GetValue(20, 20), h2 + 4);
  EXPECT_EQ(f.Editor.Count("PushUndo"), 1);
  // The 3D view follows group by group, then once over the whole playback.
  EXPECT_EQ(f.Editor.Count("UpdateTerrainRegion"), 3);
}

}  // namespace
