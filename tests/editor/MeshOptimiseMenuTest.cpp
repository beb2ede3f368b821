// File > Export > "Export Mesh..." then "Optimise..." on the real main window: the progress window
// reduces the live map's tiles, the preview shows them at any count and exports them, and the
// document is left as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include "EditorFixture.h"
#include "components/NumberEdit.h"
#include "export/KorLodTerrain.h"
#include "export/TileLodSubMesh.h"
#include "export/ui/MeshExportForm.h"
#include "export/ui/MeshOptimiseForm.h"
#include "export/ui/OptimiseProgressForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

// Runs the progress window as the dialog service would, letting it run to its end.
TModalResult RunProgress(TOptimiseProgressForm& form, bool abort) {
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (abort) form.CancelButton->click();
  });
  tick.start();
  form.Timer1Timer();
  tick.stop();
  return TModalResult(form.result());
}

class MeshOptimiseMenu : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // A 64 x 64 map of hills, as one undo step.
    auto map = std::make_unique<TTerrainHeightMap>(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) map->SetValue(x, y, int16_t((x * 37 + y * 11) % 300 + (x / 8) * 40));
    map->SetExtents(640, 640, 1.0f);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    Out = Dir.File("out");
    std::filesystem::create_directory(Out);
  }
  QAction* ExportMeshItem() const {
    for (QAction* a : Form->Menu("File/Export")->actions())
      if (a->text() == "Export Mesh...") return a;
    return nullptr;
  }
  // The dialog, filled in for 2 x 2 DirectX tiles of 8 x 8 samples, then "Optimise..." clicked;
  // its answer is what the dialog ended with.
  void ChooseOptimise() {
    Dialogs.ModalAnswers.push_back([this](QObject& window) {
      auto* form = qobject_cast<TMeshExportForm*>(&window);
      if (!form) return TModalResult::Cancel;
      form->Name->setText("lod");
      form->Directory->setText(QString::fromStdString(Out));
      form->NumberInX->SetIntValue(2);
      form->NumberInY->SetIntValue(2);
      form->SamplesInX->SetIntValue(8);
      form->SamplesInY->SetIntValue(8);
      form->TextureResX->SetIntValue(8);
      form->TextureResY->SetIntValue(8);
      form->MeshTypeCombo->setCurrentIndex(0);
      form->OptimiseBtn->click();
      return form->result() == int(TModalResult::OK) ? TModalResult::OK : TModalResult::Cancel;
    });
  }
  size_t FilesOut() const {
    return size_t(std::distance(std::filesystem::directory_iterator(Out), std::filesystem::directory_iterator()));
  }

  std::string Out;
};

}  // namespace

TEST_F(MeshOptimiseMenu, OptimiseReducesPreviewsAndExportsTheLiveMap) {
  const int undoSteps = Form->GetUndoList().UndoCount();
  const int16_t before = Form->GetHeightMap()->GetValue(17, 23);
  ChooseOptimise();
  Dialogs.ModalAnswers.push_back([](QObject& w) { return RunProgress(dynamic_cast<TOptimiseProgressForm&>(w), false); });
  int total = 0, lowest = 0, chosen = 0, drawnAtChosen = 0, drawnAtTotal = 0;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& preview = dynamic_cast<TMeshOptimiseForm&>(w);
    total = preview.GetTotalVertices();
    lowest = preview.GetMinimumVertices();
    TTemplateArray<int> drawn;
    preview.NumberVerts->SetIntValue(total);
    preview.GetTerrain().GetTileSubMesh()->CollectDrawnTriangles(drawn);
    drawnAtTotal = drawn.Count() / 3;
    chosen = (lowest + total) / 2;
    preview.NumberVerts->SetIntValue(chosen);
    preview.GetTerrain().GetTileSubMesh()->CollectDrawnTriangles(drawn);
    drawnAtChosen = drawn.Count() / 3;
    preview.ExportButton->click();
    return TModalResult(preview.result());
  });
  QAction* item = ExportMeshItem();
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_TRUE(Dialogs.ModalAnswers.empty());
  EXPECT_EQ(Dialogs.ModalWindows,
            (std::vector<std::string>{"TMeshExportForm", "TOptimiseProgressForm", "TMeshOptimiseForm"}));
  // The live 64 x 64 map cut 2 x 2 at 8 samples a tile: a 17 x 17 grid.
  EXPECT_EQ(total, 17 * 17);
  EXPECT_GT(lowest, 0);
  EXPECT_LT(lowest, chosen);
  EXPECT_EQ(drawnAtTotal, 2 * 16 * 16);
  EXPECT_LT(drawnAtChosen, drawnAtTotal);
  EXPECT_EQ(LastMessage(), "Export completed.");
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(std::filesystem::exists(Out + "/lod" + std::to_string(n) + ".x")) << n;
  // The document is as it was: no undo step, the same heights.
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoSteps);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(17, 23), before);
}

TEST_F(MeshOptimiseMenu, AbortReturnsToTheDialogWithNothingWritten) {
  ChooseOptimise();
  Dialogs.ModalAnswers.push_back([](QObject& w) { return RunProgress(dynamic_cast<TOptimiseProgressForm&>(w), true); });
  QAction* item = ExportMeshItem();
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(Dialogs.ModalWindows, (std::vector<std::string>{"TMeshExportForm", "TOptimiseProgressForm"}));
  EXPECT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  EXPECT_EQ(FilesOut(), 0u);
}
