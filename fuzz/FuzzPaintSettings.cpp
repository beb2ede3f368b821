// The paint settings file ("paintSettings.kbs", read at every start): the whole file through the
// loader, and the same bytes as the settings body.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"
#include "tools/paint/PaintToolSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TPaintToolSettings settings;
    settings.LoadFromFile(lwfuzz::WriteInput(data, size, ".kbs").c_str());
  }
  {
    TPaintToolSettings settings;
    TIMemStream s(data, int64_t(size));
    try {
      settings.Read(s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
