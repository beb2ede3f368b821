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
      // The way the message gives: each raster's command in the details, as a person copies it,
      // run in the folder, saves a file whose import has that raster's heights.
      EXPECT_NE(text.find("save it as a file of its own with GDAL's command gdal_translate, as Show Details gives it"),
                std::string::npos) << text;
      const std::vector<std::string> details = Lines(refused.Details[0]);
      ASSERT_EQ(details.size(), 3u) << refused.Details[0];
      EXPECT_NE(details[0].find(file), std::string::npos) << details[0];
      const std::vector<std::vector<int16_t>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
      for (size_t band = 1; band <= 2; ++band) {
        const std::string line = details[band];
        const std::string said = "[2x3] Band" + std::to_string(band) + " (16-bit integer): gdal_translate ";
        ASSERT_EQ(line.find(said), 0u) << line;
        const std::string command = line.substr(line.find("gdal_translate "));
        ShellOutput("cd " + ShellWord(folder) + " && " + command + " 2>&1");
        const std::string saved = folder + "/Band" + std::to_string(band) + ".tif";
        ASSERT_TRUE(fs::exists(saved)) << command;
        const TImported imported = Import(saved);
        ASSERT_TRUE(imported.Said.empty()) << imported.Said[0];
        EXPECT_EQ(std::vector<int16_t>(imported.Heights.begin(), imported.Heights.begin() + 3),
                  std::vector<int16_t>(rows[band - 1].begin(), rows[band - 1].begin() + 3));
        EXPECT_EQ(std::vector<int16_t>(imported.Heights.begin() + 6, imported.Heights.begin() + 9),
                  std::vector<int16_t>(rows[band - 1].begin() + 3, rows[band - 1].end()));
      }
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
    EXPECT_EQ(details[size_t(i)], "[2x3] " + band + " (16-bit integer): gdal_translate 'NETCDF:\"" + many + "\":" + band +
                                      "' '" + band + ".tif'");
  }
}

// A file, or its folder, named with a double quote cannot be named to GDAL (it writes the file's
// name between double quotes, with no way to write one inside them): the message says so and what
// to do, and offers no command, which would fail; nor is a command offered for a raster whose own
// name holds one.
TEST(GISSeveralRasters, ANameWithADoubleQuoteIsOfferedNoCommand) {
  TTempDir dir("gis-several-quote");
  const std::string folder = dir.File("the \"best\" data");
  fs::create_directories(folder);
  const std::string file = folder + "/two.nc";
  ShellOutput("gdal_translate -q -of netCDF -b 1 -b 1 " + Quote(Raster(dir, "low", {"1 2 3", "4 5 6"}, 3)) + " " +
              ShellWord(file) + " 2>&1");
  ASSERT_TRUE(fs::exists(file));
  // As GDAL names the first raster, it cannot open it.
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  GDALDatasetH named = GDALOpen(("NETCDF:\"" + file + "\":Band1").c_str(), GA_ReadOnly);
  CPLPopErrorHandler();
  EXPECT_EQ(named, nullptr);
  if (named) GDALClose(named);
  const TImported refused = Import(file);
  ASSERT_EQ(refused.Said.size(), 1u);
  const std::string text = refused.Said[0];
  EXPECT_EQ(text.find("The file could not be imported: " + file + " holds 2 rasters"), 0u) << text;
  EXPECT_NE(text.find("holds a double quote (\"): rename the file or its folder"), std::string::npos) << text;
  EXPECT_EQ(text.find("gdal_translate "), std::string::npos) << text;
  EXPECT_EQ(refused.Details[0].find("gdal_translate"), std::string::npos) << refused.Details[0];
  EXPECT_EQ(Lines(refused.Details[0]).size(), 3u) << refused.Details[0];

  // A variable named with a double quote, in a folder named plainly: its line says GDAL cannot name
  // it, and the other's command saves the other.
  const std::string plain = dir.File("plain"), vrt = plain + "/two.vrt", quoted = plain + "/quoted.nc";
  fs::create_directories(plain);
  const std::string low = Raster(dir, "low", {"1 2 3", "4 5 6"}, 3);
  ShellOutput("gdalbuildvrt -q -separate " + Quote(vrt) + " " + Quote(low) + " " + Quote(low) + " 2>&1");
  {
    std::ifstream in(vrt);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string second = "band=\"2\">";
    const size_t at = text.find(second);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + second.size(), "<Metadata><MDI key=\"NETCDF_VARNAME\">quo&quot;ted</MDI></Metadata>");
    std::ofstream(vrt) << text;
  }
  ShellOutput("gdal_translate -q -of netCDF " + Quote(vrt) + " " + Quote(quoted) + " 2>&1");
  const TImported some = Import(quoted);
  ASSERT_EQ(some.Said.size(), 1u);
  EXPECT_NE(some.Said[0].find("as Show Details gives it"), std::string::npos) << some.Said[0];
  const std::vector<std::string> lines = Lines(some.Details[0]);
  ASSERT_EQ(lines.size(), 3u) << some.Details[0];
  EXPECT_NE(lines[2].find("(16-bit integer): GDAL cannot name it, as its name holds a double quote (\")"), std::string::npos)
      << lines[2];
  EXPECT_EQ(lines[2].find("gdal_translate"), std::string::npos) << lines[2];
  const std::string command = lines[1].substr(lines[1].find("gdal_translate "));
  ShellOutput("cd " + ShellWord(plain) + " && " + command + " 2>&1");
  EXPECT_TRUE(fs::exists(plain + "/Band1.tif")) << command;
}

// The names a raster is suggested to be saved under: its own name with letters of any script,
// only "/" replaced, at most 255 bytes with ".tif" cut where a character starts, never starting
// with "-", and each unique among the file's rasters.
TEST(GISSeveralRasters, SuggestedNamesKeepLettersFitAndDiffer) {
  const std::string hebrew = "\xd7\x92\xd7\x95\xd7\x91\xd7\x94";  // four letters, two bytes each
  const std::string longHebrew = [&] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += hebrew;  // 320 bytes
    return s;
  }();
  struct TCase {
    const char* Why;
    std::vector<std::string> Rasters, Names;
  };
  const std::string n = "NETCDF:\"/d/f.nc\":";
  const std::vector<TCase> cases = {
      {"plain", {n + "Band1", n + "Band2"}, {"Band1.tif", "Band2.tif"}},
      {"Hebrew letters kept, two alike made unique", {n + hebrew, n + hebrew}, {hebrew + ".tif", hebrew + "_2.tif"}},
      {"a slash replaced, leading ones dropped", {"HDF5:\"/d/f.h5\"://grid/height"}, {"grid_height.tif"}},
      {"an option's dash dropped", {n + "-of"}, {"of.tif"}},
      {"nothing left", {n, n + "/", n + ".."}, {"raster.tif", "raster_2.tif", "raster_3.tif"}},
      {"spaces, quotes and symbols kept", {n + "it's \"a\" $x"}, {"it's \"a\" $x.tif"}},
      {"too long: cut at a character's start", {n + longHebrew}, {longHebrew.substr(0, 250) + ".tif"}},
      {"too long twice: still unique and within 255 bytes",
       {n + std::string(300, 'a'), n + std::string(300, 'a')},
       {std::string(251, 'a') + ".tif", std::string(249, 'a') + "_2.tif"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::vector<std::string> names = SuggestedFileNames(c.Rasters);
    EXPECT_EQ(names, c.Names);
    for (const std::string& name : names) {
      EXPECT_LE(name.size(), 255u);
      EXPECT_TRUE(name.ends_with(".tif"));
    }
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
