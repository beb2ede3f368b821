// Inserts drawn by the editor terrain: culled by the frustum, faded and dropped near the view
// distance with their shared material given back afterwards, kept to the clip area; and the
// world renderer's lights, the canvas's renderer check and a world without a canvas.
#include <GL/gl.h>

#include <vector>

#include "ViewFixture.h"
#include "engine/LightSource.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RendererGL.h"

namespace {

// A box that records, for each draw, the colour alpha, its material's front alpha and whether
// lighting was on.
class TRecordingBox : public TMesh {
public:
  explicit TRecordingBox(TWorld* world) : TMesh(world) { AddBox(TVector3d(-1, -1, -1), TVector3d(1, 1, 1)); }
  void Draw(TRendererBase& renderer) override {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    Alphas.push_back(colour[3]);
    PropAlphas.push_back(GetMaterialProps() ? GetMaterialProps()->Front.Diffuse[3] : -1);
    Lit.push_back(glIsEnabled(GL_LIGHTING));
    TMesh::Draw(renderer);
  }
  std::vector<float> Alphas, PropAlphas;
  std::vector<bool> Lit;
};

TAdvancedMeshInsert* PlaceAt(TKorTerrain& terrain, TWorld& world, TWorldObject* mesh, const TVector3d& at) {
  auto* insert = new TAdvancedMeshInsert(&world, mesh);
  TMatrix m;
  m.SetIdentity();
  m.Translate(at);
  insert->SetLocalMatrix(m);
  terrain.AddInsert(insert);
  return insert;
}

}  // namespace

TEST_F(ViewFixture, InsertsFadeNearTheViewDistanceAndGiveTheirMaterialBack) {
  // The camera at the origin looks along -z; boxes straight ahead at 1800, 1900 and 2001.
  TCamera& camera = *World.GetCamera();
  camera.SetPosition(TVector3d(0, 0, 0));
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetFarPlane(10000);
  Renderer->ViewDistance = 2000;
  Terrain->LimitViewDistance = true;
  struct TCase {
    float Distance;
    int Draws;
    float Alpha;
    bool Lit;
  } cases[] = {{1800, 1, 1.0f, true}, {1900, 1, 0.5f, false}, {2001, 0, 0, false}};
  for (const TCase& c : cases) {
    auto* box = new TRecordingBox(&World);
    TAdvancedMeshInsert* insert = PlaceAt(*Terrain, World, box, TVector3d(0, 0, -c.Distance));
    DrawFrame();
    ASSERT_EQ(static_cast<int>(box->Alphas.size()), c.Draws) << c.Distance;
    if (c.Draws) {
      EXPECT_NEAR(box->Alphas[0], c.Alpha, 1e-3) << c.Distance;
      EXPECT_NEAR(box->PropAlphas[0], c.Alpha, 1e-3) << c.Distance;
      EXPECT_EQ(box->Lit[0], c.Lit) << c.Distance;
    }
    // The mesh's material is its own again after the draw.
    ASSERT_NE(box->GetMaterialProps(), nullptr);
    EXPECT_EQ(box->GetMaterialProps()->Front.Diffuse[3], 1.0f);
    EXPECT_EQ(box->GetMaterialProps()->BlendMode, 0);
    Terrain->RemoveInsert(insert, true);
  }
  // Behind the camera: culled by the frustum.
  auto* behind = new TRecordingBox(&World);
  PlaceAt(*Terrain, World, behind, TVector3d(0, 0, 100));
  auto* ahead = new TRecordingBox(&World);
  TAdvancedMeshInsert* a = PlaceAt(*Terrain, World, ahead, TVector3d(0, 0, -100));
  DrawFrame();
  EXPECT_EQ(behind->Alphas.size(), 0u);
  EXPECT_EQ(ahead->Alphas.size(), 1u);
  // An insert wholly outside the clip area is not drawn although in view.
  Terrain->InsertClipArea = TTerrainArea{10, -200, 50, 0, true};
  DrawFrame();
  EXPECT_EQ(ahead->Alphas.size(), 1u);
  Terrain->InsertClipArea = TTerrainArea{-1, -200, 50, 0, true};  // touching counts
  DrawFrame();
  EXPECT_EQ(ahead->Alphas.size(), 2u);
  (void)a;
}

TEST_F(ViewFixture, ShadedStyleLightsOnlyTheTerrainAndGivesLightingBack) {
  Terrain->LightingStyle = TKorTerrain::LightingShaded;
  Window.MakeCurrent();
  Renderer->BeginFrame();
  Renderer->DisableState(rsLighting);
  glMatrixMode(GL_MODELVIEW);
  Terrain->Draw(*Renderer);
  EXPECT_FALSE(Renderer->IsStateEnabled(rsLighting));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  Renderer->EnableState(rsLighting);
  Terrain->Draw(*Renderer);
  EXPECT_TRUE(Renderer->IsStateEnabled(rsLighting));
  Renderer->EndFrame();
}

TEST_F(ViewFixture, LightsOneEachUpToTheDriversAndNoMore) {
  for (int i = 0; i < 3; ++i) new TLightSource(&World);
  DrawFrame();
  Window.MakeCurrent();
  EXPECT_EQ(Renderer->LightsEnabled, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i));
  }
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  World.Clear();
  World.SetTerrain(nullptr);
  DrawFrame();
  Window.MakeCurrent();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

TEST_F(ViewFixture, TheCanvasTakesOnlyAWorldRendererAndWithoutAWorldDrawsNothing) {
  TOffscreenGLWindow window(32, 32);
  {
    TRendererGL plain(&window);
    TWorldCanvas canvas(&window);
    EXPECT_EQ(canvas.SetRendererChecked(&plain), 1);
    EXPECT_EQ(canvas.GetRenderer(), nullptr);
    TWorldRenderer world(&window);
    EXPECT_EQ(canvas.SetRendererChecked(&world), 2);
    canvas.Draw(7);
    EXPECT_EQ(canvas.GetLastDrawArgument(), 7);
    EXPECT_EQ(canvas.FramesDrawn, 0);
    EXPECT_EQ(window.SwapCount(), 0);
    window.MakeCurrent();
  }
}

TEST_F(ViewFixture, WireframeAndPointsDrawWhiteOverTheClearColour) {
  Terrain->LightingStyle = TKorTerrain::LightingLines;
  for (uint8_t mode : {HeightMapDrawWireframe, HeightMapDrawPoints}) {
    Terrain->SetDrawMode(mode);
    Terrain->SetSampleSteps(0, 0);
    DrawFrame();
    int white = 0, black = 0;
    for (uint32_t p : Window.ReadFrame()) {
      white += Near(p, 255, 255, 255, 2);
      black += Near(p, 0, 0, 0, 2);
    }
    EXPECT_GT(white, 100) << int(mode);
    EXPECT_GT(black, 1000) << int(mode);
  }
}

TEST_F(ViewFixture, TheWaterTextureScrollsWithTheClock) {
  Terrain->SetWaterTexture(TTerrainBase::DefaultWaterTexture);
  Terrain->SetWaterVisible(true);
  Terrain->SetWaterHeight(10);
  Terrain->ResetClock(0);
  DrawFrame();
  std::vector<uint32_t> still = Window.ReadFrame();
  // Half the extent: the texture moves by half its repeats, whole repeats, so the picture
  // returns; a quarter of a repeat changes it.
  Terrain->WaterRepeat = 4;
  DrawFrame();
  std::vector<uint32_t> start = Window.ReadFrame();
  Terrain->Advance(static_cast<uint32_t>(Extent / 2 * 1000));
  EXPECT_NEAR(Terrain->GetWaterScrollOffset(), Extent / 2, 1e-2);
  DrawFrame();
  EXPECT_EQ(Window.ReadFrame(), start);
  Terrain->Advance(static_cast<uint32_t>(Extent / 2 * 1000 + Extent / 16 * 1000));
  DrawFrame();
  EXPECT_NE(Window.ReadFrame(), start);
  (void)still;
}

TEST_F(ViewFixture, TheBrushMarkerAndItsWidthCircleShowOnlyWhileShown) {
  Renderer->MarkerColour = {0, 1, 0, 1};
  Renderer->SetMarkerPosition(TVector3d(Extent / 2, 0, Extent / 2));
  Renderer->CircleRadius = 60;
  auto countGreen = [this] {
    int n = 0;
    for (uint32_t p : Window.ReadFrame()) n += Green(p) > 150 && Red(p) < 100;
    return n;
  };
  DrawFrame();
  EXPECT_EQ(countGreen(), 0);
  Renderer->MarkerShown = true;
  Renderer->WidthCircleShown = false;
  DrawFrame();
  int marker = countGreen();
  EXPECT_GT(marker, 0);
  Renderer->WidthCircleShown = true;
  DrawFrame();
  int withCircle = countGreen();
  EXPECT_GT(withCircle, marker + 50);
  // The circle lies 60 units (about 46 pixels) from the centre: a pixel on it along x.
  bool onRing = false;
  for (int dx = 40; dx <= 52 && !onRing; ++dx)
    for (int dy = -2; dy <= 2 && !onRing; ++dy) {
      uint32_t p = Pixel(Size / 2 + dx, Size / 2 + dy);
      onRing = Green(p) > 150 && Red(p) < 100;
    }
  EXPECT_TRUE(onRing);
}

TEST_F(ViewFixture, BeyondTheBudgetTheSmallestOnScreenAreDrawnAsBoxesAndPoints) {
  // The camera at the origin looks along -z over a black sky. Two near boxes on the right are
  // drawn in full; of the two far ones on the left, the one at 100 covers about two and a half
  // pixels (its box is drawn), the one at 300 less than one (a point).
  TCamera& camera = *World.GetCamera();
  camera.SetPosition(TVector3d(0, 0, 0));
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetFarPlane(10000);
  Terrain->FullDrawBudget = 2;
  auto* nearA = new TRecordingBox(&World);
  auto* nearB = new TRecordingBox(&World);
  auto* boxed = new TRecordingBox(&World);
  auto* dotted = new TRecordingBox(&World);
  PlaceAt(*Terrain, World, nearA, TVector3d(12, 0, -30));
  PlaceAt(*Terrain, World, nearB, TVector3d(10, 0, -35));
  PlaceAt(*Terrain, World, boxed, TVector3d(-20, 0, -100));
  PlaceAt(*Terrain, World, dotted, TVector3d(-30, 0, -300));
  Terrain->InsertsDrawn = Terrain->InsertsBatched = 0;
  DrawFrame();
  EXPECT_EQ(nearA->Alphas.size(), 1u);
  EXPECT_EQ(nearB->Alphas.size(), 1u);
  EXPECT_EQ(boxed->Alphas.size(), 0u);
  EXPECT_EQ(dotted->Alphas.size(), 0u);
  EXPECT_EQ(Terrain->InsertsDrawn, 4);
  EXPECT_EQ(Terrain->InsertsBatched, 2);
  // Each far one leaves light pixels where it stands on screen, and nothing else does there.
  const float focal = 0.5f * Size / std::tan(camera.GetFieldOfView() * 0.5f);
  auto litAround = [&](float x, float z) {
    const int column = int(Size / 2 + x * focal / -z);
    int lit = 0;
    for (int y = Size / 2 - 4; y <= Size / 2 + 4; ++y)
      for (int c = column - 4; c <= column + 4; ++c)
        if (Near(Pixel(c, y), 217, 217, 204, 40)) ++lit;
    return lit;
  };
  Window.MakeCurrent();
  EXPECT_GT(litAround(-20, -100), 0) << "the box";
  EXPECT_GT(litAround(-30, -300), 0) << "the point";
  EXPECT_EQ(litAround(30, -300), 0);
  // Within the budget every insert is drawn in full again.
  Terrain->FullDrawBudget = 1000;
  DrawFrame();
  EXPECT_EQ(boxed->Alphas.size(), 1u);
  EXPECT_EQ(dotted->Alphas.size(), 1u);
}
