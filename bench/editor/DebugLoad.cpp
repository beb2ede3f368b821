#include <benchmark/benchmark.h>
#include <zlib.h>
#include <fstream>
#include <memory>
#include "EditorBench.h"
#include "foundation/image/DibBitmap.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "shell/project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
namespace {
double Ms(TBenchClock::time_point a, TBenchClock::time_point b) { return 1e3 * std::chrono::duration<double>(b - a).count(); }
void BM_DebugLoadSteps(benchmark::State& state) {
  const TProjectFixture& f = ProjectFixture();
  double read = 0, inflateFresh = 0, crc = 0, body = 0, preview = 0, mapread = 0;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    std::ifstream in(f.Path, std::ios::binary);
    std::vector<char> file(size_t(f.FileBytes));
    in.read(file.data(), file.size());
    auto t1 = TBenchClock::now();
    std::vector<uint8_t>* fresh = new std::vector<uint8_t>(size_t(f.Body.Size));
    RawInflate(f.ChunkedStream, *fresh);
    auto t2 = TBenchClock::now();
    benchmark::DoNotOptimize(crc32(0, fresh->data(), uInt(fresh->size())));
    auto t3 = TBenchClock::now();
    {
      THeightMapEditorSettings r; TTerrainHeightMap m; TBitmap32 t(true); TNamedSavedPoints p;
      r.HeightMap = &m; r.Texture = &t; r.PointGroups = &p;
      TIMemStream s(fresh->data(), int64_t(fresh->size()));
      auto a = TBenchClock::now();
      ReadProjectBody(r, s);
      auto b = TBenchClock::now();
      body += Ms(a, b);
      auto c = TBenchClock::now();
      r.Layers.GetLayer(0)->UpdateMaskPreview();
      preview += Ms(c, TBenchClock::now());
      TIMemStream s2(fresh->data(), int64_t(fresh->size()));
      TTerrainHeightMap m2;
      auto d = TBenchClock::now();
      m2.Read(s2);  // a map record read (the layer record begins differently, rough)
      mapread += Ms(d, TBenchClock::now());
    }
    delete fresh;
    read += Ms(t0, t1); inflateFresh += Ms(t1, t2); crc += Ms(t2, t3);
  }
  double n = state.iterations();
  state.counters["file_read"] = read / n;
  state.counters["inflate_fresh"] = inflateFresh / n;
  state.counters["crc32"] = crc / n;
  state.counters["ReadProjectBody"] = body / n;
  state.counters["mask_preview"] = preview / n;
}
BENCHMARK(BM_DebugLoadSteps)->Iterations(5);
}
