#include "tools/MeshCommands.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/KorTerrain.h"
#include "objects/KorInsert.h"
#include "objects/SelectedInsertsProperties.h"
#include "services/EditorServices.h"
#include "tools/undo/ObjectUndo.h"

namespace {

// The selected inserts none of whose ancestors is selected, in selection order.
std::vector<TKorInsert*> TopMost(const TSelectionList& selection) {
  std::vector<TKorInsert*> tops;
  for (int32_t i = 0; i < selection.Count(); ++i)
    if (!TTerrainMeshTool::IsAncestorSelected(selection[i].Insert)) tops.push_back(selection[i].Insert);
  return tops;
}

TVector3d ToParentDirection(TInsert* insert, const TVector3d& v) {
  TInsert* parent = insert->GetParent();
  if (!parent) return v;
  const TMatrix& inverse = parent->GetWorldTransform().GetInverseMatrix();
  TVector3d a, b;
  inverse.TransformPoint(v, a);
  inverse.TransformPoint(TVector3d(0, 0, 0), b);
  return a - b;
}

}  // namespace

TTerrainMeshSelectionTool::TTerrainMeshSelectionTool(TEditorServices* editor, TToolId id)
    : TTerrainMeshTool(id, editor, false) {
  switch (id) {
    case tiMeshSnapToTerrain: SnapToTerrain(); break;
    case tiMeshCopy: CopySelected(); break;
    case tiMeshDelete: DeleteSelected(); break;
    case tiMeshProperties:
      if (!FSelection.Empty()) {
        TSelectedInsertsProperties record;
        GatherProperties(record);
        FEditor->ShowSelectedInsertsProperties(record, [this, &record] { ApplyProperties(record); });
      }
      break;
    default: break;
  }
}

TTerrainMeshSelectionTool::~TTerrainMeshSelectionTool() = default;

float TTerrainMeshSelectionTool::NewTerrainOffset(TInsert* insert) {
  if (!FSnapping || !FTerrain || insert->GetClassId() != ClassIdKorMeshInsert)
    return TTerrainMeshTool::NewTerrainOffset(insert);
  // A snapped mesh insert keeps its height above the ground as it stands now.
  float offset = 0;
  FTerrain->MeasureInsertToGround(insert, offset);
  return offset;
}

void TTerrainMeshSelectionTool::SnapToTerrain() {
  if (FSelection.Empty() || !FTerrain) return;
  CollectLockedChildren(true);
  bool changed = false;
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (insert->GetClassId() != ClassIdKorMeshInsert) continue;
    float offset = 0;
    float lift = FTerrain->MeasureInsertToGround(insert, offset);
    // Within a hundredth it already stands on the ground.
    if (!(std::fabs(lift) > 0.01f)) continue;
    const TVector3d v = ToParentDirection(insert, TVector3d(0, lift, 0));
    KeepChildrenForMove(insert, TVector3d(0, -lift, 0));
    TMatrix m;
    m.SetIdentity();
    m.Translate(v);
    insert->ApplyMatrix(m);
    FMoved.push_back(insert);
    changed = true;
  }
  RefreshSpheres();
  FSnapping = true;
  CommitChanges(true);
  FSnapping = false;
  if (changed) FEditor->SetObjectsSaved(false);
  UpdateGizmo();
  Repaint();
}

void TTerrainMeshSelectionTool::CopySelected() {
  if (FSelection.Empty()) return;
  auto step = std::make_unique<TKorMeshCompUndo>(FEditor);
  for (TKorInsert* insert : TopMost(FSelection)) step->Add(new TKorInsertCopyUndoOp(FEditor, insert, false));
  step->Redo();
  FEditor->PushUndo(step.release());
  DocumentChanged();
  FEditor->SetObjectsSaved(false);
}

void TTerrainMeshSelectionTool::DeleteSelected() {
  if (FSelection.Empty()) return;
  auto step = std::make_unique<TKorMeshCompUndo>(FEditor);
  for (TKorInsert* insert : TopMost(FSelection)) step->Add(new TKorInsertRemoveUndoOp(FEditor, insert, false));
  step->Redo();
  FSelection.Clear();
  UpdateGizmo();
  FEditor->PushUndo(step.release());
  Repaint();
  FEditor->SetObjectsSaved(false);
}

void TTerrainMeshSelectionTool::GatherProperties(TSelectedInsertsProperties& record) {
  std::vector<TKorInsert*> inserts;
  for (int32_t i = 0; i < FSelection.Count(); ++i) inserts.push_back(FSelection[i].Insert);
  record.Gather(inserts.data(), static_cast<int32_t>(inserts.size()));
}

void TTerrainMeshSelectionTool::ApplyProperties(const TSelectedInsertsProperties& record) {
  auto step = std::make_unique<TKorMeshCompUndo>(FEditor);
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (insert->GetClassId() != ClassIdKorMeshInsert) continue;
    const TTransform oldLocal = insert->GetLocalTransform();
    const TVector3d oldPosition = insert->GetPosition();
    const TMatrix old = oldLocal.GetMatrix();
    const TMatrix matrix = record.BuildMatrix(insert);
    const bool oldFix = insert->FixToTerrain;
    const bool fix = record.GetFixToTerrain(insert);
    // The ground offset of the new placement, measured with it in place for a moment.
    insert->SetLocalMatrix(matrix);
    insert->FixToTerrain = fix;
    const float offset = FTerrain ? FTerrain->GetGroundOffset(insert) : 0.0f;
    insert->RestoreLocal(oldLocal, oldPosition);
    insert->FixToTerrain = oldFix;

    TWorldObject* object = record.GetMeshObject(insert);
    const TSimpleString name = record.GetName(insert);
    const TUserDataList userData = record.GetUserData(insert);
    const bool casts = record.GetCastsShadows(insert);
    const TSimpleString label = record.GetTextLabel(insert);
    const bool same = std::memcmp(matrix.m, old.m, sizeof(old.m)) == 0 && offset == insert->TerrainOffset &&
                      fix == oldFix && object == insert->GetObject() && name == insert->GetName() &&
                      userData.Equals(insert->UserData) && casts == insert->CastsShadows && label == insert->TextLabel;
    if (same) continue;
    step->Add(new TKorInsertPropertiesUndo(FEditor, insert, matrix, offset, fix, object, name, userData, casts, label,
                                           false));
  }
  if (step->Count() == 0) return;
  step->Redo();
  FEditor->PushUndo(step.release());
  DocumentChanged();
  FEditor->SetObjectsSaved(false);
}
