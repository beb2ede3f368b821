#pragma once
// The terrain's surface normals as a 24-bit BMP picture: each pixel holds the normal sampled at
// the matching position of the map, each component c (-1..1) stored as the byte c x 127 + 127.
#include <cstdint>
#include <string>

#include "foundation/SafeFile.h"
#include "plugin-api/PluginInterface.h"

class TProgress;

// Channel orders: 0 x, y, z -> red, green, blue; 1 x, y, z -> red, blue, green.
inline constexpr int32_t kNormalEncodingRgb = 0;
inline constexpr int32_t kNormalEncodingRbg = 1;
inline constexpr int32_t kNormalMapMaxSize = 10000;

// c x 127 + 127 truncated toward zero, kept inside 0..254.
uint8_t EncodeNormalComponent(float c);

// Writes a w x h picture (each 1..10000) to path through a temporary file. Pixel (x, y), row 0 at
// the top, samples the normal at u = x / (w - 1), v = y / (h - 1) of the map, so the corners
// sample the map's corners; a picture one pixel wide or high samples the middle of the map along
// that axis. path is named failed when the sizes are out of range or the file could not be
// written. The rows step progress (may be null); when it answers false the writing stops and
// whatever was at path stays as it was.
TFilesSaved ExportNormalMapFile(const TPluginHostTable& host, const std::string& path, int32_t w, int32_t h,
                                int32_t encoding, TProgress* progress = nullptr);
