#include "engine/CameraAim.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/TerrainBase.h"
#include "foundation/geometry/Matrix.h"

namespace {

// The drawn ground's height at a point of the ground box (the water's surface where it is higher
// and shown). The terrain answers 0 on its far edges (no cell lies there): the nearest point a hair
// inside is read.
struct TGroundReader {
  const TTerrainBase& Terrain;
  TBoundingBox Box;
  bool Water;
  float WaterHeight;

  TGroundReader(const TTerrainBase& terrain, const TBoundingBox& box)
      : Terrain(terrain), Box(box), Water(terrain.IsWaterVisible()), WaterHeight(terrain.GetDrawnWaterHeight()) {}
  explicit TGroundReader(const TTerrainBase& terrain) : TGroundReader(terrain, terrain.GetBounds()) {}

  float At(const TVector3d& point) const {
    const float insideX = Box.Max.x - 0.001f * Box.SizeX(), insideZ = Box.Max.z - 0.001f * Box.SizeZ();
    const TVector3d p(std::clamp(point.x, Box.Min.x, insideX), 0, std::clamp(point.z, Box.Min.z, insideZ));
    const float ground = Terrain.GetHeightAt(p);
    // From under the water plane the view shows nothing but water: its surface counts as ground.
    return Water ? std::max(ground, WaterHeight) : ground;
  }
};

// The stretch [near, far] of the line eye + t x d that lies inside the box; false when none does.
bool ClipToBox(const TVector3d& eye, const TVector3d& d, const TBoundingBox& box, float& near, float& far) {
  const float e[3] = {eye.x, eye.y, eye.z}, v[3] = {d.x, d.y, d.z};
  const float low[3] = {box.Min.x, box.Min.y, box.Min.z}, high[3] = {box.Max.x, box.Max.y, box.Max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(v[axis]) < 1e-12f) {
      if (e[axis] < low[axis] || e[axis] > high[axis]) return false;
      continue;
    }
    float a = (low[axis] - e[axis]) / v[axis], b = (high[axis] - e[axis]) / v[axis];
    if (a > b) std::swap(a, b);
    near = std::max(near, a);
    far = std::min(far, b);
    if (near > far) return false;
  }
  return true;
}

}  // namespace

float DrawnGroundUnder(const TTerrainBase& terrain, const TVector3d& point) { return TGroundReader(terrain).At(point); }

TBoundingBox GroundBox(const TTerrainBase& terrain) {
  TBoundingBox box;
  if (terrain.GetGroundBox(box)) return box;
  // A terrain that cannot tell its height range: read over a grid of its surface.
  box = terrain.GetBounds();
  const TGroundReader ground(terrain);
  constexpr int kSamples = 33;
  float lowest = ground.At(box.Min), highest = lowest;
  for (int i = 0; i <= kSamples; ++i)
    for (int j = 0; j <= kSamples; ++j) {
      const float h = ground.At(TVector3d(box.Min.x + box.SizeX() * i / kSamples, 0, box.Min.z + box.SizeZ() * j / kSamples));
      lowest = std::min(lowest, h);
      highest = std::max(highest, h);
    }
  box.Min.y = lowest;
  box.Max.y = highest;
  return box;
}

float GroundShareInView(TCamera& camera, const TTerrainBase& terrain) {
  TBoundingBox box = GroundBox(terrain);
  const float across = std::max(box.SizeX(), box.SizeZ());
  if (!(box.SizeX() > 0) || !(box.SizeZ() > 0)) return 0;
  // A hair above and below, so that sight lines onto flat ground enter the box and end under it.
  const float pad = 0.0001f * across + 0.001f;
  box.Min.y -= pad;
  box.Max.y += pad;
  // Heights are read inside the ground as drawn, which ends a cell short of the terrain's extent.
  const TGroundReader ground(terrain, box);
  // Steps of half a cell of the ground as drawn, so that a ridge one cell wide is not stepped over.
  const int32_t cells = std::max(terrain.GetMapWidth() - 1, 1);
  const float halfCell = 0.5f * box.SizeX() / float(cells);
  const TMatrix& toWorld = camera.GetInverseViewMatrix();
  const TVector3d eye = camera.GetPosition();
  const float tanV = std::tan(std::clamp(camera.GetFieldOfView() * 0.5f, 0.01f, 1.5f));
  const float w = camera.GetViewWidth(), h = camera.GetViewHeight();
  const float aspect = w >= 1 && h >= 1 ? w / h : 1.0f;
  const float tanH = tanV * aspect;
  // About 1200 sight lines spread evenly over the view, whatever its shape.
  const int columns = std::clamp(int(std::lround(40 * std::sqrt(aspect))), 8, 80);
  const int rows = std::clamp(int(std::lround(1200.0f / float(columns))), 8, 150);
  int met = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      // In the camera's own space the view looks along -z: a line's depth grows by 1 per unit of t,
      // so the far plane ends it at t = far.
      const float u = (2.0f * (column + 0.5f) / columns - 1.0f) * tanH;
      const float v = (1.0f - 2.0f * (row + 0.5f) / rows) * tanV;
      TVector3d d;
      toWorld.RotateVector(TVector3d(u, v, -1), d);
      float near = 0, far = camera.GetFarPlane();
      if (!ClipToBox(eye, d, box, near, far)) continue;
      const int steps = std::clamp(int((far - near) * d.Length() / halfCell), 8, 256);
      for (int k = 0; k <= steps; ++k) {
        const TVector3d p = eye + d * (near + (far - near) * float(k) / float(steps));
        if (p.y <= ground.At(p)) {
          // A line that comes in under the ground's edge sees the terrain's open side, which is not
          // drawn: the background shows there.
          met += k > 0 || near <= 0;
          break;
        }
      }
    }
  return float(met) / float(rows * columns);
}

bool CameraSeesTerrain(TCamera& camera, const TTerrainBase& terrain, float share) {
  const TBoundingBox box = terrain.GetBounds();
  const TVector3d eye = camera.GetPosition();
  const TGroundReader ground(terrain);
  if (eye.y <= ground.At(eye)) return false;
  // The ground is drawn as triangles over a few of its points: an eye just over the ground at its
  // own place but under a hill rising a step away stands inside that hill as drawn.
  const float reach = 0.001f * std::max(box.SizeX(), box.SizeZ());
  for (int k = 0; k < 8; ++k) {
    const float a = k * 0.78539816f;
    if (eye.y <= ground.At(eye + TVector3d(std::cos(a), 0, std::sin(a)) * reach)) return false;
  }
  // Where the middle of the view meets the ground within a hair of the eye (the near plane is the
  // renderer's and follows the last frame, not this view), the ground fills the view cut open.
  const TVector3d forward = camera.GetViewDirection() * -1.0f;
  const float hair = std::max(0.0001f * std::max(box.SizeX(), box.SizeZ()), 0.0001f);
  for (float d = hair * 0.25f; d < hair; d *= 1.15f) {
    const TVector3d p = eye + forward * d;
    if (p.x < box.Min.x || p.x > box.Max.x || p.z < box.Min.z || p.z > box.Max.z) continue;
    if (p.y <= terrain.GetHeightAt(p)) return false;
  }
  return GroundShareInView(camera, terrain) >= share;
}

void KeepTerrainInView(TCamera& camera, const TTerrainBase& terrain) {
  const TBoundingBox box = terrain.GetBounds();
  const TVector3d eye = camera.GetPosition();
  float farthest = 0;
  for (float x : {box.Min.x, box.Max.x})
    for (float z : {box.Min.z, box.Max.z}) farthest = std::max(farthest, (TVector3d(x, 0, z) - eye).Length());
  if (farthest * 1.05f > camera.GetFarPlane()) camera.SetFarPlane(farthest * 1.05f);
}

void FrameBoxFrom(TCamera& camera, const TBoundingBox& box, float yaw, float pitch) {
  const TVector3d centre = box.Centre();
  // Yaw 0 looks along -z, a quarter turn along +x; a positive pitch looks down.
  const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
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
  camera.SetRotation(TVector3d(yaw, pitch, 0));
  const float reach = (distance + (box.Max - box.Min).Length()) * 1.05f;
  if (reach > camera.GetFarPlane()) camera.SetFarPlane(reach);
}

void FrameTerrain(TCamera& camera, const TTerrainBase& terrain, float yaw) {
  // Looking down across the ground, as steeply as needed: hills high for their ground's width (a
  // window drawn magnified, a small tile) fill the framing from a low angle and leave the ground a
  // band in it; from higher up the ground fills more of the view. Steep views look along the
  // map's sides (a square seen down its diagonal is a diamond, half its frame), and the steepest
  // frames only the upper part of hills far higher than the ground is wide, so that the ground
  // fills the view rather than a speck at the foot of the hills. The first framing that fills the
  // share is kept, or the one that fills most.
  const TBoundingBox box = GroundBox(terrain);
  const float along = std::round(yaw / 1.5707963f) * 1.5707963f;
  TBoundingBox top = box;
  top.Min.y = std::max(box.Min.y, box.Max.y - 0.25f * std::max(box.SizeX(), box.SizeZ()));
  struct TFraming {
    const TBoundingBox& Box;
    float Yaw, Pitch;
  };
  const TFraming framings[] = {{box, yaw, kFramingPitch},  {box, yaw, 0.87266463f}, {box, along, 1.1344640f},
                               {box, along, 1.3962634f}, {top, along, 1.5707963f}};
  float best = -1;
  const TFraming* chosen = &framings[0];
  for (const TFraming& f : framings) {
    FrameBoxFrom(camera, f.Box, f.Yaw, f.Pitch);
    const float share = GroundShareInView(camera, terrain);
    if (share >= kGroundShareKept) return;
    if (share > best) {
      best = share;
      chosen = &f;
    }
  }
  FrameBoxFrom(camera, chosen->Box, chosen->Yaw, chosen->Pitch);
}

bool FrameBoxOverTerrain(TCamera& camera, const TTerrainBase& terrain, const TBoundingBox& box, float yaw) {
  const TVector3d position = camera.GetPosition(), angles = camera.GetRotation();
  const float farPlane = camera.GetFarPlane();
  // The box reaches down (or up) to the ground under its middle, so that the ground is framed with it.
  TBoundingBox reach = box;
  const float ground = DrawnGroundUnder(terrain, box.Centre());
  reach.Min.y = std::min(reach.Min.y, ground);
  reach.Max.y = std::max(reach.Max.y, ground);
  // A box at the ground's edge, framed about its middle, has half the view off the ground: the
  // framing is then stretched towards the ground's middle, so that the ground lies behind the box.
  const TVector3d centre = reach.Centre();
  TVector3d inward = GroundBox(terrain).Centre() - centre;
  inward.y = 0;
  const float inwardLength = inward.Length();
  inward = inwardLength > 0 ? inward / inwardLength : TVector3d(std::sin(yaw), 0, -std::cos(yaw));
  // The first framing over ground alone is kept; failing one, the framing that sees most ground
  // among the nearest that see the terrain, so that the box is not made a speck for a little more
  // ground (a box at the ground's edge has the background beside it from any distance).
  for (float grow : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) {
    float best = -1;
    TVector3d bestPosition, bestAngles;
    float bestFar = farPlane;
    for (float pitch : {kFramingPitch, 0.87266463f, 1.1344640f, 1.3962634f})
      for (float stretch : {0.0f, 1.0f, 2.0f, 3.0f}) {
        TBoundingBox framed = reach;
        framed.Min.x = centre.x - grow * (centre.x - reach.Min.x);
        framed.Max.x = centre.x + grow * (reach.Max.x - centre.x);
        framed.Min.z = centre.z - grow * (centre.z - reach.Min.z);
        framed.Max.z = centre.z + grow * (reach.Max.z - centre.z);
        const TVector3d shift = inward * (stretch * std::max(framed.SizeX(), framed.SizeZ()));
        framed.Min.x = std::min(framed.Min.x, framed.Min.x + shift.x);
        framed.Max.x = std::max(framed.Max.x, framed.Max.x + shift.x);
        framed.Min.z = std::min(framed.Min.z, framed.Min.z + shift.z);
        framed.Max.z = std::max(framed.Max.z, framed.Max.z + shift.z);
        FrameBoxFrom(camera, framed, yaw, pitch);
        KeepTerrainInView(camera, terrain);
        if (!CameraSeesTerrain(camera, terrain)) continue;
        const float share = GroundShareInView(camera, terrain);
        if (share >= kGroundShareBehindBox) return true;
        if (share > best) {
          best = share;
          bestPosition = camera.GetPosition();
          bestAngles = camera.GetRotation();
          bestFar = camera.GetFarPlane();
        }
      }
    if (best >= 0) {
      camera.SetPosition(bestPosition);
      camera.SetRotation(bestAngles);
      camera.SetFarPlane(bestFar);
      return true;
    }
  }
  camera.SetPosition(position);
  camera.SetRotation(angles);
  camera.SetFarPlane(farPlane);
  return false;
}
