// The project file: the whole file through the loader (header, deflated body, checksum), and the
// same bytes as a body straight into the body reader, so that mutations reach the records behind
// the checksum too.
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"
#include "project/ProjectFile.h"

namespace {

// The objects a load fills, attached as the main window attaches them.
struct TDocument {
  THeightMapEditorSettings Record;
  TTerrainHeightMap HeightMap;
  TBitmap32 Texture{true};
  TNamedSavedPoints Points;
  lwfuzz::TFuzzWorld World;

  TDocument() {
    Record.HeightMap = &HeightMap;
    Record.Texture = &Texture;
    Record.PointGroups = &Points;
    Record.World = &World;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TDocument d;
    LoadProjectFile(d.Record, lwfuzz::WriteInput(data, size, ".kpj").c_str());
  }
  {
    TDocument d;
    TIMemStream s(data, int64_t(size));
    try {
      ReadProjectBody(d.Record, s);
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
