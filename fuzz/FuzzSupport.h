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

// The object tests' world, whose terrain owns every insert it is given, so that the world
// stream's inserts have somewhere to go.
using TFuzzWorld = TTestWorld;

}  // namespace lwfuzz
