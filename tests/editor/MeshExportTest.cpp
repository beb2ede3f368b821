// File > Export > "Export Mesh..." on the real main window: the dialog opens on the live map and
// working texture with the tile counts, base name and folder kept from the last export.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <optional>

#include "EditorFixture.h"
#include "components/NumberEdit.h"
#include "export/ui/MeshExportForm.h"
#include "platform/Settings.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

constexpr const char* kMainKey = "Software\\Amberlode Works\\Korvalen3d\\Forms\\HeightMapEditorForm";

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(kMainKey, false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

std::optional<std::string> StoredString(const char* name) {
  TRegistry reg;
  std::string v;
  if (reg.OpenKey(kMainKey, false) && reg.ReadString(name, v)) return v;
  return std::nullopt;
}

// What the dialog showed when it opened.
struct TSeen {
  int TilesX = -1, TilesY = -1, SamplesX = -1, SamplesY = -1, TextureX = -1, TextureY = -1;
  std::string Name, Folder;
};

class MeshExport : public EditorFixture {
protected:
  // The live map becomes a w x h map of recognisable heights, as one undo step.
  void UseMap(int w, int h) {
    auto map = std::make_unique<TTerrainHeightMap>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) map->SetValue(x, y, int16_t(x + 2 * y));
    map->SetExtents(float(w) * 10, float(w) * 10, 1.0f);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
  }
  // Chooses File > Export > "Export Mesh..."; the dialog is read, then handed to `act`, whose
  // answer is the dialog's.
  TSeen RunCommand(const std::function<TModalResult(TMeshExportForm&)>& act) {
    TSeen seen;
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto* form = qobject_cast<TMeshExportForm*>(&window);
      if (!form) return TModalResult::Cancel;
      seen = {form->NumberInX->GetIntValue(),  form->NumberInY->GetIntValue(),  form->SamplesInX->GetIntValue(),
              form->SamplesInY->GetIntValue(), form->TextureResX->GetIntValue(), form->TextureResY->GetIntValue(),
              form->Name->text().toStdString(), form->Directory->text().toStdString()};
      return act(*form);
    });
    QAction* item = nullptr;
    for (QAction* a : Form->Menu("File/Export")->actions())
      if (a->text() == "Export Mesh...") item = a;
    EXPECT_NE(item, nullptr);
    if (!item) return seen;
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->statusTip(), "Export the heightmap as a mesh");
    item->trigger();
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
    return seen;
  }
  static TModalResult Cancel(TMeshExportForm&) { return TModalResult::Cancel; }
};

}  // namespace

TEST_F(MeshExport, TheFirstRunStartsWithOneTileNamedMeshInTheHomeFolderAndCancelStoresNothing) {
  const TSeen seen = RunCommand(Cancel);
  EXPECT_EQ(Dialogs.ModalWindows, std::vector<std::string>{"TMeshExportForm"});
  EXPECT_EQ(seen.TilesX, 1);
  EXPECT_EQ(seen.TilesY, 1);
  EXPECT_EQ(seen.Name, "mesh");
  EXPECT_EQ(seen.Folder, QDir::homePath().toStdString());
  // The 256 x 256 start map: half its size in samples, the 64 x 64 working texture whole.
  EXPECT_EQ(seen.SamplesX, 128);
  EXPECT_EQ(seen.SamplesY, 128);
  EXPECT_EQ(seen.TextureX, 64);
  EXPECT_EQ(seen.TextureY, 64);
  for (const char* name : {"MeshExpNoInX", "MeshExpNoInY"}) EXPECT_FALSE(StoredInt(name).has_value()) << name;
  for (const char* name : {"MeshExpBaseName", "MeshExpDirectory"})
    EXPECT_FALSE(StoredString(name).has_value()) << name;
}

TEST_F(MeshExport, StoredValuesStartTheDialogWithTileCountsRaisedToOne) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kMainKey, true));
    reg.WriteInteger("MeshExpNoInX", 0);
    reg.WriteInteger("MeshExpNoInY", 3);
    reg.WriteString("MeshExpBaseName", "hills");
    reg.WriteString("MeshExpDirectory", Dir.Path().string());
  }
  const TSeen seen = RunCommand(Cancel);
  EXPECT_EQ(seen.TilesX, 1);
  EXPECT_EQ(seen.TilesY, 3);
  EXPECT_EQ(seen.Name, "hills");
  EXPECT_EQ(seen.Folder, Dir.Path().string());
  EXPECT_EQ(StoredInt("MeshExpNoInX"), 0);  // cancel rewrites nothing
}

// A 128 x 64 map cut 4 x 2 tiles as DirectX meshes: eight tiles and their textures, the choices
// stored, and the next run starting from them.
TEST_F(MeshExport, OkWritesEveryTileAndTheNextRunStartsWithTheChoices) {
  UseMap(128, 64);
  const std::string folder = Dir.File("out");
  std::filesystem::create_directory(folder);
  const TSeen first = RunCommand([&](TMeshExportForm& form) {
    form.Name->setText("name");
    form.Directory->setText(QString::fromStdString(folder));
    form.NumberInX->SetIntValue(4);
    form.NumberInY->SetIntValue(2);
    form.MeshTypeCombo->setCurrentIndex(0);
    form.OKBtn->click();
    return TModalResult(form.result());
  });
  EXPECT_EQ(first.SamplesX, 64);
  EXPECT_EQ(first.SamplesY, 32);
  EXPECT_EQ(LastMessage(), "Export completed.");
  for (int n = 1; n <= 8; ++n) {
    const std::string base = folder + "/name" + std::to_string(n);
    EXPECT_TRUE(std::filesystem::exists(base + ".x")) << base;
    EXPECT_TRUE(std::filesystem::exists(base + ".bmp")) << base;
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/name9.x"));
  EXPECT_EQ(StoredInt("MeshExpNoInX"), 4);
  EXPECT_EQ(StoredInt("MeshExpNoInY"), 2);
  EXPECT_EQ(StoredString("MeshExpBaseName"), "name");
  EXPECT_EQ(StoredString("MeshExpDirectory"), folder);
  // The export left the live map as it was.
  EXPECT_EQ(Form->GetHeightMap()->GetValue(5, 7), 5 + 14);

  const TSeen next = RunCommand(Cancel);
  EXPECT_EQ(next.TilesX, 4);
  EXPECT_EQ(next.TilesY, 2);
  EXPECT_EQ(next.SamplesX, 16);
  EXPECT_EQ(next.SamplesY, 16);
  EXPECT_EQ(next.Name, "name");
  EXPECT_EQ(next.Folder, folder);
}

// While editing through a window the dialog gets the window's share of the working texture.
TEST_F(MeshExport, WindowedEditingHandsOverTheWindowsShareOfTheTexture) {
  Show();
  UseMap(512, 512);
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  ASSERT_NE(size, nullptr);
  size->setCurrentIndex(2);  // 128 x 128
  emit size->activated(2);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  const TSeen seen = RunCommand(Cancel);
  // A quarter of the layer a side: 64 cells of samples, 16 of the texture's 64 pixels.
  EXPECT_EQ(seen.SamplesX, 64);
  EXPECT_EQ(seen.TextureX, 16);
  EXPECT_EQ(seen.TextureY, 16);
}
