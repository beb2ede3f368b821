// The texture settings file (.kts): the whole file through the loader, and the same bytes as the
// layer list record behind the checksum.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TTextureLayerList list;
    list.LoadFromFile(TSimpleString(lwfuzz::WriteInput(data, size, ".kts").c_str()));
  }
  {
    TTextureLayerList list;
    TIMemStream s(data, int64_t(size));
    try {
      list.Read(s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
