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
// A window's presets file: it reads the presets when the window opens and writes them at OK or
// close only when they changed, so a window opened and closed on a file that cannot be written
// (a read-only program folder) says nothing. A change that cannot be written is said once, with
// the system's reason, until a write of that file goes well; the presets the windows show stay
// as they were left for the rest of the run (the next window opens on them, and each later save
// tries the file again).
class TNoisePresetsStore {
public:
  explicit TNoisePresetsStore(const std::string& path = {});
  // Reads the file (or the defaults, or what this run could not write) into the list; shows the
  // problem, if any, at once.
  void Load(TTexCreateSettingsList& list);
  // Writes the list when it differs from what was read or last written, or when this run holds
  // presets not yet written; false when a write failed.
  bool Save(TTexCreateSettingsList& list);

private:
  std::string FPath;
  TGuardedDataFile FFile;
  std::string FBody;  // the list's body as read or last written (or held)
};

// The start-up check: reads the file into a scratch list; a damaged file is set aside. A file whose
// names were made fit on reading is written back with them (the previous file kept as its backup),
// and `renamed` tells how many changed, also when the write failed; then `notWritten` takes the
// system's reason, which the caller says with the renaming. Returns the message line (empty when
// the file is fine or absent, or its new names were written back or not), which the caller shows
// with the others.
std::string CheckNoisePresetsFile(const std::string& path, int32_t* renamed = nullptr,
                                  std::string* notWritten = nullptr);
