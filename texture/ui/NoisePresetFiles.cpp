#include "texture/ui/NoisePresetFiles.h"

#include <map>

#include "foundation/Paths.h"
#include "foundation/Streams.h"
#include "platform/Dialogs.h"
#include "texture/TexCreateSettingsList.h"

TGuardedDataFile NoisePresetsFile(const std::string& path, bool keepBackup) {
  return TGuardedDataFile(path, ShippedDefaultsPath(BaseName(path)), keepBackup ? ChangeExtension(path, ".old") : "");
}

namespace {

// Presets a window of this run could not write, by file: the body, and whether the failure was
// said. A later window opens on them rather than on the file, which still holds the older ones.
struct TUnwritten {
  std::string Body;
  bool Said = false;
};

std::map<std::string, TUnwritten>& Unwritten() {
  static std::map<std::string, TUnwritten> unwritten;
  return unwritten;
}

std::string Body(const TTexCreateSettingsList& list) {
  TSimpleByteArray bytes;
  TOMemStream stream(bytes);
  list.Write(stream);
  return std::string(reinterpret_cast<const char*>(bytes.Data), static_cast<size_t>(stream.Offset()));
}

}  // namespace

TNoisePresetsStore::TNoisePresetsStore(const std::string& path) : FPath(path), FFile(NoisePresetsFile(path)) {}

void TNoisePresetsStore::Load(TTexCreateSettingsList& list) {
  const auto held = Unwritten().find(FPath);
  if (held != Unwritten().end()) {
    // Written by this program from a list it held: read back whole.
    TIMemStream stream(held->second.Body.data(), static_cast<int64_t>(held->second.Body.size()));
    list.Read(stream);
    FBody = held->second.Body;
    return;
  }
  // The list's own read leaves it as it was when it fails, so it can read in place.
  FFile.Load([&list](const std::string& path) { return list.LoadFromFile(TSimpleString(path.c_str())); });
  ReportDataFileProblems({FFile.Problem()});
  FBody = Body(list);
}

bool TNoisePresetsStore::Save(TTexCreateSettingsList& list) {
  std::string body = Body(list);
  const auto held = Unwritten().find(FPath);
  if (body == FBody && held == Unwritten().end()) return true;
  FBody = body;
  if (FFile.Save([&list](const std::string& path) { return list.SaveToFile(TSimpleString(path.c_str())); })) {
    if (held != Unwritten().end()) Unwritten().erase(held);
    return true;
  }
  TUnwritten& unwritten = Unwritten()[FPath];
  unwritten.Body = std::move(body);
  if (!unwritten.Said) ReportDataFileProblems({FFile.Problem()});
  unwritten.Said = true;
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
