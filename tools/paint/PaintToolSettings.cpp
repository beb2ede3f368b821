#include "tools/paint/PaintToolSettings.h"

TPaintToolSettings::TPaintToolSettings() {
  BrushGroups.Add(new TPaintBrushBitmapList);
  TextureGroups.Add(new TPaintTextureList);
}

TPaintToolSettings::~TPaintToolSettings() { DetachLayerTextures(false); }

void TPaintToolSettings::DetachLayerTextures(bool forget) {
  TextureGroups.Remove(&LayerTextures);
  if (forget) LayerTextures.SetLayer(nullptr);
}

void TPaintToolSettings::UpdateLayerTextures(THeightMapLayer* layer) {
  if (layer != LayerTextures.Layer) {
    LayerTextures.SetLayer(layer);
    LayerTextures.Name = LayerTexturesName;
  }
  TextureGroups.Remove(&LayerTextures);
  if (LayerTextures.Count() > 0) TextureGroups.InsertSorted(&LayerTextures);
}

void TPaintToolSettings::Assign(const TPaintToolSettings& src) {
  if (&src == this) return;
  DetachLayerTextures(false);
  TextureGroups.DeleteAll();
  BrushGroups.Assign(src.BrushGroups);
  for (int32_t i = 0; i < src.TextureGroups.Count(); ++i) {
    const TPaintTextureList* group = src.TextureGroups[i];
    if (group == &src.LayerTextures) continue;
    TextureGroups.InsertSorted(new TPaintTextureList(*group));
  }
  LayerTextures.DeleteAll();
  for (int32_t i = 0; i < src.LayerTextures.Count(); ++i) LayerTextures.Add(new TPaintTexture(*src.LayerTextures[i]));
  LayerTextures.Key = src.LayerTextures.Key;
  LayerTextures.Name = src.LayerTextures.Name;
  LayerTextures.Description = src.LayerTextures.Description;
  LayerTextures.Layer = src.LayerTextures.Layer;
  LayerTextures.SourceKeys = src.LayerTextures.SourceKeys;
  if (LayerTextures.Count() > 0) TextureGroups.InsertSorted(&LayerTextures);
  Modified = src.Modified;
}

void TPaintToolSettings::Write(TOStreamBase& s) const {
  s << int32_t(0);
  BrushGroups.Write(s);
  // The derived group is rebuilt from the layer whenever it is needed; it is never stored, even
  // when a caller forgot to detach it.
  const bool attached = LayerTexturesAttached();
  s << int32_t(0) << int32_t(TextureGroups.Count() - (attached ? 1 : 0));
  for (int32_t i = 0; i < TextureGroups.Count(); ++i)
    if (TextureGroups[i] != &LayerTextures) TextureGroups[i]->Write(s);
}

void TPaintToolSettings::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  DetachLayerTextures(false);
  BrushGroups.DeleteAll();
  TextureGroups.DeleteAll();
  BrushGroups.Read(s);
  TextureGroups.Read(s);
  if (s.ShortRead()) throw EStreamFormatError("paint settings cut short");
}

bool TPaintToolSettings::SaveToFile(const char* path) const {
  TPaintToolSettingsFileHeader header;
  return SaveCompressedFile(path, header, [this](TOStreamBase& s) { Write(s); });
}

namespace {

// Names the read changed in a group list and in each of its groups.
template <class TGroups>
int32_t RenamedInGroups(const TGroups& groups) {
  int32_t renamed = groups.RenamedOnRead();
  for (int32_t i = 0; i < groups.Count(); ++i) renamed += groups[i]->RenamedOnRead();
  return renamed;
}

// How the read changed the names in each group, each with its group's name as the file held it,
// then how it changed the groups' names.
template <class TGroups>
std::vector<TNameChange> NameChangesInGroups(const TGroups& groups) {
  std::vector<TNameChange> changes;
  for (int32_t i = 0; i < groups.Count(); ++i) {
    TSimpleString readAs = groups[i]->Name;
    for (const TNameChange& group : groups.NameChangesOnRead())
      if (group.To == groups[i]->Name) readAs = group.From;
    for (TNameChange change : groups[i]->NameChangesOnRead()) {
      change.Category = readAs;
      changes.push_back(std::move(change));
    }
  }
  for (TNameChange change : groups.NameChangesOnRead()) {
    change.OfCategory = true;
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace

bool TPaintToolSettings::LoadFromFile(const char* path, int32_t* renamed, TPaintNameChanges* changes) {
  DetachLayerTextures(false);
  TPaintToolSettings fresh;
  TPaintToolSettingsFileHeader header;
  if (!LoadCompressedFile(path, header, [&fresh](TIStreamBase& s) { fresh.Read(s); })) return false;
  // Swap the groups in by moving the items: the lists own pointers only.
  BrushGroups.DeleteAll();
  TextureGroups.DeleteAll();
  for (int32_t i = 0; i < fresh.BrushGroups.Count(); ++i) BrushGroups.TSimpleList::Add(fresh.BrushGroups[i]);
  for (int32_t i = 0; i < fresh.TextureGroups.Count(); ++i) TextureGroups.TSimpleList::Add(fresh.TextureGroups[i]);
  if (renamed) *renamed = RenamedInGroups(fresh.BrushGroups) + RenamedInGroups(fresh.TextureGroups);
  if (changes) *changes = {NameChangesInGroups(fresh.BrushGroups), NameChangesInGroups(fresh.TextureGroups)};
  fresh.BrushGroups.TSimpleList::Clear();
  fresh.TextureGroups.TSimpleList::Clear();
  return true;
}
