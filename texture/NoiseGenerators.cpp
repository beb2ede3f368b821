#include "texture/NoiseGenerators.h"

#include <cmath>
#include <utility>

#include "foundation/Random.h"

const char* const NoiseTypeCaptions[NoiseTypeCount] = {"Smooth (Perlin)", "Multi Fractal", "Turbulence",
                                                       "Ridged MF", "Fractal Sum"};

// ---- tables ---------------------------------------------------------------------------------

TNoiseGeneratorBase::TNoiseGeneratorBase() { InitTables(); }

void TNoiseGeneratorBase::SetSeed(int32_t seed) {
  if (seed == FSeed) return;
  FSeed = seed;
  InitTables();
}

void TNoiseGeneratorBase::InitTables() {
  TRandom random(static_cast<uint32_t>(FSeed));
  // A gradient component: a multiple of 1/256 in -1..1.
  auto component = [&random]() { return static_cast<float>(random.Next() % 512 - 256) / 256.0f; };
  for (int32_t i = 0; i < 256; ++i) {
    FPerm[i] = i;
    FG1[i] = component();
    for (float& c : FG2[i]) c = component();
    for (float& c : FG3[i]) c = component();
    // A gradient that came out all zero keeps zero length rather than dividing by zero.
    float sum2 = FG2[i][0] * FG2[i][0] + FG2[i][1] * FG2[i][1];
    if (sum2 > 0) {
      float k = 1.0f / std::sqrt(sum2);
      FG2[i][0] *= k;
      FG2[i][1] *= k;
    }
    float sum3 = FG3[i][0] * FG3[i][0] + FG3[i][1] * FG3[i][1] + FG3[i][2] * FG3[i][2];
    if (sum3 > 0) {
      float k = 1.0f / std::sqrt(sum3);
      FG3[i][0] *= k;
      FG3[i][1] *= k;
      FG3[i][2] *= k;
    }
  }
  for (int32_t i = 0; i < 256; ++i) std::swap(FPerm[i], FPerm[random.Next() & 255]);
  // The upper half repeats the lower one, so lattice indexes need no wrapping.
  for (int32_t i = 0; i < 258; ++i) {
    FPerm[256 + i] = FPerm[i];
    FG1[256 + i] = FG1[i];
    FG2[256 + i][0] = FG2[i][0];
    FG2[256 + i][1] = FG2[i][1];
    FG3[256 + i][0] = FG3[i][0];
    FG3[256 + i][1] = FG3[i][1];
    FG3[256 + i][2] = FG3[i][2];
  }
}

// ---- one octave -----------------------------------------------------------------------------

namespace {

struct TLattice {
  int32_t b0, b1;
  float r0, r1;
};

inline TLattice Lattice(float v) {
  float t = v + 4096.0f;
  TLattice l;
  if (t > -2147483648.0f && t < 2147483648.0f) {
    int32_t whole = static_cast<int32_t>(t);  // toward zero, also below -4096
    l.b0 = whole & 255;
    l.r0 = t - static_cast<float>(whole);
  } else {
    // Past the int32 range every float is a whole number, and only its cell modulo 256 counts
    // (a wide conversion would be undefined); infinities and not-a-number land on cell 0.
    float cell = std::isfinite(t) ? std::fmod(t, 256.0f) : 0.0f;
    l.b0 = static_cast<int32_t>(cell) & 255;
    l.r0 = 0.0f;
  }
  l.b1 = (l.b0 + 1) & 255;
  l.r1 = l.r0 - 1.0f;
  return l;
}

inline float Fade(float r) { return r * r * (3.0f - 2.0f * r); }
inline float Lerp(float s, float a, float b) { return a + s * (b - a); }
inline float Dot2(const float* g, float a, float b) { return a * g[0] + b * g[1]; }
inline float Dot3(const float* g, float a, float b, float c) { return a * g[0] + b * g[1] + c * g[2]; }

}  // namespace

float TPerlinNoise::Noise1(float x) const {
  TLattice lx = Lattice(x);
  float u = lx.r0 * FG1[FPerm[lx.b0]];
  float v = lx.r1 * FG1[FPerm[lx.b1]];
  return Lerp(Fade(lx.r0), u, v);
}

float TPerlinNoise::Noise2(float x, float y) const {
  TLattice lx = Lattice(x), ly = Lattice(y);
  int32_t i = FPerm[lx.b0], j = FPerm[lx.b1];
  int32_t b00 = FPerm[i + ly.b0], b10 = FPerm[j + ly.b0];
  int32_t b01 = FPerm[i + ly.b1], b11 = FPerm[j + ly.b1];
  float sx = Fade(lx.r0), sy = Fade(ly.r0);
  float a = Lerp(sx, Dot2(FG2[b00], lx.r0, ly.r0), Dot2(FG2[b10], lx.r1, ly.r0));
  float b = Lerp(sx, Dot2(FG2[b01], lx.r0, ly.r1), Dot2(FG2[b11], lx.r1, ly.r1));
  return Lerp(sy, a, b);
}

float TPerlinNoise::Noise3(float x, float y, float z) const {
  TLattice lx = Lattice(x), ly = Lattice(y), lz = Lattice(z);
  int32_t i = FPerm[lx.b0], j = FPerm[lx.b1];
  int32_t b00 = FPerm[i + ly.b0], b10 = FPerm[j + ly.b0];
  int32_t b01 = FPerm[i + ly.b1], b11 = FPerm[j + ly.b1];
  float sx = Fade(lx.r0), sy = Fade(ly.r0), sz = Fade(lz.r0);
  auto level = [&](int32_t bz, float rz) {
    float a = Lerp(sx, Dot3(FG3[b00 + bz], lx.r0, ly.r0, rz), Dot3(FG3[b10 + bz], lx.r1, ly.r0, rz));
    float b = Lerp(sx, Dot3(FG3[b01 + bz], lx.r0, ly.r1, rz), Dot3(FG3[b11 + bz], lx.r1, ly.r1, rz));
    return Lerp(sy, a, b);
  };
  float c = level(lz.b0, lz.r0);
  float d = level(lz.b1, lz.r1);
  return Lerp(sz, c, d);
}

// ---- octave sums ----------------------------------------------------------------------------
// Each sum is written once over a point of one, two or three coordinates.

namespace {

struct TPoint1 {
  float x;
  float Noise(const TPerlinNoise& g) const { return g.Noise1(x); }
  void Scale(float f) { x *= f; }
};
struct TPoint2 {
  float x, y;
  float Noise(const TPerlinNoise& g) const { return g.Noise2(x, y); }
  void Scale(float f) {
    x *= f;
    y *= f;
  }
};
struct TPoint3 {
  float x, y, z;
  float Noise(const TPerlinNoise& g) const { return g.Noise3(x, y, z); }
  void Scale(float f) {
    x *= f;
    y *= f;
    z *= f;
  }
};

template <class P>
inline float PerlinSum(const TPerlinNoise& g, P p, int32_t n, float persistence) {
  float sum = 0, amplitude = 1;
  for (int32_t i = 0; i < n; ++i) {
    sum += p.Noise(g) * amplitude;
    amplitude *= persistence;
    p.Scale(2.0f);
  }
  return sum;
}

template <class P>
inline float MultiFractalSum(const TPerlinNoise& g, P p, int32_t n, const float* w, float frequency, float offset) {
  float result = p.Noise(g) + offset;
  p.Scale(frequency);
  for (int32_t i = 1; i < n; ++i) {
    result += (p.Noise(g) + offset) * result * w[i];
    p.Scale(frequency);
  }
  if (w[n] != 0) result += (p.Noise(g) + offset) * result * w[n];
  return result;
}

template <bool Absolute, class P>
inline float WeightedSum(const TPerlinNoise& g, P p, int32_t n, const float* w, float frequency) {
  float sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    float term = p.Noise(g) * w[i];
    sum += Absolute ? std::fabs(term) : term;
    p.Scale(frequency);
  }
  if (w[n] != 0) {
    float term = p.Noise(g) * w[n];
    sum += Absolute ? std::fabs(term) : term;
  }
  return sum;
}

template <class P>
inline float RidgedSum(const TPerlinNoise& g, P p, int32_t n, const float* w, const TNoiseParameters& k) {
  float signal = k.Offset - std::fabs(p.Noise(g));
  signal *= signal;
  float result = signal;
  float weight = 1;
  for (int32_t i = 1; weight > 0.001f && i < n; ++i) {
    p.Scale(k.Frequency);
    weight = signal * k.RidgeSize;
    if (weight > 1) weight = 1;
    if (weight < 0) weight = 0;
    signal = k.Offset - p.Noise(g);
    signal = signal * signal * weight;
    result += signal * w[i];
  }
  return result;
}

}  // namespace

// ---- classes --------------------------------------------------------------------------------

TPerlinNoise::TPerlinNoise(const TNoiseParameters& parameters, int32_t seed) { SetParameters(parameters, seed); }

void TPerlinNoise::SetParameters(const TNoiseParameters& parameters, int32_t seed) {
  SetSeed(seed);
  FParams = parameters;
  float octaves = FParams.Octaves;
  if (!(octaves >= 1)) {  // also NaN
    FOctaveCount = 1;
    FOctaveFraction = 0;
  } else if (octaves >= static_cast<float>(MaxOctaves)) {
    FOctaveCount = MaxOctaves;
    FOctaveFraction = 0;
  } else {
    FOctaveCount = static_cast<int32_t>(octaves);
    FOctaveFraction = octaves - static_cast<float>(FOctaveCount);
  }
  ParametersChanged();
}

float TPerlinNoise::Get1D(float x) const { return PerlinSum(*this, TPoint1{x}, FOctaveCount, FParams.Persistence); }
float TPerlinNoise::Get2D(float x, float y) const {
  return PerlinSum(*this, TPoint2{x, y}, FOctaveCount, FParams.Persistence);
}
float TPerlinNoise::Get3D(float x, float y, float z) const {
  return PerlinSum(*this, TPoint3{x, y, z}, FOctaveCount, FParams.Persistence);
}

// The base constructor ran ParametersChanged before this class existed, so the weights are made
// here.
TMultiFractalNoise::TMultiFractalNoise(const TNoiseParameters& parameters, int32_t seed)
    : TPerlinNoise(parameters, seed) {
  ComputeWeights();
}

void TMultiFractalNoise::ComputeWeights() {
  int32_t n = FOctaveCount;
  FWeights.assign(static_cast<size_t>(n) + 1, 0.0f);
  FWeights[0] = 1;
  for (int32_t i = 1; i <= n; ++i) FWeights[i] = FWeights[i - 1] * FParams.Persistence;
  FWeights[n] *= FOctaveFraction;
}

float TMultiFractalNoise::Get1D(float x) const {
  return MultiFractalSum(*this, TPoint1{x}, FOctaveCount, FWeights.data(), FParams.Frequency, FParams.Offset);
}
float TMultiFractalNoise::Get2D(float x, float y) const {
  return MultiFractalSum(*this, TPoint2{x, y}, FOctaveCount, FWeights.data(), FParams.Frequency, FParams.Offset);
}
float TMultiFractalNoise::Get3D(float x, float y, float z) const {
  return MultiFractalSum(*this, TPoint3{x, y, z}, FOctaveCount, FWeights.data(), FParams.Frequency,
                         FParams.Offset);
}

float TTurbulenceNoise::Get1D(float x) const {
  return WeightedSum<true>(*this, TPoint1{x}, FOctaveCount, FWeights.data(), FParams.Frequency);
}
float TTurbulenceNoise::Get2D(float x, float y) const {
  return WeightedSum<true>(*this, TPoint2{x, y}, FOctaveCount, FWeights.data(), FParams.Frequency);
}
float TTurbulenceNoise::Get3D(float x, float y, float z) const {
  return WeightedSum<true>(*this, TPoint3{x, y, z}, FOctaveCount, FWeights.data(), FParams.Frequency);
}

float TFractalSumNoise::Get1D(float x) const {
  return WeightedSum<false>(*this, TPoint1{x}, FOctaveCount, FWeights.data(), FParams.Frequency);
}
float TFractalSumNoise::Get2D(float x, float y) const {
  return WeightedSum<false>(*this, TPoint2{x, y}, FOctaveCount, FWeights.data(), FParams.Frequency);
}
float TFractalSumNoise::Get3D(float x, float y, float z) const {
  return WeightedSum<false>(*this, TPoint3{x, y, z}, FOctaveCount, FWeights.data(), FParams.Frequency);
}

float TRidgedMFNoise::Get1D(float x) const {
  return RidgedSum(*this, TPoint1{x}, FOctaveCount, FWeights.data(), FParams);
}
float TRidgedMFNoise::Get2D(float x, float y) const {
  return RidgedSum(*this, TPoint2{x, y}, FOctaveCount, FWeights.data(), FParams);
}
float TRidgedMFNoise::Get3D(float x, float y, float z) const {
  return RidgedSum(*this, TPoint3{x, y, z}, FOctaveCount, FWeights.data(), FParams);
}

std::unique_ptr<TPerlinNoise> NewNoiseGenerator(int32_t noiseType, const TNoiseParameters& parameters,
                                                int32_t seed) {
  switch (noiseType) {
    case ntPerlin: return std::make_unique<TPerlinNoise>(parameters, seed);
    case ntMultiFractal: return std::make_unique<TMultiFractalNoise>(parameters, seed);
    case ntTurbulence: return std::make_unique<TTurbulenceNoise>(parameters, seed);
    case ntRidgedMF: return std::make_unique<TRidgedMFNoise>(parameters, seed);
    case ntFractalSum: return std::make_unique<TFractalSumNoise>(parameters, seed);
    default: return nullptr;
  }
}
