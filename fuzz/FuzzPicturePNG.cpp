// The PNG reader, in both row layouts a picture buffer can have.
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = lwfuzz::WriteInput(data, size, ".png");
  TBitmap32 plain;
  plain.LoadPNG(path);
  TBitmap32 padded(true);
  padded.LoadPNG(path);
  return 0;
}
