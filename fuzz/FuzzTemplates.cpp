// The user-data templates file (.kdt): the whole file through the loader, and the same bytes as
// the list's body.
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"
#include "objects/UserDataTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TUserDataTemplateList list;
    list.LoadFromFile(lwfuzz::WriteInput(data, size, ".kdt").c_str());
  }
  {
    TUserDataTemplateList list;
    TIMemStream s(data, int64_t(size));
    try {
      list.Read(s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
