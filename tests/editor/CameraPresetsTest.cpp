// The camera presets of the View 3d menu and the stored viewpoints, read back from the 3D view's
// pixels: each one shows the terrain in the middle of the view, on square and long maps, flat and
// hilly, in every drawing mode.
#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

// A map of round hills, up to a third of the preset height, over a gentle slope.
std::unique_ptr<TTerrainHeightMap> Hills(int width, int height, float heightScale) {
  auto map = std::make_unique<TTerrainHeightMap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double hills = std::sin(x * 0.09) * std::cos(y * 0.11) + 0.5 * std::sin((x + 2 * y) * 0.05);
      map->SetValue(x, y, int16_t(1200 + 1800 * hills + 4 * x));
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, 10000));
  }
  // The map in place of the open one, with a plain green texture on it.
  void UseMap(std::unique_ptr<TTerrainHeightMap> map) {
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    TBitmap32& texture = *Form->GetWorkingTexture();
    texture.SetSize(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) texture.SetPixelWord(x, y, 0xFF28C828u);
    Form->RefreshTerrainTexture();
  }
  QImage Frame() { return Form->Canvas3d()->grabFramebuffer(); }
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

}  // namespace
