// The world-objects stream that project and object files carry, read over a world's contents.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lwfuzz::TFuzzWorld world;
  TIMemStream s(data, int64_t(size));
  try {
    world.LoadObjects(s, true);
  } catch (const EStreamError&) {
  }
  return 0;
}
