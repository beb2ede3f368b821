// What the bars' controls do to their tools while the tools are current: widths that resize the
// brush circles and the next brush, unit edits in metres that follow the project's scales, the
// road bar's edge smoothing switch, the build bar's shape buttons and custom brush, and the line
// bar's "New Start".
#include <QCheckBox>

#include <functional>

#include "BarFixture.h"
#include "components/ThemeControls.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/image/Bitmap32.h"
#include "viewers/GUICursor.h"
#include "tools/bars/ToolBuildForm.h"

namespace {

TCircleCursor* Circle(TTerrainTool& t) {
  if (auto* b = dynamic_cast<TTerrainBrushTool*>(&t)) return b->GetCursor();
  if (auto* r = dynamic_cast<TTerrainRoadTool*>(&t)) return r->GetCursor();
  return nullptr;
}

int32_t Width(TTerrainTool& t) {
  if (auto* b = dynamic_cast<TTerrainBrushTool*>(&t)) return b->GetWidth();
  if (auto* l = dynamic_cast<TTerrainLineTool*>(&t)) return l->GetWidth();
  return dynamic_cast<TTerrainRoadTool&>(t).GetWidth();
}

}  // namespace

using BarControls = TBarFixture;

TEST_F(BarControls, AWidthChangeResizesBothBrushCirclesAndTheNextBrush) {
  struct TCase {
    TKind Kind;
    const char* Edit;
  };
  for (const TCase& c : {TCase{TKind::Build, "BrushWidth"}, TCase{TKind::Dig, "BrushWidth"},
                         TCase{TKind::Level, "BrushWidth"}, TCase{TKind::Smooth, "BrushWidth"},
                         TCase{TKind::Sharpen, "BrushWidth"}, TCase{TKind::Noise, "BrushWidth"},
                         TCase{TKind::Line, "LineWidth"}, TCase{TKind::Road, "BrushWidth"}}) {
    SCOPED_TRACE(KindName(c.Kind));
    Switch(c.Kind);
    Type(c.Edit, "75");
    EXPECT_EQ(Width(*Tool), 75);
    EXPECT_EQ(Editor.BrushWidth, 75.0f);
    if (TCircleCursor* circle = Circle(*Tool)) {
      EXPECT_EQ(circle->GetRadius(), 37.5);
    }
    if (auto* brush = dynamic_cast<TTerrainBrushTool*>(Tool.get())) {
      brush->MouseDown(16, 16);
      brush->MouseUp(16, 16);
      ASSERT_NE(brush->GetBrush(), nullptr);
      EXPECT_EQ(brush->GetBrush()->Diameter(), 75);
    }
  }
}

TEST_F(BarControls, AWidthTypedInMetresReachesTheToolInCells) {
  // 4000 / 512 = 7.8125 metres a cell; the tool takes whole cells, the rest cut off; below the
  // smallest width the edit holds the smallest.
  struct TCase {
    const char* Typed;
    int32_t Cells;
  };
  Switch(TKind::Build);
  Edit("BrushWidth")->ShowSecondUnit();
  for (const TCase& c : {TCase{"781.25", 100}, TCase{"400", 51}, TCase{"3", 1}}) {
    SCOPED_TRACE(c.Typed);
    Type("BrushWidth", c.Typed);
    EXPECT_EQ(Width(*Tool), c.Cells);
    EXPECT_EQ(Editor.BrushWidth, float(c.Cells));
  }
}

TEST_F(BarControls, EditsInMetresFollowTheProjectsScales) {
  struct TCase {
    TKind Kind;
    const char* Edit;
    std::function<void(THeightMapEditorSettings&)> Rescale;
    const char* Before;
    const char* After;
  };
  auto tile = [](THeightMapEditorSettings& r) { r.TileSize = 8000; };
  auto height = [](THeightMapEditorSettings& r) { r.HeightScale = 0.1f; };
  const std::vector<TCase> cases = {
      {TKind::Build, "BrushWidth", tile, "390.625", "781.25"},  // 4000 / 512 x 50
      {TKind::Road, "BrushWidth", tile, "390.625", "781.25"},
      {TKind::Line, "LineWidth", tile, "78.125", "156.25"},
      {TKind::Build, "BrushStrength", height, "4", "10"},  // 0.04 x 100
      {TKind::Noise, "LevelHeight", height, "0.8", "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.Kind)) + " " + c.Edit);
    Editor.Record.TileSize = 4000;
    Editor.Record.GridSize = 512;
    Editor.Record.HeightScale = 0.04f;
    Switch(c.Kind);
    const double value = Edit(c.Edit)->GetValue();
    Edit(c.Edit)->ShowSecondUnit();
    EXPECT_EQ(Text(c.Edit), c.Before);
    c.Rescale(Editor.Record);
    RefreshUnitEdits();
    EXPECT_EQ(Text(c.Edit), c.After);
    // The value itself, in cells or height units, stays.
    EXPECT_EQ(Edit(c.Edit)->GetValue(), value);
  }
}

TEST_F(BarControls, SmoothEdgesEnablesTheEdgeStrength) {
  Switch(TKind::Road);
  auto& road = dynamic_cast<TTerrainRoadTool&>(*Tool);
  TConvertEdit* strength = Edit("EdgeSmoothStrength");
  EXPECT_FALSE(strength->isEnabled());
  Click("SmoothEdges");
  EXPECT_TRUE(road.GetSmoothEdges());
  EXPECT_TRUE(strength->isEnabled());
  Type("EdgeSmoothStrength", "0.65");
  EXPECT_FLOAT_EQ(road.GetEdgeSmoothStrength(), 0.65f);
  Click("SmoothEdges");
  EXPECT_FALSE(road.GetSmoothEdges());
  EXPECT_FALSE(strength->isEnabled());
  Click("SmoothEdges");
  // A stored "on" enables the edit as the bar is made.
  Restart(TKind::Road);
  EXPECT_TRUE(Edit("EdgeSmoothStrength")->isEnabled());
  EXPECT_FLOAT_EQ(float(Edit("EdgeSmoothStrength")->GetValue()), 0.65f);
}

TEST_F(BarControls, RoadSwitchesReachTheTool) {
  Switch(TKind::Road);
  auto& road = dynamic_cast<TTerrainRoadTool&>(*Tool);
  Click("RampMode");
  EXPECT_FALSE(road.GetRampMode());
  Click("StraightRoads");
  EXPECT_TRUE(road.GetStraightRoads());
  Type("HeightAdjust", "-250");
  EXPECT_EQ(road.GetHeightAdjust(), -250);
}

TEST_F(BarControls, ShapeButtonsChooseTheBrushShape) {
  struct TCase {
    const char* Button;
    uint8_t Shape;
  };
  Switch(TKind::Build);
  auto& build = dynamic_cast<TTerrainBuildTool&>(*Tool);
  for (const TCase& c : {TCase{"PointBrush", BuildShapePoint}, TCase{"FlatBrush", BuildShapeFlat},
                         TCase{"BitmapBrush", BuildShapeCustom}, TCase{"RoundBrush", BuildShapeRound}}) {
    SCOPED_TRACE(c.Button);
    Click(c.Button);
    EXPECT_EQ(build.GetShape(), c.Shape);
    // One button of the group is down at a time.
    int down = 0;
    for (const char* b : {"RoundBrush", "PointBrush", "FlatBrush", "BitmapBrush"}) down += int(Shown(b));
    EXPECT_EQ(down, 1);
  }
}

TEST_F(BarControls, TheCustomBrushButtonSelectsTheCustomShapeWhateverTheDialogSays) {
  enum TDialog { None, Cancelled, Chosen };
  for (TDialog dialog : {None, Cancelled, Chosen}) {
    SCOPED_TRACE(int(dialog));
    int asked = 0;
    if (dialog == None)
      Editor.CustomBrushChooser = nullptr;
    else
      Editor.CustomBrushChooser = [&asked, dialog](TTerrainBuildTool& tool) {
        ++asked;
        if (dialog != Chosen) return;
        TBitmap32 image;
        image.SetSize(4, 4);
        image.Fill(0xFFFFFFFFu);
        tool.SetCustomImage(&image);
      };
    Restart(TKind::Build);
    auto& build = dynamic_cast<TTerrainBuildTool&>(*Tool);
    Click("ChangeBitmapBrush");
    EXPECT_EQ(asked, dialog == None ? 0 : 1);
    EXPECT_EQ(build.GetShape(), BuildShapeCustom);
    EXPECT_EQ(Shown("BitmapBrush"), 1);
    // The button shows the image chosen, or nothing.
    const QImage glyph = Control<TXPThemeSpeedButton>("BitmapBrush")->Glyph().toImage();
    EXPECT_EQ(glyph.pixelColor(10, 10) == QColor(Qt::white), dialog == Chosen);
    Click("RoundBrush");
  }
}

TEST_F(BarControls, NewStartEndsTheChainOfLines) {
  Switch(TKind::Line);
  Tool->MouseDown(5, 5);
  Tool->MouseMove(9, 5, Qt::NoModifier);
  ASSERT_TRUE(Tool->InStroke());
  Click("NewStart");
  EXPECT_FALSE(Tool->InStroke());
}
