#pragma once
// Hierarchical bounding-sphere pack over the inserts of a terrain: which inserts a frustum, a
// rectangle, a ray or a sphere touches, without visiting every insert, and cheap to update when
// inserts move. User spheres (one per insert) are grouped under leaf-tree superspheres; each of
// those is represented by a proxy sphere grouped under root-tree superspheres. Superspheres are
// made larger than their contents by a slack ("gravy") so small moves do not regroup them;
// changes are queued and applied in batches by ProcessPending.
//
// Nodes come from a pool of blocks that never move, so node pointers stay valid for the node's
// life; the queues refer to nodes by slot index, never by address into their own storage.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BoundingSphere.h"
#include "foundation/SimpleList.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Rect2d.h"
#include "foundation/geometry/Vector.h"

class TFrustum;
class TInsert;
class TSphereTree;

enum TSphereFlags : int32_t {
  SphereSuper = 0x1,
  SphereRootTree = 0x2,
  SphereLeafTree = 0x4,
  SphereRootNode = 0x8,
  SphereRecompute = 0x10,
  SphereIntegrate = 0x20,
  SphereHidden = 0x40,
  SpherePartlyVisible = 0x80,
  SphereFullyVisible = 0x100,
  SphereVisibilityMask = SphereHidden | SpherePartlyVisible | SphereFullyVisible,
};

// Results of the visibility classification.
enum TSphereState : int { SphereInside = 0, SpherePartly = 1, SphereOutside = 2 };

// The fields that the queries read come first, so that a node's query data shares one cache
// line.
struct alignas(64) TSphereNode {
  TBoundingSphere Sphere;
  int32_t Flags = 0;
  TSphereNode* FirstChild = nullptr;
  TSphereNode* NextSibling = nullptr;
  // A leaf-tree supersphere's proxy in the root tree, and the proxy's leaf-tree supersphere.
  TSphereNode* Link = nullptr;
  TInsert* UserObject = nullptr;

  TSphereNode* PoolNext = nullptr;
  TSphereNode* PoolPrevious = nullptr;
  TSphereNode* Parent = nullptr;
  TSphereNode* PreviousSibling = nullptr;
  // Slots in the tree's two queues, -1 while not queued.
  int32_t RecomputeSlot = -1;
  int32_t IntegrateSlot = -1;
  int32_t ChildCount = 0;
  float BindingDistance = 0;
  TSphereTree* Tree = nullptr;

  bool Has(int32_t flag) const { return (Flags & flag) != 0; }
};

// Receives the hits of a visibility walk.
class TSphereTreeUser {
public:
  virtual ~TSphereTreeUser() = default;
  virtual void VisibilityCallback(const TFrustum& frustum, TSphereNode* node, int state) {}
};

class TSphereTree {
public:
  // The editor terrain uses 1000, 1000.0, 500.0 and 10.0.
  TSphereTree(int32_t maximumNodes, float rootMaximumRadius, float leafMaximumRadius, float gravy);
  TSphereTree(const TSphereTree&) = delete;
  TSphereTree& operator=(const TSphereTree&) = delete;
  ~TSphereTree();

  // Options 0x2 put the sphere in the root tree, anything else in the leaf tree (inserts use 4).
  TSphereNode* AddSphere(const TVector3d& centre, float radius, TInsert* userObject, TSphereNode* link,
                         int32_t options);
  void RemoveSphere(TSphereNode* node);
  // A user sphere moved or resized: while it still fits inside its supersphere only its own sphere
  // changes; otherwise it goes into another supersphere that holds it as it is, or waits for
  // integration at its new place (the next ProcessPending). A cost of the moved sphere, not of the
  // tree, so dragged inserts stay in step. Superspheres and roots are left alone.
  void MoveSphere(TSphereNode* node, const TVector3d& centre, float radius);
  // Applies the recomputations, then the integrations, queued before the call.
  void ProcessPending();
  void ResetVisibility();

  // Marks visibility states and calls the user for every user sphere whose state changed since
  // the last walk (callers reset the states first to hear of every sphere).
  void VisitFrustum(const TFrustum& frustum, TSphereTreeUser* user);
  // The queries append the user-sphere nodes they touch. They neither read nor change the
  // visibility states, so they answer the same every time.
  void CollectInFrustum(const TFrustum& frustum, TSimpleList& list) const;
  // Nodes against a rectangle in x (first axis) and z (second axis).
  void CollectInRectangle(const TRect2d& rectangle, TSimpleList& list) const;
  void CollectOnRay(const TRay& ray, TSimpleList& list) const;
  void CollectInSphere(const TVector3d& centre, float radius, TSimpleList& list) const;

  const TSphereNode* GetRootTreeRoot() const { return FRootTreeRoot; }
  const TSphereNode* GetLeafTreeRoot() const { return FLeafTreeRoot; }
  // Nodes taken from the pool, the two roots included.
  int32_t GetNodeCount() const { return FUsedCount; }
  int32_t GetPoolCapacity() const { return FPoolCapacity; }

private:
  class TQueue {
  public:
    TQueue(int32_t capacity, int32_t TSphereNode::*slotField);
    int32_t Count() const { return FCount; }
    void Push(TSphereNode* node);
    // The next queued node; none when nothing is left. Its slot is forgotten.
    TSphereNode* Pop();
    // Empties the node's slot (constant time; the queue does not shift).
    void Forget(TSphereNode* node);
    // Keeps the queued entries in order; rewrites the nodes' slot indexes.
    void Resize(int32_t capacity);
    int32_t Capacity() const { return static_cast<int32_t>(FSlots.size()); }

  private:
    std::vector<TSphereNode*> FSlots;
    int32_t FCount = 0;
    int32_t FWrite = 0;
    int32_t FRead = 0;
    int32_t TSphereNode::*FSlotField;
  };

  TSphereNode* TakeNode();
  void FreeNode(TSphereNode* node);
  void AddBlock();

  void AddChild(TSphereNode* parent, TSphereNode* child);
  void Unlink(TSphereNode* child);
  void ForgetQueues(TSphereNode* node);
  void QueueRecompute(TSphereNode* node);
  void QueueIntegrate(TSphereNode* node);
  // True when the supersphere should be removed.
  bool Recompute(TSphereNode* node);
  void Integrate(TSphereNode* node, TSphereNode* root, float maximumRadius);
  void ComputeBinding(TSphereNode* child, const TSphereNode* parent);
  void MoveProxy(TSphereNode* proxy, const TVector3d& centre, float radius);

  void VisitNode(const TFrustum& frustum, TSphereNode* node, int state);
  void CollectFrustumNode(const TFrustum& frustum, const TSphereNode* node, int state, TSimpleList& list) const;
  void CollectRectangleNode(const TRect2d& rectangle, const TSphereNode* node, int state, TSimpleList& list) const;
  void CollectRayNode(const TRay& ray, const TSphereNode* node, TSimpleList& list) const;
  void CollectSphereNode(const TVector3d& centre, float radius, const TSphereNode* node, int state,
                         TSimpleList& list) const;

  TSphereNode* FRootTreeRoot = nullptr;
  TSphereNode* FLeafTreeRoot = nullptr;
  TSphereTreeUser* FCurrentUser = nullptr;

  std::vector<std::unique_ptr<TSphereNode[]>> FBlocks;
  int32_t FBlockSize;
  int32_t FPoolCapacity = 0;
  TSphereNode* FFreeList = nullptr;
  TSphereNode* FUsedFirst = nullptr;
  TSphereNode* FUsedLast = nullptr;
  int32_t FUsedCount = 0;

  TQueue FIntegrateQueue;
  TQueue FRecomputeQueue;
  float FRootMaximumRadius;
  float FLeafMaximumRadius;
  float FGravy;
};
