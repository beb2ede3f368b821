#pragma once
// The brushes and textures of the texture paint tool, the named groups that hold them, and the
// texture group derived from the texture layers of the heightmap layer being edited.
//
// A brush picture's grey level gives the coverage of each pixel it stamps; a paint texture is a
// picture tiled over the terrain texture at its scale (picture pixels per terrain-texture pixel).
#include <map>
#include <memory>
#include <string>

#include "foundation/ItemKey.h"
#include "foundation/NamedItemList.h"
#include "foundation/SimpleString.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"

class THeightMapLayer;
class TTextureLayer;
class TTextureLayerList;

class TPaintBrushBitmap {
public:
  TPaintBrushBitmap() = default;
  // The copy a copied list holds: the same item, so the same key.
  TPaintBrushBitmap(const TPaintBrushBitmap& other) : Key(other.Key) { Assign(other); }
  TPaintBrushBitmap& operator=(const TPaintBrushBitmap&) = delete;
  // Name, description and a deep copy of the image (none when the other has none); the key stays.
  void Assign(const TPaintBrushBitmap& other);
  // Takes ownership of the image (null allowed), freeing the current one.
  void SetImage(std::unique_ptr<TBitmap32> image) { Image = std::move(image); }

  // int32 version 0, name, description, int32 has-image, the image record when it has one.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  uint64_t Key = NewItemKey();
  TSimpleString Name{"Brush"};
  TSimpleString Description;
  std::unique_ptr<TBitmap32> Image;
};

class TPaintTexture {
public:
  TPaintTexture() = default;
  TPaintTexture(const TPaintTexture& other) : Key(other.Key) { Assign(other); }
  // Name, image and scale of a texture layer; "From current layer" as its description.
  explicit TPaintTexture(const TTextureLayer& layer);
  TPaintTexture& operator=(const TPaintTexture&) = delete;
  void Assign(const TPaintTexture& other);
  void SetImage(std::unique_ptr<TBitmap32> image) { Image = std::move(image); }
  // The scale the paint tool uses: 1.0 while auto-scaled, else the manual scale.
  void UpdateEffectiveScale() { EffectiveScale = AutoScale ? 1.0f : Scale; }

  // Version 1: int32 1, name, description, int32 has-image, then (with an image) a storage byte 0
  // and the image record. The reader also takes version 0 (no storage byte) and a storage byte
  // other than 0 followed by an int32 byte count and a JPEG stream. The scale is not stored: a
  // texture read is auto-scaled at 1.0.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  uint64_t Key = NewItemKey();
  TSimpleString Name{"Texture"};
  TSimpleString Description;
  std::unique_ptr<TBitmap32> Image;
  bool AutoScale = true;
  float Scale = 1.0f;
  float EffectiveScale = 1.0f;
};

// A brush group: its brushes in list order, a name and a description.
class TPaintBrushBitmapList : public TNamedItemList<TPaintBrushBitmap> {
public:
  TPaintBrushBitmapList() = default;
  TPaintBrushBitmapList(const TPaintBrushBitmapList& other) : TNamedItemList(), Key(other.Key) { Assign(other); }
  ~TPaintBrushBitmapList() override = default;
  // The brushes (deep copies, in order), the name and the description.
  void Assign(const TPaintBrushBitmapList& other);
  // The item list record, int32 version 0, name, description.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;

  uint64_t Key = NewItemKey();
  TSimpleString Name{"Brush group"};
  TSimpleString Description;
};

class TPaintTextureList : public TNamedItemList<TPaintTexture> {
public:
  TPaintTextureList() = default;
  TPaintTextureList(const TPaintTextureList& other) : TNamedItemList(), Key(other.Key) { Assign(other); }
  ~TPaintTextureList() override = default;
  void Assign(const TPaintTextureList& other);
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;

  uint64_t Key = NewItemKey();
  TSimpleString Name{"Texture group"};
  TSimpleString Description;
};

// The texture group of a heightmap layer: one texture per texture layer of its tree, in name
// order. The layer is not owned.
class TPaintTextureLayerList : public TPaintTextureList {
public:
  // Deletes the textures and, for a layer, builds them again from its texture layers.
  void SetLayer(THeightMapLayer* layer);
  THeightMapLayer* Layer = nullptr;
  // The key each texture last had by the place of its texture layer in the tree (the names of
  // the layer and its parents): a rebuild gives the texture of the same layer the same key, so a
  // tool holding it keeps painting with it even where two layers share a name.
  std::map<std::string, uint64_t> SourceKeys;

private:
  void AddTextureLayers(const TTextureLayerList& layers, const std::string& parentPlace,
                        std::map<std::string, uint64_t>& built);
};

using TPaintBrushGroupList = TNamedItemList<TPaintBrushBitmapList>;
using TPaintTextureGroupList = TNamedItemList<TPaintTextureList>;
