// The parts of a heightmap layer that go through the foundation's picture and heightmap
// conversions: the mask loaded from its file, the grey mask preview and the hand-paint fitted to
// the texture's size.
#include <algorithm>
#include <memory>

#include "foundation/Paths.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"

namespace {

// The picture kinds a mask may come from, chosen by the file's extension.
bool LoadPicture(TBitmap32& picture, const std::string& path) {
  if (HasExtension(path, ".jpg") || HasExtension(path, ".jpeg")) return picture.LoadJPEG(path);
  if (HasExtension(path, ".png")) return picture.LoadPNG(path);
  if (HasExtension(path, ".tga")) return picture.LoadTGA(path);
  if (HasExtension(path, ".ppm")) return picture.LoadPNM(path, false);
  if (HasExtension(path, ".pgm")) return picture.LoadPNM(path, true);
  return picture.LoadBMP(path);
}

}  // namespace

void THeightMapLayer::LoadMaskFile() {
  auto mask = std::make_unique<TTileHeightMap>();
  if (!MaskFile.IsEmpty()) {
    bool loaded;
    if (MaskFileRaw) {
      loaded = mask->LoadRaw(MaskFile.str(), RawMaskSize, etInt16);
    } else {
      TBitmap32 picture;
      TDibBitmap bitmap;
      loaded = LoadPicture(picture, MaskFile.str());
      if (loaded) {
        picture.AssignToBitmap(bitmap);
        loaded = mask->LoadFromBitmap(bitmap);
      }
    }
    // A file that cannot be read leaves an empty mask, which the builds skip.
    if (!loaded) mask = std::make_unique<TTileHeightMap>();
  }
  Mask = std::move(mask);
  UpdateMaskPreview();
  UpdateScales();
}

void THeightMapLayer::UpdateMaskPreview() { MaskPreview.reset(); }

const TDibBitmap* THeightMapLayer::GetMaskPreview() {
  if (!MaskPreview) {
    auto preview = std::make_unique<TDibBitmap>(0, 0, TPixelFormat::pf32Bit);
    if (Mask) Mask->SaveToBitmap(*preview);
    MaskPreview = std::move(preview);
  }
  return MaskPreview.get();
}

void THeightMapLayer::FitPaintBitmap() {
  // An empty texture (a layer never built) has no size to fit to; the paint stays as it is
  // rather than being thrown away.
  if (!Paint || !Texture || Texture->IsEmpty()) return;
  FitPaintBitmapTo(Texture->Width(), Texture->Height());
}

void THeightMapLayer::FitPaintBitmapTo(int32_t width, int32_t height) {
  if (!Paint || (Paint->Width() == width && Paint->Height() == height)) return;
  auto fitted = std::make_unique<TBitmap32>();
  fitted->SetSize(width, height);
  ResamplePaint(*Paint, *fitted);
  Paint = std::move(fitted);
}

void ResamplePaint(const TBitmap32& paint, TBitmap32& out) {
  TBitmap32 weighted;
  weighted.Assign(paint);
  for (int32_t y = 0; y < weighted.Height(); ++y) {
    uint8_t* p = weighted.GetRow(y);
    for (int32_t x = 0; x < weighted.Width(); ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 127) / 255);
  }
  weighted.ResampleTo(out);
  for (int32_t y = 0; y < out.Height(); ++y) {
    uint8_t* p = out.GetRow(y);
    for (int32_t x = 0; x < out.Width(); ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = p[3] ? uint8_t(std::min(255, (p[c] * 255 + p[3] / 2) / p[3])) : 0;
  }
}
