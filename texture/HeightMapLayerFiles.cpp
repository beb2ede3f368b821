// The parts of a heightmap layer that go through the foundation's picture and heightmap
// conversions: the mask loaded from its file, the grey mask preview and the hand-paint fitted to
// the texture's size.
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
  if (Paint->Width() == Texture->Width() && Paint->Height() == Texture->Height()) return;
  auto fitted = std::make_unique<TBitmap32>();
  fitted->SetSize(Texture->Width(), Texture->Height());
  Paint->ResampleTo(*fitted);
  Paint = std::move(fitted);
}
