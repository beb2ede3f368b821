#include "texture/NoiseToHeightmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/heightmap/TileHeightMap.h"

namespace {

// Seeds are stored as floats and used truncated; what an int32 cannot hold is held to its ends.
int32_t SeedFromFloat(float seed) {
  if (!(seed == seed)) return 0;
  if (seed >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (seed <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(seed);
}

// A gain or bias value as the curves can take it; not a number acts as 0.5, the identity.
float CurveValue(float value) {
  if (!(value == value)) return 0.5f;
  return std::clamp(value, TNoiseToHeightmap::MinCurveValue, TNoiseToHeightmap::MaxCurveValue);
}

// The cell of a position u in 0..1 across `size` cells, held inside the map.
int32_t CellOf(float u, int32_t size) {
  if (!(u > 0) || size <= 0) return 0;
  float p = u * static_cast<float>(size);
  if (!(p < static_cast<float>(size))) return size - 1;
  return static_cast<int32_t>(p);
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

int32_t HeightFromFloat(float value) {
  if (!(value == value)) return 0;
  // Clamping before truncating gives the same as truncating first for every integer bound, and
  // never converts a float that an int32 cannot hold.
  value = std::clamp(value, -static_cast<float>(TNoiseToHeightmap::MaxHeight),
                     static_cast<float>(TNoiseToHeightmap::MaxHeight));
  return static_cast<int32_t>(value);
}

TNoiseToHeightmap::TNoiseToHeightmap() {
  Settings.NoiseType = ntMultiFractal;
  Settings.Seamless = true;
  Settings.Seed = static_cast<float>(Rand());
  Settings.Range = 20000;
  Settings.CombineMode = 0;
  Settings.Persistence = 0.55f;
  Settings.Frequency = 2.0f;
  Settings.Octaves = 4.5f;
  Settings.Offset = 0.4f;
  Settings.RidgeSize = 2.0f;
  Settings.ScaleX = 1.5f;
  Settings.ScaleY = 1.5f;
  Settings.Displacement = 0.25f;
  Settings.ShiftX = 0;
  Settings.ShiftY = 0;
}

TNoiseToHeightmap::~TNoiseToHeightmap() = default;

void TNoiseToHeightmap::CreateGenerator() {
  FGenerator.reset();
  FGenerator = NewNoiseGenerator(Settings.NoiseType, Settings.NoiseParameters(), SeedFromFloat(Settings.Seed));
}

float TNoiseToHeightmap::Bias(float t, float b) { return std::pow(t, std::log(b) / std::log(0.5f)); }

float TNoiseToHeightmap::Gain(float t, float g) {
  float e = std::log(1.0f - g) / std::log(0.5f);
  if (t < 0) return 0;
  if (t > 1) return 1;
  if (t < 0.5f) return std::pow(2.0f * t, e) / 2.0f;
  return 1.0f - std::pow(2.0f * (1.0f - t), e) / 2.0f;
}

float TNoiseToHeightmap::SampleNoise(float x, float y, bool displaced, float displacement) const {
  if (displaced) {
    float d = FGenerator->Get2D(x, y) * displacement;
    return FGenerator->Get2D(x + d, y + d);
  }
  return FGenerator->Get2D(x, y);
}

TNoiseToHeightmap::TNoiseRect TNoiseToHeightmap::NoiseRect() const {
  TNoiseRect r;
  r.SX = Settings.ScaleX;
  r.SY = Settings.ScaleY;
  r.X0 = Settings.ShiftX * Settings.ScaleX;
  r.Y0 = Settings.ShiftY * Settings.ScaleY;
  r.Seamless = Settings.Seamless;
  r.Displacement = Settings.Displacement;
  r.Displaced = Settings.Displacement != 0;
  return r;
}

float TNoiseToHeightmap::SampleCell(const TNoiseRect& r, float x, float y) const {
  auto s = [&](float a, float b) { return SampleNoise(a, b, r.Displaced, r.Displacement); };
  if (!r.Seamless) return s(x, y);
  const float area = r.SX * r.SY;
  if (area != 0) {
    return (s(x, y) * (r.X0 + r.SX - x) * (r.Y0 + r.SY - y) + s(x - r.SX, y) * (x - r.X0) * (r.Y0 + r.SY - y) +
            s(x - r.SX, y - r.SY) * (x - r.X0) * (y - r.Y0) + s(x, y - r.SY) * (r.X0 + r.SX - x) * (y - r.Y0)) /
           area;
  }
  // A rectangle without area: each axis of some size blends on its own; an axis of no size has
  // one column (or row) of noise and keeps its plain sample.
  float ax0 = 1, ax1 = 0, ay0 = 1, ay1 = 0;
  if (r.SX != 0) {
    ax0 = (r.X0 + r.SX - x) / r.SX;
    ax1 = (x - r.X0) / r.SX;
  }
  if (r.SY != 0) {
    ay0 = (r.Y0 + r.SY - y) / r.SY;
    ay1 = (y - r.Y0) / r.SY;
  }
  float value = s(x, y) * ax0 * ay0;
  if (ax1 != 0) value += s(x - r.SX, y) * ax1 * ay0;
  if (ax1 != 0 && ay1 != 0) value += s(x - r.SX, y - r.SY) * ax1 * ay1;
  if (ay1 != 0) value += s(x, y - r.SY) * ax0 * ay1;
  return value;
}

float TNoiseToHeightmap::CombinedHeight(float v, int32_t sourceX, int32_t sourceY) const {
  if (!FSourceMap) return v;
  const float s = static_cast<float>(FSourceMap->GetValue(sourceX, sourceY));
  switch (Settings.CombineMode) {
    case 0: return v;
    case 1: return s + v;
    case 2: return s - v;
    case 3: return (s + v) * 0.5f;
    default: return 0;
  }
}

void TNoiseToHeightmap::StoreHeight(TTileHeightMap& map, int32_t x, int32_t y, float v) const {
  map.SetInt16Value(x, y, HeightFromFloat(CombinedHeight(v, x, y)));
}

void TNoiseToHeightmap::StoreHeightScaled(TTileHeightMap& map, float u, float v, float value) const {
  int32_t sx = 0, sy = 0;
  if (FSourceMap) {
    sx = CellOf(u, FSourceMap->GetWidth());
    sy = CellOf(v, FSourceMap->GetHeight());
  }
  map.SetInt16Value(CellOf(u, map.GetWidth()), CellOf(v, map.GetHeight()),
                    HeightFromFloat(CombinedHeight(value, sx, sy)));
}

bool TNoiseToHeightmap::Generate(TTileHeightMap& map, TProgress* progress) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (w <= 0 || h <= 0) return true;
  if (map.ElementType() != etInt16) return false;

  const TNoiseRect r = NoiseRect();
  if (!Finite(r.X0) || !Finite(r.Y0) || !Finite(r.SX) || !Finite(r.SY) || !Finite(r.Displacement)) return false;

  // The source of another size is read at the cell its position falls on: column i of the map
  // reads source column trunc(i / W x source width), worked out in integers so that every
  // column of the map is written once and a 512-cell source under a 256-cell map is read at
  // every second cell exactly.
  const TTileHeightMap* source = FSourceMap;
  int32_t sw = w, sh = h;
  if (source) {
    FSourceMap->RecalcMinMax();
    sw = source->GetWidth();
    sh = source->GetHeight();
    if (sw <= 0 || sh <= 0) source = nullptr;
  }
  const bool scaled = source && (sw != w || sh != h);

  CreateGenerator();
  if (!FGenerator) return false;

  // The cells are made in a copy, so that a stopped generation leaves the map as it was; the
  // copy keeps the map's tracked extremes, which the shaping reads.
  TTileHeightMap work;
  work.Assign(map);

  const float range = std::min(Settings.Range, MaxRange);
  const bool invert = Settings.Invert;
  const float stepX = r.SX / static_cast<float>(w);
  const float stepY = r.SY / static_cast<float>(h);
  float x = r.X0;
  for (int32_t i = 0; i < w; ++i) {
    const int32_t sx = scaled ? static_cast<int32_t>(int64_t(i) * sw / w) : i;
    float y = r.Y0;
    for (int32_t j = 0; j < h; ++j) {
      float value = SampleCell(r, x, y);
      if (invert) value = -value;
      value *= range;
      if (scaled) {
        const int32_t sy = static_cast<int32_t>(int64_t(j) * sh / h);
        work.SetInt16Value(i, j, HeightFromFloat(CombinedHeight(value, sx, sy)));
      } else {
        StoreHeight(work, i, j, value);
      }
      y += stepY;
    }
    x += stepX;
    if (progress && !progress->Step(i + 1, w)) return false;
  }

  Shape(work);

  std::memcpy(map.Data(), work.Data(), static_cast<size_t>(map.ByteCount()));
  map.Minimum = work.Minimum;
  map.Maximum = work.Maximum;
  return true;
}

void TNoiseToHeightmap::Shape(TTileHeightMap& map) const {
  if (!Settings.GainOn && !Settings.BiasOn) return;
  // The tracked extremes still include whatever the map held before the generation; neither is
  // recomputed between or during the passes.
  const int64_t low = map.Minimum;
  const int64_t d = int64_t(map.Maximum) - low;
  if (d == 0) return;
  const float min = static_cast<float>(low), fd = static_cast<float>(d);
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  auto pass = [&](auto curve) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const float t = static_cast<float>(map.GetValue(x, y) - low) / fd;
        map.SetValue(x, y, HeightFromFloat(curve(t) * fd + min));
      }
  };
  if (Settings.GainOn) {
    const float g = CurveValue(Settings.GainValue);
    pass([g](float t) { return Gain(t, g); });
  }
  if (Settings.BiasOn) {
    const float b = CurveValue(Settings.BiasValue);
    // A cell outside the tracked range would put a negative number under a fractional power.
    pass([b](float t) { return Bias(std::clamp(t, 0.0f, 1.0f), b); });
  }
}
