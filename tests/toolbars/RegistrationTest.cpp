// The bar base registers its unit edits with the main window and unregisters them when it goes,
// and a bar's panel docked into the main window's tool-bar area leaves it with its tool.
#include <QFrame>
#include <QVBoxLayout>

#include "BarFixture.h"

namespace {

std::vector<std::string> Names(const std::vector<TConvertEdit*>& edits) {
  std::vector<std::string> out;
  for (TConvertEdit* e : edits) out.push_back(e->objectName().toStdString());
  return out;
}

// Docks panels into a tool-bar area as the main window does.
class TDockingEditor : public TFakeEditorServices {
public:
  TDockingEditor() {
    Area = new QWidget;
    new QVBoxLayout(Area);
  }
  ~TDockingEditor() override { delete Area; }
  void ShowToolOptionBar(QWidget* panel) override {
    TFakeEditorServices::ShowToolOptionBar(panel);
    panel->setParent(Area);
    Area->layout()->addWidget(panel);
  }
  QPointer<QWidget> Area;
};

}  // namespace

using BarRegistration = TBarFixture;

TEST_F(BarRegistration, ABarWithoutUnitEditsRegistersNothing) {
  THMEToolBarForm bar(nullptr, &Editor);
  bar.RegisterConvertEdits();
  EXPECT_TRUE(bar.RegisteredEdits().empty());
  EXPECT_FALSE(Editor.Called("RegisterConvertEdit"));
  EXPECT_EQ(bar.windowTitle(), "HMEToolBarForm");
}

TEST_F(BarRegistration, EditsAreFoundInsidePanelsInTheOrderTheyWereMade) {
  auto bar = std::make_unique<THMEToolBarForm>(nullptr, &Editor);
  auto* first = new TConvertEdit(bar->ToolBarPanel);
  first->setObjectName("First");
  auto* group = new QFrame(bar->ToolBarPanel);
  auto* inner = new TConvertEdit(group);
  inner->setObjectName("Inner");
  auto* last = new TConvertEdit(bar->ToolBarPanel);
  last->setObjectName("Last");
  auto* outside = new TConvertEdit(bar.get());
  outside->setObjectName("OnTheForm");
  bar->RegisterConvertEdits();
  EXPECT_EQ(Names(Editor.ConvertEdits), (std::vector<std::string>{"First", "Inner", "Last", "OnTheForm"}));
  // A second walk finds nothing new.
  bar->RegisterConvertEdits();
  EXPECT_EQ(Editor.Count("RegisterConvertEdit"), 4);
  // An edit destroyed before the bar leaves the window's list at once.
  delete group;
  EXPECT_EQ(Names(Editor.ConvertEdits), (std::vector<std::string>{"First", "Last", "OnTheForm"}));
  bar.reset();
  EXPECT_TRUE(Editor.ConvertEdits.empty());
  EXPECT_EQ(Editor.Count("UnregisterConvertEdit"), 4);
}

TEST_F(BarRegistration, EachToolsBarRegistersItsUnitEditsUntilTheToolGoes) {
  struct TCase {
    TKind Kind;
    std::vector<std::string> Edits;
  };
  const std::vector<TCase> cases = {
      {TKind::Build, {"BrushWidth", "BrushStrength", "FixedHeight"}},
      {TKind::Dig, {"BrushWidth", "BrushStrength", "FixedHeight"}},
      {TKind::Level, {"BrushWidth", "LevelHeight"}},
      {TKind::Smooth, {"BrushWidth", "Strength"}},
      {TKind::Sharpen, {"BrushWidth", "Strength"}},
      {TKind::Noise, {"BrushWidth", "LevelHeight"}},
      {TKind::Line, {"LineWidth"}},
      {TKind::Road, {"BrushWidth", "HeightAdjust", "EdgeSmoothStrength"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(KindName(c.Kind));
    Restart(c.Kind);
    EXPECT_EQ(Names(Editor.ConvertEdits), c.Edits);
    // Registered before the panel is docked, so the window can refresh the edits it shows.
    const auto dock = std::find(Editor.Calls.rbegin(), Editor.Calls.rend(), "ShowToolOptionBar");
    const auto reg = std::find(Editor.Calls.rbegin(), Editor.Calls.rend(), "RegisterConvertEdit");
    EXPECT_LT(dock - Editor.Calls.rbegin(), reg - Editor.Calls.rbegin());
    Tool.reset();
    EXPECT_TRUE(Editor.ConvertEdits.empty());
  }
}

TEST_F(BarRegistration, ADockedPanelLeavesTheToolBarAreaWithItsTool) {
  TDockingEditor editor;
  std::unique_ptr<TTerrainTool> build = MakeTool(TKind::Build, &editor);
  QWidget* panel = build->GetOptionBar()->findChild<QWidget*>("ToolBarPanel", Qt::FindDirectChildrenOnly);
  EXPECT_EQ(panel, nullptr);  // it lives in the tool-bar area now
  ASSERT_EQ(editor.Area->layout()->count(), 1);
  QWidget* buildPanel = editor.Area->layout()->itemAt(0)->widget();
  EXPECT_EQ(buildPanel, editor.DockedPanel.data());

  // A tool switch: the road bar docks, then the build tool goes with its panel.
  std::unique_ptr<TTerrainTool> road = MakeTool(TKind::Road, &editor);
  build.reset();
  ASSERT_EQ(editor.Area->layout()->count(), 1);
  EXPECT_EQ(editor.Area->layout()->itemAt(0)->widget(), editor.DockedPanel.data());
  EXPECT_EQ(editor.Area->findChildren<QFrame*>("ToolBarPanel", Qt::FindDirectChildrenOnly).size(), 1);
  EXPECT_EQ(Names(editor.ConvertEdits), (std::vector<std::string>{"BrushWidth", "HeightAdjust", "EdgeSmoothStrength"}));

  // The area destroyed before the tool takes the panel and its edits with it: the window's list
  // forgets them, and the tool still stores its settings when it goes.
  dynamic_cast<TTerrainRoadTool&>(*road).SetWidth(44);
  delete editor.Area;
  EXPECT_TRUE(editor.ConvertEdits.empty());
  road.reset();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(BarKey("ToolRoadForm"), false));
  int32_t width = 0;
  EXPECT_TRUE(reg.ReadInteger("BrushWidth", width));
  EXPECT_EQ(width, 44);
}
