#pragma once
// HMP5 terrain tiles for 3D GameStudio: the heightmap cut into a grid of tiles, each written as
// one .hmp file (header, the matching part of the project texture as its skin, one frame of
// vertices with heights above the tile's lowest sample and normal-table indexes), plus a text
// list of every tile's position and base height.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SafeFile.h"
#include "plugin-api/PluginInterface.h"

class TProgress;

class TOStreamBase;

// The samples of tile t when an axis of n samples is cut into m tiles: every tile but the last has
// n div m + 1 samples, so neighbours share their edge sample, and the last one ends on sample n - 1.
struct THmp5Span {
  int32_t Offset = 0;
  int32_t Count = 0;
};
THmp5Span Hmp5TileSamples(int32_t n, int32_t m, int32_t t);
// The texture pixels of tile t when an axis of `size` pixels is cut into m skins; neighbours share
// one pixel column or row as the tiles share their edge samples. Always inside the texture and at
// least one pixel when the texture has any.
THmp5Span Hmp5SkinPixels(int32_t size, int32_t m, int32_t t);

// Exactly one bit set.
bool IsPowerOfTwo(int32_t v);

// One skin level: rows 0, step, 2 step ... below sh and in each the pixels 0, step ... below sw of
// the RGBA texture rows starting at `pixels` (stride in pixels), written as blue, green, red and,
// for a 32-bit skin, 255.
void WriteHmp5Skin(TOStreamBase& out, const uint8_t* pixels, int32_t sw, int32_t sh, int32_t stride,
                   int32_t step, bool alpha);

struct THmp5Tile {
  int32_t Nx = 0, Ny = 0;        // samples
  int32_t XOff = 0, YOff = 0;    // first sample
  float TileW = 0, TileD = 0;    // world extent
  const uint8_t* Skin = nullptr; // first skin pixel in the RGBA texture
  int32_t SkinW = 0, SkinH = 0;
  int32_t TextureW = 0;          // texture row stride in pixels
  bool Mip = false;              // levels of step 2, 4 and 8 follow level 0
  bool Alpha = false;            // 32-bit skin
};

// Writes one tile file's bytes and returns its base height, the lowest sample times the height
// scale, in world units. The tile's rows are read twice (its lowest sample, then its vertices) and
// each row read steps progress (may be null); nothing when progress stopped it.
std::optional<float> WriteHmp5Tile(TOStreamBase& out, const TPluginHostTable& host, const THmp5Tile& tile,
                                   TProgress* progress = nullptr);

// A float as the tile list prints it: the 32-bit value widened exactly, general form with up to 15
// significant digits, fixed notation unless below 0.00001 or too large, "." as decimal separator.
std::string FormatListFloat(float value);

struct THmp5ExportSettings {
  std::string Folder;  // output folder
  std::string Prefix;  // file names start with it
  int32_t TilesX = 1, TilesY = 1;
  bool MipMaps = false;
  bool Alpha = false;  // 32-bit skins
};

// The files that could not be written (each with its error), or that progress stopped the writing
// with nothing changed, as for any export written together; and the files put in place.
struct THmp5ExportResult : TFilesSaved {
  std::vector<std::string> Written;  // tiles in order, then the list
};

// The whole export through the host table: every tile file and the tile list, written together:
// when any cannot be written, none is (each named in Failed) and what was there stays. Building
// the tiles (a large map's reading takes long) and writing them both step progress (may be null),
// which may stop either with nothing changed.
THmp5ExportResult ExportHmp5Tiles(const TPluginHostTable& host, const THmp5ExportSettings& settings,
                                  TProgress* progress = nullptr);
// The files that export writes for a w x h heightmap: the tiles in order, then the list.
std::vector<std::string> Hmp5ExportFiles(int32_t w, int32_t h, const THmp5ExportSettings& settings);
