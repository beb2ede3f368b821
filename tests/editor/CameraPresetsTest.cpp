// The camera presets of the View 3d menu and the stored viewpoints, read back from the 3D view's
// pixels: each one shows the terrain in the middle of the view, on square and long maps, flat and
// hilly, in every drawing mode; and the camera kept above the ground it sees through changes of
// scale, windowed editing and its height rules.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "components/ThemeControls.h"
#include "engine/CameraAim.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "shell/HeightmapResizeForm.h"
#include "shell/editor/MainActions.h"
#include "texture/ui/RawImporterForm.h"
#include "tools/undo/WindowUndo.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "components/NumberEdit.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "shell/HeightMapEditorSettingsForm.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/HeightMapViewer.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

// Round hills, up to a third of the preset height, over a gentle slope: the sample of cell (x, y).
int16_t HillValue(int x, int y) {
  const double hills = std::sin(x * 0.09) * std::cos(y * 0.11) + 0.5 * std::sin((x + 2 * y) * 0.05);
  return int16_t(1200 + 1800 * hills + 4 * x);
}

// Hills `lower` times lower.
std::unique_ptr<TTerrainHeightMap> Hills(int width, int height, float heightScale, int lower = 1) {
  auto map = std::make_unique<TTerrainHeightMap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map->SetValue(x, y, int16_t(HillValue(x, y) / lower));
  map->SetExtents(4000, 4000, heightScale);
  return map;
}

// The terrain's own colour in each drawing mode, told apart from the black background and the sky:
// the green texture when textured, lit grey when shaded, the grey of lines and points otherwise.
bool IsTerrain(const QColor& c, bool textured) {
  if (textured) return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
  return std::abs(c.red() - c.green()) < 24 && std::abs(c.green() - c.blue()) < 24 && c.green() > 40;
}

// The share of terrain pixels in the middle fifth of the frame.
double TerrainInMiddle(const QImage& frame, bool textured) {
  const int w = frame.width() / 5, h = frame.height() / 5;
  const int x0 = (frame.width() - w) / 2, y0 = (frame.height() - h) / 2;
  int terrain = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) terrain += IsTerrain(frame.pixelColor(x, y), textured);
  return double(terrain) / double(w * h);
}

class CameraPresets : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  }
  // The map in place of the open one, with a plain green texture on it.
  void UseMap(std::unique_ptr<TTerrainHeightMap> map) {
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    // Given as a made texture, so a saved project keeps it.
    TBitmap32 texture;
    texture.SetSize(64, 64);
    texture.Fill(0xFF28C828u);
    TDibBitmap picture;
    texture.AssignToBitmap(picture);
    Form->TakeCreatedTexture(picture);
  }
  QImage Frame() { return Form->Canvas3d()->grabFramebuffer(); }
  // The share of terrain pixels in the lower half of the frame.
  double LowerHalf(bool textured = true) {
    const QImage frame = Frame();
    int terrain = 0, all = 0;
    for (int y = frame.height() / 2; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2, ++all) terrain += IsTerrain(frame.pixelColor(x, y), textured);
    return double(terrain) / all;
  }
  // The camera stands over the terrain drawn, above its ground there.
  void ExpectAboveTheMap() {
    const TVector3d eye = Form->GetWorld()->GetCamera()->GetPosition();
    const TBoundingBox box = Form->GetTerrain()->GetBounds();
    EXPECT_GE(eye.x, box.Min.x - 1);
    EXPECT_LE(eye.x, box.Max.x + 1);
    EXPECT_GE(eye.z, box.Min.z - 1);
    EXPECT_LE(eye.z, box.Max.z + 1);
    const TVector3d inside(std::clamp(eye.x, box.Min.x, box.Max.x * 0.999f), 0,
                           std::clamp(eye.z, box.Min.z, box.Max.z * 0.999f));
    EXPECT_GT(eye.y, Form->GetTerrain()->GetHeightAt(inside)) << "the camera stands under the ground";
  }
  // A terrain narrower than Reset View stands high is framed from beyond its first corner: the
  // camera stands above the ground nearest to it.
  void ExpectAboveTheNearestGround() {
    const TVector3d eye = Form->GetWorld()->GetCamera()->GetPosition();
    const TBoundingBox box = Form->GetTerrain()->GetBounds();
    const TVector3d nearest(std::clamp(eye.x, box.Min.x, box.Max.x * 0.999f), 0,
                            std::clamp(eye.z, box.Min.z, box.Max.z * 0.999f));
    EXPECT_GT(eye.y, Form->GetTerrain()->GetHeightAt(nearest)) << "the camera stands under the ground";
  }
  // Tools > Settings... with the dialog handed to `act`, then Ok.
  void Settings(const std::function<void(THeightMapEditorSettingsForm&)>& act) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto& form = static_cast<THeightMapEditorSettingsForm&>(window);
      act(form);
      form.OkButton->click();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("SettingsAction")->trigger();
  }
  // Edit Texture Settings (Ctrl+E) with the tile size typed, then Ok.
  void TextureSettingsTile(const char* tile) {
    Dialogs.ModalAnswers.push_back([tile](QObject& window) {
      auto* form = qobject_cast<TTerrainTextureGeneratorForm*>(&window);
      if (!form) return TModalResult::Cancel;
      form->TileSizeEdit->setText(tile);
      QTest::mouseClick(form->OkButton, Qt::LeftButton);
      return TModalResult(form->result());
    });
    Form->Action("EditTextureSettingsAction")->trigger();
  }
};

struct TMap {
  const char* Name;
  int Width, Height;
  bool Hilly;
};

const char* const kPresets[] = {"ResetViewAction", "NorthAction", "EastAction", "SouthAction", "WestAction",
                                "AboveAction"};
const char* const kModes[] = {"TexturedAction", "ShadedAction", "WireframeAction", "PointsAction"};

TEST_F(CameraPresets, TheStartViewShowsTheTerrain) {
  // Nothing moved the camera since start-up: the white flat map fills the middle of the view.
  const QImage frame = Frame();
  ASSERT_FALSE(frame.isNull());
  EXPECT_GT(TerrainInMiddle(frame, false), 0.9);
}

TEST_F(CameraPresets, EveryPresetAndStoredViewpointShowsTheTerrain) {
  const float scale = Form->GetHeightMap()->HeightScale;
  for (const TMap& map : {TMap{"300 x 129 hills", 300, 129, true}, TMap{"129 x 300 hills", 129, 300, true},
                          TMap{"256 x 256 flat", 256, 256, false}}) {
    if (map.Hilly) {
      UseMap(Hills(map.Width, map.Height, scale));
    } else {
      auto flat = std::make_unique<TTerrainHeightMap>(map.Width, map.Height);
      flat->SetExtents(4000, 4000, scale);
      UseMap(std::move(flat));
    }
    // Every mode on the first map; the others in the textured mode.
    const bool everyMode = map.Width == 300;
    for (const char* mode : kModes) {
      if (!everyMode && mode != kModes[0]) continue;
      Form->Action(mode)->trigger();
      const bool textured = mode == kModes[0];
      // From the map's edge at the preset height the far hills meet the sky inside the middle;
      // wireframe and points cover only part of the terrain with their lines and points.
      const double needed = textured || mode == kModes[1] ? 0.5 : 0.05;
      for (int i = 0; i < 6; ++i) {
        Form->Action(kPresets[i])->trigger();
        EXPECT_GE(TerrainInMiddle(Frame(), textured), needed) << map.Name << ", " << mode << ", " << kPresets[i];
        // Each preset is also kept as a stored viewpoint, and brought back from another view.
        if (mode == kModes[0]) Form->Action(("SetView" + std::to_string(i + 1) + "Action").c_str())->trigger();
      }
    }
    Form->Action(kModes[0])->trigger();
    // The eighth viewpoint: one looking down the map's diagonal from above a corner.
    TCamera& camera = *Form->GetWorld()->GetCamera();
    const float x = Form->GetTerrain()->GetSizeX(), z = Form->GetTerrain()->GetSizeZ();
    camera.SetPosition(TVector3d(-0.2f * x, 1500, -0.2f * z));
    camera.SetRotation(TVector3d(std::atan2(x, -z), 0.45f, 0));
    Form->Action("SetView7Action")->trigger();
    Form->Action("SetView8Action")->trigger();
    for (int i = 1; i <= 8; ++i) {
      Form->Action("NorthAction")->trigger();
      const TVector3d stored = Form->GetProjectSettings().Viewports[i - 1]->Direction;
      Form->Action(("View" + std::to_string(i) + "Action").c_str())->trigger();
      EXPECT_GE(TerrainInMiddle(Frame(), true), 0.5) << map.Name << ", viewpoint " << i;
      // A viewpoint brings back the direction it stored.
      const TVector3d back = camera.GetViewDirection();
      EXPECT_NEAR(back.x, stored.x, 1e-4f) << i;
      EXPECT_NEAR(back.y, stored.y, 1e-4f) << i;
      EXPECT_NEAR(back.z, stored.z, 1e-4f) << i;
    }
  }
}

// Opening a project aims the camera at the loaded map when the previous map's view would miss it:
// a camera standing beyond the map's ground, or one above it looking at the sky, is given Reset
// View; a camera above the map that sees it stays as it was. The project's stored viewpoints come
// back as they were saved.
TEST_F(CameraPresets, AnOpenedProjectShowsItsMap) {
  const float scale = Form->GetHeightMap()->HeightScale;
  TCamera& camera = *Form->GetWorld()->GetCamera();
  UseMap(Hills(300, 129, scale));
  Form->Action("EastAction")->trigger();
  Form->Action("SetView2Action")->trigger();
  const TVector3d storedAt = Form->GetProjectSettings().Viewports[1]->Position;
  const std::string longMap = Dir.File("hills.kpj");
  ASSERT_TRUE(Form->SaveProject(longMap));
  auto square = std::make_unique<TTerrainHeightMap>(257, 257);
  square->SetExtents(4000, 4000, scale);
  UseMap(std::move(square));
  const std::string squareMap = Dir.File("square.kpj");
  ASSERT_TRUE(Form->SaveProject(squareMap));
  // The share of terrain pixels in the lower half of the frame.
  auto lowerHalf = [&] {
    const QImage frame = Frame();
    int terrain = 0, all = 0;
    for (int y = frame.height() / 2; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2, ++all) terrain += IsTerrain(frame.pixelColor(x, y), true);
    return double(terrain) / all;
  };

  // From the square map's Reset View place the long map lies far ahead: the camera moves.
  Form->Action("ResetViewAction")->trigger();
  ASSERT_TRUE(Form->LoadProject(longMap));
  EXPECT_LE(camera.GetPosition().z, Form->GetTerrain()->GetSizeZ() * 1.001f);
  EXPECT_GE(lowerHalf(), 0.8);
  EXPECT_NEAR(Form->GetProjectSettings().Viewports[1]->Position.x, storedAt.x, 1e-3f);
  EXPECT_NEAR(Form->GetProjectSettings().Viewports[1]->Position.z, storedAt.z, 1e-3f);
  EXPECT_TRUE(Form->Action("View2Action")->isEnabled());

  // Above the square map and seeing it: kept.
  Form->Action("NorthAction")->trigger();
  const TVector3d north = camera.GetPosition();
  ASSERT_TRUE(Form->LoadProject(squareMap));
  EXPECT_EQ(camera.GetPosition().x, north.x);
  EXPECT_EQ(camera.GetPosition().z, north.z);

  // Above the map looking up at the sky: Reset View.
  camera.SetPosition(TVector3d(2000, 400, 2000));
  camera.SetRotation(TVector3d(0, -1.2f, 0));
  ASSERT_TRUE(Form->LoadProject(squareMap));
  EXPECT_NEAR(camera.GetPosition().z, Form->GetTerrain()->GetSizeZ(), 1.0f);
  EXPECT_GE(lowerHalf(), 0.8);
}

// Windowed editing draws a window of a large layer magnified over the whole terrain region, its
// hills with it (32 times for a 32-cell window of a 1024 map): entering and leaving it, as New of a
// long map does, leave the camera above the ground drawn and looking at it, its 2D mark on the map
// shown, without Reset View.
TEST_F(CameraPresets, TheCameraStaysOnTheMapThroughWindowedEditingAndNew) {
  const float scale = Form->GetHeightMap()->HeightScale;
  TCamera& camera = *Form->GetWorld()->GetCamera();
  // Hills on a plateau 80 metres high: 2.5 km drawn 32 times, over the preset height.
  auto plateau = Hills(1024, 1024, scale);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) plateau->SetValue(x, y, plateau->GetValue(x, y) + 2000);
  UseMap(std::move(plateau));
  Form->Action("ResetViewAction")->trigger();
  auto onMap = [&](const char* when) {
    SCOPED_TRACE(when);
    const TVector3d eye = camera.GetPosition();
    const TBoundingBox box = Form->GetTerrain()->GetBounds();
    const TVector3d inside(std::clamp(eye.x, box.Min.x, box.Max.x * 0.999f), 0,
                           std::clamp(eye.z, box.Min.z, box.Max.z * 0.999f));
    EXPECT_GT(eye.y, Form->GetTerrain()->GetHeightAt(inside)) << "the camera stands under the ground";
    EXPECT_GE(TerrainInMiddle(Frame(), true), 0.5);
    const TVector2d mark = Form->HeightMapView()->GetMarkerPosition();
    EXPECT_GE(mark.x, 0);
    EXPECT_GE(mark.y, 0);
    EXPECT_LE(mark.x, Form->GetHeightMap()->GetWidth());
    EXPECT_LE(mark.y, Form->GetHeightMap()->GetHeight());
  };
  onMap("on the 1024 map");
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(0);  // 32x32
  emit size->activated(0);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  ASSERT_FLOAT_EQ(Form->GetTerrain()->DisplayScale, 32.0f);
  onMap("entering windowed editing");
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_FALSE(Form->IsWindowed());
  onMap("leaving windowed editing");

  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  Dialogs.MessageAnswers = {TModalResult::No};
  AnswerNewWithCustomSize(300, 129, true);
  Form->Action("NewAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetHeight(), 129);
  ASSERT_FALSE(Form->IsWindowed());
  // The flat new map is white, untextured.
  EXPECT_LE(camera.GetPosition().z, Form->GetTerrain()->GetSizeZ() * 1.001f) << "after New of 300 x 129";
  const TVector2d mark = Form->HeightMapView()->GetMarkerPosition();
  EXPECT_LE(mark.y, 129.0) << "after New of 300 x 129";
}

// The water plane is drawn magnified with the window too: a camera low over a flat map ends up
// under it on entering windowed editing, and is given a place above it.
TEST_F(CameraPresets, EnteringWindowedEditingLeavesTheCameraAboveTheWater) {
  const float scale = Form->GetHeightMap()->HeightScale;
  auto flat = std::make_unique<TTerrainHeightMap>(1024, 1024);
  flat->SetExtents(4000, 4000, scale);
  UseMap(std::move(flat));
  TKorTerrain& terrain = *Form->GetTerrain();
  ASSERT_TRUE(terrain.IsWaterVisible());
  ASSERT_GT(terrain.GetWaterHeight(), 5.0f);
  TCamera& camera = *Form->GetWorld()->GetCamera();
  camera.SetPosition(TVector3d(2000, 2 * terrain.GetWaterHeight(), 3000));
  camera.SetRotation(TVector3d(0, -0.3f, 0));
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(0);  // 32x32
  emit size->activated(0);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_GT(camera.GetPosition().y, terrain.GetWaterHeight() * terrain.DisplayScale);
}

// Ground of another size or height keeps the camera seeing it, without Reset View: Edit Texture
// Settings with a tile of 500 metres leaves the long hilly map far behind a camera kept in place,
// and Settings with ten times the height scale raises its hills over that camera. Each marks the
// document changed; a change of the program's settings alone does not, and a tile size of 0 is
// raised to the project's smallest, 1 metre, as a load does.
TEST_F(CameraPresets, TheCameraFollowsEveryChangeOfScale) {
  const float scale = Form->GetHeightMap()->HeightScale;
  UseMap(Hills(300, 129, scale));
  Form->Action("ResetViewAction")->trigger();
  Dialogs.MessageAnswers = {TModalResult::No, TModalResult::No, TModalResult::No};  // textured mode offers
  TextureSettingsTile("500");
  ASSERT_FLOAT_EQ(Form->GetProjectSettings().TileSize, 500);
  {
    SCOPED_TRACE("tile size 500");
    ExpectAboveTheMap();
    EXPECT_GE(LowerHalf(), 0.8);
  }
  EXPECT_FALSE(Form->TerrainSaved());

  ASSERT_TRUE(Form->SaveProject(Dir.File("hills.kpj")));
  Settings([](THeightMapEditorSettingsForm& form) {
    form.UndoLevels->selectAll();
    QTest::keyClicks(form.UndoLevels, "12");
  });
  EXPECT_TRUE(Form->TerrainSaved()) << "the program's own settings are no change of the document";
  Settings([&](THeightMapEditorSettingsForm& form) { form.HeightScale1->SetValue(10 * scale); });
  ASSERT_FLOAT_EQ(Form->GetProjectSettings().HeightScale, 10 * scale);
  {
    SCOPED_TRACE("ten times the height scale");
    ExpectAboveTheMap();
    EXPECT_GE(LowerHalf(), 0.8);
  }
  EXPECT_FALSE(Form->TerrainSaved()) << "the height scale is the document's";

  TextureSettingsTile("0");
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().TileSize, 1);
  EXPECT_FLOAT_EQ(Form->GetCurrentHeightMapLayer()->TileSize, 1);
  EXPECT_FLOAT_EQ(Form->GetTerrain()->GetSizeX(), 1);
  ExpectAboveTheNearestGround();
}

// A viewpoint stored before the tile size changed stands far off the smaller map: Go to Viewpoint
// aims the camera at the map again, on the whole map as in windowed editing; a map narrower than
// Reset View stands high is framed whole in the middle of the view, however small.
TEST_F(CameraPresets, AViewpointStoredBeforeAChangeOfTileSizeSeesTheMap) {
  struct TCase {
    const char* Tile;
    double Middle;     // the least share of terrain in the middle fifth of the view
    double LowerHalf;  // and in its lower half
  };
  for (const TCase& c : {TCase{"500", 0.5, 0.8}, TCase{"250", 0.5, 0.15},
                         // Hills some 100 metres high on ground a few metres across: a needle.
                         TCase{"10", 0.1, 0.005}, TCase{"0", 0.01, 0.0008}}) {
    SCOPED_TRACE(testing::Message() << "tile size " << c.Tile);
    UseMap(Hills(300, 129, Form->GetHeightMap()->HeightScale));
    Form->Action("ResetViewAction")->trigger();
    Form->Action("SetView1Action")->trigger();
    Dialogs.MessageAnswers = {TModalResult::No, TModalResult::No, TModalResult::No};  // textured mode offers
    TextureSettingsTile(c.Tile);
    Form->Action("View1Action")->trigger();
    ExpectAboveTheNearestGround();
    EXPECT_GE(TerrainInMiddle(Frame(), true), c.Middle);
    EXPECT_GE(LowerHalf(), c.LowerHalf);
  }
}

// A recalled view is kept when the camera sees the ground from above, however close; it is aimed
// again when the eye stands inside a hill as drawn: over the floor at its own place, but under a
// ridge rising a step away.
TEST_F(CameraPresets, ACameraInsideAHillAsDrawnIsAimedAgain) {
  const float scale = Form->GetHeightMap()->HeightScale;
  auto ridge = std::make_unique<TTerrainHeightMap>(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ridge->SetValue(x, y, int16_t(x < 128 ? 3000 : 8000));
  ridge->SetExtents(4000, 4000, scale);
  UseMap(std::move(ridge));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TKorTerrain& terrain = *Form->GetTerrain();
  const float cell = terrain.GetSizeX() / 255, foot = 127 * cell - 1;
  struct TCase {
    const char* Name;
    float Up, Pitch;  // above the floor at the ridge's foot; looking towards the ridge, down
    bool Kept;
  };
  for (const TCase& c : {TCase{"two metres over the floor, the ridge a step away", 2, 0.1f, false},
                         TCase{"high over the ridge looking down", 400, 0.9f, true},
                         TCase{"three metres over the floor looking down at it", 3, 1.4f, true}}) {
    SCOPED_TRACE(c.Name);
    TVector3d eye(foot - (c.Kept && c.Up < 10 ? 4 * cell : 0), 0, 2000);
    eye.y = terrain.GetHeightAt(eye) + c.Up;
    camera.SetPosition(eye);
    camera.SetRotation(TVector3d(1.5707963f, c.Pitch, 0));
    Form->Action("SetView1Action")->trigger();
    Form->Action("NorthAction")->trigger();
    Form->Action("View1Action")->trigger();
    const TVector3d at = camera.GetPosition();
    if (c.Kept) {
      EXPECT_NEAR(at.x, eye.x, 0.01f);
      EXPECT_NEAR(at.y, eye.y, 0.01f);
    } else {
      EXPECT_GT((at - eye).Length(), 100.0f);
      EXPECT_GE(LowerHalf(), 0.5);
    }
  }
}

// Windowed editing draws the window magnified (a plateau 80 metres high stands 2.5 km high for a
// 32-cell window of a 1024 map): "Keep above the ground" and "Keep a fixed height above the
// ground" keep the camera above that ground through Up, Shift+Up and the wheel over the 3D view,
// the fixed height exactly, as they do on the whole map.
TEST_F(CameraPresets, CameraHeightModesKeepAboveTheDrawnGround) {
  const float scale = Form->GetHeightMap()->HeightScale;
  auto plateau = Hills(1024, 1024, scale);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) plateau->SetValue(x, y, plateau->GetValue(x, y) + 2000);
  UseMap(std::move(plateau));
  QWidget* canvas = Form->Canvas3d();
  canvas->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->hasFocus(); }, kMustComeMs));
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  PointAt(canvas->mapToGlobal(middle));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TKorTerrain& terrain = *Form->GetTerrain();
  THeightMapEditorSettings& record = Form->GetProjectSettings();
  record.FixedCameraHeight = 20;
  const std::function<void()> moves[] = {
      [&] { QTest::keyClick(canvas, Qt::Key_Up); },
      [&] { QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier); },
      [&] {
        QWheelEvent wheel(middle, canvas->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
      }};
  for (bool windowed : {false, true}) {
    if (windowed) {
      auto* size = Form->findChild<QComboBox*>("WindowSize");
      size->setCurrentIndex(0);  // 32x32
      emit size->activated(0);
      Form->findChild<QToolButton*>("WindowMode")->click();
      ASSERT_TRUE(Form->IsWindowed());
    }
    for (uint8_t mode : {1, 2}) {
      record.CameraHeightMode = mode;
      // Low over the middle of the ground drawn, looking steeply down into it.
      const TBoundingBox box = terrain.GetBounds();
      TVector3d start = box.Centre();
      start.y = terrain.GetHeightAt(start) + 30;
      camera.SetPosition(start);
      camera.SetRotation(TVector3d(0.3f, 1.2f, 0));
      for (int step = 0; step < 9; ++step) {
        moves[step % 3]();
        const TVector3d eye = camera.GetPosition();
        const float ground = terrain.GetHeightAt(eye);
        SCOPED_TRACE(testing::Message() << (windowed ? "windowed" : "whole map") << ", mode " << int(mode)
                                        << ", move " << step << ", ground " << ground << ", camera at " << eye.y);
        if (mode == 2)
          EXPECT_NEAR(eye.y, ground + 25, 0.05f);
        else
          EXPECT_GT(eye.y, ground);
      }
    }
  }
}

// A viewpoint set on the whole map comes back in the window's frame while windowed: the same place
// over the same ground, drawn magnified; one outside the window gives the window's own view, as
// entering it does. One set while windowed is kept in the whole map's frame.
TEST_F(CameraPresets, ViewpointsComeBackInTheWindowsFrame) {
  const float scale = Form->GetHeightMap()->HeightScale;
  UseMap(Hills(1024, 1024, scale));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const TKorTerrain& terrain = *Form->GetTerrain();
  // Over the middle of the first 32-cell window, looking down at it; and over the map's far corner.
  const float cell = Form->GetHeightMap()->CellSize();
  TVector3d inWindow(16 * cell, 0, 16 * cell);
  inWindow.y = terrain.GetHeightAt(inWindow) + 20;
  camera.SetPosition(inWindow);
  camera.SetRotation(TVector3d(0.5f, 0.9f, 0));
  const TVector3d direction = camera.GetViewDirection();
  Form->Action("SetView1Action")->trigger();
  camera.SetPosition(TVector3d(900 * cell, 400, 900 * cell));
  Form->Action("SetView2Action")->trigger();
  // The whole map's Reset View, from beyond its edge.
  Form->Action("ResetViewAction")->trigger();
  Form->Action("SetView4Action")->trigger();

  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(0);  // 32x32
  emit size->activated(0);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  const float s = terrain.DisplayScale;
  ASSERT_FLOAT_EQ(s, 32.0f);
  Form->Action("View1Action")->trigger();
  const TVector3d eye = camera.GetPosition();
  EXPECT_NEAR(eye.x, inWindow.x * s, 0.01f * s);
  EXPECT_NEAR(eye.y, inWindow.y * s, 0.01f * s);
  EXPECT_NEAR(eye.z, inWindow.z * s, 0.01f * s);
  EXPECT_NEAR(camera.GetViewDirection().y, direction.y, 1e-4f);
  ExpectAboveTheMap();
  EXPECT_GE(TerrainInMiddle(Frame(), true), 0.5);

  Form->Action("View2Action")->trigger();
  {
    SCOPED_TRACE("a viewpoint outside the window");
    ExpectAboveTheMap();
    EXPECT_GE(LowerHalf(), 0.5);
  }
  {
    // Set on the whole map from beyond its edge, it stands off the window: aimed as Reset View does.
    SCOPED_TRACE("a viewpoint beyond the whole map's edge");
    Form->Action("View4Action")->trigger();
    const TVector3d recalled = camera.GetPosition();
    Form->Action("ResetViewAction")->trigger();
    EXPECT_NEAR(recalled.x, camera.GetPosition().x, 1e-3f * s);
    EXPECT_NEAR(recalled.y, camera.GetPosition().y, 1e-3f * s);
    EXPECT_NEAR(recalled.z, camera.GetPosition().z, 1e-3f * s);
    EXPECT_GE(LowerHalf(), 0.5);
  }

  // Set while windowed, recalled on the whole map: the same place over the same ground.
  Form->Action("View1Action")->trigger();
  Form->Action("SetView3Action")->trigger();
  const TVector3d stored = Form->GetProjectSettings().Viewports[2]->Position;
  EXPECT_NEAR(stored.x, inWindow.x, 0.01f);
  EXPECT_NEAR(stored.y, inWindow.y, 0.01f);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_FALSE(Form->IsWindowed());
  Form->Action("View3Action")->trigger();
  EXPECT_NEAR(camera.GetPosition().x, inWindow.x, 0.01f);
  EXPECT_NEAR(camera.GetPosition().y, inWindow.y, 0.01f);
  EXPECT_NEAR(camera.GetPosition().z, inWindow.z, 0.01f);
}

// --- After every command that moves the camera or changes what is drawn, the camera sees the map.

// The ground in any drawing of it: the green texture, or the white of a map without one, lit; not
// the black background and not the magenta marker of the far object.
bool IsGround(const QColor& c) { return IsTerrain(c, true) || IsTerrain(c, false); }

enum class TScenario { NoObjects, FarObject, WindowAtCorner };
const char* ScenarioName(TScenario s) {
  return s == TScenario::NoObjects ? "a map without objects"
         : s == TScenario::FarObject ? "a map with one object far off its ground"
                                     : "windowed editing with the window at a corner";
}

// The tree's Goto insert on a 20 metre marker at (X, Z) of the whole map's space, its middle
// `Above` metres over the ground there; in windowed editing the window first at the map's first
// corner where asked. What the program says, when the insert cannot be seen over the ground.
struct TGotoInsert {
  const char* Name;
  float X, Z, Above;
  bool WindowAtFirstCorner;
  const char* Says;
};
std::vector<TGotoInsert> GotoInserts() {
  const char* under = "lies under the ground, where it cannot be seen: the camera looks at the ground over it.";
  return {{"GotoInsert", 300, 300, 10, false, nullptr},
          // Past the last sample of the drawn ground, at its corner and its side.
          {"GotoInsertAtMapCorner", 3995, 3995, 10, false, nullptr},
          {"GotoInsertAtMapSide", 3995, 2000, 10, false, nullptr},
          // In the window's last column and row, where its ground is not drawn.
          {"GotoInsertInWindowsLastCell", 490, 490, 10, true, nullptr},
          {"GotoInsertUnderGround", 300, 300, -150, false, under},
          {"GotoInsertDeepUnderGround", 2000, 2000, -3000, false, under},
          {"GotoInsertHighAbove", 2000, 2000, 9000, false,
           "stands too far above the ground to be seen together with it: the camera stays where it is."}};
}

// A command as the table lists it: the action's name in the program's command table, or a command
// reached elsewhere (the project tree, the overview bar).
struct TCameraCommand {
  std::string Name;
  int Tag = 0;  // the viewpoint's index for Go to Viewpoint
};

// The View 3d menu's camera commands from the command table (the presets and Go to Viewpoint), the
// table's commands that change the ground (by name, each checked present there), and the commands
// of the tree and the overview bar.
std::vector<TCameraCommand> CameraCommands() {
  std::vector<TCameraCommand> commands;
  for (const TActionEntry& e : MainActionEntries()) {
    const std::string menu = e.Menu;
    if (menu.rfind("View 3d", 0) == 0 && !e.Checkable && menu != "View 3d/Set Viewpoint") commands.push_back({e.Name, e.Tag});
  }
  for (const char* name : {"SettingsAction", "EditTextureSettingsAction", "NewAction", "OpenAction", "ResizeAction",
                           "ImportAction"})
    commands.push_back({name});
  for (const char* name : {"LayerSwitch", "WindowedOn", "WindowedOff", "WindowMoved", "WindowResized",
                           "WindowedOffAfterTile40000"})
    commands.push_back({name});
  for (const TGotoInsert& g : GotoInserts()) commands.push_back({g.Name});
  return commands;
}

void PrintTo(const TCameraCommand& command, std::ostream* out) { *out << command.Name; }

class CameraAfterCommand : public CameraPresets, public testing::WithParamInterface<TCameraCommand> {
protected:
  static const TGotoInsert* FindGotoInsert(const std::string& name) {
    static const std::vector<TGotoInsert> all = GotoInserts();
    for (const TGotoInsert& g : all)
      if (name == g.Name) return &g;
    return nullptr;
  }
  // The share of the whole frame that shows the magenta marker.
  double MarkerShare() {
    const QImage frame = Frame();
    int marker = 0, all = 0;
    for (int y = 0; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2, ++all) {
        const QColor c = frame.pixelColor(x, y);
        marker += c.red() > c.green() + 40 && c.blue() > c.green() + 40;
      }
    return all ? double(marker) / all : 0.0;
  }
  // The share of the whole frame that shows ground.
  double GroundShare() {
    const QImage frame = Frame();
    int ground = 0, all = 0;
    for (int y = 0; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2, ++all) ground += IsGround(frame.pixelColor(x, y));
    return all ? double(ground) / all : 0.0;
  }
  // A window of its own for each scenario, as the program starts.
  void FreshWindow() {
    Form.reset();
    Dialogs.Messages.clear();
    EditorFixture::SetUp();
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  }
  void EnterWindow(const TAreaRect& rect) {
    auto* size = Form->findChild<QComboBox*>("WindowSize");
    size->setCurrentIndex(0);  // 32x32
    emit size->activated(0);
    if (!Form->IsWindowed()) Form->findChild<QToolButton*>("WindowMode")->click();
    ASSERT_TRUE(Form->IsWindowed());
    MoveWindow(rect);
  }
  void MoveWindow(const TAreaRect& rect) {
    auto move = std::make_unique<TChangeWindowUndo>(Form.get(), Form->GetEditWindowRect(), true, rect, true);
    move->Redo();
    Form->PushUndo(move.release());
    ASSERT_EQ(Form->GetEditWindowRect(), rect);
  }
  void LeaveWindow() {
    if (Form->IsWindowed()) Form->findChild<QToolButton*>("WindowMode")->click();
    ASSERT_FALSE(Form->IsWindowed());
  }
  // A 20 metre magenta marker placed at a point of the whole map's space, its middle `above` metres
  // over the hills' ground there (sea level off the map).
  TKorMeshInsert* AddMarker(const char* name, float x, float z, float above = 10) {
    const float cell = 4000.0f / 257;
    const int cx = int(x / cell), cz = int(z / cell);
    const bool onMap = cx >= 0 && cx < 257 && cz >= 0 && cz < 257;
    const float ground = onMap ? float(HillValue(cx, cz) / kLower) * Form->GetProjectSettings().HeightScale : 0.0f;
    TKorvalenWorld& world = *Form->GetWorld();
    auto* marker = new TKorMarker(&world);
    marker->SetName(TSimpleString(name));
    marker->SetShape(MarkerCube, 20);
    marker->SetColour({1, 0, 1, 1});
    auto* insert = new TKorMeshInsert(&world, marker);
    insert->SetName(TSimpleString(name));
    TMatrix at;
    at.SetIdentity();
    at.Translate(x, ground + above, z);
    insert->SetLocalMatrix(at);
    Form->GetTerrain()->AddInsert(insert);
    return insert;
  }
  void SettingsTile(float tile) {
    Settings([tile](THeightMapEditorSettingsForm& form) { form.TileSize1->SetValue(tile); });
    ASSERT_FLOAT_EQ(Form->GetProjectSettings().TileSize, tile);
  }
  // Looking out past the map's far corner from inside it, down just so far that the ground is a
  // sliver at the bottom of the view. The share of the view it fills.
  double LookPastTheCorner() {
    const TBoundingBox box = Form->GetTerrain()->GetBounds();
    TVector3d eye(box.Max.x - 0.05f * box.SizeX(), 0, box.Max.z - 0.05f * box.SizeZ());
    eye.y = Form->GetTerrain()->GetHeightAt(eye) + 0.03f * box.SizeX();
    TCamera& camera = *Form->GetWorld()->GetCamera();
    camera.SetPosition(eye);
    double share = 0;
    for (float pitch = -0.3f; pitch < 1.0f && share < 0.02; pitch += 0.05f) {
      camera.SetRotation(TVector3d(2.3561945f, pitch, 0));  // along +x +z
      share = GroundShare();
    }
    return share;
  }

  // The map and the camera of the scenario, before the command: a 257 x 257 map of gentle hills on
  // a tile of 4 km (some 50 metres high), textured green, its water not drawn, seen from Reset View.
  static constexpr int kLower = 4;
  void StartScenario(TScenario scenario) {
    if (Form->Action("WaterAction")->isChecked()) Form->Action("WaterAction")->trigger();
    if (Form->Action("CompassAction")->isChecked()) Form->Action("CompassAction")->trigger();
    ASSERT_FLOAT_EQ(Form->GetProjectSettings().TileSize, 4000);
    UseMap(Hills(257, 257, Form->GetHeightMap()->HeightScale, kLower));
    if (scenario == TScenario::FarObject) Far = AddMarker("Far", 6000, 6000);
    Form->Action("ResetViewAction")->trigger();
    if (scenario == TScenario::WindowAtCorner) EnterWindow(TAreaRect(225, 225, 257, 257));
  }
  // What must be made before the scenario starts: a project of another shape to open, a layer of
  // another size to switch to.
  void BeforeScenario(const std::string& command) {
    if (command == "OpenAction") {
      UseMap(Hills(300, 129, Form->GetHeightMap()->HeightScale));
      ASSERT_TRUE(Form->SaveProject(Dir.File("long.kpj")));
    } else if (command == "LayerSwitch") {
      // A 65 x 65 mask layer of 250 metres, made while the main layer is edited.
      Form->AddEmptyMaskLayer();
      THeightMapLayer* main = Form->GetProjectSettings().Layers.GetLayer(0);
      Form->SwitchToHeightMapLayer(main);
      Mask = Form->GetProjectSettings().Layers.GetLayer(1);
      Mask->SetMask(*Hills(65, 65, Form->GetHeightMap()->HeightScale));
      Mask->SetTileSize(250);
    }
  }
  void Run(const TCameraCommand& command, TScenario scenario) {
    const std::string& name = command.Name;
    const bool windowed = scenario == TScenario::WindowAtCorner;
    const TActionEntry* entry = nullptr;
    for (const TActionEntry& e : MainActionEntries())
      if (name == e.Name) entry = &e;
    if (entry && std::string(entry->Menu) == "View 3d/Go to Viewpoint") {
      // A viewpoint that sees a sliver of the ground, kept and brought back.
      const double sliver = LookPastTheCorner();
      ASSERT_GT(sliver, 0.0) << "the viewpoint sees some ground";
      ASSERT_LT(sliver, kGroundShareSeen) << "the viewpoint sees a sliver";
      Form->Action(("SetView" + std::to_string(command.Tag + 1) + "Action").c_str())->trigger();
      Form->Action(entry->Name)->trigger();
    } else if (name == "SettingsAction") {
      SettingsTile(250);
    } else if (name == "EditTextureSettingsAction") {
      Dialogs.MessageAnswers = {TModalResult::No, TModalResult::No, TModalResult::No};  // textured mode offers
      TextureSettingsTile("250");
    } else if (name == "NewAction") {
      Dialogs.MessageAnswers = {TModalResult::No};
      AnswerNewWithCustomSize(300, 129, true);
      Form->Action("NewAction")->trigger();
      ASSERT_EQ(Form->GetHeightMap()->GetHeight(), 129);
    } else if (name == "OpenAction") {
      Dialogs.MessageAnswers = {TModalResult::No};
      Dialogs.FileAnswers.push_back(Dir.File("long.kpj"));
      Form->Action("OpenAction")->trigger();
      ASSERT_EQ(Form->GetHeightMap()->GetHeight(), 129);
    } else if (name == "ResizeAction") {
      // Refused while windowed editing is on.
      if (!windowed) {
        Dialogs.ModalAnswers.push_back([](QObject& w) {
          auto& f = static_cast<THeightmapResizeForm&>(w);
          f.UseCustomSize->click();
          f.AspectBtn->SetDown(false);
          f.AspectBtn->setChecked(false);
          f.CustomX->SetValue(257);
          f.CustomY->SetValue(65);
          f.OkButton->click();
          return f.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
        });
      }
      Form->Action("ResizeAction")->trigger();
      if (!windowed) {
        ASSERT_EQ(Form->GetHeightMap()->GetHeight(), 65);
      }
    } else if (name == "ImportAction") {
      // 32 x 32 signed 16-bit samples in place of the map: a ridge rising over the camera.
      const float scale = Form->GetProjectSettings().HeightScale;
      std::vector<unsigned char> bytes;
      for (int i = 0; i < 32 * 32; ++i) {
        const int16_t v = int16_t(std::min(32000.0f, 1000 + 1000.0f / scale * float(i % 32) / 31));
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
      }
      WriteFileBytes(Dir.File("ridge.raw"), bytes);
      Dialogs.FileAnswers.push_back(Dir.File("ridge.raw"));
      Dialogs.ModalAnswers.push_back([](QObject& w) {
        auto& f = static_cast<TRawImporterForm&>(w);
        f.RawChageFilename->click();
        f.RawWidth->setCurrentText("32");
        f.RawTypes->setCurrentIndex(2);
        f.MethodCombo->setCurrentIndex(0);  // Replace
        f.OkButtonClick();
        return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
      });
      Form->Action("ImportAction")->trigger();
      ASSERT_EQ(Form->GetHeightMap()->GetHeight(), 32);
    } else if (name == "LayerSwitch") {
      Form->SwitchToHeightMapLayer(Mask);
      ASSERT_EQ(Form->GetCurrentHeightMapLayer(), Mask);
    } else if (name == "WindowedOn") {
      LeaveWindow();
      EnterWindow(TAreaRect(225, 225, 257, 257));
    } else if (name == "WindowedOff") {
      if (!windowed) EnterWindow(TAreaRect(225, 225, 257, 257));
      LeaveWindow();
    } else if (name == "WindowMoved") {
      if (!windowed) EnterWindow(TAreaRect(225, 225, 257, 257));
      MoveWindow(TAreaRect(0, 0, 32, 32));
    } else if (name == "WindowResized") {
      if (!windowed) EnterWindow(TAreaRect(225, 225, 257, 257));
      auto* size = Form->findChild<QComboBox*>("WindowSize");
      size->setCurrentIndex(3);  // 256x256
      emit size->activated(3);
      ASSERT_EQ(Form->GetEditWindowRect().Width(), 256);
    } else if (name == "WindowedOffAfterTile40000") {
      if (!windowed) EnterWindow(TAreaRect(225, 225, 257, 257));
      SettingsTile(40000);
      LeaveWindow();
    } else if (const TGotoInsert* g = FindGotoInsert(name)) {
      // Near the map's first corner, the insert is outside the window at the far corner. The far
      // object cannot be shown over ground: the program says so and the camera stays.
      if (windowed && g->WindowAtFirstCorner) MoveWindow(TAreaRect(0, 0, 32, 32));
      TInsert* insert = Far && name == "GotoInsert" ? Far : AddMarker(g->Name, g->X, g->Z, g->Above);
      const std::string says = insert == Far ? "stands outside the map, where no ground is drawn: move it onto the "
                                               "map to see it there."
                               : g->Says     ? g->Says
                                             : "";
      const size_t messages = Dialogs.Messages.size();
      Form->LookAtInsert(insert);
      if (!says.empty()) {
        ASSERT_EQ(Dialogs.Messages.size(), messages + 1);
        EXPECT_EQ(LastMessage(), "The insert \"" + insert->GetName().str() + "\" " + says);
      } else {
        EXPECT_EQ(Dialogs.Messages.size(), messages);
        // Framed: the insert fills a share of the view, not a speck, over the ground: nearly half
        // the view is ground even for an insert past the ground's corner, which has the background
        // on two sides of it from any look inwards.
        const double seen = MarkerShare(), ground = GroundShare();
        EXPECT_GE(seen, 0.01) << "the insert fills " << seen << " of the view";
        EXPECT_GE(ground, 0.45) << "the ground fills " << ground << " of the view";
        if (windowed) {
          // The window moved so that the insert's cell lies over its drawn ground (or as near as
          // the map's last cells let it, at the map's far edge).
          const float cell = 4000.0f / 257;
          const int cx = int(g->X / cell), cz = int(g->Z / cell);
          const TAreaRect r = Form->GetEditWindowRect();
          EXPECT_TRUE(r.Left <= cx && (cx < r.Right - 1 || r.Right == 257)) << "the window moved to the insert";
          EXPECT_TRUE(r.Top <= cz && (cz < r.Bottom - 1 || r.Bottom == 257)) << "the window moved to the insert";
        }
      }
    } else {
      Form->Action(name.c_str())->trigger();
    }
  }

  TKorMeshInsert* Far = nullptr;
  THeightMapLayer* Mask = nullptr;
};

TEST_P(CameraAfterCommand, LeavesACameraThatSeesTheMap) {
  const TCameraCommand& command = GetParam();
  for (TScenario scenario : {TScenario::NoObjects, TScenario::FarObject, TScenario::WindowAtCorner}) {
    SCOPED_TRACE(ScenarioName(scenario));
    if (scenario != TScenario::NoObjects) FreshWindow();
    Far = nullptr;
    Mask = nullptr;
    BeforeScenario(command.Name);
    StartScenario(scenario);
    Run(command, scenario);
    const double share = GroundShare();
    EXPECT_GE(share, kGroundShareSeen) << command.Name << ": the ground fills " << share << " of the view";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CameraAfterCommand, testing::ValuesIn(CameraCommands()),
                         [](const testing::TestParamInfo<TCameraCommand>& info) { return info.param.Name; });

}  // namespace
