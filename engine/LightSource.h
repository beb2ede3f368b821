#pragma once
// A light of the scene: a position with a target point, from which a unit direction and a
// distance follow, and three colours. It sits in its world's light list.
#include "engine/World.h"
#include "engine/WorldObject.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TLightSource : public TWorldObject {
public:
  explicit TLightSource(TWorld* world);

  uint8_t GetClassId() const override { return ClassIdLightSource; }
  // Direction and distance from position and target.
  virtual void UpdateDirection();

  // Moves position and target together, so the direction stays.
  void MoveTo(const TVector3d& point);
  // Keeps the distance; a zero vector puts the target on the position.
  void SetDirection(const TVector3d& vector);
  void SetDistance(float value);
  void Transform(const TMatrix& matrix);

  const TVector3d& GetPosition() const { return FPosition; }
  const TVector3d& GetTarget() const { return FTarget; }
  const TVector3d& GetDirection() const { return FDirection; }
  float GetDistance() const { return FDistance; }
  const TColour4& GetDiffuse() const { return FDiffuse; }
  const TColour4& GetSpecular() const { return FSpecular; }
  const TColour4& GetAmbient() const { return FAmbient; }
  void SetDiffuse(const TColour4& colour) { FDiffuse = colour; }
  void SetAmbient(const TColour4& colour) { FAmbient = colour; }

private:
  TVector3d FPosition;
  TVector3d FTarget{0, 0, 1000};
  TVector3d FDirection{0, 0, 1};
  float FDistance = 1000;
  TColour4 FDiffuse{1, 1, 1, 1};
  TColour4 FSpecular{1, 1, 1, 1};
  TColour4 FAmbient{0.5f, 0.5f, 0.5f, 1};
};
