#pragma once
// Every brush group and texture group of the program, plus the texture group derived from the
// heightmap layer being edited, and the paint settings file that keeps the groups between runs
// ("paintSettings.kbs", a compressed, checksummed container named "KVPaintBrushes").
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/UniqueNames.h"
#include "tools/paint/PaintBrushes.h"

class THeightMapLayer;

// How a read of the paint settings changed the names of the brushes and of the textures, each with
// its group as the file named it, then those of their groups (OfCategory).
struct TPaintNameChanges {
  std::vector<TNameChange> Brushes;
  std::vector<TNameChange> Textures;
};

class TPaintToolSettingsFileHeader : public TDataFileHeader {
public:
  TPaintToolSettingsFileHeader() : TDataFileHeader("KVPaintBrushes") {}
};

inline constexpr const char* PaintSettingsFileName = "paintSettings.kbs";
inline constexpr const char* PaintSettingsBackupName = "paintSettings.old";
inline constexpr const char* LayerTexturesName = "Current Layer Textures";

class TPaintToolSettings {
public:
  // One empty "Brush group" and one empty "Texture group".
  TPaintToolSettings();
  ~TPaintToolSettings();
  TPaintToolSettings(const TPaintToolSettings&) = delete;
  TPaintToolSettings& operator=(const TPaintToolSettings&) = delete;

  TPaintBrushBitmapList* FindBrushGroup(const TSimpleString& name) const { return BrushGroups.Find(name); }
  TPaintBrushBitmapList* FirstBrushGroup() const { return BrushGroups.First(); }
  // These see the derived group while it is attached.
  TPaintTextureList* FindTextureGroup(const TSimpleString& name) const { return TextureGroups.Find(name); }
  TPaintTextureList* FirstTextureGroup() const { return TextureGroups.First(); }

  // Deep copy: brush groups in the source's order, texture groups in name order, the derived
  // group copied and attached when it holds textures, the modified flag.
  void Assign(const TPaintToolSettings& src);
  // Rebuilds the derived group when the layer changed, and attaches it (sorted by name among the
  // texture groups) while it holds textures.
  void UpdateLayerTextures(THeightMapLayer* layer);
  // Takes the derived group out of the texture groups; with forget set it also drops its
  // textures and the layer, so that the next update rebuilds it.
  void DetachLayerTextures(bool forget);
  bool LayerTexturesAttached() const { return TextureGroups.IndexOf(&LayerTextures) >= 0; }

  // The body: int32 version 0, the brush group list, the texture group list (as they stand).
  void Write(TOStreamBase& s) const;
  // Replaces the groups by the record's; throws on a bad or too new record.
  void Read(TIStreamBase& s);

  // False when the file cannot be written; an existing file is then left as it was.
  bool SaveToFile(const char* path) const;
  // The derived group is detached first. The file is read into fresh settings that replace the
  // groups only when all of it was read: a missing file, another kind of file, a checksum
  // mismatch, a damaged or too new record give false and leave the groups as they were. Names read
  // are made fit and unique within their list; `renamed` is told how many changed, and `changes`
  // (when given) how.
  bool LoadFromFile(const char* path, int32_t* renamed = nullptr, TPaintNameChanges* changes = nullptr);

  TPaintBrushGroupList BrushGroups;
  TPaintTextureGroupList TextureGroups;
  TPaintTextureLayerList LayerTextures;
  bool Modified = false;
};
