#pragma once
// Reads a raster elevation file through GDAL into the host's heightmap, its first column and row at
// sample (startX, startY), growing the heightmap when the raster does not fit.
#include <cstdint>
#include <string>

#include "plugin-api/PluginInterface.h"

// The largest heightmap side the import asks the host for; a larger need is treated as a refused
// resize, so a size read from a file never drives an unbounded allocation.
inline constexpr int64_t kMaxImportSide = 16384;

// Shows its own messages. The heightmap, its height scale and its extent change only once the raster
// has been read whole and its heights, height scale and extent are finite (the scale and extent
// positive); a file whose size, or native block, is out of proportion with its bytes is never read,
// and one whose header claims more than its bytes hold is never opened. No projection is looked up.
void ImportRaster(TPluginHostTable& host, const std::string& fileName, int32_t startX, int32_t startY);
