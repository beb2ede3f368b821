#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "components/NumberEdit.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "ui/Product.h"
#include "texture/ui/AlphaLightMapExportForm.h"

namespace {

std::string FormKey() {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\AlphaLightMapExportForm";
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

std::optional<std::string> StoredString(const char* name) {
  TRegistry reg;
  std::string v;
  if (reg.OpenKey(FormKey(), false) && reg.ReadString(name, v)) return v;
  return std::nullopt;
}

// The settings the texture generator window starts with.
struct Settings {
  int32_t TileY = 1;
  int32_t TileX = 1;
  int32_t FileType = 0;
  bool ExportTextures = true;
  bool CreateLog = true;
  bool ClearIntensity = true;
  bool BaseOnLightmap = true;
  std::string Directory;
  std::string BaseName = "texLayer";
};

std::unique_ptr<TAlphaLightMapExportForm> MakeForm(Settings& s, const TBitmap32* lightMap) {
  return std::make_unique<TAlphaLightMapExportForm>(nullptr, s.TileY, s.TileX, s.FileType, s.ExportTextures,
                                                    s.CreateLog, s.ClearIntensity, s.BaseOnLightmap, s.Directory,
                                                    s.BaseName, lightMap);
}

QString LabelFor(QWidget* form, const char* text) {
  for (auto* l : form->findChildren<QLabel*>())
    if (l->text() == QString::fromLatin1(text)) return l->text();
  return {};
}

}  // namespace

TEST(AlphaLightMapExportForm, ShowsCaptionsControlsRangesAndCallerDefaults) {
  ClearStore();
  Settings s;
  TBitmap32 light;
  auto form = MakeForm(s, &light);
  EXPECT_EQ(form->windowTitle(), "Alpha Light Map Exporter");
  EXPECT_EQ(form->objectName(), "AlphaLightMapExportForm");
  for (const char* name : {"BaseName", "Directory", "Button1", "BaseOnLightmap", "ClearIntensity", "CreateLog",
                           "ExportTextures", "TextureFileType", "TileX", "TileY", "OkButton", "CancelButton"})
    EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
  for (const char* label : {"Base name", "Directory", "File type", "Number in X Axis:", "Number in Y Axis:"})
    EXPECT_FALSE(LabelFor(form.get(), label).isEmpty()) << label;
  EXPECT_EQ(form->BaseOnLightmap->text(), "Blend in lightmap colour");
  EXPECT_EQ(form->ClearIntensity->text(), "Clear intensity where alpha is zero");
  EXPECT_EQ(form->CreateLog->text(), "Create log file");
  EXPECT_EQ(form->ExportTextures->text(), "Export textures");
  EXPECT_EQ(form->Button1->text(), "...");
  ASSERT_EQ(form->TextureFileType->count(), 3);
  EXPECT_EQ(form->TextureFileType->itemText(0), "Windows Bitmaps( *.bmp)");
  EXPECT_EQ(form->TextureFileType->itemText(1), "JPEG( *.jpg)");
  EXPECT_EQ(form->TextureFileType->itemText(2), "Targa (*.tga)");
  EXPECT_EQ(form->findChild<QGroupBox*>()->title(), "Tile Options");
  EXPECT_TRUE(form->Directory->isReadOnly());
  EXPECT_EQ(form->TileX->GetIntMin(), 1);
  EXPECT_EQ(form->TileX->GetIntMax(), 100);
  EXPECT_EQ(form->TileY->GetIntMin(), 1);
  EXPECT_EQ(form->TileY->GetIntMax(), 100);
  EXPECT_TRUE(form->TileX->GetShowButtons());

  EXPECT_EQ(form->BaseName->text(), "texLayer");
  EXPECT_EQ(form->Directory->text(), "");
  EXPECT_TRUE(form->BaseOnLightmap->isEnabled());
  EXPECT_TRUE(form->BaseOnLightmap->isChecked());
  EXPECT_TRUE(form->ClearIntensity->isChecked());
  EXPECT_TRUE(form->CreateLog->isChecked());
  EXPECT_TRUE(form->ExportTextures->isChecked());
  EXPECT_TRUE(form->TextureFileType->isEnabled());
  EXPECT_EQ(form->TextureFileType->currentIndex(), 0);
  EXPECT_EQ(form->TileX->GetIntValue(), 1);
  EXPECT_EQ(form->TileY->GetIntValue(), 1);
}

TEST(AlphaLightMapExportForm, OkStoresEverySettingAndTheNextWindowRestoresThem) {
  ClearStore();
  TBitmap32 light;
  TScopedScriptedDialogs dialogs;
  TTempDir dir;
  const std::string chosen = dir.File("alpha out");
  std::filesystem::create_directory(chosen);
  dialogs.FolderAnswers.push_back(chosen);
  {
    Settings s;
    auto form = MakeForm(s, &light);
    dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& f = static_cast<TAlphaLightMapExportForm&>(w);
      f.BaseName->setText("layerA");
      f.Button1->click();
      f.BaseOnLightmap->setChecked(false);
      f.ClearIntensity->setChecked(false);
      f.CreateLog->setChecked(false);
      f.TextureFileType->setCurrentIndex(2);
      f.ExportTextures->setChecked(false);
      f.TileX->SetIntValue(4);
      f.TileY->SetIntValue(100);
      f.OkButtonClick();
      return TModalResult::OK;
    });
    EXPECT_EQ(form->ShowModal(), 1);
    EXPECT_EQ(dialogs.ModalWindows.back(), "TAlphaLightMapExportForm");
    ASSERT_EQ(dialogs.FolderStarts.size(), 1u);
    EXPECT_EQ(dialogs.FolderStarts[0], "");
    EXPECT_EQ(s.BaseName, "layerA");
    EXPECT_EQ(s.Directory, chosen + "/");
    EXPECT_FALSE(s.BaseOnLightmap);
    EXPECT_FALSE(s.ClearIntensity);
    EXPECT_FALSE(s.CreateLog);
    EXPECT_FALSE(s.ExportTextures);
    EXPECT_EQ(s.FileType, 2);  // kept while the list is disabled
    EXPECT_EQ(s.TileX, 4);
    EXPECT_EQ(s.TileY, 100);
  }
  EXPECT_EQ(StoredString("BaseName"), "layerA");
  EXPECT_EQ(StoredString("Directory"), chosen + "/");
  EXPECT_EQ(StoredInt("BaseOnLightMap"), 0);
  EXPECT_EQ(StoredInt("ClearIntensity"), 0);
  EXPECT_EQ(StoredInt("CreateLog"), 0);
  EXPECT_EQ(StoredInt("ExportTextures"), 0);
  EXPECT_EQ(StoredInt("FTextureFileType"), 2);
  EXPECT_EQ(StoredInt("TileX"), 4);
  EXPECT_EQ(StoredInt("TileY"), 100);

  // The next window takes the stored values over the caller's, even when cancelled.
  Settings s;
  auto form = MakeForm(s, &light);
  EXPECT_EQ(s.BaseName, "layerA");
  EXPECT_EQ(s.TileY, 100);
  EXPECT_EQ(form->Directory->text(), QString::fromStdString(chosen + "/"));
  EXPECT_FALSE(form->ExportTextures->isChecked());
  EXPECT_FALSE(form->TextureFileType->isEnabled());
  EXPECT_EQ(form->TextureFileType->currentIndex(), 2);
  EXPECT_EQ(form->TileX->GetIntValue(), 4);
  // Checking "Export textures" enables the list again.
  form->ExportTextures->setChecked(true);
  EXPECT_TRUE(form->TextureFileType->isEnabled());
  EXPECT_EQ(form->ShowModal(), 2);  // no scripted answer: cancelled
  EXPECT_EQ(s.BaseName, "layerA");
  EXPECT_FALSE(s.ExportTextures);
}

TEST(AlphaLightMapExportForm, WithoutALightMapBlendingIsOffAndItsStoredChoiceIsKept) {
  ClearStore();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(FormKey(), true));
    reg.WriteBool("BaseOnLightMap", true);
  }
  TScopedScriptedDialogs dialogs;
  TTempDir dir;
  Settings s;
  auto form = MakeForm(s, nullptr);
  EXPECT_FALSE(form->BaseOnLightmap->isEnabled());
  EXPECT_FALSE(form->BaseOnLightmap->isChecked());
  dialogs.ModalAnswers.push_back([&dir](QObject& w) {
    auto& f = static_cast<TAlphaLightMapExportForm&>(w);
    f.Directory->setText(QString::fromStdString(dir.Path().string() + "/"));
    f.OkButtonClick();
    return TModalResult::OK;
  });
  EXPECT_EQ(form->ShowModal(), 1);
  EXPECT_FALSE(s.BaseOnLightmap);
  EXPECT_EQ(StoredInt("BaseOnLightMap"), 1);
  EXPECT_EQ(StoredString("BaseName"), "texLayer");
}

TEST(AlphaLightMapExportForm, CancelledFolderChooserAndOutOfRangeStoredValuesAreHarmless) {
  ClearStore();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(FormKey(), true));
    reg.WriteString("Directory", "/data/maps/");
    reg.WriteInteger("TileX", 500);
    reg.WriteInteger("TileY", -3);
    reg.WriteInteger("FTextureFileType", 9);
  }
  TScopedScriptedDialogs dialogs;
  Settings s;
  auto form = MakeForm(s, nullptr);
  EXPECT_EQ(s.TileX, 100);
  EXPECT_EQ(s.TileY, 1);
  EXPECT_EQ(s.FileType, 0);
  EXPECT_EQ(form->TileX->GetIntValue(), 100);
  EXPECT_EQ(form->TileY->GetIntValue(), 1);
  form->Button1Click();  // no answer queued: cancelled
  ASSERT_EQ(dialogs.FolderStarts.size(), 1u);
  EXPECT_EQ(dialogs.FolderStarts[0], "/data/maps/");
  EXPECT_EQ(form->Directory->text(), "/data/maps/");
}

TEST(AlphaLightMapExportForm, BottomPanelCentresTheButtons) {
  Settings s;
  auto form = MakeForm(s, nullptr);
  form->BottomPanel->resize(300, 36);
  form->BottomPanelResize();
  EXPECT_EQ(form->OkButton->geometry().right() + 1, 150 - 4);
  EXPECT_EQ(form->CancelButton->x(), 150 + 4);
}

// Ok without a folder, or with one that is not there (never made, or removed after it was chosen),
// says so by its name and keeps the window open, storing nothing; with one that is there it closes.
TEST(AlphaLightMapExportForm, OkRefusesAnEmptyOrMissingFolder) {
  TTempDir dir;
  const std::string gone = dir.File("gone") + "/", missing = dir.File("no/such") + "/";
  struct Case {
    std::string folder;
    bool removedAfterChoosing;
    std::string says;  // the message, or empty for none
  } cases[] = {
      {"", false, "The folder name is empty. Choose the folder the alpha maps are written to with \"...\"."},
      {missing, false,
       "The alpha maps could not be saved to " + missing + ": the folder " + dir.File("no/such") + " does not exist."},
      {gone, true,
       "The alpha maps could not be saved to " + gone + ": the folder " + dir.File("gone") + " does not exist."},
      {dir.Path().string() + "/", false, ""},
      // A folder stored without its "/" (an older or hand-written setting) is still a folder.
      {dir.Path().string(), false, ""},
      {dir.File("no/such"), false,
       "The alpha maps could not be saved to " + missing + ": the folder " + dir.File("no/such") + " does not exist."},
  };
  for (const Case& c : cases) {
    ClearStore();
    TScopedScriptedDialogs dialogs;
    Settings s;
    auto form = MakeForm(s, nullptr);
    if (c.removedAfterChoosing) {
      std::filesystem::create_directory(c.folder);
      dialogs.FolderAnswers.push_back(c.folder);
      form->Button1Click();
      std::filesystem::remove(c.folder);
    } else {
      form->Directory->setText(QString::fromStdString(c.folder));
    }
    form->OkButtonClick();
    if (c.says.empty()) {
      EXPECT_TRUE(dialogs.Messages.empty()) << c.folder;
      EXPECT_EQ(form->result(), int(TModalResult::OK)) << c.folder;
      EXPECT_EQ(s.Directory, dir.Path().string() + "/");
      continue;
    }
    ASSERT_EQ(dialogs.Messages.size(), 1u) << c.folder;
    EXPECT_EQ(dialogs.Messages[0].Text, c.says);
    EXPECT_NE(form->result(), int(TModalResult::OK)) << c.folder;
    EXPECT_EQ(s.Directory, "") << c.folder;
    EXPECT_EQ(StoredString("Directory"), std::nullopt) << c.folder;
  }

  // Without a base name every file's name would begin with its extension (".txt"), hidden.
  ClearStore();
  TScopedScriptedDialogs dialogs;
  Settings s;
  auto form = MakeForm(s, nullptr);
  form->Directory->setText(QString::fromStdString(dir.Path().string() + "/"));
  form->BaseName->setText(QStringLiteral("  "));
  form->OkButtonClick();
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The name cannot be empty. Type a name for it.");
  EXPECT_NE(form->result(), int(TModalResult::OK));
}
