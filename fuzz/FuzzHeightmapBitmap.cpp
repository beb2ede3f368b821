// Heightmap import from a picture: the reader the file's first bytes suggest (by the extension it
// is given, as the dialog does), then the picture made into a map.
#include <cstring>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/BitmapFiles.h"
#include "foundation/image/DibBitmap.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* extension = ".tga";
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') extension = ".bmp";
  else if (size >= 4 && std::memcmp(data, "\x89PNG", 4) == 0) extension = ".png";
  else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) extension = ".jpg";
  TDibBitmap picture;
  if (!LoadBitmapByName(lwfuzz::WriteInput(data, size, extension), picture)) return 0;
  TTerrainHeightMap map(4);
  map.LoadFromBitmap(picture);
  return 0;
}
