// The GIS import: mapwell loaded as the editor loads it, finding corekit's file question by its
// relative name beside the program, and rasters made with GDAL's own tools imported into a small
// fake document.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "GISClaimFixtures.h"
#include "components/ConvertEdit.h"
#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"
#include "plugins/corekit/GISPluginParams.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "tests/plugins/FormScript.h"

#include <unistd.h>

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

std::string Plugin(const std::string& name) { return std::string(LW_FORMAT_PLUGIN_DIR) + "/" + name + ".kpi"; }

// An ESRI ASCII grid of the given rows, turned into another format by gdal_translate with options.
std::string MakeRaster(const TTempDir& dir, const std::string& name, const std::vector<std::string>& rows,
                       int cols, const std::string& options, double cell = 2.5) {
  const std::string asc = dir.File(name + ".asc");
  {
    std::ofstream out(asc);
    out << "ncols " << cols << "\nnrows " << rows.size() << "\nxllcorner 0\nyllcorner 0\ncellsize " << cell
        << "\nNODATA_value -9999\n";
    for (const auto& r : rows) out << r << "\n";
  }
  const std::string target = dir.File(name + ".tif");
  ShellOutput("gdal_translate -q -of GTiff " + options + " " + Quote(asc) + " " + Quote(target) + " 2>&1");
  return target;
}

struct TGISImport : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Mapwell.IsLoaded()) << Mapwell.Error();
    ASSERT_TRUE(Core.IsLoaded()) << Core.Error();
    Run = Mapwell.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
    ASSERT_NE(Run, nullptr);
    Doc.RegistryKey = TestSettingsKey();
    for (size_t i = 0; i < Doc.Heights.size(); ++i) Doc.Heights[i] = int16_t(100 + i);
    // mapwell finds corekit as "Plugins/corekit.kpi" in the program's folder. The link is shared by
    // every test process of this program (ctest runs them side by side), so it is put in place in
    // one step and never taken away.
    // A copy run to show the import without corekit keeps its folder as the test made it.
    if (!std::getenv("LW_GIS_WITHOUT_COREKIT")) LinkCorekit(ProgramFolder(), Plugin("corekit"));
  }
  void TearDown() override {
    EXPECT_TRUE(Doc.Live.empty()) << "host blocks left";
    EXPECT_EQ(Doc.ForeignFrees, 0);
  }
  // Imports the file, which must be refused in one message naming it with the map left as it was.
  void ExpectRefused(const std::string& file, const std::vector<int16_t>& before) {
    Dialogs.Messages.clear();
    Choose(file, 0, 0);
    Run(&Doc.Table, 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "The file could not be read: " + file);
    EXPECT_EQ(Doc.Heights, before);
    EXPECT_TRUE(Doc.Log.empty());
  }
  static void LinkCorekit(const fs::path& folder, const std::string& target) {
    std::error_code ec;
    fs::create_directories(folder / "Plugins", ec);
    const fs::path temporary = folder / "Plugins" / ("corekit.kpi." + std::to_string(getpid()));
    fs::remove(temporary, ec);
    fs::create_symlink(target, temporary, ec);
    fs::rename(temporary, folder / "Plugins" / "corekit.kpi", ec);
  }
  // Answers the next file question: the name typed, the position set, then Ok.
  void Choose(const std::string& file, int x, int y) {
    Dialogs.ModalAnswers.push_back([=](QObject& w) {
      Child<QLineEdit>(w, "FilenameEdit")->setText(QString::fromStdString(file));
      Child<TConvertEdit>(w, "StartAtX")->SetValue(x);
      Child<TConvertEdit>(w, "StartAtY")->SetValue(y);
      return Press(w, "OkBtn");
    });
  }
  std::vector<int16_t> Row(int32_t y) {
    return std::vector<int16_t>(Doc.Heights.begin() + size_t(y) * Doc.Width, Doc.Heights.begin() + size_t(y + 1) * Doc.Width);
  }
  std::string Key() const { return Doc.RegistryKey + "Plugins\\mapwells\\Forms\\GISPluginForm"; }

  TDynamicLibrary Mapwell{Plugin("mapwell")};
  TDynamicLibrary Core{Plugin("corekit")};
  TRunPluginFunc Run = nullptr;
  TFakeHost Doc{6, 5};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir{"gis"};
};

TEST_F(TGISImport, EntryTable) {
  auto info = Mapwell.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME)(&Doc.Table);
  ASSERT_EQ(LwPluginEntryCount(info), 1);
  EXPECT_STREQ(info->Entries[0].Name, "Import GIS File...");
  EXPECT_STREQ(info->Entries[0].Description, "Imports from a series of standard formats");
  EXPECT_EQ(info->Entries[0].Kind, pkImporter);
  LwPluginFreeDLLInfo(&Doc.Table, info);
}

TEST_F(TGISImport, IntegerRasterLandsAtThePositionAndSetsTheExtent) {
  const std::string tif = MakeRaster(Dir, "ints", {"1 2 3", "4 -9999 6"}, 3, "-ot Int16");
  Choose(tif, 2, 1);
  const std::vector<int16_t> before = Doc.Heights;
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  EXPECT_EQ(Row(0), std::vector<int16_t>(before.begin(), before.begin() + 6));
  EXPECT_EQ(Row(1), (std::vector<int16_t>{106, 107, 1, 2, 3, 111}));
  EXPECT_EQ(Row(2), (std::vector<int16_t>{112, 113, 4, 0, 6, 117})) << "no-data becomes 0";
  EXPECT_EQ(Row(4), std::vector<int16_t>(before.end() - 6, before.end()));
  // No resize needed; the extent is (3 + 2) pixels of 2.5.
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SetHeightScale 1", "SetTileSize 12.5"}));
  EXPECT_EQ(Dialogs.ModalWindows, (std::vector<std::string>{"TGISPluginForm"}));
}

TEST_F(TGISImport, FloatRasterWithScaleAndOffsetWithinTheMapsRange) {
  const std::string tif = MakeRaster(Dir, "floats", {"10.7 -3.2 -9999", "16000 -16000 0.4"}, 3,
                                     "-ot Float32 -a_scale 2 -a_offset 5");
  Choose(tif, 0, 0);
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  // Read as 32-bit integers (GDAL rounds 10.7 to 11, -3.2 to -3, 0.4 to 0), then trunc(v * 2 + 5).
  EXPECT_EQ(Row(0), (std::vector<int16_t>{27, -1, 0, 103, 104, 105}));
  EXPECT_EQ(Row(1), (std::vector<int16_t>{32005, -31995, 5, 109, 110, 111}));
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SetHeightScale 2", "SetTileSize 7.5"}));
}

// Every value from the lowest to the highest of a raster, 256 to a row, the last row filled up
// with no-data cells (the raster's no-data value) or else with the highest value.
struct TValueSweep {
  int64_t Lowest, Highest;
  std::optional<int64_t> NoData;
  std::vector<int64_t> Cells;  // row-major, 256 to a row
  std::vector<std::string> Rows;
  TValueSweep(int64_t lowest, int64_t highest, std::optional<int64_t> noData)
      : Lowest(lowest), Highest(highest), NoData(noData) {
    for (int64_t v = lowest; v <= highest; ++v) Cells.push_back(v);
    do Cells.push_back(noData ? *noData : highest);
    while (Cells.size() % 256 != 0);
    for (size_t r = 0; r < Cells.size() / 256; ++r) {
      std::string row;
      for (size_t c = 0; c < 256; ++c) row += std::to_string(Cells[r * 256 + c]) + " ";
      Rows.push_back(row);
    }
  }
};

// How the import fits a raster's values into the map's range -32767..32767 (65535 samples): a
// span that fits is moved by a whole number onto the map's centre, every value keeping a sample
// of its own; only a wider span is spread over the range, its ends on the range's ends, and its
// order kept. Moved or spread, the import says so in one line, with the height it gave the cells
// without data (the lowest height given). Values that fit stay as they are and nothing is said.
TEST_F(TGISImport, RasterValuesAreFittedIntoTheMapsRangeAndTheUserIsTold) {
  struct TCase {
    const char* What;
    int64_t Lowest, Highest;
    std::string Options;
    std::optional<int64_t> NoData;
    std::optional<int64_t> Shift;  // none: spread over the range
    std::string Message;           // empty: no message
    std::string Scale;
  };
  const TCase cases[] = {
      {"unsigned 16-bit, the whole range", 0, 65535, "-ot UInt16 -a_nodata none", std::nullopt, std::nullopt,
       "The heights 0 to 65535 were spread over the heightmap's range of -32767 to 32767, one step for every "
       "1.000015259; the height scale was multiplied by 1.000015259 to match.",
       "SetHeightScale 1.00001526"},
      // The odd sum of the ends once gave a centre of 47767.5, which merged 47767 and 47768.
      {"unsigned 16-bit, the upper half", 30000, 65535, "-ot UInt16 -a_nodata none", std::nullopt, 47767,
       "The heights were lowered by 47767 to fit the heightmap's range of -32767 to 32767.", "SetHeightScale 1"},
      {"unsigned 16-bit, one beyond the range", 0, 32768, "-ot UInt16 -a_nodata none", std::nullopt, 16384,
       "The heights were lowered by 16384 to fit the heightmap's range of -32767 to 32767.", "SetHeightScale 1"},
      {"signed, below the range", -50000, 10000, "-ot Int32 -a_nodata none", std::nullopt, -20000,
       "The heights were raised by 20000 to fit the heightmap's range of -32767 to 32767.", "SetHeightScale 1"},
      {"signed 16-bit, its no-data value below the range", -32767, 32767, "-ot Int16 -a_nodata -32768", -32768, 0, "",
       "SetHeightScale 1"},
      {"unsigned 16-bit with no-data cells", 30000, 65535, "-ot UInt16 -a_nodata 0", 0, 47767,
       "The heights were lowered by 47767 to fit the heightmap's range of -32767 to 32767. Cells without data were "
       "set to -17767.",
       "SetHeightScale 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TValueSweep sweep(c.Lowest, c.Highest, c.NoData);
    // A document of its own, which the raster grows to its size.
    TFakeHost doc{6, 5};
    doc.RegistryKey = Doc.RegistryKey;
    Dialogs.Messages.clear();
    Choose(MakeRaster(Dir, "sweep", sweep.Rows, 256, c.Options), 0, 0);
    Run(&doc.Table, 0);
    if (c.Message.empty()) {
      EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
    } else {
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_EQ(Dialogs.Messages[0].Text, c.Message);
      EXPECT_EQ(Dialogs.Messages[0].Caption, "Import");
    }
    ASSERT_EQ(doc.Width, 256);
    ASSERT_EQ(doc.Height, int32_t(sweep.Cells.size() / 256));
    ASSERT_GE(doc.Log.size(), 2u);
    EXPECT_EQ(doc.Log[1], c.Scale);
    // Value by value, in order: the sample each was given.
    std::vector<int16_t> samples;
    for (size_t i = 0; i < sweep.Cells.size(); ++i) {
      const int16_t sample = doc.Heights[i];
      if (c.NoData && sweep.Cells[i] == *c.NoData) {
        // 0 as ever where the values kept their heights, else the lowest height given.
        EXPECT_EQ(sample, !c.Shift ? -32767 : *c.Shift == 0 ? 0 : c.Lowest - *c.Shift) << "no-data cell " << i;
        continue;
      }
      if (int64_t(i) <= c.Highest - c.Lowest) samples.push_back(sample);
      if (c.Shift) {
        ASSERT_EQ(sample, sweep.Cells[i] - *c.Shift) << "value " << sweep.Cells[i];
      }
    }
    ASSERT_EQ(int64_t(samples.size()), c.Highest - c.Lowest + 1);
    EXPECT_EQ(samples.front(), c.Shift ? c.Lowest - *c.Shift : -32767);
    EXPECT_EQ(samples.back(), c.Shift ? c.Highest - *c.Shift : 32767);
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end())) << "the order is kept";
    // Spread, 65536 values share the 65535 samples: exactly one pair meets.
    const size_t distinct = size_t(std::unique(samples.begin(), samples.end()) - samples.begin());
    EXPECT_EQ(distinct, c.Shift ? size_t(c.Highest - c.Lowest + 1) : 65535u);
  }
}

// Scale and offset apply before the fit: 40005 .. -39995 spread over the map's range.
TEST_F(TGISImport, ScaleAndOffsetApplyBeforeTheFit) {
  Choose(MakeRaster(Dir, "scaled", {"20000 -20000 0", "10 -9999 -10"}, 3, "-ot Int32 -a_scale 2 -a_offset 5"), 0,
         0);
  Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The heights -39995 to 40005 were spread over the heightmap's range of -32767 to 32767, one step for "
            "every 1.220740379; the height scale was multiplied by 1.220740379 to match. Cells without data were "
            "set to -32767.");
  EXPECT_EQ(Row(0), (std::vector<int16_t>{32767, -32767, 0, 103, 104, 105}));
  EXPECT_EQ(Row(1), (std::vector<int16_t>{16, -32767, -16, 109, 110, 111}));
  EXPECT_EQ(Doc.Log[0], "SetHeightScale 2.44148088");
}

TEST_F(TGISImport, RasterBeyondTheMapSizesItToWhatTheRasterNeedsBothWays) {
  const std::string tif = MakeRaster(Dir, "wide", {"1 2 3 4 5 6 7", "8 9 10 11 12 13 14"}, 7, "", 1.0);
  Choose(tif, 1, 0);
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty());
  // 8 columns are needed, and 2 rows: the map takes both, although it had 5 rows.
  EXPECT_EQ(Doc.Log[0], "ResizeHeightMap 8 2 3");
  ASSERT_EQ(Doc.Width, 8);
  ASSERT_EQ(Doc.Height, 2);
  EXPECT_EQ(Row(1), (std::vector<int16_t>{Doc.At(0, 1), 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(Doc.Log.back(), "SetTileSize 8");
}

TEST_F(TGISImport, RefusedResizeClipsWithAMessage) {
  Doc.AllowResize = false;
  const std::string tif = MakeRaster(Dir, "big", {"1 2 3", "4 5 6", "7 8 9"}, 3, "");
  Choose(tif, 4, 3);
  Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Could not resize heightmap. Clipping will occur.");
  EXPECT_EQ(Dialogs.Messages[0].Caption, "Import");
  EXPECT_EQ(Doc.Width, 6);
  EXPECT_EQ(Row(3), (std::vector<int16_t>{118, 119, 120, 121, 1, 2}));
  EXPECT_EQ(Row(4), (std::vector<int16_t>{124, 125, 126, 127, 4, 5}));
  EXPECT_EQ(Doc.SetHeightCalls, 4);
}

TEST_F(TGISImport, ThreeBandPictureWithoutGeoreferenceEndsWithTheLastBand) {
  // A 2 x 1 binary PPM: red, green, blue per pixel.
  const std::string ppm = Dir.File("pic.ppm");
  TPack p;
  const std::string header = "P6\n2 1\n255\n";
  p.Raw(header.data(), header.size());
  for (uint8_t v : {10, 20, 30, 40, 50, 60}) p.U8(v);
  WriteFile(ppm, p.Bytes);
  const float extent = Doc.TerrainWidth;
  Choose(ppm, 0, 0);
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  EXPECT_EQ(Doc.At(0, 0), 30);
  EXPECT_EQ(Doc.At(1, 0), 60);
  EXPECT_EQ(Doc.TerrainWidth, extent);
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SetHeightScale 1"}));
}

TEST_F(TGISImport, UnreadableFilesLeaveTheMapAlone) {
  const std::string tif = MakeRaster(Dir, "whole", {"1 2 3 4", "5 6 7 8", "9 10 11 12"}, 4, "-ot Int32");
  const std::vector<uint8_t> bytes = ReadFile(tif);
  ASSERT_GT(bytes.size(), 100u);
  const std::vector<int16_t> before = Doc.Heights;
  const std::string cut = Dir.File("cut.tif");
  // Not a raster at all, then every shorter prefix of a valid GeoTIFF, the empty file included.
  std::vector<std::vector<uint8_t>> cases{std::vector<uint8_t>(64, 'x')};
  for (size_t n = 0; n < bytes.size(); ++n) cases.emplace_back(bytes.begin(), bytes.begin() + n);
  for (const auto& content : cases) {
    WriteFile(cut, content);
    Choose(cut, 0, 0);
    Run(&Doc.Table, 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << "length " << content.size();
    const std::string text = Dialogs.Messages[0].Text;
    EXPECT_EQ(text, "The file could not be read: " + cut) << "a .tif that GDAL cannot open";
    ASSERT_EQ(Doc.Heights, before) << "length " << content.size();
    ASSERT_TRUE(Doc.Log.empty()) << "length " << content.size() << ": " << Doc.Log[0];
    Dialogs.Messages.clear();
  }
}

// Run only by the test below, as a copy of this program in a folder of its own whose
// "Plugins/corekit.kpi" is missing or is another module.
TEST_F(TGISImport, ImportInAProgramFolderWithoutCorekit) {
  if (!std::getenv("LW_GIS_WITHOUT_COREKIT")) GTEST_SKIP() << "run by MissingCorekitOrExportDoesNothing";
  Run(&Doc.Table, 0);
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(Doc.Log.empty());
  EXPECT_EQ(Doc.SetHeightCalls, 0);
}

TEST_F(TGISImport, MissingCorekitOrExportDoesNothing) {
  if (std::getenv("LW_GIS_WITHOUT_COREKIT")) GTEST_SKIP();
  // The program's folder decides where mapwell looks, so each case runs a copy of this program
  // (a hard link where the file system allows) from a folder beside it, which holds the component
  // library as a program's folder does (the copy looks for it in its own "../bin").
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path library = fs::canonical(self.parent_path() / ".." / "bin" / "libbrackenkit.so");
  for (const std::string& target : {std::string(), Plugin("plainout")}) {
    const fs::path top = self.parent_path() / ("gis-" + std::to_string(getpid()) + (target.empty() ? "-none" : "-other"));
    const fs::path folder = top / "bin";
    std::error_code ec;
    fs::remove_all(top, ec);
    fs::create_directories(folder / "Plugins");
    fs::create_symlink(library, folder / library.filename());
    if (!target.empty()) LinkCorekit(folder, target);
    fs::create_hard_link(self, folder / self.filename(), ec);
    if (ec) fs::copy_file(self, folder / self.filename());
    const std::string output = ShellOutput("LW_GIS_WITHOUT_COREKIT=1 " + Quote((folder / self.filename()).string()) +
                                           " --gtest_filter=TGISImport.ImportInAProgramFolderWithoutCorekit 2>&1");
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << target << "\n" << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
    fs::remove_all(top, ec);
  }
}

TEST_F(TGISImport, DialogRulesStoredValuesAndCancel) {
  const std::string tif = MakeRaster(Dir, "one", {"7"}, 1, "");
  const std::string other = Dir.File("sub/other.dem");
  fs::create_directories(Dir.File("sub"));
  WriteFile(other, {1});
  Dialogs.FileAnswers.push_back(other);
  Dialogs.FilterIndexAnswers.push_back(3);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* name = Child<QLineEdit>(w, "FilenameEdit");
    auto* ok = Child<QPushButton>(w, "OkBtn");
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QString::fromStdString(Dir.File("missing.tif")));
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QString::fromStdString(tif));
    EXPECT_TRUE(ok->isEnabled());
    Press(w, "SelectFileBtn");
    EXPECT_EQ(name->text().toStdString(), other);
    name->setText(QString::fromStdString(tif));
    Child<TConvertEdit>(w, "StartAtX")->SetValue(99999.9);
    Child<TConvertEdit>(w, "StartAtY")->SetValue(200000);
    return Press(w, "OkBtn");
  });
  Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(Dialogs.FileRequests[0].Caption, "Select GIS File");
  EXPECT_EQ(Dialogs.FileRequests[0].Filter,
            "USGS ASCII DEM (*.dem) |*.DEM|USGS SDTS DEM (*CATD.DDF) |*CATD.DDF|VTP Binary Terrain Format (.bt) "
            "|*.bt|JPEG Files|*.jpg;*.jpeg|All Files(*.*)|*.*");
  EXPECT_EQ(Dialogs.FileRequests[0].InitialFolder, Dir.Path);
  EXPECT_EQ(StoredString(Key(), "FileName"), tif);
  EXPECT_EQ(StoredInteger(Key(), "StartAtX"), 99999);
  EXPECT_EQ(StoredInteger(Key(), "StartAtY"), 100000);
  EXPECT_EQ(StoredInteger(Key(), "LastIndex"), 3);
  // (99999, 100000) is far beyond any map the import grows to: clipped, nothing written.
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Could not resize heightmap. Clipping will occur.");
  EXPECT_EQ(Doc.SetHeightCalls, 0);

  // The values come back; the filter choice too; Cancel changes nothing.
  Dialogs.FileAnswers.push_back(std::nullopt);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<QLineEdit>(w, "FilenameEdit")->text().toStdString(), tif);
    EXPECT_EQ(Child<TConvertEdit>(w, "StartAtX")->GetValue(), 99999);
    Press(w, "SelectFileBtn");
    return Press(w, "CancelBtn");
  });
  Doc.Log.clear();
  Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.FileRequests.size(), 2u);
  EXPECT_EQ(Dialogs.FileRequests[1].FilterIndex, 3);
  EXPECT_TRUE(Doc.Log.empty());
  EXPECT_EQ(Doc.SetHeightCalls, 0);
}

TEST_F(TGISImport, TheExportNeverWritesPastTheCallersBuffer) {
  auto show = Core.Function<TShowGISPluginFormFunc>(kShowGISPluginFormName);
  ASSERT_NE(show, nullptr);
  // A name of 259 characters fits with its terminator; one of 260 is refused.
  for (size_t length : {259u, 260u}) {
    const std::string folder = Dir.File(std::string(length - Dir.Path.size() - 1 - 6, 'd'));
    fs::create_directories(folder);
    const std::string file = folder + "/a.tif";
    ASSERT_EQ(file.size(), length);
    WriteFile(file, {1});
    std::vector<char> buffer(kGISFileNameSize + 8, '#');
    TGISPluginParams params{buffer.data(), -1, -1};
    Choose(file, 5, 6);
    const int32_t result = show(&Doc.Table, &params);
    EXPECT_EQ(buffer.back(), '#');
    EXPECT_EQ(buffer[kGISFileNameSize], '#') << "nothing past the 260 bytes";
    if (length == 259) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(std::string(buffer.data()), file);
      EXPECT_EQ(params.StartAtX, 5);
      EXPECT_EQ(params.StartAtY, 6);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(buffer[0], '#');
      EXPECT_EQ(params.StartAtX, -1);
    }
    fs::remove_all(folder);
  }
}

}  // namespace

// A raster claiming far more samples than its bytes can hold is refused before the map changes and
// before any read: a 160-byte grid-shift header naming 16384 x 16384 and a sparse GeoTIFF of the same
// size with no block written (which would be read as invented zeros into a map of that size), and a
// USGS DEM, a BT and a vertical datum grid of about a kilobyte or less claiming billions of samples,
// whose native blocks (the whole raster, a whole column, a whole row) GDAL would read for the first
// row; a vertical datum grid claiming 3 rows of 117 million samples, a row of which GDAL reserves as
// it opens the file, and an HF2 header of 28 bytes claiming eleven million tiles, which GDAL would
// walk as it opens the file (1.6 s), are refused before GDAL opens them. How long a refusal takes
// and what memory it costs is measured by the plug-in formats benchmark.
TEST_F(TGISImport, ARasterLargerThanItsBytesCanHoldIsRefused) {
  const std::vector<int16_t> before = Doc.Heights;
  std::vector<uint8_t> header(160, 0);
  const char id[] = "CTABLE V2";
  std::copy(id, id + 9, header.begin());
  const double cell[4] = {0, 0, 0.01, 0.01};
  std::memcpy(header.data() + 96, cell, sizeof cell);
  const int32_t size[2] = {16384, 16384};
  std::memcpy(header.data() + 128, size, sizeof size);
  const std::string shift = Dir.File("shift.ct2");
  WriteFile(shift, header);
  const std::string sparse = Dir.File("sparse.tif");
  ShellOutput("gdal_create -q -outsize 16384 16384 -ot Int16 -co SPARSE_OK=TRUE -co TILED=YES " + Quote(sparse) +
              " 2>&1");
  const std::string dem = Dir.File("claims.dem");
  WriteFile(dem, lwgis::ClaimingDem());
  const std::string bt = Dir.File("claims.bt");
  WriteFile(bt, lwgis::ClaimingBt());
  const std::string gtx = Dir.File("claims.gtx");
  WriteFile(gtx, lwgis::ClaimingGtx());
  const std::string row = Dir.File("row.gtx");
  WriteFile(row, lwgis::ClaimingGtx(3, 117440767));
  const std::string hf2 = Dir.File("claims.hf2");
  WriteFile(hf2, lwgis::ClaimingHf2());
  for (const std::string& file : {shift, sparse, dem, bt, gtx, row, hf2}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(file));
    ExpectRefused(file, before);
  }
}

// A scale, offset or pixel size that gives a height, the height scale or the terrain's width that
// is not a finite number (as the editor's floats hold it), or a scale or width that is not
// positive, is refused with a message naming the file: the map, its height scale and its extent
// stay as they were. The ASCII grid takes its scale and offset from an .aux.xml beside it, the
// GeoTIFF from its own tags, the PGM picture its pixel size from a world file (four pixels of 1e38
// are wider than a float holds).
TEST_F(TGISImport, NonFiniteScaleOffsetOrPixelSizeIsRefused) {
  const std::string grid = Dir.File("grid.asc");
  {
    std::ofstream out(grid);
    out << "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 30\n1 2 3\n4 5 6\n";
  }
  const std::string picture = Dir.File("picture.pgm");
  const std::string pgm = "P5\n4 1\n255\n\x01\x02\x03\x04";
  WriteFile(picture, std::vector<uint8_t>(pgm.begin(), pgm.end()));
  auto heights = [](const std::string& file, const std::string& scale, const std::string& offset) {
    return "The heights of " + file + " cannot be imported: its scale " + scale + " and offset " + offset +
           " do not give finite heights and a positive height scale.";
  };
  auto extent = [](const std::string& file, const std::string& pixel) {
    return "The extent of " + file + " cannot be imported: its pixel size " + pixel +
           " does not give a finite, positive terrain width.";
  };
  struct TCase {
    std::string What, File, Scale, Offset, Pixel, Message;
  };
  const TCase cases[] = {
      {"offset inf", grid, "1", "inf", "", heights(grid, "1", "inf")},
      {"offset -inf", grid, "1", "-inf", "", heights(grid, "1", "-inf")},
      {"offset nan", grid, "1", "nan", "", heights(grid, "1", "nan")},
      {"offset 1e308", grid, "1", "1e308", "", heights(grid, "1", "1e+308")},
      {"scale inf", grid, "inf", "0", "", heights(grid, "inf", "0")},
      {"scale -inf", grid, "-inf", "0", "", heights(grid, "-inf", "0")},
      {"scale nan", grid, "nan", "0", "", heights(grid, "nan", "0")},
      {"scale 1e308", grid, "1e308", "0", "", heights(grid, "1e+308", "0")},
      {"scale 0", grid, "0", "0", "", heights(grid, "0", "0")},
      {"scale -1", grid, "-1", "0", "", heights(grid, "-1", "0")},
      {"scale 1e-50, a height scale of 0 as a float", grid, "1e-50", "0", "", heights(grid, "1e-50", "0")},
      {"GeoTIFF scale 1e308", "", "1e308", "0", "", ""},
      {"GeoTIFF offset inf", "", "1", "inf", "", ""},
      {"world file pixel size 1e38", picture, "", "", "1e38", extent(picture, "1e+38")},
      {"world file pixel size nan", picture, "", "", "nan", extent(picture, "nan")},
      {"world file pixel size -5", picture, "", "", "-5", extent(picture, "-5")},
  };
  Doc.HeightScale = 0.5f;
  const std::vector<int16_t> before = Doc.Heights;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string file = c.File, message = c.Message;
    fs::remove(grid + ".aux.xml");
    fs::remove(Dir.File("picture.wld"));
    if (file.empty()) {
      file = MakeRaster(Dir, "tagged", {"1 2 3", "4 5 6"}, 3, "-ot Int16 -a_scale " + c.Scale + " -a_offset " + c.Offset);
      message = heights(file, c.Scale == "1e308" ? "1e+308" : c.Scale, c.Offset);
    } else if (c.Pixel.empty()) {
      std::ofstream(grid + ".aux.xml") << "<PAMDataset><PAMRasterBand band=\"1\"><Offset>" << c.Offset
                                       << "</Offset><Scale>" << c.Scale << "</Scale></PAMRasterBand></PAMDataset>";
    } else {
      std::ofstream(Dir.File("picture.wld")) << c.Pixel << "\n0\n0\n-1\n0\n0\n";
    }
    Dialogs.Messages.clear();
    Choose(file, 0, 0);
    Run(&Doc.Table, 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, message);
    EXPECT_EQ(Doc.Heights, before);
    EXPECT_TRUE(Doc.Log.empty()) << Doc.Log[0];
    EXPECT_EQ(Doc.HeightScale, 0.5f);
    EXPECT_EQ(Doc.TerrainWidth, 100.0f);
  }
}

// Small netCDF DEMs import their heights and extent: written byte by byte in the classic format
// and its 64-bit offset form, and by GDAL in the HDF5-based form. The 64-bit data form passes the
// look at its header too, and imports wherever GDAL's netCDF driver reads it.
TEST_F(TGISImport, SmallNetcdfDemsImport) {
  struct TCase {
    std::string What, File;
  };
  std::vector<TCase> cases;
  for (int version : {1, 2, 5}) {
    lwgis::TNetcdfDem dem;
    dem.Version = version;
    const std::string file = Dir.File("dem" + std::to_string(version) + ".nc");
    WriteFile(file, dem.Bytes());
    cases.push_back({"classic version " + std::to_string(version), file});
  }
  const std::string hdf5 = Dir.File("dem-hdf5.nc");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 " +
              Quote(MakeRaster(Dir, "dem-hdf5", {"100 200 300", "400 500 600"}, 3, "-ot Int16", 30.0)) + " " +
              Quote(hdf5) + " 2>&1");
  cases.push_back({"HDF5-based", hdf5});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(fs::exists(c.File));
    TFakeHost doc{6, 5};
    doc.RegistryKey = Doc.RegistryKey;
    Dialogs.Messages.clear();
    Choose(c.File, 0, 0);
    Run(&doc.Table, 0);
    if (c.What == "classic version 5" && !Dialogs.Messages.empty()) {
      EXPECT_EQ(Dialogs.Messages[0].Text, "The file could not be read: " + c.File) << "GDAL here reads no 64-bit data form";
      continue;
    }
    ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
    EXPECT_EQ(std::vector<int16_t>(doc.Heights.begin(), doc.Heights.begin() + 3), (std::vector<int16_t>{100, 200, 300}));
    EXPECT_EQ(std::vector<int16_t>(doc.Heights.begin() + 6, doc.Heights.begin() + 9), (std::vector<int16_t>{400, 500, 600}));
    EXPECT_EQ(doc.Log, (std::vector<std::string>{"SetHeightScale 1", "SetTileSize 90"}));
  }
}

// A netCDF header claiming more than its file holds is refused before GDAL opens the file, with
// the map left alone: netCDF's library reads past a file's end as zeros and reserves whatever a
// header claims, which for these files of a few hundred bytes took 1.2 s and 240 MB (an attribute
// of 100 million characters), 9 s and 2.6 GB (50 million dimensions), or took hundreds of
// megabytes for an attribute's name. An HDF5-based netCDF file cut short of the end its
// superblock gives, or whose global heap object claims more than its collection (which the HDF5
// library copies from past the collection), is refused the same way.
TEST_F(TGISImport, ANetcdfHeaderClaimingMoreThanItsFileHoldsIsRefused) {
  struct TCase {
    std::string What;
    lwgis::TNetcdfDem Dem;
  };
  const uint64_t kHundredMillion = 100000000;
  const TCase cases[] = {
      {"an attribute of 100 million characters", {1, 2, 11, kHundredMillion}},
      {"an attribute name of 100 million bytes", {1, 2, kHundredMillion, 6}},
      {"50 million dimensions", {1, kHundredMillion / 2, 11, 6}},
      {"50 million dimensions, 64-bit offsets", {2, kHundredMillion / 2, 11, 6}},
      {"50 million dimensions, 64-bit data", {5, kHundredMillion / 2, 11, 6}},
      {"a name longer than netCDF allows, within the file", {1, 2, 257, 6}},
  };
  const std::vector<int16_t> before = Doc.Heights;
  std::vector<std::pair<std::string, std::string>> files;
  for (const TCase& c : cases) {
    const std::string file = Dir.File("claims" + std::to_string(files.size()) + ".nc");
    WriteFile(file, c.Dem.Bytes());
    files.emplace_back(c.What, file);
  }
  const std::string whole = Dir.File("whole-hdf5.nc");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 " +
              Quote(MakeRaster(Dir, "whole-hdf5", {"1 2 3", "4 5 6"}, 3, "-ot Int16")) + " " + Quote(whole) + " 2>&1");
  std::vector<uint8_t> bytes = ReadFile(whole);
  ASSERT_GT(bytes.size(), 1000u);
  // Its dimensions' lists kept in a global heap collection, whose first object claims far more
  // bytes than the collection holds.
  std::vector<uint8_t> heap = bytes;
  const auto collection = std::search(heap.begin(), heap.end(), std::begin("GCOL"), std::end("GCOL") - 1);
  ASSERT_NE(collection, heap.end()) << "GDAL keeps no global heap";
  std::fill(collection + 16 + 8, collection + 16 + 16, uint8_t(0x50));
  const std::string claiming = Dir.File("heap-hdf5.nc");
  WriteFile(claiming, heap);
  // Refused before GDAL opens it: the reader process would otherwise crash inside the library.
  EXPECT_TRUE(HeaderClaimsFit(whole));
  EXPECT_FALSE(HeaderClaimsFit(claiming));
  // A raster whose cells spell a collection's mark and version (little-endian, as the file keeps
  // them) is no collection: the file is whole.
  const std::string marked = Dir.File("marked-hdf5.nc");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 " +
              Quote(MakeRaster(Dir, "marked-hdf5", {"1280262983 1 0 0", "0 0 0 0"}, 4, "-ot Int32")) + " " + Quote(marked) + " 2>&1");
  const std::vector<uint8_t> markedBytes = ReadFile(marked);
  static constexpr uint8_t kMarkInCells[] = {'G', 'C', 'O', 'L', 1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_NE(std::search(markedBytes.begin(), markedBytes.end(), std::begin(kMarkInCells), std::end(kMarkInCells)), markedBytes.end());
  EXPECT_TRUE(HeaderClaimsFit(marked));
  files.emplace_back("an HDF5-based file whose global heap object claims more than its collection", claiming);
  // The collection the dimension lists name made smaller than the library ever makes one (as small
  // as the cells' mark above), or reaching past the file's end: the library reads it however it is
  // written, and past what it allocated. In the file above; in one of ten bands, whose root group
  // keeps its many links in a fractal heap; and in one whose band has many attributes, kept there too.
  const std::string bands = Dir.File("bands-hdf5.nc"), attributes = Dir.File("attributes-hdf5.nc");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4"
              " -b 1 -b 1 -b 1 -b 1 -b 1 -b 1 -b 1 -b 1 -b 1 -b 1 " + Quote(MakeRaster(Dir, "bands-hdf5", {"1 2 3", "4 5 6"}, 3, "-ot Int16")) +
              " " + Quote(bands) + " 2>&1");
  std::string vrt = "<VRTDataset rasterXSize=\"3\" rasterYSize=\"2\"><VRTRasterBand dataType=\"Int16\" band=\"1\"><Metadata>";
  for (int i = 0; i < 10; ++i) vrt += "<MDI key=\"note" + std::to_string(i) + "\">" + std::to_string(i) + "</MDI>";
  vrt += "</Metadata><SimpleSource><SourceFilename>" + MakeRaster(Dir, "attributes-hdf5", {"1 2 3", "4 5 6"}, 3, "-ot Int16") +
         "</SourceFilename><SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>";
  const std::string vrtFile = Dir.File("attributes.vrt");
  WriteFile(vrtFile, std::vector<uint8_t>(vrt.begin(), vrt.end()));
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 " + Quote(vrtFile) + " " + Quote(attributes) + " 2>&1");
  for (const std::string& written : {whole, bands, attributes}) {
    const std::vector<uint8_t> source = ReadFile(written);
    const auto named = std::search(source.begin(), source.end(), std::begin("GCOL"), std::end("GCOL") - 1);
    ASSERT_NE(named, source.end()) << written;
    EXPECT_TRUE(HeaderClaimsFit(written)) << written;
    for (const uint64_t size : {uint64_t(0), uint64_t(64), uint64_t(source.size())}) {
      std::vector<uint8_t> resized = source;
      const auto mark = resized.begin() + (named - source.begin());
      for (int i = 0; i < 8; ++i) mark[8 + i] = uint8_t(size >> (8 * i));
      const std::string file = written.substr(0, written.size() - 3) + "-heap-size-" + std::to_string(size) + ".nc";
      WriteFile(file, resized);
      EXPECT_FALSE(HeaderClaimsFit(file)) << file;
      files.emplace_back(file + ": its named heap collection of " + std::to_string(size) + " bytes", file);
    }
  }
  bytes.resize(bytes.size() / 2);
  const std::string cut = Dir.File("cut-hdf5.nc");
  WriteFile(cut, bytes);
  files.emplace_back("an HDF5-based file cut in half", cut);
  for (const auto& [what, file] : files) {
    SCOPED_TRACE(what);
    ExpectRefused(file, before);
  }
}

// An ENVI raster whose header names a projection the projection database lacks imports its
// heights and extent. The import never uses a projection and never looks one up, where GDAL's
// ENVI driver would search the whole database for this one (a third of a second; the benchmark
// measures it).
TEST_F(TGISImport, AnEnviRasterNamingAnUnknownProjectionImports) {
  const std::string raster = Dir.File("envi.img");
  TPack p;
  for (int16_t v = 1; v <= 12; ++v) p.U16(uint16_t(v));
  WriteFile(raster, p.Bytes);
  const std::string header = lwgis::EnviHeaderNamingAnUnknownProjection();
  WriteFile(Dir.File("envi.hdr"), std::vector<uint8_t>(header.begin(), header.end()));
  Choose(raster, 0, 0);
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  EXPECT_EQ(Row(0), (std::vector<int16_t>{1, 2, 3, 4, 104, 105}));
  EXPECT_EQ(Row(2), (std::vector<int16_t>{9, 10, 11, 12, 116, 117}));
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SetHeightScale 1", "SetTileSize 120"}));
}

// A SIGDEM raster naming an EPSG code imports, though GDAL's SIGDEM driver refuses a file whose
// code it cannot look up in the projection database, which the import otherwise does without.
TEST_F(TGISImport, ARasterWhoseDriverNeedsTheProjectionDatabaseImports) {
  const std::string sigdem = Dir.File("utm.sigdem");
  ShellOutput("gdal_translate -q -of SIGDEM -a_srs EPSG:32610 " +
              Quote(MakeRaster(Dir, "utm", {"1 2 3", "4 5 6"}, 3, "-ot Int16", 30.0)) + " " + Quote(sigdem) + " 2>&1");
  ASSERT_TRUE(fs::exists(sigdem));
  Choose(sigdem, 0, 0);
  Run(&Doc.Table, 0);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  EXPECT_EQ(Row(0), (std::vector<int16_t>{1, 2, 3, 103, 104, 105}));
  EXPECT_EQ(Row(1), (std::vector<int16_t>{4, 5, 6, 109, 110, 111}));
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SetHeightScale 1", "SetTileSize 90"}));
}

// No damaged file takes the editor down: the 50 bytes that crashed GDAL's NDF driver (reached only
// when a file named .nc was probed by every driver), under every name the import offers a driver
// for, and a damaged file of each of those formats (a header cut short, a claim beyond the bytes,
// a data file missing) are each refused with one error message, the map and its scales untouched
// and this process alive to import the next file. Where the message is not "File type not
// recognised" it names the file.
TEST_F(TGISImport, DamagedFilesOfEveryOfferedNameAreRefusedAndTheProgramLives) {
  const std::vector<uint8_t> ndf = lwgis::DamagedNdfBytes();
  ASSERT_EQ(ndf.size(), 50u);
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto half = [](std::vector<uint8_t> b) {
    b.resize(b.size() / 2);
    return b;
  };
  const std::string netcdf4 = Dir.File("whole.nc4");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 " +
              Quote(MakeRaster(Dir, "h5", {"1 2 3", "4 5 6"}, 3, "-ot Int16")) + " " + Quote(netcdf4) + " 2>&1");
  const std::string sigdem = Dir.File("whole.sigdem");
  ShellOutput("gdal_translate -q -of SIGDEM -a_srs EPSG:32610 " + Quote(MakeRaster(Dir, "sig", {"1 2 3", "4 5 6"}, 3, "-ot Int16", 30.0)) +
              " " + Quote(sigdem) + " 2>&1");
  const std::string surfer = Dir.File("whole.grd");
  ShellOutput("gdal_translate -q -of GS7BG " + Quote(MakeRaster(Dir, "s7", {"1 2 3", "4 5 6"}, 3, "-ot Float32")) +
              " " + Quote(surfer) + " 2>&1");
  lwgis::TNetcdfDem dimensions;
  dimensions.Dimensions = 50000000;
  // Surfer 6 binary: its magic, 30000 x 30000 claimed, and nothing more.
  std::vector<uint8_t> surfer6 = {'D', 'S', 'B', 'B', 0x30, 0x75, 0x30, 0x75};
  const std::string hf2 = Dir.File("claims-for-gzip.hf2");
  WriteFile(hf2, lwgis::ClaimingHf2());
  ShellOutput("gzip -9 -c " + Quote(hf2) + " > " + Quote(Dir.File("gzipped.hfz")));
  const std::vector<uint8_t> hfz = ReadFile(Dir.File("gzipped.hfz"));
  const std::string ers =
      "DatasetHeader Begin\n\tVersion = \"6.0\"\n\tDataSetType = ERStorage\n\tDataType = Raster\n\tByteOrder = "
      "LSBFirst\n\tCoordinateSpace Begin\n\t\tDatum = \"RAW\"\n\t\tProjection = \"RAW\"\n\t\tCoordinateType = RAW\n"
      "\tCoordinateSpace End\n\tRasterInfo Begin\n\t\tCellType = IEEE4ByteReal\n\t\tNrOfLines = 900000\n"
      "\t\tNrOfCellsPerLine = 900000\n\t\tNrOfBands = 1\n\tRasterInfo End\nDatasetHeader End\n";
  const std::string rdc =
      "file format : IDRISI Raster A.1\nfile title  : \ndata type   : integer\nfile type   : binary\n"
      "columns     : 90000\nrows        : 90000\nref. system : plane\nref. units  : m\nunit dist.  : 1\n"
      "min. X      : 0\nmax. X      : 90000\nmin. Y      : 0\nmax. Y      : 90000\npos'n error : unknown\n"
      "resolution  : 1\nmin. value  : 0\nmax. value  : 1\ndisplay min : 0\ndisplay max : 1\nvalue units : m\n"
      "value error : unknown\nflag value  : none\nflag def'n  : none\nlegend cats : 0\n";
  struct TCase {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string SideName, Side;  // a file beside it, when the format keeps its header apart
  };
  std::vector<TCase> cases;
  for (const char* extension :
       {".nc", ".h5", ".hdf", ".grd", ".ers", ".rst", ".hf2", ".hfz", ".gtx", ".sigdem", ".dem", ".bt", ".tif", ""})
    cases.push_back({std::string("r") + extension, ndf, "", ""});
  cases.push_back({"dimensions.nc", dimensions.Bytes(), "", ""});
  cases.push_back({"half.h5", half(ReadFile(netcdf4)), "", ""});
  cases.push_back({"hdf4.hdf", {0x0e, 0x03, 0x13, 0x01, 0x00, 0x00, 0x00, 0x10, 0xff, 0xff, 0xff, 0xff}, "", ""});
  cases.push_back({"half.grd", half(ReadFile(surfer)), "", ""});
  cases.push_back({"claims.grd", surfer6, "", ""});
  cases.push_back({"claims.ers", text(ers), "", ""});
  cases.push_back({"claims.rst", {1, 2, 3, 4}, "claims.rdc", rdc});
  cases.push_back({"claims.hf2", lwgis::ClaimingHf2(), "", ""});
  cases.push_back({"claims.hfz", hfz, "", ""});
  cases.push_back({"claims.gtx", lwgis::ClaimingGtx(), "", ""});
  cases.push_back({"half.sigdem", half(ReadFile(sigdem)), "", ""});
  cases.push_back({"claims.dem", lwgis::ClaimingDem(), "", ""});
  cases.push_back({"claims.bt", lwgis::ClaimingBt(), "", ""});
  cases.push_back({"cut-short.tif", lwgis::CutShortGeoTiff(), "", ""});
  Doc.HeightScale = 0.5f;
  const std::vector<int16_t> before = Doc.Heights;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(c.Bytes.empty());
    const std::string file = Dir.File(c.Name);
    WriteFile(file, c.Bytes);
    if (!c.SideName.empty()) WriteFile(Dir.File(c.SideName), text(c.Side));
    Dialogs.Messages.clear();
    Choose(file, 0, 0);
    Run(&Doc.Table, 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
    const std::string& message = Dialogs.Messages[0].Text;
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_EQ(Doc.Heights, before);
    EXPECT_TRUE(Doc.Log.empty()) << Doc.Log[0];
    EXPECT_EQ(Doc.HeightScale, 0.5f);
  }
  // The process goes on importing.
  Dialogs.Messages.clear();
  Choose(MakeRaster(Dir, "after", {"7 8"}, 2, "-ot Int16"), 0, 0);
  Run(&Doc.Table, 0);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(Row(0)[0], 7);
}

// A raster is imported whole or not at all. A file that reads well but fails before its end is
// refused with one message naming it, the map as it was: a classic netCDF DEM cut to a half and
// to three quarters (netCDF's library reads the missing rows as fill values, which once imported
// as zeros without a word), a DEFLATE GeoTIFF cut short, one whose last strip is damaged, one whose
// strips all share one strip's bytes, and a compressed HF2 (.hfz) whose last tile is short. The
// same files whole import. What a refusal costs is measured by the GIS import benchmark.
TEST_F(TGISImport, AFileThatFailsBeforeItsEndIsRefusedWhole) {
  lwgis::TNetcdfDem dem;
  dem.Cols = 120;
  dem.Rows = 60;
  lwgis::TNetcdfDem records = dem;
  records.RecordRows = true;
  lwgis::TNetcdfDem moreRows = dem;
  moreRows.ClaimedRows = 120;
  const lwgis::TStripTiff deflate = lwgis::TStripTiff::Deflated(512, 16);
  // Rows of more than the editor keeps before the last arrives: each is read before any is sent
  // (a good one's import is measured in bench_gisimport).
  const lwgis::TStripTiff large = lwgis::TStripTiff::Deflated(4160, 16);
  lwgis::TStripTiff shared;
  shared.Side = 512;
  shared.SharedOffset = true;
  const lwgis::TStripTiff plain{512};
  auto cut = [](std::vector<uint8_t> b, double part) {
    b.resize(size_t(double(b.size()) * part));
    return b;
  };
  // A grey picture of 256 x 256, a gradient, written as a JPEG by Qt's writer.
  auto jpeg = [] {
    QImage picture(256, 256, QImage::Format_Grayscale8);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) picture.scanLine(y)[x] = uchar((x + y) / 2);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  auto shortBy = [](std::vector<uint8_t> b, size_t bytes) {
    b.resize(b.size() - bytes);
    return b;
  };
  struct TCase {
    std::string Name;
    std::vector<uint8_t> Bytes;
    int32_t Width, Height;  // of the raster whole; 0: refused
  };
  const TCase cases[] = {
      {"whole.nc", dem.Bytes(), 120, 60},
      {"half.nc", cut(dem.Bytes(), 0.5), 0, 0},
      {"three-quarters.nc", cut(dem.Bytes(), 0.75), 0, 0},
      {"one-byte-short.nc", shortBy(dem.Bytes(), 1), 0, 0},
      {"whole-records.nc", records.Bytes(), 120, 60},
      // Each record variable's offset plus every record of its own still inside the file; the
      // records interleaved, the last two are gone.
      {"records-cut-short.nc", shortBy(records.Bytes(), 400), 0, 0},
      // A dimension raised, the sizes the header writes left as they were.
      {"more-rows-claimed.nc", moreRows.Bytes(), 0, 0},
      {"whole-deflate.tif", deflate.Bytes(), 512, 512},
      {"cut-short-deflate.tif", cut(deflate.Bytes(), 0.6), 0, 0},
      {"damaged-last-strip.tif", deflate.DamagedLastStrip(), 0, 0},
      {"large-damaged-at-three-quarters.tif", large.DamagedStrip(4160 / 16 * 3 / 4), 0, 0},
      {"whole-plain.tif", plain.Bytes(), 512, 512},
      {"shared-strips.tif", shared.Bytes(), 0, 0},
      {"whole.hfz", lwgis::Hfz(300, 200, 64), 300, 200},
      {"whole.jpg", jpeg(), 256, 256},
      // libjpeg fills what is missing with grey and only warns.
      {"half.jpg", cut(jpeg(), 0.5), 0, 0},
      {"damaged-last-tile.hfz", lwgis::Hfz(300, 200, 64, 20), 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Dir.File(c.Name);
    WriteFile(file, c.Bytes);
    if (c.Width == 0) {
      ExpectRefused(file, Doc.Heights);
      continue;
    }
    TFakeHost doc{6, 5};
    doc.RegistryKey = Doc.RegistryKey;
    Dialogs.Messages.clear();
    Choose(file, 0, 0);
    Run(&doc.Table, 0);
    ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
    ASSERT_EQ(doc.Width, c.Width);
    ASSERT_EQ(doc.Height, c.Height);
    if (c.Name == "whole.nc" || c.Name == "whole-records.nc") {
      EXPECT_EQ(doc.At(0, 0), 100);
      EXPECT_EQ(doc.At(119, 59), 30000) << "the last row read from the file";
    }
  }
}
