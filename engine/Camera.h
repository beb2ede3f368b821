#pragma once
// The world camera: a position and yaw, pitch and roll (radians) from which the view transform
// and the perspective projection of the viewport follow, rebuilt lazily after a change. With all
// angles 0 it looks along world -z; +yaw turns it towards +x, +pitch looks down.
#include <memory>

#include "engine/Transform.h"
#include "engine/WorldObject.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/ProjMatrix.h"
#include "foundation/geometry/Vector.h"

class TCamera : public TWorldObject {
public:
  explicit TCamera(TWorld* world);

  uint8_t GetClassId() const override { return ClassIdCamera; }

  const TVector3d& GetPosition() const { return FPosition; }
  void SetPosition(const TVector3d& position);
  // Yaw, pitch, roll.
  const TVector3d& GetRotation() const { return FAngles; }
  void SetRotation(const TVector3d& angles);
  float GetNearPlane() const { return FNearPlane; }
  float GetFarPlane() const { return FFarPlane; }
  float GetFieldOfView() const { return FFieldOfView; }
  void SetFarPlane(float distance);
  // The world renderer moves the near plane out while nothing drawn is near the eye (a view from
  // high above), so the depth buffer keeps apart surfaces a few metres from each other far below.
  void SetNearPlane(float distance);
  void SetFieldOfView(float radians);
  // Always marks the projection stale. The projection treats sizes below one pixel (a
  // minimised view) as one pixel.
  void SetViewSize(float width, float height);
  float GetViewWidth() const { return FViewWidth; }
  float GetViewHeight() const { return FViewHeight; }

  // World to camera, with its inverse.
  const TTransform& GetViewMatrix();
  const TMatrix& GetInverseViewMatrix();
  const TProjMatrix& GetProjectionMatrix();
  bool IsViewValid() const { return FViewValid; }
  bool IsProjectionValid() const { return FProjectionValid; }

  // The unit vector from the looked-at point back to the eye (with roll 0).
  TVector3d GetViewDirection() const;
  bool IsInFront(const TVector3d& point) const;
  // Cuts a pitch change the caller will subtract so that the pitch stays within +-pi/2.
  float ClampPitchDelta(float delta) const;
  // Orbits the eye about a point, keeping it facing the point.
  void RotateAbout(const TVector3d& centre, float yawChange, float pitchChange);
  // Looks at the box from side 0 (+x) .. 5 (below).
  void FrameBox(const TBoundingBox& box, int side);

private:
  void RebuildView();
  void RebuildProjection();

  TVector3d FPosition;
  TVector3d FAngles;
  TTransform FView;
  bool FViewValid = false;
  bool FProjectionValid = false;
  float FNearPlane = 0.1f;
  float FFarPlane = 10000.0f;
  float FFieldOfView = 0.7853982f;
  float FViewWidth = 1.0f;
  float FViewHeight = 1.0f;
  std::unique_ptr<TProjMatrix> FProjection;
  TMatrix FRotationMatrix;
};
