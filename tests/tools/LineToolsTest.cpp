// The line tool's chained ramps and rubber line, and the road tool's stamps, straight roads and
// mode changes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ToolFixture.h"
#include "foundation/geometry/PointGroup.h"
#include "tools/LineTools.h"
#include "viewers/PixelCanvas.h"

namespace {

std::vector<uint32_t> Words(const TDibBitmap& picture) {
  std::vector<uint32_t> out(size_t(picture.Width()) * size_t(picture.Height()));
  for (int32_t y = 0; y < picture.Height(); ++y)
    std::memcpy(out.data() + size_t(y) * size_t(picture.Width()), picture.ScanLine(y), size_t(picture.Width()) * 4);
  return out;
}

// The picture with the white exclusive-or line from (x0, y0) to (x1, y1) (end left out).
std::vector<uint32_t> WithLine(std::vector<uint32_t> words, int32_t width, int32_t height, int32_t x0, int32_t y0,
                               int32_t x1, int32_t y1) {
  TPixelCanvas canvas;
  canvas.Attach(words.data(), width, width, height);
  canvas.SetPenMode(TPenMode::pmXor);
  canvas.SetPenColour(clWhite);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  return words;
}

void Ramp(TTerrainHeightMap& map, int32_t width, TVector2d a, TVector2d b) {
  TCellRect r;
  map.DrawRamp(width, 0, nullptr, a, b, r);
}

// --- Line tool ---------------------------------------------------------------------------------

TEST(LineTool, ChainsRampsFromEachEndAndIgnoresTheSecondPress) {
  TToolFixture f;
  const auto before = f.Snapshot();
  TTerrainLineTool tool(&f.Editor);
  EXPECT_EQ(tool.GetWidth(), 10);
  tool.SetWidth(3);
  Stroke(tool, {{5, 5}, {20, 5}});
  auto afterFirst = f.Snapshot();
  // The press at (28, 28) is ignored: the chain continues from (20, 5).
  Stroke(tool, {{28, 28}, {20, 25}});
  auto expected = f.Snapshot();
  expected->Assign(*before);
  Ramp(*expected, 3, TVector2d(5, 5), TVector2d(20, 5));
  EXPECT_EQ(Cells(*afterFirst), Cells(*expected));
  Ramp(*expected, 3, TVector2d(20, 5), TVector2d(20, 25));
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 2);
  EXPECT_TRUE(f.ShadowMatchesLive());
  f.Editor.Undo.Undo();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*afterFirst));
  f.Editor.Undo.Undo();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
}

// A click without moving, and a line wholly off the map, draw nothing and add no step; the chain
// goes on from the release point.
TEST(LineTool, LinesThatDrawNothingAddNoStep) {
  struct {
    int32_t X0, Y0, X1, Y1;
  } rows[] = {{5, 5, 5, 5}, {-50, -50, -10, -40}};
  for (auto r : rows) {
    TToolFixture f;
    f.Editor.Recording = true;
    const auto before = f.Snapshot();
    TTerrainLineTool tool(&f.Editor);
    tool.SetWidth(3);
    Stroke(tool, {{r.X0, r.Y0}, {r.X1, r.Y1}});
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
    EXPECT_EQ(f.Editor.Undo.UndoCount(), 0);
    EXPECT_EQ(f.Editor.RecordingList.Count(), 0);
    EXPECT_TRUE(tool.InStroke());
    EXPECT_EQ(tool.GetAnchorX(), r.X1);
    EXPECT_EQ(tool.GetAnchorY(), r.Y1);
  }
}

TEST(LineTool, NewStartBeginsAFreshChain) {
  TToolFixture f;
  const auto before = f.Snapshot();
  TTerrainLineTool tool(&f.Editor);
  tool.SetWidth(3);
  Stroke(tool, {{5, 5}, {20, 5}});
  tool.NewStart();
  EXPECT_FALSE(tool.InStroke());
  Stroke(tool, {{3, 20}, {25, 20}});
  auto expected = f.Snapshot();
  expected->Assign(*before);
  Ramp(*expected, 3, TVector2d(5, 5), TVector2d(20, 5));
  Ramp(*expected, 3, TVector2d(3, 20), TVector2d(25, 20));
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
}

// The rubber line follows the mouse in exclusive-or and is gone after the release; the fresh
// start of a chain leaves no dot.
TEST(LineTool, RubberLineFollowsTheMouseAndLeavesNoTrace) {
  TToolFixture f;
  const std::vector<uint32_t> plain = Words(f.Picture);
  TTerrainLineTool tool(&f.Editor);
  tool.MouseDown(2, 2);
  EXPECT_EQ(Words(f.Picture), plain);
  tool.MouseMove(12, 7, Qt::NoModifier);
  EXPECT_EQ(Words(f.Picture), WithLine(plain, 32, 32, 2, 2, 12, 7));
  tool.MouseMove(12, 2, Qt::NoModifier);
  EXPECT_EQ(Words(f.Picture), WithLine(plain, 32, 32, 2, 2, 12, 2));
  tool.MouseUp(12, 2);
  EXPECT_EQ(Words(f.Picture), plain);
  tool.MouseMove(20, 9, Qt::NoModifier);
  EXPECT_EQ(Words(f.Picture), WithLine(plain, 32, 32, 12, 2, 20, 9));
  tool.NewStart();
  EXPECT_EQ(Words(f.Picture), plain);
}

// Recording keeps the press and the release of each line, not the moves; the chain's open line
// holds a group until the tool goes, even when the view has gone first.
TEST(LineTool, RecordsEndsAndFreesTheOpenLinesGroup) {
  TToolFixture f;
  f.Editor.Recording = true;
  auto tool = std::make_unique<TTerrainLineTool>(&f.Editor);
  tool->SetWidth(3);
  Stroke(*tool, {{4, 4}, {9, 9}, {20, 6}});
  ASSERT_EQ(f.Editor.RecordingList.Count(), 1);
  const TPointGroup& g = *f.Editor.RecordingList.Groups(0);
  ASSERT_EQ(g.Count(), 2);
  EXPECT_EQ(*g.Points(1), TVector2d(20, 6));
  tool->MouseMove(25, 25, Qt::NoModifier);
  EXPECT_NE(tool->GetRecordedGroup(), nullptr);
  f.Viewer.reset();
  tool.reset();
  EXPECT_EQ(f.Editor.RecordingList.Count(), 1);
}

TEST(LineTool, PlaybackDrawsEverySegmentAsOneStep) {
  TToolFixture f;
  const auto before = f.Snapshot();
  THMPointGroupList list(32, 32);
  auto* g = new TPointGroup();
  for (auto [x, y] : {std::pair{3.0f, 3.0f}, {20.0f, 3.0f}, {20.0f, 25.0f}}) g->Add(new TVector2d(x, y));
  list.Add(g);
  TTerrainLineTool tool(&f.Editor);
  tool.SetWidth(4);
  tool.Playback(&list);
  auto expected = f.Snapshot();
  expected->Assign(*before);
  Ramp(*expected, 4, TVector2d(3, 3), TVector2d(20, 3));
  Ramp(*expected, 4, TVector2d(20, 3), TVector2d(20, 25));
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
  f.Editor.Undo.Undo();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
}

// --- Road tool ---------------------------------------------------------------------------------

TEST(RoadTool, Defaults) {
  TToolFixture f;
  TTerrainRoadTool road(&f.Editor);
  EXPECT_EQ(road.GetToolId(), tiRoad);
  EXPECT_EQ(road.GetWidth(), 50);
  EXPECT_EQ(road.GetHeightAdjust(), 0);
  EXPECT_TRUE(road.GetRampMode());
  EXPECT_FALSE(road.GetSmoothEdges());
  EXPECT_FLOAT_EQ(road.GetEdgeSmoothStrength(), 0.1f);
  EXPECT_FALSE(road.GetStraightRoads());
  EXPECT_EQ(road.GetLastStamp(), TVector2d(0, 0));
  EXPECT_DOUBLE_EQ(road.GetCursor()->GetRadius(), 25.0);
}

// Without the ramp, a stamp levels its disc to the ground height at the centre plus the
// adjustment (saturated), and the first stamp smooths nothing.
TEST(RoadTool, StampLevelsTheDiscToTheGroundPlusTheAdjustment) {
  // Flat ground of one height, or (none) the pattern, whose disc lies at its centre's height.
  struct {
    bool Flat;
    int32_t Ground, Adjust, Disc;
  } rows[] = {{false, 0, -5, 0}, {true, 0, 0, 0}, {true, 32000, 5000, 32767}, {true, -32000, -5000, -32767}};
  for (auto r : rows) {
    TToolFixture f;
    if (r.Flat) {
      f.Editor.Live->Fill(r.Ground);
      f.Editor.Shadow->Assign(*f.Editor.Live);
    }
    const int32_t disc = r.Flat ? r.Disc : f.Editor.Live->GetValue(16, 16) + r.Adjust;
    TTerrainRoadTool road(&f.Editor);
    road.SetWidth(5);
    road.SetRampMode(false);
    road.SetHeightAdjust(r.Adjust);
    road.MouseDown(16, 16);
    TBrushBitmap shape(5);
    for (int32_t i = 0; i < 5; ++i) {
      for (int32_t j = 0; j < 5; ++j) {
        if (shape.IsInside(j, i)) {
          EXPECT_EQ(f.Editor.Live->GetValue(16 + j - 2, 16 + i - 2), disc) << j << "," << i;
        }
      }
    }
    road.MouseUp(16, 16);
    // A disc levelled to the height the ground already had changes no cell: no step.
    const bool unchanged = r.Flat && r.Disc == r.Ground;
    EXPECT_EQ(f.Editor.Undo.UndoCount(), unchanged ? 0 : 1);
  }
}

// Freehand, a move closer than half the width plus one cell to the last stamp stamps nothing.
TEST(RoadTool, ShortDragStampsOnlyThePress) {
  TToolFixture pressOnly, dragged;
  for (TToolFixture* f : {&pressOnly, &dragged}) {
    TTerrainRoadTool road(&f->Editor);
    road.SetWidth(9);
    road.MouseDown(10, 10);
    if (f == &dragged) road.MouseMove(14, 12, Qt::NoModifier);  // 4.47 - 1 is not above 4.5
    road.MouseUp(14, 12);
    EXPECT_EQ(road.GetLastStamp(), TVector2d(10, 10));
  }
  EXPECT_EQ(Cells(*dragged.Editor.Live), Cells(*pressOnly.Editor.Live));
}

// Straight roads change nothing until the release, which lays the whole segment as one step and
// chains: the next press is ignored and the next release continues from this road's end.
TEST(RoadTool, StraightRoadIsLaidAtTheReleaseAndChains) {
  TToolFixture f;
  const auto before = f.Snapshot();
  const std::vector<uint32_t> plain = Words(f.Picture);
  TTerrainRoadTool road(&f.Editor);
  road.SetWidth(5);
  road.SetStraightRoads(true);
  road.MouseDown(4, 4);
  road.MouseMove(25, 20, Qt::NoModifier);
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
  EXPECT_EQ(Words(f.Picture), WithLine(plain, 32, 32, 4, 4, 25, 20));
  road.MouseUp(25, 20);
  EXPECT_EQ(Words(f.Picture), plain);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
  EXPECT_FALSE(ChangedCells(*before, *f.Editor.Live).empty());
  EXPECT_TRUE(road.InStroke());
  EXPECT_EQ(road.GetAnchorX(), 25);
  road.MouseDown(2, 28);
  road.MouseUp(5, 28);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 2);
  EXPECT_TRUE(f.ShadowMatchesLive());
  f.Editor.Undo.Undo();
  f.Editor.Undo.Undo();
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
}

// Changing the mode while a straight road is dragged removes the rubber line and draws nothing.
TEST(RoadTool, ModeChangeDuringAStraightRoadDropsIt) {
  TToolFixture f;
  const auto before = f.Snapshot();
  const std::vector<uint32_t> plain = Words(f.Picture);
  TTerrainRoadTool road(&f.Editor);
  road.SetWidth(5);
  road.SetStraightRoads(true);
  road.MouseDown(4, 4);
  road.MouseMove(25, 20, Qt::NoModifier);
  road.SetStraightRoads(false);
  EXPECT_FALSE(road.InStroke());
  EXPECT_EQ(Words(f.Picture), plain);
  road.MouseUp(25, 20);
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 0);
}

// Narrow roads have a smoothing disc without cells; roads off the map make no step; every mode
// undoes to the map before.
TEST(RoadTool, EveryModeUndoesExactly) {
  struct {
    int32_t Width;
    bool Ramp, Edges;
    std::vector<std::pair<int32_t, int32_t>> Path;
    int32_t Steps;
  } rows[] = {
      {5, true, false, {{3, 3}, {12, 4}, {28, 20}}, 1},
      {5, false, true, {{3, 3}, {12, 4}, {28, 20}}, 1},
      {7, true, true, {{30, 2}, {2, 30}}, 1},
      {2, false, false, {{3, 3}, {20, 20}}, 1},
      {1, true, true, {{3, 3}, {20, 20}}, 1},
      {5, true, true, {{-20, -20}, {-5, 40}}, 0},
  };
  for (const auto& r : rows) {
    TToolFixture f;
    const auto before = f.Snapshot();
    TTerrainRoadTool road(&f.Editor);
    road.SetWidth(r.Width);
    road.SetRampMode(r.Ramp);
    road.SetSmoothEdges(r.Edges);
    road.SetEdgeSmoothStrength(0.6f);
    road.MouseDown(r.Path.front().first, r.Path.front().second);
    for (auto [x, y] : r.Path) road.MouseMove(x, y, Qt::NoModifier);
    road.MouseUp(r.Path.back().first, r.Path.back().second);
    EXPECT_EQ(f.Editor.Undo.UndoCount(), r.Steps) << r.Width;
    EXPECT_TRUE(f.ShadowMatchesLive());
    f.Editor.Undo.Undo();
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before)) << r.Width;
  }
}

}  // namespace
