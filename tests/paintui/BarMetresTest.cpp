// What a count is in metres, in the bars and the settings dialog, on maps of any width and shape:
// the map's own cell (tile size / map width) times a count of cells in the Build bar and as the
// settings' pixel width, and a texture pixel's share of the ground (tile size / texture width)
// in the Paint bar. The project record's grid size, which the project file still carries, plays
// no part.
#include <QComboBox>
#include <QPlainTextEdit>

#include <cmath>
#include <string>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "editor/EditorFixture.h"
#include "foundation/image/Bitmap32.h"
#include "project/HeightMapEditorSettings.h"
#include "shell/FileNewForm.h"
#include "shell/HeightMapEditorSettingsForm.h"
#include "tools/TerrainTool.h"
#include "tools/bars/ToolBarForm.h"

namespace {

class BarMetres : public EditorFixture {
protected:
  // File New through its dialog: a custom width x height map covering `tile` metres, with a
  // texture of the named size, no automatic generation.
  void NewMap(int32_t width, int32_t height, float tile, const char* texture) {
    Dialogs.ModalAnswers.push_back([=](QObject& window) {
      auto& form = static_cast<TFileNewForm&>(window);
      form.UseCustomSize->click();
      form.CustomX->SetValue(width);
      form.CustomY->SetValue(height);
      form.TileSize1->SetValue(tile);
      form.TexSizeCombo->setCurrentIndex(form.TexSizeCombo->findText(texture));
      form.NoAutoCB->click();
      form.OkButtonClick();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("NewAction")->trigger();
  }
  // The metres the current tool's bar shows for `count` in its width edit, in the edit's second
  // unit as a person switches to it.
  double MetresShown(const char* action, double count) {
    Form->Action(action)->trigger();
    TTerrainTool* tool = Form->CurrentTool();
    auto* bar = tool ? dynamic_cast<TToolBarForm*>(tool->GetOptionBar()) : nullptr;
    if (!bar) return -1;
    // The bar's controls sit on its panel, which stands in the main window's row of bars.
    auto* edit = bar->ToolBarPanel->findChild<TConvertEdit*>("BrushWidth");
    if (!edit) return -1;
    edit->SetValue(count);
    edit->ShowSecondUnit();
    return edit->Editor()->GetValue();
  }
  // The "Pixel width" line of the settings dialog, closed with Cancel.
  std::string PixelWidthLine() {
    std::string line;
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto& form = static_cast<THeightMapEditorSettingsForm&>(window);
      for (const QString& l : form.HeightDetails->toPlainText().split('\n'))
        if (l.startsWith("Pixel width")) line = l.toStdString();
      return TModalResult::Cancel;
    });
    Form->Action("SettingsAction")->trigger();
    return line;
  }
};

TEST_F(BarMetres, ACountIsTheMapsCellsInMetres) {
  struct TCase {
    int32_t W, H;
    float Tile;
    const char* Texture;
    int32_t TextureSide;
    const char* PixelWidth;  // as the settings dialog shows it
  };
  const TCase cases[] = {
      {256, 256, 4000, "256x256", 256, "Pixel width : 15.625 metres"},
      {256, 256, 1000, "512x512", 512, "Pixel width : 3.90625 metres"},
      {1024, 1024, 4000, "256x256", 256, "Pixel width : 3.90625 metres"},
      {1024, 1024, 10000, "1024x1024", 1024, "Pixel width : 9.76562 metres"},
      {4097, 4097, 4000, "512x512", 512, "Pixel width : 0.976324 metres"},
      {4097, 4097, 16388, "2048x2048", 2048, "Pixel width : 4 metres"},
      {300, 129, 4000, "256x256", 256, "Pixel width : 13.3333 metres"},
      {300, 129, 600, "128x128", 128, "Pixel width : 2 metres"},
      {512, 512, 4000, "256x256", 256, "Pixel width : 7.8125 metres"},  // the grid size the record keeps
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + ", " + std::to_string(int(c.Tile)) + " m, texture " +
                 c.Texture);
    NewMap(c.W, c.H, c.Tile, c.Texture);
    ASSERT_EQ(Form->GetHeightMap()->GetWidth(), c.W);
    ASSERT_EQ(Form->GetHeightMap()->GetHeight(), c.H);
    ASSERT_EQ(Form->GetWorkingTexture()->Width(), c.TextureSide);
    // The record's grid size stays what the file format keeps, whatever the map's width.
    EXPECT_EQ(Form->GetProjectSettings().GridSize, 512);

    const double cell = double(c.Tile) / c.W;
    for (double count : {1.0, 50.0, 333.0}) {
      const double build = MetresShown("BuildAction", count);
      EXPECT_NEAR(build, count * cell, 1e-5 * count * cell) << "Build bar, " << count << " cells";
      const double paint = MetresShown("PaintAction", count);
      const double texel = double(c.Tile) / c.TextureSide;
      EXPECT_NEAR(paint, count * texel, 1e-5 * count * texel) << "Paint bar, " << count << " texture pixels";
    }
    EXPECT_EQ(PixelWidthLine(), c.PixelWidth);
  }
}

}  // namespace
