#include "texture/TexturePresets.h"

#include <memory>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/Streams.h"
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
  for (auto& category : read) Add(category.release());
}

void TTexturePresetsList::Write(TOStreamBase& s) const {
  TNamedItemList<TTexturePresetCategory>::Write(s);
  s << int32_t(0);
}

bool TTexturePresetsList::SaveToFile(const TSimpleString& path) const {
  TDataFileHeader header{TSimpleString(FileName)};
  return SaveCompressedFile(path.c_str(), header, [this](TOStreamBase& s) { Write(s); });
}

bool TTexturePresetsList::LoadFromFile(const TSimpleString& path) {
  TDataFileHeader header{TSimpleString(FileName)};
  // Read into a list of its own: a body found short only after its records were read adds nothing.
  TTexturePresetsList loaded;
  if (!LoadCompressedFile(path.c_str(), header, [&loaded](TIStreamBase& s) { loaded.Read(s); })) return false;
  while (loaded.Count() > 0) {
    TTexturePresetCategory* category = loaded[0];
    loaded.RemoveAt(0);
    Add(category);
  }
  return true;
}
