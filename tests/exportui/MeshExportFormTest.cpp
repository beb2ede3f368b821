#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "../export/ExportTestSupport.h"
#include "components/NumberEdit.h"
#include "export/TerrainXFileExporter.h"
#include "export/ui/MeshExportForm.h"
#include "ui/ProgressForm.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/FileProbe.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/Settings.h"
#include "ui/Product.h"
#include "support/TestSupport.h"

namespace {

std::string FormKey() { return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\MeshExportForm"; }

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

void StoreInt(const char* name, int32_t value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteInteger(name, value);
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

// What the main window hands over: tile counts, folder and name, and the map's size in the
// samples variables.
struct Caller {
  int32_t SamplesY = 0, SamplesX = 0, TilesY = 1, TilesX = 1;
  std::string Folder, Name = "mesh";
};

struct TDialogSetup {
  TDialogSetup(int w, int h, int textureW, int textureH) {
    Map = std::make_unique<TTerrainHeightMap>(w, h);
    Map->SetExtents(float(w) * 10, float(h) * 10, 1.0f);
    Texture = MakeTexture(textureW, textureH);
    Who.SamplesX = w;
    Who.SamplesY = h;
    Who.Folder = Dir.Path().string();
  }
  std::unique_ptr<TMeshExportForm> Form() {
    return std::make_unique<TMeshExportForm>(nullptr, Who.SamplesY, Who.SamplesX, Who.TilesY, Who.TilesX, Who.Folder,
                                             Who.Name, Texture.get(), Map.get(), nullptr);
  }
  TTempDir Dir;
  std::unique_ptr<TTerrainHeightMap> Map;
  std::unique_ptr<TBitmap32> Texture;
  Caller Who;
};

bool HasLabel(QWidget* form, const char* text) {
  for (auto* l : form->findChildren<QLabel*>())
    if (l->text() == QString::fromLatin1(text)) return true;
  return false;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace

TEST(MeshExportForm, ShowsItsControlsRangesAndFirstRunValues) {
  ClearStore();
  TDialogSetup s(512, 512, 256, 128);
  s.Who.TilesX = 2;
  s.Who.TilesY = 2;
  auto form = s.Form();
  EXPECT_EQ(form->windowTitle(), "Mesh Exporter");
  for (const char* label : {"Base name:", "Output Folder:", "Number in X:", "Number in Y:", "Samples per tile X:",
                            "Samples per tile Y:", "X", "Y", "Texture file type:", "Mesh Type:", "Total mesh width:",
                            "Edge Spacing X:", "Edge Spacing Y:"})
    EXPECT_TRUE(HasLabel(form.get(), label)) << label;
  std::set<QString> groups;
  for (auto* g : form->findChildren<QGroupBox*>()) groups.insert(g->title());
  EXPECT_EQ(groups, (std::set<QString>{"Texture Resolution", "Optimise Options"}));
  EXPECT_EQ(form->OutputNormals->text(), "Output Normals");
  EXPECT_EQ(form->IsSeamless->text(), "Is Seamless Tile");
  EXPECT_EQ(form->CentreOnOrigin->text(), "Centre on origin");
  EXPECT_EQ(form->RetainEdgeVertices->text(), "Retain edge vertices");
  EXPECT_EQ(form->OptimiseBtn->text(), "Optimise...");
  EXPECT_EQ(form->OKBtn->text(), "OK");
  EXPECT_TRUE(form->OKBtn->isDefault());
  EXPECT_EQ(form->CancelBtn->text(), "Cancel");
  EXPECT_EQ(form->ChangeDir->text(), "...");
  ASSERT_EQ(form->TextureFileType->count(), 2);
  EXPECT_EQ(form->TextureFileType->itemText(0), "Windows Bitmap( bmp )");
  EXPECT_EQ(form->TextureFileType->itemText(1), "JPEG ( jpg )");
  ASSERT_EQ(form->MeshTypeCombo->count(), 4);
  EXPECT_EQ(form->MeshTypeCombo->itemText(0), "DirectX Mesh");
  EXPECT_EQ(form->MeshTypeCombo->itemText(1), "BlitzBasic Mesh");
  EXPECT_EQ(form->MeshTypeCombo->itemText(2), "3DS Mesh");
  EXPECT_EQ(form->MeshTypeCombo->itemText(3), "MDL5 Mesh");
  const std::tuple<TNumberEdit*, float, float> ranges[] = {
      {form->NumberInX, 1, 100},         {form->NumberInY, 1, 100},         {form->SamplesInX, 1, 10000},
      {form->SamplesInY, 1, 10000},      {form->TextureResX, 1, 100000},    {form->TextureResY, 1, 100000},
      {form->TotalMeshWidth, 1, 100000}, {form->EdgeSpacingX, 0, 100},      {form->EdgeSpacingY, 0, 100}};
  for (const auto& [edit, lo, hi] : ranges) {
    EXPECT_EQ(edit->GetMin(), lo) << edit->objectName().toStdString();
    EXPECT_EQ(edit->GetMax(), hi) << edit->objectName().toStdString();
  }

  // A 512 x 512 map in 2 x 2 tiles: 128 samples a tile, written back at once; the texture's
  // share per tile; the ground's width as drawn, from the first sample to the last (511 cells).
  EXPECT_EQ(form->NumberInX->GetIntValue(), 2);
  EXPECT_EQ(form->SamplesInX->GetIntValue(), 128);
  EXPECT_EQ(form->SamplesInY->GetIntValue(), 128);
  EXPECT_EQ(s.Who.SamplesX, 128);
  EXPECT_EQ(s.Who.SamplesY, 128);
  EXPECT_EQ(form->TextureResX->GetIntValue(), 128);
  EXPECT_EQ(form->TextureResY->GetIntValue(), 64);
  EXPECT_FLOAT_EQ(form->TotalMeshWidth->GetValue(), 5120.0f * 511 / 512);
  EXPECT_EQ(form->Name->text(), "mesh");
  EXPECT_EQ(form->Directory->text().toStdString(), s.Dir.Path().string());
  // Nothing stored: every stored control at its default.
  EXPECT_FALSE(form->RetainEdgeVertices->isChecked());
  EXPECT_EQ(form->EdgeSpacingX->GetIntValue(), 1);
  EXPECT_EQ(form->EdgeSpacingY->GetIntValue(), 1);
  EXPECT_FALSE(form->OutputNormals->isChecked());
  EXPECT_FALSE(form->IsSeamless->isChecked());
  EXPECT_FALSE(form->CentreOnOrigin->isChecked());
  EXPECT_EQ(form->TextureFileType->currentIndex(), 0);
  EXPECT_EQ(form->MeshTypeCombo->currentIndex(), 0);
  EXPECT_FALSE(form->EdgeSpacingX->isEnabled());
  EXPECT_FALSE(form->EdgeSpacingYLabel->isEnabled());
  EXPECT_TRUE(form->OKBtn->isEnabled());
  EXPECT_TRUE(form->OptimiseBtn->isEnabled());
}

TEST(MeshExportForm, TileCountsSetSamplesAndTextureShares) {
  ClearStore();
  struct Row {
    int MapW, MapH, TexW, TexH, TilesX, TilesY, SamplesX, SamplesY, ResX, ResY;
  };
  // Two cells to a sample, the texture split evenly; never below one of either when the tiles
  // outnumber the cells or pixels.
  const Row rows[] = {
      {512, 512, 256, 128, 4, 2, 64, 128, 64, 64},
      {128, 64, 64, 64, 2, 2, 32, 16, 32, 32},
      {128, 64, 64, 64, 3, 1, 21, 32, 21, 64},
      {64, 64, 16, 16, 100, 100, 1, 1, 1, 1},
  };
  for (const Row& r : rows) {
    TDialogSetup s(r.MapW, r.MapH, r.TexW, r.TexH);
    auto form = s.Form();
    form->NumberInX->SetIntValue(r.TilesX);
    form->NumberInY->SetIntValue(r.TilesY);
    EXPECT_EQ(form->SamplesInX->GetIntValue(), r.SamplesX) << r.MapW << " / " << r.TilesX;
    EXPECT_EQ(form->SamplesInY->GetIntValue(), r.SamplesY) << r.MapH << " / " << r.TilesY;
    EXPECT_EQ(form->TextureResX->GetIntValue(), r.ResX) << r.TexW << " / " << r.TilesX;
    EXPECT_EQ(form->TextureResY->GetIntValue(), r.ResY) << r.TexH << " / " << r.TilesY;
  }
}

TEST(MeshExportForm, StoredValuesAppearHeldInsideWhatTheControlsOffer) {
  struct Row {
    int32_t SpacingX, SpacingY, TextureType, MeshType;
    int WantSpacingX, WantSpacingY, WantTextureType, WantMeshType;
  };
  const Row rows[] = {
      {0, 7, 1, 3, 0, 7, 1, 3},
      {500, -4, 2, 4, 100, 0, 0, 0},  // beyond the lists: the default item
      {3, 100, -1, 2, 3, 100, 0, 2},
  };
  for (const Row& r : rows) {
    ClearStore();
    StoreInt("EdgeSpacingX", r.SpacingX);
    StoreInt("EdgeSpacingY", r.SpacingY);
    StoreInt("TextureFileType", r.TextureType);
    StoreInt("MeshFileType", r.MeshType);
    StoreInt("RetainEdgeVertices", 1);
    StoreInt("OutputNormals", 1);
    StoreInt("IsSeamless", 1);
    StoreInt("CentreOnOrigin", 1);
    TDialogSetup s(64, 64, 64, 64);
    // A count the edits do not offer is held to their range.
    s.Who.TilesX = 0;
    s.Who.TilesY = 250;
    auto form = s.Form();
    EXPECT_EQ(form->NumberInX->GetIntValue(), 1);
    EXPECT_EQ(form->NumberInY->GetIntValue(), 100);
    EXPECT_EQ(form->EdgeSpacingX->GetIntValue(), r.WantSpacingX);
    EXPECT_EQ(form->EdgeSpacingY->GetIntValue(), r.WantSpacingY);
    EXPECT_EQ(form->TextureFileType->currentIndex(), r.WantTextureType);
    EXPECT_EQ(form->MeshTypeCombo->currentIndex(), r.WantMeshType);
    EXPECT_TRUE(form->RetainEdgeVertices->isChecked());
    EXPECT_TRUE(form->OutputNormals->isChecked());
    EXPECT_TRUE(form->IsSeamless->isChecked());
    EXPECT_TRUE(form->CentreOnOrigin->isChecked());
    // Retain edge vertices stored on: the spacings are offered.
    EXPECT_TRUE(form->EdgeSpacingX->isEnabled());
    EXPECT_TRUE(form->EdgeSpacingXLabel->isEnabled());
  }
}

TEST(MeshExportForm, RetainEdgeVerticesOffersTheSpacings) {
  ClearStore();
  TDialogSetup s(64, 64, 64, 64);
  auto form = s.Form();
  for (bool on : {true, false}) {
    form->RetainEdgeVertices->setChecked(on);
    for (QWidget* w : std::initializer_list<QWidget*>{form->EdgeSpacingX, form->EdgeSpacingY, form->EdgeSpacingXLabel,
                                                      form->EdgeSpacingYLabel})
      EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
  }
}

// An empty name disables OK and Optimise; a folder that is not one is refused when either is
// pressed, naming the folder, before anything is written or reduced, and the window stays with
// what was typed.
TEST(MeshExportForm, AnEmptyNameDisablesOkAndAMissingFolderIsNamedWhenPressed) {
  ClearStore();
  TDialogSetup s(64, 64, 64, 64);
  const std::string folder = s.Dir.Path().string();
  const std::string file = s.Dir.File("plain.txt");
  WriteFileBytes(file, {'x'});
  auto form = s.Form();
  form->Name->setText("");
  EXPECT_FALSE(form->OKBtn->isEnabled());
  EXPECT_FALSE(form->OptimiseBtn->isEnabled());
  // Names the mesh could not be written under are refused as soon as pressed too, before the
  // reduction: another format's extension, a name too long for a file, a file's name held by a
  // folder.
  const std::string extension = TTerrainXFileExporter::MeshExtensionOf(uint8_t(form->MeshTypeCombo->currentIndex()));
  std::filesystem::create_directory(s.Dir.File("held" + extension));
  struct Row {
    std::string Folder;
    std::string Why;
    std::string Name = "mesh";
  };
  const Row rows[] = {
      {folder + "/missing", "the folder " + folder + "/missing does not exist"},
      {"", "no folder is given"},
      {file, file + " is a file, not a folder"},
      {"relative", "the folder relative is not a whole path"},
      {folder, "this window saves " + extension + " files only", "hill.png"},
      {folder, "File name too long", std::string(kLongestFileName, 'n')},
      {folder, WhyNotWritten(s.Dir.File("held" + extension)), "held"},
  };
  for (const Row& r : rows) {
    for (QPushButton* button : {form->OKBtn, form->OptimiseBtn}) {
      SCOPED_TRACE("'" + r.Folder + "', '" + r.Name.substr(0, 10) + "', " + button->objectName().toStdString());
      TScopedScriptedDialogs dialogs;
      form->Name->setText(QString::fromStdString(r.Name));
      form->Directory->setText(QString::fromStdString(r.Folder));
      ASSERT_TRUE(button->isEnabled());
      button->click();
      ASSERT_EQ(dialogs.Messages.size(), 1u);
      const std::string& said = dialogs.Messages[0].Text;
      EXPECT_EQ(said.rfind("The mesh could not be saved to ", 0), 0u) << said;
      EXPECT_NE(said.find(r.Why), std::string::npos) << said;
      EXPECT_TRUE(dialogs.ModalWindows.empty()) << "the reduction ran";
      EXPECT_NE(form->result(), int(TModalResult::OK));
      EXPECT_EQ(form->Name->text().toStdString(), r.Name);
      EXPECT_EQ(form->Directory->text().toStdString(), r.Folder);
    }
  }
  std::filesystem::remove(s.Dir.File("held" + extension));
  // A folder that takes no files is found by trying before the reduction (a plain export names
  // the files it could not write, with the system's reason, as it writes them).
  {
    TScopedScriptedDialogs dialogs;
    form->Name->setText("mesh");
    form->Directory->setText("/proc");
    form->OptimiseBtn->click();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "The mesh could not be saved to /proc/mesh" + extension + ": " +
                                            WhyNotWritten("/proc/mesh" + extension) + ".");
    EXPECT_TRUE(dialogs.ModalWindows.empty()) << "the reduction ran";
  }
  EXPECT_EQ(std::vector<std::string>({"plain.txt"}), [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(s.Dir.Path())) names.push_back(e.path().filename());
    return names;
  }()) << "nothing written";
}

TEST(MeshExportForm, TheFolderButtonStartsAtTheFolderAndTakesTheChoice) {
  ClearStore();
  TDialogSetup s(64, 64, 64, 64);
  const std::string other = s.Dir.File("chosen");
  std::filesystem::create_directory(other);
  TScopedScriptedDialogs dialogs;
  dialogs.FolderAnswers.push_back(std::nullopt);
  dialogs.FolderAnswers.push_back(other);
  auto form = s.Form();
  form->Directory->setText(QString::fromStdString(s.Dir.File("missing")));
  form->ChangeDir->click();  // cancelled: the text stays
  EXPECT_EQ(form->Directory->text().toStdString(), s.Dir.File("missing"));
  form->ChangeDir->click();
  ASSERT_EQ(dialogs.FolderStarts.size(), 2u);
  EXPECT_EQ(dialogs.FolderStarts[0], s.Dir.File("missing"));
  EXPECT_EQ(form->Directory->text().toStdString(), other);
}

TEST(MeshExportForm, CancelStoresNothingAndLeavesTheCallersChoices) {
  ClearStore();
  TDialogSetup s(128, 64, 64, 64);
  TScopedScriptedDialogs dialogs;
  auto form = s.Form();
  form->NumberInX->SetIntValue(4);
  form->Name->setText("other");
  form->MeshTypeCombo->setCurrentIndex(2);
  form->OutputNormals->setChecked(true);
  form->CancelBtn->click();
  EXPECT_EQ(form->result(), int(TModalResult::Cancel));
  EXPECT_EQ(s.Who.TilesX, 1);
  EXPECT_EQ(s.Who.Name, "mesh");
  EXPECT_EQ(s.Who.Folder, s.Dir.Path().string());
  // Only the samples changed, at construction, from map size to samples per tile.
  EXPECT_EQ(s.Who.SamplesX, 64);
  EXPECT_EQ(s.Who.SamplesY, 32);
  EXPECT_FALSE(StoredInt("MeshFileType").has_value());
  EXPECT_FALSE(StoredInt("OutputNormals").has_value());
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Dir.Path()), {}), 0);
}

// The 128 x 64 map cut 2 x 2 (32 x 16 samples a tile), once per mesh type: four tiles of 1024
// faces over the 33 x 17 grid positions of their block, with a 24-bit texture of the chosen size
// beside every type that keeps its texture in a file of its own.
TEST(MeshExportForm, OkWritesEveryTileAtFullResolutionAndStoresTheChoices) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed";
  const struct {
    int Type;
    const char* Extension;
    bool TextureFile;
    bool NegatedZ;
    // assimp sizes the smaller skin levels of a 24 x 20 skin as (24 x 20) / 4^k pixels, not as
    // the ceil(20 / s) rows of ceil(24 / s) pixels the model holds, and reads the positions after
    // them shifted (it counts the faces right): those of that type are read by the independent
    // reader of tests/export/mdl_check.py instead.
    bool ReadPositions;
  } types[] = {{0, ".x", true, true, true},
               {1, ".b3d", true, false, true},
               {2, ".3ds", true, false, true},
               {3, ".mdl", false, true, false}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.Extension);
    ClearStore();
    TDialogSetup s(128, 64, 64, 64);
    // Heights below one unit (x + y steps of 0.005): the height axis tells itself from the
    // horizontal ones by its small extent, whatever axes the reader uses.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x) s.Map->SetValue(x, y, int16_t(x + y));
    s.Map->SetExtents(1280, 640, 0.005f);
    s.Who.TilesX = 2;
    s.Who.TilesY = 2;
    s.Who.Name = "name";
    TScopedScriptedDialogs dialogs;
    auto form = s.Form();
    form->MeshTypeCombo->setCurrentIndex(t.Type);
    form->TextureResX->SetIntValue(24);
    form->TextureResY->SetIntValue(20);
    // Ignored by a plain export.
    form->RetainEdgeVertices->setChecked(true);
    form->EdgeSpacingX->SetIntValue(0);
    form->OKBtn->click();
    ASSERT_EQ(form->result(), int(TModalResult::OK));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "Export completed.");
    EXPECT_TRUE(form->FailedFiles().empty());
    EXPECT_EQ(StoredInt("MeshFileType"), t.Type);
    EXPECT_EQ(StoredInt("RetainEdgeVertices"), 1);
    EXPECT_EQ(StoredInt("EdgeSpacingX"), 0);
    EXPECT_EQ(s.Who.TilesX, 2);
    EXPECT_EQ(s.Who.SamplesX, 32);
    EXPECT_EQ(s.Who.SamplesY, 16);

    // World 1280 x 640: tile n is (tx, ty) = ((n - 1) % 2, (n - 1) / 2); a negated type runs z from
    // the far edge (row 0) back, the reader may mirror it, so |z| is compared.
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      const std::string mesh = s.Dir.File("name" + std::to_string(n) + t.Extension);
      ASSERT_TRUE(std::filesystem::exists(mesh));
      const TAssimpInfo info = AssimpInfo(mesh);
      ASSERT_TRUE(info.Ok) << info.Text;
      EXPECT_EQ(info.Faces, 1024) << info.Text;
      {
        std::vector<TVector3d> positions;
        if (t.ReadPositions) {
          const TObjGeometry g = AssimpToObj(mesh, s.Dir.Path().string());
          ASSERT_TRUE(g.Ok);
          positions = g.Positions;
        } else {
          // The model's axes: x, depth, height.
          const std::string listing = s.Dir.File("mdl.txt");
          ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/export/mdl_check.py '" + mesh + "' > " + listing), 0);
          std::istringstream in(ReadText(listing));
          std::string line;
          int i, normal;
          TVector3d p;
          while (std::getline(in, line))
            if (std::sscanf(line.c_str(), "v %d %f %f %f %d", &i, &p.x, &p.y, &p.z, &normal) == 5) positions.push_back(p);
          EXPECT_EQ(positions.size(), 561u);
        }
        std::set<std::tuple<long, long, long>> distinct;
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const TVector3d& p : positions) {
          const float a[3] = {p.x, std::fabs(p.y), std::fabs(p.z)};
          distinct.insert({std::lround(a[0] * 100), std::lround(a[1] * 100), std::lround(a[2] * 100)});
          for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], a[k]);
        }
        EXPECT_EQ(distinct.size(), 561u);
        const int tx = (n - 1) % 2, ty = (n - 1) / 2;
        // The grid runs from the first sample to the last: 127 x 63 cells of 10, halved by the tiles.
        const float tileW = 1270.0f / 2, tileD = 630.0f / 2;
        EXPECT_NEAR(lo[0], tileW * tx, 0.05f);
        EXPECT_NEAR(hi[0], tileW * (tx + 1), 0.05f);
        const int zAxis = hi[1] - lo[1] > hi[2] - lo[2] ? 1 : 2;
        const float zFrom = t.NegatedZ ? 2 * tileD - tileD * (ty + 1) : tileD * ty;
        EXPECT_NEAR(lo[zAxis], zFrom, 0.05f);
        EXPECT_NEAR(hi[zAxis], zFrom + tileD, 0.05f);
        EXPECT_LT(hi[3 - zAxis], 1.0f);
      }
      const std::string texture = s.Dir.File("name" + std::to_string(n) + ".bmp");
      if (t.TextureFile) {
        ASSERT_TRUE(std::filesystem::exists(texture));
        EXPECT_EQ(Capture("identify -format '%w %h %[channels] %z' '" + texture + "'"), "24 20 srgb 8");
      } else {
        EXPECT_FALSE(std::filesystem::exists(texture));
      }
    }
  }
}

// Files the system refuses are named with its reason and the window stays, storing nothing: the
// folder takes no new file (a name taken by a folder is refused before the export; the exporter's
// own tests show a failed tile takes the written ones with it).
TEST(MeshExportForm, AFileThatCannotBeWrittenIsNamedAndNothingIsStored) {
  ClearStore();
  TDialogSetup s(32, 32, 16, 16);
  s.Who.TilesX = 2;
  s.Who.Name = "name";
  s.Who.Folder = "/proc";
  TScopedScriptedDialogs dialogs;
  auto form = s.Form();
  form->NumberInY->SetIntValue(3);
  form->OKBtn->click();
  EXPECT_NE(form->result(), int(TModalResult::OK));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  const std::string& text = dialogs.Messages[0].Text;
  EXPECT_EQ(text.rfind("The export could not write these files:", 0), 0u) << text;
  EXPECT_NE(text.find("6 files in /proc: " + WhyNotWritten("/proc/name1.x") + " (name1.x, "), std::string::npos)
      << text;
  EXPECT_EQ(form->FailedFiles().size(), 6u);
  EXPECT_EQ(s.Who.TilesY, 1);
  EXPECT_FALSE(StoredInt("MeshFileType").has_value());
}

// The name is a file's name in the folder the window shows: one that is not is refused with the
// window open and nothing written anywhere, and files of the export that exist are replaced only
// after one question.
TEST(MeshExportForm, TheNameIsCheckedAndReplacingAskedOnceBeforeAnythingIsWritten) {
  ClearStore();
  TDialogSetup s(32, 32, 16, 16);
  s.Who.TilesX = 2;
  const auto before = std::filesystem::current_path();
  for (const char* name : {"a/b", "a\\b", "tab\there", " ", "name.bmp", "name."}) {
    TScopedScriptedDialogs dialogs;
    auto form = s.Form();
    form->Name->setText(name);
    form->OKBtn->click();
    EXPECT_NE(form->result(), int(TModalResult::OK)) << name;
    ASSERT_EQ(dialogs.Messages.size(), 1u) << name;
    EXPECT_TRUE(std::filesystem::is_empty(s.Dir.Path())) << name;
  }
  // A name with the mesh type's extension names the files; a bare one gets it.
  for (const char* name : {"first.x", "first"}) {
    TScopedScriptedDialogs dialogs;
    dialogs.MessageAnswers.push_back(TModalResult::Yes);
    auto form = s.Form();
    form->Name->setText(name);
    form->OKBtn->click();
    ASSERT_EQ(form->result(), int(TModalResult::OK)) << name;
    EXPECT_TRUE(std::filesystem::exists(s.Dir.File("first1.x"))) << name;
    EXPECT_TRUE(std::filesystem::exists(s.Dir.File("first2.bmp"))) << name;
  }
  // The name is the prefix of the tiles' files: a dot in it is part of it, unless what follows is
  // another format's extension (refused above: one tile's mesh would be written under that name).
  for (const char* name : {"hill v1.2"}) {
    TScopedScriptedDialogs dialogs;
    auto form = s.Form();
    form->Name->setText(name);
    form->OKBtn->click();
    ASSERT_EQ(form->result(), int(TModalResult::OK)) << name;
    EXPECT_TRUE(std::filesystem::exists(s.Dir.File(name + std::string("2.x")))) << name;
    EXPECT_TRUE(std::filesystem::exists(s.Dir.File(name + std::string("2.bmp")))) << name;
  }
  // A tile's name taken by a folder is refused before anything is written.
  std::filesystem::create_directory(s.Dir.File("held1.x"));
  {
    TScopedScriptedDialogs dialogs;
    auto form = s.Form();
    form->Name->setText("held");
    form->OKBtn->click();
    EXPECT_NE(form->result(), int(TModalResult::OK));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "The mesh could not be saved to " + s.Dir.File("held1.x") + ": " +
                                            WhyNotWritten(s.Dir.File("held1.x")) + ".");
    EXPECT_FALSE(std::filesystem::exists(s.Dir.File("held2.x")));
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  // A second export over the files asks once, saying how many exist; No writes nothing.
  const auto time = std::filesystem::last_write_time(s.Dir.File("first2.x"));
  TScopedScriptedDialogs dialogs;
  dialogs.MessageAnswers.push_back(TModalResult::No);
  auto form = s.Form();
  form->Name->setText("first");
  form->OKBtn->click();
  EXPECT_NE(form->result(), int(TModalResult::OK));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text.rfind("4 of the 4 files of this export already exist", 0), 0u)
      << dialogs.Messages[0].Text;
  EXPECT_EQ(std::filesystem::last_write_time(s.Dir.File("first2.x")), time);
}

TEST(MeshExportForm, ASizeTheExporterRefusesIsReportedNotWritten) {
  ClearStore();
  TDialogSetup s(32, 32, 16, 16);
  TScopedScriptedDialogs dialogs;
  auto form = s.Form();
  form->TextureResX->SetIntValue(100000);
  form->OKBtn->click();
  EXPECT_NE(form->result(), int(TModalResult::OK));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Dir.Path()), {}), 0);
  EXPECT_FALSE(StoredInt("MeshFileType").has_value());
}

// Whatever the map and the stored mesh type, the dialog opens on tiles it can export; a choice
// beyond the format's counts is explained in the dialog and OK waits until it fits.
TEST(MeshExportForm, TheTilesOfferedAlwaysFitTheMeshType) {
  struct TCase {
    int Side, MeshType;
    int TilesX, TilesY;  // what the dialog opens with
  } cases[] = {{1025, 2, 3, 3}, {1025, 3, 3, 3}, {1025, 0, 1, 1}, {4097, 2, 12, 11}, {257, 3, 1, 1}, {1025, 1, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Side) + " type " + std::to_string(c.MeshType));
    ClearStore();
    StoreInt("MeshFileType", c.MeshType);
    TDialogSetup s(c.Side, c.Side, 64, 64);
    auto form = s.Form();
    EXPECT_EQ(form->NumberInX->GetIntValue(), c.TilesX);
    EXPECT_EQ(form->NumberInY->GetIntValue(), c.TilesY);
    EXPECT_TRUE(TTerrainXFileExporter::TileFits(uint8_t(c.MeshType), form->SamplesInX->GetIntValue(),
                                                form->SamplesInY->GetIntValue()));
    EXPECT_TRUE(form->OKBtn->isEnabled());
    EXPECT_TRUE(form->TileLimitLabel->isHidden());
  }
  ClearStore();
  TDialogSetup s(1025, 1025, 64, 64);
  auto form = s.Form();
  form->MeshTypeCombo->setCurrentIndex(emtMdl);
  EXPECT_FALSE(form->OKBtn->isEnabled());
  EXPECT_TRUE(form->OptimiseBtn->isEnabled()) << "the reduction may bring a tile under the limit";
  EXPECT_FALSE(form->TileLimitLabel->isHidden());
  const std::string text = form->TileLimitLabel->text().toStdString();
  EXPECT_NE(text.find("An MDL5 tile holds at most 65,535 vertices"), std::string::npos) << text;
  EXPECT_NE(text.find("Use more tiles or fewer samples per tile."), std::string::npos) << text;
  TScopedScriptedDialogs dialogs;
  form->OKBtn->click();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Dir.Path()), {}), 0);
  form->NumberInX->SetIntValue(4);
  form->NumberInXChange();
  form->NumberInY->SetIntValue(4);
  form->NumberInYChange();
  EXPECT_TRUE(form->OKBtn->isEnabled());
  EXPECT_TRUE(form->TileLimitLabel->isHidden());
}

// A plain export shows its progress; Abort stops it and leaves none of its files.
TEST(MeshExportForm, APlainExportShowsProgressAndAbortLeavesNoFiles) {
  ClearStore();
  TDialogSetup s(64, 64, 16, 16);
  s.Who.TilesX = 3;
  s.Who.TilesY = 3;
  TScopedScriptedDialogs dialogs;
  auto form = s.Form();
  int percentAtAbort = -1;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (auto* progress : form->findChildren<TProgressForm*>())
      if (progress->isVisible() && progress->ProgressBar1->value() >= 40 && percentAtAbort < 0) {
        percentAtAbort = progress->ProgressBar1->value();
        progress->AbortButton->click();
      }
  });
  poll.start();
  form->OKBtn->click();
  poll.stop();
  EXPECT_GE(percentAtAbort, 40);
  EXPECT_LT(percentAtAbort, 100);
  EXPECT_NE(form->result(), int(TModalResult::OK));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The export was cancelled; no files of it were kept.");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Dir.Path()), {}), 0);
  EXPECT_FALSE(StoredInt("MeshFileType").has_value());
}
