#pragma once
// The texture layers of a heightmap layer, or the children of a texture layer: an owning list
// with unique names, kept in ascending order of altitude range by its sorting operations, and a
// versioned record. The texture settings file (".kts") stores one such list on its own.
#include <cstdint>
#include <string>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"

class TIStreamBase;
class TOStreamBase;
class TTextureLayer;

class TTextureLayerList {
public:
  static constexpr const char* FileName = "KorvalenTexLayers";

  TTextureLayerList() = default;
  ~TTextureLayerList();
  TTextureLayerList(const TTextureLayerList&) = delete;
  TTextureLayerList& operator=(const TTextureLayerList&) = delete;

  // Deep copies of the other's layers, appended in order with unique names; Parent not set.
  void Assign(const TTextureLayerList& other);
  // Appends the record's layers to the list, unrenamed. On any failure nothing is appended and the
  // exception passes on.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;

  int32_t Count() const { return FItems.Count(); }
  TTextureLayer* GetLayer(int32_t index) const { return FItems.Items(index); }
  int32_t IndexOf(const TTextureLayer* layer) const { return FItems.IndexOf(layer); }
  TTextureLayer* FindByName(const TSimpleString& name) const;

  // Unique name, then inserted before the first layer with a greater AltitudeMin, or an equal one
  // and a greater AltitudeMax. The list takes ownership.
  TTextureLayer* AddSorted(TTextureLayer* layer);
  // Unique name, then appended. The list takes ownership.
  TTextureLayer* Add(TTextureLayer* layer);
  // Takes the layer out and inserts it again with AddSorted.
  void Resort(TTextureLayer* layer);
  void Delete(TTextureLayer* layer);
  // Takes the layer out without deleting it; the caller owns it then.
  void Extract(TTextureLayer* layer);
  void Clear();
  void SetParent(TTextureLayer* parent);
  void SetEmbedBitmaps(bool embed);

  // Every layer's name trimmed and made unique within its own list, a child's within its
  // parent's children (the first layer of a name keeps it); answers how many names changed.
  int32_t MakeNamesUnique();

  // The texture settings file. Save replaces an existing file only with a complete one. Load
  // appends the file's layers after the existing ones, or nothing when the file cannot be opened,
  // is of another kind, fails its checksum or holds a record that cannot be read. The layers
  // appended get names of their own as by MakeNamesUnique; `renamed` is told how many changed, and why.
  // How many layers a load renamed: for names the file held twice, empty or padded, and for names
  // of layers already in the list.
  struct TLoadRenames {
    int32_t InFile = 0;
    int32_t Taken = 0;
    bool Any() const { return InFile > 0 || Taken > 0; }
  };
  bool SaveToFile(const TSimpleString& path) const;
  bool LoadFromFile(const TSimpleString& path, TLoadRenames* renamed = nullptr);
  // What a person is told once a loaded file's layers were renamed so, each cause named.
  static std::string RenamedOnLoadMessage(const TLoadRenames& renamed);

private:
  friend class TTextureLayer;
  void ReadNested(TIStreamBase& s, int32_t depth);
  void MakeUniqueName(TTextureLayer* layer) const;

  TTemplateList<TTextureLayer> FItems;
};
