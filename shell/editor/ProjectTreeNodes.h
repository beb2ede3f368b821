#pragma once
// The node infos of the project tree: one object per tree item that knows which document object
// the item stands for (a heightmap layer, a texture layer, a marker, an insert, or a branch), which
// kind of node it is, which context menu it offers and how to bring its branch up to date. Infos
// hold the document's objects by reference only; the document owns them.
//
// An info and its item point at each other. Deleting an item (a refresh of the layer or marker
// branches deletes every item below the branch) clears its info's pointer; an info that goes
// deletes its own item after clearing the item's pointer, so neither ever outlives the other.
// The inserts' branch keeps the items of the inserts that stay, so a world of many thousands of
// inserts costs a refresh what changed in it.
#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"

class QMenu;
class QString;
class THeightMapEditorTree;
class THeightMapLayer;
class THeightMapLayerList;
class TTextureLayer;
class TKorMarker;
class TKorvalenWorld;
class TInsert;
class TKorTerrain;
class TTreeViewNodeInfo;

enum TProjectNodeKind : int {
  nkProjectRoot = 1,
  nkHeightMapsRoot = 2,
  nkHeightMap = 3,
  nkTextureLayer = 4,
  nkMesh = 6,
  nkMarkersRoot = 7,
  nkMarker = 8,
  nkInsertsRoot = 9,
  nkInsert = 10,
  nkObjectsRoot = 11,
};

// The tree's items; the item type tells them from items of other origins.
class TProjectTreeItem : public QTreeWidgetItem {
public:
  static constexpr int ItemType = QTreeWidgetItem::UserType + 26;
  TProjectTreeItem() : QTreeWidgetItem(ItemType) {}
  ~TProjectTreeItem() override;
  TTreeViewNodeInfo* Info = nullptr;
};

// The info an item of the tree carries, or none.
TTreeViewNodeInfo* InfoOf(const QTreeWidgetItem* item);

class TTreeViewNodeInfo : public TSimpleList {
public:
  TTreeViewNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent);
  ~TTreeViewNodeInfo() override;

  virtual int GetNodeKind() const = 0;
  virtual QMenu* GetPopupMenu() const = 0;

  int32_t ChildCount() const { return Count(); }
  TTreeViewNodeInfo* Child(int32_t index) const { return static_cast<TTreeViewNodeInfo*>((*this)[index]); }
  TTreeViewNodeInfo* GetParent() const { return FParent; }
  THeightMapEditorTree* GetTree() const { return FTree; }
  QTreeWidgetItem* GetNode() const { return FNode; }
  bool IsExpanded() const { return FExpanded; }

  // Appends the child (made with this info as its parent).
  void AddChild(TTreeViewNodeInfo* child);
  // Sets the flag and opens (closes) this node, not its descendants.
  void Expand();
  void Collapse();
  // Takes the child out at once and deletes it with its item.
  void DeleteChildAt(int32_t index);
  // Leaves a hole in the list (packed after a walk) and deletes the child; its item only when asked.
  void DropChildAt(int32_t index, bool deleteNode);
  // The children from `first` on, `count` of them, become `wanted`: a child that is in both keeps
  // its item, which moves only when its place among the kept ones changed; a child only in
  // `wanted` is new (made with this info as its parent while its items were gathered, see
  // BeginChildNodes) and gets its item placed; a child only in the old run goes with its item.
  // A change of a few children touches only their items; a large one takes the items out and puts
  // them back in one step. The current item stays current while it stays in the tree.
  void ReplaceChildren(int32_t first, int32_t count, const std::vector<TTreeViewNodeInfo*>& wanted,
                       const std::vector<TTreeViewNodeInfo*>& gone);
  // The items of the children made by a refresh are gathered and put under this info's item in
  // one step, which the view takes far faster than one item at a time.
  void BeginChildNodes();
  void EndChildNodes();
  // The items gathered since BeginChildNodes are left out of the view, for ReplaceChildren.
  void ForgetChildNodes() { FGathered.reset(); }

protected:
  // Makes this info's item: the last child of the parent's item, or a top-level item for the root.
  void CreateNode(const QString& caption);
  // Deletes every item below this info's item; the infos below are left without items.
  void DeleteNodeChildren();
  // After a refresh walk: the expanded flag shown again.
  void ShowExpansion();

private:
  friend class TProjectTreeItem;
  friend class THeightMapEditorTree;
  void ReleaseNode();
  // The expanded flags of this info and those below it shown, once its item is in the view.
  void ShowExpansionTree();
  std::unique_ptr<QList<QTreeWidgetItem*>> FGathered;

  TTreeViewNodeInfo* FParent;
  THeightMapEditorTree* FTree;
  bool FExpanded = true;
  QTreeWidgetItem* FNode = nullptr;
};

class THeightMapNodeInfo;

// "Height maps": one child per heightmap layer of the project.
class THeightMapsRootNodeInfo : public TTreeViewNodeInfo {
public:
  THeightMapsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, const THeightMapLayerList& layers,
                          const THeightMapLayer* current);
  int GetNodeKind() const override { return nkHeightMapsRoot; }
  QMenu* GetPopupMenu() const override;
  void Refresh(const THeightMapLayerList& layers, const THeightMapLayer* current);
};

// A heightmap layer: its name, one child per texture layer; the current layer carries the mark.
class THeightMapNodeInfo : public TTreeViewNodeInfo {
public:
  THeightMapNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, THeightMapLayer* layer);
  int GetNodeKind() const override { return nkHeightMap; }
  QMenu* GetPopupMenu() const override;
  void Refresh();
  THeightMapLayer* GetLayer() const { return FLayer; }
  bool IsCurrent() const { return FCurrent; }
  void SetCurrent(bool current);

private:
  THeightMapLayer* FLayer;
  bool FCurrent = false;
};

// A texture layer: its name, one child per child texture layer when it has a child list.
class TTextureLayerNodeInfo : public TTreeViewNodeInfo {
public:
  TTextureLayerNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, TTextureLayer* layer,
                        THeightMapLayer* owner);
  int GetNodeKind() const override { return nkTextureLayer; }
  QMenu* GetPopupMenu() const override;
  void Refresh();
  TTextureLayer* GetTextureLayer() const { return FLayer; }
  THeightMapLayer* GetHeightMapLayer() const { return FOwner; }

private:
  TTextureLayer* FLayer;
  THeightMapLayer* FOwner;
};

// "Markers": one child per marker of the world.
class TMarkersRootNodeInfo : public TTreeViewNodeInfo {
public:
  TMarkersRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, const TKorvalenWorld* world);
  int GetNodeKind() const override { return nkMarkersRoot; }
  QMenu* GetPopupMenu() const override;
  void Refresh(const TKorvalenWorld* world);
};

class TMarkerNodeInfo : public TTreeViewNodeInfo {
public:
  TMarkerNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, TKorMarker* marker);
  int GetNodeKind() const override { return nkMarker; }
  QMenu* GetPopupMenu() const override;
  void Refresh();
  TKorMarker* GetMarker() const { return FMarker; }

private:
  TKorMarker* FMarker;
};

// "Objects": holds the markers branch (there is no branch of mesh objects).
class TObjectsRootNodeInfo : public TTreeViewNodeInfo {
public:
  TObjectsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, const TKorvalenWorld* world);
  int GetNodeKind() const override { return nkObjectsRoot; }
  QMenu* GetPopupMenu() const override;
  void RefreshMarkers(const TKorvalenWorld* world);
  // There are no mesh nodes: nothing to refresh.
  void RefreshMeshes() {}
  TMarkersRootNodeInfo* Markers() const { return FMarkers; }

private:
  TMarkersRootNodeInfo* FMarkers;
};

class TInsertNodeInfo;

// "Object Inserts": one child per top-level insert of the terrain.
class TInsertsRootNodeInfo : public TTreeViewNodeInfo {
public:
  TInsertsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, const TKorvalenWorld* world);
  int GetNodeKind() const override { return nkInsertsRoot; }
  QMenu* GetPopupMenu() const override;
  void Refresh(const TKorvalenWorld* world);
  // Opens the way to the insert's node and selects it; nothing when it has no node yet.
  void SelectInsert(TInsert* insert);
};

class TInsertNodeInfo : public TTreeViewNodeInfo {
public:
  // `terrain` tells the inserts it holds (children it no longer holds get no node).
  TInsertNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, TInsert* insert, const TKorTerrain* terrain);
  int GetNodeKind() const override { return nkInsert; }
  QMenu* GetPopupMenu() const override;
  // The caption and the children brought up to date; only the insert that this node stands for
  // is read (the world still holds it), never the insert of a child that may be gone.
  void Refresh(const TKorTerrain* terrain);
  TInsert* GetInsert() const { return FInsert; }

private:
  TInsert* FInsert;
  // The name the item shows, so a refresh compares names without making captions.
  TSimpleString FShownName;
};

// "Project": the three branches, in this order.
class THMProjectRootInfo : public TTreeViewNodeInfo {
public:
  THMProjectRootInfo(THeightMapEditorTree* tree, const THeightMapLayerList& layers, const THeightMapLayer* current,
                     const TKorvalenWorld* world);
  int GetNodeKind() const override { return nkProjectRoot; }
  QMenu* GetPopupMenu() const override;
  THeightMapsRootNodeInfo* HeightMaps() const { return FHeightMaps; }
  TObjectsRootNodeInfo* Objects() const { return FObjects; }
  TInsertsRootNodeInfo* Inserts() const { return FInserts; }

private:
  THeightMapsRootNodeInfo* FHeightMaps;
  TObjectsRootNodeInfo* FObjects;
  TInsertsRootNodeInfo* FInserts;
};

// True when candidate is info itself or one of info's ancestors.
bool IsNodeInfoAncestor(const TTreeViewNodeInfo* info, const TTreeViewNodeInfo* candidate);
