// Mouse, wheel and keys of the three views: the camera tool in the 3D view, zoom and scroll of the
// 2D view, and the conversions between 3D view pixels, heightmap cells and world points.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

#include "engine/Camera.h"
#include "engine/CameraTools.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Ray.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "tools/BitmapViewer.h"

namespace {
uint32_t ShiftBits(Qt::KeyboardModifiers m) {
  uint32_t bits = 0;
  if (m & Qt::ShiftModifier) bits |= 1;
  if (m & Qt::AltModifier) bits |= 2;
  if (m & Qt::ControlModifier) bits |= 4;
  return bits;
}
}  // namespace

TCamera& THeightMapEditorForm::GetToolCamera() { return *FWorld->GetCamera(); }
TTerrainBase* THeightMapEditorForm::GetToolTerrain() { return FTerrain; }
float THeightMapEditorForm::RotateSensitivity() const { return FRecord->RotateSensitivity; }
float THeightMapEditorForm::PanSensitivity() const { return FRecord->PanSensitivity; }
float THeightMapEditorForm::ZoomSensitivity() const { return FRecord->ZoomSensitivity; }
bool THeightMapEditorForm::MouseInvert() const { return FRecord->MouseInvert; }

void THeightMapEditorForm::ConstrainCameraHeight(TVector3d& pos) {
  if (!FTerrain) return;
  const float g = FTerrain->GetHeightMapHeight(pos);
  if (FRecord->CameraHeightMode == 1) {
    if (pos.y < g) pos.y = g + 5.0f;
  } else if (FRecord->CameraHeightMode == 2) {
    pos.y = g + FRecord->FixedCameraHeight + 5.0f;
  }
}

void THeightMapEditorForm::ShowCameraIn2DView(const TVector3d&, const TVector3d&) {
  // The camera marker belongs to the heightmap view, which comes with the tools.
}

void THeightMapEditorForm::SetToolMode(int32_t id) {
  if (!FHeightMapView) return;
  FToolId = id;
}

void THeightMapEditorForm::SetCameraTool(int kind) {
  if (!FHeightMapView) return;
  if (kind == 0)
    FCameraTool = std::make_unique<TTerrainCameraFirstPersonTool>(this);
  else if (kind == 1)
    FCameraTool = std::make_unique<TTerrainCameraCentreRotateTool>(this);
}

TVector2d THeightMapEditorForm::ViewToHeightMap(const float p[2]) {
  TVector2d c = FHeightMapView ? FHeightMapView->ScreenToBitmap(p[0], p[1]) : TVector2d(p[0], p[1]);
  return c;
}

TVector2d THeightMapEditorForm::ScreenToHeightMap(int32_t x, int32_t y) {
  TVector2d result(0, 0);
  TRay ray;
  if (!FRenderer || !FRenderer->GetPickRay(*FWorld->GetCamera(), TVector2d(float(x), float(y)), ray)) return result;
  ray.Origin = ray.Origin * (1.0f / (FTerrain ? TerrainToSceneScale(1.0f) : 1.0f));
  if (FHeightMap->IntersectRay(ray, result)) return result;
  // A ray that misses the terrain is met with the ground plane.
  if (ray.Direction.y != 0) {
    const float t = -ray.Origin.y / ray.Direction.y;
    if (t >= 0) {
      TVector3d hit = ray.Origin + ray.Direction * t;
      result = TVector2d(hit.x / FHeightMap->SpacingX, hit.z / FHeightMap->SpacingY);
    }
  }
  return result;
}

TVector3d THeightMapEditorForm::ScreenToWorld(int32_t x, int32_t y) {
  TVector3d result(0, 0, 0);
  TRay ray;
  if (!FRenderer || !FRenderer->GetPickRay(*FWorld->GetCamera(), TVector2d(float(x), float(y)), ray)) return result;
  ray.Origin = TVector3d(SceneToTerrainScale(ray.Origin.x), SceneToTerrainScale(ray.Origin.y), SceneToTerrainScale(ray.Origin.z));
  TVector2d cell;
  if (FHeightMap->IntersectRay(ray, cell)) {
    const float h = float(FHeightMap->GetValue(int32_t(cell.x), int32_t(cell.y)));
    return TVector3d(cell.x * FHeightMap->SpacingX, h * FHeightMap->HeightScale, cell.y * FHeightMap->SpacingY);
  }
  if (ray.Direction.y != 0) {
    const float t = -ray.Origin.y / ray.Direction.y;
    if (t >= 0) result = ray.Origin + ray.Direction * t;
  }
  return result;
}

void THeightMapEditorForm::Canvas3dMouseDown(QMouseEvent& e) {
  const Qt::MouseButton camera = FRecord->LeftMouseCamera ? Qt::LeftButton : Qt::RightButton;
  const QPoint p = e.position().toPoint();
  if (e.button() == camera) {
    if (FCameraTool) FCameraTool->MouseDown(p.x(), p.y());
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
      FFocusBeforeDrag = focus;
      FCanvas3d->setFocus();
    }
  }
}

void THeightMapEditorForm::Canvas3dMouseUp(QMouseEvent& e) {
  const Qt::MouseButton camera = FRecord->LeftMouseCamera ? Qt::LeftButton : Qt::RightButton;
  if (e.button() == camera && FCameraTool) FCameraTool->MouseUp();
  if (FFocusBeforeDrag) {
    FFocusBeforeDrag->setFocus();
    FFocusBeforeDrag = nullptr;
  }
}

void THeightMapEditorForm::Canvas3dMouseMove(QMouseEvent& e) {
  const QPoint p = e.position().toPoint();
  if (FCameraTool && FCameraTool->IsDragging()) {
    FCameraTool->MouseMove(p.x(), p.y(), ShiftBits(e.modifiers()));
    return;
  }
}

void THeightMapEditorForm::Canvas3dMouseWheel(Qt::KeyboardModifiers shift, int delta) {
  if (FRecord->MouseWheelInvert) delta = -delta;
  float d = -float(delta) * FRecord->ZoomSensitivity * 0.01f;
  if (shift & Qt::ControlModifier)
    d *= 0.1f;
  else if (shift & Qt::ShiftModifier)
    d *= 10.0f;
  MoveCameraAlongView(d);
}

// Moves the camera by d along its own view axis, keeping the camera-height rule.
void THeightMapEditorForm::MoveCameraAlongView(float d) {
  TCamera& camera = *FWorld->GetCamera();
  const TVector3d a = camera.GetRotation();
  TMatrix m;
  m.RotateX(-a.y);
  m.RotateY(-a.x);
  m.RotateZ(-a.z);
  TVector3d offset;
  m.TransformPoint(TVector3d(0, 0, d), offset);
  TVector3d pos = camera.GetPosition() + offset;
  ConstrainCameraHeight(pos);
  camera.SetPosition(pos);
  ShowCameraIn2DView(pos, camera.GetViewDirection());
  Repaint3DView();
}

void THeightMapEditorForm::HeightMapViewMouseWheel(int delta) {
  if (!FHeightMapView) return;
  if (FRecord->MouseWheelInvert) delta = -delta;
  FHeightMapView->ZoomAt(FHeightMapView->width() / 2, FHeightMapView->height() / 2, 1.0 + 0.002 * delta);
}

void THeightMapEditorForm::HandleHeightMapViewKey(int& key) {
  if (!FHeightMapView) return;
  double x = 0, y = 0;
  FHeightMapView->GetOffset(x, y);
  switch (key) {
    case Qt::Key_Left: x -= 5; break;
    case Qt::Key_Up: y -= 5; break;
    case Qt::Key_Right: x += 5; break;
    case Qt::Key_Down: y += 5; break;
    default: return;
  }
  FHeightMapView->SetOffset(x, y);
  key = 0;
}

void THeightMapEditorForm::HandleCameraKey(int& key, Qt::KeyboardModifiers shift) {
  TCamera& camera = *FWorld->GetCamera();
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    camera.RotateAbout(camera.GetPosition(), key == Qt::Key_Left ? 0.1f : -0.1f, 0);
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    float d = key == Qt::Key_Up ? -20.0f : 20.0f;
    if (shift & Qt::ControlModifier)
      d *= 0.1f;
    else if (shift & Qt::ShiftModifier)
      d *= 10.0f;
    MoveCameraAlongView(d);
    key = 0;
    return;
  } else {
    return;
  }
  ShowCameraIn2DView(camera.GetPosition(), camera.GetViewDirection());
  Repaint3DView();
  key = 0;
}

void THeightMapEditorForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return;
  const QPoint global = QCursor::pos();
  if (Panel2d && Panel2d->rect().contains(Panel2d->mapFromGlobal(global)))
    HandleHeightMapViewKey(key);
  else if (Panel3d && Panel3d->rect().contains(Panel3d->mapFromGlobal(global)))
    HandleCameraKey(key, shift);
}

void THeightMapEditorForm::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  FormKeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  TTextureBasicForm::keyPressEvent(event);
}

bool THeightMapEditorForm::eventFilter(QObject* watched, QEvent* event) {
  // While the 3D view has the keyboard focus every key goes to the 3D routing, without modifiers,
  // so no shortcut acts then.
  if (event->type() == QEvent::KeyPress && FCanvas3d && watched == FCanvas3d && FCanvas3d->hasFocus()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    FormKeyDown(key, Qt::NoModifier);
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && FCanvas3d && watched == FCanvas3d && FCanvas3d->hasFocus()) {
    event->accept();
    return true;
  }
  if (event->type() == QEvent::ApplicationDeactivate && FFocusBeforeDrag) {
    FFocusBeforeDrag->setFocus();
    FFocusBeforeDrag = nullptr;
  }
  return TTextureBasicForm::eventFilter(watched, event);
}
