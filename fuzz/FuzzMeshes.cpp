// One mesh or material list record on its own: the first byte chooses the record (0 a material
// list, 1 to 7 the object the world builds for that mesh type), the rest is the record.
#include "engine/Material.h"
#include "engine/WorldObject.h"
#include "foundation/Streams.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t kind = data[0] % 8;
  TIMemStream s(data + 1, int64_t(size - 1));
  lwfuzz::TFuzzWorld world;
  try {
    if (kind == 0) {
      TMaterialList materials;
      materials.Read(s);
    } else if (TWorldObject* object = world.CreateObject(kind)) {
      object->Read(s);
    }
  } catch (const EStreamError&) {
  }
  return 0;
}
