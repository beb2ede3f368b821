// The bars keep their tools' settings in the settings store: what the user changes comes back
// after a tool switch and after a restart, under the value names and types other versions of the
// program read; build and dig keep separate values in one key; a stored value that was edited by
// hand is held to its control's range before the tool sees it.
#include <QCheckBox>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <variant>

#include "BarFixture.h"
#include "support/TestSupport.h"

namespace {

struct TExpect {
  const char* Control;
  double Value;
  std::function<double(TTerrainTool&)> Tool;  // the tool's matching setting
};

template <class T>
T& As(TTerrainTool& t) {
  return dynamic_cast<T&>(t);
}

struct TRoundTrip {
  TKind Kind;
  // What the user does in the bar.
  std::function<void(TBarFixture&)> Change;
  std::vector<TExpect> Expect;
  // Edits the user switched to their second unit; the others stay in the first.
  std::vector<const char*> SecondUnit;
};

const std::vector<TRoundTrip> RoundTrips = {
    {TKind::Build,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "80");
       f.Type("BrushStrength", "250");
       f.Click("PointBrush");
       f.Click("UseFixedHeight");
       f.Type("FixedHeight", "-1200");
       f.Edit("BrushStrength")->ShowSecondUnit();
     },
     {{"BrushWidth", 80, [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetWidth(); }},
      {"BrushStrength", 250, [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetStrength(); }},
      {"PointBrush", 1, [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetShape() == BuildShapePoint; }},
      {"UseFixedHeight", 1, [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetUseFixedHeight(); }},
      {"FixedHeight", -1200, [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetFixedHeight(); }}},
     {"BrushStrength"}},
    {TKind::Level,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "33");
       f.Type("LevelHeight", "-75");
       f.Click("IsAbsoluteHeight");
       f.Edit("LevelHeight")->ShowSecondUnit();
     },
     {{"BrushWidth", 33, [](TTerrainTool& t) { return As<TTerrainLevelTool>(t).GetWidth(); }},
      {"LevelHeight", -75, [](TTerrainTool& t) { return As<TTerrainLevelTool>(t).GetLevelHeight(); }},
      {"IsAbsoluteHeight", 0, [](TTerrainTool& t) { return As<TTerrainLevelTool>(t).GetAbsoluteHeight(); }}},
     {"LevelHeight"}},
    {TKind::Smooth,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "12");
       f.Type("Strength", "0.25");
       f.Edit("BrushWidth")->ShowSecondUnit();
     },
     {{"BrushWidth", 12, [](TTerrainTool& t) { return As<TTerrainFilterTool>(t).GetWidth(); }},
      {"Strength", 0.25, [](TTerrainTool& t) { return As<TTerrainFilterTool>(t).GetStrength(); }}},
     {"BrushWidth"}},
    {TKind::Sharpen,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "90");
       f.Type("Strength", "0.8");
     },
     {{"BrushWidth", 90, [](TTerrainTool& t) { return As<TTerrainFilterTool>(t).GetWidth(); }},
      {"Strength", 0.8, [](TTerrainTool& t) { return As<TTerrainFilterTool>(t).GetStrength(); }}},
     {}},
    {TKind::Noise,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "64");
       f.Type("LevelHeight", "5");
       f.Edit("BrushWidth")->ShowSecondUnit();
       f.Edit("LevelHeight")->ShowSecondUnit();
     },
     {{"BrushWidth", 64, [](TTerrainTool& t) { return As<TTerrainNoiseTool>(t).GetWidth(); }},
      {"LevelHeight", 5, [](TTerrainTool& t) { return As<TTerrainNoiseTool>(t).GetNoiseLevel(); }}},
     {"BrushWidth", "LevelHeight"}},
    {TKind::Line,
     [](TBarFixture& f) {
       f.Type("LineWidth", "7");
       f.Edit("LineWidth")->ShowSecondUnit();
     },
     {{"LineWidth", 7, [](TTerrainTool& t) { return As<TTerrainLineTool>(t).GetWidth(); }}},
     {"LineWidth"}},
    {TKind::Road,
     [](TBarFixture& f) {
       f.Type("BrushWidth", "20");
       f.Type("HeightAdjust", "-3");
       f.Click("StraightRoads");
       f.Click("RampMode");
       f.Click("SmoothEdges");
       f.Type("EdgeSmoothStrength", "0.4");
       f.Edit("HeightAdjust")->ShowSecondUnit();
     },
     {{"BrushWidth", 20, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetWidth(); }},
      {"HeightAdjust", -3, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetHeightAdjust(); }},
      {"StraightRoads", 1, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetStraightRoads(); }},
      {"RampMode", 0, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetRampMode(); }},
      {"SmoothEdges", 1, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetSmoothEdges(); }},
      {"EdgeSmoothStrength", 0.4, [](TTerrainTool& t) { return As<TTerrainRoadTool>(t).GetEdgeSmoothStrength(); }}},
     {"HeightAdjust"}},
};

void ExpectState(TBarFixture& f, const TRoundTrip& c, const char* when) {
  SCOPED_TRACE(when);
  for (const TExpect& e : c.Expect) {
    EXPECT_FLOAT_EQ(float(e.Tool(*f.Tool)), float(e.Value)) << e.Control << " (tool)";
    EXPECT_FLOAT_EQ(float(f.Shown(e.Control)), float(e.Value)) << e.Control << " (bar)";
  }
}

void ExpectUnits(TBarFixture& f, const TRoundTrip& c) {
  for (TConvertEdit* e : f.Bar()->RegisteredEdits()) {
    bool second = false;
    for (const char* name : c.SecondUnit) second |= e->objectName() == name;
    EXPECT_EQ(e->ShowingFirstUnit(), !second) << e->objectName().toStdString();
  }
}

using TStored = std::variant<int32_t, double, std::string>;

void Store(const std::string& form, const std::string& name, const TStored& value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(BarKey(form), true));
  if (auto* i = std::get_if<int32_t>(&value))
    reg.WriteInteger(name, *i);
  else if (auto* d = std::get_if<double>(&value))
    reg.WriteFloat(name, *d);
  else
    reg.WriteString(name, std::get<std::string>(value));
  reg.CloseKey();
}

}  // namespace

using BarSettings = TBarFixture;

TEST_F(BarSettings, ChangesComeBackAfterAToolSwitchAndAfterARestart) {
  for (const TRoundTrip& c : RoundTrips) {
    SCOPED_TRACE(KindName(c.Kind));
    Tool.reset();
    ClearStore();
    Switch(c.Kind);
    c.Change(*this);
    ExpectState(*this, c, "at once");
    // Another tool in between, then this one again.
    Switch(c.Kind == TKind::Line ? TKind::Road : TKind::Line);
    Switch(c.Kind);
    ExpectState(*this, c, "after a tool switch");
    ExpectUnits(*this, c);
    Restart(c.Kind);
    ExpectState(*this, c, "after a restart");
    ExpectUnits(*this, c);
  }
}

TEST_F(BarSettings, BuildAndDigKeepTheirOwnValuesInOneKey) {
  Switch(TKind::Build);
  Type("BrushWidth", "80");
  Click("FlatBrush");
  Click("UseFixedHeight");
  Switch(TKind::Dig);
  // The dig bar is made before the build bar stores: it starts from its own values.
  EXPECT_EQ(Shown("BrushWidth"), 50);
  EXPECT_EQ(Shown("RoundBrush"), 1);
  EXPECT_EQ(Shown("UseFixedHeight"), 0);
  Type("BrushWidth", "30");
  Type("BrushStrength", "7");
  Switch(TKind::Build);
  auto& build = dynamic_cast<TTerrainBuildTool&>(*Tool);
  EXPECT_EQ(build.GetWidth(), 80);
  EXPECT_EQ(build.GetStrength(), 100);
  EXPECT_EQ(build.GetShape(), BuildShapeFlat);
  EXPECT_TRUE(build.GetUseFixedHeight());
  Restart(TKind::Dig);
  auto& dig = dynamic_cast<TTerrainDigTool&>(*Tool);
  EXPECT_EQ(dig.GetWidth(), 30);
  EXPECT_EQ(dig.GetStrength(), 7);
  EXPECT_EQ(dig.GetShape(), BuildShapeRound);
  EXPECT_FALSE(dig.GetUseFixedHeight());
  Tool.reset();

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(BarKey("ToolBuildForm"), false));
  int32_t v = 0;
  EXPECT_TRUE(reg.ReadInteger("BrushWidth", v));
  EXPECT_EQ(v, 80);
  EXPECT_TRUE(reg.ReadInteger("DigBrushWidth", v));
  EXPECT_EQ(v, 30);
}

TEST_F(BarSettings, EachBarStoresItsValuesUnderTheirNamesAndTypes) {
  enum TType { Int, Bool, Float, Text };
  struct TValue {
    const char* Name;
    TType Type;
    double Value;
  };
  struct TKey {
    const char* Form;
    std::vector<TKind> Tools;
    std::vector<TValue> Values;
  };
  const std::vector<TKey> keys = {
      {"ToolBuildForm",
       {TKind::Build, TKind::Dig},
       {{"BrushWidth", Int, 50},
        {"BrushStrength", Int, 100},
        {"BrushShape", Int, 0},
        {"BuildBrushWidthFirstUnit", Bool, 1},
        {"BuildBrushStrengthFirstUnit", Bool, 1},
        {"BuildUseFixedHeight", Bool, 0},
        {"BuildFixedHeight", Int, 0},
        {"BuildFixedHeightFirstUnit", Bool, 1},
        {"BuildBrushGroup", Text, 0},
        {"BuildBrushName", Text, 0},
        {"DigBrushWidth", Int, 50},
        {"DigBrushStrength", Int, 100},
        {"DigBrushShape", Int, 0},
        {"DigBrushWidthFirstUnit", Bool, 1},
        {"DigBrushStrengthFirstUnit", Bool, 1},
        {"DigUseFixedHeight", Bool, 0},
        {"DigFixedHeight", Int, 0},
        {"DigFixedHeightFirstUnit", Bool, 1},
        {"DigBrushGroup", Text, 0},
        {"DigBrushName", Text, 0}}},
      {"ToolLevelForm",
       {TKind::Level},
       {{"BrushWidth", Int, 50},
        {"LevelHeight", Int, 0},
        {"IsAbsoluteHeight", Bool, 1},
        {"BrushWidthFirstUnit", Bool, 1},
        {"LevelHeightFirstUnit", Bool, 1}}},
      {"ToolSmoothForm", {TKind::Smooth}, {{"BrushWidth", Int, 50}, {"Strength", Float, 0.5}, {"BrushWidthFirstUnit", Bool, 1}}},
      {"ToolSharpenForm", {TKind::Sharpen}, {{"BrushWidth", Int, 50}, {"Strength", Float, 0.5}, {"BrushWidthFirstUnit", Bool, 1}}},
      {"ToolNoiseForm",
       {TKind::Noise},
       {{"BrushWidth", Int, 50}, {"NoiseLevel", Int, 20}, {"BrushWidthFirstUnit", Bool, 1}, {"LevelHeightFirstUnit", Bool, 1}}},
      {"ToolLineForm", {TKind::Line}, {{"LineWidth", Int, 10}, {"LineWidthFirstUnit", Bool, 1}}},
      {"ToolRoadForm",
       {TKind::Road},
       {{"BrushWidth", Int, 50},
        {"HeightAdjust", Int, 0},
        {"RampMode", Bool, 1},
        {"SmoothEdges", Bool, 0},
        {"StraightRoads", Bool, 0},
        {"EdgeSmoothStrength", Float, 0.1f},
        {"HeightAdjustFirstUnit", Bool, 1},
        {"BrushWidthFirstUnit", Bool, 1}}},
  };
  for (const TKey& k : keys) {
    SCOPED_TRACE(k.Form);
    for (TKind t : k.Tools) Restart(t);
    Tool.reset();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(BarKey(k.Form), false));
    std::vector<std::string> expected, names = reg.GetValueNames();
    for (const TValue& v : k.Values) expected.push_back(v.Name);
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    for (const TValue& v : k.Values) {
      int32_t i = -1;
      double d = -1;
      std::string s = "unread";
      switch (v.Type) {
        case Int:
        case Bool:
          EXPECT_TRUE(reg.ReadInteger(v.Name, i)) << v.Name;
          EXPECT_EQ(i, int32_t(v.Value)) << v.Name;
          break;
        case Float:
          EXPECT_FALSE(reg.ReadInteger(v.Name, i)) << v.Name;
          EXPECT_TRUE(reg.ReadFloat(v.Name, d)) << v.Name;
          EXPECT_FLOAT_EQ(float(d), float(v.Value)) << v.Name;
          break;
        case Text:
          EXPECT_TRUE(reg.ReadString(v.Name, s)) << v.Name;
          EXPECT_EQ(s, "") << v.Name;
          break;
      }
    }
  }
  // The values reach the settings file itself, which the next run of the program reads.
  const std::vector<unsigned char> file = ReadFileBytes(std::getenv("LANDWEAVER_SETTINGS"));
  const std::string text(file.begin(), file.end());
  for (const char* name : {"ToolBuildForm", "DigBrushWidth", "ToolRoadForm", "EdgeSmoothStrength", "LineWidthFirstUnit"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(BarSettings, TheLevelBarStoresTheAbsoluteFlagItShows) {
  Switch(TKind::Level);
  // The tool's flag changed behind the bar's back; the check box is what the user saw last.
  dynamic_cast<TTerrainLevelTool&>(*Tool).SetAbsoluteHeight(false);
  EXPECT_EQ(Shown("IsAbsoluteHeight"), 1);
  Tool.reset();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(BarKey("ToolLevelForm"), false));
  bool absolute = false;
  EXPECT_TRUE(reg.ReadBool("IsAbsoluteHeight", absolute));
  EXPECT_TRUE(absolute);
}

TEST_F(BarSettings, StoredValuesAreHeldToTheirControlsRange) {
  struct TCase {
    TKind Kind;
    const char* Form;
    const char* Name;
    TStored Stored;
    const char* Control;  // the control that shows the result (a shape: the button pressed)
    double Value;
    std::function<double(TTerrainTool&)> Tool;
  };
  auto width = [](TTerrainTool& t) -> double {
    if (auto* b = dynamic_cast<TTerrainBrushTool*>(&t)) return b->GetWidth();
    if (auto* l = dynamic_cast<TTerrainLineTool*>(&t)) return l->GetWidth();
    return dynamic_cast<TTerrainRoadTool&>(t).GetWidth();
  };
  auto shape = [](TTerrainTool& t) -> double { return As<TTerrainBuildTool>(t).GetShape(); };
  auto filter = [](TTerrainTool& t) -> double { return As<TTerrainFilterTool>(t).GetStrength(); };
  auto road = [](TTerrainTool& t) -> TTerrainRoadTool& { return As<TTerrainRoadTool>(t); };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<TCase> cases = {
      {TKind::Build, "ToolBuildForm", "BrushWidth", 0, "BrushWidth", 1, width},
      {TKind::Build, "ToolBuildForm", "BrushWidth", -5, "BrushWidth", 1, width},
      {TKind::Build, "ToolBuildForm", "BrushWidth", 1000000, "BrushWidth", 10000, width},
      {TKind::Build, "ToolBuildForm", "BrushWidth", std::string("wide"), "BrushWidth", 50, width},
      {TKind::Dig, "ToolBuildForm", "DigBrushWidth", 20000, "BrushWidth", 10000, width},
      {TKind::Build, "ToolBuildForm", "BrushStrength", 0, "BrushStrength", 1,
       [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetStrength(); }},
      {TKind::Dig, "ToolBuildForm", "DigFixedHeight", 99999, "FixedHeight", 32767,
       [](TTerrainTool& t) { return As<TTerrainBuildTool>(t).GetFixedHeight(); }},
      // Only the low byte of a shape counts; a byte that names no shape builds the round brush,
      // and the round button shows it.
      {TKind::Build, "ToolBuildForm", "BrushShape", 3, "RoundBrush", BuildShapeRound, shape},
      {TKind::Build, "ToolBuildForm", "BrushShape", -1, "RoundBrush", BuildShapeRound, shape},
      {TKind::Build, "ToolBuildForm", "BrushShape", 257, "PointBrush", BuildShapePoint, shape},
      {TKind::Dig, "ToolBuildForm", "DigBrushShape", 4, "BitmapBrush", BuildShapeCustom, shape},
      {TKind::Level, "ToolLevelForm", "LevelHeight", -40000, "LevelHeight", -32767,
       [](TTerrainTool& t) { return As<TTerrainLevelTool>(t).GetLevelHeight(); }},
      {TKind::Noise, "ToolNoiseForm", "NoiseLevel", 0, "LevelHeight", 1,
       [](TTerrainTool& t) { return As<TTerrainNoiseTool>(t).GetNoiseLevel(); }},
      {TKind::Smooth, "ToolSmoothForm", "Strength", 7.5, "Strength", 1, filter},
      {TKind::Sharpen, "ToolSharpenForm", "Strength", -2.0, "Strength", 0, filter},
      {TKind::Smooth, "ToolSmoothForm", "Strength", nan, "Strength", 0.5, filter},
      {TKind::Line, "ToolLineForm", "LineWidth", 0, "LineWidth", 1, width},
      {TKind::Road, "ToolRoadForm", "BrushWidth", -1, "BrushWidth", 1, width},
      {TKind::Road, "ToolRoadForm", "HeightAdjust", 40000, "HeightAdjust", 32767,
       [road](TTerrainTool& t) { return road(t).GetHeightAdjust(); }},
      {TKind::Road, "ToolRoadForm", "EdgeSmoothStrength", 2.5, "EdgeSmoothStrength", 1,
       [road](TTerrainTool& t) { return road(t).GetEdgeSmoothStrength(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Form) + " " + c.Name);
    Tool.reset();
    ClearStore();
    Store(c.Form, c.Name, c.Stored);
    Switch(c.Kind);
    EXPECT_FLOAT_EQ(float(c.Tool(*Tool)), float(c.Value));
    if (TConvertEdit* e = Edit(c.Control)) {
      EXPECT_FLOAT_EQ(float(e->GetValue()), float(c.Value));
    } else {
      EXPECT_EQ(Shown(c.Control), 1);
    }
  }
}
