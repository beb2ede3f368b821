#pragma once
// Seeded gradient noise in one, two and three dimensions and the fractal sums built on it. The
// tables come from the project's 15-bit generator, so a stored seed gives the same terrain on every
// machine. All arithmetic is single precision; sampling allocates nothing and changes nothing.
#include <cstdint>
#include <memory>
#include <vector>

// The five parameters every generator is built from, in their stored order.
struct TNoiseParameters {
  float Frequency = 2.5f;    // lacunarity: coordinate factor from one octave to the next
  float Persistence = 0.25f; // weight factor from one octave to the next
  float Octaves = 4.0f;      // octave count; its fraction weights one extra octave
  float Offset = 0.0f;       // added to (ridged: subtracted from) each octave's noise
  float RidgeSize = 0.4f;    // ridged gain: previous signal into the next octave's weight
};

// Noise types as the settings store them and the dialogs list them.
enum TNoiseType : int32_t {
  ntPerlin = 0,
  ntMultiFractal = 1,
  ntTurbulence = 2,
  ntRidgedMF = 3,
  ntFractalSum = 4,
};
constexpr int32_t NoiseTypeCount = 5;
extern const char* const NoiseTypeCaptions[NoiseTypeCount];

// Octave counts are held to 1..MaxOctaves: below 1 the weight table would be read past its end,
// and beyond this every coordinate has long outrun single precision while a damaged preset could
// still ask for a table of any size.
constexpr int32_t MaxOctaves = 32;

class TNoiseGeneratorBase {
public:
  static constexpr int32_t TableSize = 514;

  TNoiseGeneratorBase();
  virtual ~TNoiseGeneratorBase() = default;

  // Rebuilds the tables only when the seed differs from the one they were built from.
  void SetSeed(int32_t seed);
  int32_t Seed() const { return FSeed; }
  void InitTables();

  const int32_t* Permutation() const { return FPerm; }
  const float* Gradients1() const { return FG1; }
  const float (*Gradients2() const)[2] { return FG2; }
  const float (*Gradients3() const)[3] { return FG3; }

protected:
  int32_t FPerm[TableSize];
  float FG1[TableSize];
  float FG2[TableSize][2];
  float FG3[TableSize][3];
  int32_t FSeed = 0;
};

class TPerlinNoise : public TNoiseGeneratorBase {
public:
  TPerlinNoise(const TNoiseParameters& parameters, int32_t seed);

  void SetParameters(const TNoiseParameters& parameters, int32_t seed);
  const TNoiseParameters& Parameters() const { return FParams; }

  // One octave of gradient noise: 0 on every lattice point.
  float Noise1(float x) const;
  float Noise2(float x, float y) const;
  float Noise3(float x, float y, float z) const;

  virtual float Get1D(float x) const;
  virtual float Get2D(float x, float y) const;
  virtual float Get3D(float x, float y, float z) const;
  virtual void ParametersChanged() {}

protected:
  TNoiseParameters FParams;
  int32_t FOctaveCount = 1;  // trunc(Octaves), held to 1..MaxOctaves
  float FOctaveFraction = 0; // Octaves - FOctaveCount, 0 when the count was held
};

class TMultiFractalNoise : public TPerlinNoise {
public:
  TMultiFractalNoise(const TNoiseParameters& parameters, int32_t seed);

  float Get1D(float x) const override;
  float Get2D(float x, float y) const override;
  float Get3D(float x, float y, float z) const override;
  void ParametersChanged() override { ComputeWeights(); }

  // w[0] = 1, w[i] = w[i - 1] x Persistence, and the last one scaled by the octave fraction.
  void ComputeWeights();
  const std::vector<float>& Weights() const { return FWeights; }

protected:
  std::vector<float> FWeights;
};

class TTurbulenceNoise : public TMultiFractalNoise {
public:
  using TMultiFractalNoise::TMultiFractalNoise;
  float Get1D(float x) const override;
  float Get2D(float x, float y) const override;
  float Get3D(float x, float y, float z) const override;
};

class TRidgedMFNoise : public TMultiFractalNoise {
public:
  using TMultiFractalNoise::TMultiFractalNoise;
  float Get1D(float x) const override;
  float Get2D(float x, float y) const override;
  float Get3D(float x, float y, float z) const override;
};

class TFractalSumNoise : public TMultiFractalNoise {
public:
  using TMultiFractalNoise::TMultiFractalNoise;
  float Get1D(float x) const override;
  float Get2D(float x, float y) const override;
  float Get3D(float x, float y, float z) const override;
};

// The generator of a noise type, or none for a type outside 0..4.
std::unique_ptr<TPerlinNoise> NewNoiseGenerator(int32_t noiseType, const TNoiseParameters& parameters,
                                                int32_t seed);
