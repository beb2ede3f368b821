// A mask layer drawn in the "Mask Editor" from the main window: Ok adds the layer "Mask" holding
// the built mask as one undo step that switches to it, Cancel adds nothing, nothing done inside
// the editor reaches the main history, and recordings of the main window play back in it.
#include <QAbstractButton>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "DocumentState.h"
#include "EditorFixture.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "support/MaskDrawings.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "viewers/BitmapViewer.h"
#include "tools/HeightMapViewer.h"
#include "tools/MaskGeneratorForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

class MaskGeneratorCommand : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // Water height 5 at 0.5 per height unit: the level 10 in height units.
    THeightMapEditorSettings& record = Form->GetProjectSettings();
    record.HeightScale = 0.5f;
    record.WaterHeight = 5;
    Form->ApplyTerrainScales();
    // The main layer holds the project's scales, as it would after any switch of layers.
    Layer(0)->SetHeightScale(record.HeightScale);
    Layer(0)->SetWaterHeight(record.WaterHeight);
    Layer(0)->SetTileSize(record.TileSize);
  }
  // The live map becomes a side x side ramp (2 x + 3 y), as one undo step, then the history is
  // cleared.
  void UseRamp(int side) {
    auto map = std::make_unique<TTerrainHeightMap>(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) map->SetValue(x, y, 2 * x + 3 * y);
    const THeightMapEditorSettings& record = Form->GetProjectSettings();
    map->SetExtents(record.TileSize, record.TileSize, record.HeightScale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    Form->GetUndoList().Clear();
  }
  THeightMapLayer* Layer(int i) { return Form->GetProjectSettings().Layers.GetLayer(i); }
  int LayerCount() { return Form->GetProjectSettings().Layers.Count(); }

  // The editor shown at 4 client pixels a cell, handed to `act`; its answer is the window's result.
  void Answer(const std::function<void(TMaskGeneratorForm&)>& act) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto* form = qobject_cast<TMaskGeneratorForm*>(&window);
      if (!form) return TModalResult::Cancel;
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kMustComeMs));
      form->Viewer->SetScale(4, false);
      form->Viewer->SetOffset(0, 0);
      act(*form);
      return form->result() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
  }
  static void Stroke(TMaskGeneratorForm& f, std::vector<QPoint> cells) {
    QTest::mousePress(f.Viewer, Qt::LeftButton, Qt::NoModifier, cells.front() * 4);
    for (const QPoint& c : cells) {
      QMouseEvent e(QEvent::MouseMove, QPointF(c * 4), QPointF(f.Viewer->mapToGlobal(c * 4)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(f.Viewer, &e);
    }
    QTest::mouseRelease(f.Viewer, Qt::LeftButton, Qt::NoModifier, cells.back() * 4);
  }
};

TEST_F(MaskGeneratorCommand, OkAddsTheMaskLayerAsOneStepAndCancelNothing) {
  UseRamp(32);
  const TDocumentState before = DocumentState(*Form);
  std::unique_ptr<TTerrainHeightMap> built;
  Answer([&](TMaskGeneratorForm& f) {
    EXPECT_FLOAT_EQ(f.GetWaterLevel(), 10.0f);
    EXPECT_EQ(f.GetSourceHeightMap().GetValue(7, 9), 2 * 7 + 3 * 9);
    f.ClosedShapeAction->trigger();
    Stroke(f, {{3, 3}, {25, 5}, {20, 28}});
    f.PointToolAction->trigger();
    Stroke(f, {{2, 30}, {30, 2}});
    EXPECT_EQ(f.GetUndoList().UndoCount(), 2);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 0) << "the editor's steps stay in its own history";
    built = f.BuildMask();
    f.OkButton->click();
  });
  Form->AddMaskLayerFromGenerator(Layer(0));
  ASSERT_EQ(Dialogs.ModalWindows, std::vector<std::string>{"TMaskGeneratorForm"});
  ASSERT_TRUE(built);
  ASSERT_EQ(LayerCount(), 2);
  EXPECT_STREQ(Layer(1)->Name.c_str(), "Mask");
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Layer(1));
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  const TTerrainHeightMap& live = *Form->GetHeightMap();
  ASSERT_EQ(live.GetWidth(), 32);
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) wrong += live.GetValue(x, y) != built->GetValue(x, y);
  EXPECT_EQ(wrong, 0);
  // The new layer starts empty; the shape and the line copied the terrain ("Copy height").
  EXPECT_EQ(live.GetValue(12, 10), 2 * 12 + 3 * 10);
  EXPECT_EQ(live.GetValue(30, 30), 0);
  const TDocumentState after = DocumentState(*Form);

  // Undo takes the layer away and switches back to the main layer exactly as it was.
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Diff(DocumentState(*Form), before), "");
  Form->Action("RedoAction")->trigger();
  EXPECT_EQ(Diff(DocumentState(*Form), after), "");
  Form->Action("UndoAction")->trigger();

  // Cancel, after drawing: no layer, no step, the map as it was.
  Answer([&](TMaskGeneratorForm& f) {
    f.LinesToolAction->trigger();
    QTest::mouseClick(f.Viewer, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::mouseClick(f.Viewer, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    f.CancelButton->click();
  });
  Form->AddMaskLayerFromGenerator(Layer(0));
  EXPECT_EQ(LayerCount(), 1);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
  EXPECT_EQ(Diff(DocumentState(*Form), before), "");
}

TEST_F(MaskGeneratorCommand, EachDrawingOfTheTableBecomesTheNewMaskLayer) {
  UseRamp(32);
  TTileHeightMap ramp(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ramp.SetValue(x, y, 2 * x + 3 * y);
  const TDocumentState before = DocumentState(*Form);
  for (const MaskDrawings::TDrawing& d : MaskDrawings::Table()) {
    SCOPED_TRACE(d.Name);
    Answer([&](TMaskGeneratorForm& f) {
      MaskDrawings::Draw(f, d);
      f.OkButton->click();
    });
    Form->AddMaskLayerFromGenerator(Layer(0));
    ASSERT_EQ(LayerCount(), 2);
    EXPECT_STREQ(Layer(1)->Name.c_str(), "Mask");
    EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Layer(1));
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    TTerrainHeightMap expected;
    MaskDrawings::ExpectedMask(d, ramp, expected);
    EXPECT_EQ(MaskDrawings::CountDifferences(*Form->GetHeightMap(), expected), 0);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Diff(DocumentState(*Form), before), "");
    Form->GetUndoList().Clear();
  }
}

TEST_F(MaskGeneratorCommand, RecordingsPlayBackScaledToTheMask) {
  Show();
  Form->GetProjectSettings().FillInbetweenPixels = false;
  Form->Action("BuildAction")->trigger();
  THeightMapViewer& view = *Form->HeightMapView();
  WaitForSteadyViews();
  auto pixel = [&](float x, float y) { return view.BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f)); };
  auto* record = Form->findChild<QAbstractButton*>("RecordButton");
  auto* stop = Form->findChild<QAbstractButton*>("StopRecordingButton");
  ASSERT_TRUE(record && stop);
  const QPoint from = pixel(60, 80), to = pixel(120, 100);
  record->click();
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view.mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });  // "Point group"
  stop->click();
  // A recording without a stroke.
  record->click();
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });
  stop->click();
  const TNamedSavedPoints& saved = *Form->GetSavedPoints();
  ASSERT_EQ(saved.Count(), 2);
  const THMPointGroupList& stroke = *saved.Lists(0);
  ASSERT_EQ(stroke.Width, 256);
  ASSERT_GE(stroke.Count(), 1);
  ASSERT_EQ(saved.Lists(1)->Count(), 0);

  // The mask editor on a map half the recording's size.
  UseRamp(128);
  Answer([&](TMaskGeneratorForm& f) {
    EXPECT_FALSE(f.PlaybackButton->isEnabled()) << "the pan tool plays nothing back";
    f.ClosedShapeAction->trigger();
    EXPECT_FALSE(f.PlaybackButton->isEnabled());
    f.PointToolAction->trigger();
    ASSERT_TRUE(f.PlaybackButton->isEnabled());
    ASSERT_EQ(f.PointGroups->count(), 2);
    f.PointGroups->setCurrentIndex(0);
    f.PlaybackButton->click();
    EXPECT_FALSE(f.PlaybackButton->isChecked());
    EXPECT_EQ(f.GetUndoList().UndoCount(), 1);
    ASSERT_EQ(f.PointGroupList().Count(), stroke.Count());
    for (int g = 0; g < stroke.Count(); ++g) {
      const TPointGroup& recorded = *stroke.Groups(g);
      const TMaskPointGroup& played = *f.PointGroupList().MaskGroups(g);
      ASSERT_EQ(played.Count(), recorded.Count() + 1) << "the first point twice";
      EXPECT_EQ(*played.Points(0), *played.Points(1));
      for (int i = 0; i < recorded.Count(); ++i) {
        EXPECT_FLOAT_EQ(played.Points(i + 1)->x, recorded.Points(i)->x * 0.5f);
        EXPECT_FLOAT_EQ(played.Points(i + 1)->y, recorded.Points(i)->y * 0.5f);
      }
    }
    // The empty recording adds one empty step.
    f.PointGroups->setCurrentIndex(1);
    f.PlaybackButton->click();
    EXPECT_EQ(f.GetUndoList().UndoCount(), 2);
    EXPECT_EQ(f.PointGroupList().Count(), stroke.Count());
    f.UndoAction->trigger();
    f.UndoAction->trigger();
    EXPECT_EQ(f.PointGroupList().Count(), 0);
    f.CancelButton->click();
  });
  Form->AddMaskLayerFromGenerator(Layer(0));
  EXPECT_EQ(LayerCount(), 1);
}

}  // namespace
