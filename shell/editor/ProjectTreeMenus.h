#pragma once
// The context menus of the project tree's nodes, held together and never shown as a window. Each
// item forwards to one command of the tree, which acts on the selected node; the two menus whose
// items depend on the node (a heightmap layer's, an insert's) set them up each time they open.
#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class THeightMapEditorTree;
class THeightMapEditorForm;

class THMPopupMenuForm {
public:
  THMPopupMenuForm(THeightMapEditorTree& tree, THeightMapEditorForm& window);
  ~THMPopupMenuForm();
  THMPopupMenuForm(const THMPopupMenuForm&) = delete;
  THMPopupMenuForm& operator=(const THMPopupMenuForm&) = delete;

  QMenu* ProjectRootMenu = nullptr;
  QMenu* HeightMapsRootMenu = nullptr;
  QMenu* HeightMapMenu = nullptr;
  QMenu* TextureLayerMenu = nullptr;
  QMenu* ObjectsRootMenu = nullptr;
  QMenu* MarkersRootMenu = nullptr;
  QMenu* MarkerMenu = nullptr;
  QMenu* InsertsRootMenu = nullptr;
  QMenu* InsertMeshMenu = nullptr;
  QMenu* MeshMenu = nullptr;
  QMenu* MeshesRootMenu = nullptr;

  // Before the layer menu opens: what the selected layer allows.
  void HeightMapsRootMenuPopup();
  // Before the insert menu opens: "Toggle Show" reads "Hide" or "Show".
  void InsertMeshMenuPopup();

  // An item of a menu by its object name (the handler's name without "Click"), or none.
  static QAction* Item(QMenu* menu, const char* name);

private:
  QMenu* NewMenu(const char* name);
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (THeightMapEditorTree::*command)());
  void AddSeparator(QMenu* menu, bool enabled = true);

  THeightMapEditorTree& FTree;
  THeightMapEditorForm& FWindow;
  std::vector<std::unique_ptr<QMenu>> FMenus;
};
