// The optimise path of the mesh export: the progress window run with events processed (so a
// scripted click reaches "Abort" or "Continue" in the phase it aims at), the preview's counts and
// controls, its frames read back, and the tiles it exports at a chosen vertex count.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../export/ExportTestSupport.h"
#include "components/NumberEdit.h"
#include "engine/Camera.h"
#include "engine/World.h"
#include "engine/views/WorldCanvasComponent.h"
#include "export/KorLodTerrain.h"
#include "export/TileLodSubMesh.h"
#include "export/progmesh/ProgressiveMesher.h"
#include "export/ui/MeshExportForm.h"
#include "export/ui/MeshOptimiseForm.h"
#include "export/ui/OptimiseProgressForm.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "project/HeightMapEditorSettings.h"
#include "ui/Product.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

namespace {

std::string FormKey(const char* form) {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\" + form;
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey("MeshExportForm"));
  reg.DeleteKey(FormKey("MeshOptimiseForm"));
}

void StoreBool(const char* form, const char* name, bool value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(form), true));
  reg.WriteBool(name, value);
}

bool HasStored(const char* form, const char* name) {
  TRegistry reg;
  int32_t v = 0;
  return reg.OpenKey(FormKey(form), false) && reg.ReadInteger(name, v);
}

size_t FilesIn(const std::filesystem::path& folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Rolling ground: every collapse has its own cost, so the reduction runs through many steps.
std::unique_ptr<TTerrainHeightMap> MakeHills(int w, int h) {
  auto map = std::make_unique<TTerrainHeightMap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      map->SetValue(x, y, int16_t(400 * std::sin(x * 0.37) * std::cos(y * 0.29) + 3 * x + 5 * y));
  map->SetExtents(float(w) * 10, float(h) * 10, 0.05f);
  return map;
}

std::unique_ptr<TTerrainHeightMap> MakeFlat(int w, int h) {
  auto map = std::make_unique<TTerrainHeightMap>(w, h);
  map->SetExtents(float(w) * 10, float(h) * 10, 0.05f);
  return map;
}

// The four quarters of the picture in four colours (stored as 0xAABBGGRR).
constexpr uint32_t kQuarter[2][2] = {{0xFF2828C8u, 0xFF28C828u}, {0xFFC82828u, 0xFF28C8C8u}};
std::unique_ptr<TBitmap32> MakeQuarters(int side) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) b->SetPixelWord(x, y, kQuarter[y * 2 / side][x * 2 / side]);
  return b;
}
QColor QuarterColour(int qx, int qy) {
  const uint32_t c = kQuarter[qy][qx];
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}
bool Lit(const QColor& c) { return c.red() + c.green() + c.blue() > 60; }

// Runs the progress window as the dialog service would, with `onEvents` called every time the
// run lets pending events through.
TModalResult RunProgress(TOptimiseProgressForm& form, const std::function<void(TOptimiseProgressForm&)>& onEvents) {
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] { onEvents(form); });
  tick.start();
  form.Timer1Timer();
  tick.stop();
  return TModalResult(form.result());
}

struct TSample {
  bool Initialising, VerticesShown, ContinueOn;
  int Bar;
  int Left;
};

TMeshOptimiseForm::TExportChoice Start(const std::string& folder) {
  TMeshOptimiseForm::TExportChoice c;
  c.Name = "lod";
  c.Folder = folder;
  c.TextureX = c.TextureY = 16;
  return c;
}

}  // namespace

TEST(OptimiseProgress, ShowsInitialisingThenVerticesLeftFallingAsTheBarRises) {
  TTempDir dir;
  auto map = MakeHills(64, 64);
  TExportSettings s;
  s.TilesX = s.TilesY = 2;
  s.SamplesX = s.SamplesY = 16;
  auto exporter = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
  TOptimiseProgressForm form(nullptr, *exporter);
  EXPECT_EQ(form.windowTitle(), "Optimise Progress");
  EXPECT_EQ(form.Initialising->text(), "Initialising...");
  EXPECT_EQ(form.VerticesLabel->text(), "Vertices left");
  EXPECT_EQ(form.CancelButton->text(), "Abort");
  EXPECT_EQ(form.ContinueButton->text(), "Continue");
  EXPECT_FALSE(form.Initialising->isHidden());
  EXPECT_TRUE(form.VerticesLabel->isHidden());
  EXPECT_TRUE(form.Vertices->isHidden());
  EXPECT_FALSE(form.ContinueButton->isEnabled());
  EXPECT_EQ(form.Vertices->text(), "1089");
  EXPECT_EQ(form.ProgressBar->minimum(), 0);
  EXPECT_EQ(form.ProgressBar->maximum(), 100);
  EXPECT_TRUE(form.Timer1.isSingleShot());
  EXPECT_EQ(form.Timer1.interval(), 100);

  std::vector<TSample> seen;
  const TModalResult result = RunProgress(form, [&](TOptimiseProgressForm& f) {
    seen.push_back({!f.Initialising->isHidden(), !f.Vertices->isHidden(), f.ContinueButton->isEnabled(),
                    f.ProgressBar->value(), f.Vertices->text().toInt()});
  });
  EXPECT_EQ(result, TModalResult::OK);
  ASSERT_TRUE(exporter->HasProgressiveOrder());
  ASSERT_GT(seen.size(), 10u);
  // The setup phase: "Initialising..." alone, nothing to continue from yet.
  EXPECT_TRUE(seen.front().Initialising);
  EXPECT_FALSE(seen.front().VerticesShown);
  EXPECT_FALSE(seen.front().ContinueOn);
  int reduction = 0;
  const TSample* last = nullptr;
  for (const TSample& t : seen) {
    if (!t.VerticesShown) continue;
    ++reduction;
    EXPECT_FALSE(t.Initialising);
    EXPECT_TRUE(t.ContinueOn);
    if (last) {
      EXPECT_LE(t.Left, last->Left);
      EXPECT_GE(t.Bar, last->Bar);
    }
    // The bar is the share of the vertices gone.
    EXPECT_EQ(t.Bar, 100 - t.Left * 100 / 1089);
    last = &t;
  }
  ASSERT_GT(reduction, 20);
  EXPECT_LT(last->Left, 1089 / 2);
  EXPECT_GT(last->Bar, 50);
}

// "Abort" before the run, while the grid and first costs are built, and during the reduction:
// Cancel each time, and the exporter keeps no reduction.
TEST(OptimiseProgress, AbortEndsWithCancelInEveryPhase) {
  enum Phase { BeforeRun, Setup, Reduction };
  for (Phase phase : {BeforeRun, Setup, Reduction}) {
    SCOPED_TRACE(int(phase));
    TTempDir dir;
    auto map = MakeHills(64, 64);
    TExportSettings s;
    s.TilesX = s.TilesY = 2;
    s.SamplesX = s.SamplesY = 16;
    auto exporter = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
    TOptimiseProgressForm form(nullptr, *exporter);
    if (phase == BeforeRun) form.CancelButton->click();
    bool pressedInPhase = phase == BeforeRun;
    const TModalResult result = RunProgress(form, [&](TOptimiseProgressForm& f) {
      if (f.Aborted()) return;
      const bool reducing = f.ContinueButton->isEnabled();
      if ((phase == Setup && !reducing) || (phase == Reduction && reducing)) {
        pressedInPhase = true;
        f.CancelButton->click();
      }
    });
    EXPECT_TRUE(pressedInPhase);
    EXPECT_EQ(result, TModalResult::Cancel);
    EXPECT_TRUE(form.Aborted());
    EXPECT_TRUE(form.Failure().empty());
    EXPECT_FALSE(exporter->HasProgressiveOrder());
    EXPECT_EQ(exporter->GetMesher(), nullptr);
  }
}

// "Continue" stops the reduction where it is: the preview's lowest count is the count reached.
TEST(OptimiseProgress, ContinueEndsWithOkAndTheCountReachedIsThePreviewsMinimum) {
  TTempDir dir;
  auto map = MakeHills(64, 64);
  TExportSettings s;
  s.TilesX = s.TilesY = 2;
  s.SamplesX = s.SamplesY = 16;
  auto exporter = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
  TOptimiseProgressForm form(nullptr, *exporter);
  int leftWhenPressed = -1;
  const TModalResult result = RunProgress(form, [&](TOptimiseProgressForm& f) {
    if (leftWhenPressed < 0 && f.ContinueButton->isEnabled() && f.Vertices->text().toInt() < 900) {
      leftWhenPressed = f.Vertices->text().toInt();
      f.ContinueButton->click();
    }
  });
  EXPECT_EQ(result, TModalResult::OK);
  ASSERT_GT(leftWhenPressed, 0);
  ASSERT_NE(exporter->GetMesher(), nullptr);
  const int32_t left = exporter->GetMesher()->MinimumVertices();
  // The click lands between two updates ten steps apart.
  EXPECT_LE(left, leftWhenPressed);
  EXPECT_GE(left, leftWhenPressed - TOptimiseProgressForm::kReductionStepsPerUpdate);
  TMeshOptimiseForm preview(nullptr, *exporter, nullptr, nullptr, Start(dir.Path().string()));
  EXPECT_EQ(preview.GetMinimumVertices(), std::max(left, exporter->GetMesher()->CleanVertexCount()));
  EXPECT_EQ(preview.NumberVerts->GetMin(), preview.GetMinimumVertices());
}

namespace {

class OptimisePreview : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  // A progressive exporter over `map` of the given tiles and samples.
  std::unique_ptr<TTerrainXFileExporter> Reduced(TTerrainHeightMap& map, const TBitmap32* texture, int tiles,
                                                 int samplesX, int samplesY, uint8_t meshType) {
    TExportSettings s;
    s.TilesX = s.TilesY = tiles;
    s.SamplesX = samplesX;
    s.SamplesY = samplesY;
    s.MeshType = meshType;
    auto exporter = MakeExporter(map, texture, Dir.Path().string(), "t", s);
    EXPECT_TRUE(exporter->BuildProgressiveMeshes());
    return exporter;
  }
  TTempDir Dir;
};

}  // namespace

// 4000 vertices in all: the count starts at a tenth; the slider runs from the lowest count to the
// full one and follows the count typed.
TEST_F(OptimisePreview, CountStartsAtATenthAndTheSliderSpansLowestToFull) {
  auto map = MakeRampMap(64, 64, 640, 640);
  auto exporter = Reduced(*map, nullptr, 1, 79, 49, emtXFile);
  ASSERT_EQ(exporter->GetVertexCount(), 4000);
  TMeshOptimiseForm form(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
  const int32_t lowest = form.GetMinimumVertices();
  ASSERT_EQ(lowest, exporter->GetMesher()->CleanVertexCount());
  ASSERT_LT(lowest, 400);
  EXPECT_EQ(form.windowTitle(), "Optimise Mesh");
  EXPECT_EQ(form.NumberVerts->GetIntValue(), 400);
  EXPECT_EQ(form.NumberVerts->GetMin(), lowest);
  EXPECT_EQ(form.NumberVerts->GetMax(), 4000);
  EXPECT_EQ(form.GetTerrain().GetTileSubMesh()->GetVertexCount(), 400);
  EXPECT_EQ(form.TrackBar1->value(), (400 - lowest) * 100 / (4000 - lowest));
  const struct {
    int Position, Count;
  } slider[] = {{0, lowest}, {100, 4000}, {50, int(50 * 0.01 * (4000 - lowest) + lowest)}};
  for (const auto& r : slider) {
    form.TrackBar1->setValue(r.Position);
    EXPECT_EQ(form.NumberVerts->GetIntValue(), r.Count) << r.Position;
    EXPECT_EQ(form.GetTerrain().GetTileSubMesh()->GetVertexCount(), r.Count) << r.Position;
    EXPECT_EQ(form.TrackBar1->value(), r.Position);
  }
  form.NumberVerts->SetIntValue(lowest);
  EXPECT_EQ(form.TrackBar1->value(), 0);
  form.NumberVerts->SetIntValue(4000);
  EXPECT_EQ(form.TrackBar1->value(), 100);
  // A count below the lowest is drawn at the lowest.
  form.NumberVerts->SetIntValue(1);
  EXPECT_EQ(form.GetTerrain().GetTileSubMesh()->GetVertexCount(), lowest);
}

TEST_F(OptimisePreview, ShowsItsControlsAndOffersOnlyTheTypesOfTheGridsOrientation) {
  auto map = MakeHills(32, 32);
  const struct {
    uint8_t Type;
    std::vector<QString> Offered;
    int Shown;
  } rows[] = {{emtXFile, {"DirectX Mesh", "MDL5 Mesh"}, 0},
              {emtMdl, {"DirectX Mesh", "MDL5 Mesh"}, 1},
              {emtB3d, {"BlitzBasic Mesh", "3DS Mesh"}, 0},
              {emt3ds, {"BlitzBasic Mesh", "3DS Mesh"}, 1}};
  for (const auto& r : rows) {
    auto exporter = Reduced(*map, nullptr, 3, 4, 2, r.Type);
    TMeshOptimiseForm form(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
    std::vector<QString> offered;
    for (int i = 0; i < form.MeshTypeCombo->count(); ++i) offered.push_back(form.MeshTypeCombo->itemText(i));
    EXPECT_EQ(offered, r.Offered);
    EXPECT_EQ(form.MeshTypeCombo->currentIndex(), r.Shown);
    EXPECT_EQ(form.TileX->GetMax(), 2);
    EXPECT_EQ(form.TileY->GetMax(), 2);
    EXPECT_TRUE(form.AllTiles->isChecked());
    EXPECT_TRUE(form.AllTiles->isEnabled());
    EXPECT_FALSE(form.TileX->isEnabled());
    EXPECT_EQ(form.Name->text(), "lod");
    EXPECT_EQ(form.TextureResX->GetIntValue(), 16);
    EXPECT_EQ(form.OutputNormals->isChecked(), r.Type == emtMdl);
    EXPECT_EQ(form.ExportButton->text(), "Export");
    EXPECT_EQ(form.OkButton->text(), "Close");
    for (QToolButton* b : {form.Above, form.North, form.East, form.South, form.West}) EXPECT_FALSE(b->text().isEmpty());
    EXPECT_EQ(form.CameraFreeLook->text(), "Free Look");
    EXPECT_EQ(form.CameraFixedRotate->text(), "Fixed Rotate");
    EXPECT_TRUE(form.PinButton->isCheckable());
    // The far plane reaches twice across the ground.
    const TExportRect& rect = exporter->GetExportRect();
    EXPECT_FLOAT_EQ(form.GetWorld().GetCamera()->GetFarPlane(), 2 * (rect.MaxX - rect.MinX));
    // The preview's terrain answers every query with nothing.
    EXPECT_FALSE(form.GetTerrain().IsUnderWater(TVector3d(0, -100, 0)));
    EXPECT_EQ(form.GetTerrain().GetHeightAt(TVector3d(50, 0, 50)), 0);
  }
}

// The view buttons place the camera around the ground and aim it at the ground's centre.
TEST_F(OptimisePreview, ViewButtonsPlaceTheCameraAimedAtTheCentre) {
  auto map = MakeHills(32, 32);
  auto exporter = Reduced(*map, nullptr, 1, 8, 8, emtB3d);
  TMeshOptimiseForm form(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
  const TExportRect& r = exporter->GetExportRect();
  const float w = r.MaxX - r.MinX, cx = (r.MinX + r.MaxX) / 2, cz = (r.MinZ + r.MaxZ) / 2;
  const float pitch = std::atan2(w / 2, w / 2 + (r.MaxZ - r.MinZ) / 2);
  const struct {
    QToolButton* Button;
    TVector3d Position;
    float Yaw;
  } rows[] = {{form.South, {cx, w / 2, r.MaxZ + w / 2}, 0},
              {form.North, {cx, w / 2, r.MinZ - w / 2}, float(M_PI)},
              {form.East, {r.MaxX + w / 2, w / 2, cz}, float(-M_PI / 2)},
              {form.West, {r.MinX - w / 2, w / 2, cz}, float(M_PI / 2)}};
  TCamera& camera = *form.GetWorld().GetCamera();
  for (const auto& row : rows) {
    row.Button->click();
    EXPECT_NEAR((camera.GetPosition() - row.Position).Length(), 0, 1e-3);
    EXPECT_NEAR(std::remainder(camera.GetRotation().x - row.Yaw, 2 * M_PI), 0, 1e-5);
    EXPECT_NEAR(camera.GetRotation().y, pitch, 1e-5);
    EXPECT_EQ(camera.GetRotation().z, 0);
  }
  form.Above->click();
  EXPECT_NEAR((camera.GetPosition() - TVector3d(cx, 1.5f * w, cz)).Length(), 0, 1e-3);
  EXPECT_NEAR(camera.GetRotation().y, M_PI / 2, 1e-6);
}

// Mouse drags on the view: Ctrl pans and Shift moves along the view in the camera's axes, a plain
// drag orbits the ground's centre or, in free look, turns the camera where it stands (the tilt
// inverted by the mouse setting); the wheel moves along the view.
TEST_F(OptimisePreview, TheMouseMovesTheCameraAsTheEditorSettingsSay) {
  auto map = MakeHills(32, 32);
  auto exporter = Reduced(*map, nullptr, 1, 8, 8, emtB3d);
  THeightMapEditorSettings settings;
  settings.RotateSensitivity = 40;
  settings.PanSensitivity = 20;
  settings.ZoomSensitivity = 30;
  settings.MouseInvert = true;
  settings.MouseWheelInvert = true;
  TMeshOptimiseForm form(nullptr, *exporter, &settings, nullptr, Start(Dir.Path().string()));
  QWidget* view = form.GetComponent();
  auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(view, &release);
  };
  TCamera& camera = *form.GetWorld().GetCamera();
  const TExportRect& r = exporter->GetExportRect();
  const TVector3d centre((r.MinX + r.MaxX) / 2, 0, (r.MinZ + r.MaxZ) / 2);

  // Facing -z from the origin, camera axes are world axes.
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetPosition(TVector3d(0, 0, 0));
  drag({100, 100}, {90, 104}, Qt::ControlModifier);  // dx 10, dy -4: (10, 4, 0) x 20 x 0.1
  EXPECT_NEAR((camera.GetPosition() - TVector3d(20, 8, 0)).Length(), 0, 1e-3);
  drag({100, 100}, {100, 90}, Qt::ShiftModifier);  // dy 10: z -10 x 30 x 0.1
  EXPECT_NEAR((camera.GetPosition() - TVector3d(20, 8, -30)).Length(), 0, 1e-3);
  const QPointF at(50, 50);
  QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);  // inverted: -120 x -0.4 = +48 along z
  EXPECT_NEAR((camera.GetPosition() - TVector3d(20, 8, 18)).Length(), 0, 1e-3);

  form.South->click();
  const float distance = (camera.GetPosition() - centre).Length();
  const float yaw = camera.GetRotation().x;
  drag({100, 100}, {80, 100}, Qt::NoModifier);  // dx 20: heading + 20 / 40 about the centre
  EXPECT_NEAR(camera.GetRotation().x - yaw, -0.5f, 1e-5);
  EXPECT_NEAR((camera.GetPosition() - centre).Length(), distance, 0.05f);

  form.CameraFreeLook->click();
  ASSERT_TRUE(form.FreeLook());
  const TVector3d standing = camera.GetPosition();
  const float pitch = camera.GetRotation().y;
  drag({100, 100}, {100, 92}, Qt::NoModifier);  // dy 8: tilt 8 / 40, inverted
  EXPECT_EQ(camera.GetPosition(), standing);
  EXPECT_NEAR(camera.GetRotation().y - pitch, 0.2f, 1e-5);
}

// Above 200000 grid vertices one tile shows at a time, and the choice is not offered.
TEST_F(OptimisePreview, ALargeGridOpensInSingleTileModeWithTheChoiceDisabled) {
  auto map = MakeFlat(32, 32);
  TExportSettings s;
  s.TilesX = s.TilesY = 2;
  s.SamplesX = s.SamplesY = 224;  // 449 x 449 = 201601 vertices
  auto exporter = MakeExporter(*map, nullptr, Dir.Path().string(), "t", s);
  ASSERT_GT(exporter->GetVertexCount(), TMeshOptimiseForm::kSingleTileForcedAbove);
  TMeshOptimiseForm form(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
  EXPECT_TRUE(form.SingleTile->isChecked());
  EXPECT_FALSE(form.AllTiles->isChecked());
  EXPECT_FALSE(form.SingleTile->isEnabled());
  EXPECT_FALSE(form.AllTiles->isEnabled());
  EXPECT_TRUE(form.TileX->isEnabled());
  EXPECT_TRUE(form.GetTerrain().GetTileSubMesh()->GetSingleTileMode());
  // Without a reduction only the full count is offered.
  EXPECT_EQ(form.GetMinimumVertices(), exporter->GetVertexCount());
  EXPECT_EQ(form.NumberVerts->GetIntValue(), exporter->GetVertexCount());
}

// The stored camera mode and wireframe switch are read each under its own name.
TEST_F(OptimisePreview, StoredFreeLookAndWireframeAreEachTakenAsStored) {
  auto map = MakeHills(32, 32);
  auto exporter = Reduced(*map, nullptr, 1, 8, 8, emtXFile);
  for (bool freeLook : {true, false})
    for (bool wire : {true, false}) {
      ClearStore();
      StoreBool("MeshOptimiseForm", "FreeLookCamera", freeLook);
      StoreBool("MeshOptimiseForm", "Wireframe", wire);
      TMeshOptimiseForm form(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
      EXPECT_EQ(form.FreeLook(), freeLook);
      EXPECT_EQ(form.CameraFreeLook->isChecked(), freeLook);
      EXPECT_EQ(form.CameraFixedRotate->isChecked(), !freeLook);
      EXPECT_EQ(form.Wireframe->isChecked(), wire);
      EXPECT_EQ(form.GetTerrain().GetDrawMode(), wire ? 2 : 0);
      EXPECT_EQ(form.GetTerrain().GetTileSubMesh()->GetWireframe(), wire);
    }
}

namespace {

// The preview shown, from above, without the compass; frames read back from its 3D view.
struct TShownPreview {
  TShownPreview(TTerrainXFileExporter& exporter, const TBitmap32* texture, const std::string& folder)
      : Form(nullptr, exporter, nullptr, texture, Start(folder)) {
    Form.GetComponent()->GetCanvas().SetShowCompass(false);
    Form.show();
    QApplication::processEvents();
    Form.Above->click();
  }
  QImage Frame() {
    QImage frame = Form.GetComponent()->grabFramebuffer();
    return frame.convertToFormat(QImage::Format_RGB32);
  }
  // The colour at the centre of the screen quarter (qx, qy): quarters of the ground seen from
  // above lie well inside them at this height.
  static QColor AtQuarter(const QImage& frame, int qx, int qy) {
    const int cx = frame.width() / 2, cy = frame.height() / 2, d = frame.height() / 6;
    return frame.pixelColor(cx + (qx ? d : -d), cy + (qy ? d : -d));
  }
  // Lit pixels in the square the ground covers.
  static int LitPixels(const QImage& frame) {
    const int cx = frame.width() / 2, cy = frame.height() / 2, d = frame.height() * 3 / 8;
    int n = 0;
    for (int y = cy - d; y < cy + d; ++y)
      for (int x = cx - d; x < cx + d; ++x) n += Lit(frame.pixelColor(x, y)) ? 1 : 0;
    return n;
  }
  TMeshOptimiseForm Form;
};

}  // namespace

// From above each tile shows its own share of the texture where the tile lies: with z running
// along the map rows (.b3d) tile (1, 0) is at the top right, with z negated (.x) at the bottom
// right. "Single Tile" (1, 0) lights only that quarter; the edges beyond the ground stay dark.
TEST_F(OptimisePreview, AboveShowsEachTileTexturedWhereItLies) {
  auto map = MakeFlat(32, 32);
  auto texture = MakeQuarters(64);
  const struct {
    uint8_t Type;
    int ScreenRowOfTileRow0;
  } rows[] = {{emtB3d, 0}, {emtXFile, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.Type));
    auto exporter = Reduced(*map, texture.get(), 2, 8, 8, r.Type);
    TShownPreview p(*exporter, texture.get(), Dir.Path().string());
    p.Form.NumberVerts->SetIntValue(exporter->GetVertexCount());
    QImage frame = p.Frame();
    ASSERT_FALSE(frame.isNull());
    for (int tx = 0; tx < 2; ++tx)
      for (int ty = 0; ty < 2; ++ty) {
        const int sy = r.ScreenRowOfTileRow0 ? 1 - ty : ty;
        const QColor c = TShownPreview::AtQuarter(frame, tx, sy);
        EXPECT_TRUE(Near(c, QuarterColour(tx, ty))) << tx << "," << ty << ": " << c.name().toStdString();
      }
    EXPECT_FALSE(Lit(frame.pixelColor(2, frame.height() / 2)));
    EXPECT_FALSE(Lit(frame.pixelColor(frame.width() - 3, frame.height() / 2)));

    p.Form.SingleTile->click();
    p.Form.TileX->SetIntValue(1);
    p.Form.TileY->SetIntValue(0);
    frame = p.Frame();
    for (int qx = 0; qx < 2; ++qx)
      for (int qy = 0; qy < 2; ++qy) {
        const QColor c = TShownPreview::AtQuarter(frame, qx, qy);
        const bool selected = qx == 1 && qy == (r.ScreenRowOfTileRow0 ? 1 : 0);
        if (selected)
          EXPECT_TRUE(Near(c, QuarterColour(1, 0))) << c.name().toStdString();
        else
          EXPECT_FALSE(Lit(c)) << qx << "," << qy << ": " << c.name().toStdString();
      }
  }
}

// The wireframe outlines the triangles and leaves the cells empty; at a lower count there are
// fewer, larger triangles and so fewer lit pixels.
TEST_F(OptimisePreview, WireframeLeavesCellsEmptyAndALowerCountDrawsFewerLines) {
  auto map = MakeHills(64, 64);
  auto texture = MakeQuarters(64);
  auto exporter = Reduced(*map, texture.get(), 2, 12, 12, emtB3d);
  TShownPreview p(*exporter, texture.get(), Dir.Path().string());
  p.Form.NumberVerts->SetIntValue(exporter->GetVertexCount());
  const int textured = TShownPreview::LitPixels(p.Frame());
  p.Form.Wireframe->click();
  ASSERT_EQ(p.Form.GetTerrain().GetDrawMode(), TKorLodTerrain::DrawWireframe);
  const int full = TShownPreview::LitPixels(p.Frame());
  p.Form.NumberVerts->SetIntValue(p.Form.GetMinimumVertices());
  const int lowest = TShownPreview::LitPixels(p.Frame());
  EXPECT_GT(full, 0);
  EXPECT_LT(full, textured / 2);
  EXPECT_GT(lowest, 0);
  EXPECT_LT(lowest, full * 3 / 4);
  // Back to textured: the ground is filled again.
  p.Form.Wireframe->click();
  EXPECT_GT(TShownPreview::LitPixels(p.Frame()), full);
}

namespace {

// The distinct positions over every tile file of a folder (shared border vertices once), read by
// assimp. Reflections by the reader do not matter: the height and depth are compared unsigned.
std::set<std::tuple<long, long, long>> DistinctPositions(const std::string& folder, const char* extension,
                                                         int tiles, const std::string& work, int& faces) {
  std::set<std::tuple<long, long, long>> distinct;
  faces = 0;
  std::filesystem::create_directories(work);
  for (int n = 1; n <= tiles; ++n) {
    const std::string file = folder + "/name" + std::to_string(n) + extension;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    const TObjGeometry g = AssimpToObj(file, work);
    EXPECT_TRUE(g.Ok) << file;
    faces += g.Faces;
    for (const TVector3d& v : g.Positions)
      distinct.insert({std::lround(v.x * 100), std::lround(std::fabs(v.y) * 100), std::lround(std::fabs(v.z) * 100)});
  }
  return distinct;
}

}  // namespace

// Through the dialog: "Optimise..." runs the reduction, the preview exports (pinned, several
// times) at chosen counts, and the tiles together hold exactly that many distinct vertices, in as
// many triangles as the preview draws. "Close" after an export closes the dialog too.
TEST_F(OptimisePreview, ExportedTilesHoldExactlyTheChosenNumberOfVertices) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed";
  const struct {
    int DialogType;
    int PreviewIndex;
    const char* Extension;
  } types[] = {{0, 0, ".x"}, {1, 0, ".b3d"}, {1, 1, ".3ds"}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.Extension);
    ClearStore();
    TTempDir dir;
    auto map = MakeHills(64, 64);
    auto texture = MakeQuarters(32);
    int32_t samplesY = 64, samplesX = 64, tilesY = 2, tilesX = 2;
    std::string folder = dir.Path().string(), name = "name";
    TScopedScriptedDialogs dialogs;
    TMeshExportForm form(nullptr, samplesY, samplesX, tilesY, tilesX, folder, name, texture.get(), map.get(),
                         nullptr);
    form.MeshTypeCombo->setCurrentIndex(t.DialogType);
    form.SamplesInX->SetIntValue(10);
    form.SamplesInY->SetIntValue(6);
    form.TextureResX->SetIntValue(8);
    form.TextureResY->SetIntValue(8);
    dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& progress = dynamic_cast<TOptimiseProgressForm&>(w);
      return RunProgress(progress, [](TOptimiseProgressForm&) {});
    });
    std::vector<int> counts;
    dialogs.ModalAnswers.push_back([&](QObject& w) {
      auto& preview = dynamic_cast<TMeshOptimiseForm&>(w);
      const int total = preview.GetTotalVertices(), lowest = preview.GetMinimumVertices();
      EXPECT_EQ(total, 21 * 13);
      counts = {lowest, (lowest + total) / 2, total - 1, total};
      preview.PinButton->setChecked(true);
      preview.MeshTypeCombo->setCurrentIndex(t.PreviewIndex);
      // A folder that is not there is named when Export is pressed; nothing is written and the
      // window stays.
      const std::string missing = dir.File("missing");
      preview.Directory->setText(QString::fromStdString(missing));
      EXPECT_TRUE(preview.ExportButton->isEnabled());
      preview.ExportButton->click();
      EXPECT_NE(preview.result(), int(TModalResult::OK));
      EXPECT_EQ(dialogs.Messages.size(), 1u);
      if (!dialogs.Messages.empty()) {
        EXPECT_NE(dialogs.Messages[0].Text.find("the folder " + missing + " does not exist"), std::string::npos)
            << dialogs.Messages[0].Text;
      }
      dialogs.Messages.clear();
      for (int count : counts) {
        SCOPED_TRACE(count);
        const std::string out = dir.File("n" + std::to_string(count));
        std::filesystem::create_directory(out);
        preview.Directory->setText(QString::fromStdString(out));
        preview.NumberVerts->SetIntValue(count);
        preview.ExportButton->click();
        EXPECT_TRUE(preview.isVisible() || preview.result() != int(TModalResult::OK));
        int faces = 0;
        const auto distinct = DistinctPositions(out, t.Extension, 4, dir.File("work"), faces);
        EXPECT_EQ(int(distinct.size()), count);
        TTemplateArray<int> drawn;
        preview.GetTerrain().GetTileSubMesh()->CollectDrawnTriangles(drawn);
        EXPECT_EQ(faces, drawn.Count() / 3);
      }
      EXPECT_EQ(dialogs.Messages.size(), counts.size());
      preview.OkButton->click();
      return TModalResult(preview.result());
    });
    form.OptimiseBtn->click();
    ASSERT_EQ(dialogs.ModalWindows.size(), 2u);
    EXPECT_EQ(dialogs.ModalWindows[0], "TOptimiseProgressForm");
    EXPECT_EQ(dialogs.ModalWindows[1], "TMeshOptimiseForm");
    for (const auto& m : dialogs.Messages) EXPECT_EQ(m.Text, "Export completed.");
    EXPECT_EQ(form.result(), int(TModalResult::OK));
    // What the last export used is what the next run starts from.
    EXPECT_EQ(folder, dir.File("n" + std::to_string(counts.back())));
    EXPECT_EQ(tilesX, 2);
    EXPECT_EQ(samplesX, 10);
    EXPECT_TRUE(HasStored("MeshOptimiseForm", "Wireframe"));
    EXPECT_TRUE(HasStored("MeshExportForm", "MeshFileType"));
    // Nothing was written beside the chosen folders.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

// A file the export cannot write is named with the system's reason, as the export dialog names it,
// and the window stays for another folder.
TEST_F(OptimisePreview, AFailedExportNamesEachFileWithTheSystemsReason) {
  auto map = MakeHills(32, 32);
  auto texture = MakeQuarters(16);
  auto exporter = Reduced(*map, texture.get(), 1, 8, 8, 0);
  TScopedScriptedDialogs dialogs;
  TMeshOptimiseForm preview(nullptr, *exporter, nullptr, nullptr, Start(Dir.Path().string()));
  // A disk that fills up at the first bytes of every file.
  {
    const TFileSizeLimit limit(16);
    preview.ExportButton->click();
  }
  ASSERT_FALSE(exporter->FailedFiles().empty());
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  const std::string& said = dialogs.Messages[0].Text;
  EXPECT_EQ(said.rfind("The export could not write these files:", 0), 0u) << said;
  for (const std::string& file : exporter->FailedFiles())
    EXPECT_NE(said.find(file + ": " + std::strerror(EFBIG)), std::string::npos) << said;
  EXPECT_NE(preview.result(), int(TModalResult::OK));
}

// "Abort" in the progress window and "Close" without an export both return to the dialog, with
// no file written and nothing stored.
TEST_F(OptimisePreview, AbortAndCloseWithoutExportReturnToTheDialog) {
  enum Way { AbortSetup, AbortReduction, CloseUnexported };
  for (Way way : {AbortSetup, AbortReduction, CloseUnexported}) {
    SCOPED_TRACE(int(way));
    ClearStore();
    TTempDir dir;
    auto map = MakeHills(64, 64);
    int32_t samplesY = 64, samplesX = 64, tilesY = 2, tilesX = 2;
    std::string folder = dir.Path().string(), name = "name";
    TScopedScriptedDialogs dialogs;
    TMeshExportForm form(nullptr, samplesY, samplesX, tilesY, tilesX, folder, name, nullptr, map.get(), nullptr);
    form.NumberInX->SetIntValue(3);
    dialogs.ModalAnswers.push_back([way](QObject& w) {
      auto& progress = dynamic_cast<TOptimiseProgressForm&>(w);
      return RunProgress(progress, [way](TOptimiseProgressForm& f) {
        const bool reducing = f.ContinueButton->isEnabled();
        if ((way == AbortSetup && !reducing) || (way == AbortReduction && reducing)) f.CancelButton->click();
      });
    });
    dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& preview = dynamic_cast<TMeshOptimiseForm&>(w);
      preview.OkButton->click();
      return TModalResult(preview.result());
    });
    form.OptimiseBtn->click();
    EXPECT_EQ(dialogs.ModalWindows.size(), way == CloseUnexported ? 2u : 1u);
    EXPECT_NE(form.result(), int(TModalResult::OK));
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
    EXPECT_EQ(tilesX, 2);
    EXPECT_FALSE(HasStored("MeshExportForm", "MeshFileType"));
    EXPECT_FALSE(HasStored("MeshOptimiseForm", "Wireframe"));
  }
}
