#include "tools/MeshTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/SphereTree.h"
#include "engine/WorldRenderer.h"
#include "objects/KorInsert.h"
#include "objects/KorvalenWorld.h"
#include "services/EditorServices.h"
#include "tools/undo/ObjectUndo.h"

namespace {

bool SameMatrix(const TMatrix& a, const TMatrix& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

// A world point or direction in the frame an insert's local matrix acts in: its parent's (the
// world for a root).
TVector3d ToParentPoint(TInsert* insert, const TVector3d& p) {
  TInsert* parent = insert->GetParent();
  if (!parent) return p;
  TVector3d out;
  parent->GetWorldTransform().GetInverseMatrix().TransformPoint(p, out);
  return out;
}

TVector3d ThroughPoint(const TMatrix& m, const TVector3d& p) {
  TVector3d out;
  m.TransformPoint(p, out);
  return out;
}

TVector3d ThroughDirection(const TMatrix& m, const TVector3d& v) {
  return ThroughPoint(m, v) - ThroughPoint(m, TVector3d(0, 0, 0));
}

TVector3d ToParentDirection(TInsert* insert, const TVector3d& v) {
  TInsert* parent = insert->GetParent();
  return parent ? ThroughDirection(parent->GetWorldTransform().GetInverseMatrix(), v) : v;
}

TVector3d Unit(TVector3d v) {
  const float length = v.Length();
  return length != 0 ? v * (1.0f / length) : v;
}

TMatrix Translation(const TVector3d& v) {
  TMatrix m;
  m.SetIdentity();
  m.Translate(v);
  return m;
}

// m followed by the insert's local matrix: a change expressed in the insert's own frame.
void PrependToLocal(TInsert* insert, const TMatrix& m) {
  const TMatrix old = insert->GetLocalTransform().GetMatrix();
  insert->SetLocalMatrix(m);
  insert->ApplyMatrix(old);
}

}  // namespace

// --- Selection list ---

TSelectedInsert::TSelectedInsert(TKorInsert* insert)
    : Matrix(insert->GetLocalTransform().GetMatrix()),
      Local(insert->GetLocalTransform()),
      Position(insert->GetPosition()),
      Insert(insert) {}

void TSelectedInsert::RecordMatrix() {
  Matrix = Insert->GetLocalTransform().GetMatrix();
  Local = Insert->GetLocalTransform();
  Position = Insert->GetPosition();
}

void TSelectedInsert::Restore() const { Insert->RestoreLocal(Local, Position); }

void TSelectionList::Remove(const TInsert* insert) {
  const int32_t i = IndexOf(insert);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

int32_t TSelectionList::IndexOf(const TInsert* insert) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Insert == insert) return static_cast<int32_t>(i);
  return -1;
}

TVector3d TSelectionList::GetCentre() const {
  if (FItems.empty()) return TVector3d(0, 0, 0);
  TVector3d sum(0, 0, 0);
  for (const TSelectedInsert& e : FItems)
    sum += e.Insert->GetObject() ? e.Insert->GetBoundingSphere().Centre : e.Insert->GetWorldPosition();
  return sum * (1.0f / static_cast<float>(FItems.size()));
}

void TSelectionList::RecordMatrices() {
  for (TSelectedInsert& e : FItems) e.RecordMatrix();
}

// --- Tool ---

TTerrainMeshTool::TTerrainMeshTool(TToolId id, TEditorServices* editor, bool showsHandle)
    : TTerrainTool(id, editor),
      FWorld(editor->GetWorld()),
      FTerrain(editor->GetTerrain()),
      FWorking(editor->GetWorld()),
      FShowsHandle(showsHandle) {
  TTerrainMeshTool::DocumentChanged();
}

TTerrainMeshTool::~TTerrainMeshTool() {
  if (FDragging) CancelDrag();
  TWorldRenderer* renderer = FEditor->GetWorldRenderer();
  if (renderer && FHandle && renderer->AxisHandle == FHandle.get()) {
    renderer->AxisHandle = nullptr;
    FEditor->Repaint3DView();
  }
}

bool TTerrainMeshTool::CtrlHeld() const { return (FEditor->GetRoutedModifiers() & Qt::ControlModifier) != 0; }

void TTerrainMeshTool::Repaint() { FEditor->Repaint3DView(); }

bool TTerrainMeshTool::PickRay(int32_t x, int32_t y, TRay& ray) {
  TWorldRenderer* renderer = FEditor->GetWorldRenderer();
  if (!renderer || !FWorld || !FWorld->GetCamera()) return false;
  return renderer->GetPickRay(*FWorld->GetCamera(), TVector2d(float(x), float(y)), ray);
}

void TTerrainMeshTool::SetAxisMode(TAxisMode mode) {
  FAxisMode = mode > amPlane ? amPlane : mode;
  if (FHandle) {
    FHandle->SetMode(FAxisMode);
    FHandle->SetPlane(FAxisPlane);
  }
}

void TTerrainMeshTool::SetAxisPlane(TAxisPlane plane) {
  FAxisPlane = plane > apYZ ? apYZ : plane;
  if (FHandle) {
    FHandle->SetMode(FAxisMode);
    FHandle->SetPlane(FAxisPlane);
  }
}

void TTerrainMeshTool::SetCoordSystem(TCoordSystem system) {
  FCoordSystem = system > csParent ? csParent : system;
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshTool::SetDelta(float delta) { FDelta = std::isfinite(delta) ? delta : 0.0f; }

// --- Mouse ---

void TTerrainMeshTool::MouseDown(int32_t x, int32_t y) {
  if (FDragging) {
    CancelDrag();
    FDragging = false;
  }
  FLastX = FAnchorX = x;
  FLastY = FAnchorY = y;
  // A drag that ends cancelled gives the objects back their saved state with their placement.
  FSavedAtDragStart = FEditor->GetObjectsSaved();
  FDragging = BeginDrag();
  FMouseDown = FDragging;
}

void TTerrainMeshTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (!FDragging && !FRubberBand && FHandle) {
    // Measured where the handle stands now: it may have moved since the view last drew it.
    if (TWorldRenderer* renderer = FEditor->GetWorldRenderer()) FHandle->UpdateScreenPositions(*renderer);
    if (FHandle->HitTest(x, y)) {
      Repaint();
      if (FHandle->GetMode() != amNone) {
        FAxisMode = FHandle->GetMode();
        if (OnAxisModeHovered) OnAxisModeHovered();
      }
    }
  }
  if (FDragging) {
    TRay ray;
    if (PickRay(x, y, ray)) {
      DragStep(ray);
      FWorking.StartDrag(ray);
    }
    FLastX = x;
    FLastY = y;
  }
}

void TTerrainMeshTool::MouseUp(int32_t x, int32_t y) {
  if (FDragging) {
    FDragging = false;
    FMouseDown = false;
    if (CommitsDrag()) CommitChanges();
  }
  if (FRubberBand) {
    FRubberBand = false;
    SelectInRectangle(TVector2d(float(x), float(y)), TVector2d(float(FLastX), float(FLastY)), CtrlHeld());
  }
}

bool TTerrainMeshTool::CancelDragging() {
  if (!FDragging) return false;
  CancelDrag();
  FDragging = false;
  FMouseDown = false;
  Repaint();
  return true;
}

bool TTerrainMeshTool::BeginDrag() {
  const bool ctrl = CtrlHeld();
  TRay ray;
  if (!PickRay(FLastX, FLastY, ray)) return false;
  const bool handleGrab = !ctrl && FHandle && FHandle->GetMode() != amNone;
  bool result = true;
  bool picked = false;
  TVector3d hit;
  if (!handleGrab) {
    float distance = 0;
    auto* insert = FTerrain ? dynamic_cast<TKorInsert*>(FTerrain->PickInsert(ray, distance)) : nullptr;
    if (insert) {
      picked = true;
      hit = ray.Origin + ray.Direction * distance;
      if (ctrl) {
        ToggleInsert(insert);
        result = insert->Selected;
      } else {
        ClearSelection();
        SelectInsert(insert);
        result = insert->Selected;
      }
    } else {
      FRubberBand = true;
      result = false;
    }
    UpdateGizmo();
    Repaint();
  }
  if (!result || !FHandle) return false;
  FWorking.Assign(*FHandle);
  if (picked) FWorking.SetPosition(hit);
  FWorking.ChooseDragPlane(ray);
  FWorking.StartDrag(ray);
  CollectLockedChildren();
  return true;
}

// --- Selection ---

void TTerrainMeshTool::ClearSelection() {
  for (int32_t i = 0; i < FSelection.Count(); ++i) FSelection[i].Insert->Selected = false;
  FSelection.Clear();
}

void TTerrainMeshTool::SelectInsert(TKorInsert* insert) {
  if (!insert || !insert->IsShown()) return;
  FSelection.Add(insert);
  insert->Selected = true;
}

void TTerrainMeshTool::ToggleInsert(TKorInsert* insert) {
  if (!insert || !insert->IsShown()) return;
  if (insert->Selected) {
    insert->Selected = false;
    FSelection.Remove(insert);
  } else {
    FSelection.Add(insert);
    insert->Selected = true;
  }
}

bool TTerrainMeshTool::IsAncestorSelected(const TInsert* insert) {
  for (const TInsert* p = insert->GetParent(); p; p = p->GetParent()) {
    auto* k = dynamic_cast<const TKorInsert*>(p);
    if (k && k->Selected) return true;
  }
  return false;
}

void TTerrainMeshTool::SelectInRectangle(const TVector2d& a, const TVector2d& b, bool ctrl) {
  TWorldRenderer* renderer = FEditor->GetWorldRenderer();
  TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr;
  if (a.x != b.x && a.y != b.y && renderer && camera) {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const TVector2d pixels[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    TVector3d corners[4];
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = renderer->UnprojectPixel(*camera, pixels[i], corners[i]) && ok;
    TVector3d eye = camera->GetPosition();
    // The rectangle's frustum in insert space (the scene differs from it on a display-scaled
    // terrain).
    for (TVector3d& c : corners) c = FEditor->SceneToTerrainCoords(c);
    eye = FEditor->SceneToTerrainCoords(eye);
    if (ok) {
      FFrustum.SetFromCorners(eye, corners[0], corners[1], corners[2], corners[3], camera->GetFarPlane());
      SelectInFrustum(FFrustum, ctrl);
      return;
    }
  }
  if (!ctrl) ClearSelection();
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshTool::SelectInFrustum(const TFrustum& frustum, bool ctrl) {
  TSimpleList found;
  if (FTerrain && frustum.IsValid()) FTerrain->CollectInsertsInFrustum(frustum, found);
  if (!ctrl) ClearSelection();
  for (int32_t i = 0; i < found.Count(); ++i) {
    auto* insert = dynamic_cast<TKorInsert*>(static_cast<TInsert*>(found[i]));
    if (!insert) continue;
    if (ctrl)
      ToggleInsert(insert);
    else if (!insert->Selected)
      SelectInsert(insert);
  }
  UpdateGizmo();
  Repaint();
}

TVector3d TTerrainMeshTool::GetGizmoPosition() const {
  return FEditor->TerrainToSceneCoords(FSelection.GetCentre());
}

void TTerrainMeshTool::UpdateGizmo() {
  TWorldRenderer* renderer = FShowsHandle ? FEditor->GetWorldRenderer() : nullptr;
  if (FSelection.Empty()) {
    if (renderer && FHandle && renderer->AxisHandle == FHandle.get()) renderer->AxisHandle = nullptr;
    FHandle.reset();
    return;
  }
  if (!FHandle) FHandle = std::make_unique<TCoordSysAxis>(FWorld);
  if (renderer) renderer->AxisHandle = FHandle.get();
  FHandle->SetPosition(GetGizmoPosition());
  FHandle->SetMode(FAxisMode);
  FHandle->SetPlane(FAxisPlane);
  TObjectRotation rotation;
  TKorInsert* last = FSelection[FSelection.Count() - 1].Insert;
  if (FCoordSystem == csLocal) {
    rotation.Rotate(last->GetWorldTransform().GetMatrix().RotationOnly());
  } else if (FCoordSystem == csParent && last->GetParent()) {
    rotation.Rotate(last->GetParent()->GetWorldTransform().GetMatrix().RotationOnly());
  }
  FHandle->SetOrientation(rotation);
}

void TTerrainMeshTool::DocumentChanged() {
  if (FDragging) {
    // Whatever changed the world may have taken inserts out of it: only those still in the
    // terrain are put back.
    for (TSelectionList* list : {&FLockedChildren, &FSelection})
      for (int32_t i = 0; i < list->Count(); ++i)
        if (FTerrain && FTerrain->HoldsInsert((*list)[i].Insert)) (*list)[i].Restore();
    FLockedChildren.Clear();
  }
  FSelection.Clear();
  if (FTerrain)
    for (int32_t i = 0; i < FTerrain->GetInsertCount(); ++i) {
      auto* insert = dynamic_cast<TKorInsert*>(FTerrain->GetInsert(i));
      if (insert && insert->Selected && insert->IsShown()) FSelection.Add(insert);
    }
  if (FDragging) {
    // The drag goes on from the placements restored, with the children of the new selection.
    CollectLockedChildren();
    for (int32_t i = 0; i < FSelection.Count(); ++i) FMoved.push_back(FSelection[i].Insert);
    RefreshSpheres();
  }
  UpdateGizmo();
  Repaint();
}

// --- Drags ---

void TTerrainMeshTool::CollectLockedChildren(bool always) {
  FLockedChildren.Clear();
  if (!FLockChildren && !always) return;
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    for (int32_t c = 0; c < insert->GetChildCount(); ++c) {
      auto* child = dynamic_cast<TKorInsert*>(insert->GetChild(c));
      if (child && FSelection.IndexOf(child) < 0) FLockedChildren.Add(child);
    }
  }
}

void TTerrainMeshTool::CancelDrag() {
  for (TSelectionList* list : {&FLockedChildren, &FSelection})
    for (int32_t i = 0; i < list->Count(); ++i) {
      TSelectedInsert& e = (*list)[i];
      if (!SameMatrix(e.Insert->GetLocalTransform().GetMatrix(), e.Matrix)) {
        e.Restore();
        FMoved.push_back(e.Insert);
      }
    }
  if (FSavedAtDragStart && !FEditor->GetObjectsSaved()) FEditor->SetObjectsSaved(true);
  RefreshSpheres();
  UpdateGizmo();
}

float TTerrainMeshTool::NewTerrainOffset(TInsert* insert) { return FTerrain ? FTerrain->GetGroundOffset(insert) : 0.0f; }

void TTerrainMeshTool::CommitChanges(bool offsetsCount) {
  // Every new value is taken while the whole selection stands at its new place (a child's ground
  // offset depends on its parent's placement); only then is each insert put back for its step.
  struct TChange {
    TKorInsert* Insert;
    const TSelectedInsert* Entry;
    TMatrix Now;
    float Offset;
  };
  std::vector<TChange> changes;
  for (TSelectionList* list : {&FLockedChildren, &FSelection})
    for (int32_t i = 0; i < list->Count(); ++i) {
      TSelectedInsert& e = (*list)[i];
      const TMatrix now = e.Insert->GetLocalTransform().GetMatrix();
      const float offset = NewTerrainOffset(e.Insert);
      const bool moved = !SameMatrix(now, e.Matrix);
      // An insert that did not move takes no step (a bare click pushes nothing), unless the
      // command sets offsets of its own.
      const bool offsetCounts =
          offsetsCount && list == &FSelection && e.Insert->GetClassId() == ClassIdKorMeshInsert;
      if (moved || (offsetCounts && offset != e.Insert->TerrainOffset))
        changes.push_back({e.Insert, &e, now, offset});
    }
  auto step = std::make_unique<TKorMeshCompUndo>(FEditor);
  for (const TChange& c : changes) {
    // Back to the entry exactly, so that the step's undo gives the recorded placement back.
    c.Entry->Restore();
    step->Add(new TKorInsertNewMatrixUndoOp(FEditor, c.Insert, c.Now, c.Offset, false));
  }
  FLockedChildren.Clear();
  FMoved.clear();
  if (step->Count() == 0) {
    UpdateGizmo();
    Repaint();
    return;
  }
  step->Redo();
  FEditor->PushUndo(step.release());
  FEditor->SetObjectsSaved(false);
  Repaint();
  FSelection.RecordMatrices();
  if (FSelection.Count() == 1) FEditor->UpdateInsertTreeNode(FSelection[0].Insert);
}

TVector3d TTerrainMeshTool::SceneToWorldDirection(const TVector3d& d) const {
  return FEditor->SceneToTerrainCoords(d) - FEditor->SceneToTerrainCoords(TVector3d(0, 0, 0));
}

void TTerrainMeshTool::RefreshSpheres() {
  if (!FTerrain) {
    FMoved.clear();
    return;
  }
  TSphereTree& tree = FTerrain->GetSphereTree();
  std::vector<TInsert*> stack;
  for (TInsert* insert : FMoved) {
    stack.push_back(insert);
    while (!stack.empty()) {
      TInsert* next = stack.back();
      stack.pop_back();
      if (TSphereNode* node = next->GetSphereNode()) {
        const TBoundingSphere sphere = next->GetBoundingSphere();
        tree.MoveSphere(node, sphere.Centre, sphere.Radius);
      }
      for (int32_t c = 0; c < next->GetChildCount(); ++c) stack.push_back(next->GetChild(c));
    }
  }
  FMoved.clear();
  FTerrain->UpdateSphereTree();
}

// --- Changes of the selection ---

void TTerrainMeshTool::KeepChildrenForMove(TInsert* insert, const TVector3d& w) {
  // w in the insert's own frame: a translation of the child's local matrix by it undoes the
  // parent's displacement by -w.
  const TVector3d u = ThroughDirection(insert->GetWorldTransform().GetInverseMatrix(), w);
  for (int32_t c = 0; c < insert->GetChildCount(); ++c) {
    TInsert* child = insert->GetChild(c);
    child->ApplyMatrix(Translation(u));
    FMoved.push_back(child);
  }
}

void TTerrainMeshTool::KeepChildrenForRotation(TInsert* insert, const TVector3d& centre, const TVector3d& axis,
                                               float angle) {
  for (int32_t c = 0; c < insert->GetChildCount(); ++c) {
    TInsert* child = insert->GetChild(c);
    const TMatrix& inverse = child->GetWorldTransform().GetInverseMatrix();
    const TVector3d cc = ThroughPoint(inverse, centre);
    const TVector3d a = Unit(ThroughDirection(inverse, axis));
    TMatrix m;
    m.SetIdentity();
    m.Translate(-cc);
    m.Rotate(a, angle);
    m.Translate(cc);
    PrependToLocal(child, m);
    FMoved.push_back(child);
  }
}

void TTerrainMeshTool::KeepChildrenForScale(TInsert* insert, const TVector3d& pivot, float s) {
  const TVector3d inInsert = ThroughPoint(insert->GetLocalTransform().GetInverseMatrix(), pivot);
  for (int32_t c = 0; c < insert->GetChildCount(); ++c) {
    TInsert* child = insert->GetChild(c);
    const TVector3d q = ThroughPoint(child->GetLocalTransform().GetInverseMatrix(), inInsert);
    TMatrix m;
    m.SetIdentity();
    m.Translate(-q);
    m.Scale(s, s, s);
    m.Translate(q);
    PrependToLocal(child, m);
    FMoved.push_back(child);
  }
}

void TTerrainMeshTool::MoveSelection(const TVector3d& d) {
  bool changed = false;
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (!TakesOwnStep(insert)) continue;
    const TVector3d v = ToParentDirection(insert, d);
    if (FLockChildren) KeepChildrenForMove(insert, -d);
    insert->ApplyMatrix(Translation(v));
    FMoved.push_back(insert);
    changed = true;
  }
  if (changed) FEditor->SetObjectsSaved(false);
  RefreshSpheres();
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshTool::RotateSelection(const TVector3d& axis, float angle) {
  const TVector3d c = FSelection.GetCentre();
  bool changed = false;
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (!TakesOwnStep(insert)) continue;
    const TVector3d centre = ToParentPoint(insert, c);
    const TVector3d a = Unit(ToParentDirection(insert, axis));
    if (FLockChildren) KeepChildrenForRotation(insert, c, axis, -angle);
    TMatrix m;
    m.SetIdentity();
    m.Translate(-centre);
    m.Rotate(a, angle);
    m.Translate(centre);
    insert->ApplyMatrix(m);
    FMoved.push_back(insert);
    changed = true;
  }
  if (changed) FEditor->SetObjectsSaved(false);
  RefreshSpheres();
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshTool::ScaleSelection(float factor) {
  // A factor at or below 0 would fold the inserts through their centre (or flatten them to a
  // point that nothing can undo by scaling back).
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const TVector3d c = FSelection.GetCentre();
  bool changed = false;
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (!TakesOwnStep(insert)) continue;
    const TVector3d pivot = ToParentPoint(insert, c);
    if (FLockChildren) KeepChildrenForScale(insert, pivot, 1.0f / factor);
    TMatrix m;
    m.SetIdentity();
    m.Translate(-pivot);
    m.Scale(factor, factor, factor);
    m.Translate(pivot);
    insert->ApplyMatrix(m);
    FMoved.push_back(insert);
    changed = true;
  }
  if (changed) FEditor->SetObjectsSaved(false);
  RefreshSpheres();
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshTool::ApplyMoveDelta() {
  if (!FHandle || FAxisMode > amZ || FDragging) return;
  CollectLockedChildren();
  MoveSelection(FHandle->GetAxis(FAxisMode) * FDelta);
  CommitChanges();
}

void TTerrainMeshTool::ApplyRotateDelta() {
  if (!FHandle || FAxisMode > amZ || FDragging) return;
  CollectLockedChildren();
  RotateSelection(FHandle->GetAxis(FAxisMode), FDelta * 0.0174533f);
  CommitChanges();
}

void TTerrainMeshTool::ApplyScaleDelta() {
  if (!FHandle || FDragging || !(FDelta > 0)) return;
  CollectLockedChildren();
  ScaleSelection(FDelta);
  CommitChanges();
}
