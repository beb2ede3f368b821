// The heightmap record that project files and layers embed.
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTerrainHeightMap map(4);
  TIMemStream s(data, int64_t(size));
  try {
    map.Read(s);
  } catch (const EStreamError&) {
  }
  return 0;
}
