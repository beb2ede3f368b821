// The JPEG reader, from memory (embedded pictures) and from a file.
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap32 memory;
  memory.LoadJPEGFromMemory(data, size);
  TBitmap32 file(true);
  file.LoadJPEG(lwfuzz::WriteInput(data, size, ".jpg"));
  return 0;
}
