#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/Random.h"
#include "texture/NoiseGenerators.h"

namespace {

const TNoiseParameters Defaults{2.5f, 0.25f, 4.0f, 0.0f, 0.4f};
const TNoiseParameters Terrain{2.0f, 0.55f, 4.5f, 0.4f, 2.0f};

}  // namespace

// The tables of seed 0, checked by hand: the generator's first draws are 38, 7719, 21238, ...;
// 38 mod 512 = 38 gives (38 - 256) / 256 = -0.8515625, and the 2-D gradient (-217, -10) / 256
// normalised is (-0.99894, -0.04603). The shuffle leaves 254 in slot 0.
TEST(NoiseTables, BuiltFromTheFifteenBitGenerator) {
  TPerlinNoise g(Defaults, 0);
  EXPECT_EQ(g.Seed(), 0);
  EXPECT_EQ(g.Gradients1()[0], -0.8515625f);
  EXPECT_NEAR(g.Gradients2()[0][0], -0.99894f, 1e-5);
  EXPECT_NEAR(g.Gradients2()[0][1], -0.04603f, 1e-5);
  EXPECT_EQ(g.Permutation()[0], 254);
  EXPECT_EQ(g.Permutation()[1], 63);

  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    int p = g.Permutation()[i];
    ASSERT_TRUE(p >= 0 && p < 256 && !seen[p]) << i;
    seen[p] = true;
    EXPECT_NEAR(std::hypot(g.Gradients2()[i][0], g.Gradients2()[i][1]), 1.0, 1e-6);
    const float* g3 = g.Gradients3()[i];
    EXPECT_NEAR(std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]), 1.0, 1e-6);
  }
  for (int i = 0; i < 258; ++i) {
    EXPECT_EQ(g.Permutation()[256 + i], g.Permutation()[i]);
    EXPECT_EQ(g.Gradients1()[256 + i], g.Gradients1()[i]);
    EXPECT_EQ(g.Gradients3()[256 + i][2], g.Gradients3()[i][2]);
  }
}

TEST(NoiseTables, SeedDecidesEverything) {
  TPerlinNoise a(Terrain, 77), b(Terrain, 77), c(Terrain, 78);
  int samePerm = 0, sameGrad = 0;
  for (int i = 0; i < 256; ++i) {
    samePerm += a.Permutation()[i] == c.Permutation()[i];
    sameGrad += a.Gradients2()[i][0] == c.Gradients2()[i][0] && a.Gradients2()[i][1] == c.Gradients2()[i][1];
  }
  EXPECT_LT(samePerm, 8);
  EXPECT_LT(sameGrad, 4);
  for (float x = -3.1f; x < 3; x += 0.37f) {
    EXPECT_EQ(a.Get2D(x, 1.3f * x), b.Get2D(x, 1.3f * x));
    EXPECT_NE(a.Get2D(x, 1.3f * x), c.Get2D(x, 1.3f * x));
  }
  // Changing the seed rebuilds the tables; setting the same one again keeps them.
  a.SetParameters(Terrain, 78);
  EXPECT_EQ(a.Get2D(0.4f, 0.9f), c.Get2D(0.4f, 0.9f));
}

TEST(NoiseOctave, ZeroOnEveryLatticePoint) {
  TPerlinNoise g(Defaults, 31337);
  const float points[] = {0, 1, -1, 7, 255, 256, -4096, -4097, -9000, 123456};
  for (float x : points)
    for (float y : points) {
      EXPECT_EQ(g.Noise1(x), 0.0f) << x;
      EXPECT_EQ(g.Noise2(x, y), 0.0f) << x << "," << y;
      EXPECT_EQ(g.Noise3(x, y, 3), 0.0f) << x << "," << y;
    }
  // Coordinates past the int32 range are whole numbers too, and not-a-number stays defined.
  for (float x : {3e9f, -3e9f, 1e14f, -1e30f, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(g.Noise2(x, 0.0f), 0.0f) << x;
  EXPECT_EQ(g.Noise1(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  // Half-way between two lattice points the fade is 1/2: (0.5 g[P0] - 0.5 g[P1]) / 2.
  TPerlinNoise zero(Defaults, 0);
  EXPECT_EQ(zero.Noise1(0.5f), 0.25f * (zero.Gradients1()[254] - zero.Gradients1()[63]));
}

// Values computed once from the formulas by a separate single-precision re-computation, with the
// first point of each set checked by hand against the tables above. The third point lies below
// -4096, where the fraction runs from -1 to 0.
TEST(NoiseGenerators, PinnedValues) {
  struct Case {
    int type, seed;
    TNoiseParameters k;
    float x, y, z;
    float v1, v2, v3;
  } cases[] = {
      {0, 0, Defaults, 0.3f, 0.7f, 0.2f, -0.21977593f, -0.00866333954f, -0.0295188911f},
      {0, 1234, Terrain, -5000.6f, 17.1f, -0.4f, 2.92245197f, -2.69807863f, 0.545050502f},
      {1, 0, Defaults, 12.25f, -3.5f, 7.75f, 0.121316962f, 0.183248729f, 0.115312912f},
      {1, 1234, Terrain, 0.3f, 0.7f, 0.2f, 0.241186649f, 0.236467496f, 1.2047739f},
      {2, 0, Defaults, -5000.6f, 17.1f, -0.4f, 1.40121865f, 2.38028574f, 1.07072175f},
      {2, 1234, Terrain, 12.25f, -3.5f, 7.75f, 0.0372009277f, 0.420774162f, 0.366982698f},
      {3, 0, Defaults, 12.25f, -3.5f, 7.75f, 0.0126035688f, 0.0284050684f, 0.0145356348f},
      {3, 1234, Terrain, 0.3f, 0.7f, 0.2f, 0.0474746861f, 0.0209781099f, 0.00683175633f},
      {4, 0, Defaults, 0.3f, 0.7f, 0.2f, -0.207447052f, -0.0983776525f, -0.0753211007f},
      {4, 1234, Terrain, -5000.6f, 17.1f, -0.4f, 2.99584103f, -2.70800829f, 0.523982108f},
  };
  for (const Case& c : cases) {
    auto g = NewNoiseGenerator(c.type, c.k, c.seed);
    ASSERT_TRUE(g);
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " seed " << c.seed);
    EXPECT_FLOAT_EQ(g->Get1D(c.x), c.v1);
    EXPECT_FLOAT_EQ(g->Get2D(c.x, c.y), c.v2);
    EXPECT_FLOAT_EQ(g->Get3D(c.x, c.y, c.z), c.v3);
  }
  EXPECT_FALSE(NewNoiseGenerator(5, Defaults, 0));
  EXPECT_FALSE(NewNoiseGenerator(-1, Defaults, 0));
}

TEST(NoiseGenerators, OctaveWeights) {
  const float p = 0.6f;
  struct Case {
    float octaves;
    std::vector<float> weights;
  } cases[] = {
      {4.5f, {1, p, p * p, p * p * p, p * p * p * p * 0.5f}},
      {4.0f, {1, p, p * p, p * p * p, 0}},
      {1.0f, {1, 0}},
      // Below 1 (and NaN) acts as 1, so the remainder step stays inside the table.
      {0.5f, {1, 0}},
      {-3.0f, {1, 0}},
      {std::numeric_limits<float>::quiet_NaN(), {1, 0}},
  };
  for (const Case& c : cases) {
    TMultiFractalNoise g({2, p, c.octaves, 0.2f, 1}, 5);
    ASSERT_EQ(g.Weights().size(), c.weights.size()) << c.octaves;
    for (size_t i = 0; i < c.weights.size(); ++i) EXPECT_FLOAT_EQ(g.Weights()[i], c.weights[i]) << c.octaves;
    EXPECT_TRUE(std::isfinite(g.Get2D(0.3f, 0.6f)));
  }
  TMultiFractalNoise big({2, p, 1e9f, 0, 1}, 5);
  EXPECT_EQ(big.Weights().size(), size_t(MaxOctaves) + 1);
  // Changing the parameters rebuilds the weights.
  big.SetParameters({2, 0.5f, 2.25f, 0, 1}, 5);
  ASSERT_EQ(big.Weights().size(), 3u);
  EXPECT_FLOAT_EQ(big.Weights()[2], 0.25f * 0.25f);
}

TEST(NoiseGenerators, PerlinSumsWholeOctavesAtDoublingScales) {
  TPerlinNoise a({2.5f, 0.5f, 4.5f, 0, 0}, 9), b({7.0f, 0.5f, 4.0f, 3, 3}, 9);
  for (float x = -2; x < 2; x += 0.29f) {
    float y = 0.7f * x + 0.1f;
    float expected = 0, amplitude = 1, s = 1;
    for (int i = 0; i < 4; ++i, amplitude *= 0.5f, s *= 2) expected += a.Noise2(x * s, y * s) * amplitude;
    EXPECT_EQ(a.Get2D(x, y), expected);
    EXPECT_EQ(b.Get2D(x, y), expected);
  }
}

TEST(NoiseGenerators, RidgedTakesTheAbsoluteValueOfTheFirstOctaveOnly) {
  TRidgedMFNoise two({2, 0.5f, 2, 0, 1.5f}, 3), flat({2, 0.5f, 6, 0, 0}, 3);
  int sawNegativeSecond = 0;
  for (float x = -3; x < 3; x += 0.23f) {
    float y = 1.1f - 0.4f * x;
    float n0 = two.Noise2(x, y), n1 = two.Noise2(2 * x, 2 * y);
    float weight = std::min(1.0f, std::max(0.0f, n0 * n0 * 1.5f));
    EXPECT_FLOAT_EQ(two.Get2D(x, y), n0 * n0 + n1 * n1 * weight * 0.5f);
    sawNegativeSecond += n1 < 0;
    // A ridge gain of 0 makes the second weight 0: no octave after the first.
    EXPECT_EQ(flat.Get2D(x, y), n0 * n0);
  }
  EXPECT_GT(sawNegativeSecond, 0);
}

// Bounds that follow from the formulas while every octave stays above -4096 (hence the small
// coordinates): one octave stays within 1/2, the
// root of 1/2 and the root of 3/4 in one, two and three dimensions.
TEST(NoiseGenerators, FractalSumsStayInTheirRanges) {
  const TNoiseParameters k{2.1f, 0.5f, 5.5f, 0.3f, 1.5f};
  const float bound2 = std::sqrt(0.5f), bound3 = std::sqrt(0.75f);
  float sumW = 0, sumWTail = 0, product2 = 1, product3 = 1;
  {
    TMultiFractalNoise w(k, 0);
    for (size_t i = 0; i < w.Weights().size(); ++i) {
      sumW += w.Weights()[i];
      if (i > 0) {
        sumWTail += w.Weights()[i];
        product2 *= 1 + (k.Offset + bound2) * w.Weights()[i];
        product3 *= 1 + (k.Offset + bound3) * w.Weights()[i];
      }
    }
  }
  struct Case {
    int type;
    float low2, high2, low3, high3;
  } cases[] = {
      {0, -bound2 * 1.96875f, bound2 * 1.96875f, -bound3 * 1.96875f, bound3 * 1.96875f},
      {1, -(k.Offset + bound2) * product2, (k.Offset + bound2) * product2, -(k.Offset + bound3) * product3,
       (k.Offset + bound3) * product3},
      {2, 0, bound2 * sumW, 0, bound3 * sumW},
      {3, 0, (k.Offset + bound2) * (k.Offset + bound2) * (1 + sumWTail), 0,
       (k.Offset + bound3) * (k.Offset + bound3) * (1 + sumWTail)},
      {4, -bound2 * sumW, bound2 * sumW, -bound3 * sumW, bound3 * sumW},
  };
  TRandom random(4242);
  auto coordinate = [&random]() { return static_cast<float>(random.Next()) / 32767.0f * 40.0f - 20.0f; };
  for (const Case& c : cases) {
    auto g = NewNoiseGenerator(c.type, k, 1000 + c.type);
    float lo2 = 1e9f, hi2 = -1e9f, lo3 = 1e9f, hi3 = -1e9f;
    for (int i = 0; i < 20000; ++i) {
      float x = coordinate(), y = coordinate(), z = coordinate();
      float v2 = g->Get2D(x, y), v3 = g->Get3D(x, y, z);
      lo2 = std::min(lo2, v2), hi2 = std::max(hi2, v2);
      lo3 = std::min(lo3, v3), hi3 = std::max(hi3, v3);
    }
    SCOPED_TRACE(c.type);
    const float e = 1e-5f;
    EXPECT_GE(lo2, c.low2 - e);
    EXPECT_LE(hi2, c.high2 + e);
    EXPECT_GE(lo3, c.low3 - e);
    EXPECT_LE(hi3, c.high3 + e);
    // Not a degenerate field: the samples spread over a fair part of the range.
    EXPECT_GT(hi2 - lo2, 0.1f);
    EXPECT_GT(hi3 - lo3, 0.1f);
  }
}
