// The texture presets file ("presetTextures.kpt"), which the program reads at every start: the
// whole file through the loader, and the same bytes as the list's body.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"
#include "texture/TexturePresets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TTexturePresetsList list;
    list.LoadFromFile(TSimpleString(lwfuzz::WriteInput(data, size, ".kpt").c_str()));
  }
  {
    TTexturePresetsList list;
    TIMemStream s(data, int64_t(size));
    try {
      list.Read(s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
