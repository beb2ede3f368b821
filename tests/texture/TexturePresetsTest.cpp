#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/PresetPreview.h"
#include "texture/TextureLayer.h"
#include "texture/TexturePresets.h"

namespace {

THeightMapLayer* PresetLayer(const char* name, uint32_t colour, bool lighting) {
  auto* layer = new THeightMapLayer;
  layer->Name = name;
  TTileHeightMap mask(4, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) mask.SetValue(x, y, x * 10 + y);
  mask.FillBorder();
  mask.RecalcMinMax();
  layer->SetMask(mask);
  auto* t = new TTextureLayer;
  t->Name = (std::string(name) + " rock").c_str();
  TBitmap32 picture;
  picture.SetSize(8, 8);
  picture.Fill(colour);
  t->SetTexture(picture);
  layer->TextureLayers.AddSorted(t);
  layer->Lighting = lighting;
  layer->Shadows = lighting;
  layer->LightInfluence = 70;
  return layer;
}

void Fill(TTexturePresetsList& list) {
  auto* rocks = new TTexturePresetCategory;
  rocks->Name = "Rocks";
  rocks->Description = "grey and brown";
  rocks->Add(PresetLayer("Granite", 0xFF808080u, true));
  rocks->Add(PresetLayer("Sandstone", 0xFF2060A0u, false));
  list.Add(rocks);
  auto* empty = new TTexturePresetCategory;
  list.Add(empty);
}

std::string Python(const std::string& args, const TTempDir& dir) {
  const std::string out = dir.File("python.txt");
  if (RunCommand("python3 " + TestSourceDir() + "/texture/texture_presets_check.py " + args + " > " + out) != 0)
    return "failed";
  const std::vector<unsigned char> text = ReadFileBytes(out);
  return std::string(text.begin(), text.end());
}

std::string Names(const TTexturePresetsList& list) {
  std::string names;
  for (int32_t i = 0; i < list.Count(); ++i) names += std::string(list[i]->Name.c_str()) + ";";
  return names;
}

}  // namespace

TEST(TexturePresets, NewCategoriesAreNamedUniquelyAndCopiedDeeply) {
  TTexturePresetsList list;
  list.Add(new TTexturePresetCategory);
  list.Add(new TTexturePresetCategory);
  EXPECT_EQ(Names(list), "Preset Category;Preset Category_1;");
  EXPECT_FALSE(list.Modified);

  Fill(list);
  list.Modified = true;
  TTexturePresetsList copy(list);
  EXPECT_TRUE(copy.Modified);
  EXPECT_EQ(Names(copy), Names(list));
  TTexturePresetCategory* rocks = copy.FindByName("Rocks");
  ASSERT_NE(rocks, nullptr);
  ASSERT_NE(rocks, list.FindByName("Rocks"));
  ASSERT_EQ(rocks->Count(), 2);
  EXPECT_NE(rocks->GetLayer(0), list.FindByName("Rocks")->GetLayer(0));
  EXPECT_EQ(rocks->Description, TSimpleString("grey and brown"));
  EXPECT_EQ(rocks->GetLayer(0)->TextureLayers.GetLayer(0)->Texture->PixelWord(3, 3), 0xFF808080u);
}

// An applied preset brings its texture layers and lighting, nothing of its mask, name or scales.
TEST(TexturePresets, ApplyingAPresetCopiesTextureLayersAndLightingOnly) {
  TTexturePresetsList list;
  Fill(list);
  const THeightMapLayer* preset = list.FindByName("Rocks")->GetLayer(0);
  THeightMapLayer target;
  target.Name = "Mine";
  target.TileSize = 123;
  target.CopyTextureSettings(*preset);
  EXPECT_EQ(target.Name, TSimpleString("Mine"));
  EXPECT_EQ(target.TileSize, 123);
  EXPECT_FALSE(target.Mask);
  EXPECT_TRUE(target.Lighting);
  EXPECT_TRUE(target.Shadows);
  EXPECT_EQ(target.LightInfluence, 70);
  ASSERT_EQ(target.TextureLayers.Count(), 1);
  EXPECT_EQ(target.TextureLayers.GetLayer(0)->Name, TSimpleString("Granite rock"));
  EXPECT_NE(target.TextureLayers.GetLayer(0), preset->TextureLayers.GetLayer(0));
}

TEST(TexturePresets, FileRoundTripsAndReadsIndependently) {
  TTempDir dir;
  TTexturePresetsList list;
  Fill(list);
  list.Modified = true;
  const std::string path = dir.File("presetTextures.kpt");
  ASSERT_TRUE(list.SaveToFile(path.c_str()));
  EXPECT_EQ(Python("check " + path, dir),
            "category Rocks desc grey and brown layers 2\n"
            "layer Granite tile 4000 scale 0.04 water 100 mask 4x4 textures 1 paint - desc -\n"
            "  Granite rock|none|1,1|8x8|1,0,1,0,1|1,0,90,0,1|1,1,1,0|-|0,135,225,0,1|0,000000\n"
            "layer Sandstone tile 4000 scale 0.04 water 100 mask 4x4 textures 1 paint - desc -\n"
            "  Sandstone rock|none|1,1|8x8|1,0,1,0,1|1,0,90,0,1|1,1,1,0|-|0,135,225,0,1|0,000000\n"
            "category Preset Category desc - layers 0\n");

  TTexturePresetsList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_FALSE(loaded.Modified);
  EXPECT_EQ(Names(loaded), Names(list));
  const THeightMapLayer* granite = loaded.FindByName("Rocks")->GetLayer(0);
  EXPECT_EQ(granite->Name, TSimpleString("Granite"));
  EXPECT_TRUE(granite->Lighting);
  EXPECT_EQ(granite->TextureLayers.GetLayer(0)->Texture->PixelWord(0, 0), 0xFF808080u);

  // Stored as JPEG after SetJPEG; reading the file back clears the flags again.
  list.SetJPEG(true);
  ASSERT_TRUE(list.SaveToFile(path.c_str()));
  const std::string dump = Python("check " + path, dir);
  EXPECT_NE(dump.find("Granite rock|none|1,1|jpeg:"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Sandstone rock|none|1,1|jpeg:"), std::string::npos) << dump;
  TTexturePresetsList again;
  ASSERT_TRUE(again.LoadFromFile(path.c_str()));
  ASSERT_TRUE(again.SaveToFile(dir.File("again.kpt").c_str()));
  EXPECT_EQ(Python("check " + dir.File("again.kpt"), dir).find("jpeg:"), std::string::npos);
}

TEST(TexturePresets, CategoriesNamedAlikeInAFileKeepBoth) {
  TTempDir dir;
  const std::string path = dir.File("presetTextures.kpt");
  ASSERT_EQ(Python("write " + path, dir), "");
  TTexturePresetsList list;
  list.Add(new TTexturePresetCategory);
  ASSERT_TRUE(list.LoadFromFile(path.c_str()));
  EXPECT_EQ(Names(list), "Preset Category;Rocky;Rocky_1;");
  EXPECT_EQ(list[2]->Description, TSimpleString("second"));
  EXPECT_EQ(list[2]->GetLayer(0)->Name, TSimpleString("Snow"));
}

// Every prefix of a valid file fails and adds nothing, unless it still holds the whole body; a damaged
// container, a newer record and a body cut short inside a category add nothing either.
TEST(TexturePresets, BadFilesLeaveTheListAsItWas) {
  TTempDir dir;
  TTexturePresetsList good;
  Fill(good);
  const std::string valid = dir.File("valid.kpt");
  ASSERT_TRUE(good.SaveToFile(valid.c_str()));
  const std::vector<unsigned char> bytes = ReadFileBytes(valid);
  const std::string path = dir.File("cut.kpt");
  auto load = [&](const std::vector<unsigned char>& content) {
    WriteFileBytes(path, content);
    TTexturePresetsList list;
    list.Add(new TTexturePresetCategory);
    const bool loaded = list.LoadFromFile(path.c_str());
    EXPECT_EQ(list.Count(), loaded ? 1 + good.Count() : 1);
    return loaded;
  };
  for (size_t n = 0; n < bytes.size(); ++n) {
    const bool loaded = load(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_TRUE(!loaded || n + 6 >= bytes.size()) << "prefix " << n;
  }
  std::vector<unsigned char> damaged = bytes;
  damaged[0] = 'X';
  EXPECT_FALSE(load(damaged)) << "name";
  damaged = bytes;
  damaged[52] ^= 1;
  EXPECT_FALSE(load(damaged)) << "crc";

  TSimpleByteArray body;
  {
    TOMemStream out(body);
    good.Write(out);
  }
  auto loadBody = [&](int32_t size, int32_t lastVersion) {
    TDataFileHeader header{TSimpleString(TTexturePresetsList::FileName)};
    EXPECT_TRUE(SaveCompressedFile(path.c_str(), header, [&](TOStreamBase& s) {
      s.WriteData(body.Data, size);
      if (lastVersion >= 0) s << lastVersion;
    }));
    TTexturePresetsList list;
    const bool loaded = list.LoadFromFile(path.c_str());
    EXPECT_EQ(list.Count(), loaded ? good.Count() : 0);
    return loaded;
  };
  EXPECT_TRUE(loadBody(body.Size, -1));
  EXPECT_FALSE(loadBody(body.Size - 4, 1)) << "newer list record";
  for (int32_t n = 0; n < body.Size; n += 7) EXPECT_FALSE(loadBody(n, -1)) << "body " << n;
}

namespace {

// The grounds the preset previews are tested on, at a side of `size` cells, 4 km across: smooth
// hills (down to 130 m across), and automatic terrain's rough multifractal.
struct TPreviewGroundCase {
  const char* name;
  std::function<void(TTerrainHeightMap&)> fill;
};
TPreviewGroundCase SmoothHills(int32_t size) {
  return {"smooth hills", [size](TTerrainHeightMap& map) {
            // Each wave is a product of a sine across and a sine down: tabled once per column and row.
            const double pi = std::acos(-1.0);
            const std::pair<double, double> waves[] = {{2.0, 9000.0}, {5.0, 3500.0}, {13.0, 1300.0}, {31.0, 500.0}};
            std::vector<std::vector<double>> across, down;
            for (const auto& [cycles, amplitude] : waves) {
              std::vector<double>& a = across.emplace_back(size_t(size));
              std::vector<double>& d = down.emplace_back(size_t(size));
              for (int32_t i = 0; i < size; ++i) {
                const double t = double(i) / (size - 1);
                a[size_t(i)] = amplitude * std::sin(2 * pi * cycles * t + cycles);
                d[size_t(i)] = std::sin(2 * pi * cycles * t + 2 * cycles);
              }
            }
            for (int32_t y = 0; y < size; ++y)
              for (int32_t x = 0; x < size; ++x) {
                double h = 0;
                for (size_t k = 0; k < across.size(); ++k) h += across[k][size_t(x)] * down[k][size_t(y)];
                map.SetValue(x, y, int16_t(std::lround(h)));
              }
          }};
}
std::vector<TPreviewGroundCase> PreviewGroundCases(int32_t size) {
  return {
      SmoothHills(size),
      {"automatic terrain",
       [](TTerrainHeightMap& map) {
         TNoiseToHeightmap noise;  // automatic terrain's own settings
         noise.Settings.Seed = 7;
         noise.CreateGenerator();
         ASSERT_TRUE(noise.Generate(map));
       }},
  };
}
std::unique_ptr<TTerrainHeightMap> PreviewGroundMap(const TPreviewGroundCase& c, int32_t size) {
  auto map = std::make_unique<TTerrainHeightMap>(size, size);
  c.fill(*map);
  map->FillBorder();
  map->RecalcMinMax();
  map->WorldWidth = 4000;
  map->HeightScale = 0.02f;
  return map;
}
// The share, in percent, of the sorted slopes steeper than `slope` degrees.
double ShareAbove(const std::vector<float>& sorted, float slope) {
  return 100.0 * double(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), slope)) / double(sorted.size());
}
// The slopes of a normal map's cells, as the texture build samples them, sorted.
std::vector<float> SortedSlopes(const TNormalMap& normals, int32_t width, int32_t height) {
  std::vector<float> all;
  all.reserve(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) all.push_back(normals.GetCell(x, y).Slope);
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace

// The preset editor draws its output over the map brought down to its 256-pixel picture
// (TPresetPreviewGround), with each pixel's slope taken from the whole map's cells at its place, so
// the slopes its layers are chosen by are the map's own. On a 4097 map 4 km across, of smooth hills
// down to 130 m across, and on automatic terrain's rough multifractal one, the share of the
// preset's ground steeper than each 5 degrees is the whole map's within 1.5 points (a 256 x 256
// sample of it): a slope taken from the brought-down heights runs smoother, 5 points fewer above 30
// degrees on the rough map.
TEST(PresetPreviewGround, ItsSlopesAgreeWithTheWholeMaps) {
  constexpr int32_t kSize = 4097;
  for (const TPreviewGroundCase& c : PreviewGroundCases(kSize)) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TTerrainHeightMap> whole = PreviewGroundMap(c, kSize);
    const TTerrainHeightMap& map = *whole;
    const TPresetPreviewGround ground(map, 256, 0);  // the preset editor's output size
    ASSERT_EQ(ground.Ground().GetWidth(), 256);
    // The preset draws with the normals the ground lends it.
    THeightMapLayer preset;
    ground.Lend(preset);
    preset.BuildNormalMap();
    ASSERT_NE(preset.NormalMap, nullptr);

    const std::vector<float> all = SortedSlopes(TNormalMap(map, map.HeightScale, map.WorldWidth), kSize, kSize);
    const std::vector<float> shown = SortedSlopes(*preset.NormalMap, 256, 256);
    ASSERT_GT(all.back(), 30.0f) << "a map with steep ground";
    EXPECT_NEAR(shown.front(), all.front(), 1.0f);
    for (float slope = 5; slope < all.back(); slope += 5)
      EXPECT_NEAR(ShareAbove(shown, slope), ShareAbove(all, slope), 1.5) << "share above " << slope << " degrees";
  }
}

// The preset editor's picture itself, on a 2049 map of the smooth hills: a preset of a gentle and
// a steep layer split at a slope paints each class on the share of the picture that the whole
// map's cells of that class take, within half a point (0.14 seen), for splits every 10 degrees up
// to the map's steepest. Slopes taken from the brought-down heights would miss by up to 3 points.
TEST(PresetPreviewGround, ThePicturesSlopeClassesAreTheWholeMaps) {
  constexpr int32_t kSize = 2049, kPicture = 256;  // the preset editor's output size
  auto layer = [](const char* name, float slopeMin, float slopeMax, uint32_t colour) {
    auto* l = new TTextureLayer;
    l->Name = name;
    l->AltitudeOn = false;
    l->SlopeMin = slopeMin;
    l->SlopeMax = slopeMax;
    TBitmap32 picture;
    picture.SetSize(4, 4);
    picture.Fill(colour);
    l->SetTexture(picture);
    return l;
  };
  const std::unique_ptr<TTerrainHeightMap> map = PreviewGroundMap(SmoothHills(kSize), kSize);
  const TPresetPreviewGround ground(*map, kPicture, 0);
  ASSERT_EQ(ground.PictureWidth(), kPicture);
  const std::vector<float> all = SortedSlopes(TNormalMap(*map, map->HeightScale, map->WorldWidth), kSize, kSize);
  ASSERT_GT(all.back(), 30.0f) << "a map with steep ground";
  // The steep layer alone paints every pixel: its colour as the picture holds it.
  TDibBitmap picture;
  THeightMapLayer steepOnly;
  steepOnly.TextureLayers.AddSorted(layer("Steep", 0, 90, 0xFFFF0000u));
  ground.Render(steepOnly, picture);
  const uint8_t* steepPixel = picture.ScanLine(kPicture / 2) + 3 * (kPicture / 2);
  const bool steepInFirstByte = steepPixel[0] > steepPixel[2];
  ASSERT_NE(steepPixel[0] > 128, steepPixel[2] > 128) << "blue, red or the other way";
  for (float split = 10; split < all.back(); split += 10) {
    THeightMapLayer preset;
    preset.TextureLayers.AddSorted(layer("Gentle", 0, split, 0xFF0000FFu));
    preset.TextureLayers.AddSorted(layer("Steep", split, 90, 0xFFFF0000u));
    ground.Render(preset, picture);
    int64_t steep = 0;
    for (int32_t y = 0; y < kPicture; ++y)
      for (int32_t x = 0; x < kPicture; ++x) {
        const uint8_t* p = picture.ScanLine(y) + 3 * x;
        steep += ((p[0] > p[2]) == steepInFirstByte) ? 1 : 0;
      }
    const double shown = 100.0 * double(steep) / double(kPicture * kPicture);
    EXPECT_NEAR(shown, ShareAbove(all, split), 0.5) << "steeper than " << split << " degrees";
  }
}
