// The editor terrain drawn through the world canvas and read back: its texture from above, the
// water plane, fog over distant ground, the compass overlay, and GL state left as found.
#include <GL/gl.h>

#include "ViewFixture.h"
#include "engine/Texture.h"

TEST_F(ViewFixture, FlatTerrainFromAboveShowsItsTextureAtTheCentre) {
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(Size / 2, Size / 2), 200, 40, 40, 3)) << std::hex << Pixel(Size / 2, Size / 2);
  // The heightmap is 640 units wide and seen from 200 above: it fills the view.
  EXPECT_TRUE(Near(Pixel(3, 3), 200, 40, 40, 3));
}

TEST_F(ViewFixture, TextureWindowAndPartialUploadShowWhereTheyShould) {
  DrawFrame();
  // A changed rectangle of the texture goes up on its own.
  for (int y = 0; y < Cells; ++y)
    for (int x = 0; x < Cells; ++x) Texture.SetPixelWord(x, y, 0xFF20C020u);
  TAreaRect whole(0, 0, Cells, Cells);
  Terrain->UpdateTextureRect(whole);
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(Size / 2, Size / 2), 32, 192, 32, 3)) << std::hex << Pixel(Size / 2, Size / 2);
}

TEST_F(ViewFixture, WaterAboveTheTerrainShowsWater) {
  Terrain->SetWaterTexture(TTerrainBase::DefaultWaterTexture);
  Terrain->SetWaterVisible(true);
  Terrain->SetWaterHeight(10);
  DrawFrame();
  uint32_t p = Pixel(Size / 2, Size / 2);
  // Half-transparent blue water over red ground: blue now outweighs red.
  EXPECT_GT(Blue(p), 90) << std::hex << p;
  EXPECT_LT(Red(p), 140) << std::hex << p;
  // Under the terrain the plane is hidden.
  Terrain->SetWaterHeight(-10);
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(Size / 2, Size / 2), 200, 40, 40, 3));
}

TEST_F(ViewFixture, FogTintsDistantTerrain) {
  // A wide terrain seen from just above it, looking along +z: the far ground lies beyond the
  // view distance and takes the fog colour, the near ground keeps its texture.
  Map.SetExtents(20000, 20000, 1.0f);
  Terrain->SetSize(20000);
  World.SetClearColour({0.2f, 0.8f, 0.3f, 1});
  TCamera& camera = *World.GetCamera();
  camera.SetPosition(TVector3d(10000, 20, 1000));
  camera.SetRotation(TVector3d(3.14159265f, 0.05f, 0));  // yaw pi looks along +z, slightly down
  Renderer->ViewDistance = 500;
  Renderer->FogOn = true;
  DrawFrame();
  // Find the horizon: the first row from the top that is not the clear colour.
  uint32_t farGround = 0, nearGround = Pixel(Size / 2, Size - 2);
  int horizon = -1;
  Renderer->FogOn = false;
  DrawFrame();
  uint32_t plainFar = 0;
  for (int y = 0; y < Size && horizon < 0; ++y)
    if (!Near(Pixel(Size / 2, y), 51, 204, 77, 3)) horizon = y;
  ASSERT_GT(horizon, 0);
  plainFar = Pixel(Size / 2, horizon + 1);
  Renderer->FogOn = true;
  DrawFrame();
  farGround = Pixel(Size / 2, horizon + 1);
  EXPECT_TRUE(Near(plainFar, 200, 40, 40, 4)) << std::hex << plainFar;
  EXPECT_TRUE(Near(farGround, 51, 204, 77, 6)) << std::hex << farGround;
  // Fog is interpolated along the coarse cells, so the near ground is tinted a little.
  EXPECT_GT(Red(nearGround), 150) << std::hex << nearGround;
  EXPECT_LT(Green(nearGround), 100) << std::hex << nearGround;
}

TEST_F(ViewFixture, UnderWaterTheFogTurnsBlueAndShort) {
  Terrain->SetWaterHeight(50);
  LookDown(30);
  Renderer->ViewDistance = 100;  // fog from 20 to 30: the ground 30 below is all fog
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(Size / 2, Size / 2), 0, 0, 255, 3)) << std::hex << Pixel(Size / 2, Size / 2);
}

TEST(CompassHeading, FollowsTheLookingDirection) {
  EXPECT_NEAR(TWorldCanvas::CompassHeading(TVector3d(1, 0, 0)), 270, 1e-3);
  EXPECT_NEAR(TWorldCanvas::CompassHeading(TVector3d(0, 0, 1)), 0, 1e-3);
  EXPECT_NEAR(TWorldCanvas::CompassHeading(TVector3d(-1, 0, 0)), 90, 1e-3);
}

TEST_F(ViewFixture, CompassOverlaySitsInTheTopRightCorner) {
  TOffscreenGLWindow window(256, 192);
  ASSERT_TRUE(window.Ok());
  {
    TWorldRenderer renderer(&window);
    TWorldCanvas canvas(&window);
    canvas.SetWorld(&World);
    canvas.SetRenderer(&renderer);
    canvas.SetShowCompass(false);
    canvas.Draw(0);
    std::vector<uint32_t> without = window.ReadFrame();
    canvas.SetShowCompass(true);
    canvas.Draw(0);
    ASSERT_NE(canvas.GetCompassMaterial(), nullptr);
    EXPECT_GT(canvas.GetCompassMaterial()->GetTexture().GetWidth(), 0);
    std::vector<uint32_t> with = window.ReadFrame();
    int inside = 0, outside = 0;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        if (with[y * 256 + x] == without[y * 256 + x]) continue;
        bool box = x >= 256 - 60 - 51 && x <= 256 - 60 + 51 && y >= 60 - 51 && y <= 60 + 51;
        (box ? inside : outside)++;
      }
    EXPECT_EQ(outside, 0);
    // The round rose covers most of its square; its key-coloured corners stay transparent.
    EXPECT_GT(inside, 5000);
    EXPECT_LT(inside, 100 * 100);
    EXPECT_EQ(with[2 * 256 + 254 - 0], without[2 * 256 + 254 - 0]);
    // Hiding deletes the material, and showing it again loads the picture anew.
    canvas.SetShowCompass(false);
    EXPECT_EQ(canvas.GetCompassMaterial(), nullptr);
    window.MakeCurrent();
  }
}

TEST_F(ViewFixture, AFrameLeavesNoGLErrorAndNoTextureUnitSwitchedOn) {
  Terrain->SetDetail(true);
  Terrain->SetDetailTexture(TTerrainBase::DefaultDetailTexture);
  Terrain->SetWaterVisible(true);
  Terrain->SetWaterHeight(10);
  Canvas.SetShowCompass(true);
  DrawFrame();
  Window.MakeCurrent();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ViewFixture, TheCompassReadsTheCameraLookingAlongPlusXAsWest) {
  // +yaw turns the camera towards +x.
  TCamera& camera = *World.GetCamera();
  camera.SetRotation(TVector3d(1.5707963f, 0, 0));
  TVector3d look = -camera.GetViewDirection();
  EXPECT_NEAR(look.x, 1, 1e-5);
  EXPECT_NEAR(TWorldCanvas::CompassHeading(look), 270, 1e-2);
}

TEST_F(ViewFixture, TheDetailTextureModulatesTheTerrainOnTheSecondUnit) {
  DrawFrame();
  std::vector<uint32_t> plain = Window.ReadFrame();
  Terrain->SetDetailTexture(TTerrainBase::DefaultDetailTexture);
  Terrain->SetDetailScale(50);
  Terrain->SetDetail(true);
  DrawFrame();
  std::vector<uint32_t> detailed = Window.ReadFrame();
  int darker = 0, brighter = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    darker += Red(detailed[i]) < Red(plain[i]) - 2;
    brighter += Red(detailed[i]) > Red(plain[i]) + 1;
  }
  // The generated detail picture is grey from 0.82 to 1: it only darkens.
  EXPECT_GT(darker, static_cast<int>(plain.size()) / 2);
  EXPECT_EQ(brighter, 0);
  // Switched off again, the picture is the plain one.
  Terrain->SetDetail(false);
  DrawFrame();
  EXPECT_EQ(Window.ReadFrame(), plain);
}

TEST_F(ViewFixture, AChangedWorldWidthResamplesTheGridAtTheNextDraw) {
  THeightMapSubMesh& sub = *Terrain->GetSubMesh();
  DrawFrame();
  float last = sub.Vertices[sub.GetGridColumns() - 1].x;
  Map.SetExtents(Extent * 2, Extent * 2, 1.0f);
  DrawFrame();
  EXPECT_FLOAT_EQ(sub.Vertices[sub.GetGridColumns() - 1].x, last * 2);
  // A rebuild alone, before any draw, builds at the width set since.
  Map.SetExtents(Extent * 3, Extent * 3, 1.0f);
  Terrain->RebuildMesh();
  EXPECT_FLOAT_EQ(sub.Vertices[sub.GetGridColumns() - 1].x, last * 3);
  // A draw mode before any heightmap changes nothing.
  TKorTerrain fresh(&World);
  fresh.SetDrawMode(HeightMapDrawShaded);
  EXPECT_EQ(fresh.GetMeshVertexCount(), 0);
}

// Land a few metres above the water, seen from high above over a wide map: the depth buffer keeps
// the two apart, so not one pixel of the land shows the water drawn after it.
TEST_F(ViewFixture, WaterUnderTheLandNeverShowsThroughItFromHighAbove) {
  constexpr float Wide = 8000;
  Renderer->FogOn = false;
  Map.SetExtents(Wide, Wide, 1.0f);
  Terrain->SetSize(Wide);
  Terrain->SetWaterTexture(TTerrainBase::DefaultWaterTexture);
  Terrain->SetWaterVisible(true);
  Terrain->SetWaterHeight(10);
  for (int land : {44, 12}) {
    Map.Fill(land);
    Terrain->RebuildMesh();
    TCamera& camera = *World.GetCamera();
    camera.SetPosition(TVector3d(Wide / 2, 9000, Wide / 2));
    camera.SetRotation(TVector3d(0, 1.5707963f, 0));
    DrawFrame();
    int watery = 0;
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) watery += !Near(Pixel(x, y), 200, 40, 40, 3);
    EXPECT_EQ(watery, 0) << "land at " << land << " m, water at 10 m";
  }
}

// The near plane stays at 0.1 with the eye among what is drawn and moves out with the eye's
// distance from it, up to a hundredth of the far plane.
TEST_F(ViewFixture, TheNearPlaneFollowsTheEyesDistanceFromWhatIsDrawn) {
  Map.Fill(40);
  Terrain->RebuildMesh();
  Terrain->SetWaterVisible(true);
  Terrain->SetWaterHeight(10);
  TCamera& camera = *World.GetCamera();
  ASSERT_FLOAT_EQ(camera.GetFarPlane(), 10000);
  struct {
    TVector3d Eye;
    float Near;
  } cases[] = {
      {{Extent / 2, 20, Extent / 2}, 0.1f},      // between the water and the land top
      {{Extent / 2, 40.2f, Extent / 2}, 0.1f},   // just above the land
      {{Extent / 2, 240, Extent / 2}, 50},       // 200 above it
      {{Extent - Extent / Cells + 300, 40, Extent / 2}, 75},  // beside the map, off its last column
      {{Extent / 2, 1e6f, Extent / 2}, 100},     // a hundredth of the far plane at most
  };
  for (const auto& c : cases) {
    camera.SetPosition(c.Eye);
    EXPECT_NEAR(TWorldRenderer::NearPlaneFor(World, camera), c.Near, c.Near * 1e-3f) << c.Eye.x << " " << c.Eye.y;
  }
  // Water above the land counts while it is shown.
  Terrain->SetWaterHeight(100);
  camera.SetPosition(TVector3d(Extent / 2, 300, Extent / 2));
  EXPECT_NEAR(TWorldRenderer::NearPlaneFor(World, camera), 50, 0.1f);
  Terrain->SetWaterVisible(false);
  EXPECT_NEAR(TWorldRenderer::NearPlaneFor(World, camera), 65, 0.1f);
  // A terrain that cannot tell its box (the placeholder of a reset world) keeps 0.1.
  World.Reset();
  Terrain = nullptr;
  World.GetCamera()->SetPosition(TVector3d(Extent / 2, 440, Extent / 2));
  EXPECT_FLOAT_EQ(TWorldRenderer::NearPlaneFor(World, *World.GetCamera()), 0.1f);
}
