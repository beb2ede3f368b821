// The world-objects stream of a scene of 50 markers and 2000 mesh inserts in 100 groups, each
// insert with two user-data pairs: writing it, loading it as a project (replacing the world) and
// importing it (merging with unique names), beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/KorTerrain.h"
#include "foundation/Streams.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"

namespace {

std::unique_ptr<TKorvalenWorld> MakeWorld() {
  auto world = std::make_unique<TKorvalenWorld>();
  world->SetTerrain(std::make_unique<TKorTerrain>(world.get()));
  return world;
}

void FillScene(TKorvalenWorld& world) {
  std::vector<TKorMarker*> markers;
  for (int i = 0; i < 50; ++i) {
    auto* marker = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
    marker->SetName(TSimpleString("Marker") + TSimpleString(int32_t(i)));
    marker->SetShape(static_cast<uint8_t>(i % 4), 1 + static_cast<float>(i % 5));
    markers.push_back(marker);
  }
  TSimpleList tops;
  for (int g = 0; g < 100; ++g) {
    auto* group = new TKorInsert(&world);
    group->SetName(TSimpleString("Group") + TSimpleString(int32_t(g)));
    for (int k = 0; k < 20; ++k) {
      auto* insert = new TKorMeshInsert(&world, markers[static_cast<size_t>((g * 20 + k) % 50)]);
      insert->SetName(TSimpleString("Insert") + TSimpleString(int32_t(g * 20 + k)));
      TMatrix m;
      m.Translate(static_cast<float>(k) * 3, 0, static_cast<float>(g) * 3);
      insert->SetLocalMatrix(m);
      insert->UserData.Add(std::make_unique<TUserString>("kind", "tree"));
      insert->UserData.Add(std::make_unique<TUserString>("height", "12.5"));
      insert->SetParent(group);
    }
    tops.Add(group);
  }
  world.GetTerrain()->AddInserts(tops);
}

std::vector<uint8_t> Save(TKorvalenWorld& world) {
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  world.SaveObjects(out);
  return std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size);
}

const std::vector<uint8_t>& SceneBytes() {
  static const std::vector<uint8_t> bytes = [] {
    auto world = MakeWorld();
    FillScene(*world);
    return Save(*world);
  }();
  return bytes;
}

void BM_SaveObjects(benchmark::State& state) {
  auto world = MakeWorld();
  FillScene(*world);
  for (auto _ : state) {
    TSimpleByteArray bytes;
    TOMemStream out(bytes);
    world->SaveObjects(out);
    benchmark::DoNotOptimize(bytes.Data);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SceneBytes().size()));
}
BENCHMARK(BM_SaveObjects)->Unit(benchmark::kMillisecond);

void BM_LoadObjectsAsProject(benchmark::State& state) {
  const auto& bytes = SceneBytes();
  auto world = MakeWorld();
  for (auto _ : state) {
    TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    world->LoadObjects(in, true);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadObjectsAsProject)->Unit(benchmark::kMillisecond);

void BM_ImportObjects(benchmark::State& state) {
  const auto& bytes = SceneBytes();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = MakeWorld();
    FillScene(*world);
    state.ResumeTiming();
    TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    world->LoadObjects(in, false);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ImportObjects)->Unit(benchmark::kMillisecond);

void BM_CopyStreamBytes(benchmark::State& state) {
  const auto& bytes = SceneBytes();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyStreamBytes);

}  // namespace
