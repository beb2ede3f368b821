#include "texture/PaintGround.h"

#include <algorithm>
#include <cstring>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"

namespace {

// The first byte of each pixel (the maps are grey).
std::vector<uint8_t> Plane(const TBitmap32& map) {
  std::vector<uint8_t> plane(size_t(map.Width()) * size_t(map.Height()));
  uint8_t* p = plane.data();
  for (int32_t y = 0; y < map.Height(); ++y) {
    const uint8_t* row = map.GetRow(y);
    for (int32_t x = 0; x < map.Width(); ++x) *p++ = row[x * 4];
  }
  return plane;
}

// FNV-1a over 64-bit words: quick enough to run over a layer's texture at each check, and any
// change of a byte changes it.
class TFingerprint {
public:
  template <typename T>
  void Add(T value) {
    Add(&value, sizeof value);
  }
  void Add(const void* data, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; bytes >= 8; bytes -= 8, p += 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    for (; bytes > 0; --bytes, ++p) Mix(*p);
  }
  uint64_t Value() const { return FValue; }

private:
  void Mix(uint64_t word) { FValue = (FValue ^ word) * 0x100000001B3ull; }
  uint64_t FValue = 0xCBF29CE484222325ull;
};

// Rows laid again at a time: the combine's bitmap for them stays small whatever the area.
constexpr int32_t BandRows = 64;

}  // namespace

void TPaintGround::TakeMain(const TDibBitmap& output, bool drawn) {
  // Kept opaque, as the finished 24-bit build is taken into the project's texture.
  FMain.SetSize(output.Width(), output.Height());
  const int32_t step = output.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  for (int32_t y = 0; y < output.Height(); ++y) {
    const uint8_t* s = output.ScanLine(y);
    uint8_t* d = FMain.GetRow(y);
    for (int32_t x = 0; x < output.Width(); ++x, s += step, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 255;
    }
  }
  FMainDrawn = drawn;
  FBuilt = false;
}

uint64_t TPaintGround::Fingerprint(const THeightMapLayer& layer) {
  TFingerprint f;
  f.Add(layer.CombineMode);
  f.Add(layer.Transparent);
  for (float c : layer.TransparentColour) f.Add(c);
  f.Add(layer.TextureLayers.Count() > 0);
  f.Add(layer.Normalisation);
  auto picture = [&f](const TBitmap32* b) {
    f.Add(b ? b->Width() : -1);
    f.Add(b ? b->Height() : -1);
    if (b) f.Add(b->Pixels(), size_t(b->Size()));
  };
  picture(layer.Texture.get());
  picture(layer.Paint.get());
  const TTileHeightMap* mask = layer.Mask.get();
  f.Add(mask ? mask->GetWidth() : -1);
  f.Add(mask ? mask->GetHeight() : -1);
  if (mask) {
    f.Add(int32_t(mask->ElementType()));
    f.Add(mask->Data(), size_t(mask->ElementCount()) * size_t(mask->ElementSize()));
  }
  return f.Value();
}

void TPaintGround::TakeBuild(const TBitmap32* light, const TBitmap32* shadow, THeightMapLayerList& layers) {
  if (FMain.IsEmpty() || layers.Count() == 0) {
    Reset();
    return;
  }
  const THeightMapLayer& base = *layers.GetLayer(0);
  // The build lights with any light map it is given, read at the texture's pixels scaled to the
  // map, and shades only with a shadow map of the light map's size.
  FLit = light && !light->IsEmpty();
  FLightWidth = FLit ? light->Width() : 0;
  FLightHeight = FLit ? light->Height() : 0;
  FShadows = FLit && base.Shadows && shadow && shadow->Width() == FLightWidth && shadow->Height() == FLightHeight;
  FLight = FLit ? Plane(*light) : std::vector<uint8_t>();
  FShadow = FShadows ? Plane(*shadow) : std::vector<uint8_t>();
  FInfluence = base.LightInfluence * 0.01f;
  FDarkness = 1 - base.ShadowDarkness;
  FLater.clear();
  for (int32_t i = 1; i < layers.Count(); ++i) FLater.push_back(Fingerprint(*layers.GetLayer(i)));
  FBuilt = true;
  // The later layers may change before the painting is taken back (an edit of a mask, a layer
  // removed): what they made of the ground is kept while they still are as the build read them.
  FCombined.SetSize(0, 0);
  if (layers.Count() > 1) {
    FCombined.SetSize(Width(), Height());
    Lay(FCombined, TAreaRect(0, 0, Width(), Height()), layers, false, false);
  }
}

void TPaintGround::TakeTexture(const TBitmap32& texture) {
  Reset();
  FMain.Assign(texture);
}

void TPaintGround::Reset() {
  FMain.SetSize(0, 0);
  FLit = FShadows = FBuilt = FMainDrawn = false;
  FLightWidth = FLightHeight = 0;
  FLight.clear();
  FShadow.clear();
  FLater.clear();
  FCombined.SetSize(0, 0);
}

bool TPaintGround::Fits(const THeightMapLayerList& layers) const {
  if (!FBuilt) return true;
  if (layers.Count() != int32_t(FLater.size()) + 1) return false;
  for (size_t i = 0; i < FLater.size(); ++i)
    if (Fingerprint(*layers.GetLayer(int32_t(i) + 1)) != FLater[i]) return false;
  return true;
}

void TPaintGround::PaintArea(TBitmap32& target, TAreaRect area, THeightMapLayerList& layers, bool painted) const {
  Lay(target, area, layers, painted, true);
}

void TPaintGround::Lay(TBitmap32& target, TAreaRect area, THeightMapLayerList& layers, bool painted, bool lit) const {
  const int32_t w = Width(), h = Height();
  if (target.Width() != w || target.Height() != h || !ClipAreaRect(area, w, h)) return;
  lit = lit && FLit;
  // Later layers changed since the build cannot be combined as the build combined them: the
  // ground is then the build's own combine without the painting, and the painting is laid over it.
  const bool asBuilt = !FBuilt || Fits(layers);
  const TBitmap32& source = asBuilt || FCombined.IsEmpty() ? FMain : FCombined;
  const TBitmap32* paint = painted && !asBuilt ? layers.GetLayer(0)->Paint.get() : nullptr;
  if (paint && (paint->Width() != w || paint->Height() != h)) paint = nullptr;
  // The light map's pixel of a texture pixel, as the build reads it.
  const float sx = float(FLightWidth) / float(w), sy = float(FLightHeight) / float(h);
  const int32_t width = area.Right - area.Left;
  for (int32_t top = area.Top; top < area.Bottom; top += BandRows) {
    const int32_t rows = std::min(BandRows, area.Bottom - top);
    // The band as the build held it after the main layer's own step, in the build's pixel order.
    TDibBitmap band(width, rows);
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* s = source.GetPixel(area.Left, top + y);
      const uint8_t* p = paint ? paint->GetPixel(area.Left, top + y) : nullptr;
      uint8_t* d = band.ScanLine(y);
      for (int32_t x = 0; x < width; ++x, s += 4, d += 3) {
        uint8_t pixel[3] = {s[0], s[1], s[2]};
        if (p) {
          // The painting by its alpha, rounded as a build lays it.
          if (const int a = p[3]; a != 0)
            for (int c = 0; c < 3; ++c) pixel[c] = uint8_t((p[c] * a + pixel[c] * (255 - a) + 127) / 255);
          p += 4;
        }
        d[0] = pixel[2];
        d[1] = pixel[1];
        d[2] = pixel[0];
      }
    }
    if (FBuilt && asBuilt) {
      // The main layer's painting, then every later layer, by the build's own steps.
      const TTexturePlace place{area.Left, top, w, h};
      bool drawn = FMainDrawn;
      if (painted) layers.GetLayer(0)->DrawPaintOver(band, place, true);
      layers.CombineLayers(band, place, 1, layers.Count(), drawn, nullptr);
    }
    for (int32_t y = 0; y < rows; ++y) {
      const int32_t ty = top + y;
      const uint8_t* s = band.ScanLine(y);
      const uint8_t* alpha = FMain.GetPixel(area.Left, ty) + 3;
      uint8_t* out = target.GetPixel(area.Left, ty);
      const size_t row = lit ? size_t(std::min(int32_t(float(ty) * sy), FLightHeight - 1)) * size_t(FLightWidth) : 0;
      for (int32_t x = area.Left; x < area.Right; ++x, s += 3, out += 4, alpha += 4) {
        uint8_t pixel[3] = {s[2], s[1], s[0]};
        if (lit) {
          const size_t i = row + size_t(std::min(int32_t(float(x) * sx), FLightWidth - 1));
          const float l = float(FLight[i]) / 255, sh = FShadows ? float(FShadow[i]) / 255 : 1;
          for (int c = 0; c < 3; ++c) pixel[c] = LitChannel(pixel[c], l, sh, FInfluence, FDarkness, FShadows);
        }
        out[0] = pixel[0];
        out[1] = pixel[1];
        out[2] = pixel[2];
        out[3] = *alpha;
      }
    }
  }
}

std::unique_ptr<TBitmap32> TPaintGround::Unpainted(THeightMapLayerList& layers) const {
  if (IsEmpty()) return nullptr;
  auto texture = std::make_unique<TBitmap32>();
  if (!FBuilt) {
    texture->Assign(FMain);
    return texture;
  }
  texture->SetSize(Width(), Height());
  PaintArea(*texture, TAreaRect(0, 0, Width(), Height()), layers, false);
  return texture;
}
