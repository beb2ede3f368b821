// The PNM reader, as colour (PPM) and as grey (PGM).
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = lwfuzz::WriteInput(data, size, ".pnm");
  TBitmap32 colour;
  colour.LoadPNM(path, false);
  TBitmap32 grey;
  grey.LoadPNM(path, true);
  return 0;
}
