#pragma once
// An insert is one placement of a world object in the scene: a node of a tree of inserts with a
// local transform relative to its parent and a lazily cached world transform. The terrain object
// owns every insert through its TInsertList and registers them in its sphere tree.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/BoundingSphere.h"
#include "engine/Transform.h"
#include "engine/WorldObject.h"
#include "foundation/SimpleList.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TInsert;
class TInsertList;
class TRendererBase;
class TSphereTree;
struct TSphereNode;

// The inserts of one name in a list, in the list's order (ties, which only inserts moved over
// whole from another list can have, by address).
struct TInsertListOrder {
  bool operator()(const TInsert* a, const TInsert* b) const;
};
using TInsertNameGroup = std::set<TInsert*, TInsertListOrder>;

class TInsert : public TWorldObject {
public:
  explicit TInsert(TWorld* world, TWorldObject* object = nullptr);
  // A copy of the source that starts as its sibling (same parent), without children.
  TInsert(TWorld* world, const TInsert& source);
  // Leaves the children as roots where they were: each keeps its place in the world, so its
  // transform and its sphere-tree entry stay right. Children are not deleted.
  ~TInsert() override;

  uint8_t GetClassId() const override { return ClassIdInsert; }
  void Write(TOStreamBase& s) const override;
  // Reads the record with its child inserts. An unknown child class or category throws
  // EStreamFormatError; the children read so far are deleted again.
  void Read(TIStreamBase& s) override;
  virtual void SetLocalMatrix(const TMatrix& matrix);
  // Puts back a local placement recorded earlier exactly as it was: the matrix, its inverse and
  // the position, bit for bit (SetLocalMatrix computes the inverse afresh, and a loaded insert
  // keeps the inverse its file gave it).
  void RestoreLocal(const TTransform& local, const TVector3d& position);
  // The transformation is applied after the existing local one.
  virtual void ApplyMatrix(const TMatrix& matrix);
  virtual TBoundingBox GetBoundingBox();
  virtual TBoundingSphere GetBoundingSphere();
  virtual std::unique_ptr<TInsert> Clone() const;
  virtual void Draw(TRendererBase& renderer, bool withChildren);

  TInsert* GetParent() const { return FParent; }
  void SetParent(TInsert* parent);
  // Under the parent at that place among its children (the end when out of range).
  void SetParentAt(TInsert* parent, int32_t childIndex);
  int32_t GetChildCount() const { return FChildren.Count(); }
  TInsert* GetChild(int32_t index) const { return static_cast<TInsert*>(FChildren[index]); }
  int32_t IndexOfChild(const TInsert* insert) const { return FChildren.IndexOf(insert); }
  // Root first, parent last (inserted at the front of the list).
  void GetAncestors(TSimpleList& list) const;
  bool IsDescendantOf(const TInsert* insert) const;
  // Depth first, each child before its own children.
  void GetDescendants(TSimpleList& list) const;
  // Copies the children of this insert, recursively, under the new parent.
  void CloneChildrenTo(TInsert* newParent) const;

  TWorldObject* GetObject() const { return FObject; }
  void SetObject(TWorldObject* object) { FObject = object; }

  const TTransform& GetWorldTransform();
  const TTransform& GetLocalTransform() const { return FLocal; }
  bool IsWorldTransformValid() const { return FWorldValid; }
  TBoundingBox GetWorldBoundingBox();
  TVector3d GetWorldPosition();
  const TVector3d& GetPosition() const { return FPosition; }
  bool GetCollision() const { return FCollision; }
  void SetCollision(bool on) { FCollision = on; }

  // Registers this insert when it places an object, and its whole subtree.
  void AddToSphereTree(TSphereTree& tree);
  void RemoveFromSphereTree(TSphereTree& tree);
  TSphereNode* GetSphereNode() const { return FNode; }
  // For a terrain that drops its whole sphere tree at once.
  void ForgetSphereNode() { FNode = nullptr; }

  // Keeps the name index of the list that holds the insert in step.
  void SetName(const TSimpleString& name) override;

protected:
  void MarkWorldStale();
  // The bounds of a placed placeable object, for the inserts that take theirs from it: its box as
  // it is, its sphere carried into world space. Without such an object the empty box and the zero
  // sphere (not valid).
  TBoundingBox PlacedObjectBox() const;
  TBoundingSphere PlacedObjectSphere();

private:
  TInsert* FParent = nullptr;
  TSimpleList FChildren;
  TWorldObject* FObject = nullptr;
  TSphereNode* FNode = nullptr;
  bool FWorldValid = false;
  TTransform FWorldTransform;
  TTransform FLocal;
  TVector3d FPosition;
  bool FCollision = true;

  // Where the insert stands in the list that holds it (TInsertList keeps these).
  friend class TInsertList;
  friend struct TInsertListOrder;
  TInsertList* FList = nullptr;
  // Its entry among the inserts of its name, so that it leaves the name index in constant time.
  TInsertNameGroup* FNameGroup = nullptr;
  TInsertNameGroup::iterator FNameAt;
  // Its place in the order of the list that gave it the key; kept while the insert is out, so
  // that it goes back where it stood.
  const TInsertList* FKeyOwner = nullptr;
  int64_t FKey = 0;
  int32_t FSlot = -1;
  bool FPending = false;
};

// An insert of a mesh: bounds and drawing come from the placed object, carried into the world.
class TAdvancedMeshInsert : public TInsert {
public:
  explicit TAdvancedMeshInsert(TWorld* world, TWorldObject* object = nullptr) : TInsert(world, object) {}
  TAdvancedMeshInsert(TWorld* world, const TAdvancedMeshInsert& source) : TInsert(world, source) {}

  uint8_t GetClassId() const override { return ClassIdAdvancedMeshInsert; }
  void SetLocalMatrix(const TMatrix& matrix) override;
  void ApplyMatrix(const TMatrix& matrix) override;
  TBoundingBox GetBoundingBox() override;
  // The object's sphere in world space; the zero sphere (not valid) without an object.
  TBoundingSphere GetBoundingSphere() override;
  std::unique_ptr<TInsert> Clone() const override;
  void Draw(TRendererBase& renderer, bool withChildren) override;

  int32_t GetChangeCount() const { return FChangeCount; }

private:
  int32_t FChangeCount = 0;
};

// The owning list of inserts that a terrain object holds, in the order they joined it. Taking an
// insert out and putting it back cost the insert, not the list: an insert keeps its place in the
// order while it is out, and goes back to that place when it returns (so undoing a removal gives
// the world its old order). Positions are settled lazily: removals leave holes and returns wait,
// and the next read by position closes the holes and merges the returns in one pass. A hash of
// the names finds an insert by name without a walk over the list.
class TInsertList {
public:
  TInsertList() = default;
  TInsertList(const TInsertList&) = delete;
  TInsertList& operator=(const TInsertList&) = delete;
  // Deletes every insert it holds.
  ~TInsertList();

  // Appends an insert new to the list; one that stood in it before goes back to its old place.
  // An insert already in the list stays where it is.
  void Add(TInsert* insert);
  // Takes the insert out, deleting it when asked; nothing for an insert the list does not hold.
  void Remove(TInsert* insert, bool deleteIt);
  int32_t Count() const { return FCount; }
  TInsert* GetInsert(int32_t index) const {
    Settle();
    return FItems[static_cast<size_t>(index)];
  }
  // -1 when absent.
  int32_t IndexOf(const TInsert* insert) const;
  // Every insert moves over to `other` in this list's order, each keeping its place in the order
  // of the list that gave it (so that it goes back where it stood). Into an empty list the
  // containers change hands whole: one pass over the inserts.
  void MoveAllTo(TInsertList& other);
  bool Contains(const TInsert* insert) const { return insert && insert->FList == this; }

  // The earliest insert of that name other than `except`; none when there is none.
  TInsert* FindByName(const TSimpleString& name, const TInsert* except) const;
  // The name itself while no insert but `except` has it, otherwise the first of name_1, name_2,
  // ... that none has.
  TSimpleString UniqueName(const TSimpleString& name, const TInsert* except);

private:
  friend class TInsert;
  void Settle() const;
  TSimpleString FreeSuffixedName(const TSimpleString& name);
  void IndexName(TInsert* insert);
  void UnindexName(TInsert* insert);

  // In key order; holes (none) where inserts left since the last settle.
  mutable std::vector<TInsert*> FItems;
  // Returned inserts whose keys lie before the last one, merged in at the next settle.
  mutable std::vector<TInsert*> FReturned;
  mutable int32_t FHoles = 0;
  int32_t FCount = 0;
  int64_t FNextKey = 1;
  // Each name with the inserts that have it. Looked up by a view of the name, without a copy.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, TInsertNameGroup, TNameHash, std::equal_to<>> FNames;
  // For each base that was made unique: every base_k below the hint is taken.
  std::unordered_map<std::string, int32_t> FSuffixHints;
};
