// Texture Settings' Alpha Map... on a 2049 x 2049 project with a 2048 x 2048 texture and light map
// (four texture layers, their pictures and the log written), from a copy of the layers as Texture
// Settings holds them: the longest stretch between two reports to the progress bar, from the start
// to the end, which a person sees as a still window. Counters: the whole export and the longest
// silent stretch, in seconds of the export's own processor time (so that a loaded machine does not
// lengthen them) and of the clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "bench/texture/TextureBenchProject.h"
#include "foundation/Progress.h"
#include "texture/AlphaMapExport.h"

namespace {

using namespace texture_bench;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TSilences : TProgress {
  double LastCpu = ThreadSeconds();
  std::chrono::steady_clock::time_point LastClock = std::chrono::steady_clock::now();
  double LongestCpu = 0, LongestClock = 0;
  bool Step(int64_t, int64_t) override {
    Mark();
    return true;
  }
  void Mark() {
    const double cpu = ThreadSeconds();
    LongestCpu = std::max(LongestCpu, cpu - LastCpu);
    LongestClock = std::max(LongestClock, Seconds(LastClock));
    LastCpu = cpu;
    LastClock = std::chrono::steady_clock::now();
  }
};

void BM_AlphaMapExportLongestSilence(benchmark::State& state) {
  TProject project;
  THeightMapLayer& base = *project.Record.Layers.GetLayer(0);
  base.Texture = Picture(OutputSize, 5);
  const std::unique_ptr<TBitmap32> light = Picture(OutputSize, 7);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lw_bench_alpha_maps";
  TAlphaMapExportOptions options;
  options.Folder = folder.string() + "/";
  double cpu = 0, clock = 0, longestCpu = 0, longestClock = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The window exports its own copy of the layers, whose normal maps are built anew.
    THeightMapLayerList layers;
    layers.Assign(project.Record.Layers);
    const double cpuStart = ThreadSeconds();
    const auto clockStart = std::chrono::steady_clock::now();
    TSilences silences;
    if (!ExportAlphaMaps(layers, *base.Texture, light.get(), options, &silences))
      state.SkipWithError("the alpha maps were not written");
    silences.Mark();  // the stretch after the last report
    cpu += ThreadSeconds() - cpuStart;
    clock += Seconds(clockStart);
    longestCpu = std::max(longestCpu, silences.LongestCpu);
    longestClock = std::max(longestClock, silences.LongestClock);
  }
  std::filesystem::remove_all(folder);
  const double n = double(state.iterations());
  state.counters["export_cpu_s"] = cpu / n;
  state.counters["export_s"] = clock / n;
  state.counters["longest_silence_cpu_s"] = longestCpu;
  state.counters["longest_silence_s"] = longestClock;
}
BENCHMARK(BM_AlphaMapExportLongestSilence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
