// Raw heightmap import. The user gives the size and element type in the import dialog; here the
// first three bytes choose them (size: uint16, type: one of the seven or an unknown one) and the
// rest is the file.
#include "foundation/heightmap/TerrainHeightMap.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t side = int32_t(data[0] | (data[1] << 8));
  const auto type = static_cast<TElementType>(data[2] % 8);
  TTerrainHeightMap map(4);
  map.LoadRaw(lwfuzz::WriteInput(data + 3, size - 3, ".raw"), side, type);
  return 0;
}
