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
  std::vector<std::string> Details;  // what each message holds out of sight
};

TImported Import(const std::string& file) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  ImportRaster(doc.Table, file, 0, 0);
  TImported o{doc.Heights, doc.Log, {}, {}};
  for (const auto& m : dialogs.Messages) o.Said.push_back(m.Text), o.Details.push_back(m.Details);
  return o;
}

// The lines of text, without their ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

}  // namespace

// A file GDAL opens as several rasters, each a subdataset of its own, for each offered driver that
// opens files so and a file of that kind GDAL writes here: refused in one message, the map as it
// was, that names every raster the file holds and how to save one as a file of its own; that way,
// followed, gives a file whose import has the first raster's heights, and the name its details
// give the second raster, taken the same way, the second's. A file of hundreds of rasters keeps
// its message to a few lines (the first names, how many more, how to save one) and lists every
// raster in the details, which scroll.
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

      // Each raster in the details, after a line naming the file, with the name to save it by.
      const std::vector<std::string> details = Lines(refused.Details[0]);
      ASSERT_EQ(details.size(), 3u) << refused.Details[0];
      EXPECT_NE(details[0].find(file), std::string::npos) << details[0];
      const std::string second = "[2x3] Band2 (16-bit integer): ";
      ASSERT_EQ(details[2].find(second), 0u) << details[2];
      ShellOutput("cd " + ShellWord(folder) + " && gdal_translate -q " + details[2].substr(second.size()) + " second.tif 2>&1");
      const TImported secondImported = Import(folder + "/second.tif");
      ASSERT_TRUE(secondImported.Said.empty()) << secondImported.Said[0];
      EXPECT_EQ(std::vector<int16_t>(secondImported.Heights.begin(), secondImported.Heights.begin() + 3), (std::vector<int16_t>{7, 8, 9}));
    }
  }
  EXPECT_GT(written, 0) << "no file of several rasters written";

  // Six hundred variables: three named in the message, which says how many more the details list;
  // the details name every one.
  constexpr int kMany = 600;
  const std::string many = dir.File("many.nc");
  std::string bands;
  for (int i = 0; i < kMany; ++i) bands += " -b 1";
  ShellOutput("gdal_translate -q -of netCDF" + bands + " " + Quote(Raster(dir, "many", {"1 2 3", "4 5 6"}, 3)) +
              " " + Quote(many) + " 2>&1");
  const TImported refused = Import(many);
  ASSERT_EQ(refused.Said.size(), 1u);
  const std::string text = refused.Said[0];
  EXPECT_EQ(text.find("The file could not be imported: " + many + " holds 600 rasters, and the import reads a file of one: "
                      "[2x3] Band1 (16-bit integer); [2x3] Band2 (16-bit integer); [2x3] Band3 (16-bit integer) and "
                      "597 more, each listed under Show Details. To import one"),
            0u)
      << text;
  int named = 0;
  for (size_t at = 0; (at = text.find("(16-bit integer)", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named, 3) << text;
  const std::vector<std::string> details = Lines(refused.Details[0]);
  ASSERT_EQ(details.size(), size_t(kMany) + 1);
  for (int i = 1; i <= kMany; ++i) {
    const std::string band = "Band" + std::to_string(i);
    EXPECT_EQ(details[size_t(i)], "[2x3] " + band + " (16-bit integer): 'NETCDF:\"" + many + "\":" + band + "'");
  }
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
