// Each brush tool strokes a deterministic map, with and without a selection, and must leave
// exactly the cells that the brush operations give at the stamped cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "foundation/Random.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/image/Bitmap32.h"
#include "tools/BrushTools.h"

namespace {

using TCell = std::pair<int32_t, int32_t>;
// The stroke of every case: a press at (10, 5), a move to (14, 6), the release there. With the
// fill-in on it stamps (10, 5), (11, 5), (12, 5), (13, 5), (14, 6).
const std::vector<TCell> StrokeStamps = {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 6}};

// A 9 x 9 grey ramp, bright in the middle.
void CustomImage(TBitmap32& image) {
  image.SetSize(9, 9);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      const uint8_t g = uint8_t(255 - 25 * (std::abs(x - 4) + std::abs(y - 4)));
      image.SetPixelWord(x, y, 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g);
    }
}

struct TBrushCase {
  std::string Name;
  std::function<std::unique_ptr<TTerrainBrushTool>(TEditorServices*)> Make;
  // Applies the expected stamps to a copy of the map as it was before the stroke.
  std::function<void(TTerrainHeightMap&, const TSelectionMask*)> Expect;
  // Makes the map ready for the case (besides the pattern).
  std::function<void(TTerrainHeightMap&)> Prepare = nullptr;
};

template <class F>
void ForStamps(TTerrainHeightMap& map, F&& stamp) {
  for (auto [x, y] : StrokeStamps) stamp(x, y);
}

TBrushCase BuildCase(std::string name, bool dig, uint8_t shape, int32_t width, int32_t strength, bool fixed = false,
                     int32_t fixedHeight = 0) {
  TBrushCase c;
  c.Name = std::move(name);
  c.Make = [=](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
    std::unique_ptr<TTerrainBuildTool> t =
        dig ? std::make_unique<TTerrainDigTool>(e) : std::make_unique<TTerrainBuildTool>(e);
    t->SetWidth(width);
    t->SetStrength(strength);
    t->SetShape(shape);
    t->SetUseFixedHeight(fixed);
    t->SetFixedHeight(fixedHeight);
    if (shape == BuildShapeCustom) {
      TBitmap32 image;
      CustomImage(image);
      t->SetCustomImage(&image);
    }
    return t;
  };
  c.Expect = [=](TTerrainHeightMap& map, const TSelectionMask* mask) {
    TBrushBitmap brush(width);
    const int32_t s = dig ? -strength : strength;
    TBitmap32 image, sized;
    switch (shape) {
      case BuildShapePoint: brush.MakePointBrush(s); break;
      case BuildShapeFlat: brush.MakeFlatBrush(s); break;
      case BuildShapeCustom:
        CustomImage(image);
        sized.SetSize(width, width);
        sized.Fill(0);
        image.ResampleToWithGreyAlpha(sized);
        brush.MakeCustomBrush(sized, s);
        break;
      default: brush.MakeRoundBrush(s); break;
    }
    ForStamps(map, [&](int32_t x, int32_t y) {
      if (fixed)
        map.BuildToHeight(brush, mask, float(fixedHeight), x, y);
      else
        map.AddBrush(brush, mask, x, y);
    });
  };
  return c;
}

TBrushCase LevelCase(std::string name, bool absolute, int32_t level, int32_t width) {
  TBrushCase c;
  c.Name = std::move(name);
  c.Make = [=](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
    auto t = std::make_unique<TTerrainLevelTool>(e);
    t->SetWidth(width);
    t->SetLevelHeight(level);
    t->SetAbsoluteHeight(absolute);
    return t;
  };
  c.Expect = [=](TTerrainHeightMap& map, const TSelectionMask* mask) {
    int32_t h = level;
    if (!absolute) h = std::clamp(map.GetValue(10, 5) + level, -32767, 32767);
    TBrushBitmap brush(width);
    brush.MakeDisc(h);
    ForStamps(map, [&](int32_t x, int32_t y) { map.SetToBrush(brush, mask, x, y); });
  };
  return c;
}

TBrushCase FilterCase(std::string name, bool sharpen, int32_t width, float strength) {
  TBrushCase c;
  c.Name = std::move(name);
  c.Make = [=](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
    std::unique_ptr<TTerrainFilterTool> t;
    if (sharpen)
      t = std::make_unique<TTerrainSharpenTool>(e);
    else
      t = std::make_unique<TTerrainSmoothTool>(e);
    t->SetWidth(width);
    t->SetStrength(strength);
    return t;
  };
  c.Expect = [=](TTerrainHeightMap& map, const TSelectionMask* mask) {
    TBrushBitmap brush(width);
    brush.MakeDisc(1);
    TBoxFilter filter(1, std::clamp(strength, 0.0f, 1.0f));
    ForStamps(map, [&](int32_t x, int32_t y) {
      if (sharpen)
        map.SharpenBrush(brush, filter, mask, x, y);
      else
        map.SmoothBrush(brush, filter, mask, x, y);
    });
  };
  return c;
}

TBrushCase NoiseCase(std::string name, int32_t level, int32_t width) {
  TBrushCase c;
  c.Name = std::move(name);
  c.Make = [=](TEditorServices* e) -> std::unique_ptr<TTerrainBrushTool> {
    auto t = std::make_unique<TTerrainNoiseTool>(e);
    t->SetWidth(width);
    t->SetNoiseLevel(level);
    return t;
  };
  c.Expect = [=](TTerrainHeightMap& map, const TSelectionMask* mask) {
    TBrushBitmap brush(width);
    brush.MakeDisc(level);
    ForStamps(map, [&](int32_t x, int32_t y) { map.AddNoise(brush, mask, x, y); });
  };
  return c;
}

TBrushCase WithGround(TBrushCase c, int32_t height) {
  c.Prepare = [height](TTerrainHeightMap& map) { map.Fill(height); };
  return c;
}

std::vector<TBrushCase> BrushCases() {
  std::vector<TBrushCase> cases = {
      BuildCase("BuildRoundWidth5Strength100", false, BuildShapeRound, 5, 100),
      BuildCase("BuildPointWidth6Strength40", false, BuildShapePoint, 6, 40),
      BuildCase("BuildFlatWidth4Strength25", false, BuildShapeFlat, 4, 25),
      BuildCase("BuildCustomWidth5Strength80", false, BuildShapeCustom, 5, 80),
      BuildCase("BuildFixedHeight40Width5Strength30", false, BuildShapeRound, 5, 30, true, 40),
      BuildCase("BuildRoundWidth1Strength7", false, BuildShapeRound, 1, 7),
      BuildCase("DigRoundWidth5Strength100", true, BuildShapeRound, 5, 100),
      BuildCase("DigFlatWidth3Strength10", true, BuildShapeFlat, 3, 10),
      BuildCase("DigFixedHeightMinus20Width5Strength30", true, BuildShapeRound, 5, 30, true, -20),
      LevelCase("LevelAbsoluteMinus50Width5", true, -50, 5),
      LevelCase("LevelRelative10Width5", false, 10, 5),
      // Ground near the top of the range: the picked height plus the level height must not wrap.
      WithGround(LevelCase("LevelRelative5000Width3OnHighGroundSaturates", false, 5000, 3), 32000),
      FilterCase("SmoothWidth5Strength05", false, 5, 0.5f),
      FilterCase("SmoothWidth7Strength1", false, 7, 1.0f),
      FilterCase("SmoothWidth4Strength15HeldTo1", false, 4, 1.5f),
      FilterCase("SharpenWidth5Strength05", true, 5, 0.5f),
      FilterCase("SharpenWidth6Strength02", true, 6, 0.2f),
      NoiseCase("NoiseWidth5Level20", 20, 5),
      NoiseCase("NoiseWidth4Level3", 3, 4),
  };
  return cases;
}

class BrushToolTest : public testing::TestWithParam<TBrushCase> {};

TEST_P(BrushToolTest, StrokeLeavesTheOperationsCellsAndOneUndoStep) {
  const TBrushCase& c = GetParam();
  for (bool masked : {false, true}) {
    SCOPED_TRACE(masked ? "with a selection" : "without a selection");
    TToolFixture f;
    if (c.Prepare) {
      c.Prepare(*f.Editor.Live);
      f.Editor.Shadow->Assign(*f.Editor.Live);
    }
    if (masked) {
      f.Editor.Selection = std::make_unique<TSelectionMask>(32, 32);
      f.Editor.Selection->SelectRect(11, 3, 14, 8, true);
    }
    const auto before = f.Snapshot();
    // Noise draws from the one generator: the tool and the expectation get the same draws.
    SRand(77);
    auto tool = c.Make(&f.Editor);
    Stroke(*tool, {{10, 5}, {14, 6}});
    auto expected = f.Snapshot();
    expected->Assign(*before);
    SRand(77);
    c.Expect(*expected, f.Editor.Selection.get());

    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
    EXPECT_FALSE(ChangedCells(*before, *f.Editor.Live).empty());
    if (masked) {
      for (auto [x, y] : ChangedCells(*before, *f.Editor.Live)) {
        EXPECT_TRUE(f.Editor.Selection->IsSelected(x, y)) << x << "," << y;
      }
    }
    EXPECT_TRUE(f.ShadowMatchesLive());
    EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
    EXPECT_EQ(f.Editor.Count("SetModified"), 1);
    f.Editor.Undo.Undo();
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
    EXPECT_TRUE(f.ShadowMatchesLive());
    f.Editor.Undo.Redo();
    EXPECT_EQ(Cells(*f.Editor.Live), Cells(*expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, BrushToolTest, testing::ValuesIn(BrushCases()),
                         [](const testing::TestParamInfo<TBrushCase>& info) { return info.param.Name; });

// Build and dig with the same settings at the same cell change the heights by opposite amounts.
TEST(BrushToolSettings, DigUndoesWhatBuildRaised) {
  TToolFixture f;
  const auto before = f.Snapshot();
  TTerrainBuildTool build(&f.Editor);
  build.SetWidth(7);
  Stroke(build, {{16, 16}});
  build.EndStroke();
  TTerrainDigTool dig(&f.Editor);
  dig.SetWidth(7);
  Stroke(dig, {{16, 16}});
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
}

// The custom shape without an image gives a brush of zero weights.
TEST(BrushToolSettings, CustomShapeWithoutImageChangesNothing) {
  TToolFixture f;
  const auto before = f.Snapshot();
  TTerrainBuildTool build(&f.Editor);
  build.SetShape(BuildShapeCustom);
  Stroke(build, {{10, 5}, {14, 6}});
  EXPECT_EQ(Cells(*f.Editor.Live), Cells(*before));
}

TEST(BrushToolSettings, DefaultsOfEveryTool) {
  TToolFixture f;
  TTerrainBuildTool build(&f.Editor);
  EXPECT_EQ(build.GetToolId(), tiBuild);
  EXPECT_EQ(build.GetWidth(), 50);
  EXPECT_EQ(build.GetStrength(), 100);
  EXPECT_EQ(build.GetShape(), BuildShapeRound);
  EXPECT_FALSE(build.GetUseFixedHeight());
  EXPECT_EQ(build.GetFixedHeight(), 0);
  EXPECT_EQ(TTerrainDigTool(&f.Editor).GetToolId(), tiDig);
  TTerrainLevelTool level(&f.Editor);
  EXPECT_EQ(level.GetToolId(), tiLevel);
  EXPECT_EQ(level.GetLevelHeight(), 0);
  EXPECT_TRUE(level.GetAbsoluteHeight());
  TTerrainSmoothTool smooth(&f.Editor);
  EXPECT_EQ(smooth.GetToolId(), tiSmooth);
  EXPECT_FLOAT_EQ(smooth.GetStrength(), 0.5f);
  EXPECT_EQ(TTerrainSharpenTool(&f.Editor).GetToolId(), tiSharpen);
  TTerrainNoiseTool noise(&f.Editor);
  EXPECT_EQ(noise.GetToolId(), tiNoise);
  EXPECT_EQ(noise.GetNoiseLevel(), 20);
  EXPECT_EQ(noise.GetWidth(), 50);
}

// Strengths typed into the bar are held to 0..1; the filter follows only a changed value.
TEST(BrushToolSettings, FilterStrengthIsHeldToTheUnitRange) {
  TToolFixture f;
  struct {
    float Typed, Stored;
  } rows[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
  TTerrainSmoothTool smooth(&f.Editor);
  for (auto r : rows) {
    smooth.SetStrength(r.Typed);
    EXPECT_FLOAT_EQ(smooth.GetStrength(), r.Stored) << r.Typed;
    EXPECT_FLOAT_EQ(smooth.GetFilter().Strength(), r.Stored) << r.Typed;
  }
}

// A width change drops the brush and resizes the circles of both views; other settings keep
// the circle.
TEST(BrushToolSettings, WidthResizesTheCircleAndRebuildsTheBrush) {
  TToolFixture f;
  TTerrainBuildTool build(&f.Editor);
  EXPECT_EQ(f.Viewer->GetGUICursor(), static_cast<TGUICursor*>(build.GetCursor()));
  EXPECT_DOUBLE_EQ(build.GetCursor()->GetRadius(), 25.0);
  build.PrepareBrush();
  ASSERT_NE(build.GetBrush(), nullptr);
  build.SetStrength(30);
  EXPECT_EQ(build.GetBrush(), nullptr);
  EXPECT_DOUBLE_EQ(build.GetCursor()->GetRadius(), 25.0);
  build.PrepareBrush();
  build.SetWidth(9);
  EXPECT_EQ(build.GetBrush(), nullptr);
  EXPECT_DOUBLE_EQ(build.GetCursor()->GetRadius(), 4.5);
  EXPECT_FLOAT_EQ(f.Editor.BrushWidth, 9.0f);
  build.PrepareBrush();
  EXPECT_EQ(build.GetBrush()->Diameter(), 9);
  EXPECT_EQ(build.GetBrush()->Strength(), 30);
}

// The brush circle follows the view's zoom on every move; the tool takes it off the view when it
// goes, and leaves a view that is already gone alone.
TEST(BrushToolSettings, CircleFollowsTheZoomAndLeavesWithTheTool) {
  TToolFixture f;
  {
    TTerrainSmoothTool smooth(&f.Editor);
    f.Viewer->SetScale(3.0, false);
    smooth.MouseMove(4, 4, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(smooth.GetCursor()->GetScale(), 3.0);
  }
  EXPECT_EQ(f.Viewer->GetGUICursor(), nullptr);
  auto tool = std::make_unique<TTerrainNoiseTool>(&f.Editor);
  f.Viewer.reset();
  tool.reset();
}

}  // namespace
