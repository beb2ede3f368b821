// The parts of a heightmap layer that go through the foundation's picture and heightmap
// conversions: the mask loaded from its file, the grey mask preview and the hand-paint fitted to
// the texture's size.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/PresetPreview.h"

namespace {

// The longest side of a mask's preview picture.
constexpr int32_t kMaskPreviewSide = 512;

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
    if (Mask && (Mask->GetWidth() > kMaskPreviewSide || Mask->GetHeight() > kMaskPreviewSide)) {
      // The preview is shown as a thumbnail: a larger mask is brought down first (keeping its
      // extremes, so its greys are those of the whole mask) rather than drawn cell by cell, which
      // on a 4097 map took half a second of Ctrl+E's opening.
      int32_t width = 0, height = 0;
      TPresetPreviewGround::PictureSize(Mask->GetWidth(), Mask->GetHeight(), kMaskPreviewSide, width, height);
      TTileHeightMap small;
      small.ResizeFrom(*Mask, width, height, rmBilinear);
      small.SaveToBitmap(*preview);
    } else if (Mask) {
      Mask->SaveToBitmap(*preview);
    }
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

namespace {

// Where output sample j of n falls on a source of the given size, as the bilinear resampling puts
// it: the left (upper) source pixel, the next one (clamped at the edge) and the next one's weight.
struct TPaintTap {
  int32_t Index, Next;
  double Weight;
};

TPaintTap PaintTap(int32_t j, int32_t n, int32_t size) {
  const double f = n > 1 ? double(size - 1) * double(j) / double(n - 1) : 0.0;
  const int32_t i = std::clamp(int32_t(f), 0, size - 1);
  return {i, std::min(i + 1, size - 1), f - double(i)};
}

}  // namespace

void ResamplePaint(const TBitmap32& paint, TBitmap32& out) {
  // The coverage resamples as any channel; each colour is weighted by the coverage it was painted
  // with, in floating point, so a barely covered pixel keeps its colour instead of losing it to
  // 8-bit rounding, and uncovered pixels give no colour at all.
  paint.ResampleTo(out);
  if (paint.IsEmpty() || out.IsEmpty()) return;
  std::vector<TPaintTap> columns(size_t(out.Width()));
  for (int32_t x = 0; x < out.Width(); ++x) columns[size_t(x)] = PaintTap(x, out.Width(), paint.Width());
  for (int32_t y = 0; y < out.Height(); ++y) {
    const TPaintTap row = PaintTap(y, out.Height(), paint.Height());
    const uint8_t* upper = paint.GetRow(row.Index);
    const uint8_t* lower = paint.GetRow(row.Next);
    uint8_t* p = out.GetRow(y);
    for (int32_t x = 0; x < out.Width(); ++x, p += 4) {
      const TPaintTap& column = columns[size_t(x)];
      const uint8_t* taps[4] = {upper + column.Index * 4, upper + column.Next * 4, lower + column.Index * 4,
                                lower + column.Next * 4};
      const double weights[4] = {(1 - column.Weight) * (1 - row.Weight), column.Weight * (1 - row.Weight),
                                 (1 - column.Weight) * row.Weight, column.Weight * row.Weight};
      double colour[3] = {0, 0, 0}, cover = 0;
      for (int k = 0; k < 4; ++k) {
        const double w = weights[k] * taps[k][3];
        cover += w;
        for (int c = 0; c < 3; ++c) colour[c] += w * taps[k][c];
      }
      for (int c = 0; c < 3; ++c) p[c] = p[3] && cover > 0 ? uint8_t(std::lround(colour[c] / cover)) : 0;
    }
  }
}
