// Meshes drawn through the OpenGL renderer into an off-screen window and read back: built shapes
// where expected, a static mesh compiled into its display list once, an animated one emitting its
// geometry every frame, face culling and the skeleton overlay.
#include <gtest/gtest.h>

#include <memory>

#include "MeshFixtures.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "platform/Dialogs.h"

namespace {

constexpr uint32_t Black = 0xFF000000u, Red = 0xFF0000FFu, Green = 0xFF00FF00u;

// Counts how often its geometry is emitted.
template <class Base>
class TCounting : public Base {
public:
  using Base::Base;
  void DrawGeometry(TRendererBase& renderer) override {
    ++Emitted;
    Base::DrawGeometry(renderer);
  }
  int Emitted = 0;
};

class MeshDraw : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
  }
  // A black frame looking down -z at the square -extent .. extent, lighting and culling off.
  void BeginFrame(float extent = 2) {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    Renderer->DisableState(rsLighting);
    Renderer->DisableState(rsCullFace);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Pixel of window column x, row y from the top.
  uint32_t Pixel(int x, int y) { return Window.Pixel(x, y); }
  int Count(uint32_t colour) {
    int n = 0;
    for (uint32_t p : Window.ReadFrame()) n += p == colour;
    return n;
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{64, 64};
  std::unique_ptr<TRendererGL> Renderer;
};

TEST_F(MeshDraw, BuiltBoxAndSphereAppearWhereExpected) {
  TMesh box(nullptr);
  box.AddBox(TVector3d(-1.5f, -1.5f, -1), TVector3d(-0.5f, -0.5f, 1));  // pixels 8 .. 24, bottom left
  TMesh sphere(nullptr);
  sphere.AddSphere(TVector3d(1, 1, 0), 9, 9, 0.5f);  // centre pixel (48, 16), radius 8 pixels
  BeginFrame();
  glColor3f(1, 0, 0);
  box.Draw(*Renderer);
  glColor3f(0, 1, 0);
  sphere.Draw(*Renderer);
  Renderer->Flush();

  // The box fills its square and nothing beyond it.
  EXPECT_EQ(Pixel(16, 48), Red);
  EXPECT_EQ(Pixel(9, 41), Red);
  EXPECT_EQ(Pixel(23, 55), Red);
  EXPECT_EQ(Pixel(6, 48), Black);
  EXPECT_EQ(Pixel(26, 48), Black);
  EXPECT_EQ(Pixel(16, 38), Black);
  EXPECT_EQ(Count(Red), 16 * 16);
  // The sphere is round: its centre and the ends of its axes are in, the square's corners out.
  EXPECT_EQ(Pixel(48, 16), Green);
  EXPECT_EQ(Pixel(42, 16), Green);
  EXPECT_EQ(Pixel(48, 10), Green);
  EXPECT_EQ(Pixel(41, 9), Black);
  EXPECT_EQ(Pixel(55, 23), Black);
  int green = Count(Green);
  EXPECT_GT(green, 170);  // pi x 8 x 8 = 201 for the true circle; the 9-gon is a little less
  EXPECT_LT(green, 215);
}

TEST_F(MeshDraw, StaticMeshCompilesOnceAnimatedMeshEmitsEveryFrame) {
  TCounting<TMesh> still(nullptr);
  still.AddBox(TVector3d(-1.5f, -1.5f, 0), TVector3d(-0.5f, -0.5f, 0.5f));
  for (int frame = 0; frame < 3; ++frame) {
    BeginFrame();
    glColor3f(1, 0, 0);
    still.Draw(*Renderer);
    Renderer->Flush();
    EXPECT_EQ(Pixel(16, 48), Red) << frame;
  }
  EXPECT_EQ(still.Emitted, 1);
  EXPECT_EQ(still.GetCompileCount(), 1);
  ASSERT_NE(still.GetDisplayList(), 0u);
  EXPECT_TRUE(glIsList(still.GetDisplayList()));
  // Scaling changes the geometry: the next draw compiles again and shows the smaller box.
  still.Scale(0.5f);
  BeginFrame();
  glColor3f(1, 0, 0);
  still.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(still.GetCompileCount(), 2);
  EXPECT_EQ(Pixel(16, 48), Black);
  EXPECT_EQ(Pixel(24, 40), Red);

  // An animated quad whose two morph frames sit left and right.
  TCounting<TAnimatedMesh> moving(nullptr);
  auto* quad = static_cast<TMorphSubMesh*>(moving.GetSubMeshes().CreateSubMesh(SubMeshTypeMorph));
  const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (auto& c : corners) quad->Vertices.Add(TVector3d(c[0], c[1], 0));
  for (float x : {-1.5f, 0.5f}) {
    auto* frame = new TMorphFrame(&quad->Frames);  // owned by the frame list
    for (auto& c : corners) frame->Vertices.Add(TVector3d(x + c[0], c[1] - 0.5f, 0));
  }
  moving.Refresh();
  moving.Interpolate = 0;
  moving.PlayMode = PlayLoop;
  moving.ResetClock(0);
  const uint32_t ticks[3] = {0, 60, 120};  // 1.2 frames each: one step
  for (int frame = 0; frame < 3; ++frame) {
    moving.Advance(ticks[frame]);
    BeginFrame();
    glColor3f(0, 1, 0);
    moving.Draw(*Renderer);
    Renderer->Flush();
    bool left = frame % 2 == 0;
    EXPECT_EQ(Pixel(left ? 16 : 48, 32), Green) << frame;
    EXPECT_EQ(Pixel(left ? 48 : 16, 32), Black) << frame;
  }
  EXPECT_EQ(moving.Emitted, 3);
  EXPECT_EQ(moving.GetCompileCount(), 0);
  EXPECT_EQ(moving.GetDisplayList(), 0u);
}

TEST_F(MeshDraw, BackFacesShowOnlyWithCullingOff) {
  TMesh mesh(nullptr);
  auto* sm = mesh.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
  // Clockwise seen from the viewer: a back face.
  sm->Vertices.Add(TVector3d(-1, -1, 0));
  sm->Vertices.Add(TVector3d(-1, 1, 0));
  sm->Vertices.Add(TVector3d(1, -1, 0));
  for (bool cull : {true, false}) {
    for (bool rendererCulls : {true, false}) {
      BeginFrame();
      if (rendererCulls) Renderer->EnableState(rsCullFace);
      mesh.CullBackFaces = cull;
      glColor3f(1, 0, 0);
      mesh.Draw(*Renderer);
      Renderer->Flush();
      bool shown = !(cull && rendererCulls);
      EXPECT_EQ(Pixel(20, 40), shown ? Red : Black) << cull << rendererCulls;
      // The renderer's culling is as it was before the draw.
      EXPECT_EQ(Renderer->IsStateEnabled(rsCullFace), rendererCulls);
      EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, rendererCulls);
    }
  }
  // Flipping the front faces turns the triangle into a front face.
  BeginFrame();
  Renderer->EnableState(rsCullFace);
  mesh.CullBackFaces = true;
  mesh.FlipFrontFaces = 1;
  glColor3f(1, 0, 0);
  mesh.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(Pixel(20, 40), Red);
  EXPECT_TRUE(Renderer->FrontFacesCCW());
}

TEST_F(MeshDraw, ColoursPerVertexAndSkeletonOverlay) {
  // A coloured triangle list: the colours are used because there is one per vertex.
  TMesh mesh(nullptr);
  auto* sm = mesh.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
  for (auto p : {TVector3d(-2, -2, 0), TVector3d(2, -2, 0), TVector3d(-2, 2, 0)}) {
    sm->Vertices.Add(p);
    sm->Colours.Add(TVector4d(0, 1, 0, 1));
  }
  BeginFrame();
  glColor3f(1, 0, 0);
  mesh.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(Pixel(10, 50), Green);
  // One colour short: the current colour is used.
  sm->Colours.SetCount(2);
  mesh.Scale(1);
  BeginFrame();
  glColor3f(1, 0, 0);
  mesh.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(Pixel(10, 50), Red);

  // The skeleton overlay: the child bone (blue, alpha 128) at its pose (1, 2, 0).
  TAnimatedMesh animated(nullptr);
  AddTestSkeleton(animated.GetSkeleton());
  animated.Kind = AnimationSkeleton;
  animated.ShowSkeleton = true;
  BeginFrame(4);
  animated.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(Pixel(40, 16), 0x80FF0000u);
  // The root (white) at (1, 0, 0) and the line between them.
  EXPECT_EQ(Pixel(40, 32), 0xFFFFFFFFu);
  // The line runs on the boundary between columns 39 and 40.
  EXPECT_TRUE(Pixel(39, 24) == 0x80FF0000u || Pixel(40, 24) == 0x80FF0000u);
}

}  // namespace

namespace {

TEST_F(MeshDraw, IndexGroupsDrawOverClientArrays) {
  TMesh mesh(nullptr);
  TSubMesh* sm = AddPlainSubMesh(mesh);  // a unit quad at the origin with colours (1, 0.5, 0.25)
  // Only the glDrawElements group: the immediate-mode ones are dropped.
  delete sm->Groups.GetGroup(2);
  delete sm->Groups.GetGroup(1);
  ASSERT_EQ(sm->Groups.Count(), 1);
  BeginFrame();
  glColor3f(0, 1, 0);
  mesh.Draw(*Renderer);
  Renderer->Flush();
  uint32_t p = Pixel(40, 24);
  EXPECT_EQ(p & 0xFF, 255u);
  EXPECT_NEAR(double(p >> 8 & 0xFF), 128, 1);
  EXPECT_NEAR(double(p >> 16 & 0xFF), 64, 1);
  EXPECT_EQ(Pixel(28, 24), Black);
  EXPECT_EQ(Pixel(40, 36), Black);
  // The client arrays are off again after the draw.
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
}

}  // namespace
