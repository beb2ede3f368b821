#pragma once
// Primitive groups of an indexed sub-mesh: runs of triangles, strips or fans given as indices into
// the sub-mesh's arrays, each naming its material and detail material. TIndexGroup draws with one
// glDrawElements over the sub-mesh's client arrays; TMultiIndexGroup (separate position, normal and
// texture-coordinate indices) and TTexIList (one index list with its own texture coordinate per
// index) draw in immediate mode.
#include <cstdint>
#include <memory>

#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"

class TMaterial;
class TMaterialList;
class TPolygonList;
class TPrimitiveGroupList;
class TRendererBase;
class TSubMesh;
class TOStreamBase;
class TIStreamBase;

enum TPrimitiveGroupType : int32_t {
  GroupTypeIndex = 1,
  GroupTypeMultiIndex = 2,
  GroupTypeTexIList = 3,
};

enum TGroupPrimitiveKind : uint8_t {
  GroupTriangleList = 0,
  GroupTriangleStrip = 1,
  GroupTriangleFan = 2,
};

class TPrimitiveGroup {
public:
  // Appends itself to the owner when one is given.
  explicit TPrimitiveGroup(TPrimitiveGroupList* owner);
  TPrimitiveGroup(const TPrimitiveGroup&) = delete;
  TPrimitiveGroup& operator=(const TPrimitiveGroup&) = delete;
  // Removes itself from its owner.
  virtual ~TPrimitiveGroup();

  // A copy of this group appended to the given list.
  virtual TPrimitiveGroup* Clone(TPrimitiveGroupList* owner) const = 0;
  virtual int32_t GetGroupType() const { return 0; }
  virtual void Draw(TRendererBase& renderer) = 0;
  // One polygon reference per triangle, its corners carried through the matrix.
  virtual void CollectPolygons(TPolygonList& list, const TMatrix& matrix) const = 0;
  // Appends the group's triangles as plain triangle lists to each array that is given.
  virtual void ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const {}
  virtual int32_t GetPrimitiveCount() const = 0;
  virtual void ReverseWinding() {}
  virtual void Refresh() {}
  // int32 1, material name, int32 tag, detail material name.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);
  // Adds each triangle's face normal to the sub-mesh's normals at its three indices.
  virtual void AccumulateNormals() = 0;
  // Throws EStreamFormatError when an index (or the primitive kind) names nothing that exists in
  // the sub-mesh the group belongs to: checked once, when a record has been read.
  virtual void CheckAgainst(const TSubMesh& subMesh) const = 0;

  void Assign(const TPrimitiveGroup& other);
  void SetOwner(TPrimitiveGroupList* list);
  TPrimitiveGroupList* GetOwner() const { return FOwner; }
  TSubMesh* GetSubMesh() const;

  void ResolveMaterial(TMaterialList* list);
  void ResolveDetailMaterial(TMaterialList* list);
  void ClearMaterial() { FMaterial = nullptr; }
  void ClearDetailMaterial() { FDetailMaterial = nullptr; }

  TSimpleString MaterialName;
  TSimpleString DetailMaterialName;
  int32_t Reserved = 0;
  int32_t Tag = -1;
  TMaterial* GetMaterial() const { return FMaterial; }
  TMaterial* GetDetailMaterial() const { return FDetailMaterial; }

private:
  TPrimitiveGroupList* FOwner = nullptr;
  TMaterial* FMaterial = nullptr;
  TMaterial* FDetailMaterial = nullptr;
};

class TIndexGroup : public TPrimitiveGroup {
public:
  explicit TIndexGroup(TPrimitiveGroupList* owner) : TPrimitiveGroup(owner) {}

  TPrimitiveGroup* Clone(TPrimitiveGroupList* owner) const override;
  int32_t GetGroupType() const override { return GroupTypeIndex; }
  void Draw(TRendererBase& renderer) override;
  void CollectPolygons(TPolygonList& list, const TMatrix& matrix) const override;
  void ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const override;
  // Lists: index count / 3; strips and fans: index count - 2, at least 0.
  int32_t GetPrimitiveCount() const override;
  void ReverseWinding() override { Indices.Reverse(); }
  // The base record, then int32 0, the index array, int32 primitive kind.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  void AccumulateNormals() override;
  void CheckAgainst(const TSubMesh& subMesh) const override;

  void Assign(const TIndexGroup& other);
  void AddIndex(int32_t index) { Indices.Add(index); }

  TTemplateArray<int> Indices;
  uint8_t Kind = GroupTriangleList;
};

class TMultiIndexGroup : public TIndexGroup {
public:
  explicit TMultiIndexGroup(TPrimitiveGroupList* owner) : TIndexGroup(owner) {}

  TPrimitiveGroup* Clone(TPrimitiveGroupList* owner) const override;
  int32_t GetGroupType() const override { return GroupTypeMultiIndex; }
  void Draw(TRendererBase& renderer) override;
  void ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const override;
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  void CheckAgainst(const TSubMesh& subMesh) const override;

  void Assign(const TMultiIndexGroup& other);
  void AddIndex(int32_t position, int32_t normal, int32_t texCoord) {
    Indices.Add(position);
    NormalIndices.Add(normal);
    TexCoordIndices.Add(texCoord);
  }

  TTemplateArray<int> NormalIndices;
  TTemplateArray<int> TexCoordIndices;
};

class TTexIList : public TIndexGroup {
public:
  explicit TTexIList(TPrimitiveGroupList* owner) : TIndexGroup(owner) {}

  TPrimitiveGroup* Clone(TPrimitiveGroupList* owner) const override;
  int32_t GetGroupType() const override { return GroupTypeTexIList; }
  void Draw(TRendererBase& renderer) override;
  void ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const override;
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  void CheckAgainst(const TSubMesh& subMesh) const override;

  void Assign(const TTexIList& other);

  // One per index position.
  TVertexArray TexCoords;
};

// The owning list of a sub-mesh's groups.
class TPrimitiveGroupList : public TSimpleList {
public:
  explicit TPrimitiveGroupList(TSubMesh* subMesh) : FSubMesh(subMesh) {}
  ~TPrimitiveGroupList() override;

  TPrimitiveGroup* GetGroup(int32_t index) const { return static_cast<TPrimitiveGroup*>((*this)[index]); }
  TSubMesh* GetSubMesh() const { return FSubMesh; }
  // Every group's owner dropped, the group deleted.
  void Clear();
  void Assign(const TPrimitiveGroupList& other);
  void ResolveMaterials(TMaterialList* list);
  void ClearMaterials();
  void ResolveDetailMaterials(TMaterialList* list);
  void ClearDetailMaterials();
  void ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const;
  // Codes 1 to 3, appended to this list; none for any other code.
  TPrimitiveGroup* CreateGroup(int32_t type);

  // int32 0, int32 count, count x (int32 group type, group record). An unknown group type fails
  // the read.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TSubMesh* FSubMesh;
};

// The index array record: int32 0 (not checked), int32 count, count x int32.
void WriteIndexArray(TOStreamBase& s, const TTemplateArray<int>& indices);
void ReadIndexArray(TIStreamBase& s, TTemplateArray<int>& indices);
// The normalised (b - a) x (c - a); the zero vector stays as it is.
TVector3d FaceNormal(const TVector3d& a, const TVector3d& b, const TVector3d& c);
