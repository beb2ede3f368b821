#include "engine/SkinnedSubMesh.h"

#include <string>

#include "engine/Mesh.h"
#include "engine/Skeleton.h"
#include "foundation/Streams.h"

// ---- TVertexWeightTable

void TVertexWeightTable::Clear() {
  FEntries.clear();
  FEntries.shrink_to_fit();
  FWeightsPerVertex = 1;
  FCount = 0;
  FCapacity = 0;
}

void TVertexWeightTable::Reserve(int32_t rows) {
  if (rows < FCount) rows = FCount;
  FEntries.resize(static_cast<size_t>(rows) * static_cast<size_t>(FWeightsPerVertex));
  FCapacity = rows;
}

void TVertexWeightTable::Add(int32_t boneId, float weight) {
  if (FCount == FCapacity) Reserve(FCapacity + 30);
  TEntry& first = FEntries[static_cast<size_t>(FCount * FWeightsPerVertex)];
  first.BoneId = boneId;
  first.Weight = weight;
  ++FCount;
}

void TVertexWeightTable::AddRow(const TEntry* entries) {
  if (FCount == FCapacity) Reserve(FCapacity + 30);
  for (int32_t j = 0; j < FWeightsPerVertex; ++j) FEntries[static_cast<size_t>(FCount * FWeightsPerVertex + j)] = entries[j];
  ++FCount;
}

void TVertexWeightTable::Assign(const TVertexWeightTable& other) {
  FEntries = other.FEntries;
  FWeightsPerVertex = other.FWeightsPerVertex;
  FCount = other.FCount;
  FCapacity = other.FCapacity;
}

void TVertexWeightTable::SetWeightsPerVertex(int32_t n) {
  if (FCount != 0 || n < 1 || n > MaxWeightsPerVertex) return;
  FWeightsPerVertex = n;
  Reserve(FCapacity);
}

void TVertexWeightTable::Write(TOStreamBase& s) const {
  int32_t n = FCount * FWeightsPerVertex;
  s << int32_t(0) << FWeightsPerVertex << n;
  for (int32_t i = 0; i < n; ++i) s << int32_t(0) << FEntries[static_cast<size_t>(i)].BoneId << FEntries[static_cast<size_t>(i)].Weight;
}

void TVertexWeightTable::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t perVertex = 0;
  s >> perVertex;
  int32_t n = ReadCount(s, 12);
  if (s.ShortRead()) throw EStreamFormatError("weight table cut short");
  if (perVertex < 1 || perVertex > MaxWeightsPerVertex)
    throw EStreamFormatError("weights per vertex out of range: " + std::to_string(perVertex));
  if (n % perVertex != 0) throw EStreamFormatError("weight count is not a whole number of rows");
  Clear();
  FWeightsPerVertex = perVertex;
  int32_t rows = n / perVertex;
  Reserve(rows);
  std::vector<TEntry> row(static_cast<size_t>(perVertex));
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t j = 0; j < perVertex; ++j) {
      int32_t version = 0;
      s >> version;
      if (version > 0) throw EStreamVersionError();
      s >> row[static_cast<size_t>(j)].BoneId >> row[static_cast<size_t>(j)].Weight;
    }
    AddRow(row.data());
  }
}

// ---- TSkinnedSubMesh

TSkinnedSubMesh::~TSkinnedSubMesh() = default;

std::unique_ptr<TSubMeshBase> TSkinnedSubMesh::Clone() const {
  auto copy = std::make_unique<TSkinnedSubMesh>(nullptr);
  copy->Assign(*this);
  return copy;
}

void TSkinnedSubMesh::Assign(const TSkinnedSubMesh& other) {
  if (&other == this) return;
  Clear();
  TMorphSubMesh::Assign(other);
  Weights.Assign(other.Weights);
  for (const auto& pose : other.BindPoses) {
    auto copy = std::make_unique<TSubMeshBase>();
    copy->Assign(*pose);
    BindPoses.push_back(std::move(copy));
  }
}

void TSkinnedSubMesh::Clear() {
  TMorphSubMesh::Clear();
  Weights.Clear();
  BindPoses.clear();
}

void TSkinnedSubMesh::Skin(bool normalise) {
  TSubMeshList* owner = GetOwner();
  TMesh* mesh = owner ? owner->GetMesh() : nullptr;
  if (mesh) SkinWith(mesh->GetSkeleton(), normalise);
}

void TSkinnedSubMesh::SkinWith(TSkeleton& skeleton, bool normalise) {
  if (BindPoses.empty()) return;
  const TSubMeshBase& pose = *BindPoses.front();
  int32_t n = pose.Vertices.Count();
  // Checked when read; a table built in code that falls short skins nothing.
  if (Weights.Count() < n || Vertices.Count() < n) return;
  bool normals = pose.Normals.Count() >= n && Normals.Count() >= n;
  int32_t perVertex = Weights.GetWeightsPerVertex();
  for (int32_t i = 0; i < n; ++i) {
    if (perVertex == 1) {
      TSkeletonBone* bone = skeleton.GetBoneById(Weights.Get(i, 0).BoneId);
      if (!bone) continue;
      bone->PoseMatrix.TransformPoint(pose.Vertices[i], Vertices[i]);
      if (normals) bone->PoseMatrix.RotateVector(pose.Normals[i], Normals[i]);
      continue;
    }
    TVector3d v, nrm;
    for (int32_t j = 0; j < perVertex; ++j) {
      const TVertexWeightTable::TEntry& e = Weights.Get(i, j);
      if (e.Weight == 0.0f) continue;
      TSkeletonBone* bone = skeleton.GetBoneById(e.BoneId);
      if (!bone) continue;
      TVector3d p;
      bone->PoseMatrix.TransformPoint(pose.Vertices[i], p);
      v += p * e.Weight;
      if (normals) {
        TVector3d r;
        bone->PoseMatrix.RotateVector(pose.Normals[i], r);
        nrm += r * e.Weight;
      }
    }
    Vertices[i] = v;
    if (normals) Normals[i] = nrm;
  }
  if (normalise) Normals.NormalizeAll();
}

void TSkinnedSubMesh::CheckBones(TSkeleton& skeleton) const {
  for (int32_t i = 0; i < Weights.Count(); ++i)
    for (int32_t j = 0; j < Weights.GetWeightsPerVertex(); ++j) {
      const TVertexWeightTable::TEntry& e = Weights.Get(i, j);
      if (e.Weight != 0.0f && !skeleton.GetBoneById(e.BoneId))
        throw EStreamFormatError("vertex weight names bone " + std::to_string(e.BoneId) + ", which does not exist");
    }
}

void TSkinnedSubMesh::Write(TOStreamBase& s) const {
  TMorphSubMesh::Write(s);
  s << int32_t(0);
  Weights.Write(s);
  s << static_cast<int32_t>(BindPoses.size());
  for (const auto& pose : BindPoses) pose->Write(s);
}

void TSkinnedSubMesh::Read(TIStreamBase& s) {
  TMorphSubMesh::Read(s);
  ReadVersion(s, 0);
  Weights.Read(s);
  int32_t count = ReadCount(s, 28);
  for (int32_t i = 0; i < count; ++i) {
    auto pose = std::make_unique<TSubMeshBase>();
    pose->Read(s);
    BindPoses.push_back(std::move(pose));
  }
  if (s.ShortRead()) throw EStreamFormatError("skinned sub-mesh cut short");
  if (BindPoses.empty()) return;
  const TSubMeshBase& pose = *BindPoses.front();
  int32_t n = pose.Vertices.Count();
  if (Weights.Count() < n) throw EStreamFormatError("fewer weight rows than bind-pose vertices");
  if (Vertices.Count() < n) throw EStreamFormatError("fewer vertices than the bind pose");
  if (pose.Normals.Count() != 0 && pose.Normals.Count() != n)
    throw EStreamFormatError("bind-pose normal count differs from its vertex count");
  if (pose.Normals.Count() != 0 && Normals.Count() < n) throw EStreamFormatError("fewer normals than the bind pose");
}
