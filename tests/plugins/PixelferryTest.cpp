// Bitmap heightmap export and import: exact file bytes of the 8- and 24-bit pictures (with and
// without the seamless row and column), ImageMagick reading them back, import of our own and of
// ImageMagick's pictures, and damaged or mismatched files refused without touching the map.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <optional>

#include "CommandOutput.h"
#include "FakeHost.h"
#include "FormScript.h"
#include "FormatReaders.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Rows = std::vector<std::vector<uint8_t>>;  // grey values, top row first

class PixelferryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Module.Loaded()) << Module.Error(); }
  TModule Module{"pixelferry"};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir;
};

void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// A bitmap written field by field: 40-byte header, grey table for 8 bits, rows bottom-up padded.
Bytes GreyBmp(const Rows& rows, int bits) {
  const uint32_t w = uint32_t(rows[0].size()), h = uint32_t(rows.size());
  const uint32_t stride = ((w * bits + 31) / 32) * 4;
  const uint32_t offset = 54 + (bits == 8 ? 1024 : 0);
  Bytes b = {'B', 'M'};
  Put32(b, offset + stride * h);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, uint16_t(bits));
  Put32(b, 0);
  Put32(b, stride * h);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, bits == 8 ? 256 : 0);
  Put32(b, 0);
  if (bits == 8)
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (uint32_t y = h; y-- > 0;) {
    size_t start = b.size();
    for (uint8_t v : rows[y]) {
      if (bits == 8) b.push_back(v);
      else b.insert(b.end(), {v, v, v});
    }
    b.resize(start + stride, 0);
  }
  return b;
}

// Heights above the lowest: 0, 3, 6 / 5, 0, 6.
void FillSample(TFakeHost& host) { host.Heights = {-5, -2, 1, 0, -5, 1}; }

void AnswerExport(TScopedScriptedDialogs& dialogs, const std::string& file, int depth, bool seamless) {
  dialogs.ModalAnswers.push_back([=](QObject& w) {
    Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(file));
    Child<QComboBox>(w, "PixelDepth")->setCurrentIndex(depth);
    Child<QCheckBox>(w, "Seamless")->setChecked(seamless);
    return Press(w, "OKBtn");
  });
}

TEST_F(PixelferryTest, TwoEntriesFromHostBlocks) {
  TFakeHost host(2, 2);
  const std::vector<TEntryText> expected = {
      {"Export Terrain as Bitmap...", "Amberlode Works Ltd", "Export heightmap as a bitmap file", pkExporter},
      {"Import Terrain from Bitmap...", "Amberlode Works Ltd", "Import heightmap from a bitmap file", pkImporter}};
  EXPECT_EQ(Module.GetInterfaceVersion(), 4);
  EXPECT_EQ(ReadEntries(Module, host), expected);
  Module.RunPlugin(&host.Table, 2);
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
  EXPECT_TRUE(host.OpenFilters.empty());
}

TEST_F(PixelferryTest, ExportWritesExactBitmapsThatImageMagickReads) {
  struct TCase {
    const char* Name;
    int Depth;
    bool Seamless;
    Rows Expected;
  };
  const Rows plain = {{0, 127, 255}, {212, 0, 255}};
  const Rows seamless = {{0, 127, 255, 0}, {212, 0, 255, 212}, {0, 127, 255, 0}};
  const TCase cases[] = {{"p8.bmp", 0, false, plain},
                         {"p24.bmp", 1, false, plain},
                         {"s8.bmp", 0, true, seamless},
                         {"s24.bmp", 1, true, seamless}};
  TFakeHost host(3, 2);
  host.RegistryKey = TestSettingsKey();
  FillSample(host);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    AnswerExport(Dialogs, Dir.File(c.Name), c.Depth, c.Seamless);
    Module.RunPlugin(&host.Table, 0);
    const int bits = c.Depth == 0 ? 8 : 24;
    EXPECT_EQ(ReadFileBytes(Dir.File(c.Name)), GreyBmp(c.Expected, bits));
    // ImageMagick: size and grey values, top row first.
    std::string grey;
    for (const auto& row : c.Expected) grey.append(row.begin(), row.end());
    EXPECT_EQ(lwreaders::ImagePixels(Dir.File(c.Name), "gray"), grey);
    EXPECT_EQ(lwreaders::ImageSize(Dir.File(c.Name)),
              std::to_string(c.Expected[0].size()) + " " + std::to_string(c.Expected.size()));
  }
  EXPECT_EQ(host.SetHeightCalls, 0);
  EXPECT_TRUE(host.AllHandedOutFreed());
  EXPECT_EQ(host.ForeignFrees, 0);
}

TEST_F(PixelferryTest, FlatMapExportsZerosAndA256MapSeamlessIs257) {
  TFakeHost host(256, 256);
  host.RegistryKey = TestSettingsKey();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) host.At(x, y) = int16_t((x * 7 + y * 13) % 1000 - 300);
  AnswerExport(Dialogs, Dir.File("big.bmp"), 0, true);
  Module.RunPlugin(&host.Table, 0);
  const Bytes big = ReadFileBytes(Dir.File("big.bmp"));
  ASSERT_EQ(big.size(), 1078u + 260u * 257u);
  auto pixel = [&](int x, int y) { return big[1078 + size_t(256 - y) * 260 + x]; };  // bottom-up rows
  for (int i = 0; i <= 256; ++i) {
    EXPECT_EQ(pixel(i % 256, 256), pixel(i % 256, 0));
    EXPECT_EQ(pixel(256, i), pixel(0, i % 256));
  }

  TFakeHost flat(3, 2);
  flat.RegistryKey = TestSettingsKey();
  flat.Heights.assign(6, 900);
  AnswerExport(Dialogs, Dir.File("flat.bmp"), 1, false);
  Module.RunPlugin(&flat.Table, 0);
  EXPECT_EQ(ReadFileBytes(Dir.File("flat.bmp")), GreyBmp({{0, 0, 0}, {0, 0, 0}}, 24));
}

TEST_F(PixelferryTest, ExportDialogDefaultsStoredChoicesAndPosition) {
  TFakeHost host(2, 2);
  host.RegistryKey = TestSettingsKey();
  const std::string formKey = host.RegistryKey + "Plugins\\TerrainBitmapExporter\\Forms\\BitmapExporterForm";
  std::string name;
  int depth = -1;
  bool seamless = true;
  auto look = [&](QObject& w) {
    name = Child<QLineEdit>(w, "Filename")->text().toStdString();
    depth = Child<QComboBox>(w, "PixelDepth")->currentIndex();
    seamless = Child<QCheckBox>(w, "Seamless")->isChecked();
  };
  // "..." asks the host's save dialog; a cancelled question keeps the text, an answer replaces it.
  host.FileAnswers = {std::nullopt, Dir.File("chosen.bmp")};
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    look(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle().toStdString(), "Terrain to Bitmap Exporter");
    Child<QLineEdit>(w, "Filename")->setText("typed.bmp");
    Press(w, "Button1");
    EXPECT_EQ(Child<QLineEdit>(w, "Filename")->text().toStdString(), "typed.bmp");
    Press(w, "Button1");
    EXPECT_EQ(Child<QLineEdit>(w, "Filename")->text().toStdString(), Dir.File("chosen.bmp"));
    Child<QComboBox>(w, "PixelDepth")->setCurrentIndex(1);
    Child<QCheckBox>(w, "Seamless")->setChecked(true);
    return Press(w, "CancelBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(depth, 0);
  EXPECT_FALSE(seamless);
  EXPECT_EQ(host.SaveFilters, (std::vector<std::string>{"Windows Bitmaps(*.bmp)|*.bmp", "Windows Bitmaps(*.bmp)|*.bmp"}));
  // Cancel stores the position but not the choices, and writes no file.
  EXPECT_NE(StoredInteger(formKey, "Top"), -12345);
  EXPECT_EQ(StoredInteger(formKey, "PixelDepth"), -12345);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("chosen.bmp")));

  AnswerExport(Dialogs, Dir.File("x.bmp"), 1, true);
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(StoredInteger(formKey, "PixelDepth"), 1);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    look(w);
    return Press(w, "CancelBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(name, "");  // the file name is not kept
  EXPECT_EQ(depth, 1);
  EXPECT_TRUE(seamless);
  EXPECT_TRUE(host.AllHandedOutFreed());
}

// The export writes BMP only: a bare name gets ".bmp", another extension is refused with the one
// message of such windows and the dialog stays open, and a typed name of an existing file is replaced
// only when the user says so; a file chosen through "..." was asked about by the save dialog.
TEST_F(PixelferryTest, ExportTakesBitmapNamesOnlyAndAsksBeforeReplacing) {
  TFakeHost host(3, 2);
  host.RegistryKey = TestSettingsKey();
  FillSample(host);
  const Bytes old = {'o', 'l', 'd'};
  struct TCase {
    const char* Typed;
    const char* Written;                   // the file the export writes, or null when none
    std::optional<TModalResult> Replace;   // the answer to the replace question, when one is asked
    const char* Before;                    // the message around the file's name, or null
    const char* After;
  };
  const TCase cases[] = {
      {"bare", "bare.bmp", std::nullopt, nullptr, nullptr},
      {"picture.png", nullptr, std::nullopt, "The picture could not be saved to ", ": this window saves .bmp files only."},
      {"kept.bmp", nullptr, TModalResult::No, "", " already exists. Do you want to replace it?"},
      {"replaced.bmp", "replaced.bmp", TModalResult::Yes, "", " already exists. Do you want to replace it?"},
  };
  WriteFileBytes(Dir.File("picture.png"), old);
  WriteFileBytes(Dir.File("kept.bmp"), old);
  WriteFileBytes(Dir.File("replaced.bmp"), old);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Dialogs.Messages.clear();
    if (c.Replace) Dialogs.MessageAnswers.push_back(*c.Replace);
    TModalResult closed = TModalResult::None;
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(Dir.File(c.Typed)));
      closed = Press(w, "OKBtn");
      return closed;
    });
    Module.RunPlugin(&host.Table, 0);
    EXPECT_EQ(closed, c.Written ? TModalResult::OK : TModalResult::Cancel) << "OK closes the dialog only to write";
    if (c.Before) {
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_EQ(Dialogs.Messages[0].Text, c.Before + Dir.File(c.Typed) + c.After);
    } else {
      EXPECT_TRUE(Dialogs.Messages.empty());
    }
    if (c.Written) EXPECT_EQ(ReadFileBytes(Dir.File(c.Written)).size(), 54u + 1024 + 8) << "an 8-bit 3 x 2 picture";
    else EXPECT_EQ(ReadFileBytes(Dir.File(c.Typed)), old);
  }
  EXPECT_TRUE(Dialogs.MessageAnswers.empty());

  // Chosen through "...": the save dialog asked, the export does not ask again.
  host.FileAnswers = {Dir.File("kept.bmp")};
  Dialogs.Messages.clear();
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Press(w, "Button1");
    return Press(w, "OKBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(ReadFileBytes(Dir.File("kept.bmp")).size(), 54u + 1024 + 8);
}

TEST_F(PixelferryTest, ImportGivesBackTheValuesOfOurOwnPictures) {
  TFakeHost host(3, 2);
  host.RegistryKey = TestSettingsKey();
  host.Heights = {0, 100, 255, 17, 0, 254};
  for (int depth : {0, 1}) {
    SCOPED_TRACE(depth);
    const std::string file = Dir.File("round" + std::to_string(depth) + ".bmp");
    AnswerExport(Dialogs, file, depth, false);
    Module.RunPlugin(&host.Table, 0);
    TFakeHost target(3, 2);
    target.Heights.assign(6, -1);
    target.FileAnswers = {file};
    Module.RunPlugin(&target.Table, 1);
    EXPECT_EQ(target.Heights, (std::vector<int16_t>{0, 100, 255, 17, 0, 254}));
    EXPECT_EQ(target.OpenFilters, std::vector<std::string>{"Bitmap files(*.bmp)|*.bmp"});
    EXPECT_TRUE(target.AllHandedOutFreed());
    EXPECT_EQ(target.ForeignFrees, 0);
  }
}

TEST_F(PixelferryTest, ImportTakesPaletteIndexesAndTheMeanOfThreeChannels) {
  // An 8-bit picture whose colour table is not grey: the indexes count.
  Bytes indexed = GreyBmp({{5, 200}}, 8);
  for (int i = 0; i < 256; ++i) indexed[54 + 4 * i + 2] = uint8_t(255 - i);  // reds reversed
  WriteFileBytes(Dir.File("indexed.bmp"), indexed);
  TFakeHost host(2, 1);
  host.FileAnswers = {Dir.File("indexed.bmp")};
  Module.RunPlugin(&host.Table, 1);
  EXPECT_EQ(host.Heights, (std::vector<int16_t>{5, 200}));

  // ImageMagick's own 24-bit picture (its longer header): the pixel (10, 20, 31) gives 20.
  ASSERT_EQ(RunCommand("convert -size 2x1 xc:'rgb(10,20,31)' -fill 'rgb(255,255,254)' -draw 'point 1,0' "
                       "-type TrueColor BMP:" + Dir.File("im.bmp")),
            0);
  host.FileAnswers = {Dir.File("im.bmp")};
  Module.RunPlugin(&host.Table, 1);
  EXPECT_EQ(host.Heights, (std::vector<int16_t>{20, 254}));
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(PixelferryTest, MismatchedSizeAndOtherDepthsShowTheirMessageAndChangeNothing) {
  TFakeHost host(2, 2);
  host.Heights = {1, 2, 3, 4};
  ASSERT_EQ(RunCommand("convert -size 4x3 xc:gray -type TrueColor BMP3:" + Dir.File("wide.bmp")), 0);
  ASSERT_EQ(RunCommand("convert -size 2x2 xc:gray -alpha on -type TrueColorAlpha BMP:" + Dir.File("rgba.bmp")), 0);
  host.FileAnswers = {Dir.File("wide.bmp"), Dir.File("rgba.bmp")};
  Module.RunPlugin(&host.Table, 1);
  Module.RunPlugin(&host.Table, 1);
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "Height map dimensions do not match the bitmap's - Width : 4, Height : 3. Resize the heightmap to "
            "these dimensions.");
  EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(Dialogs.Messages[0].Buttons, unsigned(mbOK));
  EXPECT_EQ(Dialogs.Messages[1].Text, "This importer only supports 8 bit and 24 bit bitmaps.");
  EXPECT_EQ(host.SetHeightCalls, 0);
  EXPECT_EQ(host.Heights, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_TRUE(host.AllHandedOutFreed());
}

TEST_F(PixelferryTest, DamagedPicturesAreRefusedWholeAndCancelDoesNothing) {
  TFakeHost host(3, 2);
  host.Heights = {9, 9, 9, 9, 9, 9};
  // Cancelling the file question reads nothing.
  Module.RunPlugin(&host.Table, 1);
  EXPECT_EQ(host.OpenFilters.size(), 1u);

  std::vector<Bytes> damaged;
  for (int bits : {8, 24}) {
    const Bytes good = GreyBmp({{1, 2, 3}, {4, 5, 6}}, bits);
    for (size_t n = 0; n < good.size(); ++n) damaged.emplace_back(good.begin(), good.begin() + n);
    Bytes b = good;
    b[30] = 1;  // run-length compressed
    damaged.push_back(b);
    b = good;
    b[10] = 0xFF;  // pixels said to start beyond the end of the file
    b[11] = 0xFF;
    damaged.push_back(b);
  }
  Bytes longTable = GreyBmp({{1, 2, 3}, {4, 5, 6}}, 8);
  longTable[46] = 0x01;
  longTable[47] = 0x01;  // 257 colours
  damaged.push_back(longTable);
  Bytes negativeWidth = GreyBmp({{1, 2, 3}, {4, 5, 6}}, 8);
  negativeWidth[21] = 0xFF;
  damaged.push_back(negativeWidth);
  damaged.push_back(Bytes{'X', 'Y'});
  // Whole, but wider than the program's limit on pictures.
  damaged.push_back(GreyBmp(Rows{std::vector<uint8_t>(16385, 7)}, 8));

  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteFileBytes(Dir.File("bad.bmp"), damaged[i]);
    host.FileAnswers = {Dir.File("bad.bmp")};
    EXPECT_ANY_THROW(Module.RunPlugin(&host.Table, 1));
  }
  host.FileAnswers = {Dir.File("missing.bmp")};
  EXPECT_ANY_THROW(Module.RunPlugin(&host.Table, 1));
  EXPECT_EQ(host.SetHeightCalls, 0);
  EXPECT_EQ(host.Heights, std::vector<int16_t>(6, 9));
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(host.AllHandedOutFreed());
  EXPECT_EQ(host.ForeignFrees, 0);
}

}  // namespace
