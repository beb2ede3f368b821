// The noise presets file (.ats, .tsf): the whole file through the loader, and the same bytes as
// the list's body.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"
#include "texture/TexCreateSettingsList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TTexCreateSettingsList list;
    list.LoadFromFile(TSimpleString(lwfuzz::WriteInput(data, size, ".tsf").c_str()));
  }
  {
    TTexCreateSettingsList list;
    TIMemStream s(data, int64_t(size));
    try {
      list.Read(s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
