#pragma once
// Reading a DarkBASIC matrix (.dbm) into the host's heightmap, apart from the file question so
// that the reader can be run on bytes alone.
#include <cstdint>
#include <vector>

#include "plugin-api/PluginInterface.h"

// int32 columns - 1, int32 rows - 1, two floats (tile width and depth, unused), then a float
// height per sample, row by row, each divided by the host's height scale and rounded to the
// nearest whole height into the map's top-left corner. A matrix larger than the heightmap, or a
// height scale of 0 or no number, changes nothing; a file too short for its samples throws
// lwplugin::EDamagedFile before any height changes.
void ReadDarkBasicMatrix(TPluginHostTable& host, const std::vector<uint8_t>& bytes);
