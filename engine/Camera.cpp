#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Plane.h"

namespace {
const float HalfPi = 1.570796327f;
const float Pi = 3.14159265358979f;
}  // namespace

TCamera::TCamera(TWorld* world) : TWorldObject(world, WorldObjectKindCamera) {}

void TCamera::SetPosition(const TVector3d& position) {
  if (position == FPosition) return;
  FPosition = position;
  FViewValid = false;
}

void TCamera::SetRotation(const TVector3d& angles) {
  if (angles == FAngles) return;
  FAngles = angles;
  FViewValid = false;
}

void TCamera::SetFarPlane(float distance) {
  if (distance == FFarPlane) return;
  FFarPlane = distance;
  FProjectionValid = false;
}

void TCamera::SetNearPlane(float distance) {
  if (distance == FNearPlane) return;
  FNearPlane = distance;
  FProjectionValid = false;
}

void TCamera::SetFieldOfView(float radians) {
  if (radians == FFieldOfView) return;
  FFieldOfView = radians;
  FProjectionValid = false;
}

void TCamera::SetViewSize(float width, float height) {
  FViewWidth = width;
  FViewHeight = height;
  FProjectionValid = false;
}

void TCamera::RebuildView() {
  TMatrix r;
  r.RotateZ(-FAngles.z);
  r.RotateX(-FAngles.y);
  r.RotateY(-FAngles.x);
  FRotationMatrix = r;
  TMatrix m;
  m.Translate(-FPosition);
  m.Multiply(r.Inverse());
  FView = TTransform(m, m.Inverse());
  FViewValid = true;
}

void TCamera::RebuildProjection() {
  FProjection = std::make_unique<TPerspectiveMatrix>(FViewWidth, FViewHeight, FNearPlane, FFarPlane, FFieldOfView);
  FProjectionValid = true;
}

const TTransform& TCamera::GetViewMatrix() {
  if (!FViewValid) RebuildView();
  return FView;
}

const TMatrix& TCamera::GetInverseViewMatrix() { return GetViewMatrix().GetInverseMatrix(); }

const TProjMatrix& TCamera::GetProjectionMatrix() {
  if (!FProjectionValid || !FProjection) RebuildProjection();
  return *FProjection;
}

TVector3d TCamera::GetViewDirection() const {
  TMatrix m;
  m.RotateX(-FAngles.y);
  m.RotateY(-FAngles.x);
  m.RotateZ(-FAngles.z);
  TVector3d direction;
  m.RotateVector(TVector3d(0, 0, 1), direction);
  return direction;
}

bool TCamera::IsInFront(const TVector3d& point) const {
  TVector3d forward = -GetViewDirection();
  TVector3d a = FPosition + forward * FNearPlane;
  TVector3d projected = ClosestPointOnLine(a, a + forward, point);
  TVector3d offset = projected - a;
  return offset.Length() > 0.0001f && offset.Dot(forward) >= 0;
}

float TCamera::ClampPitchDelta(float delta) const {
  float pitch = FAngles.y;
  if (delta >= 0) {
    if (pitch - delta < -HalfPi) delta = pitch + HalfPi;
  } else {
    if (pitch - delta > HalfPi) delta = pitch - HalfPi;
  }
  return delta;
}

void TCamera::RotateAbout(const TVector3d& centre, float yawChange, float pitchChange) {
  if (yawChange == 0 && pitchChange == 0) return;
  float yaw = FAngles.x;
  TMatrix m;
  m.Translate(-centre);
  m.RotateY(yaw);
  m.RotateX(pitchChange);
  m.RotateY(-yaw);
  m.RotateY(yawChange);
  m.Translate(centre);
  TVector3d moved;
  m.TransformPoint(FPosition, moved);
  FPosition = moved;
  FAngles.x -= yawChange;
  FAngles.y -= pitchChange;
  FViewValid = false;
}

void TCamera::FrameBox(const TBoundingBox& box, int side) {
  RebuildProjection();
  float p00 = FProjection->m[0], p11 = FProjection->m[5];
  auto fit = [p00, p11](float a, float b) { return std::max(a * 0.5f * p00, b * 0.5f * p11); };
  TVector3d c = box.Centre();
  float sx = box.SizeX(), sy = box.SizeY(), sz = box.SizeZ();
  float d = 0;
  switch (side) {
    case 0:
      d = fit(sz, sy);
      FPosition = TVector3d(c.x + d, c.y, c.z);
      FAngles = TVector3d(-HalfPi, 0, 0);
      break;
    case 1:
      d = fit(sz, sy);
      FPosition = TVector3d(c.x - d, c.y, c.z);
      FAngles = TVector3d(HalfPi, 0, 0);
      break;
    case 2:
      d = fit(sx, sy);
      FPosition = TVector3d(c.x, c.y, c.z - d);
      FAngles = TVector3d(Pi, 0, 0);
      break;
    case 3:
      d = fit(sx, sy);
      FPosition = TVector3d(c.x, c.y, c.z + d);
      FAngles = TVector3d(0, 0, 0);
      break;
    case 4:
      d = fit(sx, sz);
      FPosition = TVector3d(c.x, box.Min.y + d, c.z);
      FAngles = TVector3d(0, HalfPi, 0);
      break;
    case 5:
      d = fit(sx, sz);
      FPosition = TVector3d(c.x, box.Max.y - d, c.z);
      FAngles = TVector3d(0, -HalfPi, 0);
      break;
    default:
      return;
  }
  FViewValid = false;
  FProjectionValid = false;
}
