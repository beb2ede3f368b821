#pragma once
// What the fuzz targets share: the input put into a file for the readers that take a path, and a
// world with a terrain that holds inserts, as the editor's world has, for the object readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "objects/ObjectFixtures.h"

namespace lwfuzz {

// Writes the bytes to this process's own scratch file with the given extension (".bmp", ...)
// and gives its path. The readers pick their format by extension, and parallel runs must not
// share a file, so the name holds the process id.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension);
// Writes the bytes to the file at path, replacing it; false when it cannot.
bool WriteFile(const std::string& path, const void* data, size_t size);

// The GIS target's input is a byte naming the raster's extension (its place in kGisExtensions,
// counted round), then a raster and the files GDAL reads beside it, packed one after the other:
// the raster's bytes, then for each side-car kSideCarMark, its name and a line feed, then its bytes.
// A name "+.aux.xml" is the raster's name followed by ".aux.xml"; a name ".wld" or ".hdr" replaces
// the raster's extension, "-" drops it (a data file beside an ER Mapper header).
inline constexpr char kSideCarMark[] = "\n#LW-SIDECAR ";
// Every name the GIS import offers a driver for, and those GDAL writes the seeds under; "" is a
// raster without an extension. New names go at the end, so an input keeps its name.
inline constexpr const char* kGisExtensions[] = {
    ".tif", ".nc", ".h5", ".hdf", ".grd", ".ers", ".rst", ".hf2", ".hfz", ".gtx", ".sigdem", ".dem", ".bt",
    ".asc", ".jpg", ".png", ".bmp", ".pgm", ".gif", ".img", ".bil", ".flt", ".xyz", ".ter", ".sdat", ".dat",
    ".map", ".kro", ".rsw", ".hdr", ".hgt", ".ct2", "", ".isg", ".byn", ".dt0"};
inline constexpr size_t kGisExtensionCount = sizeof kGisExtensions / sizeof kGisExtensions[0];
// The byte that names an extension of the list.
inline char GisExtensionByte(const std::string& extension) {
  for (size_t i = 0; i < kGisExtensionCount; ++i)
    if (extension == kGisExtensions[i]) return char(i);
  return 0;
}

// The object tests' world, whose terrain owns every insert it is given, so that the world
// stream's inserts have somewhere to go.
using TFuzzWorld = TTestWorld;

}  // namespace lwfuzz
