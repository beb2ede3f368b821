// The main window's side of the project tree: making it, the refreshes of its branches that the
// document operations ask for, and the drop of a tree node on the 3D view.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "objects/KorMarker.h"
#include "objects/KorMeshInsertInfo.h"
#include "objects/UserDataTemplate.h"
#include "objects/KorvalenWorld.h"
#include "objects/ui/AddInsertForm.h"
#include "platform/WidgetDialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ProjectTreeNodes.h"
#include "shell/editor/ProjectTreeView.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/TerrainTool.h"

void THeightMapEditorForm::CreateProjectTree() {
  auto* view = dynamic_cast<THeightMapTreeView*>(HeightMapTreeView);
  if (!view || FProjectTree) return;
  FProjectTree = std::make_shared<THeightMapEditorTree>(*this, view);
  // The panel's caption above the tree.
  if (auto* box = qobject_cast<QVBoxLayout*>(TreePanel ? TreePanel->layout() : nullptr)) {
    auto* caption = new QLabel("Project tree", TreePanel);
    caption->setObjectName("TreeCaption");
    box->insertWidget(0, caption);
  }
  view->OnDropOutside = [this, view](QWidget* target, QPoint at, bool drop) {
    // Only the 3D view takes a node from outside the tree.
    if (!FCanvas3d || !target || (target != FCanvas3d && !FCanvas3d->isAncestorOf(target))) return false;
    const QPoint inCanvas = FCanvas3d->mapFrom(target, at);
    if (!drop) return Canvas3dDragOver(view);
    if (!Canvas3dDragOver(view)) return false;
    Canvas3dDragDrop(view, inCanvas.x(), inCanvas.y());
    return true;
  };
}

void THeightMapEditorForm::RebuildProjectTree() {
  if (FProjectTree) FProjectTree->RefreshHeightMaps();
}

void THeightMapEditorForm::RebuildWholeProjectTree() {
  if (FProjectTree) FProjectTree->Build();
}

void THeightMapEditorForm::RebuildMeshTreeNodes() {
  if (FProjectTree) FProjectTree->RefreshMeshes();
}

void THeightMapEditorForm::RebuildMarkerTreeNodes() {
  if (FProjectTree) FProjectTree->RefreshMarkers();
}

void THeightMapEditorForm::RebuildInsertTreeNodes() {
  if (FProjectTree) FProjectTree->RefreshInserts();
}

void THeightMapEditorForm::UpdateInsertTreeNode(TInsert* insert) {
  if (FProjectTree) FProjectTree->SelectInsertNode(insert);
}

bool THeightMapEditorForm::Canvas3dDragOver(QObject* source) {
  if (!FProjectTree || !source || source != HeightMapTreeView) return false;
  const TTreeViewNodeInfo* info = FProjectTree->SelectedInfo();
  return info && (info->GetNodeKind() == nkMesh || info->GetNodeKind() == nkMarker);
}

void THeightMapEditorForm::Canvas3dDragDrop(QObject* source, int x, int y) {
  if (!Canvas3dDragOver(source) || !FWorld) return;
  // A mesh node is taken by the drag but its drop does nothing; a marker is placed.
  TKorMarker* marker = FProjectTree->GetSelectedMarker();
  if (!marker) return;
  TKorMeshInsertInfo info;
  info.MeshObject = marker;
  // The marker stands on the main heightmap's ground where it is dropped, whichever layer is edited.
  TVector3d at = RemoveSceneOffset(ScreenToWorld(x, y));
  if (FTerrain) at.y = FTerrain->GetInsertGroundHeight(at);
  info.Matrix.Translate(at);
  info.Name = TSimpleString("Insert of ") + marker->GetName();
  TKorAddInsertForm dialog(this, *FUserDataTemplates, FWorld.get(), info);
  if (ExecModal(dialog) != TModalResult::OK) return;
  info.Parent = nullptr;
  AddMeshInsert(info, false);
}

void THeightMapEditorForm::InsertHeightMapLayer(THeightMapLayer* layer, int32_t index) {
  // The current layer stays the same layer when one comes back before it.
  THeightMapLayer* current = GetCurrentHeightMapLayer();
  FRecord->Layers.Insert(index, layer);
  if (current) FEditedLayerIndex = FRecord->Layers.IndexOf(current);
  RebuildProjectTree();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}
