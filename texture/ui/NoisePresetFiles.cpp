#include "texture/ui/NoisePresetFiles.h"

#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "texture/TexCreateSettingsList.h"

TGuardedDataFile NoisePresetsFile(const std::string& path, bool keepBackup) {
  return TGuardedDataFile(path, ShippedDefaultsPath(BaseName(path)), keepBackup ? ChangeExtension(path, ".old") : "");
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

std::string CheckNoisePresetsFile(const std::string& path, int32_t* renamed, std::string* notWritten) {
  TTexCreateSettingsList scratch;
  // Nobody asked for this write: the user's file is kept as the backup beside it.
  TGuardedDataFile file = NoisePresetsFile(path, true);
  const TDataFileState state =
      file.Load([&scratch](const std::string& p) { return scratch.LoadFromFile(TSimpleString(p.c_str())); });
  if (renamed) *renamed = 0;
  if (state != TDataFileState::Loaded || scratch.RenamedOnRead() == 0) return file.Problem();
  // The windows read the file anew each time they open and write it only on some closes: the new
  // names are written now, so the renaming is said once and every window sees the same names.
  if (renamed) *renamed = scratch.RenamedOnRead();
  if (file.Save([&scratch](const std::string& p) { return scratch.SaveToFile(TSimpleString(p.c_str())); }))
    return {};
  // The renaming is said with the reason; a second message would only repeat it.
  if (notWritten) {
    *notWritten = file.Reason();
    return {};
  }
  return file.Problem();
}
