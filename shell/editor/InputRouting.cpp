// Mouse, wheel and keys of the three views: the camera tool in the 3D view, zoom and scroll of the
// 2D view, and the conversions between 3D view pixels, heightmap cells and world points.
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QWheelEvent>

#include <cmath>
#include <utility>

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
#include "project/HeightMapEditorSettings.h"
#include "tools/BrushTools.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "tools/LineTools.h"
#include "tools/MeshCommands.h"
#include "tools/MeshTools.h"
#include "tools/PanTools.h"
#include "tools/SelectTools.h"
#include "tools/TerrainTool.h"
#include "tools/paint/TerrainPaintTool.h"

namespace {
uint32_t ShiftBits(Qt::KeyboardModifiers m) {
  uint32_t bits = 0;
  if (m & Qt::ShiftModifier) bits |= 1;
  if (m & Qt::AltModifier) bits |= 2;
  if (m & Qt::ControlModifier) bits |= 4;
  return bits;
}

bool IsArrowKey(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

// Whether the mouse, at a screen position, stands inside a panel that is on the screen.
bool MouseIn(const QWidget* panel, const QPoint& global) {
  return panel && panel->isVisible() && panel->rect().contains(panel->mapFromGlobal(global));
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
  // The ground as drawn at the camera's place in the scene: windowed editing draws it magnified.
  const float g = FTerrain->GetHeightAt(pos);
  if (FRecord->CameraHeightMode == 1) {
    if (pos.y < g) pos.y = g + 5.0f;
  } else if (FRecord->CameraHeightMode == 2) {
    pos.y = g + FRecord->FixedCameraHeight + 5.0f;
  }
}

void THeightMapEditorForm::ShowCameraIn2DView(const TVector3d& pos, const TVector3d& dir) {
  if (!FHeightMapView) return;
  const float scale = TerrainToSceneScale(1.0f);
  const float x = pos.x / scale, z = pos.z / scale;
  // Cells are square as the terrain is drawn: one size for both axes.
  const float cell = FHeightMap->CellSize();
  const float cells = cell != 0 ? 1.0f / cell : 0.0f;
  FHeightMapView->SetMarker(TVector2d(x * cells, z * cells), TVector2d(-dir.x, -dir.z));
}

void THeightMapEditorForm::FollowCameraIn2DView() {
  if (TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr)
    ShowCameraIn2DView(camera->GetPosition(), camera->GetViewDirection());
}

std::unique_ptr<TTerrainTool> THeightMapEditorForm::CreateTool(int32_t id) {
  switch (id) {
    case tiPan: return std::make_unique<TTerrainPanTool>(this);
    case tiBuild: return std::make_unique<TTerrainBuildTool>(this);
    case tiDig: return std::make_unique<TTerrainDigTool>(this);
    case tiLevel: return std::make_unique<TTerrainLevelTool>(this);
    case tiSmooth: return std::make_unique<TTerrainSmoothTool>(this);
    case tiNoise: return std::make_unique<TTerrainNoiseTool>(this);
    case tiSharpen: return std::make_unique<TTerrainSharpenTool>(this);
    case tiLines: return std::make_unique<TTerrainLineTool>(this);
    case tiRoad: return std::make_unique<TTerrainRoadTool>(this);
    case tiSelectRect:
    case tiSelectFreehand: return std::make_unique<TTerrainSelectTool>(this, id);
    case tiPaint:
      // Painting shows only in the textured view: offered before the tool is made.
      OfferTexturedMode();
      return std::make_unique<TTerrainPaintTool>(this);
    case tiMeshShift: return std::make_unique<TTerrainMeshShiftTool>(this);
    case tiMeshRotate: return std::make_unique<TTerrainMeshRotateTool>(this);
    case tiMeshScale: return std::make_unique<TTerrainMeshScaleTool>(this);
    case tiMeshLevelUnder: return std::make_unique<TTerrainMeshLevelUnderTool>(this);
    default: return nullptr;  // the paint, selection and mesh tools join with their windows
  }
}

void THeightMapEditorForm::SetToolMode(int32_t id) {
  if (!FHeightMapView) return;
  const bool oneShot = (id >= tiSelectAll && id <= tiInvertSelection) || (id >= tiMeshSnapToTerrain && id <= tiMeshProperties);
  if (oneShot) {
    // A one-shot command acts once (its construction does the work) and leaves the current tool
    // in place.
    if (id >= tiSelectAll && id <= tiInvertSelection) TTerrainSelectFunctionTool(this, id);
    if (id >= tiMeshSnapToTerrain && id <= tiMeshProperties) TTerrainMeshSelectionTool(this, id);
    FToolId = FTool ? FTool->GetToolId() : id;
    if (FTool) FTool->DocumentChanged();
    return;
  }
  const bool persistent = id == tiPan || (id >= tiBuild && id <= tiSelectFreehand) || (id >= tiMeshShift && id <= tiMeshLevelUnder);
  if (!persistent) return;
  // A stroke under way is finished as its release would, so nothing drawn is lost. The old tool
  // goes before the new one is made: its bar stores the values the new bar reads back.
  if (FTool) FTool->EndStroke();
  // The keys held by the old bar's field would pass to the next control (the point groups, whose
  // choice the arrows would change): they go back to the window, which routes them to the views.
  QWidget* keys = QApplication::focusWidget();
  const bool barHadKeys = keys && ToolBarContainer && ToolBarContainer->isAncestorOf(keys);
  FTool.reset();
  // The old tool's bar is gone: its row closes, and the new tool's bar opens it again at its own
  // height. A tool without a bar (Pan) leaves no empty band above the views.
  if (ToolBarContainer) ToolBarContainer->setFixedHeight(0);
  FToolId = id;
  FStrokeButton = Qt::NoButton;
  FTool = CreateTool(id);
  if (barHadKeys) {
    setFocus(Qt::OtherFocusReason);
    EndTyping();
  }
  FHeightMapView->setCursor(id == tiPan ? Qt::PointingHandCursor : Qt::CrossCursor);
  FToolHint = id == tiPan ? "Hold and drag the mouse to pan" : "";
  StatusPanels[3]->setText(FToolHint);
  PlaceViewCursorAtMouse();
}

void THeightMapEditorForm::PlaceViewCursorAtMouse() {
  if (!FHeightMapView || !FHeightMapView->GetGUICursor()) return;
  // A switch by key leaves the mouse where it was: the overlay goes there at once instead of
  // waiting at the view's corner for the next move. Over the 3D view it stands where a move there
  // puts it, on the terrain point under the mouse. The new tool's option bar may have pushed the
  // views down, so they take their places first.
  if (isVisible() && layout()) layout()->activate();
  const QPoint global = PointerAtEvent();
  QPoint p = FHeightMapView->mapFromGlobal(global);
  bool over = MouseIn(FHeightMapView, global);
  if (MouseIn(FCanvas3d, global)) {
    // The pick reads the size and projection of the 3D view's last frame: a view that the bar
    // has just moved and shortened draws its frame at the new size first, or the circle would
    // stand where the mouse was over the old frame.
    int32_t w = 0, h = 0;
    FCanvas3d->GetClientSize(w, h);
    if (FRenderer && (FRenderer->GetClientWidth() != w || FRenderer->GetClientHeight() != h)) FCanvas3d->repaint();
    const QPoint q = FCanvas3d->mapFromGlobal(global);
    TVector2d cell;
    over = PickHeightMap(q.x(), q.y(), cell);
    if (over) p = FHeightMapView->BitmapToScreen(cell);
  }
  // The 3D circle goes to the view pixel's cell, as a move there would place it.
  if (over) UpdateCursorPosition(FHeightMapView->ScreenToBitmap(p.x(), p.y()), true);
  MoveViewCursor(p.x(), p.y());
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
  // In windowed editing a view position is a cell of the window: the whole map's cell adds its
  // origin.
  if (FWindowed) c = c + TVector2d(float(FEditWindowRect.Left), float(FEditWindowRect.Top));
  return c;
}

bool THeightMapEditorForm::PickHeightMap(int32_t x, int32_t y, TVector2d& cell) {
  TRay ray;
  if (!FRenderer || !FRenderer->GetPickRay(*FWorld->GetCamera(), TVector2d(float(x), float(y)), ray)) return false;
  const float scale = TerrainToSceneScale(1.0f);
  ray.Origin = ray.Origin * (1.0f / scale);
  if (FHeightMap->IntersectRay(ray, cell)) return true;
  // A ray that misses the terrain is met with the ground plane, in the square cells the terrain
  // is drawn with.
  if (ray.Direction.y == 0) return false;
  const float t = -ray.Origin.y / ray.Direction.y;
  const float size = FHeightMap->CellSize();
  if (t < 0 || size == 0) return false;
  const TVector3d hit = ray.Origin + ray.Direction * t;
  cell = TVector2d(hit.x / size, hit.z / size);
  return true;
}

TVector2d THeightMapEditorForm::ScreenToHeightMap(int32_t x, int32_t y) {
  TVector2d cell(0, 0);
  PickHeightMap(x, y, cell);
  return cell;
}

TVector3d THeightMapEditorForm::ScreenToWorld(int32_t x, int32_t y) {
  TVector3d result(0, 0, 0);
  TRay ray;
  if (!FRenderer || !FRenderer->GetPickRay(*FWorld->GetCamera(), TVector2d(float(x), float(y)), ray)) return result;
  ray.Origin = TVector3d(SceneToTerrainScale(ray.Origin.x), SceneToTerrainScale(ray.Origin.y), SceneToTerrainScale(ray.Origin.z));
  TVector2d cell;
  if (FHeightMap->IntersectRay(ray, cell)) {
    // The ground as drawn at the exact point hit, not its cell's corner sample.
    const float size = FHeightMap->CellSize();
    return TVector3d(cell.x * size, FHeightMap->HeightAtCell(cell.x, cell.y), cell.y * size);
  }
  if (ray.Direction.y != 0) {
    const float t = -ray.Origin.y / ray.Direction.y;
    if (t >= 0) result = ray.Origin + ray.Direction * t;
  }
  return result;
}

void THeightMapEditorForm::Canvas3dMouseDown(QMouseEvent& e) {
  const Qt::MouseButton camera = FRecord->LeftMouseCamera ? Qt::LeftButton : Qt::RightButton;
  const Qt::MouseButton tool = FRecord->LeftMouseCamera ? Qt::RightButton : Qt::LeftButton;
  const QPoint p = e.position().toPoint();
  if (e.button() == camera) {
    if (FCameraTool) FCameraTool->MouseDown(p.x(), p.y());
    // Turning the camera is no change of control: the one that had the keyboard (a tool bar's
    // field half typed) gets it back when the button is released.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != FCanvas3d && isAncestorOf(focus))
      FFocusBeforeDrag = focus;
  }
  // A press of either button gives the 3D view the keyboard, as a click does: the keys (Escape
  // among them) then go where the mouse works.
  FCanvas3d->setFocus(Qt::MouseFocusReason);
  if (e.button() == tool) {
    if (FStrokeButton != Qt::NoButton) return;
    FStrokeButton = tool;
    ToolMouseDown3d(e.modifiers(), p.x(), p.y());
  }
}

void THeightMapEditorForm::Canvas3dMouseUp(QMouseEvent& e) {
  const Qt::MouseButton camera = FRecord->LeftMouseCamera ? Qt::LeftButton : Qt::RightButton;
  const QPoint p = e.position().toPoint();
  if (e.button() == camera) {
    if (FCameraTool) FCameraTool->MouseUp();
  } else if (e.button() == FStrokeButton) {
    FStrokeButton = Qt::NoButton;
    ToolMouseUp3d(e.modifiers(), p.x(), p.y());
  }
  RestoreFocusBeforeDrag();
}

void THeightMapEditorForm::RestoreFocusBeforeDrag() {
  // Escape still cancels a mesh drag from there: the window's filter sees it wherever the keyboard is.
  if (QPointer<QWidget> focus = std::exchange(FFocusBeforeDrag, nullptr); focus && focus->isVisible()) {
    focus->setFocus(Qt::OtherFocusReason);
    EndTyping();  // given back, not chosen: nobody is typing there until they type
  }
}

void THeightMapEditorForm::Canvas3dMouseMove(QMouseEvent& e) {
  const QPoint p = e.position().toPoint();
  if (FCameraTool && FCameraTool->IsDragging()) {
    FCameraTool->MouseMove(p.x(), p.y(), ShiftBits(e.modifiers()));
    return;
  }
  ToolMouseMove3d(e.modifiers(), p.x(), p.y());
}

// A tool gets 3D events either as the view's own pixels or, when it works in the 3D view, as the
// 2D view pixel of the terrain point under the mouse; a pixel over nothing reaches no tool.
void THeightMapEditorForm::ToolMouseDown3d(Qt::KeyboardModifiers, int x, int y) {
  if (!FTool) return;
  if (FTool->TakesScreenCoordinates()) {
    FTool->MouseDown(x, y);
    return;
  }
  TVector2d cell;
  if (!PickHeightMap(x, y, cell)) return;
  const QPoint p = FHeightMapView->BitmapToScreen(cell);
  // The circle goes where a move to this point puts it and the stroke acts: the view pixel's cell.
  UpdateCursorPosition(FHeightMapView->ScreenToBitmap(p.x(), p.y()), true);
  if (FTool->UsableIn3DView()) FTool->MouseDown(p.x(), p.y());
  MoveViewCursor(p.x(), p.y());
}

void THeightMapEditorForm::ToolMouseUp3d(Qt::KeyboardModifiers, int x, int y) {
  if (!FTool) return;
  if (FTool->TakesScreenCoordinates()) {
    FTool->MouseUp(x, y);
    return;
  }
  TVector2d cell;
  if (!PickHeightMap(x, y, cell)) {
    // The release still ends the stroke where the last event left it.
    if (FTool->InStroke() && FTool->UsableIn3DView()) FTool->MouseUp(FTool->GetLastX(), FTool->GetLastY());
    return;
  }
  const QPoint p = FHeightMapView->BitmapToScreen(cell);
  UpdateCursorPosition(FHeightMapView->ScreenToBitmap(p.x(), p.y()), true);
  if (FTool->UsableIn3DView()) FTool->MouseUp(p.x(), p.y());
  MoveViewCursor(p.x(), p.y());
}

void THeightMapEditorForm::ToolMouseMove3d(Qt::KeyboardModifiers shift, int x, int y) {
  if (!FTool) return;
  if (FTool->TakesScreenCoordinates()) {
    FTool->MouseMove(x, y, shift);
    return;
  }
  TVector2d cell;
  if (!PickHeightMap(x, y, cell)) return;
  const TViewerChanges changes(FHeightMapView);
  const QPoint p = FHeightMapView->BitmapToScreen(cell);
  if (FTool->UsableIn3DView()) FTool->MouseMove(p.x(), p.y(), shift);
  MoveViewCursor(p.x(), p.y());
}

void THeightMapEditorForm::HeightMapViewMouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  if (!FTool || FStrokeButton != Qt::NoButton) return;
  FStrokeButton = button;
  FTool->MouseDown(x, y);
}

void THeightMapEditorForm::HeightMapViewMouseUp(Qt::MouseButton button, int x, int y) {
  if (button != FStrokeButton) return;
  FStrokeButton = Qt::NoButton;
  if (FTool) FTool->MouseUp(x, y);
}

void THeightMapEditorForm::HeightMapViewMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  const TViewerChanges changes(FHeightMapView);
  const TVector2d point = FHeightMapView->ScreenToBitmap(x, y);
  UpdateCursorPosition(point, false);
  if (FTool) {
    FCursorPlacedAt = point;
    struct TForget {
      std::optional<TVector2d>& At;
      ~TForget() { At.reset(); }
    } forget{FCursorPlacedAt};
    FTool->MouseMove(x, y, shift);
  }
  MoveViewCursor(x, y);
}

void THeightMapEditorForm::OverviewMouseDown(Qt::MouseButton button, int x, int y) {
  if (FWindowed && button == Qt::LeftButton && FOverviewTool) FOverviewTool->MouseDown(x, y);
}

void THeightMapEditorForm::OverviewMouseUp(Qt::MouseButton button, int x, int y) {
  if (FWindowed && button == Qt::LeftButton && FOverviewTool) FOverviewTool->MouseUp(x, y);
}

void THeightMapEditorForm::OverviewMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (FWindowed && FOverviewTool) FOverviewTool->MouseMove(x, y, shift);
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
  // Escape cancels a mesh drag under way, every insert back where it was.
  if (key == Qt::Key_Escape)
    if (auto* mesh = dynamic_cast<TTerrainMeshTool*>(FTool.get()); mesh && mesh->CancelDragging()) {
      FStrokeButton = Qt::NoButton;
      key = 0;
      return;
    }
  const QPoint global = PointerAtEvent();
  if (MouseIn(Panel2d, global))
    HandleHeightMapViewKey(key);
  else if (MouseIn(Panel3d, global))
    HandleCameraKey(key, shift);
  // A key that moved a view or the camera turned the person to the map.
  if (key == 0) EndTyping();
}

void THeightMapEditorForm::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // The main window has no default button: Return in a tool bar's field has confirmed the field's
  // value and does nothing more (the dialog base would press the bar's first button).
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    return;
  }
  FormKeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  TTextureBasicForm::keyPressEvent(event);
}

bool THeightMapEditorForm::IsKeyOfActiveDialog(QObject* watched, const QKeyEvent* key) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* dialog = qobject_cast<QDialog*>(widget->window());
  if (!dialog || dialog == this) return false;
  const QKeySequence pressed(key->keyCombination());
  for (const QAction* action : FActions)
    if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return true;
  return false;
}

bool THeightMapEditorForm::IsViewKeyUnderMouse(QObject* watched, const QKeyEvent* key) const {
  if (!IsArrowKey(key->key())) return false;
  // A dialog's keys, an open menu's or drop-down list's stay theirs, and so do the menu bar's while
  // a person walks it with the keyboard.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || qobject_cast<QMenuBar*>(widget)) return false;
  const QPoint global = PointerAtEvent();
  return MouseIn(Panel2d, global) || MouseIn(Panel3d, global);
}

namespace {
// A control that takes typed text and has its own editing keys.
bool IsField(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
  auto* box = qobject_cast<const QComboBox*>(widget);
  return box && box->isEditable();
}
}  // namespace

void THeightMapEditorForm::TrackTypedField(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return;
  switch (event->type()) {
    case QEvent::FocusIn: {
      // A field a person clicks or tabs into, or one opened for them (the project tree's name
      // editor), is one they mean to type into; one given the keyboard back after a camera drag is
      // not, until they type, and neither is one that has it back as the window comes to the front.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (IsField(widget) && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          reason != Qt::MenuBarFocusReason)
        FTypedField = widget;
      break;
    }
    case QEvent::KeyPress: {
      if (!IsField(widget) || !widget->hasFocus()) break;
      auto* key = static_cast<QKeyEvent*>(event);
      // Return takes the value typed and Escape leaves it: either way the typing is done.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
        EndTyping();
        break;
      }
      const bool edits = (!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Backspace ||
                         key->key() == Qt::Key_Delete;
      if (edits) FTypedField = widget;
      break;
    }
    case QEvent::MouseButtonPress:
      // A press in a field turns the person to its text, even when the field kept the keyboard all
      // along; a press anywhere else (a view, the overview, a button, the menu bar) turns them away.
      if (IsField(widget))
        FTypedField = widget;
      else
        EndTyping();
      break;
    case QEvent::Wheel:
      // A notch over a view zooms it or moves the camera: the person works on the map.
      if (IsOverMap(static_cast<QWheelEvent*>(event)->globalPosition().toPoint())) EndTyping();
      break;
    case QEvent::Drop:
      // A project dropped on the window opens in it.
      EndTyping();
      break;
    default:
      break;
  }
}

void THeightMapEditorForm::EndTyping() { FTypedField = nullptr; }

void THeightMapEditorForm::TurnFromField() {
  EndTyping();
  // A field left with the keys would take the digits typed next, changing a tool's value while the
  // person works on the map: the window takes them and routes them to the views.
  QWidget* keys = QApplication::focusWidget();
  if (keys && keys->window() == this && IsField(keys)) setFocus(Qt::OtherFocusReason);
}

bool THeightMapEditorForm::IsOverMap(const QPoint& global) const {
  return MouseIn(Panel2d, global) || MouseIn(Panel3d, global) || MouseIn(OverviewPanel, global);
}

void THeightMapEditorForm::TrackPointer(QObject* watched, const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Enter:
      // Only what the window system reported, in its order with the keys: the enter events Qt makes
      // itself when a control under the pointer shows or hides read where the pointer is now.
      if (!event->spontaneous()) break;
      if (auto* pointer = dynamic_cast<const QSinglePointEvent*>(event)) FPointerSeen = pointer->globalPosition().toPoint();
      break;
    case QEvent::Leave:
      // Out of the window no move is reported: where it stands is asked anew until one is.
      if (watched == this) FPointerSeen.reset();
      break;
    default:
      break;
  }
}

QPoint THeightMapEditorForm::PointerAtEvent() const { return FPointerSeen ? *FPointerSeen : QCursor::pos(); }

bool THeightMapEditorForm::IsShortcutPastIdleField(QObject* watched, const QKeyEvent* key) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !IsField(widget) || widget->window() != this || widget == FTypedField) return false;
  // Nobody is typing here: a tool's letter (B, D, S...) takes its tool as it does from a view, while
  // a key that is no shortcut (a digit) still lands in the field. A command not offered now keeps its
  // keys from the field too: Ctrl+Z with nothing to undo must not undo the field's text instead.
  const QKeySequence pressed(key->keyCombination());
  for (const QAction* action : FActions)
    if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return true;
  return false;
}

bool THeightMapEditorForm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::Drop:
      // A new input: what the last one changed without a step is settled.
      ++FInputsSeen;
      SettleUnrecordedChange(true);
      break;
    default:
      break;
  }
  TrackPointer(watched, event);
  TrackTypedField(watched, event);
  ReturnKeyboardAfterWindowCloses(watched, event);
  // A field left holding the keyboard once the person turned to the map would claim Ctrl+Z, Home,
  // Ctrl+E and the tools' letters: the window's shortcut acts instead, unless they type into it.
  // The keys leave the field as the command's keys are pressed, whether the command is offered now
  // or not (then they do nothing at all).
  if (event->type() == QEvent::ShortcutOverride && IsShortcutPastIdleField(watched, static_cast<QKeyEvent*>(event))) {
    TurnFromField();
    event->ignore();
    return true;
  }
  // Escape cancels a mesh drag wherever the keyboard is in this window, a tool-bar field too.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && (widget == this || isAncestorOf(widget)))
      if (auto* mesh = dynamic_cast<TTerrainMeshTool*>(FTool.get()); mesh && mesh->CancelDragging()) {
        FStrokeButton = Qt::NoButton;
        return true;
      }
  // While the 3D view has the keyboard focus its keys go to the 3D routing with their modifiers
  // (Shift+Up takes the long step there as over the view from anywhere else). The keys that routing
  // acts on (the arrows that steer the camera, Escape that cancels a drag) win over any shortcut;
  // every other key acts as it does elsewhere, so Ctrl+Z after a stroke in the 3D view undoes it
  // instead of vanishing.
  if (event->type() == QEvent::KeyPress && FCanvas3d && watched == FCanvas3d && FCanvas3d->hasFocus()) {
    auto* pressed = static_cast<QKeyEvent*>(event);
    int key = pressed->key();
    FormKeyDown(key, pressed->modifiers());
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && FCanvas3d && watched == FCanvas3d && FCanvas3d->hasFocus()) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Escape:
        event->accept();
        return true;
      default:
        break;
    }
  }
  // Over a view the arrows steer that view whatever control of this window holds the focus: a
  // drop-down, a field or the project tree never sees them, so a key meant for the camera cannot
  // change a setting or the document. Away from the views they stay with the control; every other
  // key, typing among them, goes to the control as always.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
      IsViewKeyUnderMouse(watched, static_cast<QKeyEvent*>(event))) {
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    auto* pressed = static_cast<QKeyEvent*>(event);
    int key = pressed->key();
    FormKeyDown(key, pressed->modifiers());
    if (key == 0) return true;
  }
  // A command's hint stands in the status bar only while the pointer is on its button or menu item:
  // leaving it (an empty tip) brings the current tool's hint back.
  if (event->type() == QEvent::StatusTip && watched == this && StatusPanels[3]) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    StatusPanels[3]->setText(tip.isEmpty() ? FToolHint : tip);
    return true;
  }
  // A camera drag cut short by another window taking over gives the keyboard back as its release would.
  if ((event->type() == QEvent::ApplicationDeactivate || (event->type() == QEvent::WindowDeactivate && watched == this)) &&
      FFocusBeforeDrag)
    RestoreFocusBeforeDrag();
  if (event->type() == QEvent::WindowActivate && watched == this)
    QTimer::singleShot(0, this, [this] {
      ReportRefusedPlugins();
      ReportStartUpDataProblems();
    });
  // A dialog of the program has its own keys (F5 refreshes the Auto Terrain preview): while one is
  // active, a key that is also one of this window's shortcuts goes to the dialog as a key press.
  if (event->type() == QEvent::ShortcutOverride && IsKeyOfActiveDialog(watched, static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

void THeightMapEditorForm::ReturnKeyboardAfterWindowCloses(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Hide) return;
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window || window == this || !window->isWindow() || window->windowType() == Qt::Popup ||
      window->windowType() == Qt::ToolTip)
    return;
  // Two windows closing one right after the other (a question, then the window that asked it) may
  // leave no window with the keyboard: the window manager hands it back to the one that closed
  // first, which is gone. Only a window that had the keyboard passes it on, so a window closing
  // behind another one the person works in takes nothing from it.
  QWidget* active = QApplication::activeWindow();
  if (active && active != window && active->isVisible()) return;
  QTimer::singleShot(0, this, [this] {
    QWidget* now = QApplication::activeWindow();
    if (now && now->isVisible()) return;
    QWidget* next = QApplication::activeModalWidget();
    if (!next || !next->isVisible()) next = this;
    if (next->isVisible()) next->activateWindow();
  });
}
