#include "texture/ui/NoisePresetFiles.h"

#include "foundation/Paths.h"
#include "texture/TexCreateSettingsList.h"

TRepositoryDataFile NoisePresetsFile(const std::string& path) {
  return TRepositoryDataFile(path, ShippedDefaultsPath(BaseName(path)));
}

void LoadNoisePresets(TRepositoryDataFile& file, TTexCreateSettingsList& list) {
  // The list's own read leaves it as it was when it fails, so it can read in place.
  file.Load([&list](const std::string& path) { return list.LoadFromFile(TSimpleString(path.c_str())); });
  ReportDataFileProblems({file.Problem()});
}

bool SaveNoisePresets(TRepositoryDataFile& file, TTexCreateSettingsList& list) {
  if (file.Save([&list](const std::string& path) { return list.SaveToFile(TSimpleString(path.c_str())); })) return true;
  ReportDataFileProblems({file.Problem()});
  return false;
}

std::string CheckNoisePresetsFile(const std::string& path) {
  TTexCreateSettingsList scratch;
  TRepositoryDataFile file(path);
  file.Load([&scratch](const std::string& p) { return scratch.LoadFromFile(TSimpleString(p.c_str())); });
  return file.Problem();
}
