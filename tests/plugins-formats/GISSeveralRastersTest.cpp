// A file the GIS import is given that GDAL opens as several rasters, each a subdataset of its own
// (a netCDF file's variables): refused, naming what it holds and how to import one of them.
#include <gtest/gtest.h>

#include <gdal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "plugins/mapwell/ShellWords.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

// A GeoTIFF of Int16 heights written by GDAL from an ESRI ASCII grid of the given rows.
std::string Raster(const TTempDir& dir, const std::string& name, const std::vector<std::string>& rows, int cols) {
  const std::string asc = dir.File(name + ".asc"), tif = dir.File(name + ".tif");
  {
    std::ofstream out(asc);
    out << "ncols " << cols << "\nnrows " << rows.size() << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (const std::string& r : rows) out << r << "\n";
  }
  ShellOutput("gdal_translate -q -ot Int16 " + Quote(asc) + " " + Quote(tif) + " 2>&1");
  return tif;
}

struct TImported {
  std::vector<int16_t> Heights;
  std::vector<std::string> Log, Said;
};

TImported Import(const std::string& file) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  ImportRaster(doc.Table, file, 0, 0);
  TImported o{doc.Heights, doc.Log, {}};
  for (const auto& m : dialogs.Messages) o.Said.push_back(m.Text);
  return o;
}

}  // namespace

// A file GDAL opens as several rasters, each a subdataset of its own, for each offered driver that
// opens files so and a file of that kind GDAL writes here: refused in one message, the map as it
// was, that names every raster the file holds and how to save one as a file of its own; that way,
// followed, gives a file whose import has the first raster's heights. A file of more rasters than
// a message holds names the first ones and how many more there are.
TEST(GISSeveralRasters, AFileOfSeveralRastersIsRefusedNamingEach) {
  struct TSeveral {
    std::string Driver;
    std::vector<std::string> Writes;  // gdal_translate's options for each file written
    const char* Why;
  };
  const std::vector<TSeveral> kSeveral = {
      {"netCDF", {"-of netCDF", "-of netCDF -co FORMAT=NC4"}, "a variable for each band, classic and HDF5-based"},
      {"HDF5", {}, "none: GDAL writes no HDF5 file here but netCDF-4's, which the netCDF driver opens"},
      {"HDF4", {}, "none: GDAL's HDF4 writer keeps every band in one data set"},
      {"GTiff", {}, "none: a TIFF of several pages opens as its first page, whose bands are read"},
  };
  GDALAllRegister();
  TTempDir dir("gis-several");
  const std::vector<int16_t> untouched = TFakeHost{6, 5}.Heights;
  int written = 0;
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d) {
    GDALDriverH driver = GDALGetDriverByName(*d);
    const char* subdatasets = driver ? GDALGetMetadataItem(driver, GDAL_DMD_SUBDATASETS, nullptr) : nullptr;
    if (!subdatasets || !EQUAL(subdatasets, "YES")) continue;
    const auto several = std::find_if(kSeveral.begin(), kSeveral.end(), [&](const TSeveral& s) { return s.Driver == *d; });
    ASSERT_NE(several, kSeveral.end()) << *d << " opens files as several rasters: list the file it is given";
    for (const std::string& options : several->Writes) {
      SCOPED_TRACE(options);
      // A folder named as people name theirs, with what a shell takes apart or expands (a backslash,
      // which the table below holds, is one netCDF-4's library cannot write into).
      const std::string folder = dir.File("several " + std::to_string(written++) + " it's $HOME `x` \xc3\xa9");
      fs::create_directories(folder);
      const std::string low = Raster(dir, "low", {"1 2 3", "4 5 6"}, 3);
      const std::string high = Raster(dir, "high", {"7 8 9", "10 11 12"}, 3);
      const std::string vrt = folder + "/two.vrt", file = folder + "/two.nc";
      ShellOutput("gdalbuildvrt -q -separate " + ShellWord(vrt) + " " + Quote(low) + " " + Quote(high) + " 2>&1");
      ShellOutput("gdal_translate -q " + options + " " + ShellWord(vrt) + " " + ShellWord(file) + " 2>&1");
      ASSERT_TRUE(fs::exists(file));
      const TImported refused = Import(file);
      ASSERT_EQ(refused.Said.size(), 1u);
      const std::string text = refused.Said[0];
      EXPECT_EQ(refused.Heights, untouched);
      EXPECT_TRUE(refused.Log.empty());
      EXPECT_EQ(text.find("The file could not be imported: " + file + " holds 2 rasters"), 0u) << text;
      for (const char* name : {"[2x3] Band1 (16-bit integer)", "[2x3] Band2 (16-bit integer)"})
        EXPECT_NE(text.find(name), std::string::npos) << text;
      // The way the message gives, taken as a person would take it.
      const std::string from = "gdal_translate ", to = ", and import that file.";
      const size_t begin = text.find(from), end = text.rfind(to);
      ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && end == text.size() - to.size()) << text;
      const std::string command = text.substr(begin, end - begin);
      ShellOutput("cd " + ShellWord(folder) + " && " + command.substr(0, from.size()) + "-q " + command.substr(from.size()) + " 2>&1");
      const std::string saved = folder + "/Band1.tif";
      ASSERT_TRUE(fs::exists(saved)) << command;
      const TImported imported = Import(saved);
      ASSERT_TRUE(imported.Said.empty()) << imported.Said[0];
      EXPECT_EQ(std::vector<int16_t>(imported.Heights.begin(), imported.Heights.begin() + 3), (std::vector<int16_t>{1, 2, 3}));
      EXPECT_EQ(std::vector<int16_t>(imported.Heights.begin() + 6, imported.Heights.begin() + 9), (std::vector<int16_t>{4, 5, 6}));
    }
  }
  EXPECT_GT(written, 0) << "no file of several rasters written";

  // Three hundred variables: as many named as a message holds, then how many more.
  const std::string many = dir.File("many.nc");
  std::string bands;
  for (int i = 0; i < 300; ++i) bands += " -b 1";
  ShellOutput("gdal_translate -q -of netCDF" + bands + " " + Quote(Raster(dir, "many", {"1 2 3", "4 5 6"}, 3)) +
              " " + Quote(many) + " 2>&1");
  const TImported refused = Import(many);
  ASSERT_EQ(refused.Said.size(), 1u);
  const std::string text = refused.Said[0];
  EXPECT_LE(text.size(), 4096u);
  EXPECT_NE(text.find(" holds 300 rasters"), std::string::npos) << text;
  EXPECT_NE(text.find("[2x3] Band1 (16-bit integer); [2x3] Band2 (16-bit integer)"), std::string::npos) << text;
  const size_t more = text.find(" more. To import one");
  ASSERT_NE(more, std::string::npos) << text;
  const size_t number = text.rfind(" and ", more) + 5;
  const int left = std::stoi(text.substr(number, more - number));
  int named = 0;
  for (size_t at = 0; (at = text.find("(16-bit integer)", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named + left, 300);
  EXPECT_GT(named, 10);
}

// Names a person may give a file, a folder or a raster, each given back whole by the shell (a plain
// one and bash) once written as one word: quotes, spaces, expansions, escapes, line ends, letters
// beyond ASCII and an empty name.
TEST(GISSeveralRasters, ShellWordsKeepEveryCharacter) {
  const std::vector<std::string> kNames = {
      "plain", "it's", "''", "'", "\"quoted\"", "two words", " lead and trail ", "$HOME", "${PATH}", "$(id)",
      "`id`", "back\\slash", "a\\'b", "line\nend\n", "tab\there", "h\xc3\xa9 \xe9\xab\x98", "*?[x]", "~", "-n", "",
      "NETCDF:\"/data/it's $HOME/two.nc\":Band1"};
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ShellOutput("printf %s " + ShellWord(name)), name);
    EXPECT_EQ(ShellOutput("bash -c " + ShellWord("printf %s " + ShellWord(name))), name);
  }
}
