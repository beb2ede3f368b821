#pragma once
// The mesh of the scene: sub-meshes whose primitive groups name materials, an optional skeleton,
// two material lists the names resolve against, a picking octree built on first use and a
// bounding sphere. The builders that fill a mesh with boxes, cylinders, cones and spheres are in
// MeshBuilders.cpp.
#include <memory>

#include "engine/BoundingSphere.h"
#include "engine/DrawableObject.h"
#include "engine/Octree.h"
#include "engine/PlaceableObject.h"
#include "engine/PolygonReference.h"
#include "engine/Skeleton.h"
#include "engine/SubMesh.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Ray.h"

class TMaterial;
class TMaterialList;

class TMesh : public TDrawableObject, public TPlaceableObject {
public:
  // The world may be none.
  explicit TMesh(TWorld* world);
  ~TMesh() override;

  uint8_t GetClassId() const override { return ClassIdMesh; }
  // Version 1: the drawable record, then int32 1, flip front faces, use materials, show skeleton,
  // reserved flag, the skeleton, the sub-meshes, uses world materials, and the two bytes
  // materials in use and cull back faces.
  void Write(TOStreamBase& s) const override;
  // Fails for a version above 1, a record cut short, or contents that do not fit together (see
  // the sub-mesh, group and skeleton readers; vertex weights naming bones the skeleton lacks).
  void Read(TIStreamBase& s) override;
  int32_t GetMeshType() const override { return MeshTypeMesh; }
  void Draw(TRendererBase& renderer) override;
  // Every enabled sub-mesh, in list order.
  void DrawGeometry(TRendererBase& renderer) override;
  void InvalidateBounds() override { FBoundsValid = false; }
  virtual int32_t Reserved() { return 0; }
  // Empty, then extended by every sub-mesh's vertices, enabled or not.
  virtual void GetBoundingBox(TBoundingBox& box);
  virtual void CollectPolygons(TPolygonList& list, const TMatrix& matrix);
  virtual void SetMaterialsInUse(bool value);
  // A group of any sub-mesh names the material (exact name; detail names do not count).
  virtual bool UsesMaterial(const TMaterial* material);
  // The vertices times the factor; the display list and the picking octree are rebuilt next.
  virtual void Scale(float factor);
  virtual void Refresh();
  virtual void BindMaterials();
  virtual void UnbindMaterials();
  virtual void PrepareDraw(TRendererBase& renderer);

  // The placeable object's view for inserts.
  TBoundingBox GetBoundingBox() override {
    TBoundingBox box;
    GetBoundingBox(box);
    return box;
  }
  // Recomputed on every request: radius 0 and not valid without vertices.
  TBoundingSphere GetBoundingSphere() override;

  // Built on first request from the enabled sub-meshes' triangles.
  TOctree<TPolygonReference>* GetOctree();
  // The nearest triangle the ray meets ahead of its origin, in the mesh's own space.
  bool PickRay(const TRay& ray, float& distance);

  void SetMaterialList(TMaterialList* list);
  void SetDetailMaterialList(TMaterialList* list);
  void ReleaseMaterials();
  TMaterialList* GetMaterialList() const { return FMaterials; }
  TMaterialList* GetDetailMaterialList() const { return FDetailMaterials; }

  // Builders: one indexed sub-mesh each, of immediate-mode triangle-list groups.
  void AddBox(const TVector3d& a, const TVector3d& b);
  void AddCylinder(const TVector3d& centre, int32_t segments, float radius, float height);
  void AddCone(const TVector3d& centre, int32_t segments, float radius, float height);
  void AddSphere(const TVector3d& centre, int32_t segments, int32_t rings, float radius);

  TSubMeshList& GetSubMeshes() { return FSubMeshes; }
  const TSubMeshList& GetSubMeshes() const { return FSubMeshes; }
  TSkeleton& GetSkeleton() { return FSkeleton; }
  bool GetMaterialsInUse() const { return FMaterialsInUse; }
  bool GetMaterialsBound() const { return FMaterialsBound; }

  uint8_t FlipFrontFaces = 0;
  bool UseMaterials = true;
  bool ShowSkeleton = false;
  bool ReservedFlag = true;
  bool CullBackFaces = true;

protected:
  void DropOctree();

private:
  void BuildOctree();

  TMaterialList* FMaterials = nullptr;
  TMaterialList* FDetailMaterials = nullptr;
  bool FMaterialsBound = false;
  bool FUsesWorldMaterials = false;
  std::unique_ptr<TOctree<TPolygonReference>> FOctree;
  TPolygonList FPolygons;
  TBoundingSphere FBoundingSphere;
  bool FBoundsValid = false;
  TSubMeshList FSubMeshes;
  TSkeleton FSkeleton;
  bool FMaterialsInUse = false;
};

// Whether another mesh of the world than `mesh` uses the material and carries the in-use mark.
bool IsMaterialUsedByOtherMesh(TWorld& world, const TMesh* mesh, const TMaterial* material);
