#pragma once
// Named noise settings (presets) kept in byte-wise name order, together with the settings being
// edited, stored as a compressed, checksummed "KVTextures" file ("autoTerrainSettings.ats",
// "textureSettings.tsf").
#include <cstdint>

#include "foundation/FileContainer.h"
#include "foundation/SimpleList.h"
#include "texture/TexCreateSettings.h"

class TTexCreateSettingsList;

class TTexCreateSettingsFileHeader : public TDataFileHeader {
public:
  explicit TTexCreateSettingsFileHeader(TTexCreateSettingsList* list)
      : TDataFileHeader(TSimpleString("KVTextures")), List(list) {}
  TTexCreateSettingsList* List;
};

class TTexCreateSettingsList : public TTemplateList<TTexCreateSettings> {
public:
  TTexCreateSettingsList() = default;

  // The first preset whose name is equal, or null.
  TTexCreateSettings* FindByName(const TSimpleString& name) const;
  // Takes ownership; the preset goes before the first one whose name is greater (equal names
  // after the existing ones).
  TTexCreateSettings* AddSorted(TTexCreateSettings* preset);
  // Takes a preset out of the list without deleting it.
  void Remove(TTexCreateSettings* preset) { TSimpleList::Remove(preset); }

  // The windows' Save: the current settings take the name (without outer spaces); a preset of that name is overwritten
  // in place with a copy of them, or a copy is added in name order. True when one was added (the
  // windows then fill their list again).
  bool StoreCurrentAs(const TSimpleString& name);
  // The windows' Delete: takes the preset out and deletes it.
  void DeletePreset(TTexCreateSettings* preset);

  // The body: int32 0, count, the presets, then the current settings. A read adds the presets
  // (merged in name order) and reads the current settings over the held ones only once the whole
  // body was read; a failure leaves the list as it was. Read names are trimmed, a nameless one
  // named and a taken one made unique, as the other named lists read theirs; the current settings'
  // name is trimmed too.
  void Read(TIStreamBase& s);
  // How many names the last successful read changed.
  int32_t RenamedOnRead() const { return FRenamedOnRead; }
  void Write(TOStreamBase& s) const;

  // False when the file cannot be written; an existing file is replaced only by a complete one.
  // A file that this list failed to read is never overwritten, so presets of a damaged file or of
  // a newer program are not lost to a save that follows.
  bool SaveToFile(const TSimpleString& path);
  // False on a missing or unreadable file, a wrong container name, a checksum mismatch, a record
  // version above the known ones or a short body; the list is then unchanged.
  bool LoadFromFile(const TSimpleString& path);

  TTexCreateSettings Current;

private:
  TSimpleString FUnreadablePath;
  int32_t FRenamedOnRead = 0;
};
