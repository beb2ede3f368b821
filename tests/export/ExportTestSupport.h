#pragma once
// Small terrains, exporters and the independent reader (assimp) shared by the export tests.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"

// A w x h int16 map whose cell (x, y) is 10 x + 100 y, its samples spanning width x depth world
// units from the first to the last (cells of width / (w - 1)), height scale 0.5.
std::unique_ptr<TTerrainHeightMap> MakeRampMap(int w, int h, float width, float depth);
// A w x h picture whose pixel (x, y) has red x, green y, blue 7.
std::unique_ptr<TBitmap32> MakeTexture(int w, int h);

struct TExportSettings {
  int TilesX = 1, TilesY = 1, SamplesX = 2, SamplesY = 2;
  int TextureWidth = 8, TextureHeight = 8;
  uint8_t TextureType = ettBmp, MeshType = emtXFile;
  float Scale = 1.0f;
  bool Normals = false, Seamless = false, Centred = false;
};
std::unique_ptr<TTerrainXFileExporter> MakeExporter(TTerrainHeightMap& map, const TBitmap32* texture,
                                                    const std::string& folder, const std::string& name,
                                                    const TExportSettings& s);

std::string ReadText(const std::string& path);
// One tile's lists built by hand.
struct TTileLists {
  TVertexArray Vertices, Normals, TexCoords;
  TTemplateArray<int> Indices;
};
TTileLists OneTriangle(bool withNormals);

// assimp on the command line, for reading our files independently. Absent: tests skip.
bool HaveAssimp();
// "assimp info" figures: meshes, vertices, faces, materials (from its statistics lines); -1 when
// a figure was not printed. The whole output in Text.
struct TAssimpInfo {
  int Meshes = -1, Vertices = -1, Faces = -1, Materials = -1, Textures = -1;
  std::string Text;
  bool Ok = false;
};
TAssimpInfo AssimpInfo(const std::string& path);
// The positions, normals and face corners of "assimp export <file> out.obj" and its face count; Ok false when
// the export failed.
struct TObjGeometry {
  std::vector<TVector3d> Positions;
  std::vector<TVector3d> Normals;  // the "vn" lines
  // Per face corner: its position and its normal (0-based; -1 when the corner names none).
  std::vector<std::pair<int, int>> Corners;
  int Faces = 0;
  std::string MaterialText;  // the .mtl file beside it
  bool Ok = false;
};
TObjGeometry AssimpToObj(const std::string& path, const std::string& workFolder);
// Reads one exported tile through assimp, as its figures and as OBJ geometry, and checks what every
// tile of MakeRampMap(5, 5, ...) cut 2 by 2 holds: one mesh of 8 faces. Call it under
// ASSERT_NO_FATAL_FAILURE: it stops where assimp cannot read the file.
void ReadTileWithAssimp(const std::string& path, const std::string& workFolder, TAssimpInfo& info,
                        TObjGeometry& g);
