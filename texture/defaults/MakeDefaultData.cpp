// Makes the data the program ships with, from its own noise generators, into the folder named on
// the command line: "textureSettings.tsf" (Texture Creator presets), "autoTerrainSettings.ats"
// (Auto Terrain presets) and "presetTextures.kpt" (texture presets whose tiled pictures are
// rendered from the Texture Creator presets). The program reads these when the user has no file
// of his own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "texture/HeightMapLayer.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/TexturePresets.h"

namespace {

constexpr int TileSize = 128;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A seamless noise texture setting with the given colour stops.
TTexCreateSettings Surface(const char* name, int noiseType, float scale, int seed, std::vector<uint32_t> stops,
                           float persistence = 0.5f, float octaves = 6) {
  TTexCreateSettings s;
  s.Name = TSimpleString(name);
  s.NoiseType = int8_t(noiseType);
  s.ScaleX = s.ScaleY = scale;
  s.Seed = float(seed);
  s.Seamless = true;
  s.Persistence = persistence;
  s.Octaves = octaves;
  s.Range = 10000;
  for (uint32_t c : stops) s.ColourMap.Add(c);
  s.Lighting = true;
  s.LightVector[0] = 0.5f;
  s.LightVector[1] = 0.7f;
  s.LightVector[2] = 0.5f;
  s.LightInfluence = 30;
  return s;
}

// The Texture Creator's presets; the texture presets' pictures are made from them too.
std::vector<TTexCreateSettings> Surfaces() {
  return {
      Surface("Grass", 0, 6, 11, {Rgb(58, 92, 34), Rgb(86, 128, 46), Rgb(120, 150, 60)}),
      Surface("Dry Grass", 0, 6, 12, {Rgb(120, 118, 58), Rgb(158, 148, 80), Rgb(186, 170, 104)}),
      Surface("Forest Floor", 2, 5, 13, {Rgb(40, 56, 26), Rgb(64, 78, 36), Rgb(92, 84, 50)}),
      Surface("Earth", 0, 5, 14, {Rgb(92, 70, 46), Rgb(124, 96, 64), Rgb(150, 122, 86)}),
      Surface("Rock", 3, 4, 15, {Rgb(88, 86, 82), Rgb(128, 124, 118), Rgb(166, 162, 154)}, 0.6f),
      Surface("Snow", 0, 3, 16, {Rgb(214, 220, 230), Rgb(236, 240, 246), Rgb(250, 252, 255)}, 0.4f),
      Surface("Sand", 0, 8, 17, {Rgb(196, 170, 118), Rgb(218, 194, 140), Rgb(234, 214, 166)}, 0.35f),
      Surface("Sandstone", 3, 4, 18, {Rgb(150, 84, 48), Rgb(184, 112, 66), Rgb(210, 146, 96)}, 0.6f),
      Surface("Wet Sand", 0, 8, 19, {Rgb(140, 124, 92), Rgb(164, 146, 108), Rgb(180, 162, 124)}, 0.35f),
  };
}

const TTexCreateSettings& SurfaceNamed(const std::vector<TTexCreateSettings>& all, const char* name) {
  for (const TTexCreateSettings& s : all)
    if (s.Name == TSimpleString(name)) return s;
  std::fprintf(stderr, "no surface %s\n", name);
  std::exit(1);
}

// The picture of a surface: its noise over a seamless square, coloured by its stops and shaded by
// its light as the Texture Creator does.
void Render(const TTexCreateSettings& settings, TBitmap32& picture) {
  TNoiseToHeightmap noise;
  noise.Settings = settings;
  noise.Settings.CombineMode = 0;
  TTerrainHeightMap field(TileSize, TileSize);
  noise.CreateGenerator();
  noise.Generate(field);
  field.RecalcMinMax();
  const float lo = float(field.Minimum), hi = float(field.Maximum), range = hi > lo ? hi - lo : 1;
  picture.SetSize(TileSize, TileSize);
  const float lx = settings.LightVector[0], ly = settings.LightVector[1], lz = settings.LightVector[2];
  const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  const float light = settings.LightInfluence * 0.01f;
  for (int y = 0; y < TileSize; ++y) {
    uint8_t* row = picture.GetRow(y);
    for (int x = 0; x < TileSize; ++x) {
      const float h = float(field.GetValue(x, y));
      uint32_t c = settings.ColourMap.GetColour((h - lo) / range);
      // Shading from the wrapped neighbours keeps the tile seamless.
      const float dx = float(field.GetValue((x + 1) % TileSize, y) - field.GetValue((x + TileSize - 1) % TileSize, y));
      const float dy = float(field.GetValue(x, (y + 1) % TileSize) - field.GetValue(x, (y + TileSize - 1) % TileSize));
      const float nx = -dx / range * 8, nz = -dy / range * 8, nl = std::sqrt(nx * nx + 1 + nz * nz);
      const float lambert = std::max(0.0f, (nx * lx + ly + nz * lz) / (nl * ll));
      const float f = (1 - light) + light * lambert * 1.2f;
      for (int k = 0; k < 3; ++k) {
        const int v = int(float((c >> (8 * k)) & 0xFF) * f);
        row[x * 4 + k] = uint8_t(std::clamp(v, 0, 255));
      }
      row[x * 4 + 3] = 0xFF;
    }
  }
}

struct TRule {
  const char* Name;
  const char* Surface;
  float AltMin, AltMax;
  float SlopeMin, SlopeMax;
};

THeightMapLayer* Preset(const char* name, const char* description, const std::vector<TRule>& rules,
                        const std::vector<TTexCreateSettings>& surfaces) {
  auto* layer = new THeightMapLayer();
  layer->Name = TSimpleString(name);
  layer->Description = TSimpleString(description);
  for (const TRule& r : rules) {
    auto* t = new TTextureLayer();
    t->Name = TSimpleString(r.Name);
    t->Embedded = true;
    TBitmap32 picture;
    Render(SurfaceNamed(surfaces, r.Surface), picture);
    t->SetTexture(picture);
    t->AltitudeOn = true;
    t->AltitudeMin = r.AltMin;
    t->AltitudeMax = r.AltMax;
    t->SlopeOn = true;
    t->SlopeMin = r.SlopeMin;
    t->SlopeMax = r.SlopeMax;
    t->AutoScaleOn = false;
    t->Scale = 16;
    layer->TextureLayers.AddSorted(t);
  }
  layer->Lighting = true;
  layer->LightDirection = TVector3d(0.5, 0.7, 0.5);
  layer->LightInfluence = 60;
  return layer;
}

// Altitudes are fractions of the highest point of the terrain, so the presets suit any heightmap;
// a flat new terrain is altitude 0 and slope 0, which every preset colours.
TTexturePresetsList TexturePresets(const std::vector<TTexCreateSettings>& s) {
  TTexturePresetsList list;
  auto* landscapes = new TTexturePresetCategory();
  landscapes->Name = TSimpleString("Landscapes");
  landscapes->Description = TSimpleString("Lit textures by altitude and slope");
  landscapes->Add(Preset("Grassland", "Meadows with dry grass on the heights and rock on steep slopes",
                         {{"Meadow", "Grass", -1, 0.6f, 0, 28},
                          {"Dry Grass", "Dry Grass", 0.5f, 1.01f, 0, 30},
                          {"Earth Bank", "Earth", -1, 1.01f, 22, 45},
                          {"Rock", "Rock", -1, 1.01f, 40, 90}},
                         s));
  landscapes->Add(Preset("Alpine", "Forest in the valleys, meadows, scree and snow on the peaks",
                         {{"Forest", "Forest Floor", -1, 0.35f, 0, 32},
                          {"Alpine Meadow", "Grass", 0.3f, 0.7f, 0, 30},
                          {"Scree", "Rock", -1, 1.01f, 28, 90},
                          {"Snow", "Snow", 0.65f, 1.01f, 0, 40}},
                         s));
  landscapes->Add(Preset("Desert", "Sand dunes over hard pans and sandstone cliffs",
                         {{"Hard Pan", "Earth", -1, 0.15f, 0, 20},
                          {"Sand", "Sand", 0.1f, 1.01f, 0, 22},
                          {"Sandstone", "Sandstone", -1, 1.01f, 18, 90}},
                         s));
  landscapes->Add(Preset("Coast", "Wet sand and beaches, grass inland and rocky cliffs",
                         {{"Wet Sand", "Wet Sand", -1, 0.04f, 0, 90},
                          {"Beach", "Sand", 0.02f, 0.12f, 0, 25},
                          {"Grass", "Grass", 0.1f, 1.01f, 0, 25},
                          {"Cliff", "Rock", 0.02f, 1.01f, 22, 90}},
                         s));
  list.Add(landscapes);
  return list;
}

TTexCreateSettings Terrain(const char* name, int noiseType, float scale, int seed, float range, float frequency,
                           float persistence, float octaves, float offset = 0, float ridge = 0.4f) {
  TTexCreateSettings t;
  t.Name = TSimpleString(name);
  t.NoiseType = int8_t(noiseType);
  t.ScaleX = t.ScaleY = scale;
  t.Seed = float(seed);
  t.Range = range;
  t.Frequency = frequency;
  t.Persistence = persistence;
  t.Octaves = octaves;
  t.Offset = offset;
  t.RidgeSize = ridge;
  t.Seamless = true;
  return t;
}

bool Save(TTexCreateSettingsList& list, const std::string& path) { return list.SaveToFile(TSimpleString(path.c_str())); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  const std::vector<TTexCreateSettings> surfaces = Surfaces();
  TTexCreateSettingsList creator;
  for (const TTexCreateSettings& s : surfaces) creator.AddSorted(new TTexCreateSettings(s));
  creator.Current = SurfaceNamed(surfaces, "Grass");

  TTexCreateSettingsList terrains;
  const TTexCreateSettings hills = Terrain("Rolling Hills", 0, 3, 101, 12000, 2.5f, 0.45f, 6);
  terrains.AddSorted(new TTexCreateSettings(hills));
  terrains.AddSorted(new TTexCreateSettings(Terrain("Mountains", 3, 2, 102, 24000, 2.2f, 0.5f, 7, 1, 2)));
  terrains.AddSorted(new TTexCreateSettings(Terrain("Highlands", 1, 2.5f, 103, 18000, 2.4f, 0.5f, 6, 0.7f)));
  terrains.AddSorted(new TTexCreateSettings(Terrain("Canyons", 2, 3, 104, 16000, 2.0f, 0.55f, 5)));
  terrains.AddSorted(new TTexCreateSettings(Terrain("Plains", 4, 2, 105, 5000, 2.5f, 0.35f, 4)));
  terrains.Current = hills;

  const TTexturePresetsList presets = TexturePresets(surfaces);

  bool ok = Save(creator, folder + "/textureSettings.tsf") && Save(terrains, folder + "/autoTerrainSettings.ats") &&
            presets.SaveToFile(TSimpleString((folder + "/presetTextures.kpt").c_str()));
  if (!ok) std::fprintf(stderr, "could not write the default data into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
