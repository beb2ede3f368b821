#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"
#include "texture/AlphaMapExport.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"

namespace {

// A ramp rising from west to east, with a low texture layer weighted 1.7, a disabled one and a high
// one, and a base texture of its own.
void MakeRampProject(THeightMapLayerList& layers) {
  auto* layer = new THeightMapLayer;
  layer->Name = "Main Heightmap";
  TTileHeightMap mask(65, 65);
  for (int32_t y = 0; y < 65; ++y)
    for (int32_t x = 0; x < 65; ++x) mask.SetValue(x, y, x * 100);
  mask.FillBorder();
  mask.RecalcMinMax();
  layer->SetMask(mask);
  auto add = [&](const char* name, float lo, float hi, float weight, bool enabled, uint32_t colour) {
    auto* t = new TTextureLayer;
    t->Name = name;
    t->AltitudeMin = lo;
    t->AltitudeMax = hi;
    t->Weight = weight;
    t->Enabled = enabled;
    t->TextureFile = (std::string(name) + ".bmp").c_str();
    TBitmap32 picture;
    picture.SetSize(16, 16);
    picture.Fill(colour);
    t->SetTexture(picture);
    layer->TextureLayers.Add(t);
  };
  add("Low", 0, 0.5f, 1.7f, true, 0xFF0000FFu);
  add("Off", 0, 1, 1, false, 0xFF00FF00u);
  add("High", 0.5f, 1, 1, true, 0xFFFF0000u);
  layer->Texture = std::make_unique<TBitmap32>();
  layer->Texture->SetSize(256, 256);
  layer->Texture->Fill(0xFF336699u);
  layers.Add(layer);
}

// The ramp project exported at 64 x 32 as "b" into a folder.
struct TSmallExport {
  explicit TSmallExport(const std::string& folder) {
    MakeRampProject(Layers);
    Texture.SetSize(64, 32);
    Options.Folder = folder + "/";
    Options.BaseName = "b";
  }
  THeightMapLayerList Layers;
  TBitmap32 Texture;
  TAlphaMapExportOptions Options;
};

std::string Shell(const std::string& command) {
  TTempDir out;
  const std::string file = out.File("out.txt");
  if (RunCommand(command + " > " + file) != 0) return "failed";
  const std::vector<unsigned char> text = ReadFileBytes(file);
  return std::string(text.begin(), text.end());
}

std::string Pixels(const std::string& path, const std::string& points) {
  return Shell("python3 " + TestSourceDir() + "/texture/tga_pixels.py " + path + " " + points);
}

}  // namespace

TEST(AlphaMapExport, TilesAreHeldToTheMap) {
  struct Case {
    int32_t size, count, used, tile, last;
  } cases[] = {{256, 3, 3, 86, 84}, {256, 1, 1, 256, 256}, {256, 2, 2, 128, 128},
               {32, 100, 32, 1, 1}, {32, 20, 16, 2, 2},    {10, 4, 4, 3, 1}};
  for (const Case& c : cases) {
    int32_t tile = 0, last = 0;
    EXPECT_EQ(TileCount(c.size, c.count, tile, last), c.used) << c.size << " " << c.count;
    EXPECT_EQ(tile, c.tile) << c.size << " " << c.count;
    EXPECT_EQ(last, c.last) << c.size << " " << c.count;
  }
}

// Weight maps carry the light colour with the weight as alpha (1.7 limited to 255, nothing where a
// layer is out of range), a disabled layer takes no number, tiles 3 x 1 are 86, 86 and 84 wide, and
// the log lists them byte for byte.
TEST(AlphaMapExport, TiledWeightMapsLightMapAndLog) {
  TTempDir dir;
  THeightMapLayerList layers;
  MakeRampProject(layers);
  TBitmap32 texture, light;
  texture.SetSize(256, 256);
  light.SetSize(256, 256);
  light.Fill(MakeColour(100, 110, 120));
  TAlphaMapExportOptions o;
  o.Folder = dir.Path().string() + "/";
  o.BaseName = "ramp";
  o.TilesAcross = 3;
  ASSERT_TRUE(ExportAlphaMaps(layers, texture, &light, o));

  const std::string p = o.Folder + "ramp";
  for (const char* map : {"_Lightmap", "_BaseLayer", "_Weight_1", "_Weight_2"}) {
    EXPECT_EQ(Shell("identify -format '%w %z %A\\n' " + p + map + "_0_0.tga " + p + map + "_1_0.tga " + p + map +
                  "_2_0.tga"),
              "86 8 True\n86 8 True\n84 8 True\n")
        << map;
  }
  EXPECT_FALSE(std::filesystem::exists(p + "_Weight_3_0_0.tga"));
  // West (low) and east (high) of the first tile and the last.
  EXPECT_EQ(Pixels(p + "_Weight_1_0_0.tga", "5,40"), "86 256 32\n100 110 120 255\n");
  EXPECT_EQ(Pixels(p + "_Weight_2_0_0.tga", "5,40"), "86 256 32\n0 0 0 0\n");
  EXPECT_EQ(Pixels(p + "_Weight_1_2_0.tga", "80,40"), "84 256 32\n0 0 0 0\n");
  EXPECT_EQ(Pixels(p + "_Weight_2_2_0.tga", "80,40"), "84 256 32\n100 110 120 255\n");
  EXPECT_EQ(Shell("identify -format '%m %w %z' " + p + "_texture_1.bmp " + p + "_texture_2.bmp"), "BMP3 16 8BMP3 16 8");

  const std::vector<unsigned char> log = ReadFileBytes(p + ".txt");
  std::string expected;
  for (int k = 1; k <= 2; ++k) {
    const std::string n = p + "_Weight_" + std::to_string(k);
    expected += "Alpha map: \r\n" + n + "_0_0.tga  " + n + "_1_0.tga  " + n + "_2_0.tga  \r\n";
    expected += "Texture name: " + p + "_texture_" + std::to_string(k) + ".bmp\r\nTexture scale: 16\r\n\r\n\r\n";
  }
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);
}

// Without light colour every byte is the weight; without a light map there is no "_Lightmap"; with
// textures off the log names the layers' own files; with one tile the names have no tile suffix.
TEST(AlphaMapExport, PlainWeightsOneTileAndOwnFileNames) {
  TTempDir dir;
  TSmallExport e(dir.Path().string());
  THeightMapLayerList& layers = e.Layers;
  const TBitmap32& texture = e.Texture;
  TAlphaMapExportOptions& o = e.Options;
  o.UseLightColour = false;
  o.ExportTextures = false;
  // The bar only moves forward, through each map's rows, and ends full. It moves while the layer's
  // normal map is built (seconds on a big map), within the first of the three shares.
  struct TRecord : TProgress {
    std::vector<double> At;
    bool Step(int64_t count, int64_t maximum) override {
      At.push_back(maximum > 0 ? double(count) / double(maximum) : 1.0);
      return true;
    }
  } progress;
  ASSERT_TRUE(ExportAlphaMaps(layers, texture, nullptr, o, &progress));
  ASSERT_GT(progress.At.size(), 8u);  // 32 rows a map, a step every 8 rows, two maps
  EXPECT_TRUE(std::is_sorted(progress.At.begin(), progress.At.end()));
  EXPECT_DOUBLE_EQ(progress.At.back(), 1.0);
  EXPECT_GE(std::count_if(progress.At.begin(), progress.At.end(), [](double f) { return f > 0 && f < 1.0 / 3 - 1e-5; }),
            2);
  EXPECT_FALSE(std::filesystem::exists(o.Folder + "b_Lightmap.tga"));
  EXPECT_FALSE(std::filesystem::exists(o.Folder + "b_texture_1.bmp"));
  EXPECT_EQ(Pixels(o.Folder + "b_Weight_1.tga", "1,1 63,1"), "64 32 32\n255 255 255 255\n0 0 0 0\n");
  const std::vector<unsigned char> log = ReadFileBytes(o.Folder + "b.txt");
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "Alpha map: " + o.Folder + "b_Weight_1\r\nTexture name: Low.bmp\r\nTexture scale: 4\r\n\r\n\r\n" +
                "Alpha map: " + o.Folder + "b_Weight_2\r\nTexture name: High.bmp\r\nTexture scale: 4\r\n\r\n\r\n");

  // A folder that cannot be written: false.
  o.Folder = dir.File("missing") + "/";
  EXPECT_FALSE(ExportAlphaMaps(layers, texture, nullptr, o));
}

// Every file of the folder with its bytes (a folder as such).
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) {
      files[entry.path().filename().string()] = "a folder";
      continue;
    }
    const std::vector<unsigned char> bytes = ReadFileBytes(entry.path().string());
    files[entry.path().filename().string()] = std::string(bytes.begin(), bytes.end());
  }
  return files;
}

// The files of an export are put in place together: a second export over the first that fails at
// its last file (its name taken by a folder) leaves every file of the first byte for byte, the
// tiles and the log it had already made included, and no temporary is left.
TEST(AlphaMapExport, AFailedExportLeavesTheFilesOfTheEarlierOneAsTheyWere) {
  TTempDir dir;
  TSmallExport e(dir.Path().string());
  TAlphaMapExportOptions& o = e.Options;
  o.TilesAcross = 2;
  ASSERT_TRUE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, o));
  const std::vector<unsigned char> log = ReadFileBytes(o.Folder + "b.txt");
  const std::string logText(log.begin(), log.end());
  EXPECT_NE(logText.find("Texture name: " + o.Folder + "b_texture_2.bmp"), std::string::npos) << logText;

  // The last file the second export would write is taken by a folder.
  std::filesystem::remove(o.Folder + "b_texture_2.bmp");
  std::filesystem::create_directory(o.Folder + "b_texture_2.bmp");
  const auto before = FilesIn(dir.Path().string());
  e.Layers.GetLayer(0)->TextureLayers.GetLayer(0)->Weight = 0.5f;  // other weights, other bytes
  TFileNotWritten notWritten;
  EXPECT_FALSE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, o, nullptr, &notWritten));
  EXPECT_EQ(notWritten.Path, o.Folder + "b_texture_2.bmp");
  EXPECT_TRUE(FilesIn(dir.Path().string()) == before) << "an earlier file replaced, or a temporary left";

  // Without the folder in the way the same export replaces them all.
  std::filesystem::remove(o.Folder + "b_texture_2.bmp");
  ASSERT_TRUE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, o));
  const auto after = FilesIn(dir.Path().string());
  EXPECT_NE(after.at("b_Weight_1_0_0.tga"), before.at("b_Weight_1_0_0.tga"));
  EXPECT_EQ(after.size(), before.size());
}

// A stop at any step of the export (the progress window's Abort) changes no file of an earlier
// export, leaves no temporary, and names no file: nothing failed.
TEST(AlphaMapExport, AStopAtAnyStepLeavesTheEarlierFilesAsTheyWere) {
  TTempDir dir;
  TSmallExport e(dir.Path().string());
  e.Options.TilesAcross = 2;
  ASSERT_TRUE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options));
  const auto before = FilesIn(dir.Path().string());
  e.Layers.GetLayer(0)->TextureLayers.GetLayer(0)->Weight = 0.5f;  // other weights, other bytes
  // Answers false from step StopAt on.
  struct TStopAt : TProgress {
    int64_t Steps = 0, StopAt = 0;
    bool Step(int64_t, int64_t) override { return ++Steps < StopAt; }
  };
  // Stopped at its first step, its second, and so on, until a run goes through to its end (a long
  // flush repeats its step, so the count is not fixed).
  for (int64_t stopAt = 1; stopAt < 1000; ++stopAt) {
    SCOPED_TRACE(stopAt);
    TStopAt stop;
    stop.StopAt = stopAt;
    TFileNotWritten notWritten;
    if (ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options, &stop, &notWritten)) {
      EXPECT_GT(stopAt, 5) << "too few steps to stop at";
      EXPECT_FALSE(FilesIn(dir.Path().string()) == before) << "the whole run wrote nothing new";
      return;
    }
    EXPECT_EQ(notWritten.Path, "");
    EXPECT_TRUE(FilesIn(dir.Path().string()) == before) << "a file changed, or a temporary left";
  }
  ADD_FAILURE() << "no run went through";
}

// A failed export names the first file it could not write with the system's error, for the
// message; a written one names none.
TEST(AlphaMapExport, TheFirstFileNotWrittenIsNamed) {
  struct Case {
    const char* folder;  // under the test's folder
    bool makeFolder, writeLog;
    int32_t tilesAcross;
    const char* taken;  // a name in it that is taken by a folder, or null
    const char* named;  // the file named, or "" for none
    int error;
  } cases[] = {
      {"out", true, true, 1, nullptr, "", 0},
      {"missing", false, true, 1, nullptr, "b.txt", ENOENT},
      {"missing", false, false, 1, nullptr, "b_BaseLayer.tga", ENOENT},
      {"out", true, true, 2, "b_Weight_1_1_0.tga", "b_Weight_1_1_0.tga", EISDIR},
      {"out", true, true, 1, "b_texture_2.bmp", "b_texture_2.bmp", EISDIR},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    TSmallExport e(dir.File(c.folder));
    TAlphaMapExportOptions& o = e.Options;
    o.WriteLog = c.writeLog;
    o.TilesAcross = c.tilesAcross;
    if (c.makeFolder) std::filesystem::create_directory(o.Folder);
    if (c.taken) std::filesystem::create_directory(o.Folder + c.taken);
    TFileNotWritten notWritten;
    EXPECT_EQ(ExportAlphaMaps(e.Layers, e.Texture, nullptr, o, nullptr, &notWritten), *c.named == 0) << c.named;
    EXPECT_EQ(notWritten.Path, *c.named ? o.Folder + c.named : "") << c.named;
    EXPECT_EQ(notWritten.Error, c.error) << c.named;
  }
}

// The files an export says it will write, asked about before it starts, are the files it writes,
// tiled or not, with or without its pictures and log.
TEST(AlphaMapExport, TheListedFilesAreTheFilesWritten) {
  TBitmap32 light;
  light.SetSize(64, 32);
  for (const bool tiled : {false, true})
    for (const bool extras : {false, true}) {
      TTempDir dir;
      TSmallExport e(dir.Path().string());
      e.Options.TilesAcross = tiled ? 3 : 1;
      e.Options.TilesDown = tiled ? 2 : 1;
      e.Options.WriteLog = extras;
      e.Options.ExportTextures = extras;
      const TBitmap32* lightMap = extras ? &light : nullptr;
      std::vector<std::string> listed = AlphaMapFiles(e.Layers, e.Texture, lightMap, e.Options);
      ASSERT_TRUE(ExportAlphaMaps(e.Layers, e.Texture, lightMap, e.Options));
      std::vector<std::string> written;
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) written.push_back(entry.path().string());
      std::sort(listed.begin(), listed.end());
      std::sort(written.begin(), written.end());
      EXPECT_EQ(listed, written) << tiled << extras;
    }
}

// A log that cannot be written whole (the disk full, here a file size limit) leaves the one an
// earlier export wrote as it was, and nothing else of the export is written; no part-written file
// is left.
TEST(AlphaMapExport, ALogNotWrittenWholeKeepsTheEarlierOne) {
  TTempDir dir;
  TSmallExport e(dir.Path().string());
  // Weight maps small enough to pass the limit, the log (whole paths) too long for it.
  e.Texture.SetSize(2, 1);
  e.Options.ExportTextures = false;
  const std::string logFile = e.Options.Folder + "b.txt";
  std::ofstream(logFile, std::ios::binary) << "earlier log";
  TFileNotWritten notWritten;
  bool exported = true;
  {
    const TFileSizeLimit limit(100);
    exported = ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options, nullptr, &notWritten);
  }
  EXPECT_FALSE(exported);
  EXPECT_FALSE(std::filesystem::exists(e.Options.Folder + "b_Weight_1.tga"));
  const std::vector<unsigned char> log = ReadFileBytes(logFile);
  EXPECT_EQ(std::string(log.begin(), log.end()), "earlier log");
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().string().find("~lw"), std::string::npos) << entry.path();
}

// The export sets each exported texture layer's scale to the export's width, as its log says, but
// only once its files are in place: a failed or stopped export leaves the document as it was, and
// a name near the file system's limit (232 characters and the longest suffix) is exported.
TEST(AlphaMapExport, OnlyAnExportThatWroteItsFilesChangesTheLayersScales) {
  auto scales = [](const THeightMapLayerList& layers) {
    std::vector<float> all;
    const TTextureLayerList& list = layers.GetLayer(0)->TextureLayers;
    for (int32_t j = 0; j < list.Count(); ++j) all.push_back(list.GetLayer(j)->Scale);
    return all;
  };
  TTempDir dir;
  TSmallExport e(dir.Path().string());
  e.Options.BaseName = std::string(232, 'b');
  const std::vector<float> before = scales(e.Layers);
  ASSERT_EQ(before, (std::vector<float>{1, 1, 1}));

  const std::string last = e.Options.Folder + e.Options.BaseName + "_texture_2.bmp";
  std::filesystem::create_directory(last);
  TFileNotWritten notWritten;
  EXPECT_FALSE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options, nullptr, &notWritten));
  EXPECT_EQ(notWritten.Path, last);
  EXPECT_EQ(scales(e.Layers), before) << "a failed export";
  std::filesystem::remove(last);

  // Stopped as the files go to the disk, after every one was made.
  struct TStopAtDisk : TProgress {
    bool Step(int64_t count, int64_t maximum) override { return double(count) / double(maximum) < 0.96; }
  } stop;
  EXPECT_FALSE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options, &stop));
  EXPECT_EQ(scales(e.Layers), before) << "a stopped export";
  EXPECT_TRUE(FilesIn(dir.Path().string()).empty());

  // The ramp's pictures are 16 pixels wide, the export 64: four of them across; the disabled layer
  // keeps its own.
  ASSERT_TRUE(ExportAlphaMaps(e.Layers, e.Texture, nullptr, e.Options, nullptr, &notWritten));
  EXPECT_EQ(scales(e.Layers), (std::vector<float>{4, 1, 4}));
  EXPECT_TRUE(std::filesystem::exists(last));
  const std::vector<unsigned char> log = ReadFileBytes(e.Options.Folder + e.Options.BaseName + ".txt");
  EXPECT_NE(std::string(log.begin(), log.end()).find("Texture scale: 4"), std::string::npos);
}
