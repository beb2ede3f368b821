#pragma once
// The heightmap to and from Terragen files through the host table: the corekit entries "Import
// Terragen .ter file..." and "Export Terragen .ter file...".
#include <string>

#include "plugin-api/PluginInterface.h"
#include "plugins/corekit/TerragenFile.h"


// The file that stands for the heightmap: its size, SCAL (terrain width / W, depth / H, and width
// / W again as metres per terrain unit) and elevations such that every altitude in metres is the
// sample times the height scale. Elevations take one step per height unit where the format's
// 16-bit fields allow it; the vertical unit grows only for a range the format cannot hold
// otherwise.
TTerragenFile BuildTerragenExport(const TPluginHostTable& host);
// Writes the file through a temporary, so a failed export leaves any old file as it was. False
// when it could not be written, or when the map is wider or deeper than the format's 32767 points.
bool ExportTerragenFile(const TPluginHostTable& host, const std::string& path);

// Reads the whole file first and changes the document only when it is complete and consistent:
// the heightmap is resized to the file's grid (nearest; when the host refuses, only the samples
// inside the map are written), the terrain's width becomes the file's x spacing times the map's
// width, and heights and height scale are chosen so that every sample times the height scale is
// the file's altitude in metres. Throws ETerragenError for a damaged or foreign file and returns
// false for one that cannot be opened, both without any change.
bool ImportTerragenFile(const TPluginHostTable& host, const std::string& path);

// The entries: ask the host for the file name and run the transfer; nothing is shown.
void ImportTerragen(TPluginHostTable* host);
void ExportTerragen(TPluginHostTable* host);
