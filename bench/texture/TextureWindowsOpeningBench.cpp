// The texture windows as they open on a large map:
//   - the preset chooser ("Preset Terrain Textures") opening, with its first preview, on a
//     4097 x 4097 map beside the same on a 513 x 513 map in the same iteration;
//   - one preset preview (a click on another preset row) on each map, as the chooser draws it;
//   - the preset editor opened by the chooser's Change (and Add) on each map;
//   - Texture Settings (Ctrl+E) taking the 4097 x 4097 project and showing its window.
// A preview is 128 pixels whatever the map: the 4097 figures should stay within twice the 513
// ones (counter "ratio").
#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <filesystem>

#include "bench/texture/TextureBenchProject.h"
#include "platform/Dialogs.h"
#include "texture/PresetPreview.h"
#include "texture/TexturePresets.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"

namespace {

using namespace texture_bench;

// The hills of the texture benchmarks over a map of any size (the same ground at another
// resolution).
std::unique_ptr<TTerrainHeightMap> HillMap(int32_t size) {
  auto map = std::make_unique<TTerrainHeightMap>(size, size);
  const double scale = double(ProjectMapSize) / size;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) map->SetValue(x, y, int16_t(HillHeight(int32_t(x * scale), int32_t(y * scale))));
  map->FillBorder();
  map->RecalcMinMax();
  map->WorldWidth = 4000;
  map->HeightScale = 0.5f;
  return map;
}

// A settings file of the run's own, so no remembered choice of a person's changes what is timed.
void OwnSettings() {
  const std::string settings = (std::filesystem::temp_directory_path() / "lw_bench_texture_windows.ini").string();
  std::filesystem::remove(settings);
  setenv("LANDWEAVER_SETTINGS", settings.c_str(), 1);
}

// One category of two lit presets, as the shipped presets are made.
std::unique_ptr<TTexturePresetsList> Presets() {
  auto list = std::make_unique<TTexturePresetsList>();
  auto* category = new TTexturePresetCategory;
  category->Name = "Bench";
  for (const char* name : {"Hills", "Ridges"}) {
    auto* preset = new THeightMapLayer;
    preset->Name = name;
    AddLitTextureLayers(*preset);
    category->Add(preset);
  }
  list->Add(category);
  return list;
}

struct TPair {
  std::unique_ptr<TTerrainHeightMap> Small = HillMap(513), Large = HillMap(4097);
};

void Report(benchmark::State& state, double smallSeconds, double largeSeconds) {
  const double n = double(state.iterations());
  state.counters["s_513"] = smallSeconds / n;
  state.counters["s_4097"] = largeSeconds / n;
  state.counters["ratio"] = largeSeconds / smallSeconds;
}

// Each iteration opens on both maps, turns taken going first, so a drift in the machine's load
// falls on both; then the figures.
template <class TOpen>
void OpenOnBoth(benchmark::State& state, TPair& maps, TOpen open) {
  double small = 0, large = 0;
  bool largeFirst = false;
  for (auto _ : state) {
    if (largeFirst) open(*maps.Large, large);
    open(*maps.Small, small);
    if (!largeFirst) open(*maps.Large, large);
    largeFirst = !largeFirst;
  }
  Report(state, small, large);
}

void BM_PresetChooserOpening(benchmark::State& state) {
  OwnSettings();
  Application();
  TPair maps;
  std::unique_ptr<TTexturePresetsList> presets = Presets();
  THeightMapEditorSettings project;
  OpenOnBoth(state, maps, [&](TTerrainHeightMap& map, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    TPresetTextureSettingsForm chooser(nullptr, true, &project, "", presets.get(), &map);
    chooser.show();
    QApplication::processEvents();
    seconds += Seconds(start);
    benchmark::DoNotOptimize(chooser.TextureLayerPreview->Picture().ScanLine(0));
  });
}
BENCHMARK(BM_PresetChooserOpening)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_PresetPreview(benchmark::State& state) {
  TPair maps;
  std::unique_ptr<TTexturePresetsList> presets = Presets();
  THeightMapLayer& preset = *(*presets)[0]->GetLayer(1);
  const TPresetPreviewGround smallGround(*maps.Small, TPresetTextureSettingsForm::PreviewSize, 10);
  const TPresetPreviewGround largeGround(*maps.Large, TPresetTextureSettingsForm::PreviewSize, 10);
  TDibBitmap picture;
  double small = 0, large = 0;
  for (auto _ : state) {
    for (auto [ground, seconds] : {std::pair{&smallGround, &small}, std::pair{&largeGround, &large}}) {
      const auto start = std::chrono::steady_clock::now();
      ground->Render(preset, picture);
      *seconds += Seconds(start);
      benchmark::DoNotOptimize(picture.ScanLine(0));
    }
  }
  Report(state, small, large);
}
BENCHMARK(BM_PresetPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Change in the chooser: from the click until the preset editor stands on the screen (it is then
// closed by its Cancel, outside the time).
void BM_PresetEditorOpening(benchmark::State& state) {
  OwnSettings();
  Application();
  TPair maps;
  std::unique_ptr<TTexturePresetsList> presets = Presets();
  THeightMapEditorSettings project;
  TScopedScriptedDialogs dialogs;
  OpenOnBoth(state, maps, [&](TTerrainHeightMap& map, double& seconds) {
    TPresetTextureSettingsForm chooser(nullptr, false, &project, "", presets.get(), &map);
    chooser.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto& editor = dynamic_cast<TPresetTextureLayerForm&>(window);
      editor.show();
      QApplication::processEvents();
      seconds += Seconds(start);
      shown = true;
      editor.hide();
      return TModalResult::Cancel;
    });
    chooser.ChangeButtonClick();
    if (!shown) state.SkipWithError("the preset editor did not open");
  });
}
BENCHMARK(BM_PresetEditorOpening)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// Ctrl+E: the window takes the project (its own copy of the layers) and shows, on a 4097 x 4097
// project of one lit layer with a mask layer beside it.
void BM_TextureSettingsOpening4097(benchmark::State& state) {
  OwnSettings();
  Application();
  std::unique_ptr<TTerrainHeightMap> map = HillMap(4097);
  THeightMapEditorSettings record;
  auto* main = new THeightMapLayer;
  main->Name = "Main Heightmap";
  main->SetMask(*map);
  AddLitTextureLayers(*main);
  record.Layers.Add(main);
  auto* mask = new THeightMapLayer;
  mask->Name = "Mask";
  mask->SetMask(*map);
  record.Layers.Add(mask);
  TBitmap32 texture;
  texture.SetSize(4096, 4096);
  record.HeightMap = map.get();
  record.Texture = &texture;
  record.TextureSizeIndex = 7;
  TTerrainTextureGeneratorForm window(nullptr);
  double seconds = 0, first = -1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    window.LoadEditorSettings(&record);
    window.show();
    QApplication::processEvents();
    const double once = Seconds(start);
    seconds += once;
    if (first < 0) first = once;
    window.hide();
  }
  state.counters["s_4097"] = seconds / double(state.iterations());
  // The first opening, on memory the process has not used yet, as a person's first Ctrl+E is.
  state.counters["s_first"] = first;
}
BENCHMARK(BM_TextureSettingsOpening4097)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
