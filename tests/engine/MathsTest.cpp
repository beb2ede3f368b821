// Planes, quaternions, four-component vectors and the transform records.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFakes.h"
#include "engine/Plane.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector4d.h"

namespace {

const float Pi = 3.14159265358979f;

TEST(Plane, PointsNormalsAndRays) {
  TPlane plane;
  plane.SetFromPoints(TVector3d(0, 0, 0), TVector3d(1, 1, 1), TVector3d(2, 2, 2));
  EXPECT_EQ(plane.Normal, TVector3d(0, 0, 0));
  EXPECT_EQ(plane.D, 0);

  plane.SetFromPoints(TVector3d(0, 2, 0), TVector3d(0, 2, 1), TVector3d(1, 2, 1));
  EXPECT_EQ(plane.Normal, TVector3d(0, 1, 0));
  EXPECT_FLOAT_EQ(plane.D, 2);
  EXPECT_FLOAT_EQ(plane.SignedDistance(TVector3d(5, 7, 5)), 5);
  EXPECT_EQ(plane.ProjectPoint(TVector3d(5, 7, 5)), TVector3d(5, 2, 5));

  struct TCase {
    TVector3d Direction;
    bool Parallel;
    float T;
  };
  const TCase cases[] = {
      {{0, -1, 0}, false, 8},                     // straight down from y = 10 to y = 2
      {{0, 1, 0}, false, -8},                     // the plane behind the origin still counts
      {{1, 0.00009f, 0}, true, 0},                // grazing: |d . n| below 0.0001
      {{1, 0, 0}, true, 0},
  };
  for (const TCase& c : cases) {
    TRay ray;
    ray.Origin = TVector3d(0, 10, 0);
    ray.Direction = c.Direction;
    bool parallel = false;
    float t = plane.RayParameter(ray, parallel);
    EXPECT_EQ(parallel, c.Parallel);
    EXPECT_FLOAT_EQ(t, c.T);
    TVector3d hit;
    EXPECT_EQ(plane.IntersectRay(ray, hit), !c.Parallel);
  }

  struct TAxisCase {
    TVector3d Normal;
    int Axis;
  };
  for (const TAxisCase& c : {TAxisCase{{1, 0.5f, 0.5f}, 1}, TAxisCase{{0.5f, 1, 0.5f}, 2},
                             TAxisCase{{0.5f, 0.5f, 1}, 4}, TAxisCase{{1, 1, 0}, 2}, TAxisCase{{1, 0, 1}, 4}})
    EXPECT_EQ(TPlane(c.Normal, 0).DominantAxis(), c.Axis);

  EXPECT_EQ(ClosestPointOnLine(TVector3d(0, 0, 0), TVector3d(10, 0, 0), TVector3d(3, 4, 5)), TVector3d(3, 0, 0));
}

TEST(Quaternion, MatrixConversions) {
  TMatrix identity = TQuaternion().GetMatrix();
  EXPECT_FALSE(identity.IsIdentity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f);

  // Half a turn about y: trace + 1 is 0, e0 = e10 = -1, e5 = 1, so the e5 branch gives y = 1.
  TMatrix halfTurn;
  halfTurn.RotateY(Pi);
  TQuaternion q;
  q.SetFromRotation(halfTurn.m, 4);
  EXPECT_NEAR(q.y, 1, 1e-6);
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.z, 0, 1e-6);
  EXPECT_NEAR(q.w, 0, 1e-6);

  float nine[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  q.SetFromRotation(nine, 3);
  EXPECT_FLOAT_EQ(q.w, 1);
  TQuaternion unchanged(1, 2, 3, 4);
  unchanged.SetFromRotation(nine, 5);
  EXPECT_EQ(unchanged.x, 1);

  // A general rotation survives the round trip through the quaternion.
  TMatrix r;
  r.RotateX(0.3f);
  r.RotateY(-1.1f);
  r.RotateZ(2.0f);
  q.SetFromRotation(r.m, 4);
  TMatrix back = q.GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], r.m[i], 1e-5) << i;

  // The handle's conversion (negative trace here) gives the same rotation.
  ASSERT_LT(r.m[0] + r.m[5] + r.m[10], 0);
  TQuaternion handle;
  handle.SetFromMatrix(r);
  TMatrix handleBack = handle.GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(handleBack.m[i], r.m[i], 1e-5) << i;
  TQuaternion handleHalf;
  handleHalf.SetFromMatrix(halfTurn);
  EXPECT_NEAR(handleHalf.y, -1, 1e-5);
}

TEST(Quaternion, AxisAngleAndEulerAngles) {
  TVector3d axis;
  float angle = -1;
  TQuaternion().GetAxisAngle(axis, angle);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(axis, TVector3d(0, 0, 1));

  TMatrix quarter;
  quarter.RotateX(Pi / 2);
  TQuaternion q;
  q.SetFromRotation(quarter.m, 4);
  q.GetAxisAngle(axis, angle);
  EXPECT_NEAR(std::fabs(angle), Pi / 2, 1e-5);
  EXPECT_NEAR(std::fabs(axis.x), 1, 1e-5);

  // A w a hair above 1 must not turn the angle into NaN.
  TQuaternion rounded(1e-4f, 0, 0, 1.0000001f);
  rounded.GetAxisAngle(axis, angle);
  EXPECT_FALSE(std::isnan(angle));

  TVector3d euler = TQuaternion().GetEulerAngles();
  EXPECT_NEAR(euler.x, 0, 1e-6);
  EXPECT_NEAR(euler.y, 0, 1e-6);
  EXPECT_NEAR(euler.z, 0, 1e-6);
}

TEST(Vector4d, ValuesAndRecord) {
  EXPECT_EQ(TVector4d().Normalized(), TVector4d());
  TVector4d v(2, 0, 0, 0);
  EXPECT_EQ(v.Normalized(), TVector4d(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(TVector4d(1, 2, 2, 4).Length(), 5);
  EXPECT_EQ(TVector4d(1, 2, 3, 4).Scaled(2), TVector4d(2, 4, 6, 8));
  EXPECT_EQ(TVector4d::Cross(TVector4d(1, 0, 0, 7), TVector4d(0, 1, 0, 7)), TVector4d(0, 0, 1, 0));

  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  TVector4d(1.5f, -2, 3, 4).Write(out);
  ASSERT_EQ(bytes.Size, 20);
  TIMemStream in(bytes.Data, bytes.Size);
  TVector4d back;
  back.Read(in);
  EXPECT_EQ(back, TVector4d(1.5f, -2, 3, 4));
}

TEST(Transforms, RecordAndObjectRotation) {
  TMatrix m;
  m.RotateY(0.5f);
  m.Translate(1, 2, 3);
  TTransform t(m);
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  t.Write(out);
  ASSERT_EQ(bytes.Size, 4 + 2 * 72);
  TIMemStream in(bytes.Data, bytes.Size);
  TTransform back;
  back.Read(in);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(back.GetMatrix().m[i], m.m[i]);
    EXPECT_EQ(back.GetInverseMatrix().m[i], t.GetInverseMatrix().m[i]);
  }
  bytes.Data[0] = 1;  // a newer transform record
  TIMemStream newer(bytes.Data, bytes.Size);
  EXPECT_THROW(back.Read(newer), EStreamVersionError);

  TObjectRotation rotation;
  TMatrix quarter;
  quarter.RotateY(Pi / 2);
  rotation.Rotate(quarter);
  TVector3d x = rotation.XAxis();
  EXPECT_NEAR(x.x, 0, 1e-6);
  EXPECT_NEAR(std::fabs(x.z), 1, 1e-6);
  const TMatrix& rm = rotation.GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(rm.m[i], quarter.m[i], 1e-6);
  TVector3d angles = rotation.GetEulerAngles();
  EXPECT_NEAR(std::fabs(angles.x) + std::fabs(angles.y) + std::fabs(angles.z), Pi / 2, 1e-3);
}

// The placement dialogs build a rotation as RotateZ(roll), RotateY(yaw), RotateX(pitch), each whole
// degree times the float 0.0174533, and read it back as Euler angles. Whole angles come back whole
// (to a twenty-thousandth of a degree), a quarter-turn yaw among them, with pitch and roll on the side that
// was written rather than the equivalent pair beyond 180; where the yaw is a quarter turn, pitch
// and roll turn about one axis and come back as their sum (yaw 90) or difference (yaw -90).
TEST(Transforms, WholeDegreeRotationsReadBackAsWritten) {
  struct TCase {
    float Pitch, Yaw, Roll;       // written
    float EPitch, EYaw, ERoll;    // read back
  };
  const TCase cases[] = {
      {0, 90, 0, 0, 90, 0},        {0, -90, 0, 0, -90, 0},     {30, 90, 0, 30, 90, 0},
      {10, 90, 20, 30, 90, 0},     {10, -90, 20, -10, -90, 0}, {0, 270, 0, 0, -90, 0},
      {0, -270, 0, 0, 90, 0},      {45, 30, -60, 45, 30, -60}, {-120, 89, 170, -120, 89, 170},
      {1, 1, 1, 1, 1, 1},          {0, 0, 0, 0, 0, 0},         {90, 0, 0, 90, 0, 0},
      {0, 45, 90, 0, 45, 90},      {-179, -89, 179, -179, -89, 179},
  };
  constexpr double kDegree = 0.0174533;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pitch << ", " << c.Yaw << ", " << c.Roll);
    for (float scale : {1.0f, 3.0f}) {
      TMatrix m;
      m.RotateZ(c.Roll * float(kDegree));
      m.RotateY(c.Yaw * float(kDegree));
      m.RotateX(c.Pitch * float(kDegree));
      m.Scale(scale, scale, scale);
      m.Translate(10, -4, 7);
      TObjectRotation rotation;
      rotation.Rotate(m.RotationOnly());
      const TVector3d angles = rotation.GetEulerAngles();  // yaw, pitch, roll
      EXPECT_NEAR(angles.x / kDegree, c.EYaw, 5e-5);
      EXPECT_NEAR(angles.y / kDegree, c.EPitch, 5e-5);
      EXPECT_NEAR(angles.z / kDegree, c.ERoll, 5e-5);
      // The angles read back build the same rotation.
      TMatrix back;
      back.RotateZ(angles.z);
      back.RotateY(angles.x);
      back.RotateX(angles.y);
      const TMatrix turn = m.RotationOnly();
      for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(back.m[i], turn.m[i], 2e-6) << "element " << i;
    }
    // The quaternion of the same rotation reads the same angles.
    TMatrix m;
    m.RotateZ(c.Roll * float(kDegree));
    m.RotateY(c.Yaw * float(kDegree));
    m.RotateX(c.Pitch * float(kDegree));
    TQuaternion q;
    q.SetFromRotation(m.m, 4);
    const TVector3d fromQuaternion = q.GetEulerAngles();
    EXPECT_NEAR(fromQuaternion.x / kDegree, c.EYaw, 2e-3);
    EXPECT_NEAR(fromQuaternion.y / kDegree, c.EPitch, 2e-3);
    EXPECT_NEAR(fromQuaternion.z / kDegree, c.ERoll, 2e-3);
  }
}

}  // namespace
