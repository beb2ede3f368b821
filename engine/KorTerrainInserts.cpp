// The editor terrain's inserts: the flat owning list, the sphere tree of those that place an
// object, picking, and the ground queries with which objects stand on the terrain.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Frustum.h"
#include "engine/KorInsertHooks.h"
#include "engine/KorTerrain.h"
#include "engine/Mesh.h"
#include "foundation/heightmap/TerrainHeightMap.h"

void TKorTerrain::UpdateSphereTree() { FSphereTree->ProcessPending(); }

void TKorTerrain::AddInsert(TInsert* insert) {
  if (!insert || FInserts.Contains(insert)) return;
  FInserts.Add(insert);
  if (insert->GetObject()) {
    insert->AddToSphereTree(*FSphereTree);
    UpdateSphereTree();
  }
}

void TKorTerrain::RemoveInsert(TInsert* insert, bool deleteIt) {
  if (!insert) return;
  if (insert->GetObject()) {
    insert->RemoveFromSphereTree(*FSphereTree);
    UpdateSphereTree();
  }
  // An insert leaving the list must not stay in the tree, whatever it places now.
  if (insert->GetSphereNode()) {
    insert->RemoveFromSphereTree(*FSphereTree);
    UpdateSphereTree();
  }
  FInserts.Remove(insert, deleteIt);
}

void TKorTerrain::AddInserts(const TSimpleList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(list[i]);
    AddInsert(insert);
    TSimpleList descendants;
    insert->GetDescendants(descendants);
    for (int32_t k = 0; k < descendants.Count(); ++k) AddInsert(static_cast<TInsert*>(descendants[k]));
  }
}

void TKorTerrain::GetInserts(TSimpleList& list) const {
  for (int32_t i = 0; i < FInserts.Count(); ++i)
    if (!FInserts.GetInsert(i)->GetParent()) list.Add(FInserts.GetInsert(i));
}

void TKorTerrain::RemoveAllInserts() {
  // From the back, so no removal shifts the inserts still to go.
  while (FInserts.Count() > 0) RemoveInsert(FInserts.GetInsert(FInserts.Count() - 1), true);
}

void TKorTerrain::TakeAllInserts(TInsertList& out, std::unique_ptr<TSphereTree>& tree) {
  UpdateSphereTree();
  FInserts.MoveAllTo(out);
  tree = std::move(FSphereTree);
  FSphereTree = NewInsertSphereTree();
}

void TKorTerrain::PutBackInserts(TInsertList& from, std::unique_ptr<TSphereTree>& tree) {
  if (FInserts.Count() == 0 && tree) {
    from.MoveAllTo(FInserts);
    FSphereTree = std::move(tree);
    return;
  }
  // Something joined the terrain meanwhile: the old tree goes whole and each insert joins this one.
  std::vector<TInsert*> inserts;
  for (int32_t i = 0; i < from.Count(); ++i) inserts.push_back(from.GetInsert(i));
  for (TInsert* insert : inserts) insert->ForgetSphereNode();
  tree.reset();
  from.MoveAllTo(FInserts);
  for (TInsert* insert : inserts)
    if (insert->GetObject()) insert->AddToSphereTree(*FSphereTree);
  UpdateSphereTree();
}

TInsert* TKorTerrain::FindInsert(const TSimpleString& name, const TInsert* except) const {
  return FInserts.FindByName(name, except);
}

TSimpleString TKorTerrain::UniqueInsertName(const TSimpleString& name, const TInsert* except) {
  return FInserts.UniqueName(name, except);
}

void TKorTerrain::SetAllInsertsVisible(bool on) {
  for (int32_t i = 0; i < FInserts.Count(); ++i) KorInsertSetVisible(FInserts.GetInsert(i), on);
}

bool TKorTerrain::IsMeshUsed(const TWorldObject* mesh) const { return CountMeshInserts(mesh) > 0; }

int32_t TKorTerrain::CountMeshInserts(const TWorldObject* mesh) const {
  int32_t n = 0;
  for (int32_t i = 0; i < FInserts.Count(); ++i)
    if (KorMeshInsertMesh(FInserts.GetInsert(i)) == mesh && mesh) ++n;
  return n;
}

void TKorTerrain::ListMeshInserts(const TWorldObject* mesh, TSimpleList& list) const {
  for (int32_t i = 0; i < FInserts.Count(); ++i)
    if (mesh && KorMeshInsertMesh(FInserts.GetInsert(i)) == mesh) list.Add(new TMeshInsertRecord{FInserts.GetInsert(i), nullptr});
}

void TKorTerrain::ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) {
  if (!oldMesh) return;
  // Gathered first: the inserts move to the end of the list while they are handled.
  TSimpleList found;
  for (int32_t i = 0; i < FInserts.Count(); ++i)
    if (KorMeshInsertMesh(FInserts.GetInsert(i)) == oldMesh) found.Add(FInserts.GetInsert(i));
  for (int32_t i = 0; i < found.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(found[i]);
    RemoveInsert(insert, false);
    KorMeshInsertSetMesh(insert, newMesh);
    AddInsert(insert);
  }
}

void TKorTerrain::UpdateMeshInserts(const TWorldObject* mesh) {
  UpdateSphereTree();
  for (int32_t i = 0; i < FInserts.Count(); ++i) {
    TInsert* insert = FInserts.GetInsert(i);
    if (!mesh || KorMeshInsertMesh(insert) != mesh) continue;
    insert->RemoveFromSphereTree(*FSphereTree);
    UpdateSphereTree();
    insert->AddToSphereTree(*FSphereTree);
    UpdateSphereTree();
  }
}

TInsert* TKorTerrain::PickInsert(const TRay& displayRay, float& distance) {
  UpdateSphereTree();
  TRay ray = displayRay;
  if (DisplayTransformed) {
    TMatrix m;
    m.SetIdentity();
    m.Translate(DisplayOffset);
    m.Scale(DisplayScale, DisplayScale, DisplayScale);
    ray = displayRay.Transform(m.Inverse());
  }
  TSimpleList leaves;
  FSphereTree->CollectOnRay(ray, leaves);
  TInsert* best = nullptr;
  float bestDistance = 0;
  for (int32_t i = 0; i < leaves.Count(); ++i) {
    TInsert* insert = static_cast<TSphereNode*>(leaves[i])->UserObject;
    if (!insert || !KorInsertIsShown(insert)) continue;
    auto* mesh = dynamic_cast<TMesh*>(insert->GetObject());
    if (!mesh) continue;
    const TTransform& world = insert->GetWorldTransform();
    TRay local = ray.Transform(world.GetInverseMatrix());
    float length = local.Direction.Length();
    if (length == 0) continue;
    local.Direction = local.Direction * (1.0f / length);
    float t = 0;
    if (!mesh->PickRay(local, t)) continue;
    // Measured in the insert space the ray came in, so scaled inserts compare fairly.
    TVector3d hit;
    world.GetMatrix().TransformPoint(local.Origin + local.Direction * t, hit);
    float d = (hit - ray.Origin).Length();
    if (DisplayTransformed) d *= DisplayScale;
    if (!best || d < bestDistance) {
      best = insert;
      bestDistance = d;
    }
  }
  if (best) distance = bestDistance;
  return best;
}

void TKorTerrain::CollectInsertsInFrustum(const TFrustum& frustum, TSimpleList& list) {
  UpdateSphereTree();
  FSphereTree->ResetVisibility();
  TSimpleList leaves;
  FSphereTree->CollectInFrustum(frustum, leaves);
  for (int32_t i = 0; i < leaves.Count(); ++i) {
    TInsert* insert = static_cast<TSphereNode*>(leaves[i])->UserObject;
    if (insert && KorInsertIsShown(insert)) list.Add(insert);
  }
}

bool TKorTerrain::HasInsertsInSphere(const TVector3d& centre, float radius) {
  UpdateSphereTree();
  TSimpleList leaves;
  FSphereTree->CollectInSphere(centre, radius, leaves);
  return leaves.Count() > 0;
}

// Ground queries.

namespace {
// A rise straight up in the world as the insert's local matrix moves it: carried into its parent's
// frame, which a tilted or scaled parent turns and stretches.
TVector3d RiseInParentFrame(TInsert* insert, float rise) {
  TVector3d lift(0, rise, 0);
  if (TInsert* parent = insert->GetParent()) {
    TVector3d origin, top;
    const TMatrix& inverse = parent->GetWorldTransform().GetInverseMatrix();
    inverse.TransformPoint(TVector3d(0, 0, 0), origin);
    inverse.TransformPoint(lift, top);
    lift = top - origin;
  }
  return lift;
}
}  // namespace

void TKorTerrain::SetInsertGround(std::unique_ptr<TTerrainHeightMap> ground, bool liveInside) {
  FInsertGround = std::move(ground);
  FLiveInsideGround = FInsertGround && liveInside;
}

const TTerrainHeightMap* TKorTerrain::GroundMapAt(const TVector3d& insertPoint, TVector3d& mapPoint) const {
  if (FInsertGround && FLiveInsideGround && FHeightMap && FHeightMap->GetWidth() > 0) {
    // The edit window's cut holds the main map's newest cells up to its last sample.
    mapPoint = ToMap(insertPoint);
    const float cell = FHeightMap->CellSize();
    if (mapPoint.x >= 0 && mapPoint.z >= 0 && mapPoint.x <= cell * float(FHeightMap->GetWidth() - 1) &&
        mapPoint.z <= cell * float(FHeightMap->GetHeight() - 1))
      return FHeightMap;
  }
  if (FInsertGround) {
    mapPoint = insertPoint;
    return FInsertGround.get();
  }
  mapPoint = ToMap(insertPoint);
  return FHeightMap;
}

bool TKorTerrain::ReadInsertGround(const TVector3d& insertPoint, float& height) const {
  height = 0;
  TVector3d p;
  const TTerrainHeightMap* map = GroundMapAt(insertPoint, p);
  // Cells as the heightmap lays them out when it is drawn: square, of CellSize(); beyond the last
  // sample the edge's height, beyond the last cell no ground.
  if (!map || map->GetWidth() <= 0 || map->GetHeight() <= 0 || map->CellSize() == 0) return false;
  const float cx = p.x / map->CellSize(), cz = p.z / map->CellSize();
  if (cx < 0 || cx >= map->GetWidth() || cz < 0 || cz >= map->GetHeight()) return false;
  height = map->HeightAtCell(cx, cz);
  return true;
}

float TKorTerrain::GetInsertGroundHeight(const TVector3d& insertPoint) const {
  float height = 0;
  ReadInsertGround(insertPoint, height);
  return height;
}

bool TKorTerrain::HasInsertGroundAt(const TVector3d& insertPoint) const {
  float height = 0;
  return ReadInsertGround(insertPoint, height);
}

TVector3d TKorTerrain::GetInsertGroundNormal(const TVector3d& insertPoint) const {
  TVector3d p;
  const TTerrainHeightMap* map = GroundMapAt(insertPoint, p);
  if (!map || map->CellSize() == 0) return TVector3d(0, 1, 0);
  const int32_t w = map->GetWidth(), h = map->GetHeight();
  const float fx = p.x / map->CellSize(), fz = p.z / map->CellSize();
  return map->InterpolateNormal(w > 1 ? fx / float(w - 1) : 0.0f, h > 1 ? fz / float(h - 1) : 0.0f);
}

TVector3d TKorTerrain::GetInsertGroundExtent() const {
  const TTerrainHeightMap* map = GetInsertGroundMap();
  if (!map || map->GetWidth() <= 0 || map->GetHeight() <= 0) return TVector3d(0, 0, 0);
  const float cell = map->CellSize();
  return TVector3d(cell * float(map->GetWidth() - 1), 0, cell * float(map->GetHeight() - 1));
}

TVector3d TKorTerrain::OnInsertGround(const TVector3d& insertPoint) const {
  const TVector3d extent = GetInsertGroundExtent();
  if (extent.x <= 0 && extent.z <= 0) return insertPoint;
  TVector3d p = insertPoint;
  p.x = std::clamp(p.x, 0.0f, extent.x);
  p.z = std::clamp(p.z, 0.0f, extent.z);
  return p;
}

TVector3d TKorTerrain::PutOnInsertGround(const TVector3d& framePoint, TInsert* parent) const {
  TVector3d world = framePoint;
  if (parent) parent->GetWorldTransform().GetMatrix().TransformPoint(framePoint, world);
  world.y = GetInsertGroundHeight(world);
  TVector3d back = world;
  if (parent) parent->GetWorldTransform().GetInverseMatrix().TransformPoint(world, back);
  return back;
}

float TKorTerrain::StandInsertOnGround(TInsert* insert) {
  float pivotOffset = 0;
  const float d = MeasureInsertToGround(insert, pivotOffset);
  if (std::fabs(d) > 0.01f) {
    TMatrix m = insert->GetLocalTransform().GetMatrix();
    m.Translate(RiseInParentFrame(insert, d));
    insert->SetLocalMatrix(m);
    // Measured again where it stands now: the stored height is the one the terrain keeps it at
    // afterwards, so the next terrain edit does not pull it back to where it was.
    MeasureInsertToGround(insert, pivotOffset);
  }
  return pivotOffset;
}

float TKorTerrain::GetGroundOffset(TInsert* insert) {
  if (!KorInsertIsFixed(insert)) return 0;
  return GetInsertGroundHeight(insert->GetWorldBoundingBox().Centre()) - insert->GetWorldPosition().y;
}

float TKorTerrain::MeasureInsertToGround(TInsert* insert, float& pivotOffset) {
  if (insert->GetClassId() != ClassIdKorMeshInsert) return 0;
  TBoundingBox box = insert->GetWorldBoundingBox();
  TVector3d c = box.Centre();
  c.y = box.Min.y;
  float ground = GetInsertGroundHeight(c);
  pivotOffset = ground - insert->GetWorldPosition().y;
  return ground - c.y;
}

void TKorTerrain::GetInsertMapArea(TInsert* insert, TTerrainArea& area, int32_t& centreX, int32_t& centreZ,
                                   int32_t& height) {
  TBoundingBox box = insert->GetWorldBoundingBox();
  // The height is the main ground's under the insert's world point, whatever is drawn.
  const float ground = GetInsertGroundHeight(box.Centre());
  box.Min = ToMap(box.Min);
  box.Max = ToMap(box.Max);
  TVector3d c = box.Centre();
  c.y = box.Min.y;
  float scale = FHeightMap && FHeightMap->HeightScale != 0 ? FHeightMap->HeightScale : 1.0f;
  height = static_cast<int32_t>(ground / scale);
  float W = static_cast<float>(FMapWidth), H = static_cast<float>(FMapHeight);
  float w = FHeightMap && FHeightMap->DrawnWidth() != 0 ? FHeightMap->DrawnWidth() : 1.0f;
  centreX = static_cast<int32_t>(W * c.x / w);
  centreZ = static_cast<int32_t>(W * c.z / w);
  for (const TVector3d& corner : {box.Min, box.Max}) {
    float x = std::fmin(std::fmax(W * corner.x / w, 0.0f), W);
    float z = std::fmin(std::fmax(W * corner.z / w, 0.0f), H);
    if (!area.Set) {
      area = TTerrainArea{x, z, x, z, true};
    } else {
      area.MinX = std::fmin(area.MinX, x);
      area.MinZ = std::fmin(area.MinZ, z);
      area.MaxX = std::fmax(area.MaxX, x);
      area.MaxZ = std::fmax(area.MaxZ, z);
    }
  }
}

void TKorTerrain::FixInsertsToTerrain(const TTerrainArea& mapArea) {
  UpdateSphereTree();
  FSphereTree->ResetVisibility();
  TTerrainArea a = mapArea;
  if (DisplayTransformed) {
    a.MinX -= DisplayOffset.x;
    a.MaxX -= DisplayOffset.x;
    a.MinZ -= DisplayOffset.z;
    a.MaxZ -= DisplayOffset.z;
  }
  FixInsertsIn(TRect2d(std::fmin(a.MinX, a.MaxX), std::fmin(a.MinZ, a.MaxZ), std::fmax(a.MinX, a.MaxX),
                       std::fmax(a.MinZ, a.MaxZ)));
}

void TKorTerrain::FixInsertsToInsertGround() {
  if (!FInsertGround) return;
  UpdateSphereTree();
  FSphereTree->ResetVisibility();
  FixInsertsIn(TRect2d(0, 0, FInsertGround->DrawnWidth(), FInsertGround->DrawnDepth()));
}

void TKorTerrain::FixInsertsIn(const TRect2d& rect) {
  TSimpleList leaves;
  FSphereTree->CollectInRectangle(rect, leaves);
  TSimpleList inserts;
  for (int32_t i = 0; i < leaves.Count(); ++i)
    if (TInsert* insert = static_cast<TSphereNode*>(leaves[i])->UserObject) inserts.Add(insert);
  for (int32_t i = 0; i < inserts.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(inserts[i]);
    if (!KorInsertIsFixed(insert)) continue;
    const float offset = KorInsertTerrainOffset(insert);
    const float ground = GetInsertGroundHeight(insert->GetWorldBoundingBox().Centre());
    float diff = offset - (ground - insert->GetWorldPosition().y);
    TMatrix local = insert->GetLocalTransform().GetMatrix();
    if (insert->GetParent()) {
      if (std::fabs(diff) <= 0.001f) continue;
      local.Translate(RiseInParentFrame(insert, -diff));
    } else {
      // Set, not moved by the difference, and whatever the difference: the height is then the
      // ground's alone, so ground back where it was (an undo) puts the insert back at the very
      // height it had, where skipping small differences would leave it up to a millimetre off.
      if (local.m[13] == ground - offset) continue;
      local.m[13] = ground - offset;
    }
    RemoveInsert(insert, false);
    insert->SetLocalMatrix(local);
    AddInsert(insert);
    UpdateSphereTree();
  }
}
