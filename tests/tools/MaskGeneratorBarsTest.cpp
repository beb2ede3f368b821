// The option bars of the mask editor's drawing tools: typed values and their limits, the mode
// swapping the height edits, and the values kept in the settings file from one editor to the next.
#include "MaskEditorFixture.h"

namespace {

std::string BarKey(const char* form) { return std::string("Software\\Amberlode Works\\Korvalen3d\\Forms\\") + form; }

class MaskEditorBars : public ::testing::Test {
protected:
  void SetUp() override { ClearMaskEditorStore(); }
  void TearDown() override { ClearMaskEditorStore(); }
};

TEST_F(MaskEditorBars, FirstStartShowsTheToolDefaults) {
  TMaskEditor e;
  EXPECT_EQ(e.Form->ToolBarContainer->findChildren<QLineEdit*>().size(), 0) << "the pan tool has no bar";
  e.Form->PointToolAction->trigger();
  TToolMGBarForm* bar = e.Bar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->ToolBarPanel->parentWidget(), e.Form->ToolBarContainer);
  EXPECT_EQ(bar->LineWidth->text(), "5");
  EXPECT_EQ(bar->LineMode->currentText(), "Copy height");
  EXPECT_EQ(bar->HeightAdjustment->text(), "0");
  EXPECT_TRUE(bar->AbsoluteHeight->isHidden());
  EXPECT_TRUE(bar->AbsoluteHeightLabel->isHidden());
  EXPECT_FALSE(bar->HeightAdjustment->isHidden());
  // "Absolute height" puts the Height pair in the Adjustment pair's place.
  bar->LineMode->setCurrentIndex(0);
  EXPECT_FALSE(bar->AbsoluteHeight->isHidden());
  EXPECT_EQ(bar->AbsoluteHeightLabel->text(), "Height");
  EXPECT_TRUE(bar->HeightAdjustment->isHidden());
  EXPECT_TRUE(bar->HeightAdjustmentLabel->isHidden());
  bar->LineMode->setCurrentIndex(1);
  EXPECT_EQ(bar->HeightAdjustmentLabel->text(), "Adjustment");
  EXPECT_FALSE(bar->HeightAdjustment->isHidden());
  // The closed-shape bar has no thickness; switching tools swaps the bars in the container.
  e.Form->ClosedShapeAction->trigger();
  EXPECT_EQ(e.Bar()->LineWidth, nullptr);
  EXPECT_EQ(e.Form->ToolBarContainer->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
  EXPECT_EQ(e.Form->ToolBarContainer->findChildren<QComboBox*>("LineMode").size(), 1);
}

TEST_F(MaskEditorBars, TypedValuesAreHeldToWhatAGroupCanKeep) {
  struct TCase {
    const char* Text;
    int Width, Height, Adjustment;
  } cases[] = {
      {"abc", 1, 0, 0}, {"-4", 1, 0, -4}, {"12", 12, 12, 12}, {"-50", 1, 0, -50}, {"70000", 1000, 32767, 32767},
      {"", 1, 0, 0},    {"0", 1, 0, 0},
  };
  TMaskEditor e;
  for (int tool : {1, 2, 3}) {
    (tool == 1 ? e.Form->PointToolAction : tool == 2 ? e.Form->LinesToolAction : e.Form->ClosedShapeAction)->trigger();
    TToolMGBarForm* bar = e.Bar();
    ASSERT_TRUE(bar);
    auto* t = dynamic_cast<TMaskGeneratorDrawingTool*>(e.Form->CurrentTool());
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::to_string(tool) + " \"" + c.Text + "\"");
      if (bar->LineWidth) {
        TMaskEditor::Type(bar->LineWidth, c.Text);
        EXPECT_EQ(t->GetLineWidth(), c.Width);
      }
      bar->LineMode->setCurrentIndex(0);
      TMaskEditor::Type(bar->AbsoluteHeight, c.Text);
      EXPECT_EQ(t->GetAbsoluteHeight(), c.Height);
      bar->LineMode->setCurrentIndex(1);
      TMaskEditor::Type(bar->HeightAdjustment, c.Text);
      EXPECT_EQ(t->GetHeightAdjustment(), c.Adjustment);
      EXPECT_EQ(t->GetMode(), 1);
    }
  }
  // The next group takes the bar's values.
  e.Form->PointToolAction->trigger();
  TMaskEditor::Type(e.Bar()->LineWidth, "70000");
  e.Bar()->LineMode->setCurrentIndex(0);
  TMaskEditor::Type(e.Bar()->AbsoluteHeight, "-50");
  e.Click(5, 5);
  ASSERT_EQ(e.Groups(), 1);
  EXPECT_EQ(e.Group(0).LineThickness, 1000);
  EXPECT_EQ(e.Group(0).Mode, 0);
  EXPECT_EQ(e.Group(0).AbsoluteHeight, 0);
}

TEST_F(MaskEditorBars, ValuesComeBackFromTheSettingsFile) {
  {
    TMaskEditor e;
    e.Form->LinesToolAction->trigger();
    TMaskEditor::Type(e.Bar()->LineWidth, "12");
    e.Bar()->LineMode->setCurrentIndex(0);
    TMaskEditor::Type(e.Bar()->AbsoluteHeight, "345");
    TMaskEditor::Type(e.Bar()->HeightAdjustment, "-20");
    e.Form->ClosedShapeAction->trigger();  // the line tool's bar stores its values as it goes
    e.Bar()->LineMode->setCurrentIndex(0);
    TMaskEditor::Type(e.Bar()->AbsoluteHeight, "77");
    e.Form->LightAction->trigger();
    EXPECT_TRUE(e.Form->GetLight());
    e.Close();  // the closed-shape bar and the window store theirs
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(BarKey("ToolMGLinesForm"), false));
  int32_t v = 0;
  EXPECT_TRUE(reg.ReadInteger("LineWidth", v) && v == 12);
  EXPECT_TRUE(reg.ReadInteger("LineGenMode", v) && v == 0);
  EXPECT_TRUE(reg.ReadInteger("AbsoluteHeight", v) && v == 345);
  EXPECT_TRUE(reg.ReadInteger("HeightAdjustment", v) && v == -20);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(BarKey("ToolMGFilledShapeForm"), false));
  EXPECT_FALSE(reg.ValueExists("LineWidth"));
  EXPECT_TRUE(reg.ReadInteger("AbsoluteHeight", v) && v == 77);
  reg.CloseKey();

  TMaskEditor again;
  EXPECT_TRUE(again.Form->GetLight());
  EXPECT_TRUE(again.Form->LightAction->isChecked());
  again.Form->LinesToolAction->trigger();
  TToolMGBarForm* bar = again.Bar();
  EXPECT_EQ(bar->LineWidth->text(), "12");
  EXPECT_EQ(bar->LineMode->currentText(), "Absolute height");
  EXPECT_EQ(bar->AbsoluteHeight->text(), "345");
  EXPECT_FALSE(bar->AbsoluteHeight->isHidden());
  EXPECT_EQ(bar->HeightAdjustment->text(), "-20");
  auto* t = dynamic_cast<TMaskGeneratorDrawingTool*>(again.Form->CurrentTool());
  EXPECT_EQ(t->GetLineWidth(), 12);
  EXPECT_EQ(t->GetMode(), 0);
  EXPECT_EQ(t->GetAbsoluteHeight(), 345);
  EXPECT_EQ(t->GetHeightAdjustment(), -20);
  // The freehand bar keeps values of its own.
  again.Form->PointToolAction->trigger();
  EXPECT_EQ(again.Bar()->LineWidth->text(), "5");
}

TEST_F(MaskEditorBars, StoredValuesAreHeldWhenRead) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(BarKey("ToolMGFreeHandForm"), true));
    reg.WriteInteger("LineWidth", 70000);
    reg.WriteInteger("LineGenMode", 7);
    reg.WriteInteger("AbsoluteHeight", -5);
    reg.WriteInteger("HeightAdjustment", -40000);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(BarKey("ToolMGFilledShapeForm"), true));
    reg.WriteInteger("LineGenMode", -1);
    reg.WriteInteger("AbsoluteHeight", 99999);
    reg.CloseKey();
    reg.Flush();
  }
  TMaskEditor e;
  e.Form->PointToolAction->trigger();
  auto* t = dynamic_cast<TMaskGeneratorDrawingTool*>(e.Form->CurrentTool());
  EXPECT_EQ(t->GetLineWidth(), 1000);
  EXPECT_EQ(t->GetMode(), 1);
  EXPECT_EQ(e.Bar()->LineMode->currentText(), "Copy height");
  EXPECT_EQ(t->GetAbsoluteHeight(), 0);
  EXPECT_EQ(t->GetHeightAdjustment(), -32767);
  EXPECT_EQ(e.Bar()->LineWidth->text(), "1000");
  e.Form->ClosedShapeAction->trigger();
  t = dynamic_cast<TMaskGeneratorDrawingTool*>(e.Form->CurrentTool());
  EXPECT_EQ(t->GetMode(), 1);
  EXPECT_EQ(t->GetAbsoluteHeight(), 32767);
}

}  // namespace
