#pragma once
// The project tree: the tree view of the main window's "Project tree" panel and the binding that
// fills it from the open document and turns its events into document operations.
//
// THeightMapTreeView is the widget. Only heightmap-layer items can be renamed (F2, or a click on
// the selected item); a double click makes a layer current instead. Nodes are dragged with the
// left button: the view follows the press, the moves and the release itself, so a drag can only
// start on one of its own items, and it drops on its own items or hands the drop to the 3D view.
// Drops of other drags are refused.
//
// THeightMapEditorTree binds the widget's events (TTreeViewWrapper), builds the node infos once
// and refreshes one branch at a time when the main window asks.
#include <QIcon>
#include <QPoint>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class THeightMapEditorForm;
class THeightMapLayer;
class THMPopupMenuForm;
class THMProjectRootInfo;
class TTreeViewNodeInfo;
class TInsert;
class TKorMarker;
class TWorldObject;
class TTreeViewWrapper;

class THeightMapTreeView : public QTreeWidget {
public:
  explicit THeightMapTreeView(QWidget* parent = nullptr);
  ~THeightMapTreeView() override;

  void SetWrapper(TTreeViewWrapper* wrapper) { FWrapper = wrapper; }
  // Where a drag released outside the view goes: the widget under the release and the point in
  // it; true when it took the drop. Asked also while the drag moves (drop false) to show whether
  // it would be taken.
  std::function<bool(QWidget* target, QPoint at, bool drop)> OnDropOutside;
  bool IsDragging() const { return FDragging; }
  // The menu a context-menu request opens (set by a right click on a node).
  QMenu* PopupMenu = nullptr;

protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void EndDrag();

  TTreeViewWrapper* FWrapper = nullptr;
  // The node the left button went down on: the one a drag takes.
  QPersistentModelIndex FPressedIndex;
  QPoint FPressAt;
  bool FPressed = false;
  bool FDragging = false;
};

// Routes the view's events to handlers and owns the node infos.
class TTreeViewWrapper {
public:
  explicit TTreeViewWrapper(THeightMapTreeView* view);
  virtual ~TTreeViewWrapper();
  TTreeViewWrapper(const TTreeViewWrapper&) = delete;
  TTreeViewWrapper& operator=(const TTreeViewWrapper&) = delete;

  THeightMapTreeView* View() const { return FView; }
  THMProjectRootInfo* Root() const { return FRoot.get(); }

  virtual void Edited(QTreeWidgetItem*, const QString&) {}
  virtual void Change(QTreeWidgetItem* node);
  virtual void DblClick() {}
  virtual void Collapsed(QTreeWidgetItem* node);
  virtual void Expanded(QTreeWidgetItem* node);
  // A drag from `source` over the view point; whether a drop there would be taken.
  virtual bool DragOver(QObject*, QPoint) { return false; }
  virtual void DragDrop(QObject*, QPoint) {}

  // The view's popup menu becomes the node's (none without a node or info).
  void UpdatePopupMenu(QTreeWidgetItem* node);
  void NotifyChange();
  std::function<void(THeightMapTreeView*)> OnChange;

  TTreeViewNodeInfo* SelectedInfo() const;

protected:
  // Changes made by the program itself (building, refreshing) are not user edits and do not
  // repaint the view item by item.
  class TUpdate {
  public:
    explicit TUpdate(TTreeViewWrapper& wrapper);
    ~TUpdate();

  private:
    TTreeViewWrapper& FWrapper;
    bool FWasEnabled;
  };

  QPointer<THeightMapTreeView> FView;
  std::vector<QMetaObject::Connection> FConnections;
  bool FEventsEnabled = false;
  int FUpdating = 0;
  std::unique_ptr<THMProjectRootInfo> FRoot;
};

class THeightMapEditorTree : public TTreeViewWrapper {
public:
  THeightMapEditorTree(THeightMapEditorForm& window, THeightMapTreeView* view);
  ~THeightMapEditorTree() override;

  THMPopupMenuForm& Menus() const { return *FMenus; }
  THeightMapEditorForm& Window() const { return FWindow; }
  // The picture beside the current layer.
  const QIcon& CurrentMark() const { return FCurrentMark; }

  void Build();
  void RefreshHeightMaps();
  void RefreshMeshes();
  void RefreshMarkers();
  void RefreshInserts();
  void SelectInsertNode(TInsert* insert);

  THeightMapLayer* GetSelectedLayer() const;
  TInsert* GetSelectedInsert() const;
  TKorMarker* GetSelectedMarker() const;
  // Whether the world's terrain still holds the insert.
  bool HoldsInsert(const TInsert* insert) const;
  TWorldObject* GetSelectedMesh() const { return nullptr; }

  void Edited(QTreeWidgetItem* node, const QString& text) override;
  void DblClick() override;
  bool DragOver(QObject* source, QPoint at) override;
  void DragDrop(QObject* source, QPoint at) override;

  // The tree read back as text, one line per item, two spaces of indent per level: the caption,
  // the kind in brackets, "+" for an open item with children, "-" for a closed one, and "*" for
  // the current layer.
  std::string Dump() const;

  // Commands of the menus (and the double click), on the selected node.
  void MakeLayerCurrent();
  void CreateMaskFromLayer();
  void AddMaskLayer();
  void CopyLayer();
  void ErodeLayer();
  void MergeLayer();
  void ResizeLayer();
  void DeleteLayer();
  void EditLayerOptions();
  void ViewLayerPaint();
  void EditTextureLayer();
  void AddInsertClick();
  void AddChildInsert();
  void AddGroup();
  void AddChildGroup();
  void ScatterMeshes();
  void ScatterChildMeshes();
  void CopyInsert();
  void RemoveInsert();
  void ToggleInsertSelected();
  void ToggleChildrenSelected();
  void LookAtInsert();
  void ToggleInsertVisible();
  void ShowAllInserts();
  void HideAllInserts();
  void EditInsertProperties();
  void AddMarker();
  void RemoveMarker();
  void EditMarkerProperties();
  void AddMesh() {}

private:
  THeightMapEditorForm& FWindow;
  std::unique_ptr<THMPopupMenuForm> FMenus;
  QIcon FCurrentMark;
};
