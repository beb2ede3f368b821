// Whole-map commands through the main window: resizing the map and importing a raw heightmap, each
// one undo step.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "EditorFixture.h"
#include "shell/HeightmapResizeForm.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "texture/RawImporterForm.h"

namespace {

using HeightMapCommands = EditorFixture;

TEST_F(HeightMapCommands, ResizeReplacesTheMapAsOneUndoStep) {
  PaintHeights(2);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.UsePredefined->click();
    form.HeightMapSize->setCurrentIndex(1);
    emit form.HeightMapSize->activated(1);
    form.OkButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ResizeAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 64);
  EXPECT_EQ(Form->GetShadowHeightMap()->GetWidth(), 64);
  EXPECT_EQ(Form->StatusText(1), "64x64");
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  EXPECT_FALSE(Form->TerrainSaved());
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(10, 20), (10 * 7 + 20 * 13 + 2) % 2000);

  // Cancel changes nothing.
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  Form->Action("ResizeAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
}

TEST_F(HeightMapCommands, ImportReadsARawFileFromTheRepository) {
  const std::string folder = Dir.Path().string() + "/";
  Form->GetProjectSettings().RepositoryName = TSimpleString(folder.c_str());
  // 16 x 16 signed 16-bit samples, each its own height.
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 16 * 16; ++i) {
    const int16_t v = int16_t(i * 3 - 100);
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
  }
  WriteFileBytes(folder + "hills.raw", bytes);
  Dialogs.FileAnswers.push_back(folder + "hills.raw");
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& f = static_cast<TRawImporterForm&>(w);
    f.RawChageFilename->click();
    f.RawWidth->setCurrentText("16");
    f.RawTypes->setCurrentIndex(2);
    f.OkButtonClick();
    return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  const float worldWidth = Form->GetHeightMap()->WorldWidth;
  Form->Action("ImportAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 16);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(5, 2), (2 * 16 + 5) * 3 - 100);
  EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, worldWidth) << "the map keeps the world it covers";
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
}

}  // namespace
