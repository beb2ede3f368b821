// Writes the paint settings the program ships with into the given file: a group of brushes (round
// soft, round hard and a few shapes) and a group of paint textures, seamless tiles coloured from
// the program's own noise generators. Every picture is computed here; nothing is taken from
// elsewhere. The program reads this file only while the user has no paint settings of their own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/image/Bitmap32.h"
#include "texture/NoiseToHeightmap.h"
#include "tools/paint/PaintToolSettings.h"

namespace {

constexpr int32_t BrushSide = 64;
constexpr int32_t TileSide = 128;

uint32_t Grey(float v) {
  const uint32_t g = uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  return g | g << 8 | g << 16 | 0xFF000000u;
}

// A brush picture from its coverage at (x, y) in -1..1 across the picture.
std::unique_ptr<TBitmap32> BrushPicture(const std::function<float(float, float)>& coverage) {
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(BrushSide, BrushSide);
  for (int32_t y = 0; y < BrushSide; ++y)
    for (int32_t x = 0; x < BrushSide; ++x) {
      const float u = (x + 0.5f) / BrushSide * 2 - 1, v = (y + 0.5f) / BrushSide * 2 - 1;
      image->SetPixelWord(x, y, Grey(coverage(u, v)));
    }
  return image;
}

// 1 inside the edge, 0 outside, a ramp of about one picture pixel between.
float Edge(float distanceInside) { return std::clamp(distanceInside * BrushSide * 0.5f + 0.5f, 0.0f, 1.0f); }

void AddBrush(TPaintBrushBitmapList& group, const char* name, const char* description,
              const std::function<float(float, float)>& coverage) {
  auto* brush = new TPaintBrushBitmap;
  brush->Name = name;
  brush->Description = description;
  brush->SetImage(BrushPicture(coverage));
  group.Add(brush);
}

TPaintBrushBitmapList* MakeBrushes() {
  auto* group = new TPaintBrushBitmapList;
  group->Name = "Basic brushes";
  group->Description = "Shipped with the program";
  AddBrush(*group, "Round soft", "Full in the middle, fading to nothing at the rim", [](float u, float v) {
    const float d = std::sqrt(u * u + v * v);
    const float t = std::clamp(1 - d, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  });
  AddBrush(*group, "Round hard", "Full to a crisp rim", [](float u, float v) { return Edge(0.95f - std::sqrt(u * u + v * v)); });
  AddBrush(*group, "Square", "Full to the picture's edges", [](float u, float v) {
    return Edge(0.95f - std::max(std::fabs(u), std::fabs(v)));
  });
  AddBrush(*group, "Diamond", "A square turned by 45 degrees", [](float u, float v) { return Edge(0.95f - (std::fabs(u) + std::fabs(v))); });
  // Soft dots of noise inside a soft round: paints a broken, natural edge.
  TNoiseToHeightmap noise;
  noise.Settings.NoiseType = ntPerlin;
  noise.Settings.Seed = 7;
  noise.Settings.Octaves = 3;
  noise.Settings.Persistence = 0.5f;
  noise.CreateGenerator();
  const TPerlinNoise* generator = noise.Generator();
  AddBrush(*group, "Splatter", "Broken dabs inside a soft round", [generator](float u, float v) {
    const float d = std::sqrt(u * u + v * v);
    const float round = std::clamp(1.2f - d * 1.2f, 0.0f, 1.0f);
    const float n = generator ? generator->Get2D(u * 4 + 10, v * 4 + 10) : 0.0f;
    return std::clamp((n + 0.1f) * 4, 0.0f, 1.0f) * round;
  });
  return group;
}

struct TTileRecipe {
  const char* Name;
  const char* Description;
  int8_t NoiseType;
  int32_t Seed;
  float Octaves;
  float Persistence;
  std::initializer_list<uint32_t> Stops;  // 0x00BBGGRR, spread evenly from low to high noise
};

// A seamless tile: the noise over one period, spread over the colour stops by its own range.
std::unique_ptr<TBitmap32> TilePicture(const TTileRecipe& recipe) {
  TNoiseToHeightmap noise;
  TTexCreateSettings& s = noise.Settings;
  s.NoiseType = recipe.NoiseType;
  s.Seed = float(recipe.Seed);
  s.Octaves = recipe.Octaves;
  s.Persistence = recipe.Persistence;
  s.Seamless = true;
  s.ScaleX = s.ScaleY = 4;
  s.ShiftX = s.ShiftY = 0;
  s.ColourMap.Clear();
  for (uint32_t stop : recipe.Stops) s.ColourMap.Add(stop);
  noise.CreateGenerator();
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(TileSide, TileSide);
  if (!noise.Generator()) return image;
  const TNoiseToHeightmap::TNoiseRect r = noise.NoiseRect();
  std::vector<float> field(size_t(TileSide) * TileSide);
  for (int32_t y = 0; y < TileSide; ++y)
    for (int32_t x = 0; x < TileSide; ++x)
      field[size_t(y) * TileSide + x] = noise.SampleCell(r, r.X0 + r.SX * x / TileSide, r.Y0 + r.SY * y / TileSide);
  const auto [low, high] = std::minmax_element(field.begin(), field.end());
  const float range = *high - *low;
  for (int32_t y = 0; y < TileSide; ++y)
    for (int32_t x = 0; x < TileSide; ++x) {
      const float t = range > 0 ? (field[size_t(y) * TileSide + x] - *low) / range : 0.0f;
      image->SetPixelWord(x, y, s.ColourMap.GetColour(t) | 0xFF000000u);
    }
  return image;
}

TPaintTextureList* MakeTextures() {
  auto* group = new TPaintTextureList;
  group->Name = "Basic textures";
  group->Description = "Shipped with the program";
  const TTileRecipe recipes[] = {
      {"Grass", "Green turf", ntPerlin, 11, 5, 0.55f, {0x1E5A2A, 0x2E7A3A, 0x3C8C46, 0x5AA050}},
      {"Rock", "Grey stone with darker cracks", ntRidgedMF, 23, 5, 0.5f, {0x3A3C40, 0x6E7074, 0x8C8E90, 0xA8A8A6}},
      {"Sand", "Pale sand", ntPerlin, 31, 4, 0.45f, {0x7AB0C8, 0x8CC0D8, 0x9ECCE0, 0xB0D8E8}},
      {"Earth", "Brown soil", ntTurbulence, 41, 4, 0.5f, {0x1E3048, 0x2C4462, 0x3C5878, 0x4A6A8A}},
      {"Snow", "White snow with blue shade", ntPerlin, 53, 3, 0.4f, {0xD8CCC4, 0xEAE2DC, 0xF6F2F0, 0xFFFFFF}},
  };
  for (const TTileRecipe& recipe : recipes) {
    auto* texture = new TPaintTexture;
    texture->Name = recipe.Name;
    texture->Description = recipe.Description;
    texture->SetImage(TilePicture(recipe));
    group->Add(texture);
  }
  return group;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <paint settings file>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path file = argv[1];
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  TPaintToolSettings settings;
  settings.BrushGroups.DeleteAll();
  settings.TextureGroups.DeleteAll();
  settings.BrushGroups.Add(MakeBrushes());
  settings.TextureGroups.Add(MakeTextures());
  if (!settings.SaveToFile(file.string().c_str())) {
    std::fprintf(stderr, "%s: could not write %s\n", argv[0], file.string().c_str());
    return 1;
  }
  return 0;
}
