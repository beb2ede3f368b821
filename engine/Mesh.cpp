#include "engine/Mesh.h"

#include "engine/MeshRenderServices.h"
#include "engine/RendererBase.h"
#include "engine/SkinnedSubMesh.h"
#include "engine/World.h"
#include "foundation/Streams.h"

TMesh::TMesh(TWorld* world) : TDrawableObject(world), FSubMeshes(this), FSkeleton(this) {}

TMesh::~TMesh() {
  UnbindMaterials();
  DropOctree();
}

void TMesh::DropOctree() {
  FOctree.reset();
  while (FPolygons.Count() > 0) FPolygons.Delete(FPolygons.Count() - 1);
}

void TMesh::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  if (FDetailMaterials) rs.DisableMultitexture();
  if (FlipFrontFaces == 1) rs.ToggleFrontFace();
  bool culling = rs.IsStateEnabled(GL_CULL_FACE);
  if (!CullBackFaces) rs.DisableState(GL_CULL_FACE);
  auto geometry = [&] {
    if (Options.Get(DrawableOptionDirect))
      DrawGeometry(renderer);
    else
      glCallList(CompileDisplayList(renderer));
  };
  if (rs.GetMaterialSwitch()) {
    if (UseMaterials && FMaterials) {
      rs.SetCurrentMaterials(FMaterials);
      if (!FMaterialsBound) BindMaterials();
    } else {
      rs.SetCurrentMaterials(nullptr);
    }
    rs.SetCurrentDetailMaterials(FDetailMaterials);
    PrepareDraw(renderer);
    do {
      ApplyProps(renderer);
      geometry();
    } while (!UnapplyProps(renderer));
    rs.SetCurrentMaterials(nullptr);
  } else {
    geometry();
  }
  if (!CullBackFaces && culling) rs.EnableState(GL_CULL_FACE);
  if (FlipFrontFaces == 1) rs.ToggleFrontFace();
  if (FDetailMaterials) rs.EnableMultitexture();
}

void TMesh::DrawGeometry(TRendererBase& renderer) { FSubMeshes.Draw(renderer); }

TBoundingSphere TMesh::GetBoundingSphere() {
  if (!FBoundsValid) {
    FBoundingSphere.Radius = 0;
    FBoundingSphere.RadiusSquared = 0;
    FBoundingSphere.Valid = false;
    for (int32_t i = 0; i < FSubMeshes.Count(); ++i) FSubMeshes.GetSubMesh(i)->GetBoundingSphere(FBoundingSphere);
  }
  return FBoundingSphere;
}

void TMesh::GetBoundingBox(TBoundingBox& box) {
  box.SetEmpty();
  for (int32_t i = 0; i < FSubMeshes.Count(); ++i) {
    const TVertexArray& v = FSubMeshes.GetSubMesh(i)->Vertices;
    for (int32_t k = 0; k < v.Count(); ++k) box.Extend(v[k]);
  }
}

void TMesh::CollectPolygons(TPolygonList& list, const TMatrix& matrix) { FSubMeshes.CollectPolygons(list, matrix); }

TOctree<TPolygonReference>* TMesh::GetOctree() {
  if (!FOctree) BuildOctree();
  return FOctree.get();
}

void TMesh::BuildOctree() {
  TMatrix identity;
  CollectPolygons(FPolygons, identity);
  TBoundingBox box;
  GetBoundingBox(box);
  FOctree = std::make_unique<TOctree<TPolygonReference>>(box, 5, 20);
  for (int32_t i = 0; i < FPolygons.Count(); ++i) FOctree->Insert(FPolygons.Get(i));
}

bool TMesh::PickRay(const TRay& ray, float& distance) {
  TOctree<TPolygonReference>* octree = GetOctree();
  TSimpleList cells;
  octree->TraceRay(cells, ray);
  bool hit = false;
  for (int32_t c = 0; c < cells.Count(); ++c) {
    auto* node = static_cast<const TOctreeNode<TPolygonReference>*>(cells[c]);
    if (!node->Polygons) continue;
    for (int32_t p = 0; p < node->Polygons->Count(); ++p) {
      float d = 0;
      if (static_cast<TPolygonReference*>((*node->Polygons)[p])->IntersectRay(ray, d) && (!hit || d < distance)) {
        distance = d;
        hit = true;
      }
    }
    // Cells come nearest first: a hit inside an earlier cell is nearer than any later cell.
    if (hit) {
      TVector3d at = ray.Origin + ray.Direction * distance;
      const TBoundingBox& b = node->Box;
      if (at.x >= b.Min.x && at.x <= b.Max.x && at.y >= b.Min.y && at.y <= b.Max.y && at.z >= b.Min.z && at.z <= b.Max.z)
        break;
    }
  }
  return hit;
}

void TMesh::SetMaterialsInUse(bool value) {
  if (value == FMaterialsInUse) return;
  FMaterialsInUse = value;
  if (value)
    FSubMeshes.MarkMaterialsInUse(FMaterials);
  else
    FSubMeshes.UnmarkMaterialsInUse(GetWorld(), FMaterials);
}

bool TMesh::UsesMaterial(const TMaterial* material) { return FSubMeshes.UsesMaterial(material); }

void TMesh::Scale(float factor) {
  for (int32_t i = 0; i < FSubMeshes.Count(); ++i) FSubMeshes.GetSubMesh(i)->Scale(factor);
  Dirty.Set(DrawableDirtyDisplayList, true);
  // Picks after a change of geometry must see the new triangles.
  DropOctree();
}

void TMesh::Refresh() {
  UnbindMaterials();
  FSubMeshes.Refresh();
  InvalidateBounds();
  // Refreshes follow changes of geometry (animation frames among them): the next pick collects
  // the triangles anew.
  DropOctree();
}

void TMesh::BindMaterials() {
  if (FMaterialsBound) UnbindMaterials();
  FSubMeshes.BindMaterials(FMaterials);
  FSubMeshes.BindDetailMaterials(FDetailMaterials);
  FMaterialsBound = true;
}

void TMesh::UnbindMaterials() {
  if (!FMaterialsBound) return;
  FSubMeshes.UnbindMaterials();
  FSubMeshes.UnbindDetailMaterials();
  FMaterialsBound = false;
}

void TMesh::PrepareDraw(TRendererBase& renderer) { FSubMeshes.PrepareTextures(renderer); }

void TMesh::SetMaterialList(TMaterialList* list) {
  if (list == FMaterials) return;
  if (FMaterialsBound) UnbindMaterials();
  if (FMaterials) ReleaseMaterials();
  FMaterials = list;
  FUsesWorldMaterials = false;
  Refresh();
}

void TMesh::SetDetailMaterialList(TMaterialList* list) {
  if (list == FDetailMaterials) return;
  if (FDetailMaterials) ReleaseMaterials();
  FDetailMaterials = list;
  Refresh();
}

void TMesh::ReleaseMaterials() {
  auto& hooks = TMeshMaterialHooks::Get();
  if (!hooks.Release) return;
  if (FMaterials) hooks.Release(FMaterials);
  if (FDetailMaterials) hooks.Release(FDetailMaterials);
}

void TMesh::Write(TOStreamBase& s) const {
  TDrawableObject::Write(s);
  s << int32_t(1) << int32_t(FlipFrontFaces) << int32_t(UseMaterials ? 1 : 0) << int32_t(ShowSkeleton ? 1 : 0)
    << int32_t(ReservedFlag ? 1 : 0);
  FSkeleton.Write(s);
  FSubMeshes.Write(s);
  auto& hooks = TMeshMaterialHooks::Get();
  TMaterialList* worldList = (GetWorld() && hooks.WorldMaterials) ? hooks.WorldMaterials(*GetWorld(), 0) : nullptr;
  // A mesh read with the world's lists keeps saying so while the world has none to give it.
  bool usesWorld = FMaterials ? FMaterials == worldList : FUsesWorldMaterials;
  s << int32_t(usesWorld ? 1 : 0) << FMaterialsInUse << CullBackFaces;
}

void TMesh::Read(TIStreamBase& s) {
  TDrawableObject::Read(s);
  int32_t version = ReadVersion(s, 1);
  int32_t flip = 0, use = 0, show = 0, reserved = 0;
  s >> flip >> use >> show >> reserved;
  FlipFrontFaces = static_cast<uint8_t>(flip & 0xFF);
  UseMaterials = use != 0;
  ShowSkeleton = show != 0;
  ReservedFlag = reserved != 0;
  FSkeleton.Read(s);
  FSubMeshes.Read(s);
  int32_t usesWorld = 0;
  s >> usesWorld;
  s >> FMaterialsInUse;
  if (version >= 1) s >> CullBackFaces;
  if (s.ShortRead()) throw EStreamFormatError("mesh record cut short");
  for (int32_t i = 0; i < FSubMeshes.Count(); ++i)
    if (FSubMeshes.GetSubMesh(i)->GetSubMeshType() == SubMeshTypeSkinned)
      static_cast<TSkinnedSubMesh*>(FSubMeshes.GetSubMesh(i))->CheckBones(FSkeleton);
  if (usesWorld != 0) {
    auto& hooks = TMeshMaterialHooks::Get();
    // Without a world (or a world without lists) there is nothing to take; the mark is kept.
    if (GetWorld() && hooks.WorldMaterials) {
      SetMaterialList(hooks.WorldMaterials(*GetWorld(), 0));
      SetDetailMaterialList(hooks.WorldMaterials(*GetWorld(), 1));
    }
    FUsesWorldMaterials = true;
  }
  Dirty.Set(DrawableDirtyDisplayList, true);
  DropOctree();
}

bool IsMaterialUsedByOtherMesh(TWorld& world, const TMesh* mesh, const TMaterial* material) {
  for (int32_t i = 0; i < world.GetMeshCount(); ++i) {
    auto* other = dynamic_cast<TMesh*>(world.GetMesh(i));
    if (other && other != mesh && other->GetMaterialsInUse() && other->UsesMaterial(material)) return true;
  }
  return false;
}
