// Camera tools driven by mouse events: turning in place, orbiting the terrain centre with the
// height constraint, panning and moving forward, modifiers and the inversion setting.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/CameraTools.h"
#include "engine/TileGrid.h"
#include "engine/World.h"

namespace {

class TFakeHost : public TCameraToolHost {
public:
  explicit TFakeHost(TWorld& world) : World(world) {}
  TCamera& GetToolCamera() override { return *World.GetCamera(); }
  TTerrainBase* GetToolTerrain() override { return Terrain; }
  void ConstrainCameraHeight(TVector3d& p) override {
    if (p.y < Floor) p.y = Floor;
  }
  void ShowCameraIn2DView(const TVector3d&, const TVector3d&) override { ++Shown; }
  void Repaint3DView() override { ++Repaints; }
  float RotateSensitivity() const override { return Rotate; }
  float PanSensitivity() const override { return PanS; }
  float ZoomSensitivity() const override { return Zoom; }
  bool MouseInvert() const override { return Invert; }

  TWorld& World;
  TTerrainBase* Terrain = nullptr;
  float Floor = -1e9f, Rotate = 100, PanS = 50, Zoom = 50;
  bool Invert = false;
  int Shown = 0, Repaints = 0;
};

// A terrain whose bounds are the square 0 .. 1000.
class TSquareTerrain : public TTileGrid {
public:
  explicit TSquareTerrain(TWorld* world) : TTileGrid(world, 1000, 64, 16, 100) {}
  TBoundingBox GetBounds() const override { return TBoundingBox(TVector3d(0, 0, 0), TVector3d(1000, 0, 1000)); }
};

void Drag(TCameraTool& tool, int dx, int dy, uint32_t shift) {
  tool.MouseDown(100, 100);
  tool.MouseMove(100 + dx, 100 + dy, shift);
  tool.MouseUp();
}

}  // namespace

TEST(CameraTools, FirstPersonTurnsWhereItStands) {
  TWorld world;
  TFakeHost host(world);
  TTerrainCameraFirstPersonTool tool(&host);
  EXPECT_EQ(tool.GetToolId(), 0);
  TCamera& camera = *world.GetCamera();
  camera.SetPosition(TVector3d(10, 20, 30));
  // 10 pixels to the left with sensitivity 100: yaw -0.1, the eye stays.
  Drag(tool, -10, 0, 0);
  EXPECT_NEAR(camera.GetRotation().x, -0.1f, 1e-5);
  EXPECT_NEAR((camera.GetPosition() - TVector3d(10, 20, 30)).Length(), 0, 1e-3);
  EXPECT_EQ(host.Shown, 1);
  EXPECT_EQ(host.Repaints, 1);
  // Dragging up pitches one way, with inversion the other.
  camera.SetRotation(TVector3d(0, 0, 0));
  Drag(tool, 0, -20, 0);
  float plain = camera.GetRotation().y;
  camera.SetRotation(TVector3d(0, 0, 0));
  host.Invert = true;
  Drag(tool, 0, -20, 0);
  EXPECT_NEAR(plain, -0.2f, 1e-5);
  EXPECT_NEAR(camera.GetRotation().y, 0.2f, 1e-5);
  // A pitch past straight down stops there.
  Drag(tool, 0, -1000, 0);
  EXPECT_NEAR(camera.GetRotation().y, 1.5707963f, 1e-4);
  // Moves without a press do nothing.
  TVector3d angles = camera.GetRotation();
  tool.MouseMove(0, 0, 0);
  EXPECT_EQ(camera.GetRotation(), angles);
}

TEST(CameraTools, CtrlPansAndWinsOverShiftWhichMovesForward) {
  TWorld world;
  TFakeHost host(world);
  TTerrainCameraCentreRotateTool tool(&host);
  TCamera& camera = *world.GetCamera();
  camera.SetPosition(TVector3d(0, 0, 0));
  camera.SetRotation(TVector3d(0, 0, 0));  // looking along -z
  // Dragging 10 left and 4 down with Ctrl: v = (10, 4, 0) x 5.
  Drag(tool, -10, 4, CameraShiftCtrl | CameraShiftShift);
  EXPECT_NEAR(camera.GetPosition().x, 50, 1e-3);
  EXPECT_NEAR(camera.GetPosition().y, 20, 1e-3);
  EXPECT_NEAR(camera.GetPosition().z, 0, 1e-3);
  // Shift: dragging up 2 moves 10 units forward (along -z).
  camera.SetPosition(TVector3d(0, 0, 0));
  Drag(tool, 0, -2, CameraShiftShift);
  EXPECT_NEAR(camera.GetPosition().z, -10, 1e-3);
  EXPECT_NEAR(camera.GetPosition().x, 0, 1e-3);
  // The height constraint applies to pans.
  host.Floor = 5;
  camera.SetPosition(TVector3d(0, 0, 0));
  Drag(tool, 0, 0, CameraShiftCtrl);
  EXPECT_NEAR(camera.GetPosition().y, 5, 1e-3);
}

TEST(CameraTools, CentreRotateOrbitsTheTerrainCentreAndFacesItAgainWhenLifted) {
  TWorld world;
  TFakeHost host(world);
  TSquareTerrain terrain(&world);
  host.Terrain = &terrain;
  TTerrainCameraCentreRotateTool tool(&host);
  EXPECT_EQ(tool.GetToolId(), 1);
  TCamera& camera = *world.GetCamera();
  camera.SetPosition(TVector3d(500, 100, 1500));
  camera.SetRotation(TVector3d(0, 0, 0));
  const TVector3d centre(500, 0, 500);
  float distance = (camera.GetPosition() - centre).Length();
  Drag(tool, 30, 0, 0);
  EXPECT_NEAR((camera.GetPosition() - centre).Length(), distance, 0.05f);
  EXPECT_NEAR(camera.GetRotation().x, 0.3f, 1e-5);
  // Sensitivity 50 turns twice as far as 100; the inversion setting is ignored here.
  host.Rotate = 50;
  host.Invert = true;
  camera.SetRotation(TVector3d(0, 0, 0));
  Drag(tool, 30, 0, 0);
  EXPECT_NEAR(camera.GetRotation().x, 0.6f, 1e-5);
  camera.SetRotation(TVector3d(0, 0, 0));
  // Dragging down 10 (dy = -10) changes the pitch by -0.2, which the camera subtracts.
  Drag(tool, 0, 10, 0);
  EXPECT_NEAR(camera.GetRotation().y, 0.2f, 1e-5);
  // An orbit taking the eye below the floor is lifted and re-aimed at the centre.
  host.Floor = 50;
  host.Rotate = 100;
  camera.SetPosition(TVector3d(500, 60, 1500));
  camera.SetRotation(TVector3d(0, 0, 0));
  Drag(tool, 0, -100, 0);
  TVector3d p = camera.GetPosition();
  EXPECT_NEAR(p.y, 50, 1e-3);
  TVector3d v = p - centre;
  float h = std::sqrt(v.x * v.x + v.z * v.z);
  EXPECT_NEAR(camera.GetRotation().x, std::atan2(-v.x, v.z), 1e-5);
  EXPECT_NEAR(camera.GetRotation().y, std::atan2(v.y, h), 1e-5);
  EXPECT_EQ(camera.GetRotation().z, 0);
  // A sensitivity of 0 does not turn by infinite angles.
  host.Rotate = 0;
  Drag(tool, 5, 0, 0);
  EXPECT_TRUE(std::isfinite(camera.GetRotation().x));
}
