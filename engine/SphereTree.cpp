#include "engine/SphereTree.h"

#include <algorithm>
#include <cmath>

#include "engine/Frustum.h"

namespace {

float SquaredDistance(const TVector3d& a, const TVector3d& b) {
  TVector3d d = a - b;
  return d.Dot(d);
}

void SetSphere(TSphereNode* node, const TVector3d& centre, float radius) {
  node->Sphere.Centre = centre;
  node->Sphere.Radius = radius;
  node->Sphere.RadiusSquared = radius * radius;
  node->Sphere.Valid = radius > 0;
}

void SetRadius(TSphereNode* node, float radius) { SetSphere(node, node->Sphere.Centre, radius); }

}  // namespace

// ---- queue ----

TSphereTree::TQueue::TQueue(int32_t capacity, int32_t TSphereNode::*slotField)
    : FSlots(static_cast<size_t>(std::max(capacity, 1)), nullptr), FSlotField(slotField) {}

void TSphereTree::TQueue::Push(TSphereNode* node) {
  // Emptied slots still take room until they are popped; make room rather than overwrite.
  if (FCount == Capacity()) Resize(Capacity() * 2);
  FSlots[FWrite] = node;
  node->*FSlotField = FWrite;
  ++FCount;
  FWrite = (FWrite + 1) % Capacity();
}

TSphereNode* TSphereTree::TQueue::Pop() {
  while (FCount > 0) {
    TSphereNode* node = FSlots[FRead];
    FSlots[FRead] = nullptr;
    FRead = (FRead + 1) % Capacity();
    --FCount;
    if (node) {
      node->*FSlotField = -1;
      return node;
    }
  }
  return nullptr;
}

void TSphereTree::TQueue::Forget(TSphereNode* node) {
  int32_t slot = node->*FSlotField;
  if (slot < 0) return;
  FSlots[slot] = nullptr;
  node->*FSlotField = -1;
}

void TSphereTree::TQueue::Resize(int32_t capacity) {
  std::vector<TSphereNode*> live;
  live.reserve(static_cast<size_t>(FCount));
  for (int32_t i = 0, at = FRead; i < FCount; ++i, at = (at + 1) % Capacity())
    if (FSlots[at]) live.push_back(FSlots[at]);
  int32_t size = std::max({capacity, static_cast<int32_t>(live.size()) + 1, 1});
  FSlots.assign(static_cast<size_t>(size), nullptr);
  for (size_t i = 0; i < live.size(); ++i) {
    FSlots[i] = live[i];
    live[i]->*FSlotField = static_cast<int32_t>(i);
  }
  FCount = static_cast<int32_t>(live.size());
  FRead = 0;
  FWrite = FCount % size;
}

// ---- pool ----

TSphereTree::TSphereTree(int32_t maximumNodes, float rootMaximumRadius, float leafMaximumRadius, float gravy)
    : FBlockSize(std::max(4 * maximumNodes, 16)),
      FIntegrateQueue(std::max(4 * maximumNodes, 16), &TSphereNode::IntegrateSlot),
      FRecomputeQueue(std::max(4 * maximumNodes, 16), &TSphereNode::RecomputeSlot),
      FRootMaximumRadius(rootMaximumRadius),
      FLeafMaximumRadius(leafMaximumRadius),
      FGravy(gravy) {
  AddBlock();
  FRootTreeRoot = TakeNode();
  SetSphere(FRootTreeRoot, TVector3d(0, 0, 0), 65536.0f);
  FRootTreeRoot->Flags = SphereSuper | SphereRootNode | SphereRootTree;
  FLeafTreeRoot = TakeNode();
  SetSphere(FLeafTreeRoot, TVector3d(0, 0, 0), 16384.0f);
  FLeafTreeRoot->Flags = SphereSuper | SphereRootNode | SphereLeafTree;
}

TSphereTree::~TSphereTree() = default;

void TSphereTree::AddBlock() {
  FBlocks.push_back(std::make_unique<TSphereNode[]>(static_cast<size_t>(FBlockSize)));
  TSphereNode* block = FBlocks.back().get();
  for (int32_t i = FBlockSize - 1; i >= 0; --i) {
    block[i].PoolNext = FFreeList;
    FFreeList = &block[i];
  }
  FPoolCapacity += FBlockSize;
  // Every node can be queued once in each queue.
  if (FIntegrateQueue.Capacity() < FPoolCapacity) FIntegrateQueue.Resize(FPoolCapacity);
  if (FRecomputeQueue.Capacity() < FPoolCapacity) FRecomputeQueue.Resize(FPoolCapacity);
}

TSphereNode* TSphereTree::TakeNode() {
  if (!FFreeList) AddBlock();
  TSphereNode* node = FFreeList;
  FFreeList = node->PoolNext;
  *node = TSphereNode();
  node->Tree = this;
  node->PoolPrevious = FUsedLast;
  if (FUsedLast)
    FUsedLast->PoolNext = node;
  else
    FUsedFirst = node;
  FUsedLast = node;
  ++FUsedCount;
  return node;
}

void TSphereTree::FreeNode(TSphereNode* node) {
  if (node->PoolPrevious)
    node->PoolPrevious->PoolNext = node->PoolNext;
  else
    FUsedFirst = node->PoolNext;
  if (node->PoolNext)
    node->PoolNext->PoolPrevious = node->PoolPrevious;
  else
    FUsedLast = node->PoolPrevious;
  --FUsedCount;
  *node = TSphereNode();
  node->PoolNext = FFreeList;
  FFreeList = node;
}

// ---- structure ----

void TSphereTree::AddChild(TSphereNode* parent, TSphereNode* child) {
  child->Parent = parent;
  child->PreviousSibling = nullptr;
  child->NextSibling = parent->FirstChild;
  if (parent->FirstChild) parent->FirstChild->PreviousSibling = child;
  parent->FirstChild = child;
  ++parent->ChildCount;
}

void TSphereTree::Unlink(TSphereNode* child) {
  TSphereNode* parent = child->Parent;
  if (!parent) return;
  if (child->PreviousSibling)
    child->PreviousSibling->NextSibling = child->NextSibling;
  else
    parent->FirstChild = child->NextSibling;
  if (child->NextSibling) child->NextSibling->PreviousSibling = child->PreviousSibling;
  child->Parent = child->NextSibling = child->PreviousSibling = nullptr;
  --parent->ChildCount;
  if (parent->ChildCount == 0 && parent->Has(SphereSuper)) RemoveSphere(parent);
}

void TSphereTree::ForgetQueues(TSphereNode* node) {
  FIntegrateQueue.Forget(node);
  FRecomputeQueue.Forget(node);
}

TSphereNode* TSphereTree::AddSphere(const TVector3d& centre, float radius, TInsert* userObject, TSphereNode* link,
                                    int32_t options) {
  TSphereNode* node = TakeNode();
  SetSphere(node, centre, radius);
  node->UserObject = userObject;
  node->Link = link;
  node->Flags = (options & SphereRootTree) ? SphereRootTree : SphereLeafTree;
  AddChild(node->Has(SphereRootTree) ? FRootTreeRoot : FLeafTreeRoot, node);
  QueueIntegrate(node);
  return node;
}

void TSphereTree::RemoveSphere(TSphereNode* node) {
  if (!node || node->Has(SphereRootNode)) return;
  if (node->Has(SphereSuper) && node->Has(SphereLeafTree) && node->Link) {
    TSphereNode* proxy = node->Link;
    node->Link = nullptr;
    proxy->Link = nullptr;
    RemoveSphere(proxy);
  }
  ForgetQueues(node);
  // Children of a supersphere that is removed while it still has some (never the case through
  // the public operations) are detached so that no node points at a freed one.
  while (node->FirstChild) {
    TSphereNode* child = node->FirstChild;
    node->FirstChild = child->NextSibling;
    child->Parent = child->NextSibling = child->PreviousSibling = nullptr;
  }
  node->ChildCount = 0;
  Unlink(node);
  FreeNode(node);
}

void TSphereTree::MoveSphere(TSphereNode* node, const TVector3d& centre, float radius) {
  if (!node || node->Tree != this || node->Has(SphereSuper) || node->Has(SphereRootNode)) return;
  SetSphere(node, centre, radius);
  TSphereNode* parent = node->Parent;
  // Waiting for integration (a child of its root): it integrates where it is now.
  if (!parent || node->Has(SphereIntegrate) || !parent->Has(SphereSuper)) return;
  auto fits = [&](const TSphereNode* s) {
    return std::sqrt(SquaredDistance(centre, s->Sphere.Centre)) + radius <= s->Sphere.Radius;
  };
  if (fits(parent)) return;
  TSphereNode* root = node->Has(SphereRootTree) ? FRootTreeRoot : FLeafTreeRoot;
  // Unlinking may free a supersphere left empty, with its proxy.
  Unlink(node);
  for (TSphereNode* s = root->FirstChild; s; s = s->NextSibling) {
    if (!s->Has(SphereSuper) || s->Has(SphereRootNode) || s->ChildCount == 0 || !fits(s)) continue;
    AddChild(s, node);
    ComputeBinding(node, s);
    return;
  }
  AddChild(root, node);
  QueueIntegrate(node);
}

void TSphereTree::QueueRecompute(TSphereNode* node) {
  if (node->Has(SphereRecompute)) return;
  if (node->ChildCount > 0) {
    node->Flags |= SphereRecompute;
    FRecomputeQueue.Push(node);
  } else {
    RemoveSphere(node);
  }
}

void TSphereTree::QueueIntegrate(TSphereNode* node) {
  node->Flags |= SphereIntegrate;
  FIntegrateQueue.Push(node);
}

void TSphereTree::ComputeBinding(TSphereNode* child, const TSphereNode* parent) {
  float difference = parent->Sphere.Radius - child->Sphere.Radius;
  child->BindingDistance = difference > 0 ? difference * difference : 0.0f;
}

bool TSphereTree::Recompute(TSphereNode* node) {
  if (node->ChildCount == 0) return true;
  if (node->Has(SphereRootNode)) return false;
  TVector3d sum(0, 0, 0);
  for (TSphereNode* child = node->FirstChild; child; child = child->NextSibling) sum += child->Sphere.Centre;
  TVector3d centre = sum * (1.0f / static_cast<float>(node->ChildCount));
  float m = 0;
  for (TSphereNode* child = node->FirstChild; child; child = child->NextSibling) {
    float reach = std::sqrt(SquaredDistance(centre, child->Sphere.Centre)) + child->Sphere.Radius;
    if (reach > m) {
      m = reach;
      if (m + FGravy >= node->Sphere.Radius) {
        // Never grows here: the sphere keeps its place until every child fits a smaller one.
        node->Flags &= ~SphereRecompute;
        return false;
      }
    }
  }
  SetSphere(node, centre, m + FGravy);
  for (TSphereNode* child = node->FirstChild; child; child = child->NextSibling) ComputeBinding(child, node);
  node->Flags &= ~SphereRecompute;
  return false;
}

void TSphereTree::MoveProxy(TSphereNode* proxy, const TVector3d& centre, float radius) {
  proxy->Sphere.Centre = centre;
  // The radius is taken even while the proxy waits for integration, so that the root tree
  // always encloses what the proxy stands for.
  if (radius != proxy->Sphere.Radius) SetRadius(proxy, radius);
  if (!proxy->Parent || proxy->Has(SphereIntegrate)) return;
  ComputeBinding(proxy, proxy->Parent);
  TSphereNode* parent = proxy->Parent;
  if (SquaredDistance(centre, parent->Sphere.Centre) >= proxy->BindingDistance) {
    QueueRecompute(parent);
    Unlink(proxy);
    AddChild(FRootTreeRoot, proxy);
    QueueIntegrate(proxy);
  } else {
    QueueRecompute(parent);
  }
}

void TSphereTree::Integrate(TSphereNode* node, TSphereNode* root, float maximumRadius) {
  TSphereNode* inside = nullptr;
  float insideDistance = 1000000000.0f;
  TSphereNode* grow = nullptr;
  float leastGrowth = 1000000000.0f;
  const float radius = node->Sphere.Radius;
  for (TSphereNode* s = root->FirstChild; s; s = s->NextSibling) {
    if (!s->Has(SphereSuper) || s->Has(SphereRootNode) || s->ChildCount == 0) continue;
    float d = SquaredDistance(node->Sphere.Centre, s->Sphere.Centre);
    if (inside) {
      if (d < insideDistance && std::sqrt(d) + radius <= s->Sphere.Radius) {
        inside = s;
        insideDistance = d;
      }
    } else {
      float growth = std::sqrt(d) + radius - s->Sphere.Radius;
      if (growth < leastGrowth) {
        if (growth >= 0) {
          grow = s;
          leastGrowth = growth;
        } else {
          inside = s;
          insideDistance = d;
        }
      }
    }
  }
  if (inside) {
    ForgetQueues(node);
    Unlink(node);
    AddChild(inside, node);
    ComputeBinding(node, inside);
    // The group already encloses the newcomer, so it stays a valid bound as it is; shrinking it
    // here walked every child, which made filling one crowded group quadratic (scattering tens of
    // thousands of small inserts). Groups still shrink when members leave or move.
  } else if (grow && leastGrowth + grow->Sphere.Radius + FGravy <= maximumRadius) {
    Unlink(node);
    SetRadius(grow, leastGrowth + grow->Sphere.Radius + FGravy);
    AddChild(grow, node);
    if (Recompute(grow)) RemoveSphere(grow);
    ComputeBinding(node, grow);
    if (grow->Has(SphereLeafTree) && grow->Link) MoveProxy(grow->Link, grow->Sphere.Centre, grow->Sphere.Radius);
  } else {
    TSphereNode* super = TakeNode();
    SetSphere(super, node->Sphere.Centre, radius + FGravy);
    super->Flags = SphereSuper | (root->Flags & (SphereRootTree | SphereLeafTree));
    Unlink(node);
    AddChild(super, node);
    AddChild(root, super);
    Recompute(super);
    ComputeBinding(node, super);
    if (super->Has(SphereLeafTree)) {
      super->Link = AddSphere(super->Sphere.Centre, super->Sphere.Radius, nullptr, super, SphereRootTree);
    }
  }
  node->Flags &= ~SphereIntegrate;
}

void TSphereTree::ProcessPending() {
  for (int32_t n = FRecomputeQueue.Count(), i = 0; i < n; ++i) {
    TSphereNode* node = FRecomputeQueue.Pop();
    if (!node) break;
    if (Recompute(node)) RemoveSphere(node);
  }
  for (int32_t n = FIntegrateQueue.Count(), i = 0; i < n; ++i) {
    TSphereNode* node = FIntegrateQueue.Pop();
    if (!node) break;
    if (node->Has(SphereRootTree))
      Integrate(node, FRootTreeRoot, FRootMaximumRadius);
    else
      Integrate(node, FLeafTreeRoot, FLeafMaximumRadius);
  }
}

void TSphereTree::ResetVisibility() {
  for (TSphereNode* node = FUsedFirst; node; node = node->PoolNext) node->Flags &= ~SphereVisibilityMask;
}

// ---- visibility walk ----

namespace {

// Marks the node with the state; false when it already had it (the walk stops there).
bool Mark(TSphereNode* node, int state) {
  int32_t flag = state == SphereInside ? SphereFullyVisible : state == SpherePartly ? SpherePartlyVisible : SphereHidden;
  if (node->Has(flag)) return false;
  node->Flags = (node->Flags & ~SphereVisibilityMask) | flag;
  return true;
}

}  // namespace

void TSphereTree::VisitFrustum(const TFrustum& frustum, TSphereTreeUser* user) {
  FCurrentUser = user;
  VisitNode(frustum, FRootTreeRoot, SpherePartly);
  FCurrentUser = nullptr;
}

void TSphereTree::VisitNode(const TFrustum& frustum, TSphereNode* node, int state) {
  if (state == SpherePartly) state = frustum.TestSphere(node->Sphere.Centre, node->Sphere.Radius);
  if (node->Has(SphereSuper)) {
    if (state == SpherePartly) {
      node->Flags = (node->Flags & ~SphereVisibilityMask) | SpherePartlyVisible;
    } else if (!Mark(node, state)) {
      return;
    }
    for (TSphereNode* child = node->FirstChild; child;) {
      TSphereNode* next = child->NextSibling;
      VisitNode(frustum, child, state);
      child = next;
    }
    return;
  }
  if (!Mark(node, state)) return;
  if (node->Has(SphereRootTree)) {
    if (node->Link) VisitNode(frustum, node->Link, state);
  } else if (FCurrentUser) {
    FCurrentUser->VisibilityCallback(frustum, node, state);
  }
}

void TSphereTree::CollectFrustumNode(const TFrustum& frustum, const TSphereNode* node, int state,
                                     TSimpleList& list) const {
  if (state == SpherePartly) state = frustum.TestSphere(node->Sphere.Centre, node->Sphere.Radius);
  if (state == SphereOutside) return;
  if (node->Has(SphereSuper)) {
    for (const TSphereNode* child = node->FirstChild; child; child = child->NextSibling)
      CollectFrustumNode(frustum, child, state, list);
  } else if (node->Has(SphereRootTree)) {
    if (node->Link) CollectFrustumNode(frustum, node->Link, state, list);
  } else {
    list.Add(const_cast<TSphereNode*>(node));
  }
}

void TSphereTree::CollectInFrustum(const TFrustum& frustum, TSimpleList& list) const {
  CollectFrustumNode(frustum, FRootTreeRoot, SpherePartly, list);
}

void TSphereTree::CollectRectangleNode(const TRect2d& rectangle, const TSphereNode* node, int state,
                                       TSimpleList& list) const {
  if (state == SpherePartly) state = ClassifySquareInRect(rectangle, node->Sphere.Centre, node->Sphere.Radius);
  if (state == SphereOutside) return;
  if (node->Has(SphereSuper)) {
    for (const TSphereNode* child = node->FirstChild; child; child = child->NextSibling)
      CollectRectangleNode(rectangle, child, state, list);
  } else if (node->Has(SphereRootTree)) {
    if (node->Link) CollectRectangleNode(rectangle, node->Link, state, list);
  } else {
    list.Add(const_cast<TSphereNode*>(node));
  }
}

void TSphereTree::CollectInRectangle(const TRect2d& rectangle, TSimpleList& list) const {
  CollectRectangleNode(rectangle, FRootTreeRoot, SpherePartly, list);
}

void TSphereTree::CollectRayNode(const TRay& ray, const TSphereNode* node, TSimpleList& list) const {
  if (!RayHitsSphereAhead(ray, node->Sphere.Centre, node->Sphere.RadiusSquared)) return;
  if (node->Has(SphereSuper)) {
    for (const TSphereNode* child = node->FirstChild; child; child = child->NextSibling)
      CollectRayNode(ray, child, list);
  } else if (node->Has(SphereRootTree)) {
    if (node->Link) CollectRayNode(ray, node->Link, list);
  } else {
    list.Add(const_cast<TSphereNode*>(node));
  }
}

void TSphereTree::CollectOnRay(const TRay& ray, TSimpleList& list) const { CollectRayNode(ray, FRootTreeRoot, list); }

void TSphereTree::CollectSphereNode(const TVector3d& centre, float radius, const TSphereNode* node, int state,
                                    TSimpleList& list) const {
  if (state == SpherePartly) {
    float distance = std::sqrt(SquaredDistance(centre, node->Sphere.Centre));
    if (distance > radius + node->Sphere.Radius) return;
    if (radius > distance + node->Sphere.Radius) state = SphereInside;
  }
  if (node->Has(SphereSuper)) {
    for (const TSphereNode* child = node->FirstChild; child; child = child->NextSibling)
      CollectSphereNode(centre, radius, child, state, list);
  } else if (node->Has(SphereRootTree)) {
    if (node->Link) CollectSphereNode(centre, radius, node->Link, state, list);
  } else {
    list.Add(const_cast<TSphereNode*>(node));
  }
}

void TSphereTree::CollectInSphere(const TVector3d& centre, float radius, TSimpleList& list) const {
  CollectSphereNode(centre, radius, FRootTreeRoot, SpherePartly, list);
}
