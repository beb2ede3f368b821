#pragma once
// Fills a heightmap from one of the noise generators as a TTexCreateSettings record describes it:
// which noise with which parameters and seed, over which rectangle of noise space, how far the
// heights reach, whether the result tiles without seams, how it combines with an existing
// heightmap, and which gain and bias curves shape it afterwards. Automatic terrain, its dialog's
// preview and the texture layer editor's roughness picture generate through it.
//
// Generation is model code: showing a busy cursor while it runs is the caller's business.
#include <cstdint>
#include <memory>

#include "texture/NoiseGenerators.h"
#include "texture/TexCreateSettings.h"

class TProgress;
class TTileHeightMap;

class TNoiseToHeightmap {
public:
  // Gain and bias values are held to this range where a generation uses them: at 0 or 1 (or
  // beyond, from a damaged preset) the curves' exponents become infinite or not a number.
  static constexpr float MinCurveValue = 0.0001f;
  static constexpr float MaxCurveValue = 0.9999f;
  // Heights are stored in int16 cells and never reach the lowest value of the type.
  static constexpr int32_t MaxHeight = 32767;
  // The height range acts as at most this.
  static constexpr float MaxRange = 32768.0f;

  // The TTexCreateSettings defaults, then the terrain settings of automatic terrain (multifractal,
  // seamless, a seed drawn from the shared generator).
  TNoiseToHeightmap();
  virtual ~TNoiseToHeightmap();
  TNoiseToHeightmap(const TNoiseToHeightmap&) = delete;
  TNoiseToHeightmap& operator=(const TNoiseToHeightmap&) = delete;

  // Replaces the generator by one of the settings' noise type, parameters and seed (the seed
  // truncated toward zero); none for a type outside 0..4.
  void CreateGenerator();
  const TPerlinNoise* Generator() const { return FGenerator.get(); }

  // t raised to ln(b) / ln(0.5); 0.5 gives the identity. Not clamped.
  static float Bias(float t, float b);
  // An S-curve about 0.5 of exponent ln(1 - g) / ln(0.5): 0 below t = 0, 1 above t = 1.
  static float Gain(float t, float g);

  // The generator at (x, y), or, displaced, at (x + d, y + d) with d = Get2D(x, y) x displacement.
  // Needs a generator.
  float SampleNoise(float x, float y, bool displaced, float displacement) const;

  // Combines v with source cell (x, y) by the combine mode, truncates toward zero, clamps to
  // -32767..32767 and stores it with SetInt16Value (which widens the map's minimum and maximum).
  void StoreHeight(TTileHeightMap& map, int32_t x, int32_t y, float v) const;
  // For a source of another size: u and v are positions in 0..1 across both maps; the source cell
  // is (trunc(u x source width), trunc(v x source height)) and the target (trunc(u x map width),
  // trunc(v x map height)), both held inside their maps.
  void StoreHeightScaled(TTileHeightMap& map, float u, float v, float value) const;

  // Fills every cell of an int16 map, then shapes it by the gain and bias curves. Progress is
  // reported after each column (columns done of the map's width); when it answers false the
  // generation stops and the map is left exactly as it was. Gives true when the map was filled;
  // false when it was stopped, when the noise type names no generator, or when the rectangle of
  // noise space or the displacement is not a finite number (the map is then untouched). A map of
  // no cells gives true at once.
  bool Generate(TTileHeightMap& map, TProgress* progress = nullptr);

  // The heights the combine modes read, not owned; none makes every mode store the noise.
  // A generation recomputes the source's tracked minimum and maximum before it reads it.
  void SetSourceMap(TTileHeightMap* map) { FSourceMap = map; }
  TTileHeightMap* SourceMap() const { return FSourceMap; }

  // What to generate; the automatic terrain dialog edits it in place.
  TTexCreateSettings Settings;

  // The rectangle of noise space a generation covers and the blend of seamless tiles over it.
  struct TNoiseRect {
    float X0 = 0, Y0 = 0;  // ShiftX x ScaleX, ShiftY x ScaleY
    float SX = 1, SY = 1;  // ScaleX, ScaleY
    bool Seamless = false;
    bool Displaced = false;
    float Displacement = 0;
  };
  TNoiseRect NoiseRect() const;
  // The noise value of point (x, y) before inversion and range: the plain sample, or with
  // Seamless the blend of four copies shifted by one tile each way, weighted by the distances to
  // the rectangle's far sides and divided by SX x SY, so that x = X0 + SX gives what x = X0 gives
  // (and likewise along y). Along an axis of no size there is nothing to hide and no copy is
  // blended along it. Needs a generator.
  float SampleCell(const TNoiseRect& rect, float x, float y) const;

private:
  float CombinedHeight(float v, int32_t sourceX, int32_t sourceY) const;
  void Shape(TTileHeightMap& map) const;

  TTileHeightMap* FSourceMap = nullptr;
  std::unique_ptr<TPerlinNoise> FGenerator;
};

// A float height truncated toward zero and clamped to -32767..32767; not a number gives 0.
int32_t HeightFromFloat(float value);
