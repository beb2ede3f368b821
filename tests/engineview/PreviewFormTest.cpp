// The 3D preview windows driven by synthesized mouse, wheel and key events: orbiting and
// free look, panning and moving, the wheel, the arrow keys only over the 3D panel, the stored
// camera mode, and a frame of the terrain drawn into the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "engine/Camera.h"
#include "engine/CameraAim.h"
#include "engine/KorTerrain.h"
#include "engine/World.h"
#include "engine/views/WorldCanvasComponent.h"
#include "engine/views/WorldPreviewForm.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"

namespace {

class PreviewForm : public ::testing::Test {
protected:
  void SetUp() override {
    Map.SetSize(32, 32);
    Map.SetExtents(320, 320, 1);
    Texture.SetSize(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) Texture.SetPixelWord(x, y, 0xFF2828C8u);
    auto terrain = std::make_unique<TKorTerrain>(&World);
    Terrain = terrain.get();
    World.SetTerrain(std::move(terrain));
    Terrain->SetHeightMap(&Map, &Texture);
    Terrain->SetDrawMode(HeightMapDrawTextured);
    Terrain->SetSize(320);
    Terrain->SetDetail(false);
    Terrain->SetWaterVisible(false);
    Settings.RotateSensitivity = 50;
    TWorldPreviewForm::CursorPosition = [this] { return Cursor; };
  }
  void TearDown() override {
    TWorldPreviewForm::CursorPosition = [] { return QCursor::pos(); };
  }
  std::unique_ptr<TTerrainTexture3dPreviewForm> Make() {
    auto form = std::make_unique<TTerrainTexture3dPreviewForm>(nullptr, 320, 320, Settings, &World);
    form->show();
    QApplication::processEvents();
    return form;
  }
  void Drag(TWorldPreviewForm& form, QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QWidget* w = form.GetComponent();
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), button, button, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, button, mods);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), button, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
  }
  void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
  }
  void PointAtPanel(TWorldPreviewForm& form) { Cursor = form.WorldPanel->mapToGlobal(QPoint(10, 10)); }

  TScopedScriptedDialogs Dialogs;
  TWorld World;
  TTerrainHeightMap Map;
  TBitmap32 Texture;
  TKorTerrain* Terrain = nullptr;
  TPreviewCameraSettings Settings;
  QPoint Cursor{-10000, -10000};
};

}  // namespace

TEST_F(PreviewForm, StartsAboveTheOriginFacingTheTerrainAndSyncsItsButtons) {
  auto form = std::make_unique<TTerrainTexture3dPreviewForm>(nullptr, 320, 320, Settings, &World);
  EXPECT_EQ(form->windowTitle(), QString("Terrain Texture Preview"));
  EXPECT_EQ(World.GetCamera()->GetPosition(), TVector3d(0, 400, 0));
  EXPECT_NEAR(World.GetCamera()->GetRotation().x, 2.3561945f, 1e-6);
  EXPECT_FALSE(form->FreeLook);
  EXPECT_TRUE(form->CameraFixedRotate->isChecked());
  Terrain->SetWaterVisible(true);
  form->SyncButtons();
  EXPECT_TRUE(form->WaterButton->isChecked());
  form->WaterButton->click();
  EXPECT_FALSE(Terrain->IsWaterVisible());
  form->FilterButton->click();
  EXPECT_EQ(Terrain->GetFilter(), form->FilterButton->isChecked());
}

TEST_F(PreviewForm, DragsOrbitTheCentrePanAndIgnoreTheRightButton) {
  auto form = Make();
  TCamera& camera = *World.GetCamera();
  const TVector3d centre(160, 0, 160);
  float distance = (camera.GetPosition() - centre).Length();
  const float start = camera.GetRotation().x;  // the 320 metre terrain is framed as it opens
  Drag(*form, QPoint(100, 100), QPoint(120, 100), Qt::LeftButton, Qt::NoModifier);
  float yawAt50 = camera.GetRotation().x - start;
  EXPECT_NEAR(yawAt50, 20.0f / 50, 1e-5);
  EXPECT_NEAR((camera.GetPosition() - centre).Length(), distance, 0.05f);
  // Sensitivity 25 turns twice as fast.
  form->RotateSensitivity = 25;
  float before = camera.GetRotation().x;
  Drag(*form, QPoint(100, 100), QPoint(120, 100), Qt::LeftButton, Qt::NoModifier);
  EXPECT_NEAR(camera.GetRotation().x - before, 2 * yawAt50, 1e-5);
  // The right button does not move the camera.
  TVector3d position = camera.GetPosition();
  TVector3d angles = camera.GetRotation();
  Drag(*form, QPoint(100, 100), QPoint(150, 170), Qt::RightButton, Qt::NoModifier);
  EXPECT_EQ(camera.GetPosition(), position);
  EXPECT_EQ(camera.GetRotation(), angles);
  // Ctrl and Shift together pan: (dx, -dy, 0) x pan sensitivity x 0.1, through the orientation.
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetPosition(TVector3d(0, 0, 0));
  Drag(*form, QPoint(100, 100), QPoint(90, 104), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NEAR(camera.GetPosition().x, 50, 1e-3);
  EXPECT_NEAR(camera.GetPosition().y, 20, 1e-3);
  // Free look turns in place; the pitch follows -dy x 0.02, inverted by default.
  form->FreeLook = true;
  camera.SetPosition(TVector3d(5, 6, 7));
  Drag(*form, QPoint(100, 100), QPoint(100, 90), Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(camera.GetPosition(), TVector3d(5, 6, 7));
  EXPECT_NEAR(camera.GetRotation().y, -0.2f, 1e-5);
}

TEST_F(PreviewForm, TheWheelMovesAlongTheViewAxis) {
  auto form = Make();
  TCamera& camera = *World.GetCamera();
  camera.SetRotation(TVector3d(0, 0, 0));
  struct TCase {
    Qt::KeyboardModifiers Mods;
    bool Invert;
    float Z;
  } cases[] = {{Qt::NoModifier, false, -48}, {Qt::ControlModifier, false, -4.8f}, {Qt::NoModifier, true, 48}};
  for (const TCase& c : cases) {
    camera.SetPosition(TVector3d(0, 0, 0));
    form->InvertWheel = c.Invert;
    QPointF at(50, 50);
    QWheelEvent wheel(at, form->GetComponent()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, c.Mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->GetComponent(), &wheel);
    EXPECT_NEAR(camera.GetPosition().z, c.Z, 1e-3);
  }
}

TEST_F(PreviewForm, ArrowKeysActOnlyOverThePanelWhereEscapeAndEnterDoNotClose) {
  auto form = Make();
  TCamera& camera = *World.GetCamera();
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetPosition(TVector3d(0, 0, 0));
  Key(form->OkButton, Qt::Key_Up);
  EXPECT_EQ(camera.GetPosition(), TVector3d(0, 0, 0));
  PointAtPanel(*form);
  Key(form->OkButton, Qt::Key_Up);
  EXPECT_NEAR(camera.GetPosition().z, -20, 1e-3);
  Key(form->OkButton, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_NEAR(camera.GetPosition().z, -18, 1e-3);
  Key(form->OkButton, Qt::Key_Left);
  EXPECT_NEAR(camera.GetRotation().x, -0.1f, 1e-5);
  // Over the panel every key is the camera's: neither Escape nor Enter closes the window, wherever
  // the focus is.
  for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
    for (QWidget* target : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->OkButton)}) {
      Key(target, key);
      QApplication::processEvents();
      EXPECT_TRUE(form->isVisible()) << "key " << key << " to " << target->objectName().toStdString();
    }
  // With the cursor elsewhere Escape closes it.
  Cursor = QPoint(-10000, -10000);
  Key(form.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(PreviewForm, FreeLookConfirmedIsTheNextWindowsModeAndCancelledIsNot) {
  {
    auto form = Make();
    form->CameraFreeLook->click();
    EXPECT_TRUE(form->FreeLook);
    form->CancelButton->click();
  }
  EXPECT_FALSE(Make()->FreeLook);
  {
    auto form = Make();
    form->CameraFreeLook->click();
    form->OkButton->click();
  }
  auto next = Make();
  EXPECT_TRUE(next->FreeLook);
  EXPECT_TRUE(next->CameraFreeLook->isChecked());
  next->CameraFixedRotate->click();
  next->OkButton->click();
}

// The start place suits a terrain some kilometres across and is kept there; a preview of a smaller
// terrain (wholly below the start view or a strip at its foot) or of one with a hill over the start
// opens framed on it: the ground fills its share of the first frame for any tile size.
TEST_F(PreviewForm, TheFirstFrameShowsTheTerrainAtAnySize) {
  const struct {
    float Tile;
    int16_t Corner;  // metres of the hill at the start corner
    bool Kept;
  } cases[] = {{1, 0, false}, {250, 0, false}, {4000, 0, true}, {16000, 0, true}, {16000, 1000, false},
               // Seen from the start place as a strip at the foot of the view (5 and 19 %).
               {1000, 0, false}, {1500, 0, false},
               // A flat terrain 1000 km across fills the lower view from 400 metres over its corner.
               {1000000, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.Tile << ", hill " << c.Corner);
    Map.Fill(0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) Map.SetValue(x, y, c.Corner);
    Map.SetExtents(c.Tile, c.Tile, 1);
    Terrain->SetHeightMap(&Map, &Texture);
    Terrain->SetSize(c.Tile);
    World.GetCamera()->SetFarPlane(10000);
    auto form = Make();
    form->SetShowCompass(false);
    EXPECT_EQ(World.GetCamera()->GetPosition() == TVector3d(0, 400, 0), c.Kept);
    const QImage frame = form->GetComponent()->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const auto red = [&](int x, int y) {
      const QColor p = frame.pixelColor(x, y);
      return p.red() > 100 && p.red() > 2 * p.green() && p.red() > 2 * p.blue();
    };
    int terrain = 0, all = 0;
    for (int y = 0; y < frame.height(); y += 3)
      for (int x = 0; x < frame.width(); x += 3, ++all) terrain += red(x, y);
    EXPECT_GE(double(terrain) / all, kGroundShareSeen) << "of the first frame shows the terrain";
    // Framed: the terrain's middle in the view's middle.
    if (!c.Kept) {
      EXPECT_TRUE(red(frame.width() / 2, frame.height() / 2));
    } else {
      // Kept: the ground runs from the view's foot up to its horizon.
      for (int y = frame.height() * 5 / 8; y < frame.height(); y += 8)
        EXPECT_TRUE(red(frame.width() / 2, y)) << "the ground fills the lower view, row " << y;
    }
  }
}

TEST_F(PreviewForm, AboveShowsTheTerrainTextureInTheMiddle) {
  auto form = Make();
  form->SetShowCompass(false);
  form->SpeedButton1->click();
  QImage frame = form->GetComponent()->grabFramebuffer();
  ASSERT_FALSE(frame.isNull());
  QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  EXPECT_NEAR(c.red(), 200, 4);
  EXPECT_NEAR(c.green(), 40, 4);
  EXPECT_NEAR(c.blue(), 40, 4);
  ASSERT_NE(form->GetRenderer(), nullptr);
  EXPECT_FALSE(form->GetRenderer()->FogOn);
}
