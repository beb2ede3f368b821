#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "tests/heightmap/HeightMapTestSupport.h"
#include "texture/NoiseGenerators.h"
#include "texture/NoiseToHeightmap.h"

namespace {

using TCells = std::vector<int32_t>;  // row by row

std::unique_ptr<TTileHeightMap> Map(int32_t w, int32_t h, const TCells& cells = {}) {
  auto map = std::make_unique<TTileHeightMap>(w, h);
  for (int32_t y = 0; y < h && !cells.empty(); ++y)
    for (int32_t x = 0; x < w; ++x) map->SetValue(x, y, cells[size_t(y) * w + x]);
  return map;
}

// Settings that sample the noise only on lattice points, where every octave of gradient noise is
// 0: a one-octave multifractal then gives exactly its offset at every cell of a w x h map, and
// the height stored before combining is offset x range.
void Lattice(TNoiseToHeightmap& g, int32_t w, int32_t h, float offset, float range) {
  TTexCreateSettings& s = g.Settings;
  s.NoiseType = ntMultiFractal;
  s.Octaves = 1;
  s.Offset = offset;
  s.Range = range;
  s.ScaleX = float(w);
  s.ScaleY = float(h);
  s.ShiftX = s.ShiftY = 0;
  s.Displacement = 0;
  s.Seamless = false;
  s.Invert = false;
}

class TRecordingProgress : public TProgress {
public:
  explicit TRecordingProgress(int64_t stopAt = -1) : FStopAt(stopAt) {}
  bool Step(int64_t count, int64_t maximum) override {
    Counts.push_back(count);
    Maximums.push_back(maximum);
    return count != FStopAt;
  }
  std::vector<int64_t> Counts, Maximums;

private:
  int64_t FStopAt;
};

}  // namespace

TEST(NoiseToHeightmap, StartsWithTheTerrainSettings) {
  SRand(5);
  TRandom expected(5);
  TNoiseToHeightmap g;
  const TTexCreateSettings& s = g.Settings;
  EXPECT_EQ(s.NoiseType, 1);
  EXPECT_TRUE(s.Seamless);
  EXPECT_EQ(s.Seed, float(expected.Next()));
  EXPECT_EQ(s.Range, 20000);
  EXPECT_EQ(s.CombineMode, 0);
  EXPECT_FLOAT_EQ(s.Persistence, 0.55f);
  EXPECT_EQ(s.Frequency, 2.0f);
  EXPECT_EQ(s.Octaves, 4.5f);
  EXPECT_FLOAT_EQ(s.Offset, 0.4f);
  EXPECT_EQ(s.RidgeSize, 2.0f);
  EXPECT_EQ(s.ScaleX, 1.5f);
  EXPECT_EQ(s.ScaleY, 1.5f);
  EXPECT_EQ(s.Displacement, 0.25f);
  EXPECT_EQ(s.ShiftX, 0);
  EXPECT_EQ(s.ShiftY, 0);
  // The fields the terrain settings leave alone keep the record's defaults.
  EXPECT_FALSE(s.Invert);
  EXPECT_FALSE(s.GainOn);
  EXPECT_FALSE(s.BiasOn);
  EXPECT_EQ(g.SourceMap(), nullptr);
  EXPECT_EQ(g.Generator(), nullptr);
}

TEST(NoiseToHeightmap, GeneratorFollowsTypeAndTruncatedSeed) {
  TNoiseToHeightmap g;
  struct Case {
    float seed;
    int32_t expected;
  };
  for (Case c : {Case{1234.9f, 1234}, Case{-7.9f, -7}, Case{std::nanf(""), 0}, Case{1e12f, INT32_MAX},
                 Case{-1e12f, INT32_MIN}}) {
    g.Settings.Seed = c.seed;
    g.CreateGenerator();
    ASSERT_NE(g.Generator(), nullptr);
    EXPECT_EQ(g.Generator()->Seed(), c.expected) << c.seed;
  }
  g.Settings.Seed = 1234.9f;
  for (int8_t type = 0; type < 5; ++type) {
    g.Settings.NoiseType = type;
    g.CreateGenerator();
    auto reference = NewNoiseGenerator(type, g.Settings.NoiseParameters(), 1234);
    ASSERT_NE(g.Generator(), nullptr);
    EXPECT_EQ(g.Generator()->Get2D(0.3f, 0.7f), reference->Get2D(0.3f, 0.7f)) << int(type);
  }
  // A type outside 0..4 leaves none, and a generation then refuses to touch the map.
  for (int8_t type : {int8_t(5), int8_t(-1)}) {
    g.Settings.NoiseType = type;
    g.CreateGenerator();
    EXPECT_EQ(g.Generator(), nullptr);
    auto map = Map(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(g.Generate(*map));
    EXPECT_EQ(Cells(*map), (TCells{1, 2, 3, 4, 5, 6}));
  }
}

TEST(NoiseToHeightmap, CurvesByHand) {
  EXPECT_FLOAT_EQ(TNoiseToHeightmap::Bias(0.25f, 0.25f), 0.0625f);  // exponent 2
  EXPECT_FLOAT_EQ(TNoiseToHeightmap::Bias(0.3f, 0.5f), 0.3f);       // exponent 1
  EXPECT_FLOAT_EQ(TNoiseToHeightmap::Gain(0.25f, 0.75f), 0.125f);   // (0.5)^2 / 2
  EXPECT_FLOAT_EQ(TNoiseToHeightmap::Gain(0.75f, 0.75f), 0.875f);   // 1 - (0.5)^2 / 2
  EXPECT_FLOAT_EQ(TNoiseToHeightmap::Gain(0.5f, 0.75f), 0.5f);
  EXPECT_EQ(TNoiseToHeightmap::Gain(-0.1f, 0.75f), 0);
  EXPECT_EQ(TNoiseToHeightmap::Gain(1.2f, 0.75f), 1);
}

// The stored height for each combine mode with the scaled noise value 3001 (and -3001 inverted):
// truncated toward zero, then clamped to -32767..32767; an unknown mode stores 0, and without a
// source every mode stores the noise. Seamless blending of a constant field gives the constant
// back, so the four weights sum to SX x SY.
TEST(NoiseToHeightmap, CombineModesOnExactCells) {
  const TCells source{1000, -1000, 30000, -30000};
  struct Case {
    int8_t mode;
    bool invert;
    TCells expected;
  };
  const Case cases[] = {
      {0, false, {3001, 3001, 3001, 3001}},
      {1, false, {4001, 2001, 32767, -26999}},
      {2, false, {-2001, -4001, 26999, -32767}},
      {3, false, {2000, 1000, 16500, -13499}},  // 2000.5, 1000.5, 16500.5, -13499.5
      {3, true, {-1000, -2000, 13499, -16500}},  // (1000 - 3001) / 2 = -1000.5 -> -1000
      {2, true, {4001, 2001, 32767, -26999}},
      {9, false, {0, 0, 0, 0}},
  };
  for (bool seamless : {false, true})
    for (const Case& c : cases) {
      auto src = Map(2, 2, source);
      auto map = Map(2, 2);
      TNoiseToHeightmap g;
      Lattice(g, 2, 2, 1.0f, 3001);
      g.Settings.Seamless = seamless;
      g.Settings.CombineMode = c.mode;
      g.Settings.Invert = c.invert;
      g.SetSourceMap(src.get());
      ASSERT_TRUE(g.Generate(*map));
      EXPECT_EQ(Cells(*map), c.expected) << int(c.mode) << c.invert << seamless;
      EXPECT_EQ(Cells(*src), source);

      g.SetSourceMap(nullptr);
      ASSERT_TRUE(g.Generate(*map));
      EXPECT_EQ(Cells(*map), TCells(4, c.invert ? -3001 : 3001)) << int(c.mode);
    }
}

TEST(NoiseToHeightmap, InvertRangeAndClamp) {
  struct Case {
    float offset, range;
    bool invert;
    int32_t expected;
  };
  for (Case c : {Case{0.25f, 20000, true, -5000}, Case{0.5f, 1e6f, false, 16384},  // range acts as 32768
                 Case{-1.0f, 40000, false, -32767}, Case{1.0f, 32768, false, 32767},
                 Case{1.0f, std::nanf(""), false, 0}, Case{1e30f, 32768, false, 32767}}) {
    auto map = Map(3, 1);
    TNoiseToHeightmap g;
    Lattice(g, 3, 1, c.offset, c.range);
    g.Settings.Invert = c.invert;
    ASSERT_TRUE(g.Generate(*map));
    EXPECT_EQ(Cells(*map), TCells(3, c.expected)) << c.offset << " " << c.range;
    EXPECT_EQ(map->Minimum, std::min(0, c.expected));
    EXPECT_EQ(map->Maximum, std::max(0, c.expected));
  }
}

// A source of another size is read at the cell each position falls on, and the source's tracked
// extremes are recomputed first.
TEST(NoiseToHeightmap, SourceOfAnotherSize) {
  auto pattern = [](int32_t x, int32_t y) { return x * 60 + y; };
  struct Case {
    int32_t sw, sh, w, h;
  };
  for (Case c : {Case{512, 512, 256, 256}, Case{4, 4, 2, 2}, Case{2, 3, 4, 6}, Case{5, 3, 3, 2}}) {
    auto src = Map(c.sw, c.sh);
    for (int32_t y = 0; y < c.sh; ++y)
      for (int32_t x = 0; x < c.sw; ++x) src->SetValue(x, y, pattern(x, y));
    src->Minimum = -9;
    src->Maximum = 9;
    auto map = Map(c.w, c.h);
    TNoiseToHeightmap g;
    Lattice(g, c.w, c.h, 0, 20000);  // the noise adds 0
    g.Settings.CombineMode = 1;
    g.SetSourceMap(src.get());
    ASSERT_TRUE(g.Generate(*map));
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        ASSERT_EQ(map->GetValue(x, y), pattern(x * c.sw / c.w, y * c.sh / c.h)) << c.sw << " " << x << "," << y;
    EXPECT_EQ(src->Minimum, 0);
    EXPECT_EQ(src->Maximum, pattern(c.sw - 1, c.sh - 1));
  }
  // The 512 -> 256 case reads every second cell in both directions.
  auto src = Map(512, 512);
  src->SetValue(6, 8, 77);
  src->SetValue(7, 8, 55);
  auto map = Map(256, 256);
  TNoiseToHeightmap g;
  Lattice(g, 256, 256, 0, 1);
  g.Settings.CombineMode = 1;
  g.SetSourceMap(src.get());
  ASSERT_TRUE(g.Generate(*map));
  EXPECT_EQ(map->GetValue(3, 4), 77);
  EXPECT_EQ(map->Maximum, 77);

  // The single-position form holds both cells inside their maps.
  TTileHeightMap small(2, 2);
  g.StoreHeightScaled(small, 1.0f, 0.999f, 5);
  EXPECT_EQ(small.GetValue(1, 1), src->GetValue(511, 511) + 5);
  g.StoreHeightScaled(small, 0.01f, 0.5f, 1);
  EXPECT_EQ(small.GetValue(0, 1), src->GetValue(5, 256) + 1);
}

// Gain then bias over the tracked range, by hand. Cells 0, 155, 710, 1000 (min 0, d 1000):
// bias 0.25 (exponent 2): t^2 x 1000 = 0, 24.025, 504.1, 1000.
// gain 0.75 (exponent 2): (2t)^2 / 2 x 1000 = 48.05 for 155; (1 - (2 x 0.29)^2 / 2) x 1000 = 831.8
// for 710. Both: 48 -> 0.048^2 x 1000 = 2.304; 831 -> 0.831^2 x 1000 = 690.561.
TEST(NoiseToHeightmap, GainAndBiasByHand) {
  const TCells heights{0, 155, 710, 1000};
  struct Case {
    bool gain;
    float gainValue;
    bool bias;
    float biasValue;
    TCells expected;
  };
  const Case cases[] = {
      {false, 0.5f, true, 0.25f, {0, 24, 504, 1000}},
      {true, 0.75f, false, 0.5f, {0, 48, 831, 1000}},
      {true, 0.75f, true, 0.25f, {0, 2, 690, 1000}},
      {false, 0.5f, false, 0.25f, heights},
  };
  for (const Case& c : cases) {
    auto src = Map(4, 1, heights);
    auto map = Map(4, 1);
    TNoiseToHeightmap g;
    Lattice(g, 4, 1, 0, 20000);
    g.Settings.CombineMode = 1;
    g.Settings.GainOn = c.gain;
    g.Settings.GainValue = c.gainValue;
    g.Settings.BiasOn = c.bias;
    g.Settings.BiasValue = c.biasValue;
    g.SetSourceMap(src.get());
    ASSERT_TRUE(g.Generate(*map));
    EXPECT_EQ(Cells(*map), c.expected) << c.gain << c.bias;
  }

  // 0.5 is the identity curve: each height comes back as trunc((h - min) / d x d + min).
  TCells ramp;
  for (int32_t h = -300; h <= 900; h += 7) ramp.push_back(h);
  auto src = Map(int32_t(ramp.size()), 1, ramp);
  auto map = Map(int32_t(ramp.size()), 1);
  TNoiseToHeightmap g;
  Lattice(g, int32_t(ramp.size()), 1, 0, 1);
  g.Settings.CombineMode = 1;
  g.Settings.BiasOn = true;
  g.Settings.BiasValue = 0.5f;
  g.SetSourceMap(src.get());
  ASSERT_TRUE(g.Generate(*map));
  const float min = -300.0f, d = float(map->Maximum) - min;
  for (size_t i = 0; i < ramp.size(); ++i)
    EXPECT_EQ(map->GetValue(int32_t(i), 0), int32_t((float(ramp[i]) - min) / d * d + min)) << ramp[i];
}

// Shaping reads the extremes the map held before the generation as well: cells that held
// -5000..8001 before and all 2800 after give t = 7800 / 13001 under the bias, 0.35994 x 13001 -
// 5000 = -320.36 -> -320. The tracked extremes stay where they were.
TEST(NoiseToHeightmap, ShapingUsesTheRangeHeldBefore) {
  auto map = Map(2, 2, {-5000, 8001, 0, 0});
  TNoiseToHeightmap g;
  Lattice(g, 2, 2, 1.0f, 2800);
  g.Settings.BiasOn = true;
  g.Settings.BiasValue = 0.25f;
  ASSERT_TRUE(g.Generate(*map));
  EXPECT_EQ(Cells(*map), TCells(4, -320));
  EXPECT_EQ(map->Minimum, -5000);
  EXPECT_EQ(map->Maximum, 8001);
}

// Equal range ends skip the curves; curve values at or beyond 0 and 1 (or not a number) are held
// to 0.0001..0.9999 (not a number to the identity), so every cell stays a height of the range.
TEST(NoiseToHeightmap, CurveEdgesStayDefined) {
  {
    auto map = Map(3, 2);
    TNoiseToHeightmap g;
    Lattice(g, 3, 2, 1.0f, 0);  // range 0: a flat result in a flat map, d = 0
    g.Settings.GainOn = g.Settings.BiasOn = true;
    g.Settings.GainValue = g.Settings.BiasValue = 0.25f;
    ASSERT_TRUE(g.Generate(*map));
    EXPECT_EQ(Cells(*map), TCells(6, 0));
  }
  auto shaped = [](bool gain, float value) {
    auto src = Map(4, 1, {0, 155, 710, 1000});
    auto map = Map(4, 1);
    TNoiseToHeightmap g;
    Lattice(g, 4, 1, 0, 1);
    g.Settings.CombineMode = 1;
    (gain ? g.Settings.GainOn : g.Settings.BiasOn) = true;
    (gain ? g.Settings.GainValue : g.Settings.BiasValue) = value;
    g.SetSourceMap(src.get());
    EXPECT_TRUE(g.Generate(*map));
    return Cells(*map);
  };
  for (bool gain : {false, true}) {
    const TCells low = shaped(gain, 0.0001f), high = shaped(gain, 0.9999f), identity = shaped(gain, 0.5f);
    for (int32_t c : low) EXPECT_TRUE(c >= 0 && c <= 1000);
    for (int32_t c : high) EXPECT_TRUE(c >= 0 && c <= 1000);
    EXPECT_EQ(shaped(gain, 0), low) << gain;
    EXPECT_EQ(shaped(gain, -3), low) << gain;
    EXPECT_EQ(shaped(gain, 1), high) << gain;
    EXPECT_EQ(shaped(gain, 7), high) << gain;
    EXPECT_EQ(shaped(gain, std::nanf("")), identity) << gain;
  }
}

// Every cell of a seamless, displaced, inverted generation with real noise, worked out here
// straight from the generator: columns outer with x and y stepped by adding, the four shifted
// samples each displaced along both coordinates by the same amount.
TEST(NoiseToHeightmap, SeamlessDisplacedCellsFromTheGenerator) {
  const int32_t w = 5, h = 3;
  TNoiseToHeightmap g;
  TTexCreateSettings& s = g.Settings;
  s.Seed = 1234.9f;
  s.ShiftX = 2;
  s.ShiftY = -1;
  s.Invert = true;
  s.Range = 9000;
  auto map = Map(w, h);
  ASSERT_TRUE(g.Generate(*map));

  TMultiFractalNoise noise(TNoiseParameters{2.0f, 0.55f, 4.5f, 0.4f, 2.0f}, 1234);
  auto S = [&](float a, float b) {
    float d = noise.Get2D(a, b) * 0.25f;
    return noise.Get2D(a + d, b + d);
  };
  const float SX = 1.5f, SY = 1.5f, X0 = 3.0f, Y0 = -1.5f;
  float x = X0;
  int32_t nonZero = 0;
  for (int32_t i = 0; i < w; ++i, x += SX / w) {
    float y = Y0;
    for (int32_t j = 0; j < h; ++j, y += SY / h) {
      float v = (S(x, y) * (X0 + SX - x) * (Y0 + SY - y) + S(x - SX, y) * (x - X0) * (Y0 + SY - y) +
                 S(x - SX, y - SY) * (x - X0) * (y - Y0) + S(x, y - SY) * (X0 + SX - x) * (y - Y0)) /
                (SX * SY);
      int32_t expected = HeightFromFloat(-v * 9000);
      EXPECT_EQ(map->GetValue(i, j), expected) << i << "," << j;
      nonZero += expected != 0;
    }
  }
  EXPECT_GT(nonZero, 10);

  // The blend at the far side of the rectangle equals the blend at its near side, along x and
  // along y, so the map tiles with itself.
  const TNoiseToHeightmap::TNoiseRect r = g.NoiseRect();
  EXPECT_EQ(r.X0, X0);
  EXPECT_EQ(r.Y0, Y0);
  for (float t = 0; t < 1.0f; t += 0.125f) {
    EXPECT_FLOAT_EQ(g.SampleCell(r, X0 + SX, Y0 + t * SY), g.SampleCell(r, X0, Y0 + t * SY)) << t;
    EXPECT_FLOAT_EQ(g.SampleCell(r, X0 + t * SX, Y0 + SY), g.SampleCell(r, X0 + t * SX, Y0)) << t;
  }
}

// A rectangle of noise space without width or height divides by nothing: an axis of no size has
// one column of noise, and the other axis still blends.
TEST(NoiseToHeightmap, ZeroSizeRectangles) {
  for (bool seamless : {false, true}) {
    TNoiseToHeightmap g;
    g.Settings.Seed = 77;
    g.Settings.Seamless = seamless;
    g.Settings.ShiftX = 3;
    g.Settings.ScaleX = 0;  // X0 = 0
    auto map = Map(4, 3);
    ASSERT_TRUE(g.Generate(*map));
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 1; x < 4; ++x) EXPECT_EQ(map->GetValue(x, y), map->GetValue(0, y)) << x << "," << y;
    EXPECT_NE(map->GetValue(0, 0), map->GetValue(0, 1));

    g.Settings.ScaleY = 0;
    ASSERT_TRUE(g.Generate(*map));
    TMultiFractalNoise noise(g.Settings.NoiseParameters(), 77);
    float d = noise.Get2D(0, 0) * 0.25f;
    const int32_t expected = HeightFromFloat(noise.Get2D(d, d) * 20000);
    EXPECT_NE(expected, 0);
    EXPECT_EQ(Cells(*map), TCells(12, expected)) << seamless;
  }
}

TEST(NoiseToHeightmap, NonFiniteRectangleLeavesTheMap) {
  const TCells before{1, -2, 3, -4, 5, -6};
  for (int field = 0; field < 5; ++field) {
    TNoiseToHeightmap g;
    float* target[] = {&g.Settings.ScaleX, &g.Settings.ScaleY, &g.Settings.ShiftX, &g.Settings.ShiftY,
                       &g.Settings.Displacement};
    *target[field] = field % 2 ? std::numeric_limits<float>::infinity() : std::nanf("");
    auto map = Map(3, 2, before);
    EXPECT_FALSE(g.Generate(*map)) << field;
    EXPECT_EQ(Cells(*map), before);
  }
  // Finite factors whose product overflows are refused as well.
  TNoiseToHeightmap g;
  g.Settings.ShiftX = 1e30f;
  g.Settings.ScaleX = 1e30f;
  auto map = Map(3, 2, before);
  EXPECT_FALSE(g.Generate(*map));
  EXPECT_EQ(Cells(*map), before);
}

// Progress comes after each column as columns done of the width; an abort leaves the map, its
// cells and its tracked extremes exactly as they were.
TEST(NoiseToHeightmap, ProgressAndAbort) {
  const TCells before{10, 20, 30, 40, 50, -60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
  TNoiseToHeightmap g;
  g.Settings.Seed = 3;
  {
    auto map = Map(5, 3, before);
    TRecordingProgress progress;
    ASSERT_TRUE(g.Generate(*map, &progress));
    EXPECT_EQ(progress.Counts, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.Maximums, std::vector<int64_t>(5, 5));
    auto plain = Map(5, 3, before);
    ASSERT_TRUE(g.Generate(*plain));
    EXPECT_EQ(Cells(*map), Cells(*plain));
    EXPECT_NE(Cells(*map), before);
  }
  for (int64_t stopAt : {1, 3, 5}) {
    auto map = Map(5, 3, before);
    map->Minimum = -999;  // extremes that no cell holds stay as they are too
    map->Maximum = 999;
    TRecordingProgress progress(stopAt);
    EXPECT_FALSE(g.Generate(*map, &progress));
    EXPECT_EQ(int64_t(progress.Counts.size()), stopAt);
    EXPECT_EQ(Cells(*map), before);
    EXPECT_EQ(map->Minimum, -999);
    EXPECT_EQ(map->Maximum, 999);
  }
  // A map of no cells is done at once, with no step.
  TTileHeightMap empty;
  TRecordingProgress progress;
  EXPECT_TRUE(g.Generate(empty, &progress));
  EXPECT_TRUE(progress.Counts.empty());
}
