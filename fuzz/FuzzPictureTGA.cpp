// The TGA reader, in both row layouts a picture buffer can have.
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = lwfuzz::WriteInput(data, size, ".tga");
  TBitmap32 plain;
  plain.LoadTGA(path);
  TBitmap32 padded(true);
  padded.LoadTGA(path);
  return 0;
}
