#pragma once
// The three files the terrain is handed to the tester program in, written into the tester's
// folder: its settings, the heightmap as raw samples and the project texture as a picture.
#include <string>

#include "plugin-api/PluginInterface.h"

inline constexpr const char* kTesterSettingsFile = "Korvalen3dTester.ini";
inline constexpr const char* kTesterHeightMapFile = "korvalen3d.raw";
inline constexpr const char* kTesterTextureFile = "korvalen3d.bmp";

// Section "Settings" of the tester's settings file: the names of the other two files, the map's
// size, the terrain's width (truncated), the height scale and the sample step 4. Other keys and
// sections of an existing file stay. False when the file could not be written.
bool WriteTesterSettings(const TPluginHostTable& host, const std::string& path);

// W x H 16-bit samples, little-endian, no header, rows from 0, each from column 0. False when
// the file could not be written.
bool WriteTesterHeightMap(const TPluginHostTable& host, const std::string& path);

// The project texture as a 24-bit picture of its own size, picture row y holding texture row y.
// The host's pixel copy is released however this ends. A project without a texture writes
// nothing and counts as done; false when the picture could not be written.
bool WriteTesterTexture(const TPluginHostTable& host, const std::string& path);
