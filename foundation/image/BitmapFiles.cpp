#include "foundation/image/BitmapFiles.h"

#include "foundation/Paths.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"

const char* const BitmapLoadFilter =
    "All Bitmap files(*.bmp,*.jpg,*.tga,*.png)|*.bmp;*.jpg;*.tga;*.png|Bitmap Files(*.bmp)|*.bmp|JPEG "
    "files(*.jpg)|*.jpg|Targa files(*.tga)|*.tga|PNG files(*.png)|*.png|All Files(*.*)|*.*";
const char* const BitmapSaveFilter =
    "All Bitmap files(*.bmp,*.jpg,*.tga)|*.bmp;*.jpg;*.tga|Bitmap Files(*.bmp)|*.bmp|JPEG files(*.jpg)|*.jpg|Targa "
    "files(*.tga)|*.tga|All Files(*.*)|*.*";
const char* const BitmapDefaultExtension = ".bmp";

// Only the last extension counts, in any case: a folder named "maps.bmp" or a file named
// "photo.Bmp" is taken for what its own extension says.
bool LoadBitmapByName(const std::string& path, TDibBitmap& bitmap) {
  TBitmap32 picture;
  bool loaded = false;
  if (HasExtension(path, ".jpg") || HasExtension(path, ".jpeg")) {
    loaded = picture.LoadJPEG(path);
  } else if (HasExtension(path, ".bmp") || HasExtension(path, ".tga")) {
    // Their rows run from the bottom: read reversed, row 0 is the top.
    picture.SetBottomUp(true);
    loaded = HasExtension(path, ".bmp") ? picture.LoadBMP(path) : picture.LoadTGA(path);
  } else if (HasExtension(path, ".png")) {
    loaded = picture.LoadPNG(path);
  }
  if (!loaded) return false;
  picture.AssignToBitmap(bitmap);
  return true;
}

bool SaveBitmapByName(const TDibBitmap& bitmap, const std::string& path) {
  // Through a 24-bit copy: the buffer takes a 32-bit picture's bytes as they are, which would
  // exchange red and blue in the file.
  TBitmap32 picture;
  if (bitmap.PixelFormat() == TPixelFormat::pf24Bit) {
    picture.AssignFromBitmap(bitmap);
  } else {
    TDibBitmap copy = bitmap;
    copy.SetPixelFormat(TPixelFormat::pf24Bit);
    picture.AssignFromBitmap(copy);
  }
  if (HasExtension(path, ".bmp")) return picture.SaveBMP(path);
  if (HasExtension(path, ".tga")) return picture.SaveTGA(path, 32);
  if (HasExtension(path, ".jpg") || HasExtension(path, ".jpeg")) return picture.SaveJPEG(path);
  return false;
}
