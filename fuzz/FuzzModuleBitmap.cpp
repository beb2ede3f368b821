// The bitmap reader the modules share (the heightmap bitmap importer's).
#include <vector>

#include "plugins/common/BmpFile.h"
#include "plugins/common/ByteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    lwplugin::DecodeBmp(std::vector<uint8_t>(data, data + size));
  } catch (const lwplugin::EDamagedFile&) {
  }
  return 0;
}
