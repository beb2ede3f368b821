#pragma once
// Mesh files are put together in memory and then written through a temporary file in the same
// folder, which replaces the target only after every byte was written and flushed.
#include <string>

// False (and any earlier file of that name untouched) when the file could not be written.
bool WriteExportFile(const std::string& path, const std::string& bytes);
