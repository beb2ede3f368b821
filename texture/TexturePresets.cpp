#include "texture/TexturePresets.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"
#include "texture/HeightMapLayer.h"

TTexturePresetCategory::TTexturePresetCategory(const TTexturePresetCategory& other)
    : THeightMapLayerList(other), Name(other.Name), Description(other.Description) {}

void TTexturePresetCategory::Assign(const TTexturePresetCategory& other) {
  if (&other == this) return;
  THeightMapLayerList::Assign(other);
  Name = other.Name;
  Description = other.Description;
}

void TTexturePresetCategory::Read(TIStreamBase& s) {
  // Read into a fresh list first: the layers replace ours only once the whole record was read.
  THeightMapLayerList layers;
  layers.Read(s);
  ReadVersion(s, 0);
  TSimpleString name, description;
  s >> name >> description;
  // Named before they join: joining would rename a repeat on its own, and no one would be told.
  std::vector<TNameChange> changes;
  FRenamedOnRead = layers.MakeNamesUnique(&changes);
  for (TNameChange& change : changes) change.Category = name;
  FNameChangesOnRead = std::move(changes);
  THeightMapLayerList::Assign(layers);
  Name = name;
  Description = description;
}

void TTexturePresetCategory::Write(TOStreamBase& s) const {
  THeightMapLayerList::Write(s);
  s << int32_t(0) << Name << Description;
}

TTexturePresetsList::TTexturePresetsList(const TTexturePresetsList& other)
    : TNamedItemList<TTexturePresetCategory>(other), Modified(other.Modified) {}

TTexturePresetsList& TTexturePresetsList::operator=(const TTexturePresetsList& other) {
  Assign(other);
  Modified = other.Modified;
  return *this;
}

void TTexturePresetsList::SetJPEG(bool jpeg) {
  for (int32_t i = 0; i < Count(); ++i) (*this)[i]->SetJPEG(jpeg);
}

void TTexturePresetsList::Read(TIStreamBase& s) {
  FRenamedOnRead = 0;
  FNameChangesOnRead.clear();
  int32_t version = 0;
  s >> version;  // the named list's own version is not tested
  // Every category holds at least its layers' version and count, its own version and two strings.
  const int32_t count = ReadCount(s, 20);
  std::vector<std::unique_ptr<TTexturePresetCategory>> read;
  read.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto category = std::make_unique<TTexturePresetCategory>();
    category->Read(s);
    read.push_back(std::move(category));
  }
  ReadVersion(s, 0);
  // Presets are chosen by category and name: both are made fit and unique as typed ones are.
  std::unordered_set<std::string> held;
  for (int32_t i = 0; i < Count(); ++i) held.insert((*this)[i]->Name.str());
  std::vector<TSimpleString*> names;
  for (auto& category : read) names.push_back(&category->Name);
  std::vector<TNameChange> changes;
  for (auto& category : read)
    changes.insert(changes.end(), category->NameChangesOnRead().begin(), category->NameChangesOnRead().end());
  std::vector<TNameChange> categoryChanges;
  int32_t renamed = MakeNamesFitAsAdded(held, names, NamelessName(), &categoryChanges);
  for (TNameChange& change : categoryChanges) change.OfCategory = true;
  changes.insert(changes.end(), categoryChanges.begin(), categoryChanges.end());
  for (auto& category : read) renamed += category->RenamedOnRead();
  for (auto& category : read) Add(category.release());
  FRenamedOnRead = renamed;
  FNameChangesOnRead = std::move(changes);
}

void TTexturePresetsList::Write(TOStreamBase& s) const {
  TNamedItemList<TTexturePresetCategory>::Write(s);
  s << int32_t(0);
}

bool TTexturePresetsList::SaveToFile(const TSimpleString& path) const {
  TDataFileHeader header{TSimpleString(FileName)};
  return SaveCompressedFile(path.c_str(), header, [this](TOStreamBase& s) { Write(s); });
}

bool TTexturePresetsList::LoadFromFile(const TSimpleString& path, int32_t* renamed, std::vector<TNameChange>* changes) {
  TDataFileHeader header{TSimpleString(FileName)};
  // Read into a list of its own: a body found short only after its records were read adds nothing.
  TTexturePresetsList loaded;
  if (!LoadCompressedFile(path.c_str(), header, [&loaded](TIStreamBase& s) { loaded.Read(s); })) return false;
  int32_t changed = loaded.RenamedOnRead();
  // A category renamed only as it joins shares its name with one held already: a remembered name
  // is that one's, so only the file's own renames are handed on.
  if (changes) *changes = loaded.NameChangesOnRead();
  while (loaded.Count() > 0) {
    TTexturePresetCategory* category = loaded[0];
    loaded.RemoveAt(0);
    const TSimpleString read = category->Name;
    if (!(Add(category)->Name == read)) ++changed;
  }
  if (renamed) *renamed = changed;
  return true;
}
