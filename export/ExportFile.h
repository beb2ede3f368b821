#pragma once
// Mesh files are put together in memory and then written through a temporary file in the same
// folder, which replaces the target only after every byte was written and flushed.
#include <string>

#include <functional>

// False (and any earlier file of that name untouched) when the file could not be written. With a
// step, the bytes go out in slices and step() is asked after each with the bytes written so far;
// when it answers false the write stops and leaves nothing behind.
bool WriteExportFile(const std::string& path, const std::string& bytes,
                     const std::function<bool(size_t written)>& step = nullptr);
