#pragma once
// The running program's own version, as the splash, about and update-check windows show it.
#include <string>

#include "foundation/FileVersion.h"

// The running program's version: the one its file carries, or 1.0 when it carries none.
TFileVersion ProgramVersion();
// The same as shown in the splash and about windows: four numbers, or "1.0" without a version.
std::string ProgramVersionText();
// Both for the program file at `path`.
TFileVersion ProgramVersion(const std::string& path);
std::string ProgramVersionText(const std::string& path);
