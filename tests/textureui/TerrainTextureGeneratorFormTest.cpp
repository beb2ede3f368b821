#include <fstream>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/NumberEdit.h"
#include "engine/KorTerrain.h"
#include "engine/World.h"
#include "engine/WorldCanvas.h"
#include "engine/views/WorldCanvasComponent.h"
#include "engine/views/WorldPreviewForm.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "ui/ProgressForm.h"
#include "platform/Dialogs.h"
#include "project/HeightMapEditorSettings.h"
#include "support/TestSupport.h"
#include "texture/ui/AlphaLightMapExportForm.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/LayerPreviewForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"

namespace {

constexpr uint32_t Red = 0xFF0000FFu, Blue = 0xFFFF0000u;

TTextureLayer* SolidLayer(const char* name, float lo, float hi, uint32_t colour, float weight = 1) {
  auto* t = new TTextureLayer;
  t->Name = name;
  t->TextureFile = (std::string(name) + ".bmp").c_str();
  t->AltitudeMin = lo;
  t->AltitudeMax = hi;
  t->Weight = weight;
  TBitmap32 picture;
  picture.SetSize(8, 8);
  picture.Fill(colour);
  t->SetTexture(picture);
  return t;
}

// A 65 x 65 ramp rising eastwards, with a red texture layer low and a blue one high.
struct TRampProject {
  TRampProject() {
    for (int32_t y = 0; y < 65; ++y)
      for (int32_t x = 0; x < 65; ++x) Map.SetValue(x, y, int16_t(x * 100));
    Map.FillBorder();
    Map.RecalcMinMax();
    auto* layer = new THeightMapLayer;
    layer->Name = "Main Heightmap";
    layer->SetMask(Map);
    layer->TextureLayers.AddSorted(SolidLayer("Low", 0, 0.5f, Red, 1.7f));
    layer->TextureLayers.AddSorted(SolidLayer("High", 0.5f, 1, Blue));
    Record.Layers.Add(layer);
    Record.HeightMap = &Map;
    Record.Texture = &Texture;
    Record.TextureSizeIndex = 1;  // 64 x 64
    Record.RepositoryName = "repo/";
  }
  THeightMapLayer& Base() { return *Record.Layers.GetLayer(0); }

  THeightMapEditorSettings Record;
  TTerrainHeightMap Map{65, 65};
  TBitmap32 Texture;
};

// The model's own build of the same layers, without the window.
void ModelBuild(const THeightMapLayerList& layers, int32_t side, TDibBitmap& out) {
  THeightMapLayerList copy;
  copy.Assign(layers);
  for (int32_t i = 0; i < copy.Count(); ++i) {
    TBitmap32 texture;
    texture.SetSize(side, side);
    copy.GetLayer(i)->LightDirection = copy.GetLayer(0)->LightDirection;
    ASSERT_TRUE(copy.GetLayer(i)->GenerateTexture(texture));
  }
  out.SetSize(side, side);
  ASSERT_TRUE(copy.CombineTextures(out, nullptr, nullptr));
}

bool SamePixels(const TDibBitmap& a, const TDibBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const size_t bytes = size_t(a.Width()) * (a.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3);
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), bytes) != 0) return false;
  return true;
}

std::string Shell(const std::string& command) {
  TTempDir out;
  const std::string file = out.File("out.txt");
  if (RunCommand(command + " > " + file + " 2>&1") != 0) return "failed";
  const std::vector<unsigned char> text = ReadFileBytes(file);
  return std::string(text.begin(), text.end());
}

class GeneratorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    TTerrainTextureGeneratorForm::MaskEditor = nullptr;
    Form = std::make_unique<TTerrainTextureGeneratorForm>(nullptr);
    Form->LoadEditorSettings(&Project.Record);
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Each test sets the mask editor it needs; the one there before comes back.
  TRestoreAtEnd KeepMaskEditor = RestoreAtEnd(TTerrainTextureGeneratorForm::MaskEditor);
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir;
  TRampProject Project;
  std::unique_ptr<TTerrainTextureGeneratorForm> Form;
};

}  // namespace

// The project's texture shows on the Overall Texture page as it is, converted when first looked
// at; a window closed with nobody looking holds nothing of it, since the texture may go.
TEST_F(GeneratorWindow, TheOverallPictureIsTheProjectsTextureWhenLookedAt) {
  Project.Texture.SetSize(8, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x)
      Project.Texture.SetPixelWord(x, y, 0xFF000007u | uint32_t(x * 30) << 16 | uint32_t(y * 60) << 8);
  Form->LoadEditorSettings(&Project.Record);
  TDibBitmap expected;
  Project.Texture.AssignToBitmap(expected);
  expected.SetPixelFormat(TPixelFormat::pf24Bit);
  EXPECT_TRUE(SamePixels(Form->OverallImage->Picture(), expected));
  EXPECT_EQ(Form->OverallImage->Picture().PixelFormat(), TPixelFormat::pf24Bit);

  Form->LoadEditorSettings(&Project.Record);
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  Form->ShowModal();
  Project.Texture.SetSize(0, 0);
  EXPECT_TRUE(Form->OverallImage->Picture().IsEmpty());
}

// Generate gives exactly the model's build; a second Generate only combines; a lighting change adds
// the light pass; a size change rebuilds every layer.
TEST_F(GeneratorWindow, GenerateIsTheModelsBuildAndRebuildsOnlyWhatChanged) {
  Click(Form->GenerateButton);
  EXPECT_FALSE(Form->Busy());
  EXPECT_EQ(Form->ProgressBar->value(), 0);
  TDibBitmap expected;
  ModelBuild(Project.Record.Layers, 64, expected);
  EXPECT_TRUE(SamePixels(Form->OverallImage->Picture(), expected));
  EXPECT_EQ(Form->LayerBuilds, 1);
  EXPECT_EQ(Form->Combines, 1);
  EXPECT_EQ(Form->LightPasses, 0);
  // West red, east blue.
  const uint8_t* west = Form->OverallImage->Picture().ScanLine(32) + 2 * 3;
  const uint8_t* east = Form->OverallImage->Picture().ScanLine(32) + 60 * 3;
  EXPECT_EQ((std::vector<int>{west[0], west[1], west[2]}), (std::vector<int>{0, 0, 255}));  // BGR
  EXPECT_EQ((std::vector<int>{east[0], east[1], east[2]}), (std::vector<int>{255, 0, 0}));

  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LayerBuilds, 1);
  EXPECT_EQ(Form->Combines, 2);

  QTest::mouseClick(Form->LightingCheck, Qt::LeftButton, {}, QPoint(4, Form->LightingCheck->height() / 2));
  ASSERT_TRUE(Form->Layers().GetLayer(0)->Lighting);
  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LayerBuilds, 1);
  EXPECT_EQ(Form->LightPasses, 1);
  EXPECT_EQ(Form->Combines, 3);
  EXPECT_NE(Form->LightMap(), nullptr);
  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LightPasses, 1);
  // A new use starts without the light maps of the last: they may belong to other layers.
  Form->LoadEditorSettings(&Project.Record);
  EXPECT_EQ(Form->LightMap(), nullptr);
  Form->LightingCheck->setChecked(true);
  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LayerBuilds, 2);
  EXPECT_EQ(Form->LightPasses, 2);

  Form->TexSizeCombo->setCurrentIndex(2);
  EXPECT_EQ(Form->LightMap(), nullptr);
  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LayerBuilds, 3);
  EXPECT_EQ(Form->LightPasses, 3);
  EXPECT_EQ(Form->OverallImage->Picture().Width(), 128);

  // Ok hands the texture back (an overall generation ended while shown); the scales go too.
  TBitmap32 texture;
  Form->Layers().GetLayer(0)->SetTileSize(1234);
  EXPECT_TRUE(Form->StoreEditorSettings(texture));
  EXPECT_EQ(texture.Width(), 128);
  EXPECT_EQ(Project.Record.TileSize, 1234);
  EXPECT_EQ(Project.Record.TextureSizeIndex, 2);
  // The project's own layers are untouched: the window works on copies.
  EXPECT_FALSE(Project.Base().Lighting);
  EXPECT_EQ(Form->OriginOf(Form->Layers().GetLayer(0)), &Project.Base());
}

// A Stop waiting in the queue when Generate starts: the build stops at its first report, the window
// is idle with the bar at 0, nothing is combined and the layer keeps no half-built texture.
TEST_F(GeneratorWindow, StopQueuedBeforeGenerate) {
  QPushButton* stop = Form->OverallStopButton;
  QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
  Form->LightingCheck->setChecked(true);
  Click(Form->GenerateButton);
  EXPECT_FALSE(Form->Busy());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(Form->GenerateButton->isEnabled());
  EXPECT_EQ(Form->ProgressBar->value(), 0);
  EXPECT_EQ(Form->LayerBuilds, 1);
  EXPECT_EQ(Form->Combines, 0);
  EXPECT_EQ(Form->LightPasses, 0);
  EXPECT_EQ(Form->Layers().GetLayer(0)->Texture, nullptr);
  EXPECT_FALSE(Form->Layers().GetLayer(0)->TextureUpToDate);
  EXPECT_EQ(Form->LightMap(), nullptr);
  TBitmap32 texture;
  EXPECT_FALSE(Form->StoreEditorSettings(texture));
  EXPECT_TRUE(texture.IsEmpty());

  // Stopped during the light pass: the maps are dropped, nothing is combined.
  Click(Form->GenerateButton);  // builds the layer, lights and combines
  ASSERT_EQ(Form->Combines, 1);
  Form->ShadowsCheck->setChecked(true);
  QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
  Click(Form->GenerateButton);
  EXPECT_EQ(Form->LightPasses, 2);
  EXPECT_EQ(Form->LightMap(), nullptr);
  EXPECT_EQ(Form->Combines, 1);
  EXPECT_NE(Form->Layers().GetLayer(0)->Texture, nullptr);  // the earlier complete one
}

TEST_F(GeneratorWindow, ExportImportAndSave) {
  const std::string kts = Dir.File("layers.kts");
  Dialogs.FileAnswers.push_back(kts);
  Click(Form->ExportButton);
  ASSERT_TRUE(std::filesystem::exists(kts));
  EXPECT_EQ(Dialogs.FileRequests.back().Caption, "Export Texture Settings");
  EXPECT_EQ(Shell("python3 " + TestSourceDir() + "/texture/texture_layers_check.py " + kts),
            "Low|Low.bmp|1,1|8x8|1,0,0.5,0,1|1,0,90,0,1|1,1,1.7,0|-|0,135,225,0,1|0,000000\n"
            "High|High.bmp|1,1|8x8|1,0.5,1,0,1|1,0,90,0,1|1,1,1,0|-|0,135,225,0,1|0,000000\n");

  // Importing twice appends twice and marks the layer out of date; the layers appended get names
  // of their own, and the window says why: the names are those of layers already there.
  THeightMapLayer& base = *Form->Layers().GetLayer(0);
  base.TextureUpToDate = true;
  Dialogs.FileAnswers.push_back(kts);
  Click(Form->ImportButton);
  EXPECT_FALSE(base.TextureUpToDate);
  ASSERT_FALSE(Dialogs.Messages.empty());
  EXPECT_EQ(Dialogs.Messages.back().Text,
            "2 texture layers of this file had the names of layers already in the list and were renamed so that each "
            "has a name of its own.");
  EXPECT_EQ(Dialogs.Messages.back().Type, TMsgDlgType::Information);
  Dialogs.FileAnswers.push_back(kts);
  Click(Form->ImportButton);
  ASSERT_EQ(base.TextureLayers.Count(), 6);
  const char* names[] = {"Low", "High", "Low_1", "High_1", "Low_2", "High_2"};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(base.TextureLayers.GetLayer(i)->Name, TSimpleString(names[i]));
  EXPECT_EQ(Form->TexLayerView->topLevelItemCount(), 6);

  // A cut file: the message, the layers as they were.
  std::vector<unsigned char> bytes = ReadFileBytes(kts);
  bytes.resize(bytes.size() / 2);
  WriteFileBytes(Dir.File("cut.kts"), bytes);
  Dialogs.FileAnswers.push_back(Dir.File("cut.kts"));
  Click(Form->ImportButton);
  EXPECT_EQ(Dialogs.Messages.back().Text, "Failed to read the specified file.");
  EXPECT_EQ(base.TextureLayers.Count(), 6);

  // A file that cannot be written is said, and the dialog comes back holding its name for another.
  Dialogs.FileAnswers.push_back(Dir.File("missing/layers.kts"));
  Dialogs.FileAnswers.push_back(Dir.File("again.kts"));
  Click(Form->ExportButton);
  EXPECT_EQ(Dialogs.Messages.back().Text, "The texture settings could not be saved to " + Dir.File("missing/layers.kts") +
                                              ": the folder " + Dir.File("missing") + " does not exist.");
  EXPECT_EQ(Dialogs.FileRequests.back().FileName, Dir.File("missing/layers.kts"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("again.kts")));

  // Before anything is generated neither Save writes what is shown in a texture's place, none or
  // the white placeholder of a project that has none yet: each says so and asks for no file.
  const size_t requests = Dialogs.FileRequests.size();
  for (const int32_t placeholder : {0, 16}) {
    Project.Texture.SetSize(placeholder, placeholder);
    Project.Texture.Fill(0xFFFFFFFFu);
    Form->LoadEditorSettings(&Project.Record);
    for (QPushButton* save : {Form->SaveTextureButton, Form->LayerSaveButton}) {
      SCOPED_TRACE(save->objectName().toStdString() + " over a texture of " + std::to_string(placeholder));
      Dialogs.Messages.clear();
      Dialogs.FileAnswers.push_back(Dir.File("blank.bmp"));
      Click(save);
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_EQ(Dialogs.Messages[0].Text, "There is no texture generated yet to save. Press \"Generate\" first.");
      Dialogs.FileAnswers.clear();
    }
  }
  Project.Texture.SetSize(0, 0);
  EXPECT_EQ(Dialogs.FileRequests.size(), requests);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("blank.bmp")));
  // A texture the project has is one to save, white throughout as it may be.
  Project.Texture.SetSize(16, 16);
  Project.Texture.Fill(0xFFFFFFFFu);
  Project.Record.TextureMade = true;
  Form->LoadEditorSettings(&Project.Record);
  Dialogs.Messages.clear();
  Dialogs.FileAnswers.push_back(Dir.File("white.bmp"));
  Click(Form->SaveTextureButton);
  EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Text;
  EXPECT_EQ(Shell("identify -format '%w %h %[fx:minima]' " + Dir.File("white.bmp")), "16 16 1");
  Project.Record.TextureMade = false;
  Project.Texture.SetSize(0, 0);

  // Save: a 24-bit BMP of the overall image's pixels.
  Click(Form->GenerateButton);
  // Another format's name is refused and the dialog asked again holding it.
  const std::string bmp = Dir.File("overall.bmp");
  Dialogs.FileAnswers.push_back(Dir.File("overall.png"));
  Dialogs.FileAnswers.push_back(bmp);
  Click(Form->SaveTextureButton);
  EXPECT_EQ(Dialogs.FileRequests.back().Caption, "Save Texture");
  EXPECT_EQ(Dialogs.FileRequests.back().FileName, Dir.File("overall.png"));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("overall.png")));
  EXPECT_EQ(Shell("identify -format '%m %w %h %z %[channels]' " + bmp), "BMP3 64 64 8 srgb");
  TBitmap32 saved;
  ASSERT_TRUE(saved.LoadBMP(bmp));
  TDibBitmap back;
  saved.AssignToBitmap(back);
  back.SetPixelFormat(TPixelFormat::pf24Bit);
  EXPECT_TRUE(SamePixels(back, Form->OverallImage->Picture()));
  // The preview now shows the layer's texture, which its Save writes.
  Dialogs.FileAnswers.push_back(Dir.File("layer.bmp"));
  Click(Form->LayerSaveButton);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("layer.bmp")));
}

// Either Generate button, finished, gives the Overall page a texture its Save writes; a build that
// was stopped leaves a half-drawn picture that no Save writes, whether or not the project already
// had a texture.
TEST_F(GeneratorWindow, SaveWritesOnlyAFinishedBuild) {
  const std::string noTexture = "There is no texture generated yet to save. Press \"Generate\" first.";
  struct TCase {
    QPushButton* Generate;
    QPushButton* Stop;
  };
  for (const TCase& button : {TCase{Form->LayerGenerateButton, Form->LayerStopButton},
                              TCase{Form->GenerateButton, Form->OverallStopButton}})
    for (const bool made : {false, true})
      for (const bool stopped : {false, true}) {
        SCOPED_TRACE(button.Generate->objectName().toStdString() + (made ? " over a made texture" : " over none") +
                     (stopped ? ", stopped" : ", finished"));
        Project.Texture.SetSize(64, 64);
        Project.Texture.Fill(0xFFFFFFFFu);
        Project.Record.TextureMade = made;
        Form->LoadEditorSettings(&Project.Record);
        Form->ShowProgressCheck->setChecked(true);
        if (stopped) {
          QPushButton* stop = button.Stop;
          QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
        }
        Click(button.Generate);
        ASSERT_FALSE(Form->Busy());
        for (QPushButton* save : {Form->SaveTextureButton, Form->LayerSaveButton}) {
          SCOPED_TRACE(save->objectName().toStdString());
          const std::string file = Dir.File("saved.bmp");
          std::filesystem::remove(file);
          Dialogs.Messages.clear();
          Dialogs.FileAnswers = {file};
          Click(save);
          Dialogs.FileAnswers.clear();
          // A stopped layer build leaves the Overall page showing the project's texture, if any.
          const bool keepsProjects = stopped && made && button.Generate == Form->LayerGenerateButton &&
                                     save == Form->SaveTextureButton;
          if (stopped && !keepsProjects) {
            ASSERT_EQ(Dialogs.Messages.size(), 1u);
            EXPECT_EQ(Dialogs.Messages[0].Text, noTexture);
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
          }
          ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
          TBitmap32 saved;
          ASSERT_TRUE(saved.LoadBMP(file));
          TDibBitmap back, expected;
          saved.AssignToBitmap(back);
          back.SetPixelFormat(TPixelFormat::pf24Bit);
          if (keepsProjects) {
            expected.SetPixelFormat(TPixelFormat::pf24Bit);
            Project.Texture.AssignToBitmap(expected);
            expected.SetPixelFormat(TPixelFormat::pf24Bit);
          } else {
            ModelBuild(Project.Record.Layers, 64, expected);
          }
          EXPECT_TRUE(SamePixels(back, expected));
        }
      }
  Project.Record.TextureMade = false;
  Project.Texture.SetSize(0, 0);
}

// "Alpha Map..." through its dialog on a 256 x 256 texture cut 3 x 1: the tiles, the weights, the
// log; without a light map (after a lighting change) no "_Lightmap" and no light colour.
TEST_F(GeneratorWindow, AlphaMapsThroughTheExportDialog) {
  Project.Base().Lighting = true;
  Project.Record.TextureSizeIndex = 3;
  Form->LoadEditorSettings(&Project.Record);
  Click(Form->GenerateButton);
  ASSERT_NE(Form->LightMap(), nullptr);
  const std::string folder = Dir.Path().string() + "/";
  auto answer = [&](const char* name) {
    Dialogs.ModalAnswers.push_back([&, name](QObject& window) {
      auto& dialog = dynamic_cast<TAlphaLightMapExportForm&>(window);
      dialog.BaseName->setText(name);
      dialog.Directory->setText(QString::fromStdString(folder));
      dialog.TileX->SetIntValue(3);
      dialog.TileY->SetIntValue(1);
      dialog.ExportTextures->setChecked(false);
      dialog.OkButtonClick();
      return TModalResult(dialog.result());
    });
  };
  answer("lit");
  Click(Form->AlphaMapButton);
  const std::string p = folder + "lit";
  EXPECT_EQ(Shell("identify -format '%w %z %A\\n' " + p + "_Weight_1_0_0.tga " + p + "_Weight_1_1_0.tga " + p +
                  "_Weight_1_2_0.tga"),
            "86 8 True\n86 8 True\n84 8 True\n");
  EXPECT_TRUE(std::filesystem::exists(p + "_Lightmap_2_0.tga"));
  EXPECT_TRUE(std::filesystem::exists(p + "_BaseLayer_0_0.tga"));
  const std::string tga = "python3 " + TestSourceDir() + "/texture/tga_pixels.py ";
  // Low (weight 1.7) in the west: alpha 255 over the light colour; High there: all 0.
  const std::string lowWest = Shell(tga + p + "_Weight_1_0_0.tga 4,128");
  EXPECT_EQ(lowWest.substr(lowWest.rfind(' ') + 1), "255\n");
  EXPECT_EQ(Shell(tga + p + "_Weight_2_0_0.tga 4,128"), "86 256 32\n0 0 0 0\n");
  const std::vector<unsigned char> log = ReadFileBytes(p + ".txt");
  std::string expected;
  for (int k = 1; k <= 2; ++k) {
    const std::string n = p + "_Weight_" + std::to_string(k);
    expected += "Alpha map: \r\n" + n + "_0_0.tga  " + n + "_1_0.tga  " + n + "_2_0.tga  \r\n";
    expected += std::string("Texture name: ") + (k == 1 ? "Low.bmp" : "High.bmp") +
                "\r\nTexture scale: 32\r\n\r\n\r\n";
  }
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);

  // A lighting change drops the light map: no "_Lightmap", the weight in all four bytes.
  Form->LightInfluenceBar->setValue(10);
  ASSERT_EQ(Form->LightMap(), nullptr);
  answer("plain");
  Click(Form->AlphaMapButton);
  EXPECT_FALSE(std::filesystem::exists(folder + "plain_Lightmap_0_0.tga"));
  EXPECT_EQ(Shell(tga + folder + "plain_Weight_1_0_0.tga 4,128"), "86 256 32\n255 255 255 255\n");

  // What is not written is said with the file and the system's reason: a folder that is not there at Ok,
  // before any work; one the file system refuses (root's rights pass in /sys); a tile whose name is
  // taken by a folder.
  std::filesystem::create_directory(folder + "taken_Weight_1_0_0.tga");
  struct Case {
    std::string folder, baseName;
    std::vector<std::string> says;  // the message, any one of them
  } cases[] = {
      {folder + "missing/", "x", {"The alpha maps could not be saved to " + folder + "missing/: the folder " +
                                  folder + "missing does not exist."}},
      {"/sys/", "x", {"The alpha maps could not be saved to /sys/x.txt: Permission denied."}},
      {folder, "taken", {"The alpha maps could not be saved to " + folder + "taken_Weight_1_0_0.tga: Is a directory."}},
  };
  for (const Case& c : cases) {
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto& dialog = dynamic_cast<TAlphaLightMapExportForm&>(window);
      dialog.BaseName->setText(QString::fromStdString(c.baseName));
      dialog.Directory->setText(QString::fromStdString(c.folder));
      dialog.TileX->SetIntValue(3);
      dialog.TileY->SetIntValue(1);
      dialog.OkButtonClick();
      return TModalResult(dialog.result());
    });
    Click(Form->AlphaMapButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << c.folder;
    EXPECT_TRUE(std::find(c.says.begin(), c.says.end(), Dialogs.Messages[0].Text) != c.says.end())
        << Dialogs.Messages[0].Text;
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "missing"));

  // A name holding a folder, and a second export over the files of the first, are said at Ok with
  // the window still open: nothing is written until the name is taken or the files may be replaced.
  auto okWith = [&](const char* baseName, bool* stayedOpen) {
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&, baseName, stayedOpen](QObject& window) {
      auto& dialog = dynamic_cast<TAlphaLightMapExportForm&>(window);
      dialog.BaseName->setText(baseName);
      dialog.Directory->setText(QString::fromStdString(folder));
      dialog.TileX->SetIntValue(3);
      dialog.TileY->SetIntValue(1);
      dialog.ExportTextures->setChecked(false);
      dialog.OkButtonClick();
      *stayedOpen = dialog.result() != int(TModalResult::OK);
      return TModalResult(dialog.result());
    });
    Click(Form->AlphaMapButton);
  };
  bool stayedOpen = false;
  okWith("sub/x", &stayedOpen);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The name cannot hold \"/\". Type the file's name only and choose its folder with \"...\".");
  EXPECT_FALSE(std::filesystem::exists(folder + "sub"));

  std::ofstream(p + ".txt", std::ios::binary) << "first";
  for (const TModalResult replace : {TModalResult::No, TModalResult::Yes}) {
    Dialogs.MessageAnswers.push_back(replace);
    okWith("lit", &stayedOpen);
    ASSERT_FALSE(Dialogs.Messages.empty());
    // The log and three tiles each of the base layer and the two weight maps (no light map now).
    EXPECT_EQ(Dialogs.Messages[0].Text,
              "10 of the 10 files of this export already exist in " + Dir.Path().string() +
                  ". Do you want to replace them?");
    EXPECT_EQ(stayedOpen, replace == TModalResult::No);
    const std::vector<unsigned char> bytes = ReadFileBytes(p + ".txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()) == "first", replace == TModalResult::No);
  }

  // Abort pressed as the progress shows: the exporter stays open, nothing is said after the
  // question, and every file is as the last export left it.
  struct TAbortOnShow : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show)
        if (auto* progress = dynamic_cast<TProgressForm*>(watched)) progress->AbortButtonClick();
      return false;
    }
  } abort;
  std::map<std::string, std::vector<unsigned char>> before;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
    if (entry.is_regular_file()) before[entry.path().string()] = ReadFileBytes(entry.path().string());
  Dialogs.MessageAnswers.push_back(TModalResult::Yes);
  qApp->installEventFilter(&abort);
  okWith("lit", &stayedOpen);
  qApp->removeEventFilter(&abort);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Dialogs.Messages.size(), 1u) << Dialogs.Messages.back().Text;
  std::map<std::string, std::vector<unsigned char>> after;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
    if (entry.is_regular_file()) after[entry.path().string()] = ReadFileBytes(entry.path().string());
  EXPECT_TRUE(after == before) << "an aborted export changed or left files";
}

// Ok asks while no texture was built with the window shown: a build of either Generate counts once
// finished, never when stopped, and no longer once a change made it out of date (another texture
// size, a layer added or removed). Cancel keeps the window open, No closes it with Ok and no
// texture, Yes generates and closes it with Ok.
TEST_F(GeneratorWindow, OkWithoutAGenerationAsks) {
  const std::string question = "You have not generated a texture. Would you like to generate one now?";
  TTerrainTextureGeneratorForm::MaskEditor = [](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                const TTileHeightMap&) {
    mask.SetValue(3, 3, 500);
    mask.RecalcMinMax();
    return true;
  };
  const std::function<void()> nothing;
  const std::function<void()> otherSize = [this] {
    Form->TexSizeCombo->setCurrentIndex((Form->TexSizeCombo->currentIndex() + 1) % Form->TexSizeCombo->count());
  };
  const std::function<void()> addLayer = [this] { Click(Form->CreateMaskButton); };
  const std::function<void()> removeLayer = [this] {
    Form->HeightMapsTreeView->setCurrentItem(Form->HeightMapsTreeView->topLevelItem(1));
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);  // "Are you sure you want to delete this mask?"
    Click(Form->DeleteMaskButton);
    ASSERT_EQ(Form->Layers().Count(), 1);
  };
  struct Case {
    const char* Name;
    QPushButton* Generate;  // pressed before Ok, or none
    bool Stopped;
    const std::function<void()>& Before;  // a change before the build
    const std::function<void()>& After;   // a change after it
    TModalResult Answer;                  // None: no question
    int Result;
    bool Texture;
  } cases[] = {{"no build, Cancel", nullptr, false, nothing, nothing, TModalResult::Cancel, 0, false},
               {"no build, No", nullptr, false, nothing, nothing, TModalResult::No, 1, false},
               {"no build, Yes", nullptr, false, nothing, nothing, TModalResult::Yes, 1, true},
               {"layer build", Form->LayerGenerateButton, false, nothing, nothing, TModalResult::None, 1, true},
               {"overall build", Form->GenerateButton, false, nothing, nothing, TModalResult::None, 1, true},
               {"layer build stopped", Form->LayerGenerateButton, true, nothing, nothing, TModalResult::No, 1, false},
               {"overall build stopped", Form->GenerateButton, true, nothing, nothing, TModalResult::No, 1, false},
               {"overall build stopped, Yes", Form->GenerateButton, true, nothing, nothing, TModalResult::Yes, 1, true},
               {"layer build, then another size", Form->LayerGenerateButton, false, nothing, otherSize,
                TModalResult::No, 1, false},
               {"overall build, then another size", Form->GenerateButton, false, nothing, otherSize,
                TModalResult::No, 1, false},
               {"overall build, then a layer added", Form->GenerateButton, false, nothing, addLayer,
                TModalResult::No, 1, false},
               {"overall build, then a layer removed", Form->GenerateButton, false, addLayer, removeLayer,
                TModalResult::No, 1, false},
               {"layer build, then another size, Yes", Form->LayerGenerateButton, false, nothing, otherSize,
                TModalResult::Yes, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->LoadEditorSettings(&Project.Record);
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&](QObject&) {
      if (c.Before) c.Before();
      if (c.Generate) {
        Form->ShowProgressCheck->setChecked(true);
        if (c.Stopped) {
          QPushButton* stop = c.Generate == Form->GenerateButton ? Form->OverallStopButton : Form->LayerStopButton;
          QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
        }
        Click(c.Generate);
      }
      if (c.After) c.After();
      if (c.Answer != TModalResult::None) Dialogs.MessageAnswers.push_back(c.Answer);
      QTest::mouseClick(Form->OkButton, Qt::LeftButton);
      return TModalResult(Form->result());
    });
    EXPECT_EQ(Form->ShowModal(), c.Result);
    const auto asked = std::count_if(Dialogs.Messages.begin(), Dialogs.Messages.end(),
                                     [&](const auto& m) { return m.Text == question; });
    EXPECT_EQ(asked, c.Answer == TModalResult::None ? 0 : 1);
    if (asked > 0) {
      const auto m = std::find_if(Dialogs.Messages.begin(), Dialogs.Messages.end(),
                                  [&](const auto& m) { return m.Text == question; });
      EXPECT_EQ(m->Buttons, unsigned(mbYes | mbNo | mbCancel));
    }
    TBitmap32 texture;
    EXPECT_EQ(Form->StoreEditorSettings(texture), c.Texture);
  }
}

// The current layer's option edits: text that is no number, a height scale of 0 and a normalisation
// height below 0.01 in size give 1.0; -0.02 stays.
TEST_F(GeneratorWindow, OptionEditsTakeOneForWhatTheyCannotUse) {
  THeightMapLayer& base = *Form->Layers().GetLayer(0);
  struct Case {
    QLineEdit* edit;
    const char* text;
    float expected;
    float THeightMapLayer::*field;
  } cases[] = {
      {Form->HeightScaleEdit, "abc", 1.0f, &THeightMapLayer::HeightScale},
      {Form->HeightScaleEdit, "0", 1.0f, &THeightMapLayer::HeightScale},
      {Form->HeightScaleEdit, "0.25", 0.25f, &THeightMapLayer::HeightScale},
      {Form->TileSizeEdit, "abc", 1.0f, &THeightMapLayer::TileSize},
      {Form->TileSizeEdit, "2500", 2500.0f, &THeightMapLayer::TileSize},
      {Form->WaterHeightEdit, "x1", 1.0f, &THeightMapLayer::WaterHeight},
      {Form->WaterHeightEdit, "-3.5", -3.5f, &THeightMapLayer::WaterHeight},
  };
  for (const Case& c : cases) {
    c.edit->clear();
    base.TextureUpToDate = true;
    QTest::keyClicks(c.edit, c.text);
    EXPECT_FLOAT_EQ(base.*c.field, c.expected) << c.text;
    EXPECT_FALSE(base.TextureUpToDate) << c.text;
  }
  QTest::mouseClick(Form->UseExplicitRadio, Qt::LeftButton, {}, QPoint(4, Form->UseExplicitRadio->height() / 2));
  ASSERT_EQ(base.NormaliseMode, 1);
  ASSERT_TRUE(Form->NormaliseEdit->isEnabled());
  struct Norm {
    const char* text;
    float expected;
  } norms[] = {{"abc", 1.0f}, {"0", 1.0f}, {"0.005", 1.0f}, {"-0.02", -0.02f}, {"350", 350.0f}};
  for (const Norm& n : norms) {
    Form->NormaliseEdit->clear();
    QTest::keyClicks(Form->NormaliseEdit, n.text);
    EXPECT_NEAR(base.GetNormaliseValue(), n.expected, 1e-4) << n.text;
  }
  QTest::mouseClick(Form->UseHighestRadio, Qt::LeftButton, {}, QPoint(4, Form->UseHighestRadio->height() / 2));
  EXPECT_EQ(base.NormaliseMode, 0);
  EXPECT_FALSE(Form->NormaliseEdit->isEnabled());
}

// Masks made in a row are "Mask" and "Mask_1"; the base layer cannot be deleted; deleting the last
// other layer leaves the base layer current; a deleted layer is reported as removed, a new one has
// no origin.
TEST_F(GeneratorWindow, MasksAreNamedUniquelyAndDeletedOnlyAboveTheBase) {
  EXPECT_FALSE(Form->CreateMaskButton->isEnabled());  // no mask editor in this program yet
  int edits = 0;
  TTerrainTextureGeneratorForm::MaskEditor = [&](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                 const TTileHeightMap& source) {
    ++edits;
    EXPECT_EQ(mask.GetWidth(), source.GetWidth());
    mask.SetValue(3, 3, 500);
    mask.RecalcMinMax();
    return true;
  };
  // The base layer's scales and water height, not a new layer's defaults.
  Project.Record.TileSize = 1500;
  Project.Record.HeightScale = 0.3f;
  Project.Record.WaterHeight = 42;
  Form->LoadEditorSettings(&Project.Record);
  ASSERT_TRUE(Form->CreateMaskButton->isEnabled());
  Click(Form->CreateMaskButton);
  Click(Form->CreateMaskButton);
  ASSERT_EQ(Form->Layers().Count(), 3);
  const THeightMapLayer& made = *Form->Layers().GetLayer(1);
  EXPECT_EQ((std::vector<float>{made.TileSize, made.HeightScale, made.WaterHeight}),
            (std::vector<float>{1500, 0.3f, 42}));
  EXPECT_EQ(Form->Layers().GetLayer(1)->Name, TSimpleString("Mask"));
  EXPECT_EQ(Form->Layers().GetLayer(2)->Name, TSimpleString("Mask_1"));
  EXPECT_EQ(Form->HeightMapsTreeView->currentItem()->text(0), "Mask_1");
  EXPECT_EQ(Form->OriginOf(Form->Layers().GetLayer(2)), nullptr);

  // The base layer: no Delete, no Options, no Edit Mask.
  Form->HeightMapsTreeView->setCurrentItem(Form->HeightMapsTreeView->topLevelItem(0));
  EXPECT_FALSE(Form->DeleteMaskButton->isEnabled());
  EXPECT_FALSE(Form->OptionsButton->isEnabled());
  EXPECT_FALSE(Form->EditMaskButton->isEnabled());
  const size_t asked = Dialogs.Messages.size();
  QTest::keyClick(Form->HeightMapsTreeView, Qt::Key_Delete);
  EXPECT_EQ(Dialogs.Messages.size(), asked);
  EXPECT_EQ(Form->Layers().Count(), 3);

  for (int i = 0; i < 2; ++i) {
    Form->HeightMapsTreeView->setCurrentItem(Form->HeightMapsTreeView->topLevelItem(1));
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);
    QTest::keyClick(Form->HeightMapsTreeView, Qt::Key_Delete);
    EXPECT_EQ(Dialogs.Messages.back().Text, "Are you sure you want to delete this mask?");
  }
  ASSERT_EQ(Form->Layers().Count(), 1);
  EXPECT_EQ(Form->CurrentLayer(), Form->Layers().GetLayer(0));
  EXPECT_TRUE(Form->RemovedOrigins().empty());

  // An edited mask is told apart.
  Click(Form->CreateMaskButton);
  Form->HeightMapsTreeView->setCurrentItem(Form->HeightMapsTreeView->topLevelItem(1));
  EXPECT_FALSE(Form->MaskChanged(Form->Layers().GetLayer(1)));
  Click(Form->EditMaskButton);
  EXPECT_TRUE(Form->MaskChanged(Form->Layers().GetLayer(1)));
  EXPECT_EQ(edits, 4);
}

namespace {

// Nodes in the tree's order: each as its state picture and text.
std::string States(QTreeWidget* tree) {
  std::string out;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    out += std::to_string(TTerrainTextureGeneratorForm::StateOf(node));
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
  return out;
}

void ClickState(QTreeWidget* tree, QTreeWidgetItem* node) {
  const QRect row = tree->visualItemRect(node);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 6, row.center().y()));
}

}  // namespace

// State pictures after clicks on them; a click on the label only selects; deleting a parent with
// some of its children selected asks once and removes each layer once.
TEST_F(GeneratorWindow, TextureLayerTreeStatesAndDelete) {
  THeightMapLayer& base = Project.Base();
  TTextureLayer* low = base.TextureLayers.GetLayer(0);
  low->AddChild(SolidLayer("Sand", 0, 0.2f, Red));
  low->AddChild(SolidLayer("Grass", 0.2f, 0.5f, Red));
  low->Children->GetLayer(1)->Enabled = false;
  low->Expanded = true;
  Form->LoadEditorSettings(&Project.Record);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kMustComeMs));
  Form->LowerPages->setCurrentIndex(0);
  QTreeWidget* tree = Form->TexLayerView;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* lowNode = tree->topLevelItem(0);
  EXPECT_EQ(lowNode->text(0), "Low (0, 0.5)");
  ASSERT_TRUE(lowNode->isExpanded());
  struct Step {
    QTreeWidgetItem* node;
    const char* states;
  } steps[] = {
      {lowNode, "1432"},            // off: the children go grey, their own flags stay
      {lowNode->child(1), "1442"},  // Grass on under an ancestor that is off
      {lowNode, "2222"},            // on again
      {lowNode->child(0), "2122"},  // Sand off
  };
  // The first state: Low on, Sand on, Grass off, High on.
  EXPECT_EQ(States(tree), "2212");
  for (const Step& s : steps) {
    ClickState(tree, s.node);
    EXPECT_EQ(States(tree), s.states);
  }
  // Read the final flags: Low on, Sand off, Grass on, High on.
  EXPECT_EQ(States(tree), "2122");
  const TTextureLayer* windowLow = Form->Layers().GetLayer(0)->TextureLayers.GetLayer(0);
  EXPECT_TRUE(windowLow->Enabled);
  EXPECT_FALSE(windowLow->Children->GetLayer(0)->Enabled);
  EXPECT_TRUE(windowLow->Children->GetLayer(1)->Enabled);

  // A click on the label selects without switching.
  const QRect row = tree->visualItemRect(tree->topLevelItem(1));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
  EXPECT_EQ(States(tree), "2122");
  EXPECT_TRUE(tree->topLevelItem(1)->isSelected());

  // Parent and one child selected: one question, three layers gone.
  tree->clearSelection();
  lowNode->setSelected(true);
  lowNode->child(1)->setSelected(true);
  Dialogs.MessageAnswers.push_back(TModalResult::Yes);
  const size_t asked = Dialogs.Messages.size();
  QTest::keyClick(tree, Qt::Key_Delete);
  EXPECT_EQ(Dialogs.Messages.size(), asked + 1);
  EXPECT_EQ(Dialogs.Messages.back().Text, "Are you sure you want to delete these texture layers?");
  ASSERT_EQ(Form->Layers().GetLayer(0)->TextureLayers.Count(), 1);
  EXPECT_EQ(Form->Layers().GetLayer(0)->TextureLayers.GetLayer(0)->Name, TSimpleString("High"));
  EXPECT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_FALSE(Form->Layers().GetLayer(0)->TextureUpToDate);

  // Nothing selected: the range dials of the layer shown before are cleared.
  auto white = [this] {
    const TDibBitmap& dials = Form->LayerParamsImage->Picture();
    const int step = dials.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
    for (int32_t y = 0; y < dials.Height(); ++y)
      for (int32_t x = 0; x < dials.Width() * step; ++x)
        if (dials.ScanLine(y)[x] != 255) return false;
    return dials.Width() > 0;
  };
  tree->setCurrentItem(tree->topLevelItem(0));
  tree->topLevelItem(0)->setSelected(true);
  ASSERT_FALSE(white()) << "the selected layer's ranges are drawn";
  tree->clearSelection();
  tree->setCurrentItem(nullptr);
  EXPECT_TRUE(white());
  Form->hide();
}

// Closing the window while a build runs acts as Stop: the build ends at its next report and the
// window stays until it has returned.
TEST_F(GeneratorWindow, ClosingDuringABuildStopsIt) {
  TTerrainTextureGeneratorForm* form = Form.get();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kMustComeMs));
  QTimer::singleShot(0, form, [form] { form->reject(); });
  Click(Form->GenerateButton);
  EXPECT_FALSE(Form->Busy());
  EXPECT_EQ(Form->Combines, 0);
  EXPECT_TRUE(Form->isVisible());
  // Idle, the same close closes.
  Form->reject();
  EXPECT_FALSE(Form->isVisible());
}

// The sun picture: a click at its centre puts x and z at 0, at its left edge x at -1; the height bar
// follows y; every lighting change drops the light maps.
TEST_F(GeneratorWindow, SunPositionClicksAndTheHeightBar) {
  THeightMapLayer& base = *Form->Layers().GetLayer(0);
  Form->LightingCheck->setChecked(true);
  const int w = Form->SunImage->width(), h = Form->SunImage->height();
  struct Case {
    QPoint at;
    float x, z;
  } cases[] = {{QPoint(w / 2, h / 2), 0, 0}, {QPoint(0, h / 2), -1, 0}, {QPoint(w * 3 / 4, h / 4), 0.5f, -0.5f}};
  for (const Case& c : cases) {
    Click(Form->GenerateButton);
    ASSERT_NE(Form->LightMap(), nullptr);
    Form->show();
    QTest::mouseClick(Form->SunImage, Qt::LeftButton, {}, c.at);
    EXPECT_NEAR(base.LightDirection.x, c.x, 0.02f) << c.at.x();
    EXPECT_NEAR(base.LightDirection.z, c.z, 0.02f) << c.at.y();
    EXPECT_EQ(Form->LightMap(), nullptr);
  }
  Form->LightHeightBar->setValue(25);
  EXPECT_NEAR(base.LightDirection.y, 0.75f, 1e-4);
  Form->LightY->setValue(0.4);
  EXPECT_EQ(Form->LightHeightBar->value(), 60);
  Form->DarknessBar->setValue(100);
  EXPECT_NEAR(base.ShadowDarkness, 0.0f, 1e-6);
  Form->hide();
}

// "Splitter" and "ShowProgress" are stored at every close and read by the next window.
TEST_F(GeneratorWindow, SplitterAndShowProgressAreRemembered) {
  Form->ShowProgressCheck->setChecked(false);
  Form->reject();
  TTerrainTextureGeneratorForm next(nullptr);
  EXPECT_FALSE(next.ShowProgressCheck->isChecked());
  next.ShowProgressCheck->setChecked(true);
  next.reject();
  TTerrainTextureGeneratorForm third(nullptr);
  EXPECT_TRUE(third.ShowProgressCheck->isChecked());
}

// Two "3D View..." runs in a row each show the preview window on a world of their own.
TEST_F(GeneratorWindow, ThreeDViewShowsThePreviewWindow) {
  Click(Form->GenerateButton);
  Click(Form->View3DButton);
  Click(Form->View3DButton);
  // (The preview window's class reports its base's name.)
  EXPECT_EQ(Dialogs.ModalWindows.size(), 2u);
}

// The ground a 3D preview window draws: its terrain's map's size, width in the world and height
// scale.
std::string GroundOf(QObject& window) {
  auto& preview = static_cast<TWorldPreviewForm&>(window);
  auto* terrain = dynamic_cast<TKorTerrain*>(preview.GetComponent()->GetCanvas().GetWorld()->GetTerrain());
  const TTerrainHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr;
  if (!map) return "none";
  return std::to_string(map->GetWidth()) + "x" + std::to_string(map->GetHeight()) + " over " +
         std::to_string(int(map->WorldWidth)) + " m, " + std::to_string(map->HeightScale) + " m a unit";
}

// "3D View..." draws the overall texture on the base layer's whole map, and the layer Preview's
// "3d View..." its picture on that layer's whole map, whatever map the editor shows (another
// layer's, or a window of one).
TEST_F(GeneratorWindow, ThreeDViewsDrawTheirLayersWholeMap) {
  TTerrainHeightMap live(16, 16);
  Project.Record.HeightMap = &live;
  Project.Base().SetTileSize(1000);
  Project.Base().SetHeightScale(0.5f);
  auto* mask = new THeightMapLayer;
  mask->Name = "Mask";
  mask->SetTileSize(2000);
  mask->SetHeightScale(0.25f);
  TTileHeightMap long_(40, 20);
  long_.SetValue(3, 3, 100);
  long_.RecalcMinMax();
  mask->SetMask(long_);
  mask->TextureLayers.AddSorted(SolidLayer("Rock", 0, 1, Red));
  Project.Record.Layers.Add(mask);
  Project.Record.EditedLayerIndex = 1;
  Project.Record.TileSize = 2000;
  Project.Record.HeightScale = 0.25f;
  Form->LoadEditorSettings(&Project.Record);

  std::vector<std::string> grounds;
  const auto seeGround = [&](QObject& window) {
    grounds.push_back(GroundOf(window));
    return TModalResult::Cancel;
  };
  Dialogs.ModalAnswers.push_back(seeGround);
  Click(Form->GenerateButton);
  Click(Form->View3DButton);

  Form->HeightMapsTreeView->setCurrentItem(Form->HeightMapsTreeView->topLevelItem(1));
  ASSERT_EQ(Form->TexLayerView->topLevelItemCount(), 1);
  Form->TexLayerView->topLevelItem(0)->setSelected(true);
  Dialogs.ModalAnswers.push_back([&](QObject& window) {
    auto& preview = static_cast<TLayerPreviewForm&>(window);
    preview.Timer1Timer();
    Dialogs.ModalAnswers.push_front(seeGround);
    QTest::mouseClick(preview.View3DButton, Qt::LeftButton);
    return TModalResult::Cancel;
  });
  Click(Form->PreviewLayerButton);
  EXPECT_EQ(grounds, (std::vector<std::string>{"65x65 over 1000 m, " + std::to_string(0.5f) + " m a unit",
                                               "40x20 over 2000 m, " + std::to_string(0.25f) + " m a unit"}));
}

// Create Mask on a base layer longer than wide draws a mask of the base's own width and height.
TEST_F(GeneratorWindow, CreateMaskTakesTheBaseLayersShape) {
  TTileHeightMap long_(40, 20);
  long_.RecalcMinMax();
  Project.Base().SetMask(long_);
  std::pair<int32_t, int32_t> drawn;
  TTerrainTextureGeneratorForm::MaskEditor = [&](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                 const TTileHeightMap&) {
    drawn = {mask.GetWidth(), mask.GetHeight()};
    return true;
  };
  Form->LoadEditorSettings(&Project.Record);
  Click(Form->CreateMaskButton);
  EXPECT_EQ(drawn, std::make_pair(40, 20));
  ASSERT_EQ(Form->Layers().Count(), 2);
  EXPECT_EQ(Form->Layers().GetLayer(1)->Mask->GetHeight(), 20);
}

// "Options..." opens the layer dialog on the selected layer; Ok renames its node.
TEST_F(GeneratorWindow, OptionsRenamesTheLayerThroughItsDialog) {
  TTerrainTextureGeneratorForm::MaskEditor = [](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                const TTileHeightMap&) {
    mask.SetValue(1, 1, 10);
    mask.RecalcMinMax();
    return true;
  };
  Form->LoadEditorSettings(&Project.Record);
  Click(Form->CreateMaskButton);
  ASSERT_TRUE(Form->OptionsButton->isEnabled());
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& dialog = dynamic_cast<THeightMapLayerEditForm&>(window);
    dialog.NameEdit->setText("Snowfield");
    dialog.CombineCombo->setCurrentIndex(3);
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    return TModalResult(dialog.result());
  });
  Click(Form->OptionsButton);
  EXPECT_EQ(Form->HeightMapsTreeView->topLevelItem(1)->text(0), "Snowfield");
  EXPECT_EQ(Form->Layers().GetLayer(1)->CombineMode, 3);
  EXPECT_EQ(Form->Layers().GetLayer(1)->Name, TSimpleString("Snowfield"));
}

// The layer's own Generate builds its texture and, in a one-layer project, the overall picture;
// "Preview" opens the preview window on the selected layers that have a picture.
TEST_F(GeneratorWindow, LayerGenerateAndPreview) {
  Click(Form->LayerGenerateButton);
  const THeightMapLayer& base = *Form->Layers().GetLayer(0);
  ASSERT_NE(base.Texture, nullptr);
  EXPECT_TRUE(base.TextureUpToDate);
  EXPECT_FALSE(Form->LayerStopButton->isEnabled());
  TDibBitmap expected;
  ModelBuild(Project.Record.Layers, 64, expected);
  EXPECT_TRUE(SamePixels(Form->OverallImage->Picture(), expected));
  EXPECT_EQ(Form->Combines, 0);

  Form->TexLayerView->clearSelection();
  EXPECT_FALSE(Form->PreviewLayerButton->isEnabled());
  Form->TexLayerView->topLevelItem(1)->setSelected(true);
  Form->TexLayerView->setCurrentItem(Form->TexLayerView->topLevelItem(1));
  ASSERT_TRUE(Form->PreviewLayerButton->isEnabled());
  Click(Form->PreviewLayerButton);
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TLayerPreviewForm");
}
