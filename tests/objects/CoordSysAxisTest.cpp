// The three-axis handle's arithmetic: where its parts land on screen at several camera distances,
// which part the mouse is on, which drag plane a drag takes, and the moves, turns and size factors
// that pick rays give, with hand-worked expectations for each mode, plane and orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ObjectFixtures.h"
#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "objects/CoordSysAxis.h"
#include "platform/Dialogs.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Eps = 1e-4f;

void ExpectNear(const TVector3d& got, const TVector3d& want, float eps = Eps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// A ray that comes along `direction` and passes through `point`.
TRay Through(const TVector3d& point, const TVector3d& direction) {
  TVector3d d = direction.Normalised();
  return TRay(point - d * 100, d);
}

TObjectRotation TurnedAboutY(float angle) {
  TObjectRotation r;
  TMatrix m;
  m.SetIdentity();
  m.Rotate(TVector3d(0, 1, 0), angle);
  r.Rotate(m);
  return r;
}

// ---- Screen positions and hit-testing (through a renderer on an off-screen window) ----

class AxisScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    Renderer->BeginFrame();
    Camera = World.GetCamera();
    Camera->SetViewSize(Size, Size);
  }
  // The camera looks along -z at the handle from `distance` away.
  void LookStraight(float distance) {
    Camera->SetRotation(TVector3d(0, 0, 0));
    Camera->SetPosition(Handle.GetPosition() + TVector3d(0, 0, distance));
    Handle.UpdateScreenPositions(*Renderer);
  }
  void LookFrom(float yaw, float pitch, float distance) {
    Camera->SetRotation(TVector3d(yaw, pitch, 0));
    Camera->SetPosition(Handle.GetPosition() + Camera->GetViewDirection() * distance);
    Handle.UpdateScreenPositions(*Renderer);
  }
  // The truncated screen point of a part, as the hit test sees it.
  void Truncated(int part, int& x, int& y) const {
    x = static_cast<int>(std::trunc(Handle.GetScreenPosition(part).x));
    y = static_cast<int>(std::trunc(Handle.GetScreenPosition(part).y));
  }

  static constexpr int Size = 512;
  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{Size, Size};
  std::unique_ptr<TRendererGL> Renderer;
  TTestWorld World;
  TCamera* Camera = nullptr;
  TCoordSysAxis Handle{&World};
};

TEST_F(AxisScreen, ArmsKeepTheirScreenLengthAtEveryDistance) {
  Handle.SetPosition(TVector3d(3, -2, 7));
  // Length = distance x 45 degrees x 0.000018518 x 100; a vertical field of view of 45 degrees
  // on a square view puts a world length l at distance d at l / d / tan(22.5) x half the view.
  const float pixels = 45.0f * 0.000018518f * 100 / std::tan(Pi / 8) * (Size / 2);
  for (float distance : {2.0f, 37.5f, 600.0f, 9000.0f}) {
    SCOPED_TRACE(distance);
    LookStraight(distance);
    EXPECT_NEAR(Handle.GetHandleLength(*Renderer, *Camera), distance * 45.0f * 0.0018518f, distance * 1e-5f);
    TVector2d c = Handle.GetScreenPosition(0), x = Handle.GetScreenPosition(1), y = Handle.GetScreenPosition(2);
    EXPECT_NEAR(c.x, Size / 2, 0.01);
    EXPECT_NEAR(c.y, Size / 2, 0.01);
    EXPECT_NEAR(x.x - c.x, pixels, 0.02);
    EXPECT_NEAR(x.y, c.y, 0.01);
    EXPECT_NEAR(c.y - y.y, pixels, 0.02);  // y grows downwards
    // The Z arm points at the camera: its tip lies on the centre.
    EXPECT_NEAR(Handle.GetScreenPosition(3).x, c.x, 0.01);
    EXPECT_NEAR(Handle.GetScreenPosition(3).y, c.y, 0.01);
    for (int part = 0; part < 4; ++part) EXPECT_TRUE(Handle.IsScreenPositionVisible(part));
  }
}

TEST_F(AxisScreen, CameraOnTheCentreGivesUnitLengthAndNothingToHit) {
  Handle.SetPosition(TVector3d(4, 4, 4));
  Camera->SetRotation(TVector3d(0, 0, 0));
  Camera->SetPosition(TVector3d(4, 4, 4));
  Handle.UpdateScreenPositions(*Renderer);
  EXPECT_EQ(Handle.GetHandleLength(*Renderer, *Camera), 1.0f);
  EXPECT_FALSE(Handle.IsScreenPositionVisible(0));
  EXPECT_FALSE(Handle.HitTest(0, 0));
  EXPECT_EQ(Handle.GetMode(), amNone);
}

TEST_F(AxisScreen, HitTableAroundEachPart) {
  LookFrom(0.6f, 0.5f, 40);
  struct Case {
    int part;
    int dx, dy;
    TAxisMode mode;
  };
  // Within 7 pixels on both axes hits; exactly 8 on either misses.
  const Case cases[] = {
      {1, 0, 0, amX},     {1, 7, 7, amX},     {1, -7, -7, amX},   {1, 8, 0, amNone},  {1, 0, -8, amNone},
      {2, 0, 0, amY},     {2, -7, 7, amY},    {2, -8, 0, amNone}, {3, 0, 0, amZ},     {3, 7, -7, amZ},
      {3, 0, 8, amNone},  {0, 0, 0, amPlane}, {0, 7, 0, amPlane}, {0, -8, -8, amNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part << " offset " << c.dx << "," << c.dy);
    // Each case must be clear of the other parts for the table to mean what it says.
    int x, y;
    Truncated(c.part, x, y);
    for (int other = 0; other < 4; ++other)
      if (other != c.part) {
        int ox, oy;
        Truncated(other, ox, oy);
        ASSERT_TRUE(std::abs(ox - x) >= 16 || std::abs(oy - y) >= 16);
      }
    Handle.HitTest(x + c.dx, y + c.dy);
    EXPECT_EQ(Handle.GetMode(), c.mode);
  }
}

TEST_F(AxisScreen, HoverReportsOnlyChangesAndLeavingKeepsTheDragPlane) {
  LookFrom(0.6f, 0.5f, 40);
  int x, y, zx, zy;
  Truncated(1, x, y);
  Truncated(3, zx, zy);
  EXPECT_TRUE(Handle.HitTest(x, y));
  EXPECT_FALSE(Handle.HitTest(x + 1, y));  // still on the X tip
  EXPECT_TRUE(Handle.HitTest(zx, zy));
  EXPECT_EQ(Handle.GetMode(), amZ);
  TPlane plane = Handle.GetDragPlane();
  EXPECT_TRUE(Handle.HitTest(Size - 1, Size - 1));
  EXPECT_EQ(Handle.GetMode(), amNone);
  ExpectNear(Handle.GetDragPlane().Normal, plane.Normal);
  EXPECT_EQ(Handle.GetDragPlane().D, plane.D);
  EXPECT_FALSE(Handle.HitTest(Size - 1, Size - 1));
}

TEST_F(AxisScreen, OverlappingPartsGoInTheOrderXYZCentre) {
  // Looking straight down the Z arm its tip covers the centre box and wins over it.
  LookStraight(50);
  int x, y;
  Truncated(0, x, y);
  EXPECT_TRUE(Handle.HitTest(x, y));
  EXPECT_EQ(Handle.GetMode(), amZ);
  // Under a very wide field of view every part falls within a few pixels; X comes first.
  Camera->SetFieldOfView(2.967f);
  LookFrom(0.6f, 0.5f, 40);
  Truncated(0, x, y);
  EXPECT_TRUE(Handle.HitTest(x, y));
  EXPECT_EQ(Handle.GetMode(), amX);
}

TEST_F(AxisScreen, PartsBehindTheCameraAreNeverUnderTheMouse) {
  // The handle behind a camera looking along -z: every part is stored at (0, 0) but none shows,
  // so the window's top-left corner picks nothing.
  Camera->SetRotation(TVector3d(0, 0, 0));
  Camera->SetPosition(TVector3d(0, 0, -10));
  Handle.UpdateScreenPositions(*Renderer);
  for (int part = 0; part < 4; ++part) {
    EXPECT_FALSE(Handle.IsScreenPositionVisible(part));
    EXPECT_EQ(Handle.GetScreenPosition(part).x, 0);
    EXPECT_EQ(Handle.GetScreenPosition(part).y, 0);
  }
  EXPECT_FALSE(Handle.HitTest(0, 0));
  EXPECT_FALSE(Handle.HitTest(5, 3));
  EXPECT_EQ(Handle.GetMode(), amNone);
}

// ---- Modes, planes and drag planes ----

TEST(AxisHandle, StartsAtTheOriginWithWorldAxesAndNoMode) {
  TTestWorld world;
  TCoordSysAxis handle(&world);
  EXPECT_EQ(handle.GetMode(), amNone);
  EXPECT_EQ(handle.GetPlane(), apXY);
  ExpectNear(handle.GetPosition(), TVector3d(0, 0, 0));
  ExpectNear(handle.GetAxis(0), TVector3d(1, 0, 0));
  ExpectNear(handle.GetAxis(1), TVector3d(0, 1, 0));
  ExpectNear(handle.GetAxis(2), TVector3d(0, 0, 1));
  ExpectNear(handle.GetAxis(3), TVector3d(0, 0, 0));
  ExpectNear(handle.GetAxis(-1), TVector3d(0, 0, 0));
  // The meshes: a cone from y = 0 to its apex at 0.1, a box of side 0.1 about the origin.
  TBoundingBox cone, box;
  handle.GetConeMesh().GetBoundingBox(cone);
  handle.GetBoxMesh().GetBoundingBox(box);
  EXPECT_NEAR(cone.Min.y, 0, Eps);
  EXPECT_NEAR(cone.Max.y, 0.1f, Eps);
  EXPECT_NEAR(cone.Max.x, 0.05f, 1e-3f);
  ExpectNear(box.Min, TVector3d(-0.05f, -0.05f, -0.05f));
  ExpectNear(box.Max, TVector3d(0.05f, 0.05f, 0.05f));
}

TEST(AxisHandle, ModeAndPlaneSetTheDragPlaneThroughTheCentre) {
  TTestWorld world;
  TCoordSysAxis handle(&world);
  handle.SetPosition(TVector3d(2, 3, 5));
  struct Case {
    TAxisMode mode;
    TAxisPlane plane;
    TVector3d normal;
    float d;
  };
  const Case cases[] = {{amX, apXY, {0, 1, 0}, 3},   {amY, apXY, {0, 0, 1}, 5},   {amZ, apXY, {1, 0, 0}, 2},
                        {amPlane, apXY, {0, 0, 1}, 5}, {amPlane, apXZ, {0, 1, 0}, 3}, {amPlane, apYZ, {1, 0, 0}, 2}};
  for (const Case& c : cases) {
    handle.SetPlane(c.plane);
    handle.SetMode(c.mode);
    ExpectNear(handle.GetDragPlane().Normal, c.normal);
    EXPECT_NEAR(handle.GetDragPlane().D, c.d, Eps);
  }
  // Outside plane mode the plane is only stored; mode 4 keeps the last drag plane.
  handle.SetMode(amX);
  handle.SetPlane(apYZ);
  ExpectNear(handle.GetDragPlane().Normal, TVector3d(0, 1, 0));
  handle.SetMode(amNone);
  ExpectNear(handle.GetDragPlane().Normal, TVector3d(0, 1, 0));
  // A new centre or orientation carries the drag plane along.
  handle.SetMode(amX);
  handle.SetPosition(TVector3d(0, -7, 0));
  EXPECT_NEAR(handle.GetDragPlane().D, -7, Eps);
  ExpectNear(handle.GetDragStart(), TVector3d(0, -7, 0));
  handle.SetMode(amZ);  // normal: the X axis
  handle.SetOrientation(TurnedAboutY(Pi / 2));
  ExpectNear(handle.GetDragPlane().Normal, TVector3d(0, 0, -1));
}

TEST(AxisHandle, ActivePartsFollowModeAndPlane) {
  TTestWorld world;
  TCoordSysAxis handle(&world);
  struct Case {
    TAxisMode mode;
    TAxisPlane plane;
    bool x, y, z, centre;
  };
  const Case cases[] = {{amX, apXY, true, false, false, false},     {amY, apXZ, false, true, false, false},
                        {amZ, apXY, false, false, true, false},     {amNone, apXY, false, false, false, false},
                        {amPlane, apXY, true, true, false, true},   {amPlane, apXZ, true, false, true, true},
                        {amPlane, apYZ, false, true, true, true}};
  for (const Case& c : cases) {
    handle.SetPlane(c.plane);
    handle.SetMode(c.mode);
    EXPECT_EQ(handle.IsPartActive(0), c.x);
    EXPECT_EQ(handle.IsPartActive(1), c.y);
    EXPECT_EQ(handle.IsPartActive(2), c.z);
    EXPECT_EQ(handle.IsPartActive(3), c.centre);
  }
}

TEST(AxisHandle, DragPlaneFacesTheRay) {
  TTestWorld world;
  TCoordSysAxis handle(&world);
  handle.SetPosition(TVector3d(1, 2, 3));
  const float h = std::sqrt(0.5f);
  struct Case {
    TAxisMode mode;
    TAxisPlane plane;
    TVector3d direction;
    int axis;
    bool flip;
  };
  const Case cases[] = {
      {amX, apXY, {0, -1, 0.2f}, 1, true},      {amX, apXY, {0, 1, 0.2f}, 1, false},
      {amX, apXY, {0, 0.2f, 1}, 2, true},       {amX, apXY, {0, h, h}, 2, true},  // a tie takes Z
      {amY, apXY, {1, 0, 0.3f}, 0, true},       {amY, apXY, {-1, 0, 0.3f}, 0, false},
      {amY, apXY, {0.3f, 0, -1}, 2, true},      {amY, apXY, {h, 0, h}, 2, false},
      {amZ, apXY, {-1, 0.3f, 0}, 0, true},      {amZ, apXY, {0.3f, 1, 0}, 1, true},
      {amZ, apXY, {h, -h, 0}, 1, false},        {amPlane, apXY, {0.5f, 0.5f, -1}, 2, true},
      {amPlane, apXZ, {0.9f, 0.1f, 0}, 1, true}, {amPlane, apYZ, {0.1f, 0, 0.9f}, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " direction " << c.direction.x << ","
                                    << c.direction.y << "," << c.direction.z);
    handle.SetPlane(c.plane);
    handle.SetMode(c.mode);
    handle.ChooseDragPlane(TRay(TVector3d(0, 0, 0), c.direction));
    EXPECT_EQ(handle.GetDragPlaneAxis(), c.axis);
    EXPECT_EQ(handle.GetFlip(), c.flip);
    ExpectNear(handle.GetDragPlane().Normal, handle.GetAxis(c.axis));
    EXPECT_NEAR(handle.GetDragPlane().D, handle.GetAxis(c.axis).Dot(TVector3d(1, 2, 3)), Eps);
  }
  // Without a mode nothing changes.
  handle.SetMode(amNone);
  handle.ChooseDragPlane(TRay(TVector3d(0, 0, 0), TVector3d(1, 0, 0)));
  EXPECT_EQ(handle.GetDragPlaneAxis(), 0);
  EXPECT_FALSE(handle.GetFlip());
  ExpectNear(handle.GetDragPlane().Normal, TVector3d(1, 0, 0));
}

TEST(AxisHandle, AssignCopiesTheStateButKeepsItsOwnMeshes) {
  TTestWorld world;
  TCoordSysAxis visible(&world), working(&world);
  visible.SetOrientation(TurnedAboutY(0.3f));
  visible.SetPosition(TVector3d(4, 5, 6));
  visible.SetPlane(apYZ);
  visible.SetMode(amPlane);
  visible.ChooseDragPlane(TRay(TVector3d(0, 0, 0), TVector3d(-1, 0, 0)));
  TMesh* cone = &working.GetConeMesh();
  working.Assign(visible);
  EXPECT_EQ(working.GetMode(), amPlane);
  EXPECT_EQ(working.GetPlane(), apYZ);
  ExpectNear(working.GetPosition(), TVector3d(4, 5, 6));
  ExpectNear(working.GetAxis(0), visible.GetAxis(0));
  ExpectNear(working.GetDragPlane().Normal, visible.GetDragPlane().Normal);
  EXPECT_EQ(working.GetDragPlane().D, visible.GetDragPlane().D);
  EXPECT_EQ(working.GetFlip(), visible.GetFlip());
  EXPECT_EQ(&working.GetConeMesh(), cone);
  EXPECT_NE(&working.GetConeMesh(), &visible.GetConeMesh());
}

// ---- Drags ----

// A handle at (10, 20, 30) whose drag begins as a mesh tool begins one: mode and plane set, the
// drag plane chosen for the ray, the drag start where the ray meets it.
struct Drag {
  Drag(TAxisMode mode, TAxisPlane plane, const TVector3d& direction, const TVector3d& from,
       const TObjectRotation& rotation = TObjectRotation())
      : Direction(direction) {
    Handle.SetOrientation(rotation);
    Handle.SetPosition(TVector3d(10, 20, 30));
    Handle.SetPlane(plane);
    Handle.SetMode(mode);
    Handle.ChooseDragPlane(Through(from, direction));
    Started = Handle.StartDrag(Through(from, direction));
  }
  TRay To(const TVector3d& point) const { return Through(point, Direction); }

  TTestWorld World;
  TCoordSysAxis Handle{&World};
  TVector3d Direction;
  bool Started = false;
};

TEST(AxisDrag, MovesAlongTheActiveAxisOrFreelyInThePlane) {
  struct Case {
    TAxisMode mode;
    TAxisPlane plane;
    TVector3d direction, from, to, delta;
  };
  const Case cases[] = {
      // Single axes: only the motion along the axis counts.
      {amX, apXY, {0, -1, 0}, {12, 20, 33}, {17, 20, 40}, {5, 0, 0}},
      {amY, apXY, {0, 0, -1}, {11, 22, 30}, {14, 29, 30}, {0, 7, 0}},
      {amZ, apXY, {-1, 0, 0}, {10, 21, 31}, {10, 25, 39}, {0, 0, 8}},
      // Seen at a slant the drag plane still holds the motion.
      {amX, apXY, {0.3f, -1, 0.2f}, {10, 20, 30}, {4, 20, 31}, {-6, 0, 0}},
      // Planes: free motion within them.
      {amPlane, apXY, {0, 0, -1}, {11, 22, 30}, {14, 18, 30}, {3, -4, 0}},
      {amPlane, apXZ, {0, -1, 0}, {11, 20, 32}, {9, 20, 37}, {-2, 0, 5}},
      {amPlane, apYZ, {-1, 0, 0}, {10, 21, 31}, {10, 26, 30}, {0, 5, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " plane " << int(c.plane));
    Drag drag(c.mode, c.plane, c.direction, c.from);
    ASSERT_TRUE(drag.Started);
    ExpectNear(drag.Handle.GetMoveDelta(drag.To(c.to)), c.delta);
  }
}

TEST(AxisDrag, StepsAreMeasuredFromTheLastDragStart) {
  Drag drag(amX, apXY, {0, -1, 0}, {10, 20, 30});
  ExpectNear(drag.Handle.GetMoveDelta(drag.To({13, 20, 30})), {3, 0, 0});
  drag.Handle.StartDrag(drag.To({13, 20, 30}));
  ExpectNear(drag.Handle.GetMoveDelta(drag.To({14, 20, 35})), {1, 0, 0});
}

TEST(AxisDrag, LocalAxesMoveAndTurnAlongTheTurnedAxes) {
  // Turned a quarter about y, the X arm points along world -z.
  TObjectRotation turned = TurnedAboutY(Pi / 2);
  {
    Drag drag(amX, apXY, {0, -1, 0}, {10, 20, 30}, turned);
    ExpectNear(drag.Handle.GetAxis(0), {0, 0, -1});
    ExpectNear(drag.Handle.GetMoveDelta(drag.To({13, 20, 24})), {0, 0, -6});
    TVector3d axis;
    float angle;
    ASSERT_TRUE(drag.Handle.GetRotation(drag.To({11, 20, 30}), axis, angle));
    ExpectNear(axis, {0, 0, -1});
    // The third axis is the turned Z, world +x; flip (looking down the Y normal) negates s - h.
    EXPECT_NEAR(angle, 0.02f, Eps);
  }
  {
    Drag drag(amPlane, apXY, {1, 0, 0}, {10, 20, 30}, turned);  // normal: the turned Z, world +x
    ExpectNear(drag.Handle.GetMoveDelta(drag.To({10, 23, 26})), {0, 3, -4});
  }
}

TEST(AxisDrag, TurnsByTwoHundredthsOfARadianPerUnitAcrossTheAxis) {
  struct Case {
    TAxisMode mode;
    TVector3d direction, to;
    TVector3d axis;
    float angle;
  };
  // From the centre (10, 20, 30). X seen from above: drag plane Y, flip set, measured along Z.
  const Case cases[] = {
      {amX, {0, -1, 0}, {10, 20, 31}, {1, 0, 0}, 0.02f},
      {amX, {0, 1, 0}, {10, 20, 31}, {1, 0, 0}, -0.02f},  // from below: no flip
      {amX, {0, -1, 0}, {25, 20, 30}, {1, 0, 0}, 0},      // along the axis itself
      {amX, {0, 0.1f, -1}, {10, 23, 30}, {1, 0, 0}, -0.06f},  // drag plane Z, flip clear, measured along Y
      {amY, {0, 0, -1}, {12, 20, 30}, {0, 1, 0}, 0.04f},
      {amY, {-1, 0, 0}, {10, 20, 27}, {0, 1, 0}, 0.06f},  // drag plane X, no flip, along Z
      {amZ, {-1, 0, 0}, {10, 21, 30}, {0, 0, 1}, 0.02f},
      {amZ, {0, -1, 0}, {15, 20, 30}, {0, 0, 1}, -0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " to " << c.to.x << "," << c.to.y << "," << c.to.z);
    Drag drag(c.mode, apXY, c.direction, {10, 20, 30});
    TVector3d axis;
    float angle;
    ASSERT_TRUE(drag.Handle.GetRotation(drag.To(c.to), axis, angle));
    ExpectNear(axis, c.axis);
    EXPECT_NEAR(angle, c.angle, Eps);
  }
}

TEST(AxisDrag, PlaneTurnsComposeTwoRotationsIntoOneAxisAndAngle) {
  // Plane XY seen along -z (flip set, so v = h - s): motion along +y turns about X by 0.02 y;
  // the quaternion conversion the handle uses reports that as -X. Motion along +x gives a turn
  // about Y by -0.02 x, reported as +Y.
  {
    Drag drag(amPlane, apXY, {0, 0, -1}, {10, 20, 30});
    TVector3d axis;
    float angle;
    ASSERT_TRUE(drag.Handle.GetRotation(drag.To({10, 30, 30}), axis, angle));
    ExpectNear(axis, {-1, 0, 0});
    EXPECT_NEAR(angle, 0.2f, Eps);
    ASSERT_TRUE(drag.Handle.GetRotation(drag.To({20, 20, 30}), axis, angle));
    ExpectNear(axis, {0, 1, 0});
    EXPECT_NEAR(angle, 0.2f, Eps);
  }
  // Every plane and a diagonal motion: the turn reported undoes the two rotations built.
  struct Case {
    TAxisPlane plane;
    TVector3d direction, to;
    TVector3d first, second;  // axes of the two rotations
    float firstAngle, secondAngle;
  };
  // v = s - h, negated with flip; the angles are worked from the table of plane rotations.
  const Case cases[] = {
      // XY along -z, flip: v = (7, -4, 0). About Y by 0.02 (v . -X) = -0.14, about X by 0.02 (v . Y) = -0.08.
      {apXY, {0, 0, -1}, {17, 16, 30}, {0, 1, 0}, {1, 0, 0}, -0.14f, -0.08f},
      // XZ along -y, no flip: v = (-5, 0, -3). About Z by 0.1, about X by -0.06.
      {apXZ, {0, -1, 0}, {15, 20, 33}, {0, 0, 1}, {1, 0, 0}, 0.1f, -0.06f},
      // YZ along -x, flip: v = (0, 6, 2). About Z by -0.12, about Y by 0.04.
      {apYZ, {-1, 0, 0}, {10, 26, 32}, {0, 0, 1}, {0, 1, 0}, -0.12f, 0.04f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.plane));
    Drag drag(amPlane, c.plane, c.direction, {10, 20, 30});
    TVector3d axis;
    float angle;
    ASSERT_TRUE(drag.Handle.GetRotation(drag.To(c.to), axis, angle));
    EXPECT_NEAR(axis.Length(), 1, Eps);
    TMatrix built;
    built.SetIdentity();
    built.Rotate(c.first, c.firstAngle);
    built.Rotate(c.second, c.secondAngle);
    TMatrix back;
    back.SetIdentity();
    back.Rotate(axis, angle);
    back.Multiply(built);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
    EXPECT_NEAR(angle, std::acos((built.m[0] + built.m[5] + built.m[10] - 1) / 2), 1e-4f);
  }
}

TEST(AxisDrag, ScaleFactorsFromWorldMotionWithClamps) {
  struct Case {
    TAxisMode mode;
    TVector3d direction, to;
    float factor;
  };
  const Case cases[] = {
      {amX, {0, -1, 0}, {110, 20, 30}, 1.2f},  {amX, {0, -1, 0}, {-90, 20, 30}, 0.8f},
      {amX, {0, -1, 0}, {510, 20, 30}, 2.0f},  {amX, {0, -1, 0}, {1510, 20, 30}, 2.0f},
      {amX, {0, -1, 0}, {-490, 20, 30}, 0.01f}, {amX, {0, -1, 0}, {-2000, 20, 30}, 0.01f},
      {amY, {0, 0, -1}, {10, 120, 30}, 1.2f},  {amZ, {-1, 0, 0}, {10, 20, 80}, 1.1f},
      // The centre box counts x with the opposite sign: towards -x enlarges.
      {amPlane, {0, 0, -1}, {110, 20, 30}, 0.8f}, {amPlane, {0, 0, -1}, {-40, 20, 30}, 1.1f},
      {amNone, {0, 0, -1}, {110, 20, 30}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " to x " << c.to.x);
    Drag drag(c.mode, apXY, c.direction, {10, 20, 30});
    EXPECT_NEAR(drag.Handle.GetScaleFactor(drag.To(c.to)), c.factor, 1e-4f);
  }
  // A turned X arm still measures world x: motion along it (world -z) does not scale.
  Drag turned(amX, apXY, {0, -1, 0}, {10, 20, 30}, TurnedAboutY(Pi / 2));
  EXPECT_NEAR(turned.Handle.GetScaleFactor(turned.To({10, 20, -470})), 1.0f, 1e-4f);
  EXPECT_NEAR(turned.Handle.GetScaleFactor(turned.To({60, 20, 30})), 1.1f, 1e-4f);
}

TEST(AxisDrag, RaysAlongTheDragPlaneChangeNothing) {
  Drag drag(amX, apXY, {0, -1, 0}, {13, 20, 30});
  ExpectNear(drag.Handle.GetDragStart(), {13, 20, 30});
  TRay along(TVector3d(0, 20, 0), TVector3d(1, 0, 0.5f));
  EXPECT_FALSE(drag.Handle.StartDrag(along));
  ExpectNear(drag.Handle.GetDragStart(), {10, 20, 30});  // back to the centre
  ExpectNear(drag.Handle.GetMoveDelta(along), {0, 0, 0});
  TVector3d axis(9, 9, 9);
  float angle = 9;
  EXPECT_FALSE(drag.Handle.GetRotation(along, axis, angle));
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(drag.Handle.GetScaleFactor(along), 1.0f);
  // Without a mode there is nothing to turn.
  Drag none(amNone, apXY, {0, -1, 0}, {10, 20, 30});
  EXPECT_FALSE(none.Handle.GetRotation(none.To({12, 20, 30}), axis, angle));
  // Mode 4 still moves freely in the plane it kept.
  ExpectNear(none.Handle.GetMoveDelta(none.To({12, 20, 33})), {2, 0, 3});
}

}  // namespace
