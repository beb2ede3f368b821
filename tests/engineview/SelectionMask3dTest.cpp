// The 3D selection display: its outline loops lifted onto the terrain (in display space when the
// terrain is shown scaled), its lines and wall read back from an orthographic frame seen from the
// side and from above, the render states it gives back, and the world renderer drawing it on the
// editor terrain.
#include <GL/gl.h>

#include <memory>
#include <vector>

#include "ViewFixture.h"
#include "engine/RendererGL.h"
#include "engine/SelectionMask3d.h"
#include "engine/TerrainBase.h"
#include "foundation/heightmap/SelectionMask.h"

namespace {

// Ground whose height is a plane: base + sx * x + sz * z at every point.
class TPlaneTerrain : public TTerrainBase {
public:
  TPlaneTerrain(TWorld* world, float base, float sx, float sz)
      : TTerrainBase(world, 100, 16), FBase(base), FSx(sx), FSz(sz) {}
  float GetHeightAt(const TVector3d& p) const override { return FBase + FSx * p.x + FSz * p.z; }
  bool IsUnderWater(const TVector3d&) const override { return false; }
  bool IsMeshUsed(const TWorldObject*) const override { return false; }
  void ReplaceMesh(const TWorldObject*, TWorldObject*) override {}
  TInsert* FindInsert(const TSimpleString&, const TInsert*) const override { return nullptr; }

private:
  float FBase, FSx, FSz;
};

TSelectionMask MaskWith(int32_t width, int32_t height, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
  TSelectionMask mask(width, height);
  for (auto [x, y] : cells) mask.SelectCell(x, y);
  return mask;
}

std::vector<TVector3d> Vertices(const TSelectionMask3d& display) {
  std::vector<TVector3d> out;
  for (int32_t i = 0; i < display.GetVertices().Count(); ++i) out.push_back(display.GetVertices()[i]);
  return out;
}

std::vector<int> LoopSizes(const TSelectionMask3d& display) {
  std::vector<int> out;
  for (int32_t i = 0; i < display.GetLoopSizes().Count(); ++i) out.push_back(display.GetLoopSizes()[i]);
  return out;
}

const TRenderColour Blue{0, 0, 1, 0.25f};

// --- Building the loops ------------------------------------------------------------------------

TEST(SelectionMask3d, LiftsEachOutlineCornerOntoTheTerrain) {
  TWorld world;
  world.SetTerrain(std::make_unique<TPlaneTerrain>(&world, 3, 0.5f, 0.25f));
  auto h = [](float x, float z) { return 3 + 0.5f * x + 0.25f * z; };
  // Cell (3, 5): one loop through the end points of its edges, top, left, bottom, right.
  const TSelectionMask one = MaskWith(8, 8, {{3, 5}});
  TSelectionMask3d display(&world, &one, 10, 1, Blue, 2);
  EXPECT_EQ(LoopSizes(display), std::vector<int>({4}));
  EXPECT_EQ(Vertices(display), std::vector<TVector3d>({{30, h(30, 50), 50},
                                                       {30, h(30, 60), 60},
                                                       {40, h(40, 60), 60},
                                                       {40, h(40, 50), 50}}));
  EXPECT_EQ(display.GetHalfHeight(), 2);
  EXPECT_EQ(display.GetColour(), Blue);
}

TEST(SelectionMask3d, LoopsFollowTheOutlinePaths) {
  TWorld world;
  world.SetTerrain(std::make_unique<TPlaneTerrain>(&world, 0, 0, 0));
  struct {
    const char* Name;
    TSelectionMask Mask;
    std::vector<int> Loops;
  } rows[] = {
      {"row of cells: one loop of four merged edges", MaskWith(8, 4, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}), {4}},
      // The outer path closes in the middle of a side, which it keeps as two edges.
      {"ring: the outer loop and the hole",
       MaskWith(5, 5, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}), {5, 4}},
      {"cells touching at a corner: two loops", MaskWith(4, 4, {{0, 0}, {1, 1}}), {4, 4}},
      {"ell: six corners", MaskWith(4, 4, {{0, 0}, {1, 0}, {0, 1}}), {6}},
      {"no selected cell", TSelectionMask(4, 4), {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TSelectionMask3d display(&world, &r.Mask, 1, 1, Blue, 1);
    EXPECT_EQ(LoopSizes(display), r.Loops);
    int total = 0;
    for (int n : r.Loops) total += n;
    EXPECT_EQ(display.GetVertices().Count(), total);
  }
}

TEST(SelectionMask3d, WithoutMaskOrTerrainThereIsNothingOrFlatGround) {
  TSelectionMask3d none(nullptr, nullptr, 10, 1, Blue, 1);
  EXPECT_EQ(none.GetLoopSizes().Count(), 0);
  EXPECT_EQ(none.GetVertices().Count(), 0);
  // No world, or a world without terrain: the outline lies at height 0.
  const TSelectionMask one = MaskWith(4, 4, {{1, 1}});
  TWorld bare;
  for (TWorld* world : {static_cast<TWorld*>(nullptr), &bare}) {
    TSelectionMask3d flat(world, &one, 2, 1, Blue, 1);
    EXPECT_EQ(Vertices(flat), std::vector<TVector3d>({{2, 0, 2}, {2, 0, 4}, {4, 0, 4}, {4, 0, 2}}));
  }
}

// --- Drawing into an orthographic frame --------------------------------------------------------

// A renderer on a 128 x 128 off-screen window, cleared black, drawing at 10 pixels per unit with a
// quarter pixel of offset so that no edge falls on a pixel border. Depth testing is off, so both
// walls of a loop blend where they overlap.
class SelectionDrawTest : public ::testing::Test {
protected:
  static constexpr int Size = 128;

  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    Window.MakeCurrent();
    glViewport(0, 0, Size, Size);
    Renderer->DisableState(rsDepthTest);
    Renderer->DisableState(rsLighting);
    World.SetTerrain(std::make_unique<TPlaneTerrain>(&World, 5.02f, 0, 0));
  }

  // Looking along -z: x to the right, y (height) up; pixel row counted from the top.
  void SideView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.025, 12.775, -0.025, 12.775, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Looking down: x to the right, z downwards on the screen.
  void TopView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.025, 12.775, -12.775, 0.025, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
  }
  void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void Draw(TSelectionMask3d& display) {
    display.Draw(*Renderer);
    glFinish();
  }
  // Bottom-up row of the side view.
  uint32_t SidePixel(int x, int rowFromBottom) { return Window.Pixel(x, Size - 1 - rowFromBottom); }

  TOffscreenGLWindow Window{Size, Size};
  std::unique_ptr<TRendererGL> Renderer;
  TWorld World;
};

// Seen from the side, a row of cells shows its outline as an opaque line at the terrain height
// (5.02: pixel row 50) and the wall from 1 unit below to 1 unit above it (rows 40 to 59), the two
// long walls blended over each other at alpha one half; above and below the wall the frame stays
// clear.
TEST_F(SelectionDrawTest, SideViewShowsTheLineAndAWallTwoUnitsHigh) {
  SideView();
  Clear();
  const TSelectionMask row = MaskWith(12, 2, {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
  TSelectionMask3d display(&World, &row, 1, 1, Blue, 1);
  Draw(display);
  for (int x : {40, 60, 80}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(Near(SidePixel(x, 50), 0, 0, 255, 2)) << std::hex << SidePixel(x, 50);
    for (int y : {40, 45, 49, 51, 55, 59})
      EXPECT_TRUE(Near(SidePixel(x, y), 0, 0, 191, 3)) << y << ": " << std::hex << SidePixel(x, y);
    for (int y : {39, 60, 30, 70}) EXPECT_TRUE(Near(SidePixel(x, y), 0, 0, 0, 0)) << y;
  }
  // Beyond the row's ends (corners 3 and 9) nothing is drawn.
  EXPECT_TRUE(Near(SidePixel(20, 50), 0, 0, 0, 0));
  EXPECT_TRUE(Near(SidePixel(100, 50), 0, 0, 0, 0));
}

// Seen from above, one cell's outline is four segments on its four sides; inside and outside the
// frame stays clear.
TEST_F(SelectionDrawTest, TopViewShowsFourSidesOfACell) {
  TopView();
  Clear();
  const TSelectionMask one = MaskWith(12, 12, {{3, 5}});
  TSelectionMask3d display(&World, &one, 1, 1, TRenderColour{0, 1, 0, 1}, 1);
  Draw(display);
  struct {
    int X, Y;
    bool Lit;
  } probes[] = {{35, 50, true},  {35, 60, true},  {30, 55, true},  {40, 55, true},
                {35, 55, false}, {25, 55, false}, {45, 55, false}, {35, 45, false}, {35, 65, false}};
  for (auto p : probes) {
    const uint32_t pixel = Window.Pixel(p.X, p.Y);
    EXPECT_TRUE(p.Lit ? Near(pixel, 0, 255, 0, 2) : Near(pixel, 0, 0, 0, 0)) << p.X << "," << p.Y << ": " << std::hex << pixel;
  }
}

// Culling off and blending on while drawing, both given back; polygon offset fill is switched on
// outside the primitives (OpenGL refuses a switch between glBegin and glEnd), so OpenGL and the
// renderer's cache agree that it stays on, and OpenGL reports no error. The blend function is given
// back too.
TEST_F(SelectionDrawTest, RenderStatesAreGivenBack) {
  SideView();
  const TSelectionMask one = MaskWith(4, 4, {{1, 1}});
  struct {
    bool Culling, Blending;
  } rows[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (auto r : rows) {
    SCOPED_TRACE(testing::Message() << "culling " << r.Culling << ", blending " << r.Blending);
    r.Culling ? Renderer->EnableState(rsCullFace) : Renderer->DisableState(rsCullFace);
    r.Blending ? Renderer->EnableState(rsBlend) : Renderer->DisableState(rsBlend);
    Renderer->DisableState(rsPolygonOffsetFill);
    glBlendFunc(GL_ONE, GL_ZERO);
    while (glGetError() != GL_NO_ERROR) {
    }
    TSelectionMask3d display(&World, &one, 1, 1, Blue, 1);
    Draw(display);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Renderer->IsStateEnabled(rsCullFace), r.Culling);
    EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), r.Culling);
    EXPECT_EQ(Renderer->IsStateEnabled(rsBlend), r.Blending);
    EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), r.Blending);
    EXPECT_TRUE(Renderer->IsStateEnabled(rsPolygonOffsetFill));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(Renderer->IsPrimitiveOpen());
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ZERO);
  }
}

// With no loop nothing is drawn and no state is switched.
TEST_F(SelectionDrawTest, EmptyDisplayDrawsNothingAndSwitchesNothing) {
  SideView();
  Renderer->EnableState(rsCullFace);
  Renderer->DisableState(rsBlend);
  const TSelectionMask nothing(6, 6);
  for (const TSelectionMask* mask : {static_cast<const TSelectionMask*>(nullptr), &nothing}) {
    Clear();
    const TGLCallCounts before = Renderer->GetCallCounts();
    TSelectionMask3d display(&World, mask, 1, 1, Blue, 100);
    Draw(display);
    EXPECT_EQ(Renderer->GetCallCounts().Enable, before.Enable);
    EXPECT_EQ(Renderer->GetCallCounts().Disable, before.Disable);
    for (uint32_t pixel : Window.ReadFrame()) ASSERT_EQ(pixel & 0xFFFFFFu, 0u);
  }
}

// --- On the editor terrain ---------------------------------------------------------------------

// With the terrain shown at twice its size, each corner lies at twice its map position with
// twice the height of the map under it: the terrain is asked in display space.
TEST_F(ViewFixture, SelectionOfAScaledTerrainLiesOnItsPicture) {
  for (int y = 0; y < Cells; ++y)
    for (int x = 0; x < Cells; ++x) Map.SetValue(x, y, 50 + (x * x) % 37 + 7 * y);
  Map.FillBorder();
  Terrain->DisplayTransformed = true;
  Terrain->DisplayScale = 2;
  TSelectionMask one(Cells, Cells);
  one.SelectCell(10, 20);
  const float spacing = Extent / Cells;
  TSelectionMask3d display(&World, &one, spacing, 2, {1, 1, 0, 1}, 1);
  ASSERT_EQ(display.GetVertices().Count(), 4);
  const int corners[4][2] = {{10, 20}, {10, 21}, {11, 21}, {11, 20}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TVector3d mapPoint(spacing * corners[i][0], 0, spacing * corners[i][1]);
    const float mapHeight = Terrain->GetHeightMapHeight(mapPoint);
    ASSERT_NE(mapHeight, 0);
    const TVector3d v = display.GetVertices()[i];
    EXPECT_FLOAT_EQ(v.x, 2 * mapPoint.x);
    EXPECT_FLOAT_EQ(v.z, 2 * mapPoint.z);
    EXPECT_FLOAT_EQ(v.y, 2 * mapHeight);
  }
}

// The world renderer draws the display it owns over the terrain: the outline's right side, at
// the middle of the terrain, shows green on the red ground seen from above; without a display the
// ground is red again.
TEST_F(ViewFixture, WorldRendererDrawsTheSelectionOnTheTerrain) {
  TSelectionMask left(Cells, Cells);
  left.SelectRect(0, 0, Cells / 2, Cells, true);
  Renderer->SetSelectionMask3d(
      std::make_unique<TSelectionMask3d>(&World, &left, Extent / Cells, 1, TRenderColour{0, 1, 0, 1}, 1));
  DrawFrame();
  for (int y : {30, 64, 100}) {
    SCOPED_TRACE(y);
    const bool green = Near(Pixel(Size / 2 - 1, y), 0, 255, 0, 3) || Near(Pixel(Size / 2, y), 0, 255, 0, 3);
    EXPECT_TRUE(green) << std::hex << Pixel(Size / 2 - 1, y) << " " << Pixel(Size / 2, y);
    EXPECT_TRUE(Near(Pixel(40, y), 200, 40, 40, 3)) << std::hex << Pixel(40, y);
    EXPECT_TRUE(Near(Pixel(90, y), 200, 40, 40, 3)) << std::hex << Pixel(90, y);
  }
  Renderer->SetSelectionMask3d(nullptr);
  DrawFrame();
  for (int x : {Size / 2 - 1, Size / 2}) EXPECT_TRUE(Near(Pixel(x, 64), 200, 40, 40, 3)) << std::hex << Pixel(x, 64);
}

}  // namespace
