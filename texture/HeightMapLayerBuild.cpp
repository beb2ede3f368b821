// The texture build of a heightmap layer: every output pixel mixes the texture layers whose
// ranges hold the mask's altitude, slope and aspect under it, each layer's children blended over
// its own colour first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Progress.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/RowWorkers.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

namespace {

// Truncation toward zero that gives 0 for a value that is not a number (a damaged weight) and
// saturates far outside the channel range, where the result is clamped anyway.
inline int32_t Trunc(float f) {
  if (f > -1e9f && f < 1e9f) return int32_t(f);
  return f >= 1e9f ? 1000000000 : (f <= -1e9f ? -1000000000 : 0);
}

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

struct TMixEntry {
  float Weight;
  uint32_t Colour;
  const TTextureLayer* Layer;
};

}  // namespace

float GetAspectAngle(const TVector3d& n) {
  if (n.y >= 0.99f || (n.x == 0 && n.z == 0)) return -1;
  float a = std::atan2(-n.x, n.z) * 57.29578f;
  if (a < 0)
    a += 360;
  else if (a > 360)
    a -= 360;
  a += 180;
  if (a < 0)
    a += 360;
  else if (a > 360)
    a -= 360;
  return a;
}

bool THeightMapLayer::MixLayers(const TTextureLayer* const* layers, int32_t count, float u, float v, float altitude,
                                float slope, float aspect, int32_t rgb[3], float& weightSum) const {
  TMixEntry kept[MaxMixLayers];
  int32_t n = 0;
  for (int32_t i = 0; i < count && n < MaxMixLayers; ++i) {
    const TTextureLayer* layer = layers[i];
    if (!layer->IsInRange(altitude, slope, aspect)) continue;
    const float w = layer->GetWeight(altitude, slope, aspect);
    uint32_t c = layer->SampleTexture(u, v);
    BlendChildLayers(const_cast<TTextureLayer&>(*layer), c, u, v, altitude, slope, aspect);
    kept[n++] = {w, c, layer};
  }
  if (n == 0) return false;
  float sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    kept[i].Weight *= kept[i].Layer->Weight;
    sum += kept[i].Weight;
  }
  if (sum > 1) {
    for (int32_t i = 0; i < n; ++i) kept[i].Weight /= sum;
    sum = 1;
  }
  int32_t r = 0, g = 0, b = 0;
  for (int32_t i = 0; i < n; ++i) {
    const float w = kept[i].Weight;
    const uint32_t c = kept[i].Colour;
    r += Trunc(float(RedOf(c)) * w);
    g += Trunc(float(GreenOf(c)) * w);
    b += Trunc(float(BlueOf(c)) * w);
  }
  rgb[0] = Clamp255(r);
  rgb[1] = Clamp255(g);
  rgb[2] = Clamp255(b);
  weightSum = sum;
  return true;
}

bool THeightMapLayer::MixLayers(const TTextureLayerList& layers, float u, float v, float altitude, float slope,
                                float aspect, int32_t rgb[3], float& weightSum) const {
  // The mix holds MaxMixLayers layers; of a longer list only the first ones in range take part.
  const TTextureLayer* window[MaxMixLayers];
  const int32_t count = layers.Count();
  int32_t n = 0;
  if (count <= MaxMixLayers) {
    for (; n < count; ++n) window[n] = layers.GetLayer(n);
  } else {
    for (int32_t i = 0; i < count && n < MaxMixLayers; ++i) {
      const TTextureLayer* layer = layers.GetLayer(i);
      if (layer->IsInRange(altitude, slope, aspect)) window[n++] = layer;
    }
  }
  return MixLayers(window, n, u, v, altitude, slope, aspect, rgb, weightSum);
}

bool THeightMapLayer::BlendChildLayers(TTextureLayer& layer, uint32_t& colour, float u, float v, float altitude,
                                       float slope, float aspect) const {
  if (!layer.Children) return false;
  int32_t c[3];
  float s = 0;
  if (!MixLayers(*layer.Children, u, v, altitude, slope, aspect, c, s)) return false;
  if (s < 1) {
    const int32_t p[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (int i = 0; i < 3; ++i) c[i] = Clamp255(Trunc(float(Trunc(float(p[i]) * (1 - s))) + float(c[i]) * s));
  }
  colour = MakeColour(c[0], c[1], c[2]);
  return true;
}

bool THeightMapLayer::GenerateTexture(TBitmap32& output, TDibBitmap* preview, const bool& previewSwitch,
                                      TProgress* progress) {
  if (!HasMaskCells()) {
    TextureUpToDate = false;
    return false;
  }
  BuildNormalMap();
  const int32_t w = output.Width(), h = output.Height();
  bool aspectUsed = false, randomUsed = false;
  for (int32_t i = 0; i < TextureLayers.Count(); ++i) {
    TTextureLayer* layer = TextureLayers.GetLayer(i);
    layer->AutoScale(w);
    aspectUsed = aspectUsed || layer->UsesAspect();
    randomUsed = randomUsed || layer->UsesCurve(bcRandomEdge);
  }
  // The random edge curve draws from the shared generator in pixel order, so those builds stay
  // on one thread; every other build gives the same pixels on any number of threads.
  const bool parallel = !randomUsed && WorthSpreading(int64_t(w) * 10);
  const float fw = float(w), fh = float(h);
  const TRowSpanFunction buildSpan = [&](int32_t y, int32_t first, int32_t last) {
    uint8_t* row = output.GetRow(y);
    const float v = float(y) / fh;
    for (int32_t x = first; x < last; ++x) {
      const float u = float(x) / fw;
      const float altitude = SampleMask(u, v);
      TVector3d n;
      const float slope = SampleNormalAt(u, v, &n);
      const float aspect = aspectUsed ? GetAspectAngle(n) : -1.0f;
      int32_t rgb[3];
      float s;
      const uint32_t colour =
          MixLayers(TextureLayers, u, v, altitude, slope, aspect, rgb, s) ? MakeColour(rgb[0], rgb[1], rgb[2]) : 0;
      std::memcpy(row + size_t(x) * 4, &colour, 4);
    }
  };

  const TRowFunction copyToPreview = [&](int32_t y) {
    if (!preview || !previewSwitch || preview->Width() != w || preview->Height() != h) return;
    const uint8_t* in = output.GetRow(y);
    uint8_t* out = preview->ScanLine(y);
    const int32_t step = preview->PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
    for (int32_t x = 0; x < w; ++x, in += 4, out += step) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  };
  int32_t sinceReport = 0;
  int64_t done = 0;
  const bool result =
      RunReportedRowSpans(0, h, w, buildSpan, &copyToPreview, parallel, progress, sinceReport, done, h);
  // A stopped build keeps the previous picture whole (Save and the 3D view never get a half-built
  // one); the layer stays out of date, so the next build makes it again.
  if (result) SetGeneratedTexture(output);
  TextureUpToDate = result;
  return result;
}

bool THeightMapLayer::GeneratePreview(TDibBitmap& bitmap, TTextureLayer* const* layers, int32_t count,
                                      TProgress* progress) {
  if (!HasMaskCells()) return false;
  BuildNormalMap();
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  for (int32_t i = 0; i < count; ++i) layers[i]->AutoScale(w);
  const int32_t step = bitmap.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  const float fw = float(w), fh = float(h);
  bool answer = true;
  for (int32_t y = 0; y < h && answer; ++y) {
    uint8_t* out = bitmap.ScanLine(y);
    const float v = float(y) / fh;
    for (int32_t x = 0; x < w; ++x, out += step) {
      const float u = float(x) / fw;
      const float altitude = SampleMask(u, v);
      TVector3d n;
      const float slope = SampleNormalAt(u, v, &n);
      int32_t rgb[3] = {0, 0, 0};
      float s;
      if (!MixLayers(layers, count, u, v, altitude, slope, GetAspectAngle(n), rgb, s)) rgb[0] = rgb[1] = rgb[2] = 0;
      out[0] = uint8_t(rgb[2]);
      out[1] = uint8_t(rgb[1]);
      out[2] = uint8_t(rgb[0]);
    }
    if (progress) answer = progress->Step(y + 1, h);
  }
  return answer;
}
