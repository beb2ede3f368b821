#include "texture/TextureLayerList.h"

#include <memory>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"
#include "texture/TextureLayer.h"

namespace {

// The smallest texture layer record: a version, two empty strings, the flags and the ranges of
// a layer whose picture lives in a file.
constexpr int64_t SmallestLayerBytes = 4 + 4 + 4 + 1 + 1 + 2 * (1 + 4 + 4 + 2 + 4) + (1 + 4 + 4 + 4);

}  // namespace

TTextureLayerList::~TTextureLayerList() = default;

void TTextureLayerList::Clear() { FItems.Clear(); }

void TTextureLayerList::Assign(const TTextureLayerList& other) {
  if (&other == this) return;
  Clear();
  for (int32_t i = 0; i < other.Count(); ++i) {
    auto copy = std::make_unique<TTextureLayer>();
    copy->Assign(*other.GetLayer(i));
    Add(copy.release());
  }
}

void TTextureLayerList::Read(TIStreamBase& s) { ReadNested(s, 0); }

void TTextureLayerList::ReadNested(TIStreamBase& s, int32_t depth) {
  ReadVersion(s, 0);
  const int32_t count = ReadCount(s, SmallestLayerBytes);
  std::vector<std::unique_ptr<TTextureLayer>> layers;
  layers.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    layers.push_back(std::make_unique<TTextureLayer>());
    layers.back()->ReadNested(s, depth);
  }
  for (auto& layer : layers) FItems.Add(layer.release());
}

void TTextureLayerList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->Write(s);
}

TTextureLayer* TTextureLayerList::FindByName(const TSimpleString& name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetLayer(i)->Name == name) return GetLayer(i);
  return nullptr;
}

void TTextureLayerList::MakeUniqueName(TTextureLayer* layer) const {
  const TSimpleString base = layer->Name;
  for (int32_t counter = 1;; ++counter) {
    bool taken = false;
    for (int32_t i = 0; i < Count() && !taken; ++i) taken = GetLayer(i) != layer && GetLayer(i)->Name == layer->Name;
    if (!taken) return;
    layer->Name = base + TSimpleString("_") + TSimpleString(counter);
  }
}

TTextureLayer* TTextureLayerList::AddSorted(TTextureLayer* layer) {
  MakeUniqueName(layer);
  int32_t i = 0;
  for (; i < Count(); ++i) {
    const TTextureLayer* other = GetLayer(i);
    if (other->AltitudeMin > layer->AltitudeMin ||
        (other->AltitudeMin == layer->AltitudeMin && other->AltitudeMax > layer->AltitudeMax))
      break;
  }
  FItems.Insert(i, layer);
  return layer;
}

TTextureLayer* TTextureLayerList::Add(TTextureLayer* layer) {
  MakeUniqueName(layer);
  FItems.Add(layer);
  return layer;
}

void TTextureLayerList::Resort(TTextureLayer* layer) {
  if (IndexOf(layer) < 0) return;
  FItems.Remove(layer);
  AddSorted(layer);
}

void TTextureLayerList::Delete(TTextureLayer* layer) {
  if (IndexOf(layer) < 0) return;
  FItems.Remove(layer);
  delete layer;
}

void TTextureLayerList::Extract(TTextureLayer* layer) { FItems.Remove(layer); }

void TTextureLayerList::SetParent(TTextureLayer* parent) {
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->Parent = parent;
}

void TTextureLayerList::SetEmbedBitmaps(bool embed) {
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->Embedded = embed;
}

bool TTextureLayerList::SaveToFile(const TSimpleString& path) const {
  TDataFileHeader header{TSimpleString(FileName)};
  return SaveCompressedFile(path.c_str(), header, [this](TOStreamBase& s) { Write(s); });
}

int32_t TTextureLayerList::MakeNamesUnique() {
  std::vector<TSimpleString*> names;
  for (int32_t i = 0; i < Count(); ++i) names.push_back(&GetLayer(i)->Name);
  int32_t renamed = ::MakeNamesUnique(names, TSimpleString("Layer"));
  for (int32_t i = 0; i < Count(); ++i)
    if (TTextureLayerList* children = GetLayer(i)->Children.get()) renamed += children->MakeNamesUnique();
  return renamed;
}

std::string TTextureLayerList::RenamedOnLoadMessage(const TLoadRenames& renamed) {
  std::string text;
  if (renamed.InFile > 0)
    text = RenamedNamesMessage("texture layers of this file", "texture layer", "texture layers", renamed.InFile) + ".";
  if (renamed.Taken > 0) {
    if (!text.empty()) text += " ";
    text += std::to_string(renamed.Taken) +
            (renamed.Taken == 1 ? " texture layer of this file had the name of a layer already in the list and was"
                                : " texture layers of this file had the names of layers already in the list and were") +
            " renamed so that each has a name of its own.";
  }
  return text;
}

bool TTextureLayerList::LoadFromFile(const TSimpleString& path, TLoadRenames* renamed) {
  TDataFileHeader header{TSimpleString(FileName)};
  TTextureLayerList loaded;
  if (!LoadCompressedFile(path.c_str(), header, [&loaded](TIStreamBase& s) { loaded.Read(s); })) return false;
  // Named apart, a layer being found by its name in the lists of layers: the file's layers from
  // each other and from the layers already here, which keep theirs, each renamed once. Why each
  // was renamed is told apart.
  TLoadRenames changed;
  std::vector<TSimpleString> kept;
  for (int32_t i = 0; i < Count(); ++i) kept.push_back(GetLayer(i)->Name);
  std::vector<TSimpleString*> joining;
  for (int32_t i = 0; i < loaded.Count(); ++i) {
    joining.push_back(&loaded.GetLayer(i)->Name);
    if (TTextureLayerList* children = loaded.GetLayer(i)->Children.get()) changed.InFile += children->MakeNamesUnique();
  }
  MakeJoiningNamesUnique(kept, joining, TSimpleString("Layer"), changed.InFile, changed.Taken);
  while (loaded.Count() > 0) {
    TTextureLayer* layer = loaded.GetLayer(0);
    loaded.FItems.RemoveAt(0);
    FItems.Add(layer);
  }
  if (renamed) *renamed = changed;
  return true;
}
