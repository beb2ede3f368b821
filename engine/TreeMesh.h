#pragma once
// A tree grown from a handful of parameters: a trunk that splits in two again and again, each
// child smaller and bent away from its sibling, until a depth or size limit places a leaf quad.
// The geometry (bark strips of ring sections and two-sided leaves) is kept with the object, so a
// loaded tree draws without growing it again; a tree of per-branch random values stays with it,
// so growing it again gives the same tree. Materials are held by name and looked up in the
// tree's own world when it draws.
#include <cstdint>
#include <memory>

#include "engine/Mesh.h"
#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"
#include "foundation/ParkMiller.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"

// The mesh type the world's factory builds a tree for.
constexpr int32_t MeshTypeTree = 4;

// Limits of what a tree grows and what its record may hold: no stored parameter can make it grow
// without end or nest its value tree deeper than the readers' stack allows.
constexpr int32_t TreeMaxSections = 131072;
constexpr int32_t TreeMaxNesting = 64;
constexpr int32_t TreeMaxSegments = 1024;

// A node of the tree of per-branch values: a random value drawn from the shared generator when
// the node is made, the tip of its branch section, its weight, and two children made on request.
class TBranchNoise {
public:
  TBranchNoise();
  TBranchNoise(const TBranchNoise&) = delete;
  TBranchNoise& operator=(const TBranchNoise&) = delete;

  TBranchNoise* Left();
  TBranchNoise* Right();
  TBranchNoise* GetLeft() const { return FLeft.get(); }
  TBranchNoise* GetRight() const { return FRight.get(); }
  // The weight, and the tip as the frame carries the section's top centre (0, 1, 0). Growing the
  // tree again therefore gives the same tip, not one carried twice.
  void SetFrame(const TMatrix& frame, float weight);
  // Nodes in this sub-tree, this one included.
  int32_t CountNodes() const;

  // int32 0, float value, three floats tip, byte 1 and the left child's record (else byte 0),
  // the same for the right child. The weight is not stored.
  void Write(TOStreamBase& s) const;
  // Fails for a version above 0, a child byte other than 0 or 1, nesting deeper than
  // TreeMaxNesting, or a record cut short.
  void Read(TIStreamBase& s, int32_t nesting = 0);

  float Value = 0;
  TVector3d Tip{0, 1, 0};
  float Weight = 0;

private:
  std::unique_ptr<TBranchNoise> FLeft;
  std::unique_ptr<TBranchNoise> FRight;
};

// The leaf quads: four corners, one normal, four colours and four texture coordinates a leaf.
class TLeaves {
public:
  TLeaves() = default;
  TLeaves(const TLeaves&) = delete;
  TLeaves& operator=(const TLeaves&) = delete;

  // A quad at the frame; its corners' colours come from this object's own generator.
  void AddLeaf(const TMatrix& frame);
  void Draw(TRendererBase& renderer);

  // int32 0, float leaf size, int32 kind, int32 count, then the corner, normal, colour and
  // texture-coordinate arrays.
  void Write(TOStreamBase& s) const;
  // Fails for a version above 0, a record cut short, or arrays that do not hold 4, 1, 4 and 4
  // entries a leaf.
  void Read(TIStreamBase& s);

  TMaterial* Material = nullptr;
  TMaterial* BackMaterial = nullptr;
  float LeafSize = 1;
  int32_t Kind = 7;
  int32_t Count = 0;
  TVertexArray Corners;
  TVertexArray Normals;
  TVertexArray Colours;
  TVertexArray TexCoords;
  TParkMiller Random{1.0};
};

// The bark: one vertex, normal and texture coordinate (u, v, 0) per ring point, and triangle
// strips of 2 x segments + 2 indices.
class TBranches {
public:
  explicit TBranches(int32_t segments = 6);
  TBranches(const TBranches&) = delete;
  TBranches& operator=(const TBranches&) = delete;

  int32_t AddVertex(const TVector3d& normal, const TVector3d& texCoord, const TVector3d& position);
  int32_t GetSegments() const { return FSegments; }
  // Entry i is (cos a, sin a) of a = (segments - i) / segments x 2 pi: the ring runs from 2 pi
  // down to 0.
  const TVector2d& Ring(int32_t i) const { return FRing[i]; }
  int32_t StripLength() const { return 2 * FSegments + 2; }
  int32_t StripCount() const { return Indices.Count() / StripLength(); }
  void Draw(TRendererBase& renderer);

  // int32 0, the vertex, normal and texture-coordinate arrays, the index array (int32 0, int32
  // count, count x int32), int32 segments.
  void Write(TOStreamBase& s) const;
  // Fails for a version above 0, a record cut short, segments outside 1..TreeMaxSegments, arrays
  // of different lengths, or indices that are not whole strips of vertices that exist.
  void Read(TIStreamBase& s);

  TMaterial* Material = nullptr;
  TVertexArray Vertices;
  TVertexArray Normals;
  TVertexArray TexCoords;
  TTemplateArray<int> Indices;

private:
  void BuildRing();

  int32_t FSegments;
  std::unique_ptr<TVector2d[]> FRing;
};

class TTreeMesh : public TMesh {
public:
  explicit TTreeMesh(TWorld* world);
  ~TTreeMesh() override;

  uint8_t GetClassId() const override { return ClassIdTreeMesh; }
  int32_t GetMeshType() const override { return MeshTypeTree; }
  // The mesh record, int32 0, int32 depth limit, float branch radius, the leaf, leaf back and
  // branch material names, seven floats (leaf size, tree size, variation, bend factor, split
  // ratio, twist step, minimum branch size), the rebuild byte, the leaves, the branches and the
  // tree of branch values.
  void Write(TOStreamBase& s) const override;
  // Reads into new parts and takes them only when the whole record was read and checked.
  void Read(TIStreamBase& s) override;
  // Grows the tree first when it must; the materials are looked up by name for each draw.
  void DrawGeometry(TRendererBase& renderer) override;
  // The box of the branch vertices (the leaves are left out), grown first when needed.
  void GetBoundingBox(TBoundingBox& box) override;
  using TMesh::GetBoundingBox;
  // Around the branches and the leaves, so that culling never drops a visible crown.
  TBoundingSphere GetBoundingSphere() override;
  // One box per branch-value node along the segment from its parent's tip to its own, as
  // triangles carried through the matrix.
  void CollectPolygons(TPolygonList& list, const TMatrix& matrix) override;
  void SetMaterialsInUse(bool value) override;
  bool UsesMaterial(const TMaterial* material) override;
  // The tree size times the factor; the tree grows again before its next use.
  void Scale(float factor) override;

  // Looks the three names up in the world's list and hands the materials to the parts.
  void ResolveMaterials();
  // The parts forget their materials.
  void ClearMaterials();
  // Grows the tree when the rebuild flag is set.
  void Rebuild();

  TLeaves* GetLeaves() const { return FLeaves.get(); }
  TBranches* GetBranches() const { return FBranches.get(); }
  TBranchNoise& GetNoise() const { return *FNoise; }
  // Branch sections the last growth made (0 for a loaded tree not grown since).
  int32_t GetSectionCount() const { return FSections; }

  int32_t DepthLimit = 31;
  float BranchRadius = 0.12f;
  TSimpleString LeafMaterialName;
  TSimpleString LeafBackMaterialName;
  TSimpleString BranchMaterialName;
  float LeafSize = 1.0f;
  float TreeSize = 1.0f;
  float Variation = 0.0f;
  float BendFactor = 1.0f;
  float SplitRatio = 0.5f;
  float TwistStep = 30.0f;
  float MinBranchSize = 0.07f;
  bool RebuildNeeded = true;

private:
  struct TBranch;
  std::unique_ptr<TBranch> GrowBranch(TBranchNoise& node, const TMatrix& frame, float v, float twist, float size,
                                      int32_t depth);
  // The share of its parent's size a child takes: sqrt(1 - ratio) on the left, sqrt(ratio) on the
  // right, moved by the child's random value as far as the variation says, within 0..1.
  float ChildWeight(const TBranchNoise& child, bool left) const;
  void CollectNode(const TBranchNoise& node, const TVector3d& parent, float size, TPolygonList& list,
                   const TMatrix& matrix) const;

  std::unique_ptr<TLeaves> FLeaves;
  std::unique_ptr<TBranches> FBranches;
  std::unique_ptr<TBranchNoise> FNoise;
  int32_t FSections = 0;
};
