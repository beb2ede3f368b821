// The 3D Studio toolkit: the chunk tree of a file, then every mesh and material record read out
// of it and the whole tree loaded into memory, as a program using the toolkit would.
#include "export/3dsftk/Ftk3ds.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = lwfuzz::WriteInput(data, size, ".3ds");
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  if (file3ds* file = OpenFile3ds(path.c_str(), "r")) {
    ReadChunkTree3ds(file, db->topchunk);
    if (!ErrorPending3ds()) {
      const uint32_t meshes = GetMeshCount3ds(db);
      for (uint32_t i = 0; i < meshes && i < 64; ++i) {
        mesh3ds* mesh = nullptr;
        GetMeshByIndex3ds(db, i, mesh);
        if (mesh) ReleaseMeshObject3ds(mesh);
      }
      const uint32_t materials = GetMaterialCount3ds(db);
      for (uint32_t i = 0; i < materials && i < 64; ++i) {
        material3ds* material = nullptr;
        GetMaterialByIndex3ds(db, i, material);
        if (material) ReleaseMaterial3ds(material);
      }
      DisconnectDatabase3ds(db);
    }
  }
  ReleaseDatabase3ds(db);
  CloseAllFiles3ds();
  ClearErrorList3ds();
  return 0;
}
