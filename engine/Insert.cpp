#include "engine/Insert.h"

#include <GL/gl.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/PlaceableObject.h"
#include "engine/SphereTree.h"
#include "engine/World.h"
#include "foundation/Streams.h"

namespace {

// The fewest bytes a child insert takes in a record: kind, class id, the world-object record
// with an empty name, version, transform, has-object, position and child count.
const int64_t MinimumChildBytes = 4 + 4 + (4 + 4) + 4 + (4 + 2 * (4 + 4 + 64)) + 4 + 12 + 4;

// Deletes an insert with everything below it (inserts that no list owns yet).
void DeleteSubtree(TInsert* insert) {
  TSimpleList descendants;
  insert->GetDescendants(descendants);
  for (int32_t i = descendants.Count() - 1; i >= 0; --i) delete static_cast<TInsert*>(descendants[i]);
  delete insert;
}

// Searched from the back: children mostly leave in the order opposite to the one they came in,
// and a parent may hold a scatter of many thousands.
void RemoveFromBack(TSimpleList& list, const void* item) {
  for (int32_t i = list.Count() - 1; i >= 0; --i)
    if (list[i] == item) {
      list.RemoveAt(i);
      return;
    }
}

}  // namespace

TInsert::TInsert(TWorld* world, TWorldObject* object) : TWorldObject(world, WorldObjectKindInsert), FObject(object) {}

TInsert::TInsert(TWorld* world, const TInsert& source)
    : TWorldObject(world, source),
      FObject(source.FObject),
      FWorldValid(source.FWorldValid),
      FWorldTransform(source.FWorldTransform),
      FLocal(source.FLocal),
      FPosition(source.FPosition),
      FCollision(source.FCollision) {
  SetParent(source.FParent);
}

TInsert::~TInsert() {
  if (FList) FList->Remove(this, false);
  if (FNode && FNode->Tree) FNode->Tree->RemoveSphere(FNode);
  // Each child becomes a root at the place it had in the world.
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    TInsert* child = GetChild(i);
    TTransform world = child->GetWorldTransform();
    child->FParent = nullptr;
    child->FLocal = world;
    child->FPosition = world.GetMatrix().GetTranslation();
  }
  if (FParent) RemoveFromBack(FParent->FChildren, this);
}

void TInsert::SetName(const TSimpleString& name) {
  if (!FList) {
    TWorldObject::SetName(name);
    return;
  }
  if (name == GetName()) return;
  TInsertList* list = FList;
  list->UnindexName(this);
  TWorldObject::SetName(name);
  list->IndexName(this);
}

void TInsert::SetParent(TInsert* parent) {
  if (FParent) RemoveFromBack(FParent->FChildren, this);
  FParent = parent;
  if (FParent) FParent->FChildren.Add(this);
  MarkWorldStale();
}

void TInsert::SetParentAt(TInsert* parent, int32_t childIndex) {
  if (FParent) RemoveFromBack(FParent->FChildren, this);
  FParent = parent;
  if (FParent) {
    if (childIndex >= 0 && childIndex < FParent->FChildren.Count())
      FParent->FChildren.Insert(childIndex, this);
    else
      FParent->FChildren.Add(this);
  }
  MarkWorldStale();
}

void TInsert::MarkWorldStale() {
  FWorldValid = false;
  for (int32_t i = 0; i < FChildren.Count(); ++i) GetChild(i)->MarkWorldStale();
}

void TInsert::GetAncestors(TSimpleList& list) const {
  for (TInsert* p = FParent; p; p = p->FParent) list.Insert(0, p);
}

bool TInsert::IsDescendantOf(const TInsert* insert) const {
  for (TInsert* p = FParent; p; p = p->FParent)
    if (p == insert) return true;
  return false;
}

void TInsert::GetDescendants(TSimpleList& list) const {
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    TInsert* child = GetChild(i);
    list.Add(child);
    child->GetDescendants(list);
  }
}

void TInsert::CloneChildrenTo(TInsert* newParent) const {
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    TInsert* child = GetChild(i);
    std::unique_ptr<TInsert> copy = child->Clone();
    if (GetWorld()) GetWorld()->MakeUniqueInsertName(copy.get());
    copy->SetParent(newParent);
    // From here the copy belongs to the tree under the new parent.
    TInsert* placed = copy.release();
    child->CloneChildrenTo(placed);
  }
}

const TTransform& TInsert::GetWorldTransform() {
  if (!FWorldValid) {
    if (!FParent) {
      FWorldTransform = FLocal;
    } else {
      TMatrix m = FLocal.GetMatrix();
      m.Multiply(FParent->GetWorldTransform().GetMatrix());
      FWorldTransform = TTransform(m);
    }
    FWorldValid = true;
  }
  return FWorldTransform;
}

TBoundingBox TInsert::GetWorldBoundingBox() { return GetBoundingBox().Transform(GetWorldTransform().GetMatrix()); }

TVector3d TInsert::GetWorldPosition() {
  if (!FParent) return FPosition;
  TVector3d out;
  FParent->GetWorldTransform().GetMatrix().TransformPoint(FPosition, out);
  return out;
}

void TInsert::SetLocalMatrix(const TMatrix& matrix) {
  FLocal = TTransform(matrix);
  FPosition = matrix.GetTranslation();
  MarkWorldStale();
}

void TInsert::RestoreLocal(const TTransform& local, const TVector3d& position) {
  FLocal = local;
  FPosition = position;
  MarkWorldStale();
}

void TInsert::ApplyMatrix(const TMatrix& matrix) {
  TMatrix m = FLocal.GetMatrix();
  m.Multiply(matrix);
  FLocal = TTransform(m);
  FPosition = m.GetTranslation();
  MarkWorldStale();
}

TBoundingBox TInsert::GetBoundingBox() { return TBoundingBox(); }

TBoundingBox TInsert::PlacedObjectBox() const {
  auto* placed = dynamic_cast<TPlaceableObject*>(FObject);
  return placed ? placed->GetBoundingBox() : TBoundingBox();
}

TBoundingSphere TInsert::PlacedObjectSphere() {
  auto* placed = dynamic_cast<TPlaceableObject*>(FObject);
  if (!placed) return TBoundingSphere();
  TBoundingSphere local = placed->GetBoundingSphere();
  if (!local.Valid) return TBoundingSphere();
  const TMatrix& world = GetWorldTransform().GetMatrix();
  TVector3d centre;
  world.TransformPoint(local.Centre, centre);
  return TBoundingSphere(centre, local.Radius * world.UniformScale());
}

TBoundingSphere TInsert::GetBoundingSphere() { return TBoundingSphere(TVector3d(0, 0, 0), 10.0f); }

std::unique_ptr<TInsert> TInsert::Clone() const { return std::make_unique<TInsert>(GetWorld(), *this); }

void TInsert::Draw(TRendererBase& renderer, bool withChildren) {
  for (int32_t i = 0; i < FChildren.Count(); ++i) GetChild(i)->Draw(renderer, withChildren);
}

void TInsert::AddToSphereTree(TSphereTree& tree) {
  if (FObject && !FNode) {
    TBoundingSphere sphere = GetBoundingSphere();
    FNode = tree.AddSphere(sphere.Centre, sphere.Radius, this, nullptr, SphereLeafTree);
    tree.ProcessPending();
  }
  // Every child is visited, also below a group that places nothing, so that no placed object
  // is left out of the tree.
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    GetChild(i)->AddToSphereTree(tree);
    tree.ProcessPending();
  }
}

void TInsert::RemoveFromSphereTree(TSphereTree& tree) {
  if (FNode) {
    tree.RemoveSphere(FNode);
    tree.ProcessPending();
    FNode = nullptr;
  }
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    GetChild(i)->RemoveFromSphereTree(tree);
    tree.ProcessPending();
  }
}

void TInsert::Write(TOStreamBase& s) const {
  TWorldObject::Write(s);
  s << int32_t(1);
  FLocal.Write(s);
  if (FObject) {
    s << int32_t(1) << int32_t(static_cast<int8_t>(FObject->GetKind())) << FObject->GetName();
  } else {
    s << int32_t(0);
  }
  s << FPosition.x << FPosition.y << FPosition.z;
  s << FChildren.Count();
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    TInsert* child = GetChild(i);
    s << int32_t(child->GetKind()) << int32_t(child->GetClassId());
    child->Write(s);
  }
  s << FCollision;
}

void TInsert::Read(TIStreamBase& s) {
  TWorldObject::Read(s);
  int32_t version = ReadVersion(s, 1);
  FLocal.Read(s);
  int32_t hasObject = 0;
  s >> hasObject;
  if (hasObject != 0) {
    int32_t kind = 0;
    TSimpleString name;
    s >> kind >> name;
    FObject = GetWorld() ? GetWorld()->FindObject(kind, name, nullptr) : nullptr;
  }
  MarkWorldStale();
  s >> FPosition.x >> FPosition.y >> FPosition.z;
  GetWorldTransform();
  int32_t childCount = ReadCount(s, MinimumChildBytes);
  std::vector<TInsert*> created;
  try {
    for (int32_t i = 0; i < childCount; ++i) {
      int32_t category = 0;
      s >> category;
      if (s.ShortRead()) throw EStreamFormatError("insert record cut short");
      // Only inserts can be children; the record carries no length to skip anything else.
      if (category != 0) throw EStreamFormatError("child record is not an insert");
      if (!GetWorld()) throw EStreamFormatError("insert without a world cannot read children");
      std::unique_ptr<TInsert> child = GetWorld()->CreateInsertFromStream(s);
      child->SetParent(this);
      created.push_back(child.release());
      created.back()->Read(s);
    }
  } catch (...) {
    for (TInsert* child : created) DeleteSubtree(child);
    throw;
  }
  if (version > 0) s >> FCollision;
}

void TAdvancedMeshInsert::SetLocalMatrix(const TMatrix& matrix) {
  ++FChangeCount;
  TInsert::SetLocalMatrix(matrix);
}

void TAdvancedMeshInsert::ApplyMatrix(const TMatrix& matrix) {
  ++FChangeCount;
  TInsert::ApplyMatrix(matrix);
}

TBoundingBox TAdvancedMeshInsert::GetBoundingBox() { return PlacedObjectBox(); }

TBoundingSphere TAdvancedMeshInsert::GetBoundingSphere() { return PlacedObjectSphere(); }

std::unique_ptr<TInsert> TAdvancedMeshInsert::Clone() const {
  return std::make_unique<TAdvancedMeshInsert>(GetWorld(), *this);
}

void TAdvancedMeshInsert::Draw(TRendererBase& renderer, bool withChildren) {
  if (auto* placed = dynamic_cast<TPlaceableObject*>(GetObject())) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(GetWorldTransform().GetMatrix().m);
    placed->Draw(renderer);
    glPopMatrix();
  }
  if (withChildren) TInsert::Draw(renderer, true);
}

TInsertList::~TInsertList() {
  Settle();
  std::vector<TInsert*> items;
  items.swap(FItems);
  FNames.clear();
  FCount = 0;
  for (TInsert* insert : items) {
    insert->FList = nullptr;
    insert->FKeyOwner = nullptr;
  }
  for (TInsert* insert : items) delete insert;
}

void TInsertList::Add(TInsert* insert) {
  if (!insert || insert->FList == this) return;
  // An insert still held by another list leaves it first: one list holds it at a time.
  if (insert->FList) insert->FList->Remove(insert, false);
  insert->FList = this;
  const bool returning = insert->FKeyOwner == this && insert->FKey < FNextKey;
  if (!returning) {
    insert->FKeyOwner = this;
    insert->FKey = FNextKey++;
  }
  if (returning && !FItems.empty() && insert->FKey < FItems.back()->FKey) {
    insert->FPending = true;
    insert->FSlot = static_cast<int32_t>(FReturned.size());
    FReturned.push_back(insert);
  } else {
    insert->FPending = false;
    insert->FSlot = static_cast<int32_t>(FItems.size());
    FItems.push_back(insert);
  }
  ++FCount;
  IndexName(insert);
}

void TInsertList::Remove(TInsert* insert, bool deleteIt) {
  if (!insert || insert->FList != this) return;
  UnindexName(insert);
  if (insert->FPending) {
    FReturned[static_cast<size_t>(insert->FSlot)] = nullptr;
  } else {
    const auto slot = static_cast<size_t>(insert->FSlot);
    if (slot + 1 == FItems.size()) {
      FItems.pop_back();
      // Holes left at the end are dropped at once, so appending stays in order.
      while (!FItems.empty() && !FItems.back()) {
        FItems.pop_back();
        --FHoles;
      }
    } else {
      FItems[slot] = nullptr;
      ++FHoles;
    }
  }
  insert->FList = nullptr;
  insert->FSlot = -1;
  insert->FPending = false;
  --FCount;
  if (FCount == 0) {
    FItems.clear();
    FReturned.clear();
    FHoles = 0;
  }
  if (deleteIt) delete insert;
}

void TInsertList::Settle() const {
  if (FHoles == 0 && FReturned.empty()) return;
  std::vector<TInsert*> returned;
  returned.reserve(FReturned.size());
  for (TInsert* insert : FReturned)
    if (insert) returned.push_back(insert);
  FReturned.clear();
  std::sort(returned.begin(), returned.end(), [](const TInsert* a, const TInsert* b) { return a->FKey < b->FKey; });
  std::vector<TInsert*> merged;
  merged.reserve(static_cast<size_t>(FCount));
  auto next = returned.begin();
  for (TInsert* insert : FItems) {
    if (!insert) continue;
    while (next != returned.end() && (*next)->FKey < insert->FKey) merged.push_back(*next++);
    merged.push_back(insert);
  }
  merged.insert(merged.end(), next, returned.end());
  for (size_t i = 0; i < merged.size(); ++i) {
    merged[i]->FSlot = static_cast<int32_t>(i);
    merged[i]->FPending = false;
  }
  FItems.swap(merged);
  FHoles = 0;
}

void TInsertList::MoveAllTo(TInsertList& other) {
  if (&other == this) return;
  Settle();
  if (other.FCount == 0 && other.FItems.empty() && other.FReturned.empty() && FItems.size() > 0 &&
      (FItems.front()->FKeyOwner != &other || other.FNextKey > FItems.back()->FKey)) {
    // The other list is empty and the keys fit it: the containers change hands whole.
    for (TInsert* insert : FItems) insert->FList = &other;
    other.FItems.swap(FItems);
    other.FNames.swap(FNames);
    other.FCount = FCount;
    FCount = 0;
    FItems.clear();
    FNames.clear();
    // No name is taken here any more; the other list's hints may not hold for what it gets.
    FSuffixHints.clear();
    other.FSuffixHints.clear();
    return;
  }
  std::vector<TInsert*> items;
  items.swap(FItems);
  for (TInsert* insert : items) {
    UnindexName(insert);
    insert->FList = nullptr;
  }
  FCount = 0;
  for (TInsert* insert : items) other.Add(insert);
}

int32_t TInsertList::IndexOf(const TInsert* insert) const {
  if (!Contains(insert)) return -1;
  Settle();
  return insert->FSlot;
}

bool TInsertListOrder::operator()(const TInsert* a, const TInsert* b) const {
  return a->FKey != b->FKey ? a->FKey < b->FKey : std::less<const TInsert*>()(a, b);
}

void TInsertList::IndexName(TInsert* insert) {
  const std::string_view name = insert->GetName().view();
  auto group = FNames.find(name);
  if (group == FNames.end()) group = FNames.emplace(std::string(name), TInsertNameGroup()).first;
  // Inserts mostly join at the end of the order: the hint makes that constant time.
  insert->FNameAt = group->second.emplace_hint(group->second.end(), insert);
  insert->FNameGroup = &group->second;
}

void TInsertList::UnindexName(TInsert* insert) {
  TInsertNameGroup* group = insert->FNameGroup;
  if (!group) return;
  group->erase(insert->FNameAt);
  insert->FNameGroup = nullptr;
  if (!group->empty()) return;
  if (auto named = FNames.find(insert->GetName().view()); named != FNames.end()) FNames.erase(named);
  if (FSuffixHints.empty()) return;
  // A freed name_k below its base's hint lowers the hint, so the next unique name is again the
  // first free one.
  const std::string_view name = insert->GetName().view();
  const size_t bar = name.rfind('_');
  if (bar == std::string_view::npos || bar + 1 >= name.size() || name[bar + 1] == '0') return;
  int32_t k = 0;
  const char* end = name.data() + name.size();
  auto [p, error] = std::from_chars(name.data() + bar + 1, end, k);
  if (error != std::errc() || p != end || k < 1) return;
  auto hint = FSuffixHints.find(std::string(name.substr(0, bar)));
  if (hint != FSuffixHints.end() && k < hint->second) hint->second = k;
}

TInsert* TInsertList::FindByName(const TSimpleString& name, const TInsert* except) const {
  auto named = FNames.find(name.view());
  if (named == FNames.end()) return nullptr;
  auto it = named->second.begin();
  if (*it == except) ++it;
  return it == named->second.end() ? nullptr : *it;
}

TSimpleString TInsertList::UniqueName(const TSimpleString& name, const TInsert* except) {
  if (!FindByName(name, except)) return name;
  // The insert being named gives up its own name: out of the index while the search runs, so a
  // name only it holds counts as free.
  TInsert* self = const_cast<TInsert*>(except);
  const bool indexed = Contains(self);
  if (indexed) UnindexName(self);
  TSimpleString unique = FreeSuffixedName(name);
  if (indexed) IndexName(self);
  return unique;
}

TSimpleString TInsertList::FreeSuffixedName(const TSimpleString& name) {
  const std::string base = name.str();
  int32_t& hint = FSuffixHints.try_emplace(base, 1).first->second;
  for (int32_t n = hint;; ++n) {
    TSimpleString candidate = name + TSimpleString("_") + TSimpleString(n);
    if (!FindByName(candidate, nullptr)) {
      // Every base_k below n is taken.
      hint = n;
      return candidate;
    }
  }
}
