#include "engine/CameraAim.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/TerrainBase.h"
#include "foundation/geometry/BoundingBox.h"

float DrawnGroundUnder(const TTerrainBase& terrain, const TVector3d& point) {
  // The terrain answers 0 on its far edges (no cell lies there): the nearest point inside is read.
  const TBoundingBox box = terrain.GetBounds();
  const float insideX = box.Max.x - 0.001f * box.SizeX(), insideZ = box.Max.z - 0.001f * box.SizeZ();
  const TVector3d p(std::clamp(point.x, box.Min.x, insideX), 0, std::clamp(point.z, box.Min.z, insideZ));
  const float ground = terrain.GetHeightAt(p);
  // From under the water plane the view shows nothing but water: its surface counts as ground.
  return terrain.IsWaterVisible() ? std::max(ground, terrain.GetDrawnWaterHeight()) : ground;
}

bool CameraSeesTerrain(TCamera& camera, const TTerrainBase& terrain, float beyond) {
  const TBoundingBox box = terrain.GetBounds();
  const TVector3d eye = camera.GetPosition();
  // A view set from the terrain's edge (Reset View stands there) counts as over it.
  const float slackX = beyond * box.SizeX(), slackZ = beyond * box.SizeZ();
  if (eye.x < box.Min.x - slackX || eye.x > box.Max.x + slackX || eye.z < box.Min.z - slackZ ||
      eye.z > box.Max.z + slackZ)
    return false;
  if (eye.y <= DrawnGroundUnder(terrain, eye)) return false;
  // The ground is drawn as triangles over a few of its points: an eye just over the ground at its
  // own place but under a hill rising a step away stands inside that hill as drawn.
  const float reach = 0.001f * std::max(box.SizeX(), box.SizeZ());
  for (int k = 0; k < 8; ++k) {
    const float a = k * 0.78539816f;
    if (eye.y <= DrawnGroundUnder(terrain, eye + TVector3d(std::cos(a), 0, std::sin(a)) * reach)) return false;
  }
  // Where the middle of the view meets the ground, out to the far plane, in steps growing with the
  // distance: a camera close over the ground looking down at it sees less than a grid cell of it.
  // Met within a hair of the eye (the near plane is the renderer's and follows the last frame, not
  // this view), the ground fills the view cut open.
  const TVector3d forward = camera.GetViewDirection() * -1.0f;
  const float hair = std::max(0.0001f * std::max(box.SizeX(), box.SizeZ()), 0.0001f);
  for (float d = hair * 0.25f; d < camera.GetFarPlane(); d *= 1.15f) {
    const TVector3d p = eye + forward * d;
    if (p.x < box.Min.x || p.x > box.Max.x || p.z < box.Min.z || p.z > box.Max.z) continue;
    if (p.y <= terrain.GetHeightAt(p)) return d >= hair;
  }
  // Some point of a grid over the surface lies inside the view. (A whole box is too coarse a test
  // for a terrain much larger than the view: it passes every plane of the view with one corner or
  // another while the camera looks at the sky.)
  TFrustum view;
  view.SetFromCamera(camera);
  constexpr int kSamples = 33;
  for (int i = 0; i < kSamples; ++i)
    for (int j = 0; j < kSamples; ++j) {
      TVector3d p(box.Min.x + box.SizeX() * (i + 0.5f) / kSamples, 0, box.Min.z + box.SizeZ() * (j + 0.5f) / kSamples);
      p.y = terrain.GetHeightAt(p);
      if (view.TestSphere(p, 0) != 2) return true;
    }
  return false;
}

void KeepTerrainInView(TCamera& camera, const TTerrainBase& terrain) {
  const TBoundingBox box = terrain.GetBounds();
  const TVector3d eye = camera.GetPosition();
  float farthest = 0;
  for (float x : {box.Min.x, box.Max.x})
    for (float z : {box.Min.z, box.Max.z}) farthest = std::max(farthest, (TVector3d(x, 0, z) - eye).Length());
  if (farthest * 1.05f > camera.GetFarPlane()) camera.SetFarPlane(farthest * 1.05f);
}

void FrameTerrain(TCamera& camera, const TTerrainBase& terrain) {
  TBoundingBox box;
  if (!terrain.GetDrawnBox(box)) box = terrain.GetBounds();
  const TVector3d centre = box.Centre();
  // Looking across the terrain from its first corner (the direction the previews start in), 35
  // degrees down: yaw 0 looks along -z, a quarter turn along +x.
  constexpr float kYaw = 2.3561945f, kPitch = 0.61086524f;
  const float sy = std::sin(kYaw), cy = std::cos(kYaw), sp = std::sin(kPitch), cp = std::cos(kPitch);
  const TVector3d forward(sy * cp, -sp, -cy * cp), right(cy, 0, sy), up(sy * sp, cp, -cy * sp);
  const float tanV = std::tan(std::max(camera.GetFieldOfView() * 0.5f, 0.01f));
  const float w = camera.GetViewWidth(), h = camera.GetViewHeight();
  const float tanH = w > 0 && h > 0 ? tanV * w / h : tanV;
  // The nearest distance from the centre at which every corner of the box lies inside the view.
  float distance = 0;
  for (float x : {box.Min.x, box.Max.x})
    for (float y : {box.Min.y, box.Max.y})
      for (float z : {box.Min.z, box.Max.z}) {
        const TVector3d v = TVector3d(x, y, z) - centre;
        const float depth = v.Dot(forward);
        distance = std::max({distance, depth + std::abs(v.Dot(up)) / tanV, depth + std::abs(v.Dot(right)) / tanH});
      }
  distance = std::max(distance * 1.05f, 0.01f);
  camera.SetPosition(centre - forward * distance);
  camera.SetRotation(TVector3d(kYaw, kPitch, 0));
  const float reach = (distance + (box.Max - box.Min).Length()) * 1.05f;
  if (reach > camera.GetFarPlane()) camera.SetFarPlane(reach);
}
