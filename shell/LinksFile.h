#pragma once
// "klinks.txt": an optional text file of name=value lines in the current folder whose values
// replace the program's built-in web addresses ("support": the online-support link, "version":
// the update check's version file).
#include <string>

inline constexpr char LinksFileName[] = "klinks.txt";

// The value of the first line whose name matches (case-insensitively); empty when the file or
// the name is missing.
std::string ReadLinkValue(const std::string& path, const std::string& name);
