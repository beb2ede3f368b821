// Saving and loading a 4097 x 4097 project (about 67 MB of body: the live map and the layer's
// copy of it) with SaveProjectFile and LoadProjectFile, beside raw zlib deflate and inflate of the
// same body bytes in the same run; then the main window's own LoadProject and SaveProject on that
// file, which add the swap-in, the 2D bitmap redraw and the terrain set-up.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "EditorBench.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/ProjectFile.h"

namespace {

void SetBodyBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ProjectFixture().Body.Size));
}

bool SaveOnce(const std::string& path) { return SaveProjectFile(ProjectFixture().Record, path.c_str()); }

// A load as the main window makes one: into a fresh record, map, texture and point groups.
struct TLoaded {
  THeightMapEditorSettings Record;
  TTerrainHeightMap Map;
  TBitmap32 Texture{true};
  TNamedSavedPoints Points;
};

bool LoadOnce(std::unique_ptr<TLoaded>& loaded) {
  loaded = std::make_unique<TLoaded>();
  loaded->Record.HeightMap = &loaded->Map;
  loaded->Record.Texture = &loaded->Texture;
  loaded->Record.PointGroups = &loaded->Points;
  return LoadProjectFile(loaded->Record, ProjectFixture().Path.c_str());
}

std::vector<uint8_t> DeflateBuffer() {
  return std::vector<uint8_t>(deflateBound(nullptr, uLong(ProjectFixture().Body.Size)) + 4096);
}

void SetSizes(benchmark::State& state) {
  const TProjectFixture& f = ProjectFixture();
  state.counters["body_MB"] = double(f.Body.Size) / 1e6;
  state.counters["file_MB"] = double(f.FileBytes) / 1e6;
}

void BM_ProjectSave(benchmark::State& state) {
  const std::string path = BenchFile("save.kpj");
  ProjectFixture();
  for (auto _ : state)
    if (!SaveOnce(path)) state.SkipWithError("save failed");
  SetBodyBytes(state);
  SetSizes(state);
  std::remove(path.c_str());
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawDeflateChunked(benchmark::State& state) {
  std::vector<uint8_t> out = DeflateBuffer();
  for (auto _ : state) RawDeflateChunked(ProjectFixture().Body, out);
  SetBodyBytes(state);
}
BENCHMARK(BM_RawDeflateChunked)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawDeflateOneGo(benchmark::State& state) {
  std::vector<uint8_t> out = DeflateBuffer();
  for (auto _ : state) RawDeflateOneGo(ProjectFixture().Body, out);
  SetBodyBytes(state);
}
BENCHMARK(BM_RawDeflateOneGo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectLoad(benchmark::State& state) {
  ProjectFixture();
  std::unique_ptr<TLoaded> loaded;
  for (auto _ : state) {
    if (!LoadOnce(loaded)) state.SkipWithError("load failed");
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  SetBodyBytes(state);
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RawInflate(benchmark::State& state) {
  std::vector<uint8_t> out(size_t(ProjectFixture().Body.Size));
  for (auto _ : state)
    if (RawInflate(ProjectFixture().ChunkedStream, out) != out.size()) state.SkipWithError("inflate short");
  SetBodyBytes(state);
}
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond)->Iterations(10);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double Seconds(TBenchClock::time_point a, TBenchClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Ours and the references alternate inside one benchmark, so that a machine whose speed changes
// from second to second weighs on all alike. The time shown is ours; the counters are medians,
// and "ratio" is ours over the raw deflate of the same body in the container's 32 KB sync-flushed
// chunks at the same level (the stream the file holds), into memory already in use. The one-go
// deflate is shown beside it.
void BM_SaveOverRawDeflate(benchmark::State& state) {
  const std::string path = BenchFile("pair_save.kpj");
  std::vector<uint8_t> out = DeflateBuffer();
  const TProjectFixture& f = ProjectFixture();
  std::vector<double> ours, chunked, oneGo;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    RawDeflateChunked(f.Body, out);
    auto t1 = TBenchClock::now();
    RawDeflateOneGo(f.Body, out);
    auto t2 = TBenchClock::now();
    if (!SaveOnce(path)) state.SkipWithError("save failed");
    auto t3 = TBenchClock::now();
    chunked.push_back(Seconds(t0, t1));
    oneGo.push_back(Seconds(t1, t2));
    ours.push_back(Seconds(t2, t3));
    state.SetIterationTime(ours.back());
  }
  state.counters["save_ms"] = 1e3 * Median(ours);
  state.counters["deflate_chunked_ms"] = 1e3 * Median(chunked);
  state.counters["deflate_onego_ms"] = 1e3 * Median(oneGo);
  state.counters["ratio"] = Median(ours) / Median(chunked);
  state.counters["ratio_onego"] = Median(ours) / Median(oneGo);
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveOverRawDeflate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A load into fresh objects, as the main window makes it, beside a raw inflate of the file's own
// stream (and of the one-go stream) into a buffer of the body's size that is already in use.
// "ratio" is the median of ours over the median of the inflate of the file's stream.
void BM_LoadOverRawInflate(benchmark::State& state) {
  const TProjectFixture& f = ProjectFixture();
  std::vector<uint8_t> out(size_t(f.Body.Size));
  std::unique_ptr<TLoaded> loaded;
  std::vector<double> ours, chunked, oneGo;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    RawInflate(f.ChunkedStream, out);
    auto t1 = TBenchClock::now();
    RawInflate(f.OneGoStream, out);
    auto t2 = TBenchClock::now();
    if (!LoadOnce(loaded)) state.SkipWithError("load failed");
    auto t3 = TBenchClock::now();
    loaded.reset();
    chunked.push_back(Seconds(t0, t1));
    oneGo.push_back(Seconds(t1, t2));
    ours.push_back(Seconds(t2, t3));
    state.SetIterationTime(ours.back());
  }
  state.counters["load_ms"] = 1e3 * Median(ours);
  state.counters["inflate_chunked_ms"] = 1e3 * Median(chunked);
  state.counters["inflate_onego_ms"] = 1e3 * Median(oneGo);
  state.counters["ratio"] = Median(ours) / Median(chunked);
  state.counters["ratio_onego"] = Median(ours) / Median(oneGo);
}
BENCHMARK(BM_LoadOverRawInflate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The main window, shown and painted once, as the user has it before opening the project.
std::unique_ptr<THeightMapEditorForm> ShownEditor(benchmark::State& state) {
  auto form = std::make_unique<THeightMapEditorForm>();
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 0; })) state.SkipWithError("no first frame");
  return form;
}

// LoadProject from the call to its return (read, swap-in, 2D bitmap, terrain mesh set-up); the
// frame that follows (display lists compiled and drawn) is shown apart, and so is the file load
// alone, measured beside it.
void BM_WindowLoadProject(benchmark::State& state) {
  ProjectFixture();
  const std::string& path = ProjectPath();
  auto form = ShownEditor(state);
  std::unique_ptr<TLoaded> loaded;
  double window = 0, frame = 0, file = 0;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    if (!LoadOnce(loaded)) state.SkipWithError("load failed");
    auto t1 = TBenchClock::now();
    loaded.reset();
    const int32_t frames = form->FramesPainted();
    auto t2 = TBenchClock::now();
    if (!form->LoadProject(path)) state.SkipWithError("window load failed");
    auto t3 = TBenchClock::now();
    if (!WaitUntil([&] { return form->FramesPainted() > frames; })) state.SkipWithError("no frame after load");
    auto t4 = TBenchClock::now();
    file += std::chrono::duration<double>(t1 - t0).count();
    const double t = std::chrono::duration<double>(t3 - t2).count();
    window += t;
    frame += std::chrono::duration<double>(t4 - t3).count();
    state.SetIterationTime(t);
  }
  const double n = double(state.iterations());
  state.counters["LoadProject_ms"] = 1e3 * window / n;
  state.counters["then_frame_ms"] = 1e3 * frame / n;
  state.counters["LoadProjectFile_ms"] = 1e3 * file / n;
  state.counters["over_file_load"] = window / file;
  SetBodyBytes(state);
}
BENCHMARK(BM_WindowLoadProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// SaveProject from the call to its return (the live map back into its layer, the file, title and
// recent-file menu), beside SaveProjectFile of the same document.
void BM_WindowSaveProject(benchmark::State& state) {
  ProjectFixture();
  const std::string& path = ProjectPath();
  const std::string windowPath = BenchFile("window_save.kpj"), filePath = BenchFile("file_save.kpj");
  auto form = ShownEditor(state);
  if (!form->LoadProject(path)) state.SkipWithError("window load failed");
  WaitUntil([&] { return form->FramesPainted() > 1; });
  double window = 0, file = 0;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    if (!SaveOnce(filePath)) state.SkipWithError("save failed");
    auto t1 = TBenchClock::now();
    if (!form->SaveProject(windowPath)) state.SkipWithError("window save failed");
    auto t2 = TBenchClock::now();
    file += std::chrono::duration<double>(t1 - t0).count();
    const double t = std::chrono::duration<double>(t2 - t1).count();
    window += t;
    state.SetIterationTime(t);
  }
  const double n = double(state.iterations());
  state.counters["SaveProject_ms"] = 1e3 * window / n;
  state.counters["SaveProjectFile_ms"] = 1e3 * file / n;
  state.counters["over_file_save"] = window / file;
  SetBodyBytes(state);
  std::remove(windowPath.c_str());
  std::remove(filePath.c_str());
}
BENCHMARK(BM_WindowSaveProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
