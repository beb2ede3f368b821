// What each tool's bar is when the tool is made on a first start (nothing stored): docked at
// once, its controls in order with their captions and hints, each edit's range, units and scale,
// and the values the tool starts with.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "BarFixture.h"
#include "components/ThemeControls.h"

namespace {

struct TShown {
  const char* Control;
  double Value;
};

struct TFirstStart {
  TKind Kind;
  const char* Form;
  const char* Help;
  std::vector<TShown> Shown;
  float Circle;  // the 3D brush circle's width once the tool is current
};

const std::vector<TFirstStart> FirstStarts = {
    {TKind::Build, "ToolBuildForm", "build.htm",
     {{"BrushWidth", 50}, {"BrushStrength", 100}, {"RoundBrush", 1}, {"PointBrush", 0}, {"FlatBrush", 0},
      {"BitmapBrush", 0}, {"UseFixedHeight", 0}, {"FixedHeight", 0}},
     50},
    {TKind::Dig, "ToolBuildForm", "dig.htm",
     {{"BrushWidth", 50}, {"BrushStrength", 100}, {"RoundBrush", 1}, {"UseFixedHeight", 0}, {"FixedHeight", 0}},
     50},
    {TKind::Level, "ToolLevelForm", "level.htm", {{"BrushWidth", 50}, {"LevelHeight", 0}, {"IsAbsoluteHeight", 1}}, 50},
    {TKind::Smooth, "ToolSmoothForm", "smooth.htm", {{"BrushWidth", 50}, {"Strength", 0.5}}, 50},
    {TKind::Sharpen, "ToolSharpenForm", "sharpen.htm", {{"BrushWidth", 50}, {"Strength", 0.5}}, 50},
    {TKind::Noise, "ToolNoiseForm", "noise.htm", {{"BrushWidth", 50}, {"LevelHeight", 20}}, 50},
    {TKind::Line, "ToolLineForm", "linetool.htm", {{"LineWidth", 10}}, 10},
    {TKind::Road, "ToolRoadForm", "road.htm",
     {{"BrushWidth", 50}, {"HeightAdjust", 0}, {"RampMode", 1}, {"SmoothEdges", 0}, {"StraightRoads", 0},
      {"EdgeSmoothStrength", 0.1f}},
     50},
};

// The panel's row from left to right: labels and captions as shown, "hint:" and the hint of a
// picture button, "[name]" for an edit (with "|" and its hint when it has one).
std::vector<std::string> Row(QWidget* panel) {
  std::vector<std::string> out;
  QLayout* layout = panel->layout();
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    if (!w) continue;
    if (auto* l = qobject_cast<QLabel*>(w))
      out.push_back(l->text().toStdString());
    else if (auto* s = qobject_cast<TXPThemeSpeedButton*>(w))
      out.push_back("hint:" + s->toolTip().toStdString());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      out.push_back(b->text().toStdString());
    else if (auto* e = qobject_cast<TConvertEdit*>(w))
      out.push_back("[" + e->objectName().toStdString() + (e->toolTip().isEmpty() ? "" : "|" + e->toolTip().toStdString()) +
                    "]");
  }
  return out;
}

struct TRowCase {
  TKind Kind;
  std::vector<std::string> Row;
};

const std::vector<TRowCase> Rows = {
    {TKind::Build,
     {"Brush:", "[BrushWidth]", "Strength:", "[BrushStrength]", "Type:", "hint:Round Brush", "hint:Point Brush",
      "hint:Flat Brush ", "hint:Custom Brush ", "...", "Fixed Height:", "[FixedHeight]"}},
    {TKind::Level, {"Brush:", "[BrushWidth]", "Level Height:", "[LevelHeight]", "Is Absolute Height"}},
    {TKind::Smooth, {"Brush:", "[BrushWidth]", "Strength:", "[Strength]"}},
    {TKind::Sharpen, {"Brush:", "[BrushWidth]", "Strength:", "[Strength]"}},
    {TKind::Noise,
     {"Brush:", "[BrushWidth]", "Noise Level:",
      "[LevelHeight|Specifies the amount the noise affects the heightmap under the brush]"}},
    {TKind::Line, {"Line width:", "[LineWidth]", "New Start"}},
    {TKind::Road,
     {"Brush:", "[BrushWidth]", "Height Adjust:", "[HeightAdjust]", "Straight roads", "Ramp Mode", "Smooth edges:",
      "[EdgeSmoothStrength]"}},
};

enum class TUnit { Grid, Height, None };

struct TEditCase {
  TKind Kind;
  const char* Edit;
  TUnit Unit;
  double Min, Max;
  float BarMin, BarMax;
  bool Integer;
  float Increment;
};

const std::vector<TEditCase> Edits = {
    {TKind::Build, "BrushWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Build, "BrushStrength", TUnit::Height, 1, 10000, 1, 500, true, 1},
    {TKind::Build, "FixedHeight", TUnit::Height, -32767, 32767, -4000, 4000, true, 1},
    {TKind::Level, "BrushWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Level, "LevelHeight", TUnit::Height, -32767, 32767, -32767, 32767, true, 1},
    {TKind::Smooth, "BrushWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Smooth, "Strength", TUnit::None, 0, 1, 0, 1, false, 0.05f},
    {TKind::Sharpen, "Strength", TUnit::None, 0, 1, 0, 1, false, 0.05f},
    {TKind::Noise, "BrushWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Noise, "LevelHeight", TUnit::Height, 1, 10000, 1, 100, true, 1},
    {TKind::Line, "LineWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Road, "BrushWidth", TUnit::Grid, 1, 10000, 1, 100, true, 1},
    {TKind::Road, "HeightAdjust", TUnit::Height, -32767, 32767, -4000, 4000, true, 1},
    {TKind::Road, "EdgeSmoothStrength", TUnit::None, 0, 1, 0, 1, false, 0.05f},
};

}  // namespace

using FirstStart = TBarFixture;

TEST_F(FirstStart, EachBarDocksWithTheToolsStartingValues) {
  for (const TFirstStart& c : FirstStarts) {
    SCOPED_TRACE(KindName(c.Kind));
    Tool.reset();
    ClearStore();
    Editor.Calls.clear();
    Switch(c.Kind);
    THMEToolBarForm* bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Editor.DockedPanel.data(), bar->ToolBarPanel);
    EXPECT_EQ(Editor.Count("ShowToolOptionBar"), 1);
    EXPECT_EQ(bar->objectName().toStdString(), c.Form);
    EXPECT_EQ(bar->ToolBarPanel->property("HelpKeyword").toString().toStdString(), c.Help);
    for (const TShown& s : c.Shown) EXPECT_FLOAT_EQ(float(Shown(s.Control)), float(s.Value)) << s.Control;
    EXPECT_EQ(Editor.BrushWidth, c.Circle);
    // Every unit edit starts in its first unit.
    for (TConvertEdit* e : bar->RegisteredEdits()) EXPECT_TRUE(e->ShowingFirstUnit()) << e->objectName().toStdString();
  }
}

TEST_F(FirstStart, ControlsStandInTheirOrderWithTheirCaptions) {
  for (const TRowCase& c : Rows) {
    SCOPED_TRACE(KindName(c.Kind));
    Switch(c.Kind);
    EXPECT_EQ(Row(Bar()->ToolBarPanel), c.Row);
  }
}

TEST_F(FirstStart, EachEditHasItsRangeUnitsAndScale) {
  Editor.Record.TileSize = 4000;
  Editor.Record.GridSize = 512;
  Editor.Record.HeightScale = 0.25f;
  for (const TEditCase& c : Edits) {
    SCOPED_TRACE(std::string(KindName(c.Kind)) + " " + c.Edit);
    Switch(c.Kind);
    TConvertEdit* e = Edit(c.Edit);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetMin(), c.Min);
    EXPECT_EQ(e->GetMax(), c.Max);
    EXPECT_EQ(e->GetNominalMin(), c.BarMin);
    EXPECT_EQ(e->GetNominalMax(), c.BarMax);
    EXPECT_EQ(e->BarMin(), c.BarMin);
    EXPECT_EQ(e->BarMax(), c.BarMax);
    EXPECT_EQ(e->GetIntegerMode(), c.Integer);
    EXPECT_FLOAT_EQ(e->GetIncrement(), c.Increment);
    EXPECT_TRUE(e->GetShowButtons());
    EXPECT_TRUE(e->GetShowValuePanel());
    EXPECT_EQ(e->GetShowConvertButtons(), c.Unit != TUnit::None);
    double scale = 1;
    if (e->OnGetScale) e->OnGetScale(e, scale);
    switch (c.Unit) {
      case TUnit::Grid:
        EXPECT_EQ(e->GetFirstUnitName(), "grid units");
        EXPECT_EQ(e->GetFirstUnitAbbr(), "g");
        EXPECT_EQ(scale, 4000.0 / 512);
        // The width edits' drop-down shows the brush picture.
        EXPECT_EQ(e->GetDropDownImage().toImage(), BrushPicture().toImage());
        break;
      case TUnit::Height:
        EXPECT_EQ(e->GetFirstUnitName(), "height units");
        EXPECT_EQ(e->GetFirstUnitAbbr(), "h");
        EXPECT_EQ(scale, 0.25);
        break;
      case TUnit::None: EXPECT_EQ(scale, 1.0); break;
    }
    if (c.Unit != TUnit::None) {
      EXPECT_EQ(e->GetSecondUnitName(), "metres");
      EXPECT_EQ(e->GetSecondUnitAbbr(), "m");
    }
  }
}

TEST_F(FirstStart, TheCustomBrushButtonShowsTheToolsCustomImage) {
  Switch(TKind::Build);
  auto* custom = Control<TXPThemeSpeedButton>("BitmapBrush");
  EXPECT_EQ(custom->Glyph().size(), QSize(20, 20));
  EXPECT_FALSE(Control<TXPThemeSpeedButton>("RoundBrush")->Glyph().isNull());
}

TEST_F(FirstStart, RoadEdgeStrengthWaitsForSmoothEdges) {
  Switch(TKind::Road);
  EXPECT_FALSE(Edit("EdgeSmoothStrength")->isEnabled());
  EXPECT_EQ(Bar()->ToolBarPanel->width(), 801);
}

TEST_F(FirstStart, WithoutInstalledBarsAToolHasNone) {
  UninstallToolBars();
  for (TKind k : {TKind::Build, TKind::Level, TKind::Smooth, TKind::Noise, TKind::Line, TKind::Road}) {
    SCOPED_TRACE(KindName(k));
    Switch(k);
    EXPECT_EQ(Tool->GetOptionBar(), nullptr);
  }
  EXPECT_FALSE(Editor.Called("ShowToolOptionBar"));
  EXPECT_FALSE(Editor.Called("RegisterConvertEdit"));
}
