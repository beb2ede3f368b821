#pragma once
// The placed objects of the world as a ".mes" list a game reads back: the file names of the
// world's objects, then every insert of the terrain with the index of its object and of its
// parent, its position, its rotation in degrees, its scale and its user-data pairs. Little-endian;
// a string is an int32 byte count and that many bytes, without terminator.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin-api/PluginInterface.h"
#include "plugins/common/ByteFile.h"

// Radians to degrees as the file has always been written: the 32-bit value of 180 / pi.
inline constexpr float kRadiansToDegrees = 57.2957763671875f;

// The int32 length of the text and its bytes.
void WriteMesString(lwplugin::TByteWriter& file, const std::string& text);

// The whole file, read through the host's object slots; every string the host hands out is
// released as soon as it is written.
std::vector<uint8_t> BuildObjectsFile(const TPluginHostTable& host);

// Writes the file to path through a temporary file; false (and an existing file untouched) when
// it could not be written.
bool ExportObjectsFile(const TPluginHostTable& host, const std::string& path);
