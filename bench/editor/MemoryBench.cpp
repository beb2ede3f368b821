// Resident memory with a 4097 x 4097 map open in the main window, everything counted: the live
// map, its shadow copy, the layers, the bitmaps, the overview, the terrain mesh and whatever the
// GL driver keeps for it. A fresh process (this program started again) reads VmRSS before it makes
// the window and after it has loaded the project and painted a frame, and the share of each step
// and of each object it can name.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "EditorBench.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "viewers/BitmapViewer.h"
#include "viewers/HeightMapOverview.h"

namespace {

int64_t HeapBytes() {
  struct mallinfo2 info = mallinfo2();
  return int64_t(info.uordblks) + int64_t(info.hblkhd);
}

int64_t DibBytes(const TDibBitmap* b) { return b ? int64_t(b->BytesPerLine()) * b->Height() : 0; }
int64_t Bitmap32Bytes(const TBitmap32* b) { return b ? int64_t(b->Width()) * b->Height() * 4 : 0; }

// The peak (VmHWM) starts again from the current resident size.
void ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

void Put(const char* name, double value) { std::printf("%s %.6f\n", name, value); }

// What the process holds at one moment.
struct TSample {
  int64_t Rss = ResidentBytes();
  int64_t Anon = ResidentAnonBytes();
  int64_t File = ResidentFileBytes();
  int64_t Heap = HeapBytes();
  void Put(const char* step) const {
    const std::string s(step);
    ::Put(("rss_" + s).c_str(), double(Rss));
    ::Put(("anon_" + s).c_str(), double(Anon));
    ::Put(("file_" + s).c_str(), double(File));
    ::Put(("heap_" + s).c_str(), double(Heap));
  }
};

}  // namespace

int RunMemoryProbe(const std::string& projectPath) {
  const TSample before;
  auto form = std::make_unique<THeightMapEditorForm>();
  const TSample built;
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 0; })) return 2;
  const TSample shown;
  ResetPeak();
  if (!form->LoadProject(projectPath)) return 3;
  const int64_t loadPeak = PeakResidentBytes();
  const TSample loaded;
  // The terrain's display lists compiled, when the first frame left any to compile, so that what
  // the GL driver keeps for them is seen apart from what drawing adds.
  if (THeightMapSubMesh* mesh = form->GetTerrain() ? form->GetTerrain()->GetSubMesh() : nullptr;
      mesh && form->Renderer() && form->Canvas3d()->MakeCurrent()) {
    mesh->CompilePending(*form->Renderer());
    form->Canvas3d()->doneCurrent();
  }
  const TSample compiled;
  ResetPeak();
  // LoadProject paints its first frame itself, under its progress window, so no frame comes
  // unasked: a repaint is asked for, as a user turning the view asks for one.
  const int32_t frames = form->FramesPainted();
  form->Repaint3DView();
  if (!WaitUntil([&] { return form->FramesPainted() > frames; })) return 4;
  // A few more frames, as a user turning the view would cause (the GL driver's working memory
  // for drawing the mesh settles after the first ones), and whatever the 2D views paint.
  for (int i = 0; i < 8; ++i) {
    const int32_t painted = form->FramesPainted();
    form->Repaint3DView();
    WaitUntil([&] { return form->FramesPainted() > painted; }, 5000);
  }
  WaitUntil([] { return false; }, 300);
  const int64_t framePeak = PeakResidentBytes();
  const TSample after;
  // The highest the process goes while the window saves the project.
  ResetPeak();
  const int64_t savePeakBase = ResidentBytes();
  if (!form->SaveProject(BenchFile("probe_save.kpj"))) return 5;
  const int64_t savePeak = PeakResidentBytes();

  const double cells = double(form->GetHeightMap()->GetWidth()) * form->GetHeightMap()->GetHeight();
  int64_t layerMasks = 0, maskPreviews = 0, normalMaps = 0, layerPictures = 0;
  const THeightMapEditorSettings& record = form->GetProjectSettings();
  for (int32_t i = 0; i < record.Layers.Count(); ++i) {
    const THeightMapLayer* layer = record.Layers.GetLayer(i);
    if (layer->Mask) layerMasks += layer->Mask->ByteCount();
    maskPreviews += DibBytes(layer->MaskPreview.get());
    if (layer->NormalMap)
      normalMaps += int64_t(layer->NormalMap->StoredWidth()) * layer->NormalMap->StoredHeight() * 16;
    layerPictures += Bitmap32Bytes(layer->Texture.get()) + Bitmap32Bytes(layer->GetPaintBitmap());
  }
  const int64_t live = form->GetHeightMap()->ByteCount();
  const int64_t shadow = form->GetShadowHeightMap() ? form->GetShadowHeightMap()->ByteCount() : 0;
  const int64_t bitmap2d = DibBytes(form->HeightMapBitmap());
  const int64_t overview = form->Overview() ? DibBytes(form->Overview()->GetBitmap()) : 0;
  const int64_t textures = Bitmap32Bytes(form->GetWorkingTexture()) + Bitmap32Bytes(form->GetDisplayedTexture()) +
                           Bitmap32Bytes(form->ProjectTexture()) + Bitmap32Bytes(form->GetPaintDisplay());
  const THeightMapSubMesh* mesh = form->GetTerrain() ? form->GetTerrain()->GetSubMesh() : nullptr;
  const int64_t meshArrays = mesh ? int64_t(mesh->GetArrayBytes()) : 0;
  const int64_t named = live + shadow + layerMasks + maskPreviews + normalMaps + layerPictures + bitmap2d + overview +
                        textures + meshArrays;

  Put("cells", cells);
  before.Put("before");
  built.Put("built");
  shown.Put("shown");
  loaded.Put("loaded");
  compiled.Put("compiled");
  after.Put("after");
  Put("peak_load", double(loadPeak));
  Put("peak_frames", double(framePeak));
  Put("peak_save", double(savePeak));
  Put("peak_save_base", double(savePeakBase));
  Put("live_map", double(live));
  Put("shadow_map", double(shadow));
  Put("layer_masks", double(layerMasks));
  Put("layer_mask_previews", double(maskPreviews));
  Put("layer_normal_maps", double(normalMaps));
  Put("layer_pictures", double(layerPictures));
  Put("bitmap_2d", double(bitmap2d));
  Put("overview", double(overview));
  Put("textures", double(textures));
  Put("mesh_arrays", double(meshArrays));
  Put("mesh_vertices", double(mesh ? mesh->Vertices.Count() : 0));
  Put("named_total", double(named));
  std::fflush(stdout);
  form.reset();
  return 0;
}

namespace {

std::map<std::string, double> RunProbe(benchmark::State& state) {
  std::map<std::string, double> values;
  QProcess probe;
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(QString::fromLocal8Bit("/proc/self/exe"), {MemoryProbeFlag, QString::fromStdString(ProjectPath())});
  if (!probe.waitForFinished(180000) || probe.exitCode() != 0) {
    state.SkipWithError(("memory probe failed, exit " + std::to_string(probe.exitCode())).c_str());
    return values;
  }
  std::istringstream lines(probe.readAllStandardOutput().toStdString());
  std::string name;
  double value = 0;
  while (lines >> name >> value) values[name] = value;
  return values;
}

// Counters in bytes per heightmap cell: the whole process after (highest and lowest of the runs),
// the growth from before, each step, each named object (what is left of the growth is the GL
// driver, Qt and the heap's own overhead) and the peaks while loading, painting and saving.
void BM_ResidentBytesPerCell(benchmark::State& state) {
  ProjectPath();
  // The GL driver's working memory for drawing varies from run to run: three probes, the one
  // that ended highest shown in full.
  std::map<std::string, double> v;
  double lowest = 0;
  for (auto _ : state)
    for (int run = 0; run < 3; ++run) {
      std::map<std::string, double> r = RunProbe(state);
      if (r.empty()) return;
      if (v.empty() || r["rss_after"] > v["rss_after"]) v = r;
      if (lowest == 0 || r["rss_after"] < lowest) lowest = r["rss_after"];
    }
  if (v.empty() || v["cells"] <= 0) return;
  const double cells = v["cells"];
  auto perCell = [&](const char* counter, double bytes) { state.counters[counter] = bytes / cells; };
  auto growth = [&](const char* kind, const char* from, const char* to) {
    return v[std::string(kind) + "_" + to] - v[std::string(kind) + "_" + from];
  };
  const double grown = growth("rss", "before", "after");
  perCell("after_per_cell", v["rss_after"]);
  perCell("after_lowest_run", lowest);
  perCell("growth_per_cell", grown);
  perCell("peak_load", v["peak_load"]);
  perCell("peak_frames", v["peak_frames"]);
  perCell("peak_save", v["peak_save"]);
  // Growth of anonymous pages (heap, driver buffers) and of mapped library code, and of the heap.
  perCell("anon_growth", growth("anon", "before", "after"));
  perCell("code_growth", growth("file", "before", "after"));
  perCell("heap_growth", growth("heap", "before", "after"));
  perCell("step_build", growth("rss", "before", "built"));
  perCell("step_show", growth("rss", "built", "shown"));
  perCell("step_load", growth("rss", "shown", "loaded"));
  perCell("step_lists", growth("rss", "loaded", "compiled"));
  perCell("step_frame", growth("rss", "compiled", "after"));
  perCell("live", v["live_map"]);
  perCell("shadow", v["shadow_map"]);
  perCell("layer_mask", v["layer_masks"]);
  perCell("mask_preview", v["layer_mask_previews"]);
  perCell("bitmap_2d", v["bitmap_2d"]);
  perCell("overview", v["overview"]);
  perCell("mesh_arrays", v["mesh_arrays"]);
  perCell("named", v["named_total"]);
  perCell("unnamed", grown - v["named_total"]);
  state.counters["target_per_cell"] = 24;

  auto mb = [](double bytes) { return bytes / 1048576.0; };
  std::fprintf(stderr, "memory with a %.0f-cell map open (MiB; bytes per cell in brackets)\n", cells);
  std::fprintf(stderr, "  %-34s %9s %9s %9s %9s\n", "step", "rss", "anon", "code", "heap");
  const char* steps[] = {"before", "built", "shown", "loaded", "compiled", "after"};
  const char* names[] = {"before the window",    "window built (256 map)",        "shown, first frame",
                         "LoadProject returned (1st frame)", "terrain display lists compiled", "frames painted after load"};
  for (int i = 0; i < 6; ++i)
    std::fprintf(stderr, "  %-34s %9.1f %9.1f %9.1f %9.1f\n", names[i], mb(v[std::string("rss_") + steps[i]]),
                 mb(v[std::string("anon_") + steps[i]]), mb(v[std::string("file_") + steps[i]]),
                 mb(v[std::string("heap_") + steps[i]]));
  const char* objects[][2] = {{"live_map", "live map"},           {"shadow_map", "shadow map"},
                              {"layer_masks", "layer masks"},     {"layer_mask_previews", "layer mask previews"},
                              {"layer_normal_maps", "layer normal maps"}, {"bitmap_2d", "2D view bitmap"},
                              {"overview", "overview bitmap"},    {"mesh_arrays", "terrain mesh arrays"},
                              {"named_total", "named objects in all"}};
  for (const auto& o : objects)
    std::fprintf(stderr, "  %-34s %9.1f (%.2f)\n", o[1], mb(v[o[0]]), v[o[0]] / cells);
  std::fprintf(stderr, "  %-34s %9.1f (%.2f)\n", "growth not named", mb(grown - v["named_total"]),
               (grown - v["named_total"]) / cells);
  std::fprintf(stderr, "  %-34s %9.1f (%.2f); growth %.2f; mesh vertices %.0f\n", "after, in all", mb(v["rss_after"]),
               v["rss_after"] / cells, grown / cells, v["mesh_vertices"]);
  std::fprintf(stderr, "  %-34s %9.1f (%.2f)\n", "peak during LoadProject", mb(v["peak_load"]), v["peak_load"] / cells);
  std::fprintf(stderr, "  %-34s %9.1f (%.2f)\n", "peak while painting", mb(v["peak_frames"]), v["peak_frames"] / cells);
  std::fprintf(stderr, "  %-34s %9.1f (%.2f), from %.1f\n", "peak during SaveProject", mb(v["peak_save"]),
               v["peak_save"] / cells, mb(v["peak_save_base"]));
}
BENCHMARK(BM_ResidentBytesPerCell)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
