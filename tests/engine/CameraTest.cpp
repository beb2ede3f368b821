// The camera's matrices, moves and framing, and the view frustum.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/World.h"

namespace {

const float HalfPi = 1.570796327f;

void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TVector3d ToView(TCamera& camera, const TVector3d& p) {
  TVector3d out;
  camera.GetViewMatrix().GetMatrix().TransformPoint(p, out);
  return out;
}

TEST(Camera, ViewMatrixAndDirections) {
  TCamera camera(nullptr);
  ExpectNear(ToView(camera, TVector3d(0, 0, -5)), TVector3d(0, 0, -5));
  ExpectNear(camera.GetViewDirection(), TVector3d(0, 0, 1));

  // A quarter yaw looks along +x; a quarter pitch looks down.
  struct TCase {
    TVector3d Angles;
    TVector3d Ahead;
  };
  for (const TCase& c : {TCase{{HalfPi, 0, 0}, {10, 0, 0}}, TCase{{0, HalfPi, 0}, {0, -10, 0}},
                         TCase{{-HalfPi, 0, 0}, {-10, 0, 0}}}) {
    camera.SetRotation(c.Angles);
    TVector3d v = ToView(camera, c.Ahead);
    EXPECT_NEAR(v.z, -10, 1e-3);
    ExpectNear(camera.GetViewDirection() * -10, c.Ahead);
    EXPECT_TRUE(camera.IsInFront(c.Ahead));
    EXPECT_FALSE(camera.IsInFront(c.Ahead * -1));
  }

  camera.SetRotation(TVector3d(0.3f, -0.2f, 0.1f));
  camera.SetPosition(TVector3d(5, 6, 7));
  const TTransform& view = camera.GetViewMatrix();
  TVector3d back;
  view.GetInverseMatrix().TransformPoint(ToView(camera, TVector3d(1, 2, 3)), back);
  ExpectNear(back, TVector3d(1, 2, 3));
  ExpectNear(ToView(camera, TVector3d(5, 6, 7)), TVector3d(0, 0, 0));
}

TEST(Camera, SettersKeepCachesWhenNothingChanges) {
  TCamera camera(nullptr);
  camera.GetViewMatrix();
  camera.GetProjectionMatrix();
  camera.SetPosition(TVector3d(0, 0, 0));
  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetFarPlane(10000);
  camera.SetFieldOfView(0.7853982f);
  EXPECT_TRUE(camera.IsViewValid());
  EXPECT_TRUE(camera.IsProjectionValid());
  camera.SetViewSize(1, 1);  // always invalidates
  EXPECT_FALSE(camera.IsProjectionValid());
  camera.SetPosition(TVector3d(0, 1, 0));
  EXPECT_FALSE(camera.IsViewValid());

  // A minimised view must not give a broken projection.
  camera.SetViewSize(0, -4);
  const TProjMatrix& p = camera.GetProjectionMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(p.m[i])) << i;
}

TEST(Camera, PitchClampAndOrbit) {
  TCamera camera(nullptr);
  camera.SetRotation(TVector3d(0, 1.5f, 0));
  float delta = camera.ClampPitchDelta(-0.2f);
  EXPECT_FLOAT_EQ(delta, 1.5f - HalfPi);
  EXPECT_FLOAT_EQ(1.5f - delta, HalfPi);
  camera.SetRotation(TVector3d(0, -1.5f, 0));
  EXPECT_FLOAT_EQ(camera.ClampPitchDelta(0.2f), -1.5f + HalfPi);
  EXPECT_FLOAT_EQ(camera.ClampPitchDelta(0.01f), 0.01f);

  camera.SetRotation(TVector3d(0, 0, 0));
  camera.SetPosition(TVector3d(0, 0, 10));
  camera.GetViewMatrix();
  camera.RotateAbout(TVector3d(0, 0, 0), 0, 0);
  EXPECT_TRUE(camera.IsViewValid());
  // Orbit a quarter turn about the origin: the eye moves to the side and still faces it.
  camera.RotateAbout(TVector3d(0, 0, 0), -HalfPi, 0);
  EXPECT_FALSE(camera.IsViewValid());
  ExpectNear(ToView(camera, TVector3d(0, 0, 0)), TVector3d(0, 0, -10));
  EXPECT_NEAR(camera.GetPosition().Length(), 10, 1e-3);
}

TEST(Camera, FrameBoxFromAbove) {
  TCamera camera(nullptr);
  TBoundingBox box(TVector3d(0, 0, 0), TVector3d(100, 10, 100));
  camera.FrameBox(box, 4);
  float fit = 100 * 0.5f / std::tan(0.7853982f / 2);
  ExpectNear(camera.GetPosition(), TVector3d(50, fit, 50), 1e-2f);
  ExpectNear(camera.GetRotation(), TVector3d(0, HalfPi, 0));
  EXPECT_FALSE(camera.IsViewValid());
  EXPECT_FALSE(camera.IsProjectionValid());
  camera.FrameBox(box, 2);
  EXPECT_NEAR(camera.GetPosition().z, 50 - fit, 1e-2);
  // Looking along +z from in front of the box: its centre is straight ahead.
  TVector3d v = ToView(camera, box.Centre());
  EXPECT_NEAR(v.x, 0, 1e-2);
  EXPECT_LT(v.z, 0);
}

TEST(Frustum, SphereAndBoxTests) {
  TFrustum frustum;
  EXPECT_FALSE(frustum.IsValid());
  // A unit cube around the origin, all planes facing in.
  frustum.SetPlane(0, TPlane(TVector3d(-1, 0, 0), 1));
  frustum.SetPlane(1, TPlane(TVector3d(1, 0, 0), 1));
  frustum.SetPlane(2, TPlane(TVector3d(0, 1, 0), 1));
  frustum.SetPlane(3, TPlane(TVector3d(0, -1, 0), 1));
  frustum.SetPlane(4, TPlane(TVector3d(0, 0, -1), 1));
  frustum.SetPlane(5, TPlane(TVector3d(0, 0, 1), 1));
  struct TCase {
    TVector3d Centre;
    float Radius;
    int Result;
  };
  const TCase cases[] = {
      {{1, 0, 0}, 0, 2},     // on a plane with radius 0
      {{2, 0, 0}, 1, 2},     // one unit outside with radius 1
      {{0.5f, 0, 0}, 1, 1},  // inside every plane but reaching out
      {{0, 0, 0}, 0.5f, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(frustum.TestSphere(c.Centre, c.Radius), c.Result);
  EXPECT_FALSE(frustum.IsBoxVisible(TBoundingBox(TVector3d(1, 0, 0), TVector3d(2, 1, 1))));  // touching from outside
  EXPECT_TRUE(frustum.IsBoxVisible(TBoundingBox(TVector3d(0.9f, 0, 0), TVector3d(2, 1, 1))));
  EXPECT_TRUE(frustum.IsBoxVisible(TBoundingBox(TVector3d(-5, -5, -5), TVector3d(5, 5, 5))));
}

TEST(Frustum, FromCameraAndFromCorners) {
  TCamera camera(nullptr);
  camera.SetViewSize(100, 100);
  TFrustum frustum;
  frustum.SetFromCamera(camera);
  ASSERT_TRUE(frustum.IsValid());
  EXPECT_EQ(frustum.TestSphere(TVector3d(0, 0, -50), 1), 0);
  EXPECT_EQ(frustum.TestSphere(TVector3d(0, 0, 50), 1), 2);     // behind
  EXPECT_EQ(frustum.TestSphere(TVector3d(100, 0, -50), 1), 2);  // beside
  EXPECT_EQ(frustum.TestSphere(TVector3d(0, 0, -20000), 1), 2); // beyond the far plane
  EXPECT_NEAR(frustum.GetPlane(TFrustum::Near).Normal.z, -1, 1e-4);

  TFrustum picked;
  TVector3d eye(0, 0, 0);
  picked.SetFromCorners(eye, TVector3d(-1, 1, -1), TVector3d(1, 1, -1), TVector3d(-1, 1, -1), TVector3d(-1, -1, -1),
                        10);
  EXPECT_FALSE(picked.IsValid());
  picked.SetFromCorners(eye, TVector3d(-1, -1, -1), TVector3d(1, -1, -1), TVector3d(1, 1, -1), TVector3d(-1, 1, -1),
                        10);
  ASSERT_TRUE(picked.IsValid());
  EXPECT_EQ(picked.TestSphere(TVector3d(0, 0, -5), 0.1f), 0);
  EXPECT_EQ(picked.TestSphere(TVector3d(0, 0, -0.5f), 0.1f), 2);  // before the rectangle
  EXPECT_EQ(picked.TestSphere(TVector3d(0, 0, -20), 0.1f), 2);    // beyond the far factor
  EXPECT_EQ(picked.TestSphere(TVector3d(3, 0, -2), 0.1f), 2);     // beside
}

}  // namespace
