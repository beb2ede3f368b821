#pragma once
// Writes values into a settings file of the INI text format the way the system's profile writer
// does: a key that exists in its section gets the new value in place, a new key goes after the
// last key of its section, a missing section is added at the end, and every other line of the
// file stays. Section and key names match without regard to case.
#include <string>
#include <utility>
#include <vector>

using TIniValues = std::vector<std::pair<std::string, std::string>>;

// The text with the values set in section, in the order given. Lines end in CR LF.
std::string UpdateIniText(const std::string& text, const std::string& section, const TIniValues& values);

// Reads the file (none is an empty file), sets the values and writes it back through a temporary
// file, so a failed write leaves the old file as it was. False when it could not be written.
bool WriteIniValues(const std::string& path, const std::string& section, const TIniValues& values);
