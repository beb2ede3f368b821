#include "engine/LightSource.h"

#include <cmath>

TLightSource::TLightSource(TWorld* world) : TWorldObject(world, WorldObjectKindLight) { UpdateDirection(); }

void TLightSource::UpdateDirection() {
  TVector3d v = FTarget - FPosition;
  float squared = v.Dot(v);
  FDistance = squared != 0 ? std::sqrt(squared) : 0.0f;
  FDirection = FDistance != 0 ? v / FDistance : v;
}

void TLightSource::MoveTo(const TVector3d& point) {
  TVector3d offset = point - FPosition;
  FPosition += offset;
  FTarget += offset;
  UpdateDirection();
}

void TLightSource::SetDirection(const TVector3d& vector) {
  FTarget = FPosition + vector.Normalised() * FDistance;
  UpdateDirection();
}

void TLightSource::SetDistance(float value) {
  FTarget = FPosition + FDirection.Normalised() * value;
  UpdateDirection();
}

void TLightSource::Transform(const TMatrix& matrix) {
  TVector3d moved;
  matrix.TransformPoint(FPosition, moved);
  FPosition = moved;
  matrix.TransformPoint(FTarget, moved);
  FTarget = moved;
  UpdateDirection();
}
