#pragma once
// Skeletal animation of a sub-mesh: a bind pose and per-vertex bone weights from which every
// skinning pass recomputes the sub-mesh's vertices and normals with the skeleton's pose matrices.
#include <vector>

#include "engine/MorphSubMesh.h"

class TSkeleton;

// Rows of weights-per-vertex entries, row i for vertex i.
class TVertexWeightTable {
public:
  struct TEntry {
    int32_t BoneId = 0;
    float Weight = 0;
  };

  // Entries per row that a record may declare.
  static constexpr int32_t MaxWeightsPerVertex = 64;

  void Clear();
  // Room for `rows` rows, keeping the content.
  void Reserve(int32_t rows);
  // A new row whose first entry is the pair (the others zero).
  void Add(int32_t boneId, float weight);
  // A new row of WeightsPerVertex entries.
  void AddRow(const TEntry* entries);
  void Assign(const TVertexWeightTable& other);
  // Sets the entries per row; only while the table is empty.
  void SetWeightsPerVertex(int32_t n);

  int32_t Count() const { return FCount; }
  int32_t GetWeightsPerVertex() const { return FWeightsPerVertex; }
  const TEntry& Get(int32_t row, int32_t j) const { return FEntries[static_cast<size_t>(row * FWeightsPerVertex + j)]; }

  // int32 0, int32 weights per vertex, int32 n, n x (int32 0, int32 bone id, float weight), with
  // n = rows x weights per vertex in row order, so that every weight of every vertex is kept. A
  // table of one weight per vertex gives the same bytes as before; a record whose n is not a
  // whole number of rows, or whose weights per vertex is not 1 to 64, fails the read.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  std::vector<TEntry> FEntries;
  int32_t FWeightsPerVertex = 1;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
};

class TSkinnedSubMesh : public TMorphSubMesh {
public:
  explicit TSkinnedSubMesh(TSubMeshList* owner) : TMorphSubMesh(owner) {}
  ~TSkinnedSubMesh() override;

  std::unique_ptr<TSubMeshBase> Clone() const override;
  void Clear() override;
  int32_t GetSubMeshType() const override { return SubMeshTypeSkinned; }
  // The morph record, then int32 0, the weight table, int32 b, b x bind pose record.
  void Write(TOStreamBase& s) const override;
  // Fails the read when the weights, the bind pose and the sub-mesh's arrays do not fit together
  // (a row per bind-pose vertex, room for the skinned vertices and normals).
  void Read(TIStreamBase& s) override;

  void Assign(const TSkinnedSubMesh& other);
  // Deforms the first bind pose by the pose matrices of the owning mesh's skeleton into the
  // vertices and normals. Entries whose bone does not exist contribute nothing.
  void Skin(bool normalise);
  // Throws EStreamFormatError when an entry of non-zero weight names a bone the skeleton lacks.
  void CheckBones(TSkeleton& skeleton) const;
  // Skins against the given skeleton (the owning mesh's is used by Skin).
  void SkinWith(TSkeleton& skeleton, bool normalise);

  TVertexWeightTable Weights;
  // Owned; the first holds the undeformed vertices and normals.
  std::vector<std::unique_ptr<TSubMeshBase>> BindPoses;
};
