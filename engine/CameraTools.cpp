#include "engine/CameraTools.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/TerrainBase.h"
#include "foundation/geometry/Matrix.h"

TVector3d CameraOrientate(const TCamera& camera, const TVector3d& v) {
  const TVector3d& angles = camera.GetRotation();
  TMatrix m;
  m.SetIdentity();
  m.RotateX(-angles.y);
  m.RotateY(-angles.x);
  m.RotateZ(-angles.z);
  TVector3d out;
  m.RotateVector(v, out);
  return out;
}

float TCameraTool::RotateDivisor() const {
  float s = FHost->RotateSensitivity();
  return s > 0 ? s : 1.0f;
}

void TCameraTool::Report() {
  TCamera& camera = FHost->GetToolCamera();
  FHost->ShowCameraIn2DView(camera.GetPosition(), camera.GetViewDirection());
  FHost->Repaint3DView();
}

void TCameraTool::MoveBy(const TVector3d& v) {
  TCamera& camera = FHost->GetToolCamera();
  TVector3d position = camera.GetPosition() + CameraOrientate(camera, v);
  FHost->ConstrainCameraHeight(position);
  camera.SetPosition(position);
  Report();
}

void TCameraTool::Pan(float dx, float dy) { MoveBy(TVector3d(dx, -dy, 0) * (FHost->PanSensitivity() * 0.1f)); }

void TCameraTool::MoveForward(float d) { MoveBy(TVector3d(0, 0, -d * FHost->ZoomSensitivity() * 0.1f)); }

void TCameraTool::DragStep(int32_t x, int32_t y, uint32_t shift) {
  float dx = static_cast<float>(FLastX - x), dy = static_cast<float>(FLastY - y);
  if (shift & CameraShiftCtrl)
    Pan(dx, dy);
  else if (shift & CameraShiftShift)
    MoveForward(dy);
  else
    Turn(dx, dy);
  FLastX = x;
  FLastY = y;
}

void TTerrainCameraFirstPersonTool::MouseDown(int32_t x, int32_t y) {
  FDragging = true;
  FLastX = x;
  FLastY = y;
}

void TTerrainCameraFirstPersonTool::MouseMove(int32_t x, int32_t y, uint32_t shift) {
  if (FDragging) DragStep(x, y, shift);
}

void TTerrainCameraFirstPersonTool::Turn(float dx, float dy) {
  TCamera& camera = FHost->GetToolCamera();
  float pitch = dy / RotateDivisor();
  if (FHost->MouseInvert()) pitch = -pitch;
  pitch = camera.ClampPitchDelta(pitch);
  camera.RotateAbout(camera.GetPosition(), dx / RotateDivisor(), pitch);
  Report();
}

void TTerrainCameraCentreRotateTool::MouseDown(int32_t x, int32_t y) {
  FDragging = true;
  FLastX = x;
  FLastY = y;
}

void TTerrainCameraCentreRotateTool::MouseMove(int32_t x, int32_t y, uint32_t shift) {
  if (FDragging) DragStep(x, y, shift);
}

void TTerrainCameraCentreRotateTool::Turn(float dx, float dy) {
  TCamera& camera = FHost->GetToolCamera();
  TTerrainBase* terrain = FHost->GetToolTerrain();
  TVector3d c = terrain ? terrain->GetBounds().Centre() : TVector3d(0, 0, 0);
  float pitch = camera.ClampPitchDelta(dy / RotateDivisor());
  camera.RotateAbout(c, dx / RotateDivisor(), pitch);
  TVector3d p = camera.GetPosition();
  TVector3d before = p;
  FHost->ConstrainCameraHeight(p);
  if (p.x != before.x || p.y != before.y || p.z != before.z) {
    TVector3d v = p - c;
    TVector3d angles(0, 0, 0);
    if (v.x != 0 || v.z != 0) {
      float h = std::sqrt(v.x * v.x + v.z * v.z);
      if (h == 0) h = 1;
      angles = TVector3d(std::atan2(-v.x, v.z), std::atan2(v.y, h), 0);
    }
    camera.SetPosition(p);
    camera.SetRotation(angles);
  }
  Report();
}
