#include "shell/editor/ProjectTreeMenus.h"

#include <QAction>
#include <QMenu>

#include "objects/KorInsert.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ProjectTreeView.h"
#include "texture/HeightMapLayer.h"

THMPopupMenuForm::THMPopupMenuForm(THeightMapEditorTree& tree, THeightMapEditorForm& window)
    : FTree(tree), FWindow(window) {
  using T = THeightMapEditorTree;
  ProjectRootMenu = NewMenu("ProjectRootMenu");

  HeightMapsRootMenu = NewMenu("HeightMapsRootMenu");
  AddItem(HeightMapsRootMenu, "Add1", "Add Mask Layer", &T::AddMaskLayer);
  AddSeparator(HeightMapsRootMenu);
  for (const char* name : {"EditTextureSettingsAction", "CreateTextureAction"})
    if (QAction* action = window.Action(name)) HeightMapsRootMenu->addAction(action);

  HeightMapMenu = NewMenu("HeightMapMenu");
  AddItem(HeightMapMenu, "MakeCurrent1", "Make Current", &T::MakeLayerCurrent);
  AddSeparator(HeightMapMenu);
  AddItem(HeightMapMenu, "CreateMask1", "Create Mask", &T::CreateMaskFromLayer);
  AddItem(HeightMapMenu, "Erosion1", "Erosion...", &T::ErodeLayer);
  AddItem(HeightMapMenu, "Merge1", "Merge...", &T::MergeLayer);
  AddItem(HeightMapMenu, "Resize1", "Resize...", &T::ResizeLayer);
  AddItem(HeightMapMenu, "Copy1", "Copy", &T::CopyLayer);
  AddItem(HeightMapMenu, "Delete1", "Delete", &T::DeleteLayer);
  AddSeparator(HeightMapMenu);
  AddItem(HeightMapMenu, "Options1", "Options...", &T::EditLayerOptions);
  AddItem(HeightMapMenu, "ViewPaint1", "View Paint...", &T::ViewLayerPaint);
  QObject::connect(HeightMapMenu, &QMenu::aboutToShow, HeightMapMenu, [this] { HeightMapsRootMenuPopup(); });

  TextureLayerMenu = NewMenu("TextureLayerMenu");
  // The texture layer dialog is not part of the program yet.
  AddItem(TextureLayerMenu, "Edit1", "Edit...", &T::EditTextureLayer);

  ObjectsRootMenu = NewMenu("ObjectsRootMenu");
  for (const char* name : {"LoadObjectsAction", "SaveObjectsAction", "ClearObjectsAction"})
    if (QAction* action = window.Action(name)) ObjectsRootMenu->addAction(action);

  MarkersRootMenu = NewMenu("MarkersRootMenu");
  AddItem(MarkersRootMenu, "AddMarker1", "Add Marker", &T::AddMarker);

  MarkerMenu = NewMenu("MarkerMenu");
  AddItem(MarkerMenu, "Remove1", "Remove", &T::RemoveMarker);
  AddItem(MarkerMenu, "Properties2", "Properties...", &T::EditMarkerProperties);

  InsertsRootMenu = NewMenu("InsertsRootMenu");
  AddItem(InsertsRootMenu, "AddInsert", "Add Insert", &T::AddInsertClick);
  AddItem(InsertsRootMenu, "NewGroup", "Add Group", &T::AddGroup);
  AddItem(InsertsRootMenu, "AddMultipleInserts", "Add Multiple Inserts", &T::ScatterMeshes);
  AddSeparator(InsertsRootMenu, false);
  AddItem(InsertsRootMenu, "ShowAll1", "Show All", &T::ShowAllInserts);
  AddItem(InsertsRootMenu, "HideAll1", "Hide All", &T::HideAllInserts);

  InsertMeshMenu = NewMenu("InsertMeshMenu");
  AddItem(InsertMeshMenu, "AddChildInsert", "Add Insert", &T::AddChildInsert);
  AddItem(InsertMeshMenu, "NewGroup1", "Add Group", &T::AddChildGroup);
  AddItem(InsertMeshMenu, "AddMultipleInserts2", "Add Multiple Inserts", &T::ScatterChildMeshes);
  AddItem(InsertMeshMenu, "Copy2", "Copy", &T::CopyInsert);
  AddItem(InsertMeshMenu, "RemoveInsert", "Remove", &T::RemoveInsert);
  AddSeparator(InsertMeshMenu);
  AddItem(InsertMeshMenu, "ToggleSelect1", "Toggle Select", &T::ToggleInsertSelected);
  AddItem(InsertMeshMenu, "SelectChildren1", "Select Children", &T::ToggleChildrenSelected);
  AddSeparator(InsertMeshMenu);
  AddItem(InsertMeshMenu, "GotoInsert", "Goto insert", &T::LookAtInsert);
  AddItem(InsertMeshMenu, "ToggleShow", "Toggle Show", &T::ToggleInsertVisible);
  AddSeparator(InsertMeshMenu);
  AddItem(InsertMeshMenu, "Properties1", "Properties...", &T::EditInsertProperties);
  QObject::connect(InsertMeshMenu, &QMenu::aboutToShow, InsertMeshMenu, [this] { InsertMeshMenuPopup(); });

  // No node offers the mesh menus: the tree has no branch of mesh objects.
  MeshMenu = NewMenu("MeshMenu");
  AddItem(MeshMenu, "RemoveMesh", "Remove", &T::AddMesh)->setEnabled(false);
  AddItem(MeshMenu, "Properties3", "Properties...", &T::AddMesh)->setEnabled(false);
  MeshesRootMenu = NewMenu("MeshesRootMenu");
  AddItem(MeshesRootMenu, "AddMesh", "Add Mesh", &T::AddMesh);
}

THMPopupMenuForm::~THMPopupMenuForm() = default;

QMenu* THMPopupMenuForm::NewMenu(const char* name) {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName(name);
  FMenus.push_back(std::move(menu));
  return FMenus.back().get();
}

QAction* THMPopupMenuForm::AddItem(QMenu* menu, const char* name, const char* caption,
                                   void (THeightMapEditorTree::*command)()) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(name);
  QObject::connect(action, &QAction::triggered, menu, [this, command] { (FTree.*command)(); });
  return action;
}

void THMPopupMenuForm::AddSeparator(QMenu* menu, bool enabled) { menu->addSeparator()->setEnabled(enabled); }

QAction* THMPopupMenuForm::Item(QMenu* menu, const char* name) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions())
    if (action->objectName() == QLatin1String(name)) return action;
  return nullptr;
}

void THMPopupMenuForm::HeightMapsRootMenuPopup() {
  THeightMapLayer* layer = FTree.GetSelectedLayer();
  const bool canDelete = layer && FWindow.IndexOfHeightMapLayer(layer) > 0;
  const bool windowed = FWindow.IsWindowed();
  const bool current = layer && layer == FWindow.GetCurrentHeightMapLayer();
  Item(HeightMapMenu, "Delete1")->setEnabled(canDelete);
  Item(HeightMapMenu, "Merge1")->setEnabled(!windowed && current);
  Item(HeightMapMenu, "Resize1")->setEnabled(!windowed && current);
  Item(HeightMapMenu, "Erosion1")->setEnabled(true);
  Item(HeightMapMenu, "Options1")->setEnabled(canDelete);
  Item(HeightMapMenu, "ViewPaint1")->setEnabled(layer && layer->GetPaintBitmap());
}

void THMPopupMenuForm::InsertMeshMenuPopup() {
  QAction* toggle = Item(InsertMeshMenu, "ToggleShow");
  auto* insert = dynamic_cast<TKorInsert*>(FTree.GetSelectedInsert());
  toggle->setVisible(insert != nullptr);
  if (insert) toggle->setText(insert->Visible ? "Hide" : "Show");
}
