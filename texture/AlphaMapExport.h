#pragma once
// The ingredients of the terrain texture as files for other programs: one weight map per enabled
// texture layer (how much of its picture belongs at each pixel, in the alpha channel), the light
// map, the base layer's texture and, on request, every texture layer's picture, each Targa map
// cut into a grid of tiles, with a text log (CR LF line ends) that lists them.
#include <cstdint>
#include <string>
#include <vector>

class TBitmap32;
class TFilesTogether;
struct TFileNotWritten;
class TProgress;
class THeightMapLayer;
class THeightMapLayerList;
class TTextureLayer;

struct TAlphaMapExportOptions {
  std::string BaseName{"texLayer"};
  // Put in front of the base name unchanged, so it ends with a path separator (or is empty).
  std::string Folder;
  bool UseLightColour = true;
  bool ClearWhereZero = true;
  bool WriteLog = true;
  bool ExportTextures = true;
  int32_t TextureFormat = 0;  // 0 Windows bitmap, 1 JPEG, any other Targa
  int32_t TilesAcross = 1;
  int32_t TilesDown = 1;
};

// The weight map of one texture layer of a heightmap layer at the size of sizeSource: per pixel
// trunc(w x 255) in all four bytes, or with useLightColour the light map's pixel with that alpha
// (all four bytes 0 where it is 0 and clearWhereZero is set). w is the layer's weight there times
// its Weight, at most 1, and 0 out of its ranges. The heightmap layer's normal map must be built.
// False when the progress (stepped every few rows) answered false: the map is then unfinished.
bool GenerateWeightMap(THeightMapLayer& layer, const TTextureLayer& textureLayer, TBitmap32& map,
                       const TBitmap32& sizeSource, const TBitmap32* lightMap, bool useLightColour,
                       bool clearWhereZero, TProgress* progress = nullptr);

// The tile sizes of a side of `size` pixels cut into `count` tiles: every tile but the last is
// ceil(size / count) wide and the last takes the rest. The count is first held to the side, so
// that no tile is empty; the count used is returned.
int32_t TileCount(int32_t size, int32_t count, int32_t& tileSize, int32_t& lastSize);

// name + ".tga" with one tile, else name + "_" X "_" Y ".tga" per tile, each tile resampled from
// its share of the map; 32 bits per pixel, written into files (put in place with the export's other
// files). False at the first file that could not be written (Finish names it).
bool WriteTiledTGA(const TBitmap32& bitmap, int32_t tilesAcross, int32_t tilesDown, const std::string& name,
                   TFilesTogether& files);
// The log's list of the files WriteTiledTGA writes for the same arguments.
std::string TileNamesText(const std::string& name, int32_t tilesAcross, int32_t tilesDown, int32_t width,
                          int32_t height);

// Every file ExportAlphaMaps writes for the same arguments, so that the files already there can be
// asked about once, before any is replaced.
std::vector<std::string> AlphaMapFiles(const THeightMapLayerList& layers, const TBitmap32& sizeSource,
                                       const TBitmap32* lightMap, const TAlphaMapExportOptions& options);

// The whole export, all its files put in place together or none (a file already there keeps its
// bytes when the export fails); the weight maps are made one at a time. sizeSource is the overall
// texture, whose size the maps take; lightMap, when given, has at least that size. False when a
// file could not be written, and then that file goes to `notWritten`, when given, for the message.
// The progress, when given, hears of every few rows of each weight map and of each file written;
// when it answers false the export stops with no file changed and false, `notWritten` left empty.
bool ExportAlphaMaps(THeightMapLayerList& layers, const TBitmap32& sizeSource, const TBitmap32* lightMap,
                     const TAlphaMapExportOptions& options, TProgress* progress = nullptr,
                     TFileNotWritten* notWritten = nullptr);
