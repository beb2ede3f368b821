#include "texture/ui/NoisePresetFiles.h"

#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "texture/TexCreateSettingsList.h"

TGuardedDataFile NoisePresetsFile(const std::string& path) {
  return TGuardedDataFile(path, ShippedDefaultsPath(BaseName(path)));
}

void LoadNoisePresets(TGuardedDataFile& file, TTexCreateSettingsList& list) {
  // The list's own read leaves it as it was when it fails, so it can read in place.
  file.Load([&list](const std::string& path) { return list.LoadFromFile(TSimpleString(path.c_str())); });
  ReportDataFileProblems({file.Problem()});
}

bool SaveNoisePresets(TGuardedDataFile& file, TTexCreateSettingsList& list) {
  if (file.Save([&list](const std::string& path) { return list.SaveToFile(TSimpleString(path.c_str())); })) return true;
  ReportDataFileProblems({file.Problem()});
  return false;
}

std::string CheckNoisePresetsFile(const std::string& path) {
  TTexCreateSettingsList scratch;
  TGuardedDataFile file(path);
  file.Load([&scratch](const std::string& p) { return scratch.LoadFromFile(TSimpleString(p.c_str())); });
  return file.Problem();
}
