// Mesh types whose writers are still to come: their tiles are reported as not written.
#include "export/TerrainXFileExporter.h"

bool TTerrainXFileExporter::Write3dsFile(const std::string&, const TBitmap32&, const TVertexArray&,
                                         const TVertexArray&, const TVertexArray&, const TTemplateArray<int>&) {
  return false;
}
