#include "objects/CoordSysAxis.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/World.h"

namespace {

const float Red[4] = {1, 0, 0, 1};
const float Green[4] = {0, 1, 0, 1};
const float Blue[4] = {0, 0, 1, 1};
const float Yellow[4] = {1, 1, 0, 1};
const float CentreWhite[4] = {1, 1, 1, 0.8f};

// Turns `from` (a unit axis of the handle's meshes) onto the unit vector `to`. When the two are
// parallel the cross product gives no axis: the same direction needs no turn, the opposite one
// a half turn about any perpendicular axis, so a mesh never points the wrong way.
void TurnOnto(TMatrix& m, const TVector3d& from, const TVector3d& to) {
  TVector3d c = from.Cross(to);
  float length = c.Length();
  float cosine = std::clamp(from.Dot(to), -1.0f, 1.0f);
  if (length > 0.0001f)
    m.Rotate(c / length, std::acos(cosine));
  else if (cosine < 0) {
    TVector3d perpendicular = std::fabs(from.x) < 0.9f ? TVector3d(1, 0, 0) : TVector3d(0, 1, 0);
    m.Rotate(from.Cross(perpendicular).Normalised(), 3.14159265358979f);
  }
}

}  // namespace

TCoordSysAxis::TCoordSysAxis(TWorld* world)
    : FWorld(world), FCone(std::make_unique<TMesh>(nullptr)), FBox(std::make_unique<TMesh>(nullptr)) {
  FCone->AddCone(TVector3d(0, 0, 0), 10, 0.05f, 0.1f);
  FBox->AddBox(TVector3d(-0.05f, -0.05f, -0.05f), TVector3d(0.05f, 0.05f, 0.05f));
}

TCoordSysAxis::~TCoordSysAxis() = default;

void TCoordSysAxis::Assign(const TCoordSysAxis& other) {
  if (&other == this) return;
  FWorld = other.FWorld;
  FOrientation = other.FOrientation;
  FMode = other.FMode;
  FPlane = other.FPlane;
  FPosition = other.FPosition;
  FDragStart = other.FDragStart;
  FDragPlane = other.FDragPlane;
  FDragPlaneAxis = other.FDragPlaneAxis;
  FFlip = other.FFlip;
  std::copy(std::begin(other.FScreen), std::end(other.FScreen), std::begin(FScreen));
  std::copy(std::begin(other.FScreenVisible), std::end(other.FScreenVisible), std::begin(FScreenVisible));
}

void TCoordSysAxis::SetPosition(const TVector3d& point) {
  FPosition = point;
  FDragStart = point;
  SetMode(FMode);
  SetPlane(FPlane);
}

void TCoordSysAxis::SetOrientation(const TObjectRotation& rotation) {
  FOrientation = rotation;
  SetMode(FMode);
  SetPlane(FPlane);
}

TVector3d TCoordSysAxis::GetAxis(int32_t index) const {
  switch (index) {
    case 0: return FOrientation.XAxis();
    case 1: return FOrientation.YAxis();
    case 2: return FOrientation.ZAxis();
    default: return TVector3d(0, 0, 0);
  }
}

void TCoordSysAxis::SetDragPlaneNormal(const TVector3d& normal) { FDragPlane.SetFromNormalAndPoint(normal, FPosition); }

void TCoordSysAxis::SetMode(TAxisMode mode) {
  FMode = mode;
  // The drag-plane axis follows the normal so that the rotation's measuring axis (neither the
  // active axis nor the normal) is right even before a drag picks its own plane.
  switch (mode) {
    case amX: FDragPlaneAxis = 1; break;
    case amY: FDragPlaneAxis = 2; break;
    case amZ: FDragPlaneAxis = 0; break;
    case amPlane: FDragPlaneAxis = FPlane == apXY ? 2 : FPlane == apXZ ? 1 : 0; break;
    default: return;  // mode 4 keeps the last drag plane
  }
  SetDragPlaneNormal(GetAxis(FDragPlaneAxis));
}

void TCoordSysAxis::SetPlane(TAxisPlane plane) {
  FPlane = plane;
  if (FMode == amPlane) SetMode(amPlane);
}

bool TCoordSysAxis::IsPartActive(int32_t part) const {
  switch (part) {
    case 0: return FMode == amX || (FMode == amPlane && (FPlane == apXY || FPlane == apXZ));
    case 1: return FMode == amY || (FMode == amPlane && (FPlane == apXY || FPlane == apYZ));
    case 2: return FMode == amZ || (FMode == amPlane && (FPlane == apXZ || FPlane == apYZ));
    case 3: return FMode == amPlane;
    default: return false;
  }
}

TCamera* TCoordSysAxis::FrameCamera(const TRendererGL& renderer) const {
  if (renderer.Camera) return renderer.Camera;
  return FWorld ? FWorld->GetCamera() : nullptr;
}

float TCoordSysAxis::GetHandleLength(const TRendererGL& renderer, const TCamera& camera) const {
  return renderer.GetPixelScale(camera, FPosition, ArmPixels);
}

// ---- Drawing ----

void TCoordSysAxis::SetHandleColour(const float* rgba) const {
  glColor4fv(rgba);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}

void TCoordSysAxis::Draw(TRendererGL& renderer) {
  TCamera* camera = FrameCamera(renderer);
  if (!camera) return;
  UpdateScreenPositions(renderer);

  renderer.EndPrimitive();
  // The current colour, the material colours and the line width are OpenGL's own state, not
  // the renderer's caches: keep them for whatever draws next.
  glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  bool lighting = renderer.IsStateEnabled(rsLighting);
  bool depth = renderer.IsStateEnabled(rsDepthTest);
  renderer.EnableState(rsLighting);
  renderer.DisableState(rsDepthTest);
  // Fog would fade a far handle into the sky while it can still be picked.
  bool fog = renderer.DisableState(rsFog);

  float length = GetHandleLength(renderer, *camera);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(camera->GetViewMatrix().GetMatrix().m);

  bool binding = renderer.MaterialSwitch;
  renderer.MaterialSwitch = false;
  DrawArm(renderer, GetAxis(0), Red, length, IsPartActive(0));
  DrawArm(renderer, GetAxis(1), Green, length, IsPartActive(1));
  DrawArm(renderer, GetAxis(2), Blue, length, IsPartActive(2));
  DrawCentre(renderer, length);
  renderer.MaterialSwitch = binding;

  if (lighting)
    renderer.EnableState(rsLighting);
  else
    renderer.DisableState(rsLighting);
  if (depth)
    renderer.EnableState(rsDepthTest);
  else
    renderer.DisableState(rsDepthTest);
  if (fog) renderer.EnableState(rsFog);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void TCoordSysAxis::DrawArm(TRendererGL& renderer, const TVector3d& axis, const float* colour, float length,
                            bool active) {
  glPushMatrix();
  glLineWidth(active ? 2.0f : 1.0f);
  SetHandleColour(active ? Yellow : colour);
  TVector3d tip = FPosition + axis * length;
  renderer.BeginPrimitive(GL_LINES);
  glVertex3f(FPosition.x, FPosition.y, FPosition.z);
  glVertex3f(tip.x, tip.y, tip.z);
  renderer.EndPrimitive();
  // The cone always keeps the arm's own colour.
  SetHandleColour(colour);
  TMatrix m;
  m.SetIdentity();
  TurnOnto(m, TVector3d(0, 1, 0), axis);
  m.Scale(length, length, length);
  m.Translate(tip);
  glMultMatrixf(m.m);
  FCone->Draw(renderer);
  glPopMatrix();
  glLineWidth(1.0f);
}

void TCoordSysAxis::DrawCentre(TRendererGL& renderer, float length) {
  SetHandleColour(FMode == amPlane ? Yellow : CentreWhite);
  glPushMatrix();
  TMatrix m;
  m.SetIdentity();
  TurnOnto(m, TVector3d(0, 0, 1), GetAxis(2));
  m.Scale(length, length, length);
  m.Translate(FPosition);
  glMultMatrixf(m.m);
  FBox->Draw(renderer);
  glPopMatrix();
}

bool TCoordSysAxis::ProjectToScreen(TRendererGL& renderer, TCamera& camera, const TVector3d& point,
                                    TVector2d& pixel) const {
  pixel = TVector2d{0, 0};
  if (!camera.IsInFront(point)) return false;
  TVector3d inCamera, projected;
  camera.GetViewMatrix().GetMatrix().TransformPoint(point, inCamera);
  camera.GetProjectionMatrix().TransformPoint(inCamera, projected);
  pixel = renderer.MapToPixel(projected.x, projected.y);
  return true;
}

void TCoordSysAxis::UpdateScreenPositions(TRendererGL& renderer) {
  TCamera* camera = FrameCamera(renderer);
  if (!camera) {
    for (int i = 0; i < 4; ++i) {
      FScreen[i] = TVector2d{0, 0};
      FScreenVisible[i] = false;
    }
    return;
  }
  float length = GetHandleLength(renderer, *camera);
  FScreenVisible[0] = ProjectToScreen(renderer, *camera, FPosition, FScreen[0]);
  for (int i = 0; i < 3; ++i)
    FScreenVisible[i + 1] = ProjectToScreen(renderer, *camera, FPosition + GetAxis(i) * length, FScreen[i + 1]);
}

// ---- Mouse ----

bool TCoordSysAxis::HitTest(int32_t x, int32_t y) {
  // A point behind the camera is not on screen: it is never under the mouse, although it is
  // stored at pixel (0, 0).
  auto onPart = [&](int part) {
    if (!FScreenVisible[part]) return false;
    auto tx = static_cast<int64_t>(std::trunc(FScreen[part].x));
    auto ty = static_cast<int64_t>(std::trunc(FScreen[part].y));
    return tx - HitRadius < x && x < tx + HitRadius && ty - HitRadius < y && y < ty + HitRadius;
  };
  static const int parts[4] = {1, 2, 3, 0};
  static const TAxisMode modes[4] = {amX, amY, amZ, amPlane};
  for (int i = 0; i < 4; ++i) {
    if (!onPart(parts[i])) continue;
    if (modes[i] == FMode) return false;
    SetMode(modes[i]);
    return true;
  }
  if (FMode == amNone) return false;
  FMode = amNone;
  return true;
}

void TCoordSysAxis::ChooseDragPlane(const TRay& ray) {
  const TVector3d& d = ray.Direction;
  float dx = d.Dot(GetAxis(0)), dy = d.Dot(GetAxis(1)), dz = d.Dot(GetAxis(2));
  int axis;
  switch (FMode) {
    case amX:
      axis = std::fabs(dy) > std::fabs(dz) ? 1 : 2;
      FFlip = axis == 1 ? dy < 0 : dz > 0;
      break;
    case amY:
      axis = std::fabs(dx) > std::fabs(dz) ? 0 : 2;
      FFlip = axis == 0 ? dx > 0 : dz < 0;
      break;
    case amZ:
      axis = std::fabs(dx) > std::fabs(dy) ? 0 : 1;
      FFlip = axis == 0 ? dx < 0 : dy > 0;
      break;
    case amPlane:
      if (FPlane == apXY) {
        axis = 2;
        FFlip = dz < 0;
      } else if (FPlane == apXZ) {
        axis = 1;
        FFlip = dy > 0;
      } else {
        axis = 0;
        FFlip = dx < 0;
      }
      break;
    default: return;
  }
  FDragPlaneAxis = axis;
  SetDragPlaneNormal(GetAxis(axis));
}

bool TCoordSysAxis::StartDrag(const TRay& ray) {
  FDragStart = FPosition;
  TVector3d hit;
  if (!FDragPlane.IntersectRay(ray, hit)) return false;
  FDragStart = hit;
  return true;
}

TVector3d TCoordSysAxis::GetMoveDelta(const TRay& ray) const {
  TVector3d h;
  if (!FDragPlane.IntersectRay(ray, h)) return TVector3d(0, 0, 0);
  const TVector3d& s = FDragStart;
  if (FMode <= amZ) return ClosestPointOnLine(s, s + GetAxis(FMode), h) - s;
  return h - s;
}

bool TCoordSysAxis::GetRotation(const TRay& ray, TVector3d& axis, float& angle) const {
  axis = TVector3d(0, 0, 1);
  angle = 0;
  TVector3d h;
  if (FMode == amNone || !FDragPlane.IntersectRay(ray, h)) return false;
  TVector3d v = FDragStart - h;
  if (FFlip) v = -v;
  TVector3d x = GetAxis(0), y = GetAxis(1), z = GetAxis(2);
  if (FMode <= amZ) {
    int third = 3 - FMode - FDragPlaneAxis;
    axis = GetAxis(FMode);
    angle = third >= 0 && third <= 2 && third != FMode ? 0.02f * v.Dot(GetAxis(third)) : 0;
    return true;
  }
  TMatrix m;
  m.SetIdentity();
  switch (FPlane) {
    case apXY:
      m.Rotate(y, 0.02f * v.Dot(-x));
      m.Rotate(x, 0.02f * v.Dot(y));
      break;
    case apXZ:
      m.Rotate(z, 0.02f * v.Dot(-x));
      m.Rotate(x, 0.02f * v.Dot(z));
      break;
    default:
      m.Rotate(z, 0.02f * v.Dot(-y));
      m.Rotate(y, 0.02f * v.Dot(z));
      break;
  }
  TQuaternion q(0, 0, 0, 1);
  q.SetFromMatrix(m);
  q.GetAxisAngle(axis, angle);
  if (axis.Length() != 0) axis.Normalise();
  return true;
}

float TCoordSysAxis::GetScaleFactor(const TRay& ray) const {
  TVector3d h;
  if (!FDragPlane.IntersectRay(ray, h)) return 1;
  TVector3d d = FDragStart - h;
  float a = 0;
  switch (FMode) {
    case amX: a = -0.02f * d.x; break;
    case amY: a = -0.02f * d.y; break;
    case amZ: a = -0.02f * d.z; break;
    case amPlane: a = 0.02f * d.x; break;
    default: break;
  }
  float f = 1 + 0.1f * a;
  if (f <= 0.01f) return 0.01f;
  if (f > 2) return 2;
  return f;
}
