// The texture windows' commands in the shown main window, driven through their actions with the
// windows answered by script, as a person meets them:
//   - Ctrl+E ("Edit Texture Settings...") on the 4097 x 4097 project: the time until its progress
//     window shows, and until Texture Settings stands on the screen (then closed by its Cancel,
//     outside the time);
//   - "Preset Terrain Textures": the chooser's opening with its first preview, and one preview
//     (a click on the other preset), on the 4097 project beside a 513 x 513 map in the same
//     iteration, turns taken going first.
// Targets: Ctrl+E shows its progress window (or its window) within 0.5 s; the chooser's figures on
// 4097 stay within twice those on 513 (counters "chooser_ratio" and "preview_ratio").
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include "EditorBench.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "bench/texture/TextureBenchProject.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "texture/TexturePresets.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "ui/ProgressForm.h"

namespace {

// The moment the first progress window of a command shows.
class TProgressWatch : public QObject {
public:
  std::optional<TBenchClock::time_point> Shown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !Shown && dynamic_cast<TProgressForm*>(watched)) Shown = TBenchClock::now();
    return false;
  }
};

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A shown main window holding one category of two lit presets, as the shipped ones are made.
std::unique_ptr<THeightMapEditorForm> OpenWindow(benchmark::State& state) {
  auto form = std::make_unique<THeightMapEditorForm>();
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 0; })) {
    state.SkipWithError("no first frame");
    return nullptr;
  }
  TTexturePresetsList& presets = form->TexturePresets();
  auto* category = new TTexturePresetCategory;
  category->Name = "Bench";
  for (const char* name : {"Hills", "Ridges"}) {
    auto* preset = new THeightMapLayer;
    preset->Name = name;
    texture_bench::AddLitTextureLayers(*preset);
    category->Add(preset);
  }
  presets.Add(category);
  return form;
}

// "Preset Terrain Textures" on the window: its opening and one preview, added to the sums.
void ChooserOnce(THeightMapEditorForm& form, TScriptedDialogs& dialogs, double& opening, double& preview,
                 benchmark::State& state) {
  bool shown = false;
  const auto start = TBenchClock::now();
  dialogs.ModalAnswers.push_back([&](QObject& window) {
    auto& chooser = dynamic_cast<TPresetTextureSettingsForm&>(window);
    chooser.show();
    QCoreApplication::processEvents();
    opening += SecondsSince(start);
    QTreeWidgetItem* other = chooser.SettingsListView->topLevelItem(1);
    const auto click = TBenchClock::now();
    chooser.SettingsListView->setCurrentItem(other);
    other->setSelected(true);
    QCoreApplication::processEvents();
    preview += SecondsSince(click);
    shown = true;
    chooser.hide();
    return TModalResult::Cancel;
  });
  form.Action("PresetTextureSetupAction")->trigger();
  if (!shown) state.SkipWithError("the preset chooser did not open");
  Settle();
}

void BM_TextureSettingsCommand(benchmark::State& state) {
  std::unique_ptr<THeightMapEditorForm> large = OpenWindow(state), small = OpenWindow(state);
  if (!large || !small) return;
  if (!large->LoadProject(ProjectPath())) return state.SkipWithError("the 4097 project did not load");
  {
    // The project's ground brought down: the same hills, an eighth of the cells each way.
    const TProjectFixture& project = ProjectFixture();
    auto map = std::make_unique<TTerrainHeightMap>();
    map->ResizeFrom(project.Map, 513, 513, rmBilinear);
    map->SetExtents(project.Map.WorldWidth, project.Map.WorldDepth, project.Map.HeightScale);
    std::unique_ptr<TSelectionMask> old;
    small->ReplaceHeightMap(std::move(map), nullptr, old);
  }
  Settle();
  TScopedScriptedDialogs dialogs;
  TProgressWatch watch;
  QCoreApplication::instance()->installEventFilter(&watch);

  double progress = 0, settings = 0;
  double chooserSmall = 0, chooserLarge = 0, previewSmall = 0, previewLarge = 0;
  bool largeFirst = true;
  for (auto _ : state) {
    // Ctrl+E on the large project.
    watch.Shown.reset();
    bool shown = false;
    const auto start = TBenchClock::now();
    dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto& generator = dynamic_cast<TTerrainTextureGeneratorForm&>(window);
      generator.show();
      QCoreApplication::processEvents();
      settings += SecondsSince(start);
      shown = true;
      generator.hide();
      return TModalResult::Cancel;
    });
    large->Action("EditTextureSettingsAction")->trigger();
    if (!shown) return state.SkipWithError("Texture Settings did not open");
    if (!watch.Shown) return state.SkipWithError("no progress window on the 4097 project");
    progress += std::chrono::duration<double>(*watch.Shown - start).count();
    Settle();

    // The chooser on both maps.
    if (largeFirst) ChooserOnce(*large, dialogs, chooserLarge, previewLarge, state);
    ChooserOnce(*small, dialogs, chooserSmall, previewSmall, state);
    if (!largeFirst) ChooserOnce(*large, dialogs, chooserLarge, previewLarge, state);
    largeFirst = !largeFirst;
  }
  QCoreApplication::instance()->removeEventFilter(&watch);
  const double n = double(state.iterations());
  state.counters["ctrl_e_progress_s"] = progress / n;
  state.counters["ctrl_e_window_s"] = settings / n;
  state.counters["chooser_513_s"] = chooserSmall / n;
  state.counters["chooser_4097_s"] = chooserLarge / n;
  state.counters["chooser_ratio"] = chooserLarge / chooserSmall;
  state.counters["preview_513_s"] = previewSmall / n;
  state.counters["preview_4097_s"] = previewLarge / n;
  state.counters["preview_ratio"] = previewLarge / previewSmall;
}
BENCHMARK(BM_TextureSettingsCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
