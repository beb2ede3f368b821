// The three-axis handle drawn into an off-screen window and read back: drawn by the world
// renderer from its handle slot after the world, each arm in its colour, the active parts
// yellow with the cones keeping their colour, the handle over nearer geometry, and every OpenGL
// state it touches put back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ObjectFixtures.h"
#include "engine/Camera.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/WorldRenderer.h"
#include "objects/CoordSysAxis.h"
#include "platform/Dialogs.h"

namespace {

// Colour classes by the channels that show: bit 0 red, 1 green, 2 blue (yellow 3, white 7).
constexpr int Red = 1, Green = 2, Blue = 4, Yellow = 3, White = 7;

int Classify(uint32_t pixel) {
  int r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
  int on = (r >= 40 ? 1 : 0) | (g >= 40 ? 2 : 0) | (b >= 40 ? 4 : 0);
  // A channel counts as off only when it is dark; anything between is no clear colour.
  for (int c : {r, g, b})
    if (c > 16 && c < 40) return -1;
  return on;
}

class AxisDraw : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TWorldRenderer>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    Camera = World.GetCamera();
    Handle.SetPosition(TVector3d(5, 2, -3));
    Look(40);
  }
  void TearDown() override { Renderer->AxisHandle = nullptr; }

  void Look(float distance) {
    Camera->SetRotation(TVector3d(0.6f, 0.5f, 0));
    Camera->SetPosition(Handle.GetPosition() + Camera->GetViewDirection() * distance);
  }
  // One frame of the world with the handle in the renderer's slot, read back.
  void DrawWorld() {
    Renderer->AxisHandle = &Handle;
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    TPixelRect rect{0, 0, Size, Size};
    Renderer->DrawWorld(World, rect, *Camera, 0);
    Renderer->Flush();
    glFinish();
    Frame = Window.ReadFrame();
  }
  // Whether a pixel of the class lies within `radius` pixels of the point.
  bool Shows(const TVector2d& at, int colour, int radius = 1) const {
    int cx = static_cast<int>(std::lround(at.x)), cy = static_cast<int>(std::lround(at.y));
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if (x >= 0 && y >= 0 && x < Size && y < Size && Classify(Frame[static_cast<size_t>(y) * Size + x]) == colour)
          return true;
    return false;
  }
  // A point a fraction of the way from the centre to a tip on screen.
  TVector2d Along(int part, float fraction) const {
    TVector2d c = Handle.GetScreenPosition(0), t = Handle.GetScreenPosition(part);
    return c + (t - c) * fraction;
  }

  static constexpr int Size = 512;
  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{Size, Size};
  std::unique_ptr<TWorldRenderer> Renderer;
  TTestWorld World;
  TCamera* Camera = nullptr;
  TCoordSysAxis Handle{&World};
  std::vector<uint32_t> Frame;
};

TEST_F(AxisDraw, WorldRendererDrawsEachArmInItsColour) {
  // 3000 lies past the fog's end: the handle is drawn without fog, or it would vanish there.
  for (float distance : {12.0f, 40.0f, 3000.0f}) {
    SCOPED_TRACE(distance);
    Look(distance);
    DrawWorld();
    // Drawing refreshed the screen positions the hit test uses.
    EXPECT_TRUE(Handle.HitTest(static_cast<int>(Handle.GetScreenPosition(1).x),
                               static_cast<int>(Handle.GetScreenPosition(1).y)));
    Handle.SetMode(amNone);
    const int colours[3] = {Red, Green, Blue};
    for (int arm = 0; arm < 3; ++arm) {
      SCOPED_TRACE(arm);
      for (float fraction : {0.3f, 0.6f, 0.85f}) EXPECT_TRUE(Shows(Along(arm + 1, fraction), colours[arm]));
      EXPECT_FALSE(Shows(Along(arm + 1, 0.6f), Yellow));
    }
    EXPECT_TRUE(Shows(Handle.GetScreenPosition(0), White));
    // Nothing is drawn far from the handle.
    EXPECT_EQ(Classify(Frame[5 * Size + 5]), 0);
  }
}

TEST_F(AxisDraw, ActivePartsAreYellowAndConesKeepTheirColour) {
  struct Case {
    TAxisMode mode;
    TAxisPlane plane;
    int x, y, z, centre;
  };
  const Case cases[] = {{amX, apXY, Yellow, Green, Blue, White},
                        {amZ, apXY, Red, Green, Yellow, White},
                        {amPlane, apXY, Yellow, Yellow, Blue, Yellow},
                        {amPlane, apYZ, Red, Yellow, Yellow, Yellow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " plane " << int(c.plane));
    Handle.SetPlane(c.plane);
    Handle.SetMode(c.mode);
    DrawWorld();
    EXPECT_TRUE(Shows(Along(1, 0.6f), c.x));
    EXPECT_TRUE(Shows(Along(2, 0.6f), c.y));
    EXPECT_TRUE(Shows(Along(3, 0.6f), c.z));
    EXPECT_TRUE(Shows(Handle.GetScreenPosition(0), c.centre));
    // Half way up each cone, just past the tip: the arm's own colour, never yellow.
    const int own[3] = {Red, Green, Blue};
    for (int arm = 0; arm < 3; ++arm) {
      EXPECT_TRUE(Shows(Along(arm + 1, 1.05f), own[arm], 0)) << arm;
      EXPECT_FALSE(Shows(Along(arm + 1, 1.05f), Yellow, 0)) << arm;
    }
  }
}

TEST_F(AxisDraw, ConeOfAnArmAlongMinusYPointsDown) {
  // Turned half about x, the Y arm points along world -y. Its cone must sit past the tip, below
  // it on screen; left unturned it would point up, back over the arm.
  TObjectRotation turned;
  TMatrix m;
  m.SetIdentity();
  m.Rotate(TVector3d(1, 0, 0), 3.14159265f);
  turned.Rotate(m);
  Handle.SetOrientation(turned);
  Camera->SetRotation(TVector3d(0, 0, 0));
  Camera->SetPosition(Handle.GetPosition() + TVector3d(0, 0, 40));
  DrawWorld();
  TVector2d centre = Handle.GetScreenPosition(0), tip = Handle.GetScreenPosition(2);
  ASSERT_GT(tip.y, centre.y + 40);  // the arm runs down the screen
  EXPECT_TRUE(Shows(Along(2, 1.05f), Green, 0));
}

// The handle drawn straight through the renderer with chosen states around it.
class AxisDrawState : public AxisDraw {
protected:
  void BeginFrame() {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    Camera->SetViewSize(Size, Size);
    Renderer->SetProjection(Camera->GetProjectionMatrix());
    Renderer->Camera = Camera;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(Camera->GetViewMatrix().GetMatrix().m);
  }
};

TEST_F(AxisDrawState, ShowsThroughNearerGeometry) {
  BeginFrame();
  Renderer->EnableState(rsDepthTest);
  Renderer->DisableState(rsLighting);
  // A grey wall right in front of the camera over the whole view, written to the depth buffer.
  glPushMatrix();
  glLoadIdentity();
  glColor4f(0.5f, 0.5f, 0.5f, 1);
  glBegin(GL_QUADS);
  glVertex3f(-5, -5, -1);
  glVertex3f(5, -5, -1);
  glVertex3f(5, 5, -1);
  glVertex3f(-5, 5, -1);
  glEnd();
  glPopMatrix();
  Handle.Draw(*Renderer);
  glFinish();
  Frame = Window.ReadFrame();
  EXPECT_EQ(Classify(Frame[5 * Size + 5]), White);  // the wall
  EXPECT_TRUE(Shows(Along(1, 0.6f), Red));
  EXPECT_TRUE(Shows(Along(2, 0.6f), Green));
  EXPECT_TRUE(Shows(Along(3, 0.6f), Blue));
}

TEST_F(AxisDrawState, PutsBackEveryStateItTouches) {
  for (bool lit : {false, true}) {
    SCOPED_TRACE(lit);
    BeginFrame();
    lit ? Renderer->EnableState(rsLighting) : Renderer->DisableState(rsLighting);
    lit ? Renderer->DisableState(rsDepthTest) : Renderer->EnableState(rsDepthTest);
    lit ? Renderer->EnableState(rsFog) : Renderer->DisableState(rsFog);
    Renderer->MaterialSwitch = true;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1}, ambient[4] = {0.1f, 0.2f, 0.3f, 1}, diffuse[4] = {0.4f, 0.3f, 0.2f, 1};
    glColor4fv(colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glLineWidth(3);
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    Handle.SetMode(lit ? amPlane : amX);  // yellow parts and wide lines on the way
    Handle.Draw(*Renderer);

    EXPECT_EQ(Renderer->IsStateEnabled(rsLighting), lit);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, lit);
    EXPECT_EQ(Renderer->IsStateEnabled(rsDepthTest), !lit);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, !lit);
    EXPECT_EQ(Renderer->IsStateEnabled(rsFog), lit);
    EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, lit);
    EXPECT_TRUE(Renderer->MaterialSwitch);
    EXPECT_FALSE(Renderer->IsPrimitiveOpen());
    float now[4];
    glGetFloatv(GL_CURRENT_COLOR, now);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(now[i], colour[i]);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, now);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(now[i], ambient[i]);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, now);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(now[i], diffuse[i]);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3);
    GLint depthAfter = 0, matrixMode = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
