// Tools driven through the real main window: strokes from the 2D view and from the 3D view's
// terrain pick, the selection, undo and redo, and the routing of buttons, wheel and keys.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "EditorFixture.h"
#include "engine/Camera.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/CameraTools.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "components/ConvertEdit.h"
#include "foundation/image/DibBitmap.h"
#include "tools/BrushTools.h"
#include "tools/SelectTools.h"
#include "tools/SavedPointsEditForm.h"
#include "tools/SavedPointsNameForm.h"
#include "tools/HeightMapViewer.h"
#include "viewers/GUICursor.h"

namespace {

std::vector<int32_t> Cells(const TTileHeightMap& map) {
  std::vector<int32_t> cells;
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) cells.push_back(map.GetValue(x, y));
  return cells;
}

class ToolRouting : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    Form->GetProjectSettings().FillInbetweenPixels = false;
  }
  THeightMapViewer& View() { return *Form->HeightMapView(); }
  // The view pixel showing a cell's middle, in the view as a person sees it: a bar that the last
  // command docked has taken its room, and a fitted view has been fitted to what is left (so a
  // stroke's pixels are all taken before its press). A mouse event at a pixel reads the pixel's
  // corner, which at a scale below 2 may lie in the cell before: then the next pixel, whose corner
  // lies in the cell.
  QPoint PixelOf(float x, float y) {
    WaitForSteadyViews();
    QPoint p = View().BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f));
    const TVector2d corner = View().ScreenToBitmap(p.x(), p.y());
    if (corner.x < x) p.rx() += 1;
    if (corner.y < y) p.ry() += 1;
    return p;
  }
  // A stroke here lasts as long as the machine makes it, and a brush held still for the repeat's
  // wait stamps again: the repeat is kept out of these strokes (it has tests of its own), so that
  // what they change does not depend on the machine's load.
  void Press(QWidget* w, Qt::MouseButton b, QPoint p) {
    QTest::mousePress(w, b, Qt::NoModifier, p);
    if (auto* brush = dynamic_cast<TTerrainBrushTool*>(Form->CurrentTool()); brush && brush->GetRepeatTimer())
      brush->GetRepeatTimer()->stop();
  }
  void Release(QWidget* w, Qt::MouseButton b, QPoint p) { QTest::mouseRelease(w, b, Qt::NoModifier, p); }
  void Move(QWidget* w, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // Build's Brush field.
  QLineEdit* BrushField() {
    auto* width = Form->findChild<TConvertEdit*>("BrushWidth");
    return width ? width->findChild<QLineEdit*>() : nullptr;
  }
  // Build's Brush field clicked, its text selected with its own keys and typed over.
  QLineEdit* TypeIntoBrushField(const char* text) {
    Form->Action("BuildAction")->trigger();
    QLineEdit* field = BrushField();
    if (!field) return nullptr;
    QTest::mouseClick(field, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return field->hasFocus(); }, kMustComeMs)) return nullptr;
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(field, text);
    return field;
  }
  static void WheelNotch(QWidget* w) {
    const QPoint centre(w->width() / 2, w->height() / 2);
    QWheelEvent notch(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &notch);
  }
  // The build tool's stamps at those cells, applied to a copy of the map as the brush operations do.
  std::vector<int32_t> Expected(const std::vector<std::pair<int, int>>& stamps, const TSelectionMask* mask) {
    auto* tool = dynamic_cast<TTerrainBuildTool*>(Form->CurrentTool());
    EXPECT_NE(tool, nullptr);
    tool->PrepareBrush();
    TTerrainHeightMap copy;
    copy.Assign(*Form->GetHeightMap());
    for (auto [x, y] : stamps) copy.AddBrush(*tool->GetBrush(), mask, x, y);
    return Cells(copy);
  }
};

// A brush tool places the cursor too (for moves routed from the 3D view): over the 2D view the
// routing has placed it already, and the tool's hover still brings the 3D marker and a frame.
TEST_F(ToolRouting, TheBrushCursorFollowsTheMouseInTheTwoDView) {
  Form->Action("BuildAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > 0; }, kMustComeMs));
  ASSERT_NE(Form->Renderer(), nullptr);
  auto markerAt = [&](const QPoint& p) {
    const TVector2d cell = View().ScreenToBitmap(p.x(), p.y());
    const TTerrainHeightMap* map = Form->GetHeightMap();
    TVector3d world(cell.x * map->CellSize(), 0, cell.y * map->CellSize());
    world.y = Form->GetTerrain()->GetHeightMapHeight(world);
    return Form->TerrainToSceneCoords(world);
  };
  const QPoint a = PixelOf(30, 30), b = PixelOf(60, 50);
  QTest::qWait(50);
  const int32_t frames = Form->FramesPainted();
  Move(&View(), a, Qt::NoButton);
  EXPECT_EQ(Form->Renderer()->MarkerPosition, markerAt(a));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > frames; }, kMustComeMs)) << "the hover repaints the 3D view";
  Press(&View(), Qt::LeftButton, a);
  // The height under the cursor is the one before the move's stamp: only its place is compared.
  const TVector3d before = markerAt(b);
  Move(&View(), b, Qt::LeftButton);
  EXPECT_EQ(Form->Renderer()->MarkerPosition, before);
  Release(&View(), Qt::LeftButton, b);
}

// On a map longer than it is deep the terrain is drawn in square cells of tile size / width: the
// brush marker, the camera's mark in the 2D view and a point picked on the terrain land where
// those cells are, not where the depth extent (the tile size again) would stretch the rows.
TEST_F(ToolRouting, OnALongMapCellsAndWorldPointsMeetInSquareCells) {
  AnswerNewWithCustomSize(300, 129, true);
  Form->Action("NewAction")->trigger();
  TTerrainHeightMap& map = *Form->GetHeightMap();
  ASSERT_EQ(map.GetHeight(), 129);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 300; ++x) map.SetValue(x, y, int16_t(100 + y));
  Form->CommitHeightMap();
  const float cell = 4000.0f / 300;
  ASSERT_FLOAT_EQ(map.CellSize(), cell);
  ASSERT_FLOAT_EQ(map.DrawnDepth(), 1720.0f);

  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  // The brush marker over cell (150, 120) stands on the ground there, well inside the far edge.
  Form->UpdateCursorPosition(TVector2d(150, 120), false);
  const TVector3d marker = Form->Renderer()->MarkerPosition;
  EXPECT_FLOAT_EQ(marker.x, 150 * cell);
  EXPECT_FLOAT_EQ(marker.z, 120 * cell);
  EXPECT_GT(marker.y, 200 * map.HeightScale) << "the marker is off the terrain";

  // The camera at a world point shows in the 2D view at that point's cell.
  Form->ShowCameraIn2DView(TVector3d(150 * cell, 50, 100 * cell), TVector3d(0, 0, 1));
  EXPECT_NEAR(View().GetMarkerPosition().x, 150, 1e-3);
  EXPECT_NEAR(View().GetMarkerPosition().y, 100, 1e-3);

  // A pick straight down onto cell (40, 110) of the 3D view gives that cell and its world point.
  TWorldCanvasComponent* canvas = Form->Canvas3d();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > 0; }, kMustComeMs));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  camera.SetPosition(TVector3d(40.5f * cell, 3000, 110.5f * cell));
  camera.SetRotation(TVector3d(0, 1.5707963f, 0));  // straight down
  canvas->grabFramebuffer();
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  const TVector2d picked = Form->ScreenToHeightMap(middle.x(), middle.y());
  EXPECT_NEAR(picked.x, 40.5f, 1.0f);
  EXPECT_NEAR(picked.y, 110.5f, 1.0f);
  const TVector3d world = Form->ScreenToWorld(middle.x(), middle.y());
  EXPECT_NEAR(world.x, 40.5f * cell, cell);
  EXPECT_NEAR(world.z, 110.5f * cell, cell);
}

TEST_F(ToolRouting, BuildStrokeInTheTwoDViewIsOneUndoStep) {
  Form->Action("BuildAction")->trigger();
  ASSERT_EQ(Form->CurrentToolId(), 2);
  const std::vector<int32_t> before = Cells(*Form->GetHeightMap());
  const std::vector<int32_t> expected = Expected({{60, 80}, {100, 80}}, nullptr);

  const QPoint a = PixelOf(60, 80), b = PixelOf(100, 80);
  Press(&View(), Qt::LeftButton, a);
  Move(&View(), b, Qt::LeftButton);
  Release(&View(), Qt::LeftButton, b);

  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
  EXPECT_EQ(Cells(*Form->GetShadowHeightMap()), expected) << "committed at the release";
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  EXPECT_FALSE(Form->TerrainSaved());

  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), before);
  EXPECT_EQ(Cells(*Form->GetShadowHeightMap()), before);
  Form->Action("RedoAction")->trigger();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
  EXPECT_EQ(Cells(*Form->GetShadowHeightMap()), expected);
}

TEST_F(ToolRouting, NothingChangesOutsideTheSelection) {
  Form->Action("BuildAction")->trigger();
  auto mask = std::make_unique<TSelectionMask>(256, 256);
  for (int y = 70; y < 90; ++y)
    for (int x = 50; x < 70; ++x) mask->Cells()[y * 256 + x] = 1;
  const std::vector<int32_t> expected = Expected({{60, 80}}, mask.get());
  Form->SetSelectionMask(std::move(mask));
  const QPoint a = PixelOf(60, 80);
  Press(&View(), Qt::LeftButton, a);
  Release(&View(), Qt::LeftButton, a);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
}

TEST_F(ToolRouting, TheOtherButtonAndTheMiddleButtonDoNothingDuringAStroke) {
  Form->Action("BuildAction")->trigger();
  const std::vector<int32_t> expected = Expected({{60, 80}}, nullptr);
  const QPoint a = PixelOf(60, 80), b = PixelOf(120, 80), c = PixelOf(140, 80);
  Press(&View(), Qt::LeftButton, a);
  Press(&View(), Qt::RightButton, b);
  Release(&View(), Qt::RightButton, b);
  Press(&View(), Qt::MiddleButton, c);
  Release(&View(), Qt::LeftButton, a);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

TEST_F(ToolRouting, ASwitchDuringAStrokeFinishesIt) {
  Form->Action("BuildAction")->trigger();
  const std::vector<int32_t> expected = Expected({{60, 80}}, nullptr);
  Press(&View(), Qt::LeftButton, PixelOf(60, 80));
  Form->Action("PanAction")->trigger();
  EXPECT_EQ(Form->CurrentToolId(), 0);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
  EXPECT_EQ(Cells(*Form->GetShadowHeightMap()), expected);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

// A stroke's moves leave the 2D picture's cells and the 3D mesh to the views' next paint: what
// the views then show is what a whole redraw of each shows. (grab paints at once, whether or not
// the window system has shown the window yet.)
TEST_F(ToolRouting, AStrokeShowsInBothViewsAtTheirNextPaint) {
  Form->Action("BuildAction")->trigger();
  TWorldCanvasComponent* canvas = Form->Canvas3d();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr && Form->FramesPainted() > 0; }, kMustComeMs));
  const QPoint a = PixelOf(60, 80), b = PixelOf(100, 80);
  View().grab();
  const QImage before = View().GetScreenImage();
  Press(&View(), Qt::LeftButton, a);
  Move(&View(), b, Qt::LeftButton);
  View().grab();
  const QImage live = View().GetScreenImage();
  EXPECT_FALSE(live == before);
  canvas->grabFramebuffer();
  const TTerrainHeightMap& map = *Form->GetHeightMap();
  const THeightMapSubMesh& mesh = *Form->GetTerrain()->GetSubMesh();
  ASSERT_FALSE(mesh.IsReduced());
  ASSERT_EQ(mesh.GetGridColumns(), map.GetWidth());
  for (auto [x, y] : {std::pair{60, 80}, {100, 80}, {80, 80}, {100, 100}}) {
    EXPECT_FLOAT_EQ(mesh.Vertices[y * map.GetWidth() + x].y, map.GetScaledValue(x, y)) << x << ", " << y;
    EXPECT_GT(map.GetValue(x, y), 0) << "the stroke raised " << x << ", " << y;
  }
  Release(&View(), Qt::LeftButton, b);
  Form->RedrawHeightMapBitmap();
  View().grab();
  EXPECT_TRUE(View().GetScreenImage() == live) << "the 2D view showed the stroke as a whole redraw does";
}

TEST_F(ToolRouting, StrokeOnTheTerrainInTheThreeDView) {
  Form->Action("BuildAction")->trigger();
  TWorldCanvasComponent* canvas = Form->Canvas3d();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr && Form->FramesPainted() > 0; }, kMustComeMs));
  // Straight down on the middle of the map.
  TCamera& camera = *Form->GetWorld()->GetCamera();
  camera.SetPosition(TVector3d(2000, 3000, 2000));
  camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  canvas->grabFramebuffer();
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  const TVector2d cell = Form->ScreenToHeightMap(middle.x(), middle.y());
  EXPECT_NEAR(cell.x, 128, 3);
  EXPECT_NEAR(cell.y, 128, 3);
  // The picked point reaches the tool as the 2D view pixel showing it.
  const QPoint pixel = View().BitmapToScreen(cell);
  const TVector2d stamped = View().ScreenToBitmap(pixel.x(), pixel.y());
  const std::vector<int32_t> expected = Expected({{int(stamped.x), int(stamped.y)}}, nullptr);

  // With LeftMouseCamera on, the right button is the tool's.
  Press(canvas, Qt::RightButton, middle);
  Release(canvas, Qt::RightButton, middle);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), expected);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  // The circle and the position stand on the cell stamped, where a move to that point puts them.
  const TVector3d released = Form->Renderer()->MarkerPosition;
  Move(canvas, middle + QPoint(1, 0), Qt::NoButton);
  Move(canvas, middle, Qt::NoButton);
  EXPECT_EQ(released, Form->Renderer()->MarkerPosition);

  // The left button steers the camera and changes no cell; with the setting off the roles swap.
  const TVector3d angles = camera.GetRotation();
  Press(canvas, Qt::LeftButton, middle);
  Move(canvas, middle + QPoint(30, 0), Qt::LeftButton);
  Release(canvas, Qt::LeftButton, middle + QPoint(30, 0));
  EXPECT_NE(camera.GetRotation(), angles);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->GetProjectSettings().LeftMouseCamera = false;
  Press(canvas, Qt::LeftButton, middle);
  Release(canvas, Qt::LeftButton, middle);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
  Press(canvas, Qt::MiddleButton, middle);
  Release(canvas, Qt::MiddleButton, middle);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
}

TEST_F(ToolRouting, WheelZoomsTheTwoDViewAndMovesTheCamera) {
  struct TCase {
    bool Invert;
    int Delta;
    double Factor;
  };
  for (const TCase& c : {TCase{false, 120, 1.24}, TCase{false, -120, 0.76}, TCase{true, 120, 0.76}}) {
    Form->GetProjectSettings().MouseWheelInvert = c.Invert;
    const double scale = View().GetScale();
    const QPoint centre(View().width() / 2, View().height() / 2);
    QWheelEvent wheel(centre, View().mapToGlobal(centre), QPoint(), QPoint(0, c.Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &wheel);
    EXPECT_NEAR(View().GetScale() / scale, c.Factor, 1e-6) << c.Delta << " " << c.Invert;
  }
  // A notch over the 3D view moves the camera 60 units along its view at sensitivity 50.
  Form->GetProjectSettings().MouseWheelInvert = false;
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TVector3d before = camera.GetPosition();
  QWidget* canvas = Form->Canvas3d();
  const QPoint centre(canvas->width() / 2, canvas->height() / 2);
  QWheelEvent wheel(centre, canvas->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  const TVector3d moved = camera.GetPosition() - before;
  EXPECT_NEAR(std::sqrt(moved.Dot(moved)), 60.0f, 0.01f);
}

TEST_F(ToolRouting, KeysGoToTheThreeDViewWhileItHasTheFocus) {
  Form->Action("BuildAction")->trigger();
  const QPoint a = PixelOf(60, 80);
  Press(&View(), Qt::LeftButton, a);
  Release(&View(), Qt::LeftButton, a);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Canvas3d()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Canvas3d()->hasFocus(); }, kMustComeMs));
  // The arrows steer the camera there with their modifiers, as over the view from anywhere else;
  // other keys act as anywhere else, so Ctrl+Z undoes the stroke.
  PointAt(Form->Canvas3d()->mapToGlobal(QPoint(Form->Canvas3d()->width() / 2, Form->Canvas3d()->height() / 2)));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const struct {
    Qt::KeyboardModifiers Modifiers;
    float Distance;
  } steps[] = {{Qt::NoModifier, 20}, {Qt::ControlModifier, 2}, {Qt::ShiftModifier, 200}};
  for (const auto& step : steps) {
    const TVector3d before = camera.GetPosition();
    QTest::keyClick(Form->Canvas3d(), Qt::Key_Up, step.Modifiers);
    const TVector3d moved = camera.GetPosition() - before;
    EXPECT_NEAR(std::sqrt(moved.Dot(moved)), step.Distance, 0.01f) << "modifiers " << int(step.Modifiers);
  }
  QTest::keyClick(Form->Canvas3d(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0) << "Ctrl+Z undoes while the 3D view has the keyboard";
  EXPECT_TRUE(Form->Canvas3d()->hasFocus());
}

// A camera drag leaves the keyboard where it was: the field gets it back at the release, or when the
// program loses the activation mid-drag; a tool button's press in the 3D view keeps it there.
TEST_F(ToolRouting, ACameraDragGivesTheKeyboardBackToTheControlThatHadIt) {
  Form->Action("BuildAction")->trigger();
  auto* width = Form->findChild<TConvertEdit*>("BrushWidth");
  ASSERT_NE(width, nullptr);
  auto* field = width->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  QWidget* canvas = Form->Canvas3d();
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  const auto focusOn = [](QWidget* w) {
    w->setFocus();
    return QTest::qWaitFor([w] { return w->hasFocus(); }, kMustComeMs);
  };
  ASSERT_TRUE(focusOn(field));
  Press(canvas, Qt::LeftButton, middle);
  EXPECT_TRUE(canvas->hasFocus()) << "the 3D view has the keyboard while the camera turns";
  Move(canvas, middle + QPoint(20, 0), Qt::LeftButton);
  Release(canvas, Qt::LeftButton, middle + QPoint(20, 0));
  EXPECT_TRUE(field->hasFocus()) << "the release gives the field the keyboard back";

  Press(canvas, Qt::LeftButton, middle);
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_TRUE(field->hasFocus()) << "losing the activation mid-drag gives the keyboard back";
  ASSERT_TRUE(focusOn(canvas));
  Release(canvas, Qt::LeftButton, middle);
  EXPECT_TRUE(canvas->hasFocus()) << "a release after that gives nothing back";

  ASSERT_TRUE(focusOn(field));
  Press(canvas, Qt::RightButton, middle);
  Release(canvas, Qt::RightButton, middle);
  EXPECT_TRUE(canvas->hasFocus()) << "a tool's press gives the 3D view the keyboard for good";
}

// After a stroke the window's shortcuts act from the field left holding the keyboard (Ctrl+Z undoes
// the stroke, Home fits the view, D takes Dig); a field being typed into keeps them for its text.
TEST_F(ToolRouting, ShortcutsActFromAFieldNobodyIsTypingInto) {
  Form->Action("BuildAction")->trigger();
  auto* width = Form->findChild<TConvertEdit*>("BrushWidth");
  ASSERT_NE(width, nullptr);
  auto* field = width->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  const std::vector<int32_t> flat = Cells(*Form->GetHeightMap());
  const auto stroke = [&] {
    const QPoint a = PixelOf(60, 80), b = PixelOf(100, 80);
    Press(&View(), Qt::LeftButton, a);
    Move(&View(), b, Qt::LeftButton);
    Release(&View(), Qt::LeftButton, b);
  };
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(field->hasFocus());
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClicks(field, "5");
  const QString typed = field->text();
  stroke();
  ASSERT_NE(Cells(*Form->GetHeightMap()), flat);
  ASSERT_TRUE(field->hasFocus()) << "a stroke in the 2D view leaves the keyboard in the field";
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), flat) << "Ctrl+Z from the field undoes the stroke";
  EXPECT_EQ(field->text(), typed);

  View().ZoomAt(View().width() / 2, View().height() / 2, 4);
  const double zoomed = View().GetScale();
  stroke();
  QTest::keyClick(field, Qt::Key_Home);
  EXPECT_NE(View().GetScale(), zoomed) << "Home from the field fits the view";

  // Clicked back into after a stroke (it kept the keyboard, so it is given no focus anew), the field
  // takes Home for its text and the view keeps its zoom.
  View().ZoomAt(View().width() / 2, View().height() / 2, 4);
  const double zoomedAgain = View().GetScale();
  stroke();
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_GT(field->cursorPosition(), 0);
  QTest::keyClick(field, Qt::Key_Home);
  EXPECT_EQ(field->cursorPosition(), 0) << "Home in a field clicked into moves its caret";
  EXPECT_EQ(View().GetScale(), zoomedAgain) << "Home in a field clicked into leaves the zoom";

  // Typing into the field again: its own editing keys are its, the document stays as it is.
  QTest::keyClicks(field, "7");
  const std::vector<int32_t> stroked = Cells(*Form->GetHeightMap());
  const int steps = Form->GetUndoList().UndoCount();
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps) << "Ctrl+Z while typing is the field's";
  EXPECT_EQ(Cells(*Form->GetHeightMap()), stroked);
  QTest::keyClick(field, Qt::Key_D);
  EXPECT_EQ(Form->CurrentToolId(), tiBuild) << "a tool's letter typed into the field is the field's";

  // A tool's letter acts from the idle field, after a stroke as after a camera drag. The bar holding
  // the field goes with the tool it changes, so only the press is sent.
  const QPoint middle2d(View().width() / 2, View().height() / 2);  // on the map however zoomed
  Press(&View(), Qt::LeftButton, middle2d);
  Release(&View(), Qt::LeftButton, middle2d);
  ASSERT_NE(Cells(*Form->GetHeightMap()), stroked);
  QTest::keyPress(field, Qt::Key_D);
  EXPECT_EQ(Form->CurrentToolId(), tiDig) << "D from the field after a stroke takes Dig";

  Form->Action("BuildAction")->trigger();
  field = Form->findChild<TConvertEdit*>("BrushWidth")->findChild<QLineEdit*>();
  QWidget* canvas = Form->Canvas3d();
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, "9");
  Press(canvas, Qt::LeftButton, middle);
  Move(canvas, middle + QPoint(20, 0), Qt::LeftButton);
  Release(canvas, Qt::LeftButton, middle + QPoint(20, 0));
  ASSERT_TRUE(field->hasFocus());
  QTest::keyPress(field, Qt::Key_S);
  EXPECT_EQ(Form->CurrentToolId(), tiSmooth) << "S from the field after a camera drag takes Smooth";
}

// Whatever control holds the focus, the arrows steer the view under the mouse and never reach the
// control there; away from the views the control keeps them.
TEST_F(ToolRouting, ArrowsGoToTheViewUnderTheMouseNotToTheFocusedBox) {
  auto* box = Form->findChild<QComboBox*>("WindowSize");
  ASSERT_NE(box, nullptr);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, kMustComeMs));
  const int item = box->currentIndex();
  ASSERT_GT(item, 0);

  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TVector3d position = camera.GetPosition();
  PointAt(Form->Canvas3d()->mapToGlobal(Form->Canvas3d()->rect().center()));
  QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
  const TVector3d moved = camera.GetPosition() - position;
  EXPECT_NEAR(std::sqrt(moved.Dot(moved)), 200.0f, 0.01f) << "Shift+Down over the 3D view moves the camera 200 units";
  EXPECT_EQ(box->currentIndex(), item);

  double x = 0, y = 0, scrolledX = 0, scrolledY = 0;
  View().GetOffset(x, y);
  PointAt(View().mapToGlobal(View().rect().center()));
  QTest::keyClick(box, Qt::Key_Right);
  View().GetOffset(scrolledX, scrolledY);
  EXPECT_EQ(scrolledX, x + 5) << "Right over the 2D view scrolls it";
  EXPECT_EQ(scrolledY, y);
  EXPECT_EQ(box->currentIndex(), item);

  PointAt(box->mapToGlobal(box->rect().center()));
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->currentIndex(), item - 1) << "away from the views the box takes its arrows";
  EXPECT_EQ(camera.GetPosition(), position + moved);

  // Typing into a field goes on over a view.
  Form->Action("SelectRectangleAction")->trigger();
  auto* dragRotate = Form->findChild<TConvertEdit*>("DragRotate");
  ASSERT_NE(dragRotate, nullptr);
  auto* field = dragRotate->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, kMustComeMs));
  field->selectAll();
  PointAt(Form->Canvas3d()->mapToGlobal(Form->Canvas3d()->rect().center()));
  QTest::keyClicks(field, "12");
  EXPECT_EQ(field->text(), "12");
}

// On a busy machine a key is handled after the person has moved the pointer on: it still acts where
// the pointer stood when it was pressed, as the window last saw it. Here the pointer already stands
// on the focused box, its move not yet handled when the key comes.
TEST_F(ToolRouting, KeysActWhereThePointerStoodWhenPressed) {
  auto* box = Form->findChild<QComboBox*>("WindowSize");
  ASSERT_NE(box, nullptr);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 60000));
  const int item = box->currentIndex();
  const QPoint away = box->mapToGlobal(box->rect().center());
  const QPoint at2d = View().mapToGlobal(PixelOf(40, 30));

  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TVector3d position = camera.GetPosition();
  PointAt(Form->Canvas3d()->mapToGlobal(Form->Canvas3d()->rect().center()));
  QCursor::setPos(away);
  QTest::keyClick(box, Qt::Key_Up);
  const TVector3d moved = camera.GetPosition() - position;
  EXPECT_NEAR(std::sqrt(moved.Dot(moved)), 20.0f, 0.01f) << "Up pressed over the 3D view did not move the camera";

  double x = 0, y = 0, scrolledX = 0, scrolledY = 0;
  View().GetOffset(x, y);
  PointAt(at2d);
  QCursor::setPos(away);
  QTest::keyClick(box, Qt::Key_Right);
  View().GetOffset(scrolledX, scrolledY);
  EXPECT_EQ(scrolledX, x + 5) << "Right pressed over the 2D view did not scroll it";
  EXPECT_EQ(box->currentIndex(), item) << "the box took an arrow meant for a view";

  // A tool switched by its key draws its circle where the pointer stood, not on the box.
  PointAt(at2d);
  QCursor::setPos(away);
  Form->Action("BuildAction")->trigger();
  const TGUICursor* cursor = View().GetGUICursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(cursor->IsDrawn());
  EXPECT_EQ(QPoint(cursor->GetLastX(), cursor->GetLastY()), View().mapFromGlobal(at2d));
}

// A tool switched while the mouse rests over the 2D view draws its circle at the mouse at once, in
// the view's place after the tool's option bar has pushed it down.
TEST_F(ToolRouting, ASwitchedToolsCircleStartsAtTheMouse) {
  PointAt(View().mapToGlobal(PixelOf(40, 30)));
  Form->Action("BuildAction")->trigger();
  const TGUICursor* cursor = View().GetGUICursor();
  ASSERT_NE(cursor, nullptr);
  const QPoint placed(cursor->GetLastX(), cursor->GetLastY());
  EXPECT_TRUE(cursor->IsDrawn());
  WaitForSteadyViews();
  EXPECT_EQ(placed, View().mapFromGlobal(QCursor::pos()));
}

// A tool's option bar shortens the views: a 2D view that showed the whole map shows it whole at
// the shorter size, and a tool without a bar gives the room back. A view the person zoomed keeps
// its zoom through both.
TEST_F(ToolRouting, TheOptionBarsRowKeepsAFittedViewFitted) {
  QWidget* container = Form->findChild<QWidget*>("ToolBarContainer");
  ASSERT_NE(container, nullptr);
  const auto fitted = [&] {
    const double w = View().GetBitmapWidth(), h = View().GetBitmapHeight();
    const double W = View().width(), H = View().height();
    double ox, oy;
    View().GetOffset(ox, oy);
    const double scale = std::min(W / w, H / h);
    return std::abs(View().GetScale() - scale) < 1e-9 && std::abs(ox + (W - w * scale) / 2) < 1e-6 &&
           std::abs(oy + (H - h * scale) / 2) < 1e-6;
  };
  Form->Action("PanAction")->trigger();
  WaitForSteadyViews();
  const int tall = View().height();
  ASSERT_TRUE(fitted());
  Form->Action("BuildAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().height() < tall; }, kMustComeMs));
  WaitForSteadyViews();
  EXPECT_TRUE(fitted()) << "the map is cut off by the bar";
  Form->Action("PanAction")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return View().height() == tall; }, kMustComeMs)) << "an empty band stays where the bar was";
  EXPECT_EQ(container->height(), 0);
  EXPECT_TRUE(fitted());

  Form->Action("ZoomInAction")->trigger();
  const double zoomed = View().GetScale();
  Form->Action("BuildAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().height() < tall; }, kMustComeMs));
  WaitForSteadyViews();
  EXPECT_EQ(View().GetScale(), zoomed);
  Form->Action("ExtentsAction")->trigger();
  EXPECT_TRUE(fitted());
}

TEST_F(ToolRouting, ARecordedStrokePlaysBackAtAnotherZoomAsOneUndoStep) {
  Form->Action("BuildAction")->trigger();
  // The build tool docks its option bar.
  QWidget* container = Form->findChild<QWidget*>("ToolBarContainer");
  ASSERT_NE(container, nullptr);
  EXPECT_GT(container->height(), 0);
  const std::vector<int32_t> before = Cells(*Form->GetHeightMap());
  QAbstractButton* record = Form->findChild<QAbstractButton*>("RecordButton");
  QAbstractButton* stop = Form->findChild<QAbstractButton*>("StopRecordingButton");
  QAbstractButton* play = Form->findChild<QAbstractButton*>("PlaybackButton");
  ASSERT_TRUE(record && stop && play);
  const QPoint a = PixelOf(60, 80), b = PixelOf(90, 100);
  record->click();
  Press(&View(), Qt::LeftButton, a);
  Move(&View(), b, Qt::LeftButton);
  Release(&View(), Qt::LeftButton, b);
  const std::vector<int32_t> stroked = Cells(*Form->GetHeightMap());
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });  // keeps "Point group"
  stop->click();
  ASSERT_EQ(Form->GetSavedPoints()->Count(), 1);
  EXPECT_EQ(Form->findChild<QComboBox*>("PointGroups")->currentText(), "Point group");

  Form->Action("UndoAction")->trigger();
  ASSERT_EQ(Cells(*Form->GetHeightMap()), before);
  Form->Action("ZoomInAction")->trigger();
  Form->Action("ZoomInAction")->trigger();
  play->click();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), stroked);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), before);
}

// A list replays its points scaled from the one map size it was recorded on: a recording ends,
// keeping what it holds, when the map takes another size (a resize, a switch to a layer of
// another size), and the next one is made on the new size. A switch to a layer of the same size
// lets it run on.
TEST_F(ToolRouting, ARecordingEndsWhenTheMapTakesAnotherSize) {
  Form->Action("BuildAction")->trigger();
  QAbstractButton* record = Form->findChild<QAbstractButton*>("RecordButton");
  QAbstractButton* stop = Form->findChild<QAbstractButton*>("StopRecordingButton");
  QAbstractButton* play = Form->findChild<QAbstractButton*>("PlaybackButton");
  TNamedSavedPoints& points = *Form->GetSavedPoints();
  auto strokeAcross = [&](float x0, float x1) {
    const QPoint a = PixelOf(x0, 20), b = PixelOf(x1, 20);
    Press(&View(), Qt::LeftButton, a);
    Move(&View(), b, Qt::LeftButton);
    Release(&View(), Qt::LeftButton, b);
  };
  auto stopped = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(points.IsRecording());
    EXPECT_FALSE(record->isChecked());
    EXPECT_TRUE(stop->isChecked());
    EXPECT_TRUE(play->isEnabled());
  };
  auto resize = [&](int32_t side) {
    auto map = std::make_unique<TTerrainHeightMap>(side, side);
    map->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
  };

  record->click();
  strokeAcross(100, 160);
  resize(64);
  stopped("after a resize to 64 x 64");
  ASSERT_EQ(points.Count(), 1);
  EXPECT_STREQ(points.Lists(0)->Name.c_str(), "Point group");
  EXPECT_EQ(points.Lists(0)->Width, 256) << "kept in the size it was recorded on";
  EXPECT_EQ(points.Lists(0)->Count(), 1);

  // Nothing recorded yet: the recording ends with nothing kept.
  record->click();
  resize(128);
  stopped("after a resize with nothing recorded");
  EXPECT_EQ(points.Count(), 1);

  record->click();
  strokeAcross(10, 20);
  {
    auto same = std::make_unique<THeightMapLayer>();
    same->SetMask(*Form->GetHeightMap());
    auto step = std::make_unique<TAddNewHeightMapUndo>(Form.get(), std::move(same), true);
    step->Redo();
    Form->PushUndo(step.release());
  }
  EXPECT_TRUE(points.IsRecording()) << "a layer of the same size";
  EXPECT_TRUE(record->isChecked());
  {
    auto other = std::make_unique<THeightMapLayer>();
    other->SetMask(TTileHeightMap(32, 32));
    auto step = std::make_unique<TAddNewHeightMapUndo>(Form.get(), std::move(other), true);
    step->Redo();
    Form->PushUndo(step.release());
  }
  stopped("after a switch to a 32 x 32 layer");
  ASSERT_EQ(points.Count(), 2);
  const THMPointGroupList* second = points.Lists(1);
  EXPECT_EQ(second->Width, 128);
  ASSERT_EQ(second->Count(), 1);
  EXPECT_NEAR(second->Groups(0)->Points(0)->x, 10.5, 0.6);
}

// The point groups are saved with the project: every way a group is added, renamed or deleted
// leaves the changed mark on, and undoing the steps taken since the save does not clear it, as
// the groups differ from the file still. Close then asks.
TEST_F(ToolRouting, EveryChangeOfThePointGroupsKeepsTheProjectChanged) {
  Form->Action("BuildAction")->trigger();
  QAbstractButton* record = Form->findChild<QAbstractButton*>("RecordButton");
  QAbstractButton* stop = Form->findChild<QAbstractButton*>("StopRecordingButton");
  QAbstractButton* edit = Form->findChild<QAbstractButton*>("EditPointGroups");
  ASSERT_TRUE(record && stop && edit);
  TNamedSavedPoints& points = *Form->GetSavedPoints();
  auto recordStroke = [&] {
    record->click();
    const QPoint a = PixelOf(40, 20), b = PixelOf(90, 20);
    Press(&View(), Qt::LeftButton, a);
    Move(&View(), b, Qt::LeftButton);
    Release(&View(), Qt::LeftButton, b);
  };
  // The edit dialog answered by `change` on its first group, then Ok.
  auto editGroups = [&](std::function<void(TSavedPointsEditForm&)> change) {
    Dialogs.ModalAnswers.push_back([change](QObject& window) {
      auto& editor = static_cast<TSavedPointsEditForm&>(window);
      editor.NameList->setCurrentItem(editor.NameList->topLevelItem(0));
      change(editor);
      QTest::mouseClick(editor.OkButton, Qt::LeftButton);
      return TModalResult(editor.result());
    });
    edit->click();
  };
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    int32_t Groups;
  };
  const std::vector<TCase> cases = {
      {"Stop keeps a recording",
       [&] {
         recordStroke();
         Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });
         stop->click();
       },
       1},
      {"a resize ends a recording",
       [&] {
         recordStroke();
         auto map = std::make_unique<TTerrainHeightMap>(64, 64);
         map->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
         auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
         step->Redo();
         Form->PushUndo(step.release());
       },
       2},
      {"a group renamed",
       [&] {
         editGroups([this](TSavedPointsEditForm& editor) {
           Dialogs.ModalAnswers.push_back([](QObject& window) {
             static_cast<TSavedPointsNameForm&>(window).SetPointsName(TSimpleString("Ridge"));
             return TModalResult::OK;
           });
           QTest::mouseClick(editor.RenameButton, Qt::LeftButton);
         });
         EXPECT_NE(points.Find(TSimpleString("Ridge")), nullptr);
       },
       2},
      {"a group deleted",
       [&] {
         editGroups([this](TSavedPointsEditForm& editor) {
           Dialogs.MessageAnswers = {TModalResult::Yes};
           QTest::mouseClick(editor.DeleteButton, Qt::LeftButton);
         });
       },
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Form->SaveProject(Dir.File("groups.kpj")));
    ASSERT_FALSE(Form->ProjectChanged());
    c.Run();
    ASSERT_TRUE(Dialogs.ModalAnswers.empty());
    ASSERT_EQ(points.Count(), c.Groups);
    EXPECT_TRUE(Form->ProjectChanged());
    while (Form->Action("UndoAction")->isEnabled()) Form->Action("UndoAction")->trigger();
    EXPECT_TRUE(Form->ProjectChanged()) << "the steps since the save undone";
    Dialogs.MessageAnswers = {TModalResult::Cancel};
    QCloseEvent close;
    QApplication::sendEvent(Form.get(), &close);
    Dialogs.MessageAnswers.clear();
    EXPECT_FALSE(close.isAccepted()) << "Close asks";
  }
  // The editor closed with Ok but nothing changed is no change.
  ASSERT_TRUE(Form->SaveProject(Dir.File("groups.kpj")));
  editGroups([](TSavedPointsEditForm&) {});
  EXPECT_FALSE(Form->ProjectChanged());
}

}  // namespace

namespace {

TEST_F(ToolRouting, SelectCommandsKeepTheToolAndShowTheSelection) {
  Form->Action("BuildAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  Form->Action("SelectAllAction")->trigger();
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  EXPECT_EQ(Form->GetSelectionMask()->CellCount(), 256 * 256);
  EXPECT_EQ(Form->CurrentToolId(), 2) << "the build tool stays current";
  EXPECT_NE(Form->Renderer()->GetSelectionMask3d(), nullptr);
  EXPECT_GT(View().GetOutline().Count(), 0);
  Form->Action("SelectToggleAction")->trigger();
  EXPECT_EQ(Form->GetSelectionMask(), nullptr) << "inverting everything leaves no selection";
  EXPECT_EQ(Form->Renderer()->GetSelectionMask3d(), nullptr);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
  Form->Action("UndoAction")->trigger();
  EXPECT_NE(Form->GetSelectionMask(), nullptr);

  // A rectangle dragged with the select tool.
  Form->Action("SelectClearAction")->trigger();
  Form->Action("SelectRectangleAction")->trigger();
  const QPoint a = PixelOf(10, 10), b = PixelOf(20, 30);
  Press(&View(), Qt::LeftButton, a);
  Move(&View(), b, Qt::LeftButton);
  Release(&View(), Qt::LeftButton, b);
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  EXPECT_TRUE(Form->GetSelectionMask()->IsSelected(15, 20));
  EXPECT_FALSE(Form->GetSelectionMask()->IsSelected(40, 40));
}

}  // namespace

namespace {

// Clicks that change no cell (a brush far outside the map, a smoothing of flat ground, a level at
// the height already there) add no undo step and leave the document unmodified, so one Undo
// still reverts the last real change.
TEST_F(ToolRouting, AClickThatChangesNoCellIsNoStep) {
  struct {
    const char* Action;
    float X, Y;
  } rows[] = {{"BuildAction", -400, -400}, {"DigAction", 900, 80}, {"SmoothAction", 60, 80}, {"LevelAction", 60, 80}};
  const std::vector<int32_t> before = Cells(*Form->GetHeightMap());
  ASSERT_TRUE(Form->TerrainSaved());
  for (const auto& r : rows) {
    Form->Action(r.Action)->trigger();
    const QPoint a = PixelOf(r.X, r.Y);
    Press(&View(), Qt::LeftButton, a);
    Release(&View(), Qt::LeftButton, a);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 0) << r.Action;
    EXPECT_TRUE(Form->TerrainSaved()) << r.Action;
    EXPECT_EQ(Cells(*Form->GetHeightMap()), before) << r.Action;
  }
}

// Zoomed out, a stroke's paints draw only the cells the view shows; zoomed in afterwards, and at
// every step, the view shows what a whole redraw of the picture shows.
TEST_F(ToolRouting, AStrokeZoomedOutShowsWhatARedrawShowsAtAnyZoom) {
  Form->Action("BuildAction")->trigger();
  auto shown = [&] {
    View().grab();
    return View().GetScreenImage();
  };
  auto redrawn = [&] {
    Form->RedrawHeightMapBitmap();
    return shown();
  };
  View().SetScale(0.25, false);
  View().SetOffset(0, 0);
  const QPoint a = PixelOf(60, 80), b = PixelOf(100, 80), c = PixelOf(140, 60), d = PixelOf(170, 40);
  shown();
  Press(&View(), Qt::LeftButton, a);
  shown();
  Move(&View(), b, Qt::LeftButton);
  const QImage zoomedOut = shown();
  Release(&View(), Qt::LeftButton, b);
  EXPECT_EQ(zoomedOut, redrawn());
  // Another stroke, its moves painted zoomed out: the cells the view did not show stay owed.
  Press(&View(), Qt::LeftButton, c);
  Move(&View(), d, Qt::LeftButton);
  shown();
  Release(&View(), Qt::LeftButton, d);
  for (const auto& [scale, x, y] : {std::tuple{1.0 / 3, 5.0, 2.0}, std::tuple{2.0, 100.0, 120.0}}) {
    View().SetScale(scale, false);
    View().SetOffset(x, y);
    const QImage zoomed = shown();
    EXPECT_EQ(zoomed, redrawn()) << scale;
  }
}

// The old tool goes before the new one is made: its bar stores the value the new bar reads.
TEST_F(ToolRouting, ASwitchedToolReadsTheValueTheOldToolLeft) {
  auto dragRotate = [&] { return Form->findChild<TConvertEdit*>("DragRotate"); };
  Form->Action("SelectRectangleAction")->trigger();
  ASSERT_NE(dragRotate(), nullptr);
  for (auto [value, next] : {std::pair{30, "SelectFreehandAction"}, {45, "SelectRectangleAction"}}) {
    dragRotate()->SetValue(value);
    Form->Action(next)->trigger();
    auto* tool = dynamic_cast<TTerrainSelectTool*>(Form->CurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FLOAT_EQ(tool->GetDragAngle(), float(value)) << next;
    EXPECT_EQ(dragRotate()->GetValue(), value) << next;
  }
}

// The rubber line of an open line leaves the picture as the map draws it after undo, redo and
// a tool switch.
TEST_F(ToolRouting, TheRubberLineLeavesNoPieceAfterUndoRedoAndASwitch) {
  auto picture = [&] {
    const TDibBitmap& b = *Form->HeightMapBitmap();
    std::vector<uint32_t> words(size_t(b.Width()) * size_t(b.Height()));
    for (int32_t y = 0; y < b.Height(); ++y)
      std::memcpy(words.data() + size_t(y) * size_t(b.Width()), b.ScanLine(y), size_t(b.Width()) * 4);
    return words;
  };
  auto clean = [&] {
    const std::vector<uint32_t> shown = picture();
    Form->RedrawHeightMapBitmap();
    return std::pair{shown, picture()};
  };
  PaintHeights();
  Form->RedrawHeightMapBitmap();
  Form->Action("LinesAction")->trigger();
  const QPoint a = PixelOf(40, 40), b = PixelOf(120, 60), c = PixelOf(60, 120), d = PixelOf(50, 130),
               e = PixelOf(70, 125);
  Press(&View(), Qt::LeftButton, a);
  Move(&View(), b, Qt::LeftButton);
  Release(&View(), Qt::LeftButton, b);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), 1);
  // The chain's open line follows the mouse across the ramp.
  const std::vector<uint32_t> withoutLine = picture();
  Move(&View(), c, Qt::NoButton);
  EXPECT_NE(picture(), withoutLine) << "the rubber line is drawn";
  Form->Action("UndoAction")->trigger();
  Move(&View(), d, Qt::NoButton);
  Form->Action("RedoAction")->trigger();
  Move(&View(), e, Qt::NoButton);
  Form->Action("PanAction")->trigger();
  auto [shown, plain] = clean();
  EXPECT_EQ(shown, plain) << "no piece of the rubber line stays";
}

}  // namespace

namespace {

// Once the person turns from the Brush field they typed into to the map, a menu command or a new
// map, every window shortcut acts from there (a tool's letter, Home, Ctrl+E, Ctrl+A, Ctrl+Z), and
// what they type into the field after clicking it still lands there.
TEST_F(ToolRouting, EveryShortcutActsOnceThePersonTurnsFromTheField) {
  QWidget* canvas = Form->Canvas3d();
  const QPoint middle3d(canvas->width() / 2, canvas->height() / 2);
  const bool leftCamera = Form->GetProjectSettings().LeftMouseCamera;
  const Qt::MouseButton camera = leftCamera ? Qt::LeftButton : Qt::RightButton;
  const Qt::MouseButton tool = leftCamera ? Qt::RightButton : Qt::LeftButton;
  auto* windowMode = Form->findChild<QToolButton*>("WindowMode");
  auto* windowSize = Form->findChild<QComboBox*>("WindowSize");
  ASSERT_NE(windowMode, nullptr);
  ASSERT_NE(windowSize, nullptr);
  const auto drag = [&](QWidget* w, Qt::MouseButton b, QPoint from, QPoint to) {
    Press(w, b, from);
    Move(w, to, b);
    Release(w, b, to);
  };

  struct TTurn {
    const char* What;
    std::function<void(QLineEdit*)> Do;
    bool Windowed = false;
  };
  const TTurn turns[] = {
      {"a stroke in the 2D view", [&](QLineEdit*) { drag(&View(), Qt::LeftButton, PixelOf(60, 80), PixelOf(90, 80)); }},
      {"a stroke in the 3D view", [&](QLineEdit*) { drag(canvas, tool, middle3d, middle3d + QPoint(10, 0)); }},
      {"a camera drag", [&](QLineEdit*) { drag(canvas, camera, middle3d, middle3d + QPoint(20, 0)); }},
      {"a wheel notch over the 2D view", [&](QLineEdit*) { WheelNotch(&View()); }},
      {"a wheel notch over the 3D view", [&](QLineEdit*) { WheelNotch(canvas); }},
      {"Right over the 2D view",
       [&](QLineEdit* field) {
         PointAt(View().mapToGlobal(View().rect().center()));
         QTest::keyClick(field, Qt::Key_Right);
       }},
      {"Up over the 3D view",
       [&](QLineEdit* field) {
         PointAt(canvas->mapToGlobal(canvas->rect().center()));
         QTest::keyClick(field, Qt::Key_Up);
       }},
      {"Page Up", [&](QLineEdit* field) { QTest::keyClick(field, Qt::Key_PageUp); }},
      {"a press in the overview",
       [&](QLineEdit*) {
         QWidget* overview = Form->Overview();
         QTest::mouseClick(overview, Qt::LeftButton, Qt::NoModifier, overview->rect().center());
       },
       true},
      {"Return in the field", [&](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }},
      {"File > New",
       [&](QLineEdit* field) {
         // A question to save what the earlier rows changed is answered No.
         Dialogs.MessageAnswers.assign(1, TModalResult::No);
         AnswerNewWithCustomSize(256, 256, true);
         QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
         Dialogs.MessageAnswers.clear();
       }},
  };

  int undone = 0;
  double zoomed = 0;
  size_t modals = 0;
  struct TShortcut {
    const char* What;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    std::function<void()> Arm;
    std::function<bool()> Acted;
  };
  const TShortcut shortcuts[] = {
      {"S (Smooth)", Qt::Key_S, Qt::NoModifier, [] {}, [&] { return Form->CurrentToolId() == tiSmooth; }},
      {"Home", Qt::Key_Home, Qt::NoModifier,
       [&] {
         View().ZoomAt(View().width() / 2, View().height() / 2, 4);
         zoomed = View().GetScale();
       },
       [&] { return View().GetScale() != zoomed; }},
      {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, [&] { modals = Dialogs.ModalWindows.size(); },
       [&] {
         return Dialogs.ModalWindows.size() == modals + 1 &&
                Dialogs.ModalWindows.back() == "TTerrainTextureGeneratorForm";
       }},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, [&] { Form->SetToolMode(tiSelectNone); },
       [&] {
         const TSelectionMask* mask = Form->GetSelectionMask();
         return mask && mask->CellCount() == mask->GetWidth() * mask->GetHeight();
       }},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier,
       [&] {
         undone = 0;
         Form->PushUndo(new TCountingUndo(&undone));
       },
       [&] { return undone == 1; }},
  };

  for (const TTurn& turn : turns) {
    if (turn.Windowed) {
      windowSize->setCurrentIndex(2);  // 128x128
      emit windowSize->activated(2);
      windowMode->click();
      ASSERT_TRUE(Form->IsWindowed());
      ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Overview()->isVisible(); }, kMustComeMs));
      WaitForSteadyViews();
    }
    for (const TShortcut& shortcut : shortcuts) {
      SCOPED_TRACE(std::string(turn.What) + ", then " + shortcut.What);
      QLineEdit* field = TypeIntoBrushField("24");
      ASSERT_NE(field, nullptr);
      ASSERT_EQ(field->text(), "24") << "Home, Shift+End and digits typed into the field are the field's";
      turn.Do(field);
      shortcut.Arm();
      QWidget* keyboard = QApplication::focusWidget();
      QTest::keyClick(keyboard ? keyboard : Form.get(), shortcut.Key, shortcut.Modifiers);
      EXPECT_TRUE(shortcut.Acted()) << "the keyboard with " << (keyboard ? keyboard->metaObject()->className() : "none");
      // The command took the keys from the field: a digit typed now changes no tool's value.
      if (QLineEdit* after = BrushField()) {
        const QString shown = after->text();
        keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard ? keyboard : Form.get(), Qt::Key_5);
        EXPECT_EQ(after->text(), shown) << "a digit typed after the shortcut";
      }
      // Arrows after a tool's letter move the view, never a control the keys fell to from the old bar.
      QWidget* after = QApplication::focusWidget();
      EXPECT_FALSE(qobject_cast<QComboBox*>(after)) << "the keys went to " << (after ? after->objectName().toStdString() : "none");
      if (shortcut.Key == Qt::Key_S) {
        EXPECT_FALSE(qobject_cast<QLineEdit*>(after)) << "the keys stayed in a field";
      }

      // Clicked into again, the field takes what is typed, its own Home among it.
      field = TypeIntoBrushField("7");
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->text(), "7");
      QTest::keyClick(field, Qt::Key_Return);
    }
    if (turn.Windowed) {
      windowMode->click();
      ASSERT_FALSE(Form->IsWindowed());
    }
  }
}

// Every command of the window that has keys of its own acts by them from the Brush field once the
// person has turned to the map, and takes the keys from the field as it acts.
TEST_F(ToolRouting, EveryCommandsKeysActPastAnIdleFieldAndTakeItsKeys) {
  std::set<std::string> tried;
  int undone = 0;
  for (QAction* action : Form->actions()) {
    if (action->shortcut().isEmpty()) continue;
    const std::string name = action->objectName().toStdString();
    SCOPED_TRACE(name + " by " + action->shortcut().toString().toStdString());
    QLineEdit* field = TypeIntoBrushField("24");
    ASSERT_NE(field, nullptr);
    WheelNotch(&View());
    // Something to undo, so that Undo is offered.
    Form->PushUndo(new TCountingUndo(&undone));
    // A command offered only in some states (Properties Selected, with objects chosen) has nothing to do here.
    if (!action->isEnabled()) continue;
    tried.insert(name);
    int acted = 0;
    const QMetaObject::Connection counting = QObject::connect(action, &QAction::triggered, [&] { ++acted; });
    QTest::keySequence(field, action->shortcut());
    QObject::disconnect(counting);
    EXPECT_EQ(acted, 1);
    QWidget* keys = QApplication::focusWidget();
    EXPECT_FALSE(keys && (qobject_cast<QLineEdit*>(keys) || qobject_cast<QAbstractSpinBox*>(keys)))
        << "the keys stay with " << keys->metaObject()->className();
  }
  for (const char* claimedByFields : {"ExtentsAction", "SelectAllAction", "UndoAction", "EditTextureSettingsAction"})
    EXPECT_TRUE(tried.count(claimedByFields)) << claimedByFields << " was tried";
}

// The keys of a command not offered now (Undo with nothing to undo, Properties Selected with no
// object chosen) do nothing past an idle field: the field keeps its text, its own editing keys do
// not act instead (Ctrl+Z undoing the typed value), and it gives up the keys all the same.
TEST_F(ToolRouting, KeysOfACommandNotOfferedNowLeaveAnIdleFieldUnchanged) {
  Form->GetUndoList().Clear();
  Form->PushUndo(new TCountingUndo(nullptr));
  Form->Action("UndoAction")->trigger();  // Undo not offered; Redo is
  std::set<std::string> tried;
  for (QAction* action : Form->actions()) {
    if (action->shortcut().isEmpty() || action->isEnabled()) continue;
    const std::string name = action->objectName().toStdString();
    SCOPED_TRACE(name + " by " + action->shortcut().toString().toStdString());
    tried.insert(name);
    QLineEdit* field = TypeIntoBrushField("24");
    ASSERT_NE(field, nullptr);
    WheelNotch(&View());
    ASSERT_FALSE(action->isEnabled());
    const QString typed = field->text();
    int acted = 0;
    const QMetaObject::Connection counting = QObject::connect(action, &QAction::triggered, [&] { ++acted; });
    QTest::keySequence(field, action->shortcut());
    QObject::disconnect(counting);
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(field->text(), typed) << "the field's own keys acted";
    QWidget* keys = QApplication::focusWidget();
    EXPECT_FALSE(keys && (qobject_cast<QLineEdit*>(keys) || qobject_cast<QAbstractSpinBox*>(keys)))
        << "the keys stay with " << keys->metaObject()->className();
  }
  EXPECT_TRUE(tried.count("UndoAction")) << "Undo was tried";
}

}  // namespace

namespace {

// The project is changed exactly while what is shown differs from what was last saved: undo and
// redo past the save mark it, a step back onto the save clears it, and Close asks after an undo
// past the save. A change no step records keeps the mark whatever is undone; windowed editing's
// steps count as any other.
TEST_F(ToolRouting, UndoAndRedoPastTheSaveMarkTheProjectChanged) {
  Form->Action("BuildAction")->trigger();
  const auto stroke = [&] {
    const QPoint a = PixelOf(60, 80), b = PixelOf(90, 80);
    Press(&View(), Qt::LeftButton, a);
    Move(&View(), b, Qt::LeftButton);
    Release(&View(), Qt::LeftButton, b);
  };
  const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
    QWidget* keyboard = QApplication::focusWidget();
    QTest::keyClick(keyboard ? keyboard : Form.get(), k, modifiers);
  };
  const auto undo = [&] { key(Qt::Key_Z, Qt::ControlModifier); };
  const auto redo = [&] { key(Qt::Key_R, Qt::ControlModifier); };
  const auto changed = [&] { return !Form->TerrainSaved() || !Form->ObjectsSaved(); };
  const auto closeAsks = [&] {
    const size_t asked = Dialogs.Messages.size();
    Dialogs.MessageAnswers = {TModalResult::Cancel};
    QCloseEvent close;
    QApplication::sendEvent(Form.get(), &close);
    Dialogs.MessageAnswers.clear();
    return Dialogs.Messages.size() == asked + 1 && !close.isAccepted();
  };

  const std::vector<int32_t> flat = Cells(*Form->GetHeightMap());
  stroke();
  const std::vector<int32_t> stroked = Cells(*Form->GetHeightMap());
  ASSERT_NE(stroked, flat);
  Dialogs.FileAnswers = {Dir.File("saved.kpj")};
  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Form->ProjectFileName(), Dir.File("saved.kpj"));
  ASSERT_FALSE(changed());

  undo();
  ASSERT_EQ(Cells(*Form->GetHeightMap()), flat);
  EXPECT_TRUE(changed()) << "an undo past the save";
  EXPECT_TRUE(closeAsks()) << "Close after an undo past the save";
  redo();
  ASSERT_EQ(Cells(*Form->GetHeightMap()), stroked);
  EXPECT_FALSE(changed()) << "a redo back to the save";
  stroke();
  EXPECT_TRUE(changed()) << "a stroke after the save";
  undo();
  EXPECT_FALSE(changed()) << "an undo back to the save";
  redo();
  EXPECT_TRUE(changed()) << "a redo past the save";
  undo();

  // A viewpoint set after the save is in no step: undo and redo around it never reach the save.
  Form->Action("SetView1Action")->trigger();
  ASSERT_TRUE(changed());
  undo();
  redo();
  EXPECT_TRUE(changed()) << "back at the saved heights with a viewpoint set since";

  // Windowed editing: the save writes the whole map, the window's cells in their place, and leaves
  // the window open, so the undo after it takes back the stroke made in the window.
  auto* windowSize = Form->findChild<QComboBox*>("WindowSize");
  ASSERT_NE(windowSize, nullptr);
  windowSize->setCurrentIndex(2);  // 128x128
  emit windowSize->activated(2);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  const TTileHeightMap& layer = *Form->GetCurrentHeightMapLayer()->Mask;
  const std::vector<int32_t> layerBefore = Cells(layer), windowBefore = Cells(*Form->GetHeightMap());
  stroke();
  const std::vector<int32_t> windowStroked = Cells(*Form->GetHeightMap());
  ASSERT_NE(windowStroked, windowBefore);
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Form->IsWindowed()) << "the save leaves the window open";
  ASSERT_FALSE(changed());
  THeightMapEditorSettings read;
  TTileHeightMap onFile;
  read.HeightMap = &onFile;
  ASSERT_TRUE(LoadProjectFile(read, Dir.File("saved.kpj").c_str(), nullptr, nullptr));
  read.HeightMap = nullptr;
  EXPECT_EQ(onFile.GetWidth(), layer.GetWidth());
  EXPECT_EQ(Cells(onFile), Cells(layer)) << "the file holds the whole layer with the window written into it";
  EXPECT_NE(Cells(onFile), layerBefore) << "the stroke made in the window is on file";

  undo();
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Cells(*Form->GetHeightMap()), windowBefore) << "the undo after the save takes back the stroke";
  EXPECT_TRUE(changed()) << "an undo of the stroke in the window";
  EXPECT_TRUE(closeAsks()) << "Close after undoing the stroke in the window";
  redo();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), windowStroked);
  EXPECT_FALSE(changed()) << "a redo back to the save";
}

// Texture Settings pushes a step for the height-map layers it adds, while the texture settings it
// stores are in no step: undoing the step leaves them, so the project stays changed and Close asks.
TEST_F(ToolRouting, UndoOfAStepThatRecordsPartOfItsCommandKeepsTheProjectChanged) {
  const auto changed = [&] { return !Form->TerrainSaved() || !Form->ObjectsSaved(); };
  Dialogs.FileAnswers = {Dir.File("saved.kpj")};
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Form->ProjectFileName(), Dir.File("saved.kpj"));
  ASSERT_FALSE(changed());
  ASSERT_FALSE(Form->Action("UndoAction")->isEnabled());

  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto* generator = qobject_cast<TTerrainTextureGeneratorForm*>(&window);
    if (!generator || generator->Layers().Count() == 0) return TModalResult::Cancel;
    auto layer = std::make_unique<THeightMapLayer>();
    layer->Assign(*generator->Layers().GetLayer(0));
    layer->Name = "Mask";
    generator->Layers().Add(layer.release());
    generator->TileSizeEdit->setText("37");
    QTest::mouseClick(generator->OkButton, Qt::LeftButton);
    return TModalResult(generator->result());
  });
  Dialogs.MessageAnswers.assign(2, TModalResult::No);  // no texture generated now
  QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier);
  Dialogs.MessageAnswers.clear();
  ASSERT_TRUE(Dialogs.ModalAnswers.empty());
  ASSERT_TRUE(Form->Action("UndoAction")->isEnabled()) << "the new layer is a step";
  ASSERT_TRUE(changed());

  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_FALSE(Form->Action("UndoAction")->isEnabled());
  EXPECT_TRUE(changed()) << "the texture settings stored are in no step";
  QTest::keyClick(Form.get(), Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(changed()) << "a redo and undo around the step never reach the save";
  Dialogs.MessageAnswers = {TModalResult::Cancel};
  QCloseEvent close;
  QApplication::sendEvent(Form.get(), &close);
  Dialogs.MessageAnswers.clear();
  EXPECT_FALSE(close.isAccepted()) << "Close asks after the undo";
}

// New, Open and Close ask before discarding exactly while the changed mark is on, whatever changed:
// the removal of the last object is as much unsaved work as a stroke.
TEST_F(ToolRouting, EveryWayOfDiscardingAsksWhileTheMarkIsOn) {
  TKorvalenWorld& world = *Form->GetWorld();
  struct TDiscard {
    const char* What;
    std::function<bool()> Go;  // whether the window went on with the open project
  };
  const TDiscard discards[] = {
      {"File > New", [&] { Form->Action("NewAction")->trigger(); return true; }},
      {"File > Open", [&] { Form->Action("OpenAction")->trigger(); return true; }},
      {"Close",
       [&] {
         QCloseEvent close;
         QApplication::sendEvent(Form.get(), &close);
         return !close.isAccepted();
       }},
  };
  auto* marker = new TKorMarker(&world);
  Form->AddMarker(marker);
  ASSERT_TRUE(Form->SaveProject(Dir.File("marked.kpj")));
  ASSERT_TRUE(Form->RemoveMesh(marker));
  ASSERT_EQ(world.GetMeshCount(), 0);
  ASSERT_TRUE(Form->ProjectChanged());
  for (const TDiscard& discard : discards) {
    SCOPED_TRACE(discard.What);
    const size_t asked = Dialogs.Messages.size();
    Dialogs.MessageAnswers = {TModalResult::Cancel};
    EXPECT_TRUE(discard.Go());
    Dialogs.MessageAnswers.clear();
    EXPECT_EQ(Dialogs.Messages.size(), asked + 1) << "the question before discarding";
    EXPECT_EQ(world.GetMeshCount(), 0) << "Cancel keeps the work";
  }
  // Undone back to the saved document, nothing is lost: nobody is asked.
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_FALSE(Form->ProjectChanged());
  const size_t asked = Dialogs.Messages.size();
  EXPECT_EQ(Form->QuerySaveChanges(), saNo);
  EXPECT_EQ(Dialogs.Messages.size(), asked);
  // A new project that cleared the objects has nothing unsaved: opening another asks nothing.
  Form->AddMarker(new TKorMarker(&world));
  ASSERT_TRUE(Form->SaveProject(Dir.File("marked.kpj")));
  Form->NewProject(false);
  EXPECT_FALSE(Form->ProjectChanged());
  EXPECT_EQ(Form->QuerySaveChanges(), saNo);
  EXPECT_EQ(Dialogs.Messages.size(), asked);
}

}  // namespace
