#include "foundation/heightmap/TerrainHeightMap.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "foundation/Progress.h"
#include "foundation/geometry/Rect2d.h"

namespace {
constexpr float RadiansToDegrees = 57.29578f;

// The angle between a unit normal and the vertical; rounding never takes it past 1.
inline float SlopeOf(float ny) { return std::acos(ny < 1.0f ? ny : 1.0f) * RadiansToDegrees; }
}  // namespace

void TTerrainHeightMap::Assign(const TTerrainHeightMap& other) {
  TTileHeightMap::Assign(other);
  WorldWidth = other.WorldWidth;
  WorldDepth = other.WorldDepth;
  SpacingX = other.SpacingX;
  SpacingY = other.SpacingY;
  HeightScale = other.HeightScale;
}

void TTerrainHeightMap::Assign(const TTerrainHeightMap& other, TProgress* progress) {
  TTileHeightMap::Assign(other, progress);
  WorldWidth = other.WorldWidth;
  WorldDepth = other.WorldDepth;
  SpacingX = other.SpacingX;
  SpacingY = other.SpacingY;
  HeightScale = other.HeightScale;
}

void TTerrainHeightMap::UpdateSpacings() {
  // Cells are square: the rows are spaced as the columns (the drawn depth over H), whatever the
  // depth extent holds, so normals and slopes match the ground the terrain is drawn on.
  if (GetWidth() > 0) SpacingX = WorldWidth / float(GetWidth());
  if (GetWidth() > 0 && GetHeight() > 0) SpacingY = CellSize();
}

void TTerrainHeightMap::SetExtents(float worldWidth, float worldDepth, float heightScale) {
  WorldWidth = worldWidth;
  WorldDepth = worldDepth;
  HeightScale = heightScale;
  UpdateSpacings();
}

void TTerrainHeightMap::Resize(int32_t newWidth, int32_t newHeight, TResampleMethod method, TResizeCallback callback,
                               void* argument) {
  TTileHeightMap::Resize(newWidth, newHeight, method, callback, argument);
  UpdateSpacings();
}

void TTerrainHeightMap::ResizeFrom(const TTerrainHeightMap& source, int32_t newWidth, int32_t newHeight,
                                   TResampleMethod method, TResizeCallback callback, void* argument) {
  TTileHeightMap::ResizeFrom(source, newWidth, newHeight, method, callback, argument);
  WorldWidth = source.WorldWidth;
  WorldDepth = source.WorldDepth;
  HeightScale = source.HeightScale;
  SpacingX = source.SpacingX;
  SpacingY = source.SpacingY;
  UpdateSpacings();
}

void TTerrainHeightMap::GradientFactors(float& p, float& q, float& r, float& s) const {
  p = HeightScale;
  q = SpacingY;
  r = SpacingX * SpacingY;
  s = SpacingX;
}

float TTerrainHeightMap::InterpolateHeight(float u, float v) const {
  const float fx = u * float(GetWidth() - 1), fy = v * float(GetHeight() - 1);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float tx = fx - float(ix), ty = fy - float(iy);
  auto h = [this](int32_t i, int32_t j) { return float(GetValueExtrapolated(i, j)); };
  return ((1 - ty) * ((1 - tx) * h(ix, iy) + tx * h(ix + 1, iy)) + ty * ((1 - tx) * h(ix, iy + 1) + tx * h(ix + 1, iy + 1))) *
         HeightScale;
}

float TTerrainHeightMap::HeightAtCell(float x, float y) const {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0 || !FData) return 0;
  x = x > 0 ? (x < float(w - 1) ? x : float(w - 1)) : 0.0f;
  y = y > 0 ? (y < float(h - 1) ? y : float(h - 1)) : 0.0f;
  const int32_t ix = int32_t(x), iy = int32_t(y);
  const float tx = x - float(ix), ty = y - float(iy);
  // At the last column or row the outer weight is 0: the neighbour is read only when inside.
  const int32_t jx = ix + 1 < w ? ix + 1 : ix, jy = iy + 1 < h ? iy + 1 : iy;
  auto c = [this](int32_t i, int32_t j) { return float(GetValue(i, j)); };
  return ((1 - ty) * ((1 - tx) * c(ix, iy) + tx * c(jx, iy)) + ty * ((1 - tx) * c(ix, jy) + tx * c(jx, jy))) * HeightScale;
}

TVector3d TTerrainHeightMap::InterpolateNormal(float u, float v) const {
  // The normals are read from the cells around the position: outside 0..1 (a plug-in's request)
  // the position is held at the map's edge rather than reading beyond the block.
  u = u >= 0 ? (u <= 1 ? u : 1.0f) : 0.0f;
  v = v >= 0 ? (v <= 1 ? v : 1.0f) : 0.0f;
  if (GetWidth() <= 0 || GetHeight() <= 0 || !FData) return TVector3d(0, 1, 0);
  const float fx = u * float(GetWidth() - 1), fy = v * float(GetHeight() - 1);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float tx = fx - float(ix), ty = fy - float(iy);
  const TVector3d n00 = GetNormal(ix, iy), n10 = GetNormal(ix + 1, iy);
  const TVector3d n01 = GetNormal(ix, iy + 1), n11 = GetNormal(ix + 1, iy + 1);
  return (n00 * (1 - tx) + n10 * tx) * (1 - ty) + (n01 * (1 - tx) + n11 * tx) * ty;
}

bool TTerrainHeightMap::IntersectRay(const TRay& ray, TVector2d& position) const {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0 || WorldWidth == 0 || !FData) return false;
  const float k = float(w) / WorldWidth;
  const TVector3d o(ray.Origin.x * k, ray.Origin.y, ray.Origin.z * k);
  const TVector3d p(o.x + ray.Direction.x * k, o.y + ray.Direction.y, o.z + ray.Direction.z * k);
  const TRay working(o, p - o);
  const float dx = working.Direction.x, dz = working.Direction.z;
  const TRect2d bounds(0, 0, float(w - 1), float(h - 1));

  if (std::sqrt(dx * dx + dz * dz) <= 1e-6f) {
    // Straight up or down: the cell under the origin when it points down onto the map.
    if (!(working.Direction.y < 0) || RectOutCode(bounds, TVector2d(o.x, o.z)) != 0) return false;
    position = TVector2d(o.x, o.z);
    return true;
  }

  const float run = std::sqrt((p.x - o.x) * (p.x - o.x) + (p.z - o.z) * (p.z - o.z));
  const float rise = (p.y - o.y) / run;
  const float length = std::sqrt(dx * dx + dz * dz);
  const TVector2d step(dx / length, dz / length);

  TVector2d start(o.x, o.z);
  float y = o.y;
  const uint32_t code = RectOutCode(bounds, start);
  if (code != 0) {
    ClipSegmentEnd(bounds, start, TVector2d(o.x + 10 * dx, o.z + 10 * dz), code);
    const float ahead = (start.x - o.x) * step.x + (start.y - o.z) * step.y;
    // A ray that starts off the map and points away never reaches it.
    if (ahead < 0) return false;
    // One that runs along the map's edge line without crossing it (its x or z unchanged) is
    // moved onto the edge sideways, off its own line: it never reaches the map either.
    const float aside = (start.x - o.x) * step.y - (start.y - o.z) * step.x;
    if (std::fabs(aside) > 1e-3f * (1.0f + std::fabs(ahead))) return false;
    y = rise * std::sqrt((start.x - o.x) * (start.x - o.x) + (start.y - o.z) * (start.y - o.z)) + o.y;
  }

  const float lastX = float(w - 1), lastZ = float(h - 1);
  // Each point is taken from the start rather than summed step by step, so that long walks do
  // not drift.
  for (int32_t i = 0;; ++i) {
    const float qx = start.x + float(i) * step.x;
    const float qz = start.y + float(i) * step.y;
    if (!(qx >= 0 && qx <= lastX && qz >= 0 && qz <= lastZ)) return false;
    const float rayHeight = y + float(i) * rise;
    const float ground = float(GetValue(int32_t(qx), int32_t(qz))) * HeightScale;
    if (ground > rayHeight) {
      position = TVector2d(qx, qz);
      return true;
    }
  }
}

TNormalMap::TNormalMap(const TTileHeightMap& map, float heightScale, float worldExtent, TProgress* progress)
    : FStoredWidth(map.GetWidth() + 2),
      FStoredHeight(map.GetHeight() + 2),
      FHeightScale(heightScale),
      FWorldExtent(worldExtent) {
  // Every cell is computed below, so the block is not cleared first.
  FCells = std::make_unique_for_overwrite<TCell[]>(size_t(FStoredWidth) * size_t(FStoredHeight));
  if (map.GetWidth() <= 0 || map.GetHeight() <= 0 || map.ElementType() != etInt16) {
    // Nothing to take slopes from: flat ground.
    std::fill(FCells.get(), FCells.get() + size_t(FStoredWidth) * size_t(FStoredHeight), TCell{0, 1, 0, 0});
    return;
  }
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  const float c = worldExtent / float(w);
  const float cc = c * c;
  constexpr int32_t kRowsAStep = 64;
  for (int32_t y = -1; y <= h; ++y) {
    if (progress && (y + 1) % kRowsAStep == 0) progress->Step(y + 1, h + 2);
    const bool rowInside = y > 0 && y < h - 1;
    if (!rowInside || w < 3) {
      for (int32_t x = -1; x <= w; ++x) ComputeCell(map, x, y);
      continue;
    }
    // Interior rows: both differences central except at the two edge columns and the border.
    ComputeCell(map, -1, y);
    ComputeCell(map, 0, y);
    const int16_t* up = map.Int16Row(y - 1);
    const int16_t* row = map.Int16Row(y);
    const int16_t* down = map.Int16Row(y + 1);
    TCell* out = FCells.get() + size_t(y + 1) * size_t(FStoredWidth) + 1;
    for (int32_t x = 1; x < w - 1; ++x) {
      const float dx = float(row[x - 1]) * heightScale - float(row[x + 1]) * heightScale;
      const float dy = float(up[x]) * heightScale - float(down[x]) * heightScale;
      TVector3d n(dx * c, cc, dy * c);
      const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (len != 0) n = TVector3d(n.x / len, n.y / len, n.z / len);
      out[x] = {n.x, n.y, n.z, SlopeOf(n.y)};
    }
    ComputeCell(map, w - 1, y);
    ComputeCell(map, w, y);
  }
}

TNormalMap::TNormalMap(const TNormalMap& other)
    : FStoredWidth(other.FStoredWidth),
      FStoredHeight(other.FStoredHeight),
      FHeightScale(other.FHeightScale),
      FWorldExtent(other.FWorldExtent) {
  const size_t n = size_t(FStoredWidth) * size_t(FStoredHeight);
  FCells = std::make_unique_for_overwrite<TCell[]>(n);
  std::memcpy(FCells.get(), other.FCells.get(), n * sizeof(TCell));
}

TNormalMap::TNormalMap(int32_t width, int32_t height, float heightScale, float worldExtent)
    : FStoredWidth(width + 2), FStoredHeight(height + 2), FHeightScale(heightScale), FWorldExtent(worldExtent) {
  FCells = std::make_unique<TCell[]>(size_t(FStoredWidth) * size_t(FStoredHeight));
}

std::unique_ptr<TNormalMap> TNormalMap::Sampled(const TTileHeightMap& map, int32_t width, int32_t height,
                                                float heightScale, float worldExtent) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (w <= 0 || h <= 0 || map.ElementType() != etInt16 || width < 1 || height < 1)
    return std::make_unique<TNormalMap>(map, heightScale, worldExtent);
  std::unique_ptr<TNormalMap> out(new TNormalMap(width, height, heightScale, worldExtent));
  // A cell k of the brought-down map lies at k * (w + 2) / (width + 2) of the whole one, borders
  // included; the borders take the whole map's borders.
  auto place = [](int32_t k, int32_t n, int32_t whole) {
    if (k < 0) return -1;
    if (k >= n) return whole;
    return std::min(whole - 1, int32_t(std::lround(double(k) * double(whole + 2) / double(n + 2))));
  };
  for (int32_t y = -1; y <= height; ++y) {
    const int32_t my = place(y, height, h);
    for (int32_t x = -1; x <= width; ++x)
      out->FCells[size_t(y + 1) * size_t(out->FStoredWidth) + size_t(x + 1)] = out->CellOf(map, place(x, width, w), my);
  }
  return out;
}

void TNormalMap::ComputeCell(const TTileHeightMap& map, int32_t x, int32_t y) {
  if (map.GetWidth() <= 0 || map.GetHeight() <= 0) return;
  FCells[size_t(y + 1) * size_t(FStoredWidth) + size_t(x + 1)] = CellOf(map, x, y);
}

TNormalMap::TCell TNormalMap::CellOf(const TTileHeightMap& map, int32_t x, int32_t y) const {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  auto s = [&](int32_t i, int32_t j) { return GetScaledHeight(map, i, j); };
  float dx, dy;
  if (x > 0 && x < w - 1) {
    dx = s(x - 1, y) - s(x + 1, y);
  } else {
    const int32_t p = x > 0 ? 1 : 0, q = x < 1 ? 1 : 0;
    dx = 2 * s(x - p, y) - 2 * s(x + q, y);
  }
  if (y > 0 && y < h - 1) {
    dy = s(x, y - 1) - s(x, y + 1);
  } else {
    const int32_t p = y > 0 ? 1 : 0, q = y < 1 ? 1 : 0;
    dy = 2 * s(x, y - p) - 2 * s(x, y + q);
  }
  const float c = FWorldExtent / float(w);
  TVector3d n(dx * c, c * c, dy * c);
  const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len != 0) n = TVector3d(n.x / len, n.y / len, n.z / len);
  return {n.x, n.y, n.z, SlopeOf(n.y)};
}
