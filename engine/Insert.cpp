#include "engine/Insert.h"

#include <GL/gl.h>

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
  if (FNode && FNode->Tree) FNode->Tree->RemoveSphere(FNode);
  // Each child becomes a root at the place it had in the world.
  for (int32_t i = 0; i < FChildren.Count(); ++i) {
    TInsert* child = GetChild(i);
    TTransform world = child->GetWorldTransform();
    child->FParent = nullptr;
    child->FLocal = world;
    child->FPosition = world.GetMatrix().GetTranslation();
  }
  if (FParent) FParent->FChildren.Remove(this);
}

void TInsert::SetParent(TInsert* parent) {
  if (FParent) FParent->FChildren.Remove(this);
  FParent = parent;
  if (FParent) FParent->FChildren.Add(this);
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
  for (int32_t i = 0; i < Count(); ++i) delete GetInsert(i);
  TSimpleList::Clear();
}

void TInsertList::Remove(TInsert* insert, bool deleteIt) {
  TSimpleList::Remove(insert);
  if (deleteIt) delete insert;
}
