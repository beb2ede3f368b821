#include "tools/undo/ObjectUndo.h"

#include <algorithm>
#include <vector>

#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "engine/SphereTree.h"
#include "engine/World.h"
#include "objects/KorInsert.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "services/EditorServices.h"

namespace {

// Back among a parent's children at the place it had.
void AttachAt(TInsert* insert, TInsert* parent, int32_t index) {
  if (parent)
    insert->SetParentAt(parent, index);
  else
    insert->SetParent(nullptr);
}

int32_t IndexOfObject(const TWorld& world, const TWorldObject* object) {
  for (int32_t i = 0; i < world.GetObjectCount(); ++i)
    if (world.GetObject(i) == object) return i;
  return -1;
}

// Registration appends to the world's lists and makes mesh names unique. An object put back takes
// its old place in every list (each list keeps the order of all objects, so re-registering the
// ones behind it in order restores them all); the ones moved behind it keep their names as they
// were. The object itself keeps its name unless another object took it while it was out (an
// import): then it takes a free name, as an imported one does, so that no two share a name and a
// saved project's inserts, which name their objects, find the same ones again.
void RegisterAt(TWorld& world, TWorldObject* object, int32_t index) {
  const TSimpleString name = object->GetName();
  object->SetWorld(&world);
  object->SetName(name);
  const int32_t last = world.GetObjectCount() - 1;
  if (index >= 0 && index < last) {
    for (int32_t k = index; k < last; ++k) {
      TWorldObject* moved = world.GetObject(index);
      const TSimpleString movedName = moved->GetName();
      world.UnregisterObject(moved);
      world.RegisterObject(moved);
      moved->SetName(movedName);
    }
  }
  world.MakeUniqueMeshName(object);
}

// Inserts coming back (an undone removal, a redone addition) keep their names unless an insert that
// joined meanwhile (an import) took one: then they take a free name, as an imported insert does.
void MakeNamesUnique(TWorld* world, const std::vector<TInsert*>& inserts) {
  if (!world) return;
  for (TInsert* insert : inserts) world->MakeUniqueInsertName(insert);
}

std::vector<TInsert*> WithDescendants(TInsert* top, const TSimpleList& descendants) {
  std::vector<TInsert*> all{top};
  for (int32_t i = 0; i < descendants.Count(); ++i) all.push_back(static_cast<TInsert*>(descendants[i]));
  return all;
}

// The sphere tree holds the inserts of the terrain's list that place an object; an insert (with its
// subtree) whose placement changes leaves it and joins it again at its new bounds.
bool InTerrain(TKorTerrain* terrain, const TInsert* insert) { return terrain && terrain->HoldsInsert(insert); }

void LeaveSphereTree(TKorTerrain* terrain, TInsert* insert) {
  if (InTerrain(terrain, insert)) insert->RemoveFromSphereTree(terrain->GetSphereTree());
}

void JoinSphereTree(TKorTerrain* terrain, TInsert* insert) {
  if (!InTerrain(terrain, insert)) return;
  insert->AddToSphereTree(terrain->GetSphereTree());
  terrain->UpdateSphereTree();
}

float TerrainOffsetOf(const TInsert* insert) {
  auto* k = dynamic_cast<const TKorInsert*>(insert);
  return k ? k->TerrainOffset : 0.0f;
}

// Deletes inserts no list owns, listed depth first: the deepest go first, so no insert is left
// holding a deleted child.
void DeleteListed(const TSimpleList& descendants, TInsert* top) {
  for (int32_t i = descendants.Count() - 1; i >= 0; --i) delete static_cast<TInsert*>(descendants[i]);
  delete top;
}

}  // namespace

// --- Placement ---

TKorInsertNewMatrixUndoOp::TKorInsertNewMatrixUndoOp(TEditorServices* window, TInsert* insert,
                                                     const TMatrix& newMatrix, float newTerrainOffset, bool refresh)
    : FWindow(window),
      FInsert(insert),
      FNewMatrix(newMatrix),
      FOldMatrix(insert->GetLocalTransform().GetMatrix()),
      FOldLocal(insert->GetLocalTransform()),
      FOldPosition(insert->GetPosition()),
      FNewTerrainOffset(newTerrainOffset),
      FOldTerrainOffset(TerrainOffsetOf(insert)),
      FRefresh(refresh) {}

void TKorInsertNewMatrixUndoOp::Undo() { Apply(false); }
void TKorInsertNewMatrixUndoOp::Redo() { Apply(true); }

void TKorInsertNewMatrixUndoOp::LeaveSphereTree() { ::LeaveSphereTree(FWindow->GetTerrain(), FInsert); }
void TKorInsertNewMatrixUndoOp::JoinSphereTree() { ::JoinSphereTree(FWindow->GetTerrain(), FInsert); }

void TKorInsertNewMatrixUndoOp::SetPlacement(bool redo) {
  // The old placement comes back as it was recorded, inverse and position included.
  if (redo)
    FInsert->SetLocalMatrix(FNewMatrix);
  else
    FInsert->RestoreLocal(FOldLocal, FOldPosition);
  if (auto* k = dynamic_cast<TKorInsert*>(FInsert)) k->TerrainOffset = redo ? FNewTerrainOffset : FOldTerrainOffset;
}

void TKorInsertNewMatrixUndoOp::Apply(bool redo) {
  LeaveSphereTree();
  SetPlacement(redo);
  JoinSphereTree();
  if (FRefresh) {
    FWindow->UpdateInsertTreeNode(FInsert);
    FWindow->Repaint3DView();
  }
  FWindow->SetObjectsSaved(false);
}

// --- Properties ---

TKorInsertPropertiesUndo::TKorInsertPropertiesUndo(TEditorServices* window, TKorInsert* insert, const TMatrix& newMatrix,
                                                   float newTerrainOffset, bool newFixToTerrain, TWorldObject* newObject,
                                                   const TSimpleString& newName, const TUserDataList& newUserData,
                                                   bool newCastsShadows, const TSimpleString& newTextLabel, bool refresh)
    : TKorInsertNewMatrixUndoOp(window, insert, newMatrix, newTerrainOffset, refresh),
      FKorInsert(insert),
      FNewObject(newObject),
      FOldObject(insert->GetObject()),
      FNewName(newName),
      FOldName(insert->GetName()),
      FNewUserData(newUserData),
      FOldUserData(insert->UserData),
      FNewTextLabel(newTextLabel),
      FOldTextLabel(insert->TextLabel),
      FNewFixToTerrain(newFixToTerrain),
      FOldFixToTerrain(insert->FixToTerrain),
      FNewCastsShadows(newCastsShadows),
      FOldCastsShadows(insert->CastsShadows) {}

void TKorInsertPropertiesUndo::Apply(bool redo) {
  // Out of the sphere tree while the object shown (and so the bounds) may change.
  LeaveSphereTree();
  SetPlacement(redo);
  FKorInsert->FixToTerrain = redo ? FNewFixToTerrain : FOldFixToTerrain;
  FKorInsert->SetObject(redo ? FNewObject : FOldObject);
  FKorInsert->SetName(redo ? FNewName : FOldName);
  FKorInsert->UserData.Assign(redo ? FNewUserData : FOldUserData);
  FKorInsert->CastsShadows = redo ? FNewCastsShadows : FOldCastsShadows;
  FKorInsert->TextLabel = redo ? FNewTextLabel : FOldTextLabel;
  JoinSphereTree();
  // Either name may have been taken meanwhile (an import); the insert then takes a free one.
  if (TWorld* world = FKorInsert->GetWorld()) world->MakeUniqueInsertName(FKorInsert);
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->UpdateInsertTreeNode(FKorInsert);
    FWindow->Repaint3DView();
  }
  FWindow->SetObjectsSaved(false);
}

TKorGroupPropertiesUndo::TKorGroupPropertiesUndo(TEditorServices* window, TKorInsert* group, const TSimpleString& newName,
                                                 const TUserDataList& newUserData)
    : FWindow(window),
      FGroup(group),
      FNewName(newName),
      FOldName(group->GetName()),
      FNewUserData(newUserData),
      FOldUserData(group->UserData) {}

void TKorGroupPropertiesUndo::Undo() { Apply(FOldName, FOldUserData); }
void TKorGroupPropertiesUndo::Redo() { Apply(FNewName, FNewUserData); }

void TKorGroupPropertiesUndo::Apply(const TSimpleString& name, const TUserDataList& userData) {
  FGroup->SetName(name);
  if (TWorld* world = FGroup->GetWorld()) world->MakeUniqueInsertName(FGroup);
  FGroup->UserData.Assign(userData);
  FWindow->RebuildInsertTreeNodes();
  FWindow->UpdateInsertTreeNode(FGroup);
  FWindow->SetObjectsSaved(false);
}

TKorMarkerPropertiesUndo::TKorMarkerPropertiesUndo(TEditorServices* window, TKorMarker* marker,
                                                   const TSimpleString& newName, const TSimpleString& newFileName,
                                                   const TSimpleString& newTemplateName,
                                                   const TSimpleString& newTextLabel, const TMarkerColour& newColour,
                                                   float newSize, uint8_t newShape)
    : FWindow(window), FMarker(marker) {
  FNew = {newName, newFileName, newTemplateName, newTextLabel, newColour, newSize, newShape};
  FOld = {marker->GetName(),  marker->Info.FileName, marker->Info.TemplateName, marker->Info.TextLabel,
          marker->GetColour(), marker->GetSize(),    marker->GetShape()};
}

void TKorMarkerPropertiesUndo::Undo() { Apply(FOld); }
void TKorMarkerPropertiesUndo::Redo() { Apply(FNew); }

void TKorMarkerPropertiesUndo::Apply(const TValues& values) {
  if (values.Name != FMarker->GetName()) {
    FMarker->SetName(values.Name);
    // An object that joined meanwhile (an import) may carry the name given back: this one then
    // takes a free one, as an imported one does, so that the inserts find it again after a reopen.
    if (TWorld* world = FMarker->GetWorld()) world->MakeUniqueMeshName(FMarker);
    FWindow->RebuildMarkerTreeNodes();
  }
  FMarker->SetColour(values.Colour);
  FMarker->Info.FileName = values.FileName;
  FMarker->Info.TemplateName = values.TemplateName;
  FMarker->Info.TextLabel = values.TextLabel;
  // Rebuilding the geometry (and re-placing what shows the marker) only when it changes.
  if (values.Size != FMarker->GetSize() || values.Shape != FMarker->GetShape()) {
    FMarker->SetShape(values.Shape, values.Size);
    FWindow->ApplyMarkerChange(FMarker);
  }
  FWindow->Repaint3DView();
  FWindow->SetObjectsSaved(false);
}

TKorMeshPropertiesUndo::TKorMeshPropertiesUndo(TEditorServices* window, TWorldObject* mesh, const TSimpleString& newName,
                                               const TSimpleString& newTemplateName, const TSimpleString& newTextLabel)
    : FWindow(window),
      FMesh(mesh),
      FNewName(newName),
      FOldName(mesh->GetName()),
      FNewTemplateName(newTemplateName),
      FNewTextLabel(newTextLabel) {
  if (TKorMeshLink* link = GetKorMeshLink(mesh)) {
    FOldTemplateName = link->Info.TemplateName;
    FOldTextLabel = link->Info.TextLabel;
  }
}

void TKorMeshPropertiesUndo::Undo() { Apply(FOldName, FOldTemplateName, FOldTextLabel); }
void TKorMeshPropertiesUndo::Redo() { Apply(FNewName, FNewTemplateName, FNewTextLabel); }

void TKorMeshPropertiesUndo::Apply(const TSimpleString& name, const TSimpleString& templateName,
                                   const TSimpleString& textLabel) {
  if (name != FMesh->GetName()) {
    FMesh->SetName(name);
    if (TWorld* world = FMesh->GetWorld()) world->MakeUniqueMeshName(FMesh);
    FWindow->RebuildMeshTreeNodes();
  }
  // Only the editor's own meshes carry the object info.
  if (TKorMeshLink* link = GetKorMeshLink(FMesh)) {
    link->Info.TemplateName = templateName;
    link->Info.TextLabel = textLabel;
  }
  FWindow->Repaint3DView();
  FWindow->SetObjectsSaved(false);
}

// --- Mesh objects and markers ---

TKorMeshRemoveUndoOp::TKorMeshRemoveUndoOp(TEditorServices* window, TWorldObject* object)
    : FWindow(window), FObject(object), FWorld(object->GetWorld()) {}

TKorMeshRemoveUndoOp::~TKorMeshRemoveUndoOp() {
  if (FOwns) delete FObject;
}

void TKorMeshRemoveUndoOp::Redo() {
  FRemoved = false;
  if (!FWorld) return;
  const int32_t index = IndexOfObject(*FWorld, FObject);
  FRemoved = FWorld->RemoveObject(FObject, false);
  if (!FRemoved) return;
  FIndex = index;
  FObject->SetWorld(nullptr);
  FWindow->RebuildMeshTreeNodes();
  FWindow->RebuildMarkerTreeNodes();
  FOwns = true;
  FWindow->SetObjectsSaved(false);
}

void TKorMeshRemoveUndoOp::Undo() {
  if (!FRemoved) return;
  RegisterAt(*FWorld, FObject, FIndex);
  FWindow->RebuildMeshTreeNodes();
  FWindow->RebuildMarkerTreeNodes();
  FOwns = false;
  FWindow->SetObjectsSaved(false);
}

TKorMarkerAddUndoOp::TKorMarkerAddUndoOp(TEditorServices* window, TKorMarker* marker) : FWindow(window), FMarker(marker) {}

TKorMarkerAddUndoOp::~TKorMarkerAddUndoOp() {
  if (FOwns) delete FMarker;
}

void TKorMarkerAddUndoOp::Redo() {
  // Joined last the first time. A redo after an undo puts it back at that place: objects imported
  // since then stay behind it, as they stood in the project edited.
  TWorld* world = FWindow->GetWorld();
  if (world && FIndex >= 0) {
    RegisterAt(*world, FMarker, FIndex);
  } else {
    FMarker->SetWorld(world);
    if (world) FIndex = IndexOfObject(*world, FMarker);
  }
  FWindow->RebuildMarkerTreeNodes();
  FOwns = false;
  FWindow->SetObjectsSaved(false);
}

void TKorMarkerAddUndoOp::Undo() {
  TWorld* world = FMarker->GetWorld();
  // The step after this one is undone already, so nothing links the marker any more; should
  // something still use it, it stays in the world rather than leave a user behind.
  if (world && !world->RemoveObject(FMarker, false)) return;
  FMarker->SetWorld(nullptr);
  FWindow->RebuildMarkerTreeNodes();
  FOwns = true;
  FWindow->SetObjectsSaved(false);
}

// --- Inserts ---

TKorInsertAddUndoOp::TKorInsertAddUndoOp(TEditorServices* window, TInsert* insert, bool refresh)
    : FWindow(window), FInsert(insert), FParent(insert->GetParent()), FRefresh(refresh) {}

TKorInsertAddUndoOp::~TKorInsertAddUndoOp() {
  if (FOwns) delete FInsert;
}

void TKorInsertAddUndoOp::Redo() {
  if (FParent && FInsert->GetParent() != FParent) FInsert->SetParent(FParent);
  if (TKorTerrain* terrain = FWindow->GetTerrain()) terrain->AddInsert(FInsert);
  MakeNamesUnique(FWindow->GetWorld(), {FInsert});
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FOwns = false;
  FWindow->SetObjectsSaved(false);
}

void TKorInsertAddUndoOp::Undo() {
  if (TKorTerrain* terrain = FWindow->GetTerrain()) terrain->RemoveInsert(FInsert, false);
  FInsert->SetParent(nullptr);
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FOwns = true;
  FWindow->SetObjectsSaved(false);
}

TKorInsertCopyUndoOp::TKorInsertCopyUndoOp(TEditorServices* window, TKorInsert* source, bool refresh)
    : FWindow(window), FSource(source), FRefresh(refresh) {
  TWorld* world = window->GetWorld() ? static_cast<TWorld*>(window->GetWorld()) : source->GetWorld();
  if (source->GetClassId() == ClassIdKorMeshInsert) {
    auto* copy = new TKorMeshInsert(world, source->GetObject());
    copy->FixToTerrain = source->FixToTerrain;
    copy->CastsShadows = source->CastsShadows;
    FCopy = copy;
  } else {
    FCopy = new TKorInsert(world, source->GetObject());
  }
  FCopy->SetLocalMatrix(source->GetLocalTransform().GetMatrix());
  FCopy->SetName(source->GetName());
  if (world) world->MakeUniqueInsertName(FCopy);
  FCopy->UserData.Assign(source->UserData);
  if (source->GetParent()) FCopy->SetParent(source->GetParent());
  source->CloneChildrenTo(FCopy);
  FCopy->GetDescendants(FDescendants);
  // Both lists run depth first over the same shape, so a descendant and its copy share an index.
  source->GetDescendants(FSourceDescendants);
}

TKorInsertCopyUndoOp::~TKorInsertCopyUndoOp() {
  if (FOwns) DeleteListed(FDescendants, FCopy);
}

void TKorInsertCopyUndoOp::Redo() {
  TInsert* parent = FSource->GetParent();
  if (parent && FCopy->GetParent() != parent) FCopy->SetParent(parent);
  if (TKorTerrain* terrain = FWindow->GetTerrain()) {
    for (int32_t i = 0; i < FDescendants.Count(); ++i) terrain->AddInsert(static_cast<TInsert*>(FDescendants[i]));
    terrain->AddInsert(FCopy);
  }
  MakeNamesUnique(FWindow->GetWorld(), WithDescendants(FCopy, FDescendants));
  // The copy becomes the selection; undo gives the source back the flag it had.
  FSourceWasSelected = FSource->Selected;
  FSource->Selected = false;
  FCopy->Selected = true;
  // A selected descendant copied along hands its flag to its copy too: the copies are the
  // selection, and nothing of the source is dragged with them.
  FDescendantsWereSelected.assign(static_cast<size_t>(FSourceDescendants.Count()), false);
  for (int32_t i = 0; i < FSourceDescendants.Count() && i < FDescendants.Count(); ++i) {
    auto* from = dynamic_cast<TKorInsert*>(static_cast<TInsert*>(FSourceDescendants[i]));
    auto* to = dynamic_cast<TKorInsert*>(static_cast<TInsert*>(FDescendants[i]));
    if (!from || !to || !from->Selected) continue;
    FDescendantsWereSelected[static_cast<size_t>(i)] = true;
    from->Selected = false;
    to->Selected = true;
  }
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FOwns = false;
  FWindow->SetObjectsSaved(false);
}

void TKorInsertCopyUndoOp::Undo() {
  FCopy->SetParent(nullptr);
  if (TKorTerrain* terrain = FWindow->GetTerrain()) {
    terrain->RemoveInsert(FCopy, false);
    for (int32_t i = 0; i < FDescendants.Count(); ++i) terrain->RemoveInsert(static_cast<TInsert*>(FDescendants[i]), false);
  }
  FSource->Selected = FSourceWasSelected;
  FCopy->Selected = false;
  for (size_t i = 0; i < FDescendantsWereSelected.size(); ++i) {
    if (!FDescendantsWereSelected[i]) continue;
    static_cast<TKorInsert*>(static_cast<TInsert*>(FSourceDescendants[int32_t(i)]))->Selected = true;
    static_cast<TKorInsert*>(static_cast<TInsert*>(FDescendants[int32_t(i)]))->Selected = false;
  }
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FOwns = true;
  FWindow->SetObjectsSaved(false);
}

TKorInsertRemoveUndoOp::TKorInsertRemoveUndoOp(TEditorServices* window, TInsert* insert, bool refresh)
    : FWindow(window), FInsert(insert), FParent(insert->GetParent()), FRefresh(refresh) {
  insert->GetDescendants(FDescendants);
}

TKorInsertRemoveUndoOp::~TKorInsertRemoveUndoOp() {
  if (FOwns) DeleteListed(FDescendants, FInsert);
}

void TKorInsertRemoveUndoOp::Redo() {
  FChildIndex = FParent ? FParent->IndexOfChild(FInsert) : -1;
  FTaken.clear();
  if (TKorTerrain* terrain = FWindow->GetTerrain()) {
    // Each keeps its place in the terrain's order while it is out, so undo puts it back there.
    if (terrain->HoldsInsert(FInsert)) FTaken.push_back(FInsert);
    for (int32_t i = 0; i < FDescendants.Count(); ++i) {
      auto* d = static_cast<TInsert*>(FDescendants[i]);
      if (terrain->HoldsInsert(d)) FTaken.push_back(d);
    }
    for (TInsert* insert : FTaken) terrain->RemoveInsert(insert, false);
  }
  FInsert->SetParent(nullptr);
  if (FRefresh) {
    FWindow->Repaint3DView();
    FWindow->RebuildInsertTreeNodes();
  }
  FOwns = true;
  FWindow->SetObjectsSaved(false);
}

void TKorInsertRemoveUndoOp::Undo() {
  // Attached first, so each insert joins the sphere tree at its place in the world.
  if (FParent) AttachAt(FInsert, FParent, FChildIndex);
  if (TKorTerrain* terrain = FWindow->GetTerrain())
    for (auto insert = FTaken.rbegin(); insert != FTaken.rend(); ++insert) terrain->AddInsert(*insert);
  MakeNamesUnique(FWindow->GetWorld(), FTaken);
  if (FRefresh) {
    FWindow->Repaint3DView();
    FWindow->RebuildInsertTreeNodes();
  }
  FOwns = false;
  FWindow->SetObjectsSaved(false);
}

TKorInsertClearUndoOp::TKorInsertClearUndoOp(TEditorServices* window) : FWindow(window) {}

TKorInsertClearUndoOp::~TKorInsertClearUndoOp() = default;

void TKorInsertClearUndoOp::Redo() {
  TKorTerrain* terrain = FWindow->GetTerrain();
  if (terrain && !FPutBack.empty() && terrain->GetInsertCount() != int32_t(FPutBack.size())) {
    for (TInsert* insert : FPutBack) {
      terrain->RemoveInsert(insert, false);
      FTaken.Add(insert);
    }
  } else if (terrain) {
    terrain->TakeAllInserts(FTaken, FTree);
  }
  FPutBack.clear();
  FWindow->SetObjectsSaved(false);
}

void TKorInsertClearUndoOp::Undo() {
  FPutBack.clear();
  for (int32_t i = 0; i < FTaken.Count(); ++i) FPutBack.push_back(FTaken.GetInsert(i));
  if (TKorTerrain* terrain = FWindow->GetTerrain()) terrain->PutBackInserts(FTaken, FTree);
  MakeNamesUnique(FWindow->GetWorld(), FPutBack);
  FWindow->SetObjectsSaved(false);
}

TKorInsertChangeParentUndoOp::TKorInsertChangeParentUndoOp(TEditorServices* window, TInsert* insert, TInsert* newParent,
                                                           bool refresh)
    : FWindow(window),
      FInsert(insert),
      FNewParent(newParent),
      FOldParent(insert->GetParent()),
      FOldMatrix(insert->GetLocalTransform().GetMatrix()),
      FOldLocal(insert->GetLocalTransform()),
      FOldPosition(insert->GetPosition()),
      FRefresh(refresh),
      FRefused(newParent && (newParent == insert || newParent->IsDescendantOf(insert))) {}

void TKorInsertChangeParentUndoOp::Redo() {
  if (FRefused) return;
  FOldChildIndex = FOldParent ? FOldParent->IndexOfChild(FInsert) : -1;
  if (!FNewMatrixKnown) {
    // The world placement stays: the insert's placement first, then the inverse of the new
    // parent's. Computed once, so every redo gives the same matrix.
    FNewMatrix = FInsert->GetWorldTransform().GetMatrix();
    if (FNewParent) FNewMatrix.Multiply(FNewParent->GetWorldTransform().GetInverseMatrix());
    FNewMatrixKnown = true;
  }
  TKorTerrain* terrain = FWindow->GetTerrain();
  LeaveSphereTree(terrain, FInsert);
  FInsert->SetLocalMatrix(FNewMatrix);
  FInsert->SetParent(FNewParent);
  JoinSphereTree(terrain, FInsert);
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FWindow->SetObjectsSaved(false);
}

void TKorInsertChangeParentUndoOp::Undo() {
  if (FRefused) return;
  TKorTerrain* terrain = FWindow->GetTerrain();
  LeaveSphereTree(terrain, FInsert);
  FInsert->RestoreLocal(FOldLocal, FOldPosition);
  AttachAt(FInsert, FOldParent, FOldChildIndex);
  JoinSphereTree(terrain, FInsert);
  if (FRefresh) {
    FWindow->RebuildInsertTreeNodes();
    FWindow->Repaint3DView();
  }
  FWindow->SetObjectsSaved(false);
}

// --- Composite ---

void TKorMeshCompUndo::Undo() {
  TCompUndoOp::Undo();
  Refresh();
}

void TKorMeshCompUndo::Redo() {
  TCompUndoOp::Redo();
  Refresh();
}

void TKorMeshCompUndo::Refresh() {
  FWindow->Repaint3DView();
  FWindow->RebuildInsertTreeNodes();
  FWindow->RebuildMeshTreeNodes();
  FWindow->RebuildMarkerTreeNodes();
  FWindow->SetObjectsSaved(false);
}
