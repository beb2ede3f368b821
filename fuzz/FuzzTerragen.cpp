// The Terragen terrain reader of the corekit module.
#include <vector>

#include "plugins/corekit/TerragenFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ReadTerragen(std::vector<uint8_t>(data, data + size));
  } catch (const ETerragenError&) {
  }
  return 0;
}
