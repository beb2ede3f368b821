// Every save of the program writes the file it was given or says, naming the file, why it did not:
// a missing folder, a read-only folder and, where a window writes one format, a name of another.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/BitmapDialogs.h"
#include "texture/HeightMapLayer.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "tools/paint/PaintItemForms.h"
#include "tools/paint/PaintBrushes.h"

namespace {

class SaveCommands : public EditorFixture {};

TEST_F(SaveCommands, EverySaveWritesOrSaysWhyNamingTheFile) {
  THeightMapLayer layer;
  TTileHeightMap mask(16, 8);
  mask.SetValue(3, 3, 200);
  mask.RecalcMinMax();
  layer.SetMask(mask);
  const TDibBitmap picture(8, 8);
  TPaintTexture paint;
  // The project has a texture to export (before one, Export Texture says there is none).
  Form->TakeCreatedTexture(picture);

  struct Row {
    const char* name;
    const char* ownFormat;  // the one extension the window writes, or null where it writes several
    std::function<void()> save;
  };
  const std::vector<Row> rows = {
      {"Save Project", ".kpj", [&] { Form->SaveProjectAs(true); }},
      {"Export Objects", ".kof", [&] { Form->ExportObjects(); }},
      {"Export Texture", ".bmp", [&] { Form->SaveTextureActionExecute(); }},
      {"layer: Save as Bitmap", ".bmp",
       [&] {
         THeightMapLayerEditForm dialog(nullptr, true, "");
         dialog.SetLayer(&layer);
         dialog.SaveAsBitmapClick();
       }},
      {"layer: Save as Raw", ".raw",
       [&] {
         THeightMapLayerEditForm dialog(nullptr, true, "");
         dialog.SetLayer(&layer);
         dialog.SaveAsRawClick();
       }},
      {"Texture Settings: Save", ".bmp",
       [&] {
         // The project's texture stands in the window (before one, Save says there is none).
         TBitmap32 texture;
         texture.SetSize(8, 8);
         THeightMapEditorSettings record;
         record.Texture = &texture;
         record.TextureMade = true;
         TTerrainTextureGeneratorForm settings(nullptr);
         settings.LoadEditorSettings(&record);
         settings.SaveTextureBtnClick();
       }},
      {"Texture Settings: Export", ".kts",
       [&] {
         THeightMapEditorSettings record;
         TTerrainTextureGeneratorForm settings(nullptr);
         settings.LoadEditorSettings(&record);
         settings.Save2Click();
       }},
      {"preset texture layers: Export", ".kts",
       [&] {
         THeightMapEditorSettings record;
         TPresetTextureLayerForm editor(nullptr, &record, &layer, nullptr);
         editor.ExportButtonClick();
       }},
      {"Texture Creator: Export", ".bmp",
       [&] {
         TTextureGeneratorForm creator(nullptr);
         creator.ExportClick();
       }},
      {"paint texture: Save", ".bmp",
       [&] {
         TPaintTextureForm dialog(Form.get(), paint);
         dialog.SaveButtonClick();
       }},
      {"picture save dialog", nullptr,
       [&] {
         std::string file, folder;
         int filter = 1;
         TBitmapSaver(picture, file, folder, filter, "Export").Execute();
       }},
  };

  const std::string readOnly = Dir.File("read-only");
  std::filesystem::create_directory(readOnly);
  chmod(readOnly.c_str(), 0555);
  TFilePermissionsHold hold;
  for (const Row& row : rows) {
    struct Case {
      std::string file;
      std::string says;
    };
    std::vector<Case> cases = {
        {Dir.File("no-such-folder/saved.bmp"), "the folder " + Dir.File("no-such-folder") + " does not exist"},
        {readOnly + "/saved.bmp", std::strerror(EACCES)},
    };
    if (row.ownFormat) {
      const std::string own = row.ownFormat;
      for (Case& c : cases) c.file.replace(c.file.size() - 4, 4, own);
      cases.push_back({Dir.File("saved.png"), "this window saves " + own + " files only"});
    }
    for (const Case& c : cases) {
      Dialogs.Messages.clear();
      Dialogs.FileAnswers = {c.file};
      row.save();
      ASSERT_EQ(Dialogs.Messages.size(), 1u) << row.name << ": " << c.file;
      const std::string& text = Dialogs.Messages[0].Text;
      EXPECT_NE(text.find(c.file), std::string::npos) << row.name << ": " << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << row.name << ": " << text;
      EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error) << row.name;
      EXPECT_FALSE(std::filesystem::exists(c.file)) << row.name << " wrote " << c.file;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

}  // namespace
