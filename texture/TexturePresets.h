#pragma once
// Ready-made texture settings: named categories of preset heightmap layers. Applying a preset copies
// its texture layers and lighting onto a layer (THeightMapLayer::CopyTextureSettings). The whole list
// lives in the compressed, checksummed "KorPresetTextures" file ("presetTextures.kpt").
#include "foundation/NamedItemList.h"
#include "foundation/SimpleString.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"

class TIStreamBase;
class TOStreamBase;

class TTexturePresetCategory : public THeightMapLayerList {
public:
  TTexturePresetCategory() = default;
  TTexturePresetCategory(const TTexturePresetCategory& other);

  void Assign(const TTexturePresetCategory& other);
  // The layers' record, int32 version 0, the name and the description. A failed read leaves the
  // category as it was and the exception passes on. The presets' names (and their texture
  // layers') are made fit and unique; RenamedOnRead() tells how many changed, and
  // NameChangesOnRead() how the presets' names changed.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;
  int32_t RenamedOnRead() const { return FRenamedOnRead; }
  const std::vector<TNameChange>& NameChangesOnRead() const { return FNameChangesOnRead; }

  TSimpleString Name{"Preset Category"};
  TSimpleString Description;

private:
  int32_t FRenamedOnRead = 0;
  std::vector<TNameChange> FNameChangesOnRead;
};

class TTexturePresetsList : public TNamedItemList<TTexturePresetCategory> {
public:
  static constexpr const char* FileName = "KorPresetTextures";

  TTexturePresetsList() = default;
  TTexturePresetsList(const TTexturePresetsList& other);
  TTexturePresetsList& operator=(const TTexturePresetsList& other);

  TTexturePresetCategory* FindByName(const TSimpleString& name) const { return Find(name); }
  void SetJPEG(bool jpeg);

  // The named list's record, then int32 version 0 (a newer one throws EStreamVersionError). The
  // categories are read in full before any joins the list, so a failed read adds none. Category,
  // preset and texture layer names read are made fit and unique; RenamedOnRead() counts them.
  void Read(TIStreamBase& s) override;
  void Write(TOStreamBase& s) const override;

  // False when the file cannot be written; an existing file is replaced only by a complete one.
  bool SaveToFile(const TSimpleString& path) const;
  // False on a missing file, another kind of file, a checksum mismatch, a newer record or a short
  // body; the list is then unchanged. Loaded categories are added after those already held;
  // `renamed` is told how many names were changed on the way, and `changes` (when given) how the
  // presets' and categories' names changed (NameChangesOnRead).
  bool LoadFromFile(const TSimpleString& path, int32_t* renamed = nullptr, std::vector<TNameChange>* changes = nullptr);

  // The presets changed since they were loaded; the file is rewritten at close only then.
  bool Modified = false;

  // How many names the last Read changed: categories, presets and their texture layers. (The
  // list's record holds more than the items, so the count is its own, not the item list's.)
  int32_t RenamedOnRead() const { return FRenamedOnRead; }
  // How the last Read changed the presets' names (each with its category as the file named it),
  // then the categories' names (OfCategory): a window remembering a preset by category and name
  // follows the first, then the second.
  const std::vector<TNameChange>& NameChangesOnRead() const { return FNameChangesOnRead; }

protected:
  TSimpleString NamelessName() const override { return TTexturePresetCategory().Name; }

private:
  int32_t FRenamedOnRead = 0;
  std::vector<TNameChange> FNameChangesOnRead;
};
