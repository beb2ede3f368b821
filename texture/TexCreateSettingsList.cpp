#include "texture/TexCreateSettingsList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/UniqueNames.h"

namespace {

// A version 0 record with an empty name and no colour stops.
constexpr int64_t SmallestRecordBytes = 4 + 4 + 2 + 2 + 7 * 4 + 1 + 5 * 4 + 8;

}  // namespace

TTexCreateSettings* TTexCreateSettingsList::FindByName(const TSimpleString& name) const {
  for (int32_t i = 0; i < FCount; ++i)
    if ((*this)[i]->Name == name) return (*this)[i];
  return nullptr;
}

TTexCreateSettings* TTexCreateSettingsList::AddSorted(TTexCreateSettings* preset) {
  int32_t i = 0;
  while (i < FCount && !(preset->Name < (*this)[i]->Name)) ++i;
  Insert(i, preset);
  return preset;
}

bool TTexCreateSettingsList::StoreCurrentAs(const TSimpleString& name) {
  Current.Name = WithoutOuterSpaces(name);
  if (TTexCreateSettings* existing = FindByName(Current.Name)) {
    *existing = Current;
    return false;
  }
  AddSorted(new TTexCreateSettings(Current));
  return true;
}

void TTexCreateSettingsList::DeletePreset(TTexCreateSettings* preset) {
  if (IndexOf(preset) < 0) return;
  Remove(preset);
  delete preset;
}

void TTexCreateSettingsList::Read(TIStreamBase& s) {
  FRenamedOnRead = 0;
  ReadVersion(s, 0);
  int32_t count = ReadCount(s, SmallestRecordBytes);
  std::vector<std::unique_ptr<TTexCreateSettings>> presets;
  presets.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    presets.push_back(std::make_unique<TTexCreateSettings>());
    presets.back()->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("settings list shorter than its records");
  }
  TTexCreateSettings current(Current);
  current.Read(s);
  if (s.ShortRead()) throw EStreamFormatError("settings list shorter than its records");
  // The windows find a preset by its name: each read name is made fit and unique as a typed one.
  std::unordered_set<std::string> held;
  for (int32_t i = 0; i < FCount; ++i) held.insert((*this)[i]->Name.str());
  std::vector<TSimpleString*> names;
  for (auto& p : presets) names.push_back(&p->Name);
  std::vector<TNameChange> changes;
  FRenamedOnRead = MakeNamesFitAsAdded(held, names, TTexCreateSettings().Name, &changes);
  for (auto& p : presets) AddSorted(p.release());
  // The current settings name the preset they came from as the file held its name: when that
  // preset was renamed they follow it, rather than the preset that kept the name they now share;
  // otherwise they find their preset as a typed name would.
  const auto renamed = std::find_if(changes.begin(), changes.end(),
                                    [&current](const TNameChange& c) { return c.From == current.Name; });
  current.Name = renamed != changes.end() ? renamed->To : WithoutOuterSpaces(current.Name);
  Current = current;
}

void TTexCreateSettingsList::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) (*this)[i]->Write(s);
  Current.Write(s);
}

bool TTexCreateSettingsList::SaveToFile(const TSimpleString& path) {
  if (!FUnreadablePath.IsEmpty() && FUnreadablePath == path) return false;
  TTexCreateSettingsFileHeader header(this);
  return SaveCompressedFile(path.c_str(), header, [this](TOStreamBase& s) { Write(s); });
}

bool TTexCreateSettingsList::LoadFromFile(const TSimpleString& path) {
  TTexCreateSettingsFileHeader header(this);
  bool loaded = LoadCompressedFile(path.c_str(), header, [this](TIStreamBase& s) { Read(s); });
  std::error_code error;
  if (loaded) {
    if (FUnreadablePath == path) FUnreadablePath = TSimpleString();
  } else if (std::filesystem::exists(path.c_str(), error)) {
    FUnreadablePath = path;
  }
  return loaded;
}
