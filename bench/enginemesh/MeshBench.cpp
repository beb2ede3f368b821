// Per-frame deformation (skinning, morph blends), the builders, ray picks through the octree and
// the mesh record, each with a plain reference pass where one exists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/AnimatedMesh.h"
#include "engine/Mesh.h"
#include "engine/MorphSubMesh.h"
#include "engine/SkinnedSubMesh.h"
#include "foundation/Streams.h"

namespace {

constexpr int VertexCount = 10000;

// A skeleton of two root bones (ids 0 and 1) with one frame, built through its record.
void AddTwoBones(TSkeleton& skeleton) {
  TSimpleByteArray buffer;
  TOMemStream s(buffer);
  s << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(1);
  s << int32_t(0) << TSimpleString("pose");
  TVertexArray positions, rotations;
  positions.Add(TVector3d(0, 1, 0));
  positions.Add(TVector3d(2, 0, 0));
  rotations.Add(TVector3d(0.1f, 0.2f, 0.3f));
  rotations.Add(TVector3d(0, 0.5f, 0));
  positions.Write(s);
  rotations.Write(s);
  s << int32_t(0) << int32_t(2);
  for (int32_t id = 0; id < 2; ++id)
    s << int32_t(0) << int32_t(0) << int32_t(0) << id << TSimpleString("bone") << uint32_t(0xFFFFFFFFu) << 0.0f
      << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
  s << int32_t(0);
  TIMemStream in(buffer.Data, buffer.Size);
  skeleton.Read(in);
}

TSkinnedSubMesh* AddSkin(TMesh& mesh, int32_t weightsPerVertex) {
  auto* sm = static_cast<TSkinnedSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeSkinned));
  auto pose = std::make_unique<TSubMeshBase>();
  for (int i = 0; i < VertexCount; ++i) {
    TVector3d p(float(i % 100), float(i / 100), 0);
    pose->Vertices.Add(p);
    pose->Normals.Add(TVector3d(0, 0, 1));
    sm->Vertices.Add(p);
    sm->Normals.Add(TVector3d(0, 0, 1));
  }
  sm->BindPoses.push_back(std::move(pose));
  sm->Weights.SetWeightsPerVertex(weightsPerVertex);
  for (int i = 0; i < VertexCount; ++i) {
    TVertexWeightTable::TEntry row[2] = {{0, 0.3f}, {1, 0.7f}};
    if (weightsPerVertex == 1) row[0].Weight = 1;
    sm->Weights.AddRow(row);
  }
  return sm;
}

void BM_Skin(benchmark::State& state) {
  TMesh mesh(nullptr);
  AddTwoBones(mesh.GetSkeleton());
  AddSkin(mesh, int32_t(state.range(0)));
  for (auto _ : state) {
    mesh.GetSkeleton().ApplyToMesh(true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VertexCount);
}
BENCHMARK(BM_Skin)->Arg(1)->Arg(2);

// Reference: every point and normal through one matrix, the least a skinning pass must do.
void BM_TransformReference(benchmark::State& state) {
  TVertexArray source, points, normals;
  for (int i = 0; i < VertexCount; ++i) source.Add(TVector3d(float(i % 100), float(i / 100), 0));
  points.Assign(source);
  normals.Assign(source);
  TMatrix m;
  m.SetRotation(TVector3d(0.1f, 0.2f, 0.3f));
  m.Translate(1, 2, 3);
  for (auto _ : state) {
    m.TransformPoints(VertexCount, source.Data(), 1, points.Data(), 1);
    for (int i = 0; i < VertexCount; ++i) m.RotateVector(source[i], normals[i]);
    normals.NormalizeAll();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VertexCount);
}
BENCHMARK(BM_TransformReference);

void BM_MorphBlend(benchmark::State& state) {
  TMesh mesh(nullptr);
  auto* sm = static_cast<TMorphSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeMorph));
  for (int f = 0; f < 2; ++f) {
    auto* frame = new TMorphFrame(&sm->Frames);  // owned by the frame list
    for (int i = 0; i < VertexCount; ++i) {
      frame->Vertices.Add(TVector3d(float(i), float(f), 0));
      frame->Normals.Add(TVector3d(0, float(f), 1));
    }
  }
  sm->SetFrame(0);
  for (auto _ : state) {
    sm->SetInterpolatedFrame(0, 1, 0.37f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VertexCount);
}
BENCHMARK(BM_MorphBlend);

void BM_AddSphere(benchmark::State& state) {
  int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    TMesh mesh(nullptr);
    mesh.AddSphere(TVector3d(0, 0, 0), n, n, 1);
    benchmark::DoNotOptimize(mesh.GetSubMeshes().GetSubMesh(0)->Vertices.Count());
  }
  state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_AddSphere)->Arg(9)->Arg(32);

void BM_PickRay(benchmark::State& state) {
  TMesh mesh(nullptr);
  mesh.AddSphere(TVector3d(0, 0, 0), 64, 64, 1);
  mesh.GetOctree();
  float distance = 0;
  int i = 0;
  for (auto _ : state) {
    float x = float(i++ % 100) / 60 - 0.8f;
    benchmark::DoNotOptimize(mesh.PickRay(TRay(TVector3d(x, 0.1f, 10), TVector3d(0, 0, -1)), distance));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickRay);

// Reference: the same rays against every triangle, without the octree.
void BM_PickRayBruteForce(benchmark::State& state) {
  TMesh mesh(nullptr);
  mesh.AddSphere(TVector3d(0, 0, 0), 64, 64, 1);
  TPolygonList polygons;
  mesh.CollectPolygons(polygons, TMatrix());
  int i = 0;
  for (auto _ : state) {
    float x = float(i++ % 100) / 60 - 0.8f;
    TRay ray(TVector3d(x, 0.1f, 10), TVector3d(0, 0, -1));
    float best = 1e30f, d = 0;
    for (int32_t p = 0; p < polygons.Count(); ++p)
      if (polygons.Get(p)->IntersectRay(ray, d) && d < best) best = d;
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickRayBruteForce);

void BM_MeshRecord(benchmark::State& state) {
  TMesh mesh(nullptr);
  AddTwoBones(mesh.GetSkeleton());
  AddSkin(mesh, 2);
  mesh.AddSphere(TVector3d(0, 0, 0), 32, 32, 1);
  TSimpleByteArray buffer;
  {
    TOMemStream out(buffer);
    mesh.Write(out);
  }
  for (auto _ : state) {
    TSimpleByteArray again;
    TOMemStream out(again);
    mesh.Write(out);
    TMesh copy(nullptr);
    TIMemStream in(again.Data, again.Size);
    copy.Read(in);
    benchmark::DoNotOptimize(copy.GetSubMeshes().Count());
  }
  state.SetBytesProcessed(state.iterations() * buffer.Size * 2);
}
BENCHMARK(BM_MeshRecord);

}  // namespace
