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

void TKorTerrain::SetInsertGround(std::unique_ptr<TTerrainHeightMap> ground) { FInsertGround = std::move(ground); }

float TKorTerrain::GetInsertGroundHeight(const TVector3d& insertPoint) const {
  if (!FInsertGround) return GetHeightMapHeight(ToMap(insertPoint));
  // Cells as the main heightmap lays them out when it is drawn itself (see MapCell).
  const TTerrainHeightMap& map = *FInsertGround;
  const float w = map.DrawnWidth();
  if (map.GetWidth() <= 0 || map.GetHeight() <= 0 || w == 0) return 0;
  const float cx = static_cast<float>(map.GetWidth()) * insertPoint.x / w;
  const float cz = static_cast<float>(map.GetWidth()) * insertPoint.z / w;
  if (cx < 0 || cx >= map.GetWidth() || cz < 0 || cz >= map.GetHeight()) return 0;
  return map.HeightAtCell(cx, cz);
}

TVector3d TKorTerrain::OnInsertGround(const TVector3d& insertPoint) const {
  const TTerrainHeightMap* map = FInsertGround ? FInsertGround.get() : FHeightMap;
  if (!map || map->GetWidth() <= 0 || map->GetHeight() <= 0) return insertPoint;
  // The drawn heightmap lies in map space; the handed-over ground in insert space itself.
  const TVector3d shift = FInsertGround ? TVector3d(0, 0, 0) : ToMap(TVector3d(0, 0, 0));
  const float cell = map->CellSize();
  TVector3d p = insertPoint;
  p.x = std::clamp(p.x + shift.x, 0.0f, cell * float(map->GetWidth() - 1)) - shift.x;
  p.z = std::clamp(p.z + shift.z, 0.0f, cell * float(map->GetHeight() - 1)) - shift.z;
  return p;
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
  box.Min = ToMap(box.Min);
  box.Max = ToMap(box.Max);
  TVector3d c = box.Centre();
  c.y = box.Min.y;
  float scale = FHeightMap && FHeightMap->HeightScale != 0 ? FHeightMap->HeightScale : 1.0f;
  height = static_cast<int32_t>(GetHeightMapHeight(c) / scale);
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
      local.Translate(0, -diff, 0);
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
