#include "shell/editor/ProjectTreeNodes.h"

#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/ProjectTreeMenus.h"
#include "shell/editor/ProjectTreeView.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

namespace {

QString Caption(const TSimpleString& name) { return QString::fromUtf8(name.c_str()); }

// The document's list of a branch as a refresh walks it: each object can be taken out once, and
// what is left is appended as new children in the list's order.
template <class T>
class TWorkList {
public:
  void Add(T* item) {
    FIndex.emplace(item, FItems.size());
    FItems.push_back(item);
  }
  bool Take(const void* item) {
    auto it = FIndex.find(item);
    if (it == FIndex.end() || !FItems[it->second]) return false;
    FItems[it->second] = nullptr;
    return true;
  }
  template <class F>
  void ForLeft(F&& f) const {
    for (T* item : FItems)
      if (item) f(item);
  }

private:
  std::vector<T*> FItems;
  std::unordered_map<const void*, size_t> FIndex;
};

// The insert nodes under `info` made to follow `order` (the world's order): a node whose insert
// is still in `order` keeps its node and item, a new insert gets a new node, and the rest go. Only
// the run between the children that already match at the front and at the back is looked at
// closely, so deleting or undoing one insert among thousands costs little more than a walk; the
// kept nodes then refresh their own children.
void ArrangeInsertChildren(TTreeViewNodeInfo& info, const std::vector<TInsert*>& order, const TKorTerrain* terrain) {
  const auto insertAt = [&](int32_t i) { return static_cast<TInsertNodeInfo*>(info.Child(i))->GetInsert(); };
  const int32_t had = info.ChildCount();
  const auto wants = static_cast<int32_t>(order.size());
  int32_t head = 0;
  while (head < had && head < wants && insertAt(head) == order[size_t(head)]) ++head;
  int32_t tail = 0;
  while (tail < had - head && tail < wants - head && insertAt(had - 1 - tail) == order[size_t(wants - 1 - tail)])
    ++tail;
  if (head < had - tail || head < wants - tail) {
    // A child's insert is compared, never read: an insert that left the world may be gone.
    std::unordered_map<const TInsert*, int32_t> wantedAt;
    wantedAt.reserve(size_t(wants - tail - head));
    for (int32_t k = head; k < wants - tail; ++k) wantedAt.emplace(order[size_t(k)], k - head);
    std::vector<TTreeViewNodeInfo*> wanted(size_t(wants - tail - head), nullptr);
    std::vector<TTreeViewNodeInfo*> gone;
    for (int32_t i = head; i < had - tail; ++i) {
      auto found = wantedAt.find(insertAt(i));
      if (found == wantedAt.end() || wanted[size_t(found->second)])
        gone.push_back(info.Child(i));
      else
        wanted[size_t(found->second)] = info.Child(i);
    }
    std::vector<bool> made(wanted.size(), false);
    info.BeginChildNodes();
    for (size_t k = 0; k < wanted.size(); ++k)
      if (!wanted[k]) {
        wanted[k] = new TInsertNodeInfo(info.GetTree(), &info, order[size_t(head) + k], terrain);
        made[k] = true;
      }
    info.ForgetChildNodes();
    info.ReplaceChildren(head, had - tail - head, wanted, gone);
    // The kept nodes of the run refresh below; the new ones were made up to date.
    for (size_t k = 0; k < wanted.size(); ++k)
      if (!made[k]) static_cast<TInsertNodeInfo*>(wanted[k])->Refresh(terrain);
    for (int32_t i = 0; i < head; ++i) static_cast<TInsertNodeInfo*>(info.Child(i))->Refresh(terrain);
    for (int32_t i = wants - tail; i < wants; ++i) static_cast<TInsertNodeInfo*>(info.Child(i))->Refresh(terrain);
    return;
  }
  for (int32_t i = 0; i < info.ChildCount(); ++i) static_cast<TInsertNodeInfo*>(info.Child(i))->Refresh(terrain);
}

// Marks the entries of the longest strictly rising run (not necessarily adjacent) of `values`.
std::vector<bool> LongestRising(const std::vector<int32_t>& values) {
  std::vector<bool> marks(values.size(), false);
  // tails[l]: the index of the smallest last value of a rising run of length l + 1.
  std::vector<size_t> tails;
  std::vector<ptrdiff_t> before(values.size(), -1);
  for (size_t i = 0; i < values.size(); ++i) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                     [&](size_t t, int32_t v) { return values[t] < v; });
    if (at != tails.begin()) before[i] = ptrdiff_t(*(at - 1));
    if (at == tails.end())
      tails.push_back(i);
    else
      *at = i;
  }
  for (ptrdiff_t i = tails.empty() ? -1 : ptrdiff_t(tails.back()); i >= 0; i = before[size_t(i)]) marks[size_t(i)] = true;
  return marks;
}

const TKorTerrain* TerrainOf(const TKorvalenWorld* world) {
  return world ? dynamic_cast<const TKorTerrain*>(world->GetTerrain()) : nullptr;
}

// Only group and mesh inserts get nodes when an insert's node is first made.
bool IsEditorInsert(const TInsert* insert) {
  const uint8_t id = insert->GetClassId();
  return id == ClassIdKorInsert || id == ClassIdKorMeshInsert;
}

}  // namespace

// --- Items ---------------------------------------------------------------------------------------

TProjectTreeItem::~TProjectTreeItem() {
  if (Info) Info->FNode = nullptr;
}

TTreeViewNodeInfo* InfoOf(const QTreeWidgetItem* item) {
  return item && item->type() == TProjectTreeItem::ItemType ? static_cast<const TProjectTreeItem*>(item)->Info
                                                            : nullptr;
}

// --- Base ----------------------------------------------------------------------------------------

TTreeViewNodeInfo::TTreeViewNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent)
    : FParent(parent), FTree(tree) {}

TTreeViewNodeInfo::~TTreeViewNodeInfo() {
  // The items below go in one pass first, so the children need not take theirs out one by one.
  DeleteNodeChildren();
  for (int32_t i = 0; i < Count(); ++i) delete Child(i);
  Clear();
  ReleaseNode();
}

void TTreeViewNodeInfo::ReleaseNode() {
  if (!FNode) return;
  QTreeWidgetItem* node = FNode;
  static_cast<TProjectTreeItem*>(node)->Info = nullptr;
  FNode = nullptr;
  delete node;
}

void TTreeViewNodeInfo::AddChild(TTreeViewNodeInfo* child) {
  Add(child);
  child->FParent = this;
}

void TTreeViewNodeInfo::Expand() {
  FExpanded = true;
  if (FNode) FNode->setExpanded(true);
}

void TTreeViewNodeInfo::Collapse() {
  FExpanded = false;
  if (FNode) FNode->setExpanded(false);
}

void TTreeViewNodeInfo::DeleteChildAt(int32_t index) {
  TTreeViewNodeInfo* child = Child(index);
  RemoveAt(index);
  child->FParent = nullptr;
  child->ReleaseNode();
  delete child;
}

void TTreeViewNodeInfo::DropChildAt(int32_t index, bool deleteNode) {
  TTreeViewNodeInfo* child = Child(index);
  (*this)[index] = nullptr;
  child->FParent = nullptr;
  if (deleteNode) {
    child->ReleaseNode();
  } else if (child->FNode) {
    // The item stays in the view without an info.
    static_cast<TProjectTreeItem*>(child->FNode)->Info = nullptr;
    child->FNode = nullptr;
  }
  delete child;
}

void TTreeViewNodeInfo::CreateNode(const QString& caption) {
  auto* item = new TProjectTreeItem();
  item->setText(0, caption);
  item->Info = this;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (GetNodeKind() == nkHeightMap) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  FNode = item;
  if (FParent && FParent->FGathered)
    FParent->FGathered->push_back(item);
  else if (FParent && FParent->FNode)
    FParent->FNode->addChild(item);
  else if (!FParent)
    FTree->View()->addTopLevelItem(item);
}

void TTreeViewNodeInfo::DeleteNodeChildren() {
  if (!FNode || FNode->childCount() == 0) return;
  const QList<QTreeWidgetItem*> children = FNode->takeChildren();
  qDeleteAll(children);
}

void TTreeViewNodeInfo::ShowExpansion() {
  if (FNode && FExpanded) FNode->setExpanded(true);
}

void TTreeViewNodeInfo::ReplaceChildren(int32_t first, int32_t count, const std::vector<TTreeViewNodeInfo*>& wanted,
                                        const std::vector<TTreeViewNodeInfo*>& gone) {
  // The kept children in their old order, each with its place in `wanted`; those on the longest
  // run already in the new order stay where they are, the others move.
  std::unordered_map<const TTreeViewNodeInfo*, int32_t> wantedAt;
  wantedAt.reserve(wanted.size());
  for (size_t k = 0; k < wanted.size(); ++k) wantedAt.emplace(wanted[k], int32_t(k));
  std::vector<int32_t> keptAt;
  for (int32_t i = first; i < first + count; ++i)
    if (auto found = wantedAt.find(Child(i)); found != wantedAt.end()) keptAt.push_back(found->second);
  const std::vector<bool> stays = LongestRising(keptAt);
  std::unordered_set<const TTreeViewNodeInfo*> staying;
  for (size_t j = 0; j < keptAt.size(); ++j)
    if (stays[j]) staying.insert(wanted[size_t(keptAt[size_t(j)])]);
  const size_t moves = (keptAt.size() - staying.size()) + (wanted.size() - keptAt.size()) + gone.size();

  // The list of infos: the run swapped for the wanted ones.
  std::vector<TTreeViewNodeInfo*> children;
  children.reserve(size_t(Count()) - size_t(count) + wanted.size());
  for (int32_t i = 0; i < first; ++i) children.push_back(Child(i));
  children.insert(children.end(), wanted.begin(), wanted.end());
  for (int32_t i = first + count; i < Count(); ++i) children.push_back(Child(i));
  TSimpleList::Clear();
  for (TTreeViewNodeInfo* child : children) AddChild(child);

  if (!FNode) {
    for (TTreeViewNodeInfo* child : gone) {
      child->FParent = nullptr;
      delete child;
    }
    return;
  }
  QTreeWidget* view = FNode->treeWidget();
  QTreeWidgetItem* current = view ? view->currentItem() : nullptr;
  // The child of this info whose item holds the current item, if any.
  const TTreeViewNodeInfo* holdsCurrent = nullptr;
  for (QTreeWidgetItem* at = current; at; at = at->parent())
    if (at->parent() == FNode) holdsCurrent = InfoOf(at);
  const auto dropGone = [&] {
    for (TTreeViewNodeInfo* child : gone) {
      if (child == holdsCurrent) current = nullptr;
      child->FParent = nullptr;
      delete child;
    }
  };

  // A few moves cost a shift of the sibling items each; beyond that one pass over them is cheaper.
  constexpr size_t kFewMoves = 64;
  if (moves <= kFewMoves) {
    dropGone();
    std::vector<TTreeViewNodeInfo*> placed;
    for (TTreeViewNodeInfo* child : wanted)
      if (!staying.count(child)) {
        if (child->FNode->parent() == FNode) FNode->removeChild(child->FNode);
        placed.push_back(child);
      }
    // What is left in the run is in the new order; the moved and new items go into their gaps.
    for (size_t k = 0; k < wanted.size(); ++k) {
      const int index = first + int(k);
      if (FNode->child(index) != wanted[k]->FNode) FNode->insertChild(index, wanted[k]->FNode);
    }
    for (TTreeViewNodeInfo* child : placed) child->ShowExpansionTree();
  } else {
    // Out of the view at once; the gone ones are deleted there, the kept ones come back.
    FNode->takeChildren();
    dropGone();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(Count()));
    for (int32_t i = 0; i < Count(); ++i) items.push_back(Child(i)->FNode);
    FNode->addChildren(items);
    // Items out of the view lost their open state; they show it again.
    for (int32_t i = 0; i < Count(); ++i) Child(i)->ShowExpansionTree();
  }
  // An item taken out and put back is no longer current in the view; the user's choice stays.
  if (current && view && view->currentItem() != current) view->setCurrentItem(current);
  ShowExpansion();
}

void TTreeViewNodeInfo::BeginChildNodes() {
  if (FGathered || !FNode) return;
  FGathered = std::make_unique<QList<QTreeWidgetItem*>>();
}

void TTreeViewNodeInfo::EndChildNodes() {
  if (!FGathered) return;
  const std::unique_ptr<QList<QTreeWidgetItem*>> gathered = std::move(FGathered);
  if (gathered->isEmpty()) return;
  FNode->addChildren(*gathered);
  // Items that were not in the view could not open; they do now.
  for (int32_t i = 0; i < Count(); ++i)
    if (TTreeViewNodeInfo* child = Child(i)) child->ShowExpansionTree();
}

void TTreeViewNodeInfo::ShowExpansionTree() {
  if (!FNode || FNode->childCount() == 0) return;
  if (FExpanded) FNode->setExpanded(true);
  for (int32_t i = 0; i < Count(); ++i)
    if (TTreeViewNodeInfo* child = Child(i)) child->ShowExpansionTree();
}

bool IsNodeInfoAncestor(const TTreeViewNodeInfo* info, const TTreeViewNodeInfo* candidate) {
  for (const TTreeViewNodeInfo* at = info; at; at = at->GetParent())
    if (at == candidate) return true;
  return false;
}

// --- Project -------------------------------------------------------------------------------------

THMProjectRootInfo::THMProjectRootInfo(THeightMapEditorTree* tree, const THeightMapLayerList& layers,
                                       const THeightMapLayer* current, const TKorvalenWorld* world)
    : TTreeViewNodeInfo(tree, nullptr) {
  CreateNode("Project");
  FHeightMaps = new THeightMapsRootNodeInfo(tree, this, layers, current);
  AddChild(FHeightMaps);
  FObjects = new TObjectsRootNodeInfo(tree, this, world);
  AddChild(FObjects);
  FInserts = new TInsertsRootNodeInfo(tree, this, world);
  AddChild(FInserts);
  Expand();
}

QMenu* THMProjectRootInfo::GetPopupMenu() const { return GetTree()->Menus().ProjectRootMenu; }

// --- Height maps ---------------------------------------------------------------------------------

THeightMapsRootNodeInfo::THeightMapsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent,
                                                 const THeightMapLayerList& layers, const THeightMapLayer* current)
    : TTreeViewNodeInfo(tree, parent) {
  CreateNode("Height maps");
  for (int32_t i = 0; i < layers.Count(); ++i) {
    auto* child = new THeightMapNodeInfo(tree, this, layers.GetLayer(i));
    AddChild(child);
    child->SetCurrent(layers.GetLayer(i) == current);
  }
  Expand();
}

QMenu* THeightMapsRootNodeInfo::GetPopupMenu() const { return GetTree()->Menus().HeightMapsRootMenu; }

void THeightMapsRootNodeInfo::Refresh(const THeightMapLayerList& layers, const THeightMapLayer* current) {
  TWorkList<THeightMapLayer> work;
  for (int32_t i = 0; i < layers.Count(); ++i) work.Add(layers.GetLayer(i));
  DeleteNodeChildren();
  BeginChildNodes();
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<THeightMapNodeInfo*>(Child(i));
    if (!work.Take(child->GetLayer())) {
      DeleteChildAt(i);
      --i;
      continue;
    }
    child->Refresh();
  }
  Pack();
  work.ForLeft([&](THeightMapLayer* layer) { AddChild(new THeightMapNodeInfo(GetTree(), this, layer)); });
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<THeightMapNodeInfo*>(Child(i));
    child->SetCurrent(child->GetLayer() == current);
  }
  EndChildNodes();
  ShowExpansion();
}

THeightMapNodeInfo::THeightMapNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, THeightMapLayer* layer)
    : TTreeViewNodeInfo(tree, parent), FLayer(layer) {
  CreateNode(Caption(layer->Name));
  for (int32_t i = 0; i < layer->TextureLayers.Count(); ++i)
    AddChild(new TTextureLayerNodeInfo(tree, this, layer->TextureLayers.GetLayer(i), layer));
  Collapse();
}

QMenu* THeightMapNodeInfo::GetPopupMenu() const { return GetTree()->Menus().HeightMapMenu; }

void THeightMapNodeInfo::SetCurrent(bool current) {
  FCurrent = current;
  if (!GetNode()) return;
  // The state picture: 1 marks the current layer, -1 none.
  GetNode()->setData(0, Qt::UserRole, current ? 1 : -1);
  GetNode()->setIcon(0, current ? GetTree()->CurrentMark() : QIcon());
}

namespace {
// The node's texture layer children made to match the list: an info whose layer left the list
// goes (its item with the node's items), the others refresh in place, and each layer without an
// info gets a new one at the end.
void MatchTextureLayerChildren(TTreeViewNodeInfo& node, const TTextureLayerList& layers, THeightMapLayer* owner) {
  TWorkList<TTextureLayer> work;
  for (int32_t i = 0; i < layers.Count(); ++i) work.Add(layers.GetLayer(i));
  for (int32_t i = 0; i < node.ChildCount(); ++i) {
    auto* child = static_cast<TTextureLayerNodeInfo*>(node.Child(i));
    if (!work.Take(child->GetTextureLayer())) {
      node.DropChildAt(i, false);
      continue;
    }
    child->Refresh();
  }
  node.Pack();
  work.ForLeft(
      [&](TTextureLayer* layer) { node.AddChild(new TTextureLayerNodeInfo(node.GetTree(), &node, layer, owner)); });
}
}  // namespace

void THeightMapNodeInfo::Refresh() {
  if (!GetNode()) CreateNode(Caption(FLayer->Name));
  DeleteNodeChildren();
  BeginChildNodes();
  MatchTextureLayerChildren(*this, FLayer->TextureLayers, FLayer);
  EndChildNodes();
  ShowExpansion();
}

TTextureLayerNodeInfo::TTextureLayerNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent,
                                             TTextureLayer* layer, THeightMapLayer* owner)
    : TTreeViewNodeInfo(tree, parent), FLayer(layer), FOwner(owner) {
  CreateNode(Caption(layer->Name));
  if (layer->Children)
    for (int32_t i = 0; i < layer->Children->Count(); ++i)
      AddChild(new TTextureLayerNodeInfo(tree, this, layer->Children->GetLayer(i), owner));
}

QMenu* TTextureLayerNodeInfo::GetPopupMenu() const { return GetTree()->Menus().TextureLayerMenu; }

void TTextureLayerNodeInfo::Refresh() {
  if (!GetNode())
    CreateNode(Caption(FLayer->Name));
  else
    GetNode()->setText(0, Caption(FLayer->Name));
  DeleteNodeChildren();
  if (!FLayer->Children) {
    // Without a child list there is nothing to show; infos of children it once had go too, so
    // that none keeps a layer that may be gone.
    for (int32_t i = Count() - 1; i >= 0; --i) DeleteChildAt(i);
    return;
  }
  BeginChildNodes();
  MatchTextureLayerChildren(*this, *FLayer->Children, FOwner);
  EndChildNodes();
  ShowExpansion();
}

// --- Objects and markers -------------------------------------------------------------------------

TObjectsRootNodeInfo::TObjectsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent,
                                           const TKorvalenWorld* world)
    : TTreeViewNodeInfo(tree, parent) {
  CreateNode("Objects");
  FMarkers = new TMarkersRootNodeInfo(tree, this, world);
  AddChild(FMarkers);
  Expand();
}

QMenu* TObjectsRootNodeInfo::GetPopupMenu() const { return GetTree()->Menus().ObjectsRootMenu; }

void TObjectsRootNodeInfo::RefreshMarkers(const TKorvalenWorld* world) { FMarkers->Refresh(world); }

TMarkersRootNodeInfo::TMarkersRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent,
                                           const TKorvalenWorld* world)
    : TTreeViewNodeInfo(tree, parent) {
  CreateNode("Markers");
  if (world)
    for (int32_t i = 0; i < world->GetMarkerCount(); ++i) AddChild(new TMarkerNodeInfo(tree, this, world->GetMarker(i)));
  Expand();
}

QMenu* TMarkersRootNodeInfo::GetPopupMenu() const { return GetTree()->Menus().MarkersRootMenu; }

void TMarkersRootNodeInfo::Refresh(const TKorvalenWorld* world) {
  TWorkList<TKorMarker> work;
  if (world)
    for (int32_t i = 0; i < world->GetMarkerCount(); ++i) work.Add(world->GetMarker(i));
  DeleteNodeChildren();
  BeginChildNodes();
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<TMarkerNodeInfo*>(Child(i));
    if (!work.Take(child->GetMarker())) {
      DropChildAt(i, false);
      continue;
    }
    child->Refresh();
  }
  Pack();
  work.ForLeft([&](TKorMarker* marker) { AddChild(new TMarkerNodeInfo(GetTree(), this, marker)); });
  EndChildNodes();
  ShowExpansion();
}

TMarkerNodeInfo::TMarkerNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, TKorMarker* marker)
    : TTreeViewNodeInfo(tree, parent), FMarker(marker) {
  CreateNode(Caption(marker->GetName()));
}

QMenu* TMarkerNodeInfo::GetPopupMenu() const { return GetTree()->Menus().MarkerMenu; }

void TMarkerNodeInfo::Refresh() {
  if (!GetNode()) CreateNode(Caption(FMarker->GetName()));
}

// --- Inserts -------------------------------------------------------------------------------------

TInsertsRootNodeInfo::TInsertsRootNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent,
                                           const TKorvalenWorld* world)
    : TTreeViewNodeInfo(tree, parent) {
  CreateNode("Object Inserts");
  if (const TKorTerrain* terrain = TerrainOf(world)) {
    BeginChildNodes();
    for (int32_t i = 0; i < terrain->GetInsertCount(); ++i)
      if (TInsert* insert = terrain->GetInsert(i); !insert->GetParent())
        AddChild(new TInsertNodeInfo(tree, this, insert, terrain));
    EndChildNodes();
  }
  Expand();
}

QMenu* TInsertsRootNodeInfo::GetPopupMenu() const { return GetTree()->Menus().InsertsRootMenu; }

void TInsertsRootNodeInfo::Refresh(const TKorvalenWorld* world) {
  const TKorTerrain* terrain = TerrainOf(world);
  std::vector<TInsert*> order;
  if (terrain) {
    order.reserve(size_t(terrain->GetInsertCount()));
    for (int32_t i = 0; i < terrain->GetInsertCount(); ++i)
      if (TInsert* insert = terrain->GetInsert(i); !insert->GetParent()) order.push_back(insert);
  }
  ArrangeInsertChildren(*this, order, terrain);
}

void TInsertsRootNodeInfo::SelectInsert(TInsert* insert) {
  if (!insert) return;
  TSimpleList path;
  insert->GetAncestors(path);
  path.Add(insert);
  TTreeViewNodeInfo* at = this;
  for (int32_t step = 0; step < path.Count(); ++step) {
    TTreeViewNodeInfo* next = nullptr;
    for (int32_t i = 0; i < at->ChildCount() && !next; ++i)
      if (static_cast<TInsertNodeInfo*>(at->Child(i))->GetInsert() == path[step]) next = at->Child(i);
    if (!next) return;
    at->Expand();
    at = next;
  }
  if (at->GetNode()) GetTree()->View()->setCurrentItem(at->GetNode());
}

TInsertNodeInfo::TInsertNodeInfo(THeightMapEditorTree* tree, TTreeViewNodeInfo* parent, TInsert* insert,
                                 const TKorTerrain* terrain)
    : TTreeViewNodeInfo(tree, parent), FInsert(insert), FShownName(insert->GetName()) {
  CreateNode(Caption(FShownName));
  for (int32_t i = 0; i < insert->GetChildCount(); ++i)
    if (TInsert* child = insert->GetChild(i); terrain && terrain->HoldsInsert(child) && IsEditorInsert(child))
      AddChild(new TInsertNodeInfo(tree, this, child, terrain));
}

QMenu* TInsertNodeInfo::GetPopupMenu() const { return GetTree()->Menus().InsertMeshMenu; }

void TInsertNodeInfo::Refresh(const TKorTerrain* terrain) {
  if (FInsert->GetName() != FShownName) {
    FShownName = FInsert->GetName();
    if (GetNode()) GetNode()->setText(0, Caption(FShownName));
  }
  if (FInsert->GetChildCount() == 0 && ChildCount() == 0) return;
  std::vector<TInsert*> order;
  for (int32_t i = 0; i < FInsert->GetChildCount(); ++i)
    if (TInsert* child = FInsert->GetChild(i); terrain && terrain->HoldsInsert(child)) order.push_back(child);
  ArrangeInsertChildren(*this, order, terrain);
}
