#pragma once
// The noise presets files of the Auto Terrain dialog ("autoTerrainSettings.ats") and the Texture
// Creator ("textureSettings.tsf") under the repository data file rule: a damaged file is set
// aside and reported, the program's defaults are read when the user has no file, and a failed
// save is reported with the previous file kept whole.
#include <cstdint>
#include <string>

#include "foundation/GuardedDataFile.h"

class TTexCreateSettingsList;

// The rule for the file at `path`, with the shipped defaults of the same name. The windows rewrite
// the file in place; a write nobody asked for keeps the previous file as "<name>.old".
TGuardedDataFile NoisePresetsFile(const std::string& path, bool keepBackup = false);
// Reads the file (or the defaults) into the list; shows the problem, if any, at once.
void LoadNoisePresets(TGuardedDataFile& file, TTexCreateSettingsList& list);
// Writes the list; false (and the problem shown) when that failed.
bool SaveNoisePresets(TGuardedDataFile& file, TTexCreateSettingsList& list);
// The start-up check: reads the file into a scratch list; a damaged file is set aside. A file whose
// names were made fit on reading is written back with them (the previous file kept as its backup),
// and `renamed` tells how many changed, also when the write failed; then `notWritten` takes the
// system's reason, which the caller says with the renaming. Returns the message line (empty when
// the file is fine or absent, or its new names were written back or not), which the caller shows
// with the others.
std::string CheckNoisePresetsFile(const std::string& path, int32_t* renamed = nullptr,
                                  std::string* notWritten = nullptr);
