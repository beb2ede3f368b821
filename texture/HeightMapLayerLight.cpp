// The light map and the shadow map of the base layer: how bright the terrain is under a
// directional light, and where it shades itself, softened by repeated 3 x 3 box filtering.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/RowWorkers.h"

namespace {

inline int32_t TruncClamp255(float f) {
  if (!(f > 0)) return 0;
  if (f >= 255) return 255;
  return int32_t(f);
}

void CopyRowToPreview(const TBitmap32& image, int32_t y, TDibBitmap* preview, const bool& previewSwitch) {
  if (!preview || !previewSwitch || preview->Width() != image.Width() || preview->Height() != image.Height()) return;
  const uint8_t* in = image.GetRow(y);
  uint8_t* out = preview->ScanLine(y);
  const int32_t step = preview->PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  for (int32_t x = 0; x < image.Width(); ++x, in += 4, out += step) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

// One row of the 3 x 3 box filter with every weight 1: each channel the truncated mean of the
// neighbourhood's pixels that lie inside the image (four at a corner, six at an edge).
void BoxFilterRow(const TBitmap32& source, TBitmap32& target, int32_t y) {
  const int32_t w = source.Width(), h = source.Height();
  const int32_t y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
  const int32_t rows = y1 - y0 + 1;
  // Column sums of the rows y0..y1, one per channel.
  uint32_t stackSums[4 * 1024];
  std::unique_ptr<uint32_t[]> heapSums;
  uint32_t* sums = stackSums;
  if (w > 1024) {
    heapSums = std::make_unique<uint32_t[]>(size_t(w) * 4);
    sums = heapSums.get();
  }
  std::memset(sums, 0, size_t(w) * 4 * sizeof(uint32_t));
  for (int32_t r = y0; r <= y1; ++r) {
    const uint8_t* in = source.GetRow(r);
    for (int32_t i = 0; i < w * 4; ++i) sums[i] += in[i];
  }
  uint8_t* out = target.GetRow(y);
  for (int32_t x = 0; x < w; ++x) {
    const int32_t x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
    const uint32_t count = uint32_t((x1 - x0 + 1) * rows);
    for (int c = 0; c < 4; ++c) {
      uint32_t sum = 0;
      for (int32_t k = x0; k <= x1; ++k) sum += sums[k * 4 + c];
      out[x * 4 + c] = uint8_t(sum / count);
    }
  }
}

}  // namespace

TRay THeightMapLayer::LightRay() const {
  const float w = Mask ? float(Mask->GetWidth()) : 0, h = Mask ? float(Mask->GetHeight()) : 0;
  TVector3d d = LightDirection;
  const float length = d.Length();
  if (length != 0) d = d / length;
  TRay ray;
  ray.Origin = TVector3d(w * (4 * d.x + 0.5f), 4 * TileSize * d.y, 4 * w * d.z + h / 2);
  ray.Direction = d;
  return ray;
}

void THeightMapLayer::BuildGroundBlocks(TGroundBlocks& blocks) const {
  blocks.Across = blocks.Down = 0;
  blocks.Highest.clear();
  const float scale = Normalisation != 0 ? MetresPerUnit / Normalisation : 0;
  // Only a positive scale keeps the highest cell the highest ground.
  if (!HasMaskCells() || !(scale > 0) || !std::isfinite(scale) || Mask->ElementType() != etInt16) return;
  const int32_t w = Mask->GetWidth(), h = Mask->GetHeight();
  const int32_t size = 1 << TGroundBlocks::Shift;
  blocks.Across = (w + size - 1) >> TGroundBlocks::Shift;
  blocks.Down = (h + size - 1) >> TGroundBlocks::Shift;
  // The highest sampled value of each column span first: a sample at cell c reads the cells c - 1
  // to c + 2 (its position may round to the next cell), so a block spans one cell before and two
  // after its own. A tap of no weight counts as 0, so no block is lower than 0.
  std::vector<float> spans(size_t(blocks.Across) * h);
  for (int32_t y = 0; y < h; ++y) {
    const int16_t* row = Mask->Int16Row(y);
    for (int32_t b = 0; b < blocks.Across; ++b) {
      const int32_t x0 = std::max(0, b * size - 1), x1 = std::min(w - 1, b * size + size + 1);
      float highest = 0;
      for (int32_t x = x0; x <= x1; ++x) highest = std::max(highest, float(row[x]) * Normalisation);
      spans[size_t(y) * blocks.Across + b] = highest;
    }
  }
  blocks.Highest.assign(size_t(blocks.Across) * blocks.Down, 0.0f);
  for (int32_t b = 0; b < blocks.Down; ++b) {
    const int32_t y0 = std::max(0, b * size - 1), y1 = std::min(h - 1, b * size + size + 1);
    for (int32_t a = 0; a < blocks.Across; ++a) {
      float highest = 0;
      for (int32_t y = y0; y <= y1; ++y) highest = std::max(highest, spans[size_t(y) * blocks.Across + a]);
      // In metres, raised past the rounding of the bilinear sum and its scaling.
      const double metres = double(highest) * double(scale);
      blocks.Highest[size_t(b) * blocks.Across + a] = float(metres * (1 + 1e-4) + 1e-4);
    }
  }
}

bool THeightMapLayer::IsInShadow(const TVector3d& p, const TRay& ray) const { return MarchToLight(p, ray, nullptr); }

bool THeightMapLayer::MarchToLight(const TVector3d& p, const TRay& ray, const TGroundBlocks* blocks) const {
  if (!HasMaskCells()) return false;
  const TVector3d& d = ray.Direction;
  // Without a light direction there is no light to be shaded from.
  if (d.x == 0 && d.y == 0 && d.z == 0) return false;
  const float w = float(Mask->GetWidth()), h = float(Mask->GetHeight());
  TVector3d step(d.x, 0, d.z);
  const float stepLength = step.Length();
  if (stepLength != 0) step = step / stepLength;
  const float dx = ray.Origin.x - p.x, dz = ray.Origin.z - p.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  if (!(distance > 0.001f)) return false;
  const float rise = (ray.Origin.y - p.y) / distance;
  float height = p.y + rise;
  TVector3d q = p + step;
  const float top = float(Mask->Maximum) * MetresPerUnit;
  const float scale = Normalisation != 0 ? MetresPerUnit / Normalisation : 0;
  if (stepLength == 0) {
    // A light straight above or below: the march stays on its cell while the ray height moves
    // by the rise, so its end is known at once. A rising ray is above the ground after its first
    // step or never below it; a sinking one passes under the ground; a level one never changes.
    if (!(0 < q.x && q.x < w - 1 && 0 < q.z && q.z < h - 1 && height <= top)) return false;
    const float ground = SampleMask(q.x / w, q.z / h) * scale;
    return ground > height || rise < 0;
  }
  const bool skipping = blocks && !blocks->Highest.empty();
  const int32_t nearX = Mask->GetWidth() - 3, nearZ = Mask->GetHeight() - 3;
  while (0 < q.x && q.x < w - 1 && 0 < q.z && q.z < h - 1 && height <= top) {
    // Above the highest ground around this cell the sample cannot be higher than the ray; the
    // last cells, where a sample may reach past the map, are always sampled.
    const int32_t cx = int32_t(q.x), cz = int32_t(q.z);
    if (!skipping || cx > nearX || cz > nearZ ||
        height < blocks->Highest[size_t(cz >> TGroundBlocks::Shift) * blocks->Across + (cx >> TGroundBlocks::Shift)]) {
      const float ground = SampleMask(q.x / w, q.z / h) * scale;
      if (ground > height) return true;
    }
    q += step;
    height += rise;
  }
  return false;
}

float THeightMapLayer::LightIntensityAt(const TVector3d& point, const TVector3d& normal, const TRay& ray,
                                        float& shadow, const TGroundBlocks* blocks) const {
  float intensity = (normal.Dot(ray.Direction) + 1) * 0.5f + 0.01f;
  shadow = 1;
  if (Shadows && Mask) {
    const TVector3d cells(float(Mask->GetWidth()) * point.x, point.y, float(Mask->GetHeight()) * point.z);
    if (MarchToLight(cells, ray, blocks)) shadow = ShadowDarkness;
  }
  return std::clamp(intensity, 0.0f, 1.0f);
}

float THeightMapLayer::GetLightIntensity(const TVector3d& point, const TRay& ray, float& shadow) const {
  return LightIntensityAt(point, FLastNormal, ray, shadow);
}

bool THeightMapLayer::GenerateLightMap(TBitmap32& lightMap, TBitmap32& shadowMap, TDibBitmap* preview,
                                       const bool& previewSwitch, TProgress* progress) {
  if (!HasMaskCells()) return false;
  // The normals of the current mask: kept from the texture build when the mask is unchanged,
  // built now for a layer never built or whose mask changed since.
  BuildNormalMap();
  const TRay ray = LightRay();
  const float k = LightInfluence * 0.01f;
  const float hf = Normalisation != 0 ? MetresPerUnit / Normalisation : 0;
  const int32_t w = lightMap.Width(), h = lightMap.Height();
  TBitmap32 raw;
  TGroundBlocks blocks;
  if (Shadows) {
    BuildGroundBlocks(blocks);
    if (shadowMap.Width() != w || shadowMap.Height() != h) shadowMap.SetSize(w, h);
    raw.SetSize(w, h);
  }
  const float fw = float(w), fh = float(h);
  const TRowSpanFunction buildSpan = [&](int32_t y, int32_t first, int32_t last) {
    uint8_t* light = lightMap.GetRow(y);
    uint8_t* shade = Shadows ? shadowMap.GetRow(y) : nullptr;
    uint8_t* rawRow = Shadows ? raw.GetRow(y) : nullptr;
    const float v = float(y) / fh;
    for (int32_t x = first; x < last; ++x) {
      const float u = float(x) / fw;
      TVector3d n;
      SampleNormalAt(u, v, &n);
      const float height = hf * SampleMask(u, v);
      float s = 1;
      const float intensity = LightIntensityAt(TVector3d(u, height, v), n, ray, s, &blocks);
      if (Shadows) {
        const uint8_t value = uint8_t(TruncClamp255(s * 255));
        const uint32_t pixel = uint32_t(value) | uint32_t(value) << 8 | uint32_t(value) << 16;
        std::memcpy(shade + size_t(x) * 4, &pixel, 4);
        std::memcpy(rawRow + size_t(x) * 4, &pixel, 4);
      }
      const int32_t l = TruncClamp255(255 * (1 - k) + intensity * 255 * k);
      const uint32_t pixel = MakeColour(l, l, l);
      std::memcpy(light + size_t(x) * 4, &pixel, 4);
    }
  };
  const TRowFunction rowDone = [&](int32_t y) { CopyRowToPreview(lightMap, y, preview, previewSwitch); };
  int32_t sinceReport = 0;
  int64_t done = 0;
  bool result = RunReportedRowSpans(0, h, w, buildSpan, &rowDone, WorthSpreading(int64_t(w) * 10), progress,
                                    sinceReport, done, h);
  if (result && Shadows) result = SoftenShadows(raw, shadowMap, preview, previewSwitch, progress);
  // The closing report cannot turn a stopped build into a finished one.
  if (progress && sinceReport != 0) result = progress->Step(done, h) && result;
  return result;
}

bool THeightMapLayer::SoftenShadows(TBitmap32& raw, TBitmap32& shadowMap, TDibBitmap* preview,
                                    const bool& previewSwitch, TProgress* progress) {
  const int32_t w = raw.Width(), h = raw.Height();
  if (shadowMap.Width() != w || shadowMap.Height() != h) shadowMap.SetSize(w, h);
  const int32_t earlier = SoftShadows ? std::max(SoftLevel, 1) - 1 : 0;
  const int64_t total = int64_t(earlier + 1) * h;
  const bool parallel = WorthSpreading(int64_t(w) * 10);
  TBitmap32 temporary;
  if (earlier > 0) temporary.SetSize(w, h);
  TBitmap32* from = &raw;
  TBitmap32* to = &temporary;
  int32_t sinceReport = 0;
  int64_t done = 0;
  for (int32_t pass = 0; pass < earlier; ++pass) {
    const TRowFunction filter = [&](int32_t y) { BoxFilterRow(*from, *to, y); };
    const TRowFunction rowDone = [&](int32_t y) { CopyRowToPreview(*to, y, preview, previewSwitch); };
    if (!RunReportedRows(0, h, filter, &rowDone, parallel, progress, sinceReport, done, total)) return false;
    std::swap(from, to);
  }
  sinceReport = 0;
  const TRowFunction last = [&](int32_t y) {
    if (SoftShadows)
      BoxFilterRow(*from, shadowMap, y);
    else
      std::memcpy(shadowMap.GetRow(y), from->GetRow(y), size_t(w) * 4);
  };
  const TRowFunction rowDone = [&](int32_t y) { CopyRowToPreview(shadowMap, y, preview, previewSwitch); };
  return RunReportedRows(0, h, last, &rowDone, parallel, progress, sinceReport, done, total);
}
