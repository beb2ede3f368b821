// DarkBASIC matrices: exact bytes of the .dbm tiles, the .gdb list and the tile pictures, read back
// by Python's struct and ImageMagick; the default tiling over the whole map; the dialog's settings;
// import of our own tiles and refusal of damaged ones without touching the map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "CommandOutput.h"
#include "FakeHost.h"
#include "FormScript.h"
#include "FormatReaders.h"
#include "platform/WindowWork.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

class QuillgridTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Module.Loaded()) << Module.Error(); }
  TModule Module{"quillgrid"};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir;
};

template <class T>
void Put(Bytes& b, T v) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  b.insert(b.end(), raw, raw + sizeof(T));
}
void PutText(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

void AnswerExport(TScopedScriptedDialogs& dialogs, const std::string& folder, const std::string& prefix) {
  dialogs.ModalAnswers.push_back([=](QObject& w) {
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(folder));
    Child<QLineEdit>(w, "PrefixEdit")->setText(QString::fromStdString(prefix));
    return Press(w, "OkBtn");
  });
}

TEST_F(QuillgridTest, TwoEntriesFromHostBlocks) {
  TFakeHost host(2, 2);
  const std::vector<TEntryText> expected = {
      {"Save As DarkBasic Matrix...", "Amberlode Works Ltd", "Export as Dark Basic Matrix", pkExporter},
      {"Import From DarkBasic Matrix...", "Amberlode Works Ltd", "Import from a Dark Basic Matrix .dbm file",
       pkImporter}};
  EXPECT_EQ(Module.GetInterfaceVersion(), 4);
  EXPECT_EQ(ReadEntries(Module, host), expected);
  Module.RunPlugin(&host.Table, 2);
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
}

// A 141 x 2 map: two tiles of 71 x 2 samples sharing column 70; a 5 x 2 texture in two pictures
// of 3 x 2 sharing column 2.
TEST_F(QuillgridTest, ExportWritesExactTilesListAndPictures) {
  TFakeHost host(141, 2);
  host.RegistryKey = TestSettingsKey();
  host.TerrainWidth = 282.9f;
  host.TerrainDepth = 20.5f;
  host.HeightScale = 0.5f;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 141; ++x) host.At(x, y) = int16_t(x - 50 + 200 * y);
  host.TexWidth = 5;
  host.TexHeight = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) host.Texture.insert(host.Texture.end(), {uint8_t(10 * x + y), uint8_t(50 + x), uint8_t(200 + y), 7});

  AnswerExport(Dialogs, Dir.Path().string(), "m");
  Module.RunPlugin(&host.Table, 0);

  for (int tx = 0; tx < 2; ++tx) {
    SCOPED_TRACE(tx);
    Bytes tile;
    Put<int32_t>(tile, 70);
    Put<int32_t>(tile, 1);
    Put<float>(tile, float(71.0 / 141 * 282));
    Put<float>(tile, 20.0f);
    for (int y = 0; y < 2; ++y)
      for (int c = 0; c <= 70; ++c) Put<float>(tile, float((70 * tx + c - 50 + 200 * y) * 0.5));
    EXPECT_EQ(ReadFileBytes(Dir.File("m_" + std::to_string(tx) + "_0.dbm")), tile);

    Bytes picture = {'B', 'M'};
    for (uint32_t v : {54u + 24u, 0u, 54u, 40u, 3u, 2u}) Put<uint32_t>(picture, v);
    Put<uint16_t>(picture, 1);
    Put<uint16_t>(picture, 24);
    for (uint32_t v : {0u, 24u, 0u, 0u, 0u, 0u}) Put<uint32_t>(picture, v);
    for (int y = 1; y >= 0; --y) {
      for (int i = 0; i < 3; ++i) {
        const int x = 2 * tx + i;
        picture.insert(picture.end(), {uint8_t(200 + y), uint8_t(50 + x), uint8_t(10 * x + y)});
      }
      picture.insert(picture.end(), 3, 0);
    }
    EXPECT_EQ(ReadFileBytes(Dir.File("m_" + std::to_string(tx) + "_0.bmp")), picture);
  }
  Bytes list;
  Put<float>(list, 20.5f);
  Put<float>(list, 282.9f);
  Put<int32_t>(list, 1);
  Put<int32_t>(list, 2);
  for (const char* name : {"m_0_0.dbm", "m_0_0.bmp", "m_1_0.dbm", "m_1_0.bmp"}) PutText(list, name);
  EXPECT_EQ(ReadFileBytes(Dir.File("m.gdb")), list);

  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Export Complete");
  EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Information);
  EXPECT_EQ(host.OutsideReads, 0);
  EXPECT_EQ(host.TextureCalls, 1);
  EXPECT_TRUE(host.AllHandedOutFreed()) << "the texture copy and the settings key go back with HostFree";
  EXPECT_EQ(host.ForeignFrees, 0);

  // Independent readers: Python's struct for the tile and the list, ImageMagick for a picture.
  const std::string tile = lwreaders::ReadDbm(Dir.File("m_1_0.dbm"));
  ASSERT_EQ(tile.substr(0, tile.find('\n')), "tile 70 1 142.0 20.0");
  const std::string values = tile.substr(tile.find('\n') + 1);
  EXPECT_EQ(values.substr(0, values.find(' ')), "10.0");
  EXPECT_EQ(values.substr(values.rfind(' ') + 1), "145.0\n");
  EXPECT_EQ(std::count(values.begin(), values.end(), ' '), 71 * 2 - 1);
  EXPECT_EQ(lwreaders::ReadDbm(Dir.File("m.gdb")), "list 20.5 282.8999938964844 1 2\nm_0_0.dbm m_0_0.bmp m_1_0.dbm m_1_0.bmp\n");
  const std::string rgb = lwreaders::ImagePixels(Dir.File("m_1_0.bmp"), "rgb");
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.end()),
            (std::vector<uint8_t>{20, 52, 200, 30, 53, 200, 40, 54, 200, 21, 52, 201, 31, 53, 201, 41, 54, 201}));
}

// The tiling over maps of several widths: the tiles cover every column exactly once apart from
// the shared edges, the last one ends on the last column, and nothing outside the map is read.
TEST_F(QuillgridTest, DefaultTilingCoversTheWholeMap) {
  struct TCase {
    int W;
    std::vector<int> Segments;  // sx of each tile along x
  };
  const TCase cases[] = {
      {70, {69}},
      {71, {35, 35}},
      {141, {70, 70}},
      {256, {63, 63, 63, 66}},
      {512, {63, 63, 63, 63, 63, 63, 63, 70}},
      {1000, {66, 66, 66, 66, 66, 66, 66, 66, 66, 66, 66, 66, 66, 66, 75}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.W);
    TTempDir out;
    TFakeHost host(c.W, 1);
    host.RegistryKey = TestSettingsKey();
    for (int x = 0; x < c.W; ++x) host.At(x, 0) = int16_t(x);
    AnswerExport(Dialogs, out.Path().string(), "t");
    Module.RunPlugin(&host.Table, 0);
    int start = 0;
    for (size_t tx = 0; tx < c.Segments.size(); ++tx) {
      const Bytes b = ReadFileBytes(out.File("t_" + std::to_string(tx) + "_0.dbm"));
      ASSERT_GE(b.size(), 16u);
      int32_t sx, sz;
      std::memcpy(&sx, &b[0], 4);
      std::memcpy(&sz, &b[4], 4);
      EXPECT_EQ(sx, c.Segments[tx]);
      EXPECT_EQ(sz, 0);
      ASSERT_EQ(b.size(), 16u + 4u * (sx + 1));
      float first, last;
      std::memcpy(&first, &b[16], 4);
      std::memcpy(&last, &b[b.size() - 4], 4);
      EXPECT_EQ(first, float(start));
      EXPECT_EQ(last, float(start + sx));
      start += sx;
    }
    EXPECT_EQ(start, c.W - 1);
    EXPECT_FALSE(std::filesystem::exists(out.File("t_" + std::to_string(c.Segments.size()) + "_0.dbm")));
    EXPECT_EQ(host.OutsideReads, 0);
  }
}

TEST_F(QuillgridTest, TextureTilesReachTheLastColumn) {
  // A 10-pixel texture in 3 tiles: 4 wide, starting at 0, 3 and 6; the last takes 6..9.
  TFakeHost host(210, 1);
  host.RegistryKey = TestSettingsKey();
  host.TexWidth = 10;
  host.TexHeight = 1;
  for (int x = 0; x < 10; ++x) host.Texture.insert(host.Texture.end(), {uint8_t(x), 0, 0, 255});
  AnswerExport(Dialogs, Dir.Path().string(), "k");
  Module.RunPlugin(&host.Table, 0);
  const std::string reds[] = {"0 1 2 3", "3 4 5 6", "6 7 8 9"};
  for (int tx = 0; tx < 3; ++tx) {
    const std::string rgb = lwreaders::ImagePixels(Dir.File("k_" + std::to_string(tx) + "_0.bmp"), "rgb");
    std::string red;
    for (size_t p = 0; p < rgb.size(); p += 3) red += (red.empty() ? "" : " ") + std::to_string(uint8_t(rgb[p]));
    EXPECT_EQ(red, reds[tx]);
  }
}

TEST_F(QuillgridTest, DialogKeepsFolderAndPrefixAndRefusesAMissingFolderByName) {
  TFakeHost host(4, 4);
  host.RegistryKey = TestSettingsKey();
  const std::string formKey = host.RegistryKey + "Plugins\\DarkBasic\\Forms\\DBExportForm";
  Dialogs.FolderAnswers.push_back(Dir.Path().string());
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<QWidget&>(w);
    EXPECT_EQ(form.windowTitle().toStdString(), "Export as Dark Basic Matrix");
    EXPECT_EQ(form.height(), 148);
    EXPECT_FALSE(Child<QGroupBox>(w, "MatrixOptions")->isVisibleTo(&form));
    QPushButton* ok = Child<QPushButton>(w, "OkBtn");
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(w, "FolderEdit")->setText("/no/such/folder");
    Child<QLineEdit>(w, "PrefixEdit")->setText("p");
    EXPECT_EQ(Press(w, "OkBtn"), TModalResult::Cancel) << "the window stays open";
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    if (!Dialogs.Messages.empty()) {
      EXPECT_EQ(Dialogs.Messages[0].Text,
                "The terrain could not be saved to /no/such/folder: the folder /no/such/folder does not exist.");
    }
    Press(w, "Button1");
    EXPECT_EQ(Child<QLineEdit>(w, "FolderEdit")->text().toStdString(), Dir.Path().string());
    EXPECT_TRUE(ok->isEnabled());
    Child<QLineEdit>(w, "PrefixEdit")->setText("");
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(w, "PrefixEdit")->setText("zone");
    // F1 without a help page beside the program does nothing.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(Child<QLineEdit>(w, "PrefixEdit"), &f1);
    return Press(w, "OkBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(Dialogs.FolderRequests, std::vector<std::string>{"Select Output folder"});
  EXPECT_EQ(Dialogs.FolderStarts, std::vector<std::string>{"/no/such/folder"});
  EXPECT_EQ(StoredString(formKey, "Path"), Dir.Path().string());
  EXPECT_EQ(StoredString(formKey, "Prefix"), "zone");
  EXPECT_TRUE(std::filesystem::exists(Dir.File("zone.gdb")));

  std::string folder, prefix;
  bool okEnabled = false;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    folder = Child<QLineEdit>(w, "FolderEdit")->text().toStdString();
    prefix = Child<QLineEdit>(w, "PrefixEdit")->text().toStdString();
    okEnabled = Child<QPushButton>(w, "OkBtn")->isEnabled();
    return Press(w, "CancelBtn");
  });
  const size_t messages = Dialogs.Messages.size();
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(folder, Dir.Path().string());
  EXPECT_EQ(prefix, "zone");
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(Dialogs.Messages.size(), messages) << "a cancelled export shows nothing";
  EXPECT_TRUE(host.AllHandedOutFreed());
}

TEST_F(QuillgridTest, FilesThatCannotBeWrittenAreNamedWithTheReasonAndNoneIsWritten) {
  TFakeHost host(3, 3);
  host.RegistryKey = TestSettingsKey();
  std::filesystem::create_directory(Dir.File("f_0_0.dbm"));  // a folder where the tile should go
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path().string()));
    Child<QLineEdit>(w, "PrefixEdit")->setText("f");
    EXPECT_EQ(Press(w, "OkBtn"), TModalResult::Cancel) << "the window stays open to mend the folder";
    return TModalResult::Cancel;
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("f.gdb"))) << "all files of the export or none";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1) << "nothing half-written left";
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The export could not write these files:\n" + Dir.File("f_0_0.dbm") + ": Is a directory");
  EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
}

// Whether the window's work (platform/WindowWork.h), over which the host shows its progress, began.
struct TWorkWatch : QObject {
  bool Begun = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == TWindowWorkEvent::kType &&
        static_cast<TWindowWorkEvent*>(event)->Stage == TWindowWorkEvent::Begin)
      Begun = true;
    return false;
  }
};

// The replace question counts the files the export writes: without a texture no tile picture is
// written, so a map of one tile exported twice finds its .dbm and .gdb, not a .bmp it never made.
// It is asked before anything is built: No reads no height and never begins the window's work.
TEST_F(QuillgridTest, ReplaceQuestionCountsTheFilesTheExportWritesAndNoBuildsNothing) {
  TFakeHost host(3, 3);
  host.RegistryKey = TestSettingsKey();
  for (int run = 0; run < 2; ++run) {
    AnswerExport(Dialogs, Dir.Path().string(), "f");
    Dialogs.MessageAnswers.push_back(run == 0 ? TModalResult::OK : TModalResult::No);
    host.Calls.clear();
    TWorkWatch work;
    qApp->installEventFilter(&work);
    Module.RunPlugin(&host.Table, 0);
    qApp->removeEventFilter(&work);
    const bool readHeights = std::any_of(host.Calls.begin(), host.Calls.end(),
                                         [](const std::string& call) { return call.rfind("GetHeight ", 0) == 0; });
    EXPECT_EQ(readHeights, run == 0) << run;
    EXPECT_EQ(work.Begun, run == 0) << run;
  }
  EXPECT_TRUE(host.AllHandedOutFreed());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2);
  ASSERT_GE(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[1].Text, "2 of the 2 files of this export already exist in " + Dir.Path().string() +
                                          ". Do you want to replace them?");
  EXPECT_EQ(Dialogs.Messages[1].DefaultButton, unsigned(mbNo));
}

// The tiles are made as the window's work, stepped tile by tile: a stop at the first step (as the
// host's Abort answers it) reads no further tile, writes nothing, says nothing and leaves the
// window open with what was typed.
TEST_F(QuillgridTest, AStopWhileTheTilesAreMadeReadsNoFurtherAndWritesNothing) {
  TFakeHost host(141, 141);  // 2 x 2 tiles of 71 samples a side
  host.RegistryKey = TestSettingsKey();
  struct TStopAtFirstStep : QObject {
    int Steps = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != TWindowWorkEvent::kType) return false;
      auto* work = static_cast<TWindowWorkEvent*>(event);
      if (work->Stage == TWindowWorkEvent::Step) {
        ++Steps;
        work->Stop = true;
      }
      return false;
    }
  } stop;
  TModalResult pressed = TModalResult::None;
  std::string typedAfter;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path().string()));
    Child<QLineEdit>(w, "PrefixEdit")->setText("s");
    pressed = Press(w, "OkBtn");
    typedAfter = Child<QLineEdit>(w, "PrefixEdit")->text().toStdString();
    return TModalResult::Cancel;
  });
  qApp->installEventFilter(&stop);
  Module.RunPlugin(&host.Table, 0);
  qApp->removeEventFilter(&stop);
  EXPECT_EQ(stop.Steps, 1);
  const auto heightsRead = std::count_if(host.Calls.begin(), host.Calls.end(),
                                         [](const std::string& call) { return call.rfind("GetHeight ", 0) == 0; });
  EXPECT_EQ(heightsRead, 71 * 71) << "the export read past the tile it stopped at";
  EXPECT_EQ(pressed, TModalResult::Cancel) << "the window closed";
  EXPECT_EQ(typedAfter, "s");
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
  EXPECT_TRUE(host.AllHandedOutFreed());
}

Bytes Matrix(int32_t a, int32_t b, const std::vector<float>& heights) {
  Bytes out;
  Put<int32_t>(out, a);
  Put<int32_t>(out, b);
  Put<float>(out, 1.0f);
  Put<float>(out, 1.0f);
  for (float v : heights) Put<float>(out, v);
  return out;
}

TEST_F(QuillgridTest, ImportFillsTheTopLeftCornerFromOurOwnTile) {
  TFakeHost source(141, 2);
  source.RegistryKey = TestSettingsKey();
  source.HeightScale = 0.5f;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 141; ++x) source.At(x, y) = int16_t(3 * x - 90 - 7 * y);
  AnswerExport(Dialogs, Dir.Path().string(), "r");
  Module.RunPlugin(&source.Table, 0);

  TFakeHost target(80, 3);
  target.HeightScale = 0.5f;
  std::fill(target.Heights.begin(), target.Heights.end(), int16_t(999));
  target.FileAnswers = {Dir.File("r_1_0.dbm")};
  Module.RunPlugin(&target.Table, 1);
  EXPECT_EQ(target.OpenFilters, std::vector<std::string>{"DarkBasic Matrices(*.dbm)|*.dbm"});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 80; ++x)
      EXPECT_EQ(target.At(x, y), y < 2 && x <= 70 ? source.At(70 + x, y) : 999) << x << "," << y;
  EXPECT_TRUE(target.AllHandedOutFreed());
  EXPECT_EQ(target.ForeignFrees, 0);
}

// Export then import gives back every sample, whatever the height scale: a float that lands just
// below the whole height must not lose a unit to truncation. The limits, the steps around 0 and a
// sweep across the range, at scales of every kind.
TEST_F(QuillgridTest, ExportThenImportGivesBackEverySample) {
  std::vector<int16_t> heights = {-32767, -32766, -2, -1, 0, 1, 2, 32766, 32767};
  for (int k = 0; heights.size() < 140; ++k) heights.push_back(int16_t(-32700 + k * 499));
  for (const float scale : {0.04f, 0.1f, 1.0f / 3.0f, 0.7f, 0.001f, 3.7f, 0.0123f, 1.0f}) {
    SCOPED_TRACE(scale);
    TTempDir out;
    TFakeHost source(70, 2);  // one tile of 70 x 2 samples
    source.RegistryKey = TestSettingsKey();
    source.HeightScale = scale;
    std::copy(heights.begin(), heights.end(), source.Heights.begin());
    AnswerExport(Dialogs, out.Path().string(), "e");
    Module.RunPlugin(&source.Table, 0);

    TFakeHost target(70, 2);
    target.HeightScale = scale;
    target.FileAnswers = {out.File("e_0_0.dbm")};
    Module.RunPlugin(&target.Table, 1);
    int lost = 0;
    for (size_t i = 0; i < heights.size(); ++i)
      if (target.Heights[i] != heights[i]) ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(target.Heights, source.Heights);
  }
}

TEST_F(QuillgridTest, ImportHoldsHeightsInRangeAndSkipsMatricesLargerThanTheMap) {
  TFakeHost host(3, 2);
  host.HeightScale = 2.0f;
  const float inf = std::numeric_limits<float>::infinity();
  WriteFileBytes(Dir.File("odd.dbm"), Matrix(2, 0, {-7.9f, 1e10f, std::nanf("")}));
  WriteFileBytes(Dir.File("odd2.dbm"), Matrix(0, 1, {-inf, 65534.0f}));
  WriteFileBytes(Dir.File("big.dbm"), Matrix(3, 0, {1, 2, 3, 4}));
  host.FileAnswers = {Dir.File("odd.dbm"), Dir.File("odd2.dbm"), Dir.File("big.dbm"), Dir.File("none.dbm")};
  for (int i = 0; i < 4; ++i) Module.RunPlugin(&host.Table, 1);
  EXPECT_EQ(host.Heights, (std::vector<int16_t>{-32767, 32767, 0, 32767, 0, 0}));
  EXPECT_TRUE(Dialogs.Messages.empty());
  // Cancelled: nothing read.
  Module.RunPlugin(&host.Table, 1);
  EXPECT_EQ(host.SetHeightCalls, 5);
  EXPECT_TRUE(host.AllHandedOutFreed());
}

TEST_F(QuillgridTest, DamagedMatricesAreRefusedBeforeAnyHeightChanges) {
  TFakeHost host(4, 4);
  std::fill(host.Heights.begin(), host.Heights.end(), int16_t(5));
  const Bytes good = Matrix(1, 1, {1, 2, 3, 4});
  std::vector<Bytes> damaged;
  for (size_t n = 0; n < good.size(); ++n) damaged.emplace_back(good.begin(), good.begin() + n);
  damaged.push_back(Matrix(-2, 1, {1, 2, 3, 4}));
  damaged.push_back(Matrix(1, -1, {}));
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteFileBytes(Dir.File("bad.dbm"), damaged[i]);
    host.FileAnswers = {Dir.File("bad.dbm")};
    EXPECT_ANY_THROW(Module.RunPlugin(&host.Table, 1));
  }
  EXPECT_EQ(host.SetHeightCalls, 0);
  EXPECT_EQ(host.Heights, std::vector<int16_t>(16, 5));
  EXPECT_TRUE(host.AllHandedOutFreed());
  EXPECT_EQ(host.ForeignFrees, 0);
}

}  // namespace
