// The main window's side of the object dialogs: the project tree's object entries open them on
// the object they act on, and their results become one undo step each (a new insert, group or
// marker; a scatter; the properties of a group, insert, marker or mesh).
#include <QAction>

#include <memory>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMeshInsertInfo.h"
#include "objects/KorvalenWorld.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/AddGroupForm.h"
#include "objects/ui/AddInsertForm.h"
#include "objects/ui/DialogParts.h"
#include "objects/ui/InsertPropertiesForm.h"
#include "objects/ui/MarkerForm.h"
#include "objects/ui/MultiMeshInsertForm.h"
#include "objects/ui/PropertiesForms.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/ProgressForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/TerrainTool.h"
#include "tools/objects/MultiMeshTool.h"
#include "tools/undo/ObjectUndo.h"

// --- New inserts, groups and markers ---

void THeightMapEditorForm::AddInsert(TInsert* parent) {
  if (!FWorld) return;
  TKorMeshInsertInfo info;
  info.Parent = parent;
  TVector3d at(0, 0, 0);
  if (TCamera* camera = FWorld->GetCamera()) at = SceneToTerrainCoords(camera->GetPosition());
  // Under the camera, held on the drawn ground: a camera beyond its edge (or past its last sample)
  // would open the dialog where "Height At" reads no ground.
  if (FTerrain) at = FTerrain->OnInsertGround(at);
  // A child's position is read in its parent's frame.
  if (parent) parent->GetWorldTransform().GetInverseMatrix().TransformPoint(TVector3d(at), at);
  info.Matrix.Translate(at);
  TKorAddInsertForm dialog(this, *FUserDataTemplates, FWorld.get(), info);
  if (ExecModal(dialog) != TModalResult::OK) return;
  info.Parent = parent;
  AddMeshInsert(info, false);
}

void THeightMapEditorForm::AddGroup(TInsert* parent) {
  if (!FWorld) return;
  TUserDataList userData;
  TSimpleString name("Group");
  bool move = false;
  TKorAddGroupForm dialog(this, *FUserDataTemplates, userData, name, move);
  if (ExecModal(dialog) != TModalResult::OK) return;
  TKorMeshInsertInfo info;
  info.Parent = parent;
  info.Name = name;
  info.UserData.Assign(userData);
  info.MoveSelected = move;
  AddGroupInsert(info);
}

void THeightMapEditorForm::AddMarker() {
  if (!FWorld) return;
  TKorMarkerForm dialog(this, FRecord->ObjectRepositoryName.str(), *FUserDataTemplates, FWorld.get());
  if (ExecModal(dialog) != TModalResult::OK) return;
  AddMarker(dialog.CreateMarker().release());
}

TKorMeshInsert* THeightMapEditorForm::AddMeshInsert(const TKorMeshInsertInfo& info, bool snap) {
  if (!FWorld) return nullptr;
  auto* insert = new TKorMeshInsert(FWorld.get(), info.MeshObject);
  insert->SetLocalMatrix(info.Matrix);
  insert->SetName(info.Name);
  FWorld->MakeUniqueInsertName(insert);
  insert->UserData.Assign(info.UserData);
  insert->FixToTerrain = info.FixToTerrain;
  insert->CastsShadows = info.CastsShadows;
  insert->TextLabel = info.TextLabel;
  if (info.Parent) insert->SetParent(info.Parent);
  if (snap) {
    SnapInsertToTerrain(insert);
  } else if (FTerrain) {
    // A fixed insert keeps its height above the ground where it was put.
    insert->TerrainOffset = FTerrain->GetGroundOffset(insert);
  }
  auto* op = new TKorInsertAddUndoOp(this, insert, true);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
  UpdateObjectActions();
  if (FTool) FTool->DocumentChanged();
  return insert;
}

TKorInsert* THeightMapEditorForm::AddGroupInsert(const TKorMeshInsertInfo& info) {
  if (!FWorld) return nullptr;
  auto* group = new TKorInsert(FWorld.get());
  group->SetName(info.Name);
  FWorld->MakeUniqueInsertName(group);
  group->UserData.Assign(info.UserData);
  group->FixToTerrain = info.FixToTerrain;
  group->CastsShadows = info.CastsShadows;
  group->TextLabel = info.TextLabel;
  if (info.Parent) group->SetParent(info.Parent);
  if (!info.MoveSelected) {
    auto* op = new TKorInsertAddUndoOp(this, group, true);
    op->Redo();
    PushUndo(op);
  } else {
    // Chosen before the group joins: the selected inserts that are not the parent, have no
    // selected ancestor and do not hold the parent.
    std::vector<TInsert*> moving;
    if (FTerrain)
      for (int32_t i = 0; i < FTerrain->GetInsertCount(); ++i) {
        auto* insert = dynamic_cast<TKorInsert*>(FTerrain->GetInsert(i));
        if (!insert || !insert->Selected || insert == info.Parent) continue;
        auto* parent = dynamic_cast<TKorInsert*>(insert->GetParent());
        if (parent && parent->IsSelectedInTree()) continue;
        if (info.Parent && info.Parent->IsDescendantOf(insert)) continue;
        moving.push_back(insert);
      }
    auto step = std::make_unique<TKorMeshCompUndo>(this);
    auto* add = new TKorInsertAddUndoOp(this, group, false);
    step->Add(add);
    add->Redo();
    for (TInsert* insert : moving) {
      auto* move = new TKorInsertChangeParentUndoOp(this, insert, group, false);
      step->Add(move);
      move->Redo();
    }
    PushUndo(step.release());
    RebuildInsertTreeNodes();
  }
  SetObjectsSaved(false);
  if (FTool) FTool->DocumentChanged();
  return group;
}

void THeightMapEditorForm::ScatterMeshes(TInsert* parent) {
  if (!FWorld) return;
  TMultiMeshTool tool(this);
  TKorMultiMeshInsertForm dialog(this, *FUserDataTemplates, tool.Data);
  if (ExecModal(dialog) != TModalResult::OK) return;
  {
    TProgressForm progress(this);
    const int64_t rows = tool.Rows();
    progress.SetMax(rows > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rows));
    progress.ShowAbort(true);
    progress.show();
    tool.Scatter(parent, &progress);
    progress.hide();
  }
  // A run that placed nothing (or was aborted) changed nothing.
  if (tool.Placed() > 0) SetObjectsSaved(false);
  UpdateObjectActions();
  Repaint3DView();
  if (FTool) FTool->DocumentChanged();
}

// --- Properties ---

void THeightMapEditorForm::EditInsertProperties(TInsert* insert) {
  if (!insert) return;
  if (insert->GetClassId() == ClassIdKorInsert) {
    TKorGroupPropertiesForm dialog(this, static_cast<TKorInsert*>(insert));
    dialog.ApplyHandler = [this](TKorPropertiesForm& d) { ApplyGroupProperties(static_cast<TKorGroupPropertiesForm&>(d)); };
    if (ExecModal(dialog) == TModalResult::OK) ApplyGroupProperties(dialog);
  } else if (insert->GetClassId() == ClassIdKorMeshInsert) {
    TKorInsertPropertiesForm dialog(this, static_cast<TKorMeshInsert*>(insert));
    dialog.ApplyHandler = [this](TKorPropertiesForm& d) {
      ApplyInsertProperties(static_cast<TKorInsertPropertiesForm&>(d));
    };
    if (ExecModal(dialog) == TModalResult::OK) ApplyInsertProperties(dialog);
  }
}

void THeightMapEditorForm::EditMarkerProperties(TKorMarker* marker) {
  if (!marker) return;
  TKorMarkerPropertiesForm dialog(this, FRecord->ObjectRepositoryName.str(), *FUserDataTemplates, marker);
  dialog.ApplyHandler = [this](TKorPropertiesForm& d) {
    ApplyMarkerProperties(static_cast<TKorMarkerPropertiesForm&>(d));
  };
  if (ExecModal(dialog) == TModalResult::OK) ApplyMarkerProperties(dialog);
}

void THeightMapEditorForm::EditMeshProperties(TWorldObject* mesh) {
  if (!mesh) return;
  TKorMeshPropertiesForm dialog(this, *FUserDataTemplates, mesh);
  dialog.ApplyHandler = [this](TKorPropertiesForm& d) { ApplyMeshProperties(static_cast<TKorMeshPropertiesForm&>(d)); };
  if (ExecModal(dialog) == TModalResult::OK) ApplyMeshProperties(dialog);
}

void THeightMapEditorForm::ApplyGroupProperties(TKorGroupPropertiesForm& dialog) {
  TSimpleString name;
  TUserDataList userData;
  dialog.GetProperties(name, userData);
  auto* op = new TKorGroupPropertiesUndo(this, dialog.Group(), name, userData);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
}

void THeightMapEditorForm::ApplyInsertProperties(TKorInsertPropertiesForm& dialog) {
  TKorMeshInsert* insert = dialog.Insert();
  // The dialog speaks in world values: its matrix is carried into the parent's frame. A placement
  // left alone keeps the insert's own local matrix, which that round trip would change by a bit.
  TMatrix local = insert->GetLocalTransform().GetMatrix();
  if (dialog.PlacementEdited()) {
    local = dialog.GetMatrix();
    if (TInsert* parent = insert->GetParent()) local.Multiply(parent->GetWorldTransform().GetInverseMatrix());
  }
  const bool fix = dialog.GetFixToTerrain();
  float offset = 0;
  if (FTerrain) {
    const TMatrix oldMatrix = insert->GetLocalTransform().GetMatrix();
    const bool oldFix = insert->FixToTerrain;
    insert->SetLocalMatrix(local);
    insert->FixToTerrain = fix;
    offset = FTerrain->GetGroundOffset(insert);
    insert->SetLocalMatrix(oldMatrix);
    insert->FixToTerrain = oldFix;
  }
  TWorldObject* object = dialog.GetMeshObject() ? dialog.GetMeshObject() : insert->GetObject();
  auto* op = new TKorInsertPropertiesUndo(this, insert, local, offset, fix, object, dialog.GetInsertName(),
                                          dialog.GetUserData(), dialog.GetCastsShadows(), dialog.GetTextLabel(), true);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::ApplyMarkerProperties(TKorMarkerPropertiesForm& dialog) {
  TKorMarker* marker = dialog.Marker();
  TKorMarkerPropertiesForm::TProperties p;
  p.TemplateName = marker->Info.TemplateName;
  dialog.GetProperties(p);
  const std::string file = RepositoryRelative(p.FileName.str(), FRecord->ObjectRepositoryName.str());
  auto* op = new TKorMarkerPropertiesUndo(this, marker, p.Name, TSimpleString(file), p.TemplateName, p.TextLabel,
                                          p.Colour, p.Size, p.Shape);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
}

void THeightMapEditorForm::ApplyMeshProperties(TKorMeshPropertiesForm& dialog) {
  TSimpleString name, templateName(ObjectTemplateName(dialog.Mesh())), label;
  dialog.GetProperties(name, templateName, label);
  auto* op = new TKorMeshPropertiesUndo(this, dialog.Mesh(), name, templateName, label);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
}
