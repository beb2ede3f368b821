#include "foundation/image/TextureSource.h"

#include <memory>

#include "foundation/Paths.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"

void TTextureSource::Write(TOStreamBase& s) const { s << int32_t(0); }

void TTextureSource::Read(TIStreamBase& s) { ReadVersion(s, 0); }

TBitmapTextureSource::TBitmapTextureSource(TTexture* owner)
    : TTextureSource(owner), FOwned(std::make_unique<TBitmap32>(true)), FBitmap(FOwned.get()) {}

TBitmapTextureSource::~TBitmapTextureSource() = default;

void TBitmapTextureSource::SetBitmap(int32_t face, TBitmap32* bitmap) {
  if (bitmap == FBitmap) return;  // handing back its own buffer must not free it
  FOwned.reset();
  FBitmap = bitmap;
}

int32_t TBitmapTextureSource::GetHeight() const { return FBitmap ? FBitmap->Height() : 0; }

int32_t TBitmapTextureSource::GetWidth() const { return FBitmap ? FBitmap->Width() : 0; }

bool TBitmapTextureSource::LoadFromFile(const char* path, bool bottomUp) {
  if (!path || !FBitmap) return false;
  FBitmap->SetBottomUp(bottomUp);
  // The extension decides, not a look-alike earlier in the path ("maps.png/detail.tga").
  std::string file(path);
  std::string ext = ExtensionOf(file);
  auto is = [&ext](const char* lower, const char* upper) { return ext == lower || ext == upper; };
  if (is(".jpg", ".JPG")) return FBitmap->LoadJPEG(file);
  if (is(".tga", ".TGA")) return FBitmap->LoadTGA(file);
  if (is(".bmp", ".BMP")) return FBitmap->LoadBMP(file);
  if (is(".ppm", ".PPM")) return FBitmap->LoadPNM(file, false);
  if (is(".pgm", ".PGM")) return FBitmap->LoadPNM(file, true);
  if (is(".png", ".PNG")) return FBitmap->LoadPNG(file);
  return false;
}

TTextureSource* TBitmapTextureSource::Clone() const {
  auto copy = std::make_unique<TBitmapTextureSource>(FOwner);
  if (FBitmap) copy->FBitmap->Assign(*FBitmap);
  return copy.release();
}

void TBitmapTextureSource::Assign(const TBitmapTextureSource& other) {
  if (&other == this) return;
  if (FBitmap && other.FBitmap) FBitmap->Assign(*other.FBitmap);
  FOwner = other.FOwner;
}

void TBitmapTextureSource::Write(TOStreamBase& s) const {
  TTextureSource::Write(s);
  s << int32_t(0);
  if (FBitmap) {
    FBitmap->Write(s);
  } else {
    TBitmap32 empty;
    empty.Write(s);
  }
}

void TBitmapTextureSource::Read(TIStreamBase& s) {
  TTextureSource::Read(s);
  ReadVersion(s, 0);
  if (!FBitmap) {
    FOwned = std::make_unique<TBitmap32>(true);
    FBitmap = FOwned.get();
  }
  FBitmap->Read(s);
}
