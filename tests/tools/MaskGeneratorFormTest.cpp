// The mask editor as a user drives it: drawings with the three tools ending with Ok, compared
// with the mask their groups must make; its own history; the line chain's edge cases; the water
// views and the result view; Cancel; the pan tool's zoom.
#include <algorithm>

#include "MaskEditorFixture.h"
#include "support/MaskDrawings.h"

namespace {

using MaskDrawings::TDrawing;
using MaskDrawings::ToolAction;
using MaskDrawings::ExpectedMask;

class MaskEditorTest : public ::testing::Test {
protected:
  void SetUp() override { ClearMaskEditorStore(); }
  void TearDown() override { ClearMaskEditorStore(); }
};

TEST_F(MaskEditorTest, DrawingsEndingWithOkGiveTheMaskOfTheirGroups) {
  for (const TDrawing& d : MaskDrawings::Table()) {
    SCOPED_TRACE(d.Name);
    TMaskEditor e;
    MaskDrawings::Draw(*e.Form, d);
    e.Form->OkButton->click();
    EXPECT_EQ(e.Form->result(), 1);
    TTerrainHeightMap expected;
    ExpectedMask(d, e.Source, expected);
    EXPECT_EQ(MaskDrawings::CountDifferences(e.Mask, expected), 0);
    if (d.Tool == 3 && d.Mode == 1 && !d.Smooth) {
      // Inside the shape the terrain is copied exactly; outside nothing changed.
      EXPECT_EQ(e.Mask.GetValue(16, 14), RampHeight(16, 14));
      EXPECT_EQ(e.Mask.GetValue(1, 30), 0);
    }
  }
}

TEST_F(MaskEditorTest, ElevenGroupsLeaveTenStepsAndUndoRemovesAGroupFromBothViews) {
  TMaskEditor e;
  e.Form->PointToolAction->trigger();
  TMaskEditor::Type(e.Bar()->LineWidth, "1");
  EXPECT_FALSE(e.Form->UndoAction->isEnabled());
  for (int i = 0; i < 11; ++i) e.Click(float(2 + 2 * i), 4);
  EXPECT_EQ(e.Groups(), 11);
  int undone = 0;
  while (e.Form->UndoAction->isEnabled() && undone < 20) {
    e.Form->UndoAction->trigger();
    ++undone;
  }
  EXPECT_EQ(undone, 10);
  EXPECT_EQ(e.Groups(), 1) << "the oldest step left the history, its group stays";
  EXPECT_EQ(e.Form->GetUndoList().RedoCount(), 10);

  // The main picture and a shown result lose an undone group.
  const uint32_t yellow = 0xFFFF00;
  e.Form->RedoAction->trigger();
  EXPECT_EQ(PixelAt(*e.Form->MainBitmap(), 4, 4), yellow);
  e.Form->ResultViewButton->click();
  const uint32_t withGroup = PixelAt(*e.Form->ResultBitmap(), 4, 4);
  e.Form->UndoAction->trigger();
  EXPECT_TRUE(e.Form->ResultValid());
  EXPECT_EQ(e.Form->Viewer->GetBitmap(), e.Form->ResultBitmap());
  EXPECT_NE(PixelAt(*e.Form->ResultBitmap(), 4, 4), withGroup);
  EXPECT_EQ(PixelAt(*e.Form->ResultBitmap(), 4, 4), PixelAt(*e.Form->ResultBitmap(), 20, 20))
      << "the undone stamp is gone: its cell looks like every untouched cell";
  e.Form->MainViewButton->click();
  EXPECT_NE(PixelAt(*e.Form->MainBitmap(), 4, 4), yellow);
  EXPECT_EQ(PixelAt(*e.Form->MainBitmap(), 2, 4), yellow) << "the group before it is still drawn";
}

TEST_F(MaskEditorTest, LineChainEdgeCases) {
  using TCells = std::vector<std::pair<int, int>>;
  struct TCase {
    const char* Name;
    std::vector<std::string> Steps;  // "c x y": a click; "u": Undo; "r": Redo
    std::vector<TCells> Groups;
    int UndoSteps;
  } cases[] = {
      {"a click on the chain's last point adds nothing",
       {"c 2 2", "c 9 4", "c 9 4"}, {{{2, 2}, {9, 4}}}, 2},
      {"a first click without moving starts a chain of one point", {"c 5 5"}, {{{5, 5}}}, 1},
      {"undoing the first step ends the chain", {"c 2 2", "u", "c 9 4", "c 12 12"}, {{{9, 4}, {12, 12}}}, 2},
      {"redoing the first step brings the group back; the next click starts a new chain",
       {"c 2 2", "u", "r", "c 9 4"}, {{{2, 2}}, {{9, 4}}}, 2},
      {"undoing the last point keeps the chain", {"c 2 2", "c 9 4", "c 20 4", "u", "c 20 20"},
       {{{2, 2}, {9, 4}, {20, 20}}}, 3},
      {"a chain from a drag", {"p 3 3", "m 8 8", "m 14 9", "l 14 9", "c 14 20"}, {{{3, 3}, {14, 9}, {14, 20}}}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaskEditor e;
    e.Form->LinesToolAction->trigger();
    for (const std::string& s : c.Steps) {
      char kind = s[0];
      int x = 0, y = 0;
      if (s.size() > 2) sscanf(s.c_str() + 2, "%d %d", &x, &y);
      if (kind == 'c') e.Click(float(x), float(y));
      if (kind == 'p') e.Press(float(x), float(y));
      if (kind == 'm') e.Move(float(x), float(y));
      if (kind == 'l') e.Release(float(x), float(y));
      if (kind == 'u') e.Form->UndoAction->trigger();
      if (kind == 'r') e.Form->RedoAction->trigger();
    }
    std::vector<TCells> groups;
    for (int i = 0; i < e.Groups(); ++i) groups.push_back(CellsOf(e.Group(i)));
    EXPECT_EQ(groups, c.Groups);
    EXPECT_EQ(e.UndoSteps(), c.UndoSteps);
  }
}

TEST_F(MaskEditorTest, RubberLineLeavesThePictureAsItWas) {
  TMaskEditor e;
  e.Form->LinesToolAction->trigger();
  e.Click(4, 4);
  std::vector<uint32_t> before;
  auto picture = [&] {
    std::vector<uint32_t> p;
    for (int y = 0; y < kMaskSide; ++y)
      for (int x = 0; x < kMaskSide; ++x) p.push_back(PixelAt(*e.Form->MainBitmap(), x, y));
    return p;
  };
  before = picture();
  e.Press(20, 9);
  e.Move(25, 17);
  auto* tool = dynamic_cast<TTMaskGeneratorLineTool*>(e.Form->CurrentTool());
  ASSERT_TRUE(tool);
  EXPECT_TRUE(tool->RubberLineShown());
  EXPECT_NE(picture(), before);
  e.Move(4, 4);  // back onto the chain's last point: nothing to draw
  EXPECT_EQ(picture(), before);
  e.Release(4, 4);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(e.UndoSteps(), 1);
  // A picture drawn afresh during a drag holds no rubber line: nothing is flipped back into it.
  e.Press(20, 9);
  e.Move(25, 17);
  e.Form->NoWaterButton->click();
  e.Move(4, 4);
  e.Release(4, 4);
  EXPECT_EQ(picture(), before);
}

TEST_F(MaskEditorTest, SmoothResultRebuildsAShownResult) {
  TMaskEditor e;
  e.Form->PointToolAction->trigger();
  e.Bar()->LineMode->setCurrentIndex(0);
  TMaskEditor::Type(e.Bar()->AbsoluteHeight, "3000");
  e.Stroke({{4, 16}, {28, 16}});
  e.Form->ResultViewButton->click();
  auto row = [&] {
    std::vector<uint32_t> p;
    for (int y = 8; y < 24; ++y) p.push_back(PixelAt(*e.Form->ResultBitmap(), 16, y));
    return p;
  };
  const std::vector<uint32_t> sharp = row();
  e.Form->SmoothResultButton->click();
  EXPECT_TRUE(e.Form->ResultValid());
  EXPECT_NE(row(), sharp) << "the shown result follows the button at once";
  e.Form->SmoothResultButton->click();
  EXPECT_EQ(row(), sharp);
}

TEST_F(MaskEditorTest, WaterViewsPaintExactlyTheCellsAtOrBelowAndAboveTheLevel) {
  TMaskEditor e;
  const uint32_t blue = 0x0000FF;
  struct TView {
    QToolButton* Button;
    bool BlueAtOrBelow;
    bool BlueAbove;
  } views[] = {{e.Form->WaterButton, true, false},
               {e.Form->UnderWaterButton, false, true},
               {e.Form->NoWaterButton, false, false}};
  for (const TView& v : views) {
    SCOPED_TRACE(v.Button->text().toStdString());
    v.Button->click();
    int wrong = 0;
    for (int y = 0; y < kMaskSide; ++y)
      for (int x = 0; x < kMaskSide; ++x) {
        const bool below = RampHeight(x, y) <= kWaterLevel;
        const bool isBlue = PixelAt(*e.Form->MainBitmap(), x, y) == blue;
        wrong += isBlue != (below ? v.BlueAtOrBelow : v.BlueAbove);
      }
    EXPECT_EQ(wrong, 0);
  }
  // Cell (5, 0) has height 10, exactly the level: water.
  e.Form->WaterButton->click();
  EXPECT_EQ(PixelAt(*e.Form->MainBitmap(), 5, 0), blue);
  EXPECT_NE(PixelAt(*e.Form->MainBitmap(), 4, 1), blue);  // 11
}

TEST_F(MaskEditorTest, LightDrawsTheTerrainLitInBothViews) {
  TMaskEditor e;
  TDibBitmap grey, lit;
  e.Source.SaveToBitmap(grey);
  e.Source.RenderShaded(lit);
  auto same = [](const TDibBitmap& a, const TDibBitmap& b) {
    for (int y = 0; y < kMaskSide; ++y)
      for (int x = 0; x < kMaskSide; ++x)
        if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    return true;
  };
  EXPECT_TRUE(same(*e.Form->MainBitmap(), grey));
  e.Form->LightAction->trigger();
  EXPECT_TRUE(e.Form->GetLight());
  EXPECT_TRUE(same(*e.Form->MainBitmap(), lit));
  // An empty result is the mask as it came: flat, lit the same everywhere.
  e.Form->ResultViewButton->click();
  EXPECT_EQ(PixelAt(*e.Form->ResultBitmap(), 3, 3), PixelAt(*e.Form->ResultBitmap(), 20, 9));
  e.Form->PointToolAction->trigger();
  e.Form->MainViewButton->click();
  e.Stroke({{4, 4}, {20, 20}});
  e.Form->ResultViewButton->click();
  const uint32_t litResult = PixelAt(*e.Form->ResultBitmap(), 12, 12);
  e.Form->LightAction->trigger();
  EXPECT_TRUE(e.Form->ResultValid());
  EXPECT_NE(PixelAt(*e.Form->ResultBitmap(), 12, 12), litResult) << "the shown result is drawn again, grey";
  EXPECT_EQ(e.Form->Viewer->GetBitmap(), e.Form->ResultBitmap());
}

TEST_F(MaskEditorTest, ResultViewDisablesTheWaterButtonsAndTheDrawingTools) {
  TMaskEditor e;
  e.Form->PointToolAction->trigger();
  e.Stroke({{3, 3}, {9, 9}});
  ASSERT_EQ(e.Groups(), 1);
  // A press before Result View went down is not finished by its release.
  e.Press(12, 3);
  e.Form->ResultViewButton->click();
  EXPECT_FALSE(e.Form->WaterButton->isEnabled());
  EXPECT_FALSE(e.Form->NoWaterButton->isEnabled());
  EXPECT_FALSE(e.Form->UnderWaterButton->isEnabled());
  const std::vector<uint8_t> main(e.Form->MainBitmap()->ScanLine(0),
                                  e.Form->MainBitmap()->ScanLine(0) + kMaskSide * kMaskSide * 4);
  for (int tool : {1, 2, 3}) {
    ToolAction(*e.Form, tool)->trigger();
    e.Stroke({{20, 20}, {25, 22}, {22, 28}});
    e.Release(12, 3);
  }
  EXPECT_EQ(e.Groups(), 1);
  EXPECT_EQ(e.UndoSteps(), 1);
  EXPECT_EQ(std::vector<uint8_t>(e.Form->MainBitmap()->ScanLine(0),
                                 e.Form->MainBitmap()->ScanLine(0) + kMaskSide * kMaskSide * 4),
            main);
  e.Form->MainViewButton->click();
  EXPECT_TRUE(e.Form->WaterButton->isEnabled());
  EXPECT_EQ(e.Form->Viewer->GetBitmap(), e.Form->MainBitmap());
}

TEST_F(MaskEditorTest, CancelNeverChangesTheCallersMap) {
  // A mask of another size is resampled only inside the editor.
  TMaskEditor e(nullptr, 16);
  e.Close();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) e.Mask.SetValue(x, y, x * 16 + y);
  e.Open();
  EXPECT_EQ(e.Form->GetMaskHeightMap()->GetWidth(), kMaskSide);
  e.Form->ClosedShapeAction->trigger();
  e.Stroke({{2, 2}, {20, 2}, {20, 20}});
  e.Form->CancelButton->click();
  EXPECT_EQ(e.Form->result(), 2);
  e.Close();
  ASSERT_EQ(e.Mask.GetWidth(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(e.Mask.GetValue(x, y), x * 16 + y);
  EXPECT_EQ(e.Source.GetValue(7, 9), RampHeight(7, 9));
}

TEST_F(MaskEditorTest, PanToolTakesShiftFromTheEventAndTheViewRefusesAZoomAtOrBelowZero) {
  TMaskEditor e;
  e.Form->PanAction->trigger();
  // Dragging moves the picture with the mouse.
  e.Press(10, 10);
  e.Move(12, 11);
  double ox, oy;
  e.Form->Viewer->GetOffset(ox, oy);
  EXPECT_DOUBLE_EQ(ox, -8);
  EXPECT_DOUBLE_EQ(oy, -4);
  e.Release(12, 11);
  // With Shift held in the event (never read from the keyboard), 10 pixels down zoom by 1.1 about
  // the press point.
  e.Form->Viewer->SetOffset(0, 0);
  const QPoint press(40, 40);
  QTest::mousePress(e.Form->Viewer, Qt::LeftButton, Qt::NoModifier, press);
  const TVector2d under = e.Form->Viewer->ScreenToBitmap(40, 40);
  QMouseEvent down(QEvent::MouseMove, QPointF(40, 50), QPointF(e.Form->Viewer->mapToGlobal(QPoint(40, 50))),
                   Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(e.Form->Viewer, &down);
  EXPECT_NEAR(e.Form->Viewer->GetScale(), kZoom * 1.1, 1e-9);
  EXPECT_NEAR(e.Form->Viewer->ScreenToBitmap(40, 40).x, under.x, 1e-4);
  // 150 pixels up at once: a factor of -0.5, refused.
  const double scale = e.Form->Viewer->GetScale();
  QMouseEvent up(QEvent::MouseMove, QPointF(40, -100), QPointF(e.Form->Viewer->mapToGlobal(QPoint(40, -100))),
                 Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(e.Form->Viewer, &up);
  EXPECT_DOUBLE_EQ(e.Form->Viewer->GetScale(), scale);
  e.Form->Viewer->SetScale(0, true);
  e.Form->Viewer->SetScale(-2, true);
  EXPECT_DOUBLE_EQ(e.Form->Viewer->GetScale(), scale);
  QTest::mouseRelease(e.Form->Viewer, Qt::LeftButton, Qt::NoModifier, QPoint(40, -100));
  // Zoom In keeps the view's centre in place.
  const QPoint centre(e.Form->Viewer->width() / 2, e.Form->Viewer->height() / 2);
  const TVector2d atCentre = e.Form->Viewer->ScreenToBitmap(centre.x(), centre.y());
  e.Form->ZoomInAction->trigger();
  EXPECT_NEAR(e.Form->Viewer->GetScale(), scale * 2, 1e-9);
  EXPECT_NEAR(e.Form->Viewer->ScreenToBitmap(centre.x(), centre.y()).x, atCentre.x, 1e-3);
}

TEST_F(MaskEditorTest, ToolSwitchTakesAGroupInProgressAlong) {
  TMaskEditor e;
  e.Form->PointToolAction->trigger();
  e.Press(3, 3);
  e.Move(8, 8);
  auto* freehand = dynamic_cast<TTMaskGeneratorFreeHandTool*>(e.Form->CurrentTool());
  ASSERT_TRUE(freehand && freehand->CurrentGroup());
  // Switching mid-stroke drops the unfinished group (the tool owned it), and the release that
  // follows reaches the new tool, which has no press to finish.
  e.Form->ClosedShapeAction->trigger();
  e.Release(8, 8);
  EXPECT_EQ(e.Groups(), 0);
  EXPECT_EQ(e.UndoSteps(), 0);
  // A press whose release never came is replaced by the next press.
  e.Press(3, 3);
  e.Move(9, 3);
  e.Form->ResultViewButton->click();
  e.Release(9, 3);
  e.Form->MainViewButton->click();
  e.Stroke({{20, 20}, {28, 20}, {24, 28}});
  ASSERT_EQ(e.Groups(), 1);
  EXPECT_EQ(CellsOf(e.Group(0)).front(), std::make_pair(20, 20));
}

}  // namespace
