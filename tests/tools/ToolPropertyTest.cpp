// Random work with every heightmap tool, undo and redo, from fixed seeds: after each step the
// shadow copy equals the live map; undoing everything gives the original map bit for bit, and
// redoing everything the final one.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ToolFixture.h"
#include "foundation/Random.h"
#include "foundation/geometry/PointGroup.h"
#include "tools/BrushTools.h"
#include "tools/LineTools.h"

namespace {

constexpr int32_t MapSize = 40;

class TRandomWork {
public:
  TRandomWork(TToolFixture& f, uint32_t seed) : F(f), Rng(seed) {}

  int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(Rng); }
  bool Coin() { return Int(0, 1) == 1; }
  // Positions reach beyond every edge of the map.
  int32_t Pos() { return Int(-12, MapSize + 12); }

  std::unique_ptr<TTerrainBrushTool> Brush() {
    const int32_t width = Int(1, 9);
    std::unique_ptr<TTerrainBrushTool> tool;
    switch (Int(0, 5)) {
      case 0:
      case 1: {
        std::unique_ptr<TTerrainBuildTool> t;
        if (Coin())
          t = std::make_unique<TTerrainDigTool>(&F.Editor);
        else
          t = std::make_unique<TTerrainBuildTool>(&F.Editor);
        t->SetStrength(Int(1, 3000));
        t->SetShape(uint8_t(Int(0, 2)));
        t->SetUseFixedHeight(Int(0, 3) == 0);
        t->SetFixedHeight(Int(-200, 200));
        tool = std::move(t);
        break;
      }
      case 2: {
        auto t = std::make_unique<TTerrainLevelTool>(&F.Editor);
        t->SetAbsoluteHeight(Coin());
        t->SetLevelHeight(Int(-30000, 30000));
        tool = std::move(t);
        break;
      }
      case 3: {
        auto t = std::make_unique<TTerrainSmoothTool>(&F.Editor);
        t->SetStrength(float(Int(0, 10)) / 10);
        tool = std::move(t);
        break;
      }
      case 4: {
        auto t = std::make_unique<TTerrainSharpenTool>(&F.Editor);
        t->SetStrength(float(Int(0, 10)) / 10);
        tool = std::move(t);
        break;
      }
      default: {
        auto t = std::make_unique<TTerrainNoiseTool>(&F.Editor);
        t->SetNoiseLevel(Int(0, 500));
        tool = std::move(t);
        break;
      }
    }
    tool->SetWidth(width);
    return tool;
  }

  void BrushStroke() {
    auto tool = Brush();
    F.Editor.Record.FillInbetweenPixels = Coin();
    tool->MouseDown(Pos(), Pos());
    for (int32_t i = Int(0, 4); i > 0; --i) {
      if (Int(0, 3) == 0) tool->RepeatTimerTick();
      tool->MouseMove(Pos(), Pos(), Qt::NoModifier);
    }
    tool->MouseUp(Pos(), Pos());
  }

  void Lines() {
    TTerrainLineTool tool(&F.Editor);
    tool.SetWidth(Int(1, 6));
    for (int32_t i = Int(1, 3); i > 0; --i) Stroke(tool, {{Pos(), Pos()}, {Pos(), Pos()}});
  }

  void Road() {
    TTerrainRoadTool tool(&F.Editor);
    tool.SetWidth(Int(1, 11));
    tool.SetRampMode(Coin());
    tool.SetSmoothEdges(Coin());
    tool.SetHeightAdjust(Int(-40, 40));
    tool.SetStraightRoads(Coin());
    tool.MouseDown(Pos(), Pos());
    for (int32_t i = Int(0, 5); i > 0; --i) tool.MouseMove(Pos(), Pos(), Qt::NoModifier);
    tool.MouseUp(Pos(), Pos());
  }

  void Replay() {
    THMPointGroupList list(MapSize * Int(1, 2), MapSize);
    for (int32_t g = Int(1, 3); g > 0; --g) {
      auto* group = new TPointGroup();
      for (int32_t p = Int(0, 4); p > 0; --p) group->Add(new TVector2d(float(Pos()) + 0.5f, float(Pos()) + 0.25f));
      list.Add(group);
    }
    switch (Int(0, 2)) {
      case 0: Brush()->Playback(&list); break;
      case 1: {
        TTerrainLineTool line(&F.Editor);
        line.SetWidth(Int(1, 6));
        line.Playback(&list);
        break;
      }
      default: {
        TTerrainRoadTool road(&F.Editor);
        road.SetWidth(Int(1, 9));
        road.Playback(&list);
        break;
      }
    }
  }

  void Step() {
    switch (Int(0, 9)) {
      case 0: case 1: case 2: BrushStroke(); break;
      case 3: Lines(); break;
      case 4: Road(); break;
      case 5: Replay(); break;
      case 6: case 7: F.Editor.Undo.Undo(); break;
      default: F.Editor.Undo.Redo(); break;
    }
  }

private:
  TToolFixture& F;
  std::mt19937 Rng;
};

TEST(ToolProperty, RandomWorkUndoesAndRedoesExactly) {
  for (uint32_t seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(seed);
    SRand(seed);
    TToolFixture f(MapSize, MapSize);
    f.Editor.Undo.SetLimit(1000);
    const auto original = f.Snapshot();
    TRandomWork work(f, seed);
    for (int32_t step = 0; step < 80; ++step) {
      work.Step();
      ASSERT_TRUE(f.ShadowMatchesLive()) << "step " << step;
    }
    while (f.Editor.Undo.RedoCount() > 0) f.Editor.Undo.Redo();
    const auto final = f.Snapshot();
    EXPECT_NE(Cells(*final), Cells(*original));
    while (f.Editor.Undo.UndoCount() > 0) {
      f.Editor.Undo.Undo();
      ASSERT_TRUE(f.ShadowMatchesLive());
    }
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*original));
    while (f.Editor.Undo.RedoCount() > 0) f.Editor.Undo.Redo();
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*final));
  }
}

}  // namespace
