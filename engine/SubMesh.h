#pragma once
// The geometry of a mesh. TSubMeshBase is a named set of vertices and normals; TSubMesh adds
// texture coordinates for two units, per-vertex colours and a primitive kind (triangle list,
// strip, or primitive groups that index its arrays and name its materials). Sub-meshes draw
// through client arrays or immediate mode, hand out their triangles for picking and export, and
// stream themselves. TSubMeshList is a mesh's owning list and builds sub-meshes by type code.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Bitset.h"
#include "engine/PrimitiveGroup.h"
#include "engine/TemplateArray.h"
#include "engine/Vector4d.h"
#include "engine/VertexArray.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"

class TMesh;
class TMaterialList;
class TMaterial;
class TPolygonList;
class TRendererBase;
class TSubMeshList;
class TWorld;

enum TSubMeshType : int32_t {
  SubMeshTypeBase = 0,
  SubMeshTypePlain = 1,
  SubMeshTypeMorph = 2,
  SubMeshTypeSkinned = 3,
  SubMeshTypeMorphFrame = 4,
  SubMeshTypeHeightMap = 5,
  SubMeshTypeTileLod = 7,
};

enum TSubMeshPrimitiveKind : uint8_t {
  SubMeshTriangleList = 0,
  SubMeshTriangleStrip = 1,
  SubMeshIndexed = 2,
};

class TSubMeshBase {
public:
  TSubMeshBase() = default;
  TSubMeshBase(const TSubMeshBase&) = delete;
  TSubMeshBase& operator=(const TSubMeshBase&) = delete;
  virtual ~TSubMeshBase() = default;

  virtual std::unique_ptr<TSubMeshBase> Clone() const;
  // Empties the arrays; their capacities stay.
  virtual void Clear();
  virtual int32_t GetSubMeshType() const { return SubMeshTypeBase; }
  virtual void Translate(const TVector3d& v) { Vertices.Translate(v); }
  // A new triangle-list array: a copy of the vertices when their count is a multiple of 3, else
  // empty; normals, when given, receive a copy of the normals.
  virtual std::unique_ptr<TVertexArray> GetTriangles(TVertexArray* texCoords, TVertexArray* normals) const;
  // int32 0, name, vertices, normals, int32 enabled.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);

  void Assign(const TSubMeshBase& other);
  void GetBoundingSphere(TBoundingSphere& sphere) const { Vertices.GetBoundingSphere(sphere); }
  void Scale(float factor) { Vertices.Scale(factor); }

  TSimpleString Name;
  TVertexArray Vertices;
  TVertexArray Normals;
  bool Enabled = true;
};

class TSubMesh : public TSubMeshBase {
public:
  // Appends itself to the owner when one is given.
  explicit TSubMesh(TSubMeshList* owner);
  // Removes itself from its owner.
  ~TSubMesh() override;

  std::unique_ptr<TSubMeshBase> Clone() const override;
  // Also deletes every group.
  void Clear() override;
  int32_t GetSubMeshType() const override { return SubMeshTypePlain; }
  std::unique_ptr<TVertexArray> GetTriangles(TVertexArray* texCoords, TVertexArray* normals) const override;
  void Write(TOStreamBase& s) const override;
  // Fails the read (EStreamFormatError) for a primitive kind above 2, an unknown group type, or a
  // group index that names no item of the arrays it indexes.
  void Read(TIStreamBase& s) override;
  virtual int32_t GetTriangleCount() const;
  virtual void PrepareTextures(TRendererBase& renderer);
  virtual void Draw(TRendererBase& renderer);
  virtual void CollectPolygons(TPolygonList& list, const TMatrix& matrix) const;
  // Starts from the empty box.
  virtual void GetBoundingBox(TBoundingBox& box) const { Vertices.GetBoundingBox(box); }
  virtual void Refresh();
  // Inside the box, borders included.
  virtual bool ContainsPoint(const TVector3d& point) const;

  void Assign(const TSubMesh& other);
  TSubMeshList* GetOwner() const { return FOwner; }
  // Only the list takes a sub-mesh out of itself.
  void DropOwner() { FOwner = nullptr; }

  // Material operations used by the mesh.
  void BindMaterials(TMaterialList* list) { Groups.ResolveMaterials(list); }
  void BindDetailMaterials(TMaterialList* list) { Groups.ResolveDetailMaterials(list); }
  void UnbindMaterials() { Groups.ClearMaterials(); }
  void UnbindDetailMaterials() { Groups.ClearDetailMaterials(); }
  void MarkMaterialsInUse(TMaterialList* list);
  void UnmarkMaterialsInUse(TWorld* world, TMaterialList* list);
  bool UsesMaterial(const TMaterial* material) const;
  bool UsesMaterialName(const TSimpleString& name) const;

  // Client arrays for this sub-mesh's draw; an array whose count is below the vertex count is
  // left out, so that no draw reads past an array.
  void SetClientArrays(TRendererBase& renderer, bool force);
  void ReleaseClientArrays(TRendererBase& renderer);
  void EnableDetailUnit(TRendererBase& renderer);
  void DisableDetailUnit(TRendererBase& renderer);

  // (u, v, unused) per vertex, texture unit 0.
  TVertexArray TexCoords;
  // (u, v) per vertex, texture unit 1.
  TTemplateArray<TTexCoord> DetailCoords;
  TTemplateArray<TVector4d> Colours;
  TPrimitiveGroupList Groups;
  uint8_t Kind = SubMeshTriangleList;
  TBitset Options;
  bool ArraysBound = false;
  bool DetailUnitOn = false;

private:
  TSubMeshList* FOwner = nullptr;
  // Colours as four packed floats a vertex for the colour array.
  std::vector<float> FPackedColours;
  bool FColourArrayOn = false;
  bool FTexCoordArrayOn = false;
  bool FDetailArrayOn = false;
  bool FNormalArrayOn = false;
  bool FLocked = false;
};

// A mesh's owning list of sub-meshes.
class TSubMeshList : public TSimpleList {
public:
  explicit TSubMeshList(TMesh* mesh) : FMesh(mesh) {}
  ~TSubMeshList() override;

  TSubMesh* GetSubMesh(int32_t index) const { return static_cast<TSubMesh*>((*this)[index]); }
  TMesh* GetMesh() const { return FMesh; }
  void Clear();
  virtual void PrepareTextures(TRendererBase& renderer);
  virtual void Draw(TRendererBase& renderer);
  virtual void Refresh();
  void CollectPolygons(TPolygonList& list, const TMatrix& matrix) const;
  void BindMaterials(TMaterialList* list);
  void UnbindMaterials();
  void BindDetailMaterials(TMaterialList* list);
  void UnbindDetailMaterials();
  void MarkMaterialsInUse(TMaterialList* list);
  void UnmarkMaterialsInUse(TWorld* world, TMaterialList* list);
  bool UsesMaterial(const TMaterial* material) const;
  // 1 TSubMesh, 2 TMorphSubMesh, 3 TSkinnedSubMesh, appended to this list; none otherwise.
  TSubMesh* CreateSubMesh(int32_t type);

  // Morph animation of every sub-mesh of type 2.
  void SetMorphFrame(int32_t index);
  void SetInterpolatedMorphFrame(int32_t a, int32_t b, float t);
  // The smallest frame count among the type-2 sub-meshes; 0 when there is none.
  int32_t GetMorphFrameCount() const;

  // int32 0, int32 count, then per sub-mesh int32 type code and its record. Sub-meshes read are
  // appended; an unknown type code fails the read.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TMesh* FMesh;
};
