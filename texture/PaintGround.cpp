#include "texture/PaintGround.h"

#include <algorithm>

#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"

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

}  // namespace

void TPaintGround::TakeBuild(const TDibBitmap& unlit, const TBitmap32* light, const TBitmap32* shadow,
                             const THeightMapLayer& base) {
  if (unlit.PixelFormat() == TPixelFormat::pf24Bit) {
    FUnlit.AssignFromBitmap(unlit);
  } else {
    TDibBitmap narrow = unlit;
    narrow.SetPixelFormat(TPixelFormat::pf24Bit);
    FUnlit.AssignFromBitmap(narrow);
  }
  // The build lights with any light map it is given, read at the texture's pixels scaled to the
  // map, and shades only with a shadow map of the light map's size.
  FLit = light && !light->IsEmpty();
  FLightWidth = FLit ? light->Width() : 0;
  FLightHeight = FLit ? light->Height() : 0;
  FShadows = FLit && base.Shadows && shadow && shadow->Width() == FLightWidth && shadow->Height() == FLightHeight;
  FLight = FLit ? Plane(*light) : std::vector<uint8_t>();
  FShadow = FShadows ? Plane(*shadow) : std::vector<uint8_t>();
  FInfluence = base.LightInfluence * 0.01f;
  FBuilt = true;
  FDarkness = 1 - base.ShadowDarkness;
}

void TPaintGround::TakeTexture(const TBitmap32& texture) {
  FUnlit.Assign(texture);
  FLit = FShadows = FBuilt = false;
  FLightWidth = FLightHeight = 0;
  FLight.clear();
  FShadow.clear();
}

void TPaintGround::Reset() {
  FUnlit.SetSize(0, 0);
  FLit = FShadows = FBuilt = false;
  FLightWidth = FLightHeight = 0;
  FLight.clear();
  FShadow.clear();
}

void TPaintGround::PaintArea(TBitmap32& target, TAreaRect area, const TBitmap32* paint) const {
  const int32_t w = Width(), h = Height();
  if (target.Width() != w || target.Height() != h || !ClipAreaRect(area, w, h)) return;
  if (paint && (paint->Width() != w || paint->Height() != h)) paint = nullptr;
  // The light map's pixel of a texture pixel, as the build reads it.
  const float sx = float(FLightWidth) / float(w), sy = float(FLightHeight) / float(h);
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    const uint8_t* ground = FUnlit.GetPixel(area.Left, y);
    const uint8_t* painted = paint ? paint->GetPixel(area.Left, y) : nullptr;
    uint8_t* out = target.GetPixel(area.Left, y);
    const size_t row = FLit ? size_t(std::min(int32_t(float(y) * sy), FLightHeight - 1)) * size_t(FLightWidth) : 0;
    for (int32_t x = area.Left; x < area.Right; ++x, ground += 4, out += 4) {
      uint8_t pixel[4] = {ground[0], ground[1], ground[2], ground[3]};
      // The painting by its alpha, rounded as the build lays it over the layers.
      if (painted && painted[3] != 0) {
        const int a = painted[3];
        for (int c = 0; c < 3; ++c) pixel[c] = uint8_t((painted[c] * a + pixel[c] * (255 - a) + 127) / 255);
      }
      if (painted) painted += 4;
      if (FLit) {
        const size_t i = row + size_t(std::min(int32_t(float(x) * sx), FLightWidth - 1));
        const float l = float(FLight[i]) / 255, s = FShadows ? float(FShadow[i]) / 255 : 1;
        for (int c = 0; c < 3; ++c) pixel[c] = LitChannel(pixel[c], l, s, FInfluence, FDarkness, FShadows);
      }
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
      out[3] = pixel[3];
    }
  }
}

std::unique_ptr<TBitmap32> TPaintGround::Unpainted() const {
  if (IsEmpty()) return nullptr;
  auto texture = std::make_unique<TBitmap32>();
  texture->SetSize(Width(), Height());
  PaintArea(*texture, TAreaRect(0, 0, Width(), Height()), nullptr);
  return texture;
}
