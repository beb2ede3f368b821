// The object file (.kof), merged into a world that already holds an object, as File > Import does.
#include "fuzz/FuzzSupport.h"
#include "objects/KorMarker.h"
#include "objects/ObjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lwfuzz::TFuzzWorld world;
  world.CreateObject(MeshTypeKorMarker)->SetName("Flag");
  LoadObjectFile(lwfuzz::WriteInput(data, size, ".kof").c_str(), world);
  return 0;
}
