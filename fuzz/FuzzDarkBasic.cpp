// The DarkBASIC matrix (.dbm) importer of the quillgrid module, on a 256 x 256 map.
#include <vector>

#include "fuzz/FuzzHost.h"
#include "plugins/common/ByteFile.h"
#include "plugins/quillgrid/DarkBasicMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lwfuzz::TFuzzHost host(256, 256);
  try {
    ReadDarkBasicMatrix(host.Table, std::vector<uint8_t>(data, data + size));
  } catch (const lwplugin::EDamagedFile&) {
  }
  return 0;
}
