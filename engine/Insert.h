#pragma once
// An insert is one placement of a world object in the scene: a node of a tree of inserts with a
// local transform relative to its parent and a lazily cached world transform. The terrain object
// owns every insert through its TInsertList and registers them in its sphere tree.
#include <cstdint>
#include <memory>

#include "engine/BoundingSphere.h"
#include "engine/Transform.h"
#include "engine/WorldObject.h"
#include "foundation/SimpleList.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TRendererBase;
class TSphereTree;
struct TSphereNode;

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

// The owning list of inserts that a terrain object holds.
class TInsertList : public TSimpleList {
public:
  TInsertList() = default;
  ~TInsertList() override;
  void Add(TInsert* insert) { TSimpleList::Add(insert); }
  // Takes out the first occurrence, deleting the insert when asked.
  void Remove(TInsert* insert, bool deleteIt);
  TInsert* GetInsert(int32_t index) const { return static_cast<TInsert*>((*this)[index]); }
};
