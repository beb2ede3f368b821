// Windowed editing through the main window: a square window of a larger layer is the live map,
// strokes land in the layer at the window's place, and every window change is an undo step.
#include <QComboBox>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

#include "EditorFixture.h"
#include <set>
#include "engine/KorTerrain.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/BrushTools.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/WindowUndo.h"
#include "tools/ErosionForm.h"
#include "texture/ui/RawImporterForm.h"
#include <QCheckBox>
#include <QPushButton>

namespace {

class WindowedEditing : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    // A 512 x 512 map with recognisable heights.
    auto big = std::make_unique<TTerrainHeightMap>(512, 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) big->SetValue(x, y, (x + 3 * y) % 1000);
    big->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(big));
    step->Redo();
    Form->PushUndo(step.release());
    Form->GetUndoList().Clear();
  }
  QToolButton* WindowMode() { return Form->findChild<QToolButton*>("WindowMode"); }
  QComboBox* WindowSize() { return Form->findChild<QComboBox*>("WindowSize"); }
  // Windowed editing with a 128 x 128 window, moved to rect as a drag in the overview does (one
  // undo step).
  void EnterWindowAt(const TAreaRect& rect) {
    WindowSize()->setCurrentIndex(2);  // 128x128
    emit WindowSize()->activated(2);
    WindowMode()->click();
    auto move = std::make_unique<TChangeWindowUndo>(Form.get(), Form->GetEditWindowRect(), true, rect, true);
    move->Redo();
    Form->PushUndo(move.release());
  }
};

TEST_F(WindowedEditing, TheWindowIsTheLiveMapAndStrokesLandInTheLayer) {
  WindowSize()->setCurrentIndex(2);  // 128x128
  emit WindowSize()->activated(2);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  EXPECT_EQ(Form->StatusText(1), "128x128") << "the status bar shows the window's size";
  EXPECT_EQ(Form->GetEditWindowRect().Left, 0);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(10, 5), (10 + 15) % 1000);
  EXPECT_TRUE(Form->GetTerrain()->DisplayTransformed);
  EXPECT_FLOAT_EQ(Form->GetTerrain()->DisplayScale, 4.0f);
  EXPECT_FALSE(Form->Action("ResizeAction")->isEnabled());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);

  // A change to the window reaches the layer at the window's place when windowed editing ends.
  Form->GetHeightMap()->SetValue(20, 30, 4321);
  Form->CommitHeightMap();
  WindowMode()->click();
  EXPECT_FALSE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 512);
  EXPECT_EQ(Form->StatusText(1), "512x512");
  EXPECT_EQ(Form->GetHeightMap()->GetValue(20, 30), 4321);
  EXPECT_FALSE(Form->GetTerrain()->DisplayTransformed);
  EXPECT_TRUE(Form->Action("ResizeAction")->isEnabled());

  // Undo goes back into the window.
  Form->Action("UndoAction")->trigger();
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  EXPECT_EQ(Form->StatusText(1), "128x128");
  Form->Action("UndoAction")->trigger();
  EXPECT_FALSE(Form->IsWindowed());
}

TEST_F(WindowedEditing, TheOverviewShowsAtAWorkingHeightAndKeepsIt) {
  // The overview shows at a height to work in while windowed, keeps a height the person gives it,
  // and shrinks to its caption bar otherwise.
  QWidget* overview = Form->findChild<QWidget*>("OverviewPanel");
  auto* splitter = Form->findChild<QSplitter*>("TreeSplitter");
  EXPECT_LT(overview->height(), 40);
  WindowMode()->click();
  WaitForSteadyViews();
  EXPECT_GE(overview->height(), 140);
  const QList<int> sizes = splitter->sizes();
  splitter->setSizes({120, sizes[0] + sizes[1] - 120});
  WindowMode()->click();
  WaitForSteadyViews();
  EXPECT_LT(overview->height(), 40);
  WindowMode()->click();
  WaitForSteadyViews();
  EXPECT_EQ(overview->height(), 120);
}

// The file holds the whole map, while the window stays open and the history as it was: the next
// undo takes back what the person did, not the save.
TEST_F(WindowedEditing, SavingWritesTheWholeMapAndKeepsTheWindow) {
  WindowSize()->setCurrentIndex(1);  // 64x64
  emit WindowSize()->activated(1);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  const int32_t steps = Form->GetUndoList().UndoCount();
  Dialogs.FileAnswers = {Dir.File("windowed.kpj")};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 64);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps);
  ASSERT_TRUE(Form->LoadProject(Dir.File("windowed.kpj")));
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 512) << "the whole map was saved";
}

// A 1024 x 1024 layer with "256x256": the first window is (0, 0, 256, 256). A stamp in it, the
// window dragged elsewhere on the overview, a stamp there, and windowed editing left: the layer
// differs from before exactly in the stamps' cells, each moved by its window's origin. Undoing back
// over the move restores the first window with its stamp still in it.
TEST_F(WindowedEditing, StrokesInMovedWindowsLandInTheLayerAtTheWindowsPlaces) {
  auto big = std::make_unique<TTerrainHeightMap>(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) big->SetValue(x, y, (3 * x + 5 * y) % 1500);
  big->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(big));
  step->Redo();
  Form->PushUndo(step.release());
  Form->GetUndoList().Clear();
  Form->GetUndoList().SetLimit(100);
  TTileHeightMap original;
  original.Assign(*Form->GetHeightMap());

  WindowSize()->setCurrentIndex(3);  // 256x256
  emit WindowSize()->activated(3);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetEditWindowRect(), TAreaRect(0, 0, 256, 256));

  THeightMapViewer& view = *Form->HeightMapView();
  auto stamp = [&](float x, float y) {
    WaitForSteadyViews();
    const QPoint p = view.BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, p);
  };
  Form->Action("BuildAction")->trigger();
  // The live map's changes, as layer cells.
  std::set<std::pair<int, int>> changed;
  auto stampAndRecord = [&](float x, float y) {
    TTileHeightMap before;
    before.Assign(*Form->GetHeightMap());
    stamp(x, y);
    const TAreaRect w = Form->GetEditWindowRect();
    int n = 0;
    for (int cy = 0; cy < before.GetHeight(); ++cy)
      for (int cx = 0; cx < before.GetWidth(); ++cx)
        if (before.GetValue(cx, cy) != Form->GetHeightMap()->GetValue(cx, cy)) {
          changed.insert({cx + w.Left, cy + w.Top});
          ++n;
        }
    EXPECT_GT(n, 0) << "the stamp changed the window";
  };
  stampAndRecord(100, 120);
  TTileHeightMap firstWindow;
  firstWindow.Assign(*Form->GetHeightMap());

  // A drag of the window on the overview, from its middle to layer cell (640, 512).
  THeightMapOverview& overview = *Form->Overview();
  WaitForSteadyViews();
  const QPoint from = overview.BitmapToScreen(TVector2d(128, 128));
  const QPoint to = overview.BitmapToScreen(TVector2d(640, 512));
  QTest::mousePress(&overview, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, overview.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&overview, &move);
  QTest::mouseRelease(&overview, Qt::LeftButton, Qt::NoModifier, to);
  const TAreaRect moved = Form->GetEditWindowRect();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(moved.Width(), 256);
  EXPECT_GT(moved.Left, 300);
  EXPECT_GT(moved.Top, 200);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), original.GetValue(moved.Left, moved.Top));
  stampAndRecord(30, 40);

  WindowMode()->click();
  ASSERT_FALSE(Form->IsWindowed());
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 1024);
  std::set<std::pair<int, int>> differ;
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      if (Form->GetHeightMap()->GetValue(x, y) != original.GetValue(x, y)) differ.insert({x, y});
  EXPECT_EQ(differ, changed);

  // Back over the leave, the second stamp and the move: the first window, its stamp kept.
  for (int i = 0; i < 3; ++i) Form->Action("UndoAction")->trigger();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetEditWindowRect(), TAreaRect(0, 0, 256, 256));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(Form->GetHeightMap()->GetValue(x, y), firstWindow.GetValue(x, y));
}

// A layer below the smallest window gets none: the button springs back and no step is made.
TEST_F(WindowedEditing, ALayerTooSmallForAnyWindowStaysWhole) {
  auto small = std::make_unique<TTerrainHeightMap>(24, 40);
  small->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(small));
  step->Redo();
  Form->PushUndo(step.release());
  Form->GetUndoList().Clear();
  WindowMode()->click();
  EXPECT_FALSE(Form->IsWindowed());
  EXPECT_FALSE(WindowMode()->isChecked());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 24);
}

// A window size above the layer falls back to the largest of 256, 128, 64 and 32 that fits.
TEST_F(WindowedEditing, AWindowLargerThanTheLayerFallsBackToOneThatFits) {
  auto map = std::make_unique<TTerrainHeightMap>(200, 100);
  map->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
  step->Redo();
  Form->PushUndo(step.release());
  WindowSize()->setCurrentIndex(4);  // 512x512: refused by the box, which keeps its size
  emit WindowSize()->activated(4);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_LE(Form->GetEditWindowRect().Right, 200);
  EXPECT_LE(Form->GetEditWindowRect().Bottom, 100);
  EXPECT_EQ(Form->GetEditWindowRect().Width(), 64);
}

// Import in windowed editing merges into the window: the live map keeps the window's size, and the
// layer gets the import at the window's place when windowed editing ends.
TEST_F(WindowedEditing, ImportGoesIntoTheWindow) {
  const std::string folder = Dir.Path().string() + "/";
  Form->GetProjectSettings().RepositoryName = TSimpleString(folder.c_str());
  std::vector<unsigned char> bytes(16 * 16 * 2, 0);
  for (size_t i = 0; i < bytes.size(); i += 2) bytes[i + 1] = 0x10;  // 4096 everywhere
  WriteFileBytes(folder + "flat.raw", bytes);
  WindowSize()->setCurrentIndex(2);  // 128x128
  emit WindowSize()->activated(2);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  Dialogs.FileAnswers.push_back(folder + "flat.raw");
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& f = static_cast<TRawImporterForm&>(w);
    f.RawChageFilename->click();
    f.RawWidth->setCurrentText("16");
    f.RawTypes->setCurrentIndex(2);
    f.OkButtonClick();
    return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ImportAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(60, 70), 4096);
  WindowMode()->click();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 512);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(127, 127), 4096);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(200, 300), (200 + 3 * 300) % 1000) << "outside the window";
}

// Erosion of the windowed layer uses the selection at the window's place in the layer: a thermal
// erosion of everything selected in a window in the middle changes no cell away from it.
TEST_F(WindowedEditing, ErosionUsesTheSelectionAtTheWindowsPlace) {
  EnterWindowAt(TAreaRect(200, 200, 328, 328));
  ASSERT_EQ(Form->GetEditWindowRect(), TAreaRect(200, 200, 328, 328));
  Form->Action("SelectAllAction")->trigger();
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<TErosionForm&>(window);
    form.ErosionTypeCombo->setCurrentIndex(1);
    form.ErodeTerrain->setChecked(true);
    form.CreateErosionMask->setChecked(false);
    form.CreateDepositMask->setChecked(false);
    form.OkButton->click();
    return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ErosionAction")->trigger();
  WindowMode()->click();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 512);
  int inside = 0, outside = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      if (Form->GetHeightMap()->GetValue(x, y) != (x + 3 * y) % 1000) {
        // Material slides across the selection's edge by a cell at most.
        const bool in = x >= 200 && x < 328 && y >= 200 && y < 328;
        const bool near = x >= 198 && x < 330 && y >= 198 && y < 330;
        inside += in;
        outside += !near;
      }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0) << "cells away from the window's place (the window's own cells in the layer's corner)";
}

// Leaving windowed editing and entering it again brings the window back where it was left: right
// away, after undoing the entering, and after a visit to another layer while not windowed.
TEST_F(WindowedEditing, EnteringAgainComesBackWhereTheWindowWasLeft) {
  Form->GetUndoList().SetLimit(100);
  const TAreaRect middle(192, 160, 320, 288);
  EnterWindowAt(middle);
  ASSERT_EQ(Form->GetEditWindowRect(), middle);

  WindowMode()->click();
  ASSERT_FALSE(Form->IsWindowed());
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetEditWindowRect(), middle) << "left and entered again";
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), (192 + 3 * 160) % 1000);

  Form->Action("UndoAction")->trigger();
  ASSERT_FALSE(Form->IsWindowed());
  WindowMode()->click();
  EXPECT_EQ(Form->GetEditWindowRect(), middle) << "the entering undone, and entered again";

  WindowMode()->click();
  ASSERT_FALSE(Form->IsWindowed());
  THeightMapLayer* main = Form->GetCurrentHeightMapLayer();
  Form->AddEmptyMaskLayer();
  ASSERT_NE(Form->GetCurrentHeightMapLayer(), main);
  EXPECT_FALSE(Form->IsWindowed());
  Form->SwitchToHeightMapLayer(main);
  EXPECT_FALSE(Form->IsWindowed()) << "the layer was left outside windowed editing";
  WindowMode()->click();
  EXPECT_EQ(Form->GetEditWindowRect(), middle) << "after a visit to another layer";
}

// The scales applied while windowed (Settings > Ok, and a module's tile size through its undo
// operation) keep the window's share of the tile: the live map's extent, the terrain's display
// scale and offset and its window box are those that entering the window with the same tile gives.
TEST_F(WindowedEditing, NewScalesWhileWindowedKeepTheWindowsShareOfTheTile) {
  EnterWindowAt(TAreaRect(256, 128, 384, 256));
  TKorTerrain& terrain = *Form->GetTerrain();
  const float tile = Form->GetProjectSettings().TileSize;

  struct Case {
    const char* what;
    float tileSize;  // 0: the scales as they are (Settings > Ok with nothing changed)
  };
  for (const Case& c : {Case{"unchanged", 0.0f}, Case{"a module's new tile size", 2.0f * tile}}) {
    SCOPED_TRACE(c.what);
    if (c.tileSize > 0) {
      TChangeTerrainScalesUndo scales(Form.get(), c.tileSize, Form->GetProjectSettings().HeightScale);
      scales.Redo();
    } else {
      Form->ApplyTerrainScales();
    }
    const float t = Form->GetProjectSettings().TileSize;
    const float share = t * 128.0f / 512.0f, c4 = t / 512.0f;
    EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, share);
    EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldDepth, share);
    EXPECT_FLOAT_EQ(terrain.DisplayScale, 4.0f);
    EXPECT_FLOAT_EQ(terrain.DisplayOffset.x, -256.0f * c4);
    EXPECT_FLOAT_EQ(terrain.DisplayOffset.z, -128.0f * c4);
    EXPECT_TRUE(terrain.InsertClipArea.Set);
    EXPECT_FLOAT_EQ(terrain.InsertClipArea.MinX, 256.0f * c4);
    EXPECT_FLOAT_EQ(terrain.InsertClipArea.MaxX, 256.0f * c4 + share);
    EXPECT_FLOAT_EQ(terrain.InsertClipArea.MaxZ, 128.0f * c4 + share);
  }
  // Left, the whole layer has the whole (new) tile.
  WindowMode()->click();
  EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, 2.0f * tile);
  EXPECT_FALSE(terrain.DisplayTransformed);
}

// Goto insert in windowed editing frames the insert where the window draws it: the 2D camera mark
// stands at the insert's cell in the window, for an insert inside the window.
TEST_F(WindowedEditing, GotoInsertLooksAtTheInsertWhereTheWindowDrawsIt) {
  TKorvalenWorld& world = *Form->GetWorld();
  auto* post = new TKorMarker(&world);
  post->SetName(TSimpleString("Post"));
  post->SetShape(MarkerCube, 2);
  auto* pole = new TKorMeshInsert(&world, post);
  pole->SetName(TSimpleString("Pole"));
  TMatrix at;
  at.SetIdentity();
  const float cell = Form->GetProjectSettings().TileSize / 512.0f;
  // Cell (300, 200) of the layer, standing on its ground: one sunk under it is looked at from higher.
  const float ground = float(Form->GetHeightMap()->GetValue(300, 200)) * Form->GetHeightMap()->HeightScale;
  at.Translate(300.5f * cell, ground + 1, 200.5f * cell);
  pole->SetLocalMatrix(at);
  Form->GetTerrain()->AddInsert(pole);
  EnterWindowAt(TAreaRect(256, 128, 384, 256));
  Form->LookAtInsert(pole);
  const TVector2d mark = Form->HeightMapView()->GetMarkerPosition();
  EXPECT_NEAR(mark.x, 300.5 - 256, 1.0);
  EXPECT_NEAR(mark.y, 200.5 - 128, 3.0);
}

// The overview's caption row keeps its height however high the panel is made; the picture takes
// the rest.
TEST_F(WindowedEditing, TheOverviewFillsItsPanelBelowItsCaptionRow) {
  QWidget* panel = Form->findChild<QWidget*>("OverviewPanel");
  QWidget* caption = Form->findChild<QWidget*>("Panel3");
  auto* splitter = Form->findChild<QSplitter*>("TreeSplitter");
  WindowMode()->click();
  QApplication::processEvents();
  const int captionHeight = caption->height();
  EXPECT_LT(captionHeight, 40);
  for (int height : {100, 140}) {
    const QList<int> sizes = splitter->sizes();
    splitter->setSizes({height, sizes[0] + sizes[1] - height});
    QApplication::processEvents();
    ASSERT_EQ(panel->height(), height);
    EXPECT_EQ(caption->height(), captionHeight);
    EXPECT_GE(Form->Overview()->height(), height - captionHeight - 8);
  }
}

}  // namespace
