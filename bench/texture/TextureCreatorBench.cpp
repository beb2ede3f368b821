// The Texture Creator's Generate at its largest size (1280 x 1280, Multi Fractal, seamless, with
// displacement and lighting at half influence) beside the model's noise walk of the same settings
// into a heightmap of that size, in the same run: colouring and lighting on top of the noise should
// cost little next to the noise itself. Each iteration times both; the counters give the seconds of
// each and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/heightmap/TileHeightMap.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/ui/TextureGeneratorForm.h"

namespace {

constexpr int Size = 1280;

void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "bench_texture";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
}

void BM_TextureCreatorGenerate(benchmark::State& state) {
  EnsureApplication();
  // The window's presets file goes to the temporary folder, never beside the program.
  const std::filesystem::path presets = std::filesystem::temp_directory_path() / "lw_bench_textureSettings.tsf";
  TTextureGeneratorForm::PresetsPathOverride = presets.string();
  auto form = std::make_unique<TTextureGeneratorForm>(nullptr);
  TTexCreateSettings& s = form->Presets().Current;
  s.NoiseType = 1;
  s.Seamless = true;
  s.Displacement = 0.25f;
  s.Octaves = 6;
  s.Seed = 1234;
  s.ColourMap.Add(0x203040);
  s.ColourMap.Add(0x80C060);
  s.ColourMap.Add(0xF0F0F0);
  s.Lighting = true;
  s.LightInfluence = 50;
  form->SettingsToControls();
  form->BitmapWidth->setValue(Size);
  form->BitmapHeight->setValue(Size);

  TNoiseToHeightmap model;
  TTileHeightMap map(Size, Size);
  double window = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    form->GenerateButtonClick();
    auto t1 = std::chrono::steady_clock::now();
    model.Settings = form->Presets().Current;
    model.Generate(map);
    auto t2 = std::chrono::steady_clock::now();
    window += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(form->ResultImage().ScanLine(0));
  }
  state.counters["window_s"] = window / double(state.iterations());
  state.counters["model_noise_s"] = reference / double(state.iterations());
  state.counters["ratio"] = window / reference;
  form.reset();
  TTextureGeneratorForm::PresetsPathOverride.clear();
  std::filesystem::remove(presets);
}
BENCHMARK(BM_TextureCreatorGenerate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
