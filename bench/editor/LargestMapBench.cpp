// The largest map the program allows, 16384 x 16384, through the main window as a user meets it:
// New through its dialog, one Build stroke in the 2D view, Undo, Save As and Load, each timed once,
// with the process's resident bytes per cell after each step and at its peak. It needs about 12 GB,
// so it runs only when LW_BENCH_LARGEST=1 asks (alone on the machine, and briefly).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EditorBench.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/UndoList.h"
#include "platform/Dialogs.h"
#include "shell/FileNewForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/BrushTools.h"
#include "tools/HeightMapViewer.h"

namespace {

constexpr int32_t LargestSide = 16384;

void BM_LargestMap(benchmark::State& state) {
  if (!std::getenv("LW_BENCH_LARGEST")) {
    state.SkipWithError("runs only with LW_BENCH_LARGEST=1 (it needs about 12 GB)");
    return;
  }
  const double cells = double(LargestSide) * LargestSide;
  const std::string path = BenchFile("largest.kpj");
  for (auto _ : state) {
    TScopedScriptedDialogs dialogs;
    auto form = std::make_unique<THeightMapEditorForm>();
    form->show();
    if (!WaitUntil([&] { return form->FramesPainted() > 0; })) {
      state.SkipWithError("no first frame");
      return;
    }
    auto bytesPerCell = [&] { return double(ResidentBytes()) / cells; };

    // New, through its dialog, without generation.
    dialogs.ModalAnswers.push_back([](QObject& window) {
      auto& dialog = static_cast<TFileNewForm&>(window);
      dialog.UseCustomSize->click();
      dialog.CustomX->SetValue(LargestSide);
      dialog.CustomY->SetValue(LargestSide);
      dialog.NoAutoCB->click();
      dialog.OkButtonClick();
      return dialog.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    // Until the new map's first 3D frame, which a long command draws before its box goes.
    int32_t frames = form->FramesPainted();
    auto t0 = TBenchClock::now();
    form->Action("NewAction")->trigger();
    WaitUntil([&] { return form->FramesPainted() > frames; });
    state.counters["new_s"] = SecondsSince(t0);
    if (form->GetHeightMap()->GetWidth() != LargestSide) {
      state.SkipWithError(("New refused: " + (dialogs.Messages.empty() ? std::string() : dialogs.Messages.back().Text)).c_str());
      return;
    }
    state.counters["new_bytes_per_cell"] = bytesPerCell();

    // One stroke across the middle of the 2D view.
    form->SetToolMode(tiBuild);
    THeightMapViewer* view = form->HeightMapView();
    const QPoint centre = view->BitmapToScreen(TVector2d(LargestSide / 2.0f, LargestSide / 2.0f));
    t0 = TBenchClock::now();
    view->OnMouseDown(view, Qt::LeftButton, Qt::NoModifier, centre.x(), centre.y());
    for (int i = 1; i <= 20; ++i) view->OnMouseMove(view, Qt::NoModifier, centre.x() + i, centre.y());
    view->OnMouseUp(view, Qt::LeftButton, Qt::NoModifier, centre.x() + 20, centre.y());
    QApplication::processEvents();
    state.counters["stroke_s"] = SecondsSince(t0);
    if (form->GetUndoList().UndoCount() != 1) state.SkipWithError("the stroke made no undo step");
    state.counters["stroke_bytes_per_cell"] = bytesPerCell();

    t0 = TBenchClock::now();
    form->UndoActionExecute();
    QApplication::processEvents();
    state.counters["undo_s"] = SecondsSince(t0);

    dialogs.FileAnswers = {path};
    t0 = TBenchClock::now();
    if (!form->SaveProjectAs(true)) state.SkipWithError("save failed");
    state.counters["save_s"] = SecondsSince(t0);
    state.counters["save_bytes_per_cell"] = bytesPerCell();

    t0 = TBenchClock::now();
    frames = form->FramesPainted();
    if (!form->LoadProject(path)) state.SkipWithError("load failed");
    WaitUntil([&] { return form->FramesPainted() > frames; });
    state.counters["load_s"] = SecondsSince(t0);
    state.counters["load_bytes_per_cell"] = bytesPerCell();
    state.counters["peak_bytes_per_cell"] = double(PeakResidentBytes()) / cells;
    std::error_code ec;
    state.counters["file_MB"] = double(std::filesystem::file_size(path, ec)) / 1e6;
    form.reset();
    std::filesystem::remove(path, ec);
  }
}
BENCHMARK(BM_LargestMap)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
