#include "MeshFixtures.h"

void AddTestSkeleton(TSkeleton& skeleton) {
  // Built through a record, since bones and frames only come from records.
  TSimpleByteArray buffer;
  TOMemStream s(buffer);
  s << int32_t(0) << int32_t(0);
  // Frames: two, three entries each (ids 0..2).
  s << int32_t(0) << int32_t(2);
  for (int f = 0; f < 2; ++f) {
    s << int32_t(0) << TSimpleString(f == 0 ? "rest" : "moved");
    TVertexArray positions, rotations;
    for (int i = 0; i < 3; ++i) {
      positions.Add(TVector3d(0, f == 1 && i == 0 ? 5.0f : 0.0f, 0));
      rotations.Add(TVector3d(0, 0, f == 1 && i == 2 ? 1.5707964f : 0.0f));
    }
    positions.Write(s);
    rotations.Write(s);
  }
  // Bones: root id 0 with one child id 2; the child's record comes first inside the root's.
  s << int32_t(0) << int32_t(1);
  {
    s << int32_t(0) << int32_t(1);  // the root's children
    {
      s << int32_t(0) << int32_t(0);  // the child's children: none
      s << int32_t(0) << int32_t(2) << TSimpleString("child") << uint32_t(0x80FF0000u) << 0.0f << 2.0f << 0.0f
        << 0.0f << 0.0f << 0.0f;
    }
    s << int32_t(0) << int32_t(0) << TSimpleString("root") << uint32_t(0xFFFFFFFFu) << 1.0f << 0.0f << 0.0f << 0.0f
      << 0.0f << 0.0f;
  }
  s << int32_t(0);
  TIMemStream in(buffer.Data, buffer.Size);
  skeleton.Read(in);
}

TSubMesh* AddPlainSubMesh(TMesh& mesh) {
  auto* sm = mesh.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
  sm->Name = "plain";
  sm->Kind = SubMeshIndexed;
  for (int i = 0; i < 4; ++i) {
    sm->Vertices.Add(TVector3d(float(i & 1), float(i >> 1), 0));
    sm->Normals.Add(TVector3d(0, 0, 1));
    sm->TexCoords.Add(TVector3d(float(i & 1), float(i >> 1), 0));
    sm->DetailCoords.Add(TTexCoord{float(i), 0.5f});
    sm->Colours.Add(TVector4d(1, 0.5f, 0.25f, 1));
  }
  auto* index = static_cast<TIndexGroup*>(sm->Groups.CreateGroup(GroupTypeIndex));
  index->MaterialName = "stone";
  index->DetailMaterialName = "grain";
  index->Tag = 7;
  for (int i : {0, 1, 2, 2, 1, 3}) index->AddIndex(i);
  auto* multi = static_cast<TMultiIndexGroup*>(sm->Groups.CreateGroup(GroupTypeMultiIndex));
  multi->Kind = GroupTriangleFan;
  multi->AddIndex(0, 0, 0);
  multi->AddIndex(1, 1, 1);
  multi->AddIndex(3, 2, 3);
  multi->AddIndex(2, 3, 2);
  auto* tex = static_cast<TTexIList*>(sm->Groups.CreateGroup(GroupTypeTexIList));
  tex->Kind = GroupTriangleStrip;
  for (int i = 0; i < 4; ++i) {
    tex->AddIndex(i);
    tex->TexCoords.Add(TVector3d(0.25f * float(i), 1, 0));
  }
  return sm;
}

namespace {
void WriteBase(TOStreamBase& s, const char* name, const std::vector<TVector3d>& v, const std::vector<TVector3d>& n) {
  s << int32_t(0) << TSimpleString(name);
  TVertexArray a, b;
  for (auto& p : v) a.Add(p);
  for (auto& p : n) b.Add(p);
  a.Write(s);
  b.Write(s);
  s << int32_t(1);
}
}  // namespace

TMorphSubMesh* AddMorphSubMesh(TMesh& mesh) {
  auto* sm = static_cast<TMorphSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeMorph));
  sm->Name = "morph";
  for (int i = 0; i < 3; ++i) {
    sm->Vertices.Add(TVector3d(0, float(i), 0));
    sm->Normals.Add(TVector3d(1, 0, 0));
  }
  // Frames come only from records: write three and read them in.
  TSimpleByteArray buffer;
  TOMemStream s(buffer);
  s << int32_t(0) << int32_t(3);
  for (float x : {0.0f, 4.0f, 8.0f}) {
    WriteBase(s, "frame", {{x, 0, 0}, {x, 1, 0}, {x, 2, 0}},
              {{1, 0, 0}, {x == 8.0f ? 0.0f : 1.0f, x == 8.0f ? 1.0f : 0.0f, 0}, {1, 0, 0}});
    s << int32_t(0);
  }
  TIMemStream in(buffer.Data, buffer.Size);
  sm->Frames.Read(in);
  return sm;
}

TSkinnedSubMesh* AddSkinnedSubMesh(TMesh& mesh) {
  auto* sm = static_cast<TSkinnedSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeSkinned));
  sm->Name = "skin";
  auto pose = std::make_unique<TSubMeshBase>();
  for (int i = 0; i < 3; ++i) {
    pose->Vertices.Add(TVector3d(float(i), 1, 0));
    pose->Normals.Add(TVector3d(0, 1, 0));
    sm->Vertices.Add(TVector3d(float(i), 1, 0));
    sm->Normals.Add(TVector3d(0, 1, 0));
  }
  sm->BindPoses.push_back(std::move(pose));
  sm->Weights.SetWeightsPerVertex(2);
  const TVertexWeightTable::TEntry rows[3][2] = {{{0, 1.0f}, {2, 0.0f}}, {{0, 0.25f}, {2, 0.75f}}, {{2, 1.0f}, {99, 0.0f}}};
  for (auto& row : rows) sm->Weights.AddRow(row);
  return sm;
}

void FillFullMesh(TMesh& mesh) {
  AddTestSkeleton(mesh.GetSkeleton());
  AddPlainSubMesh(mesh);
  AddMorphSubMesh(mesh);
  AddSkinnedSubMesh(mesh);
  mesh.AddBox(TVector3d(-1, -1, -1), TVector3d(1, 1, 1));
}
