#include "tools/paint/PaintBrushes.h"

#include <vector>

#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

namespace {
std::unique_ptr<TBitmap32> CopyImage(const TBitmap32* image) {
  if (!image) return nullptr;
  auto copy = std::make_unique<TBitmap32>();
  copy->Assign(*image);
  return copy;
}

int32_t ReadHasImage(TIStreamBase& s) {
  int32_t has = 0;
  s >> has;
  if (s.ShortRead()) throw EStreamFormatError("paint item cut short");
  return has;
}

std::unique_ptr<TBitmap32> ReadImage(TIStreamBase& s) {
  auto image = std::make_unique<TBitmap32>();
  image->Read(s);
  return image;
}
}  // namespace

void TPaintBrushBitmap::Assign(const TPaintBrushBitmap& other) {
  if (&other == this) return;
  Name = other.Name;
  Description = other.Description;
  Image = CopyImage(other.Image.get());
}

void TPaintBrushBitmap::Write(TOStreamBase& s) const {
  s << int32_t(0) << Name << Description << int32_t(Image ? 1 : 0);
  if (Image) Image->Write(s);
}

void TPaintBrushBitmap::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  TSimpleString name, description;
  s >> name >> description;
  std::unique_ptr<TBitmap32> image;
  if (ReadHasImage(s) != 0) image = ReadImage(s);
  Name = name;
  Description = description;
  Image = std::move(image);
}

TPaintTexture::TPaintTexture(const TTextureLayer& layer)
    : Name(layer.Name),
      Description("From current layer"),
      Image(CopyImage(layer.Texture.get())),
      AutoScale(layer.AutoScaleOn),
      Scale(layer.Scale),
      EffectiveScale(layer.Scale) {}

void TPaintTexture::Assign(const TPaintTexture& other) {
  if (&other == this) return;
  Name = other.Name;
  Description = other.Description;
  Image = CopyImage(other.Image.get());
  AutoScale = other.AutoScale;
  Scale = other.Scale;
  EffectiveScale = other.EffectiveScale;
}

void TPaintTexture::Write(TOStreamBase& s) const {
  s << int32_t(1) << Name << Description << int32_t(Image ? 1 : 0);
  if (!Image) return;
  s << uint8_t(0);
  Image->Write(s);
}

void TPaintTexture::Read(TIStreamBase& s) {
  const int32_t version = ReadVersion(s, 1);
  TSimpleString name, description;
  s >> name >> description;
  std::unique_ptr<TBitmap32> image;
  if (ReadHasImage(s) != 0) {
    uint8_t storage = 0;
    if (version >= 1) s >> storage;
    if (storage == 0) {
      image = ReadImage(s);
    } else {
      // A JPEG stream: its length is checked against what the stream holds before reading it.
      int32_t n = 0;
      s >> n;
      if (s.ShortRead() || n < 0) throw EStreamFormatError("bad JPEG length");
      CheckRemaining(s, n);
      std::vector<uint8_t> bytes(static_cast<size_t>(n));
      if (n > 0) s.ReadData(bytes.data(), n);
      if (s.ShortRead()) throw EStreamFormatError("JPEG cut short");
      image = std::make_unique<TBitmap32>();
      if (!image->LoadJPEGFromMemory(bytes.data(), bytes.size())) throw EStreamFormatError("bad JPEG");
      image->SetConstantAlpha(255);
    }
  }
  Name = name;
  Description = description;
  Image = std::move(image);
  AutoScale = true;
  Scale = 1.0f;
  EffectiveScale = 1.0f;
}


void TPaintBrushBitmapList::Assign(const TPaintBrushBitmapList& other) {
  if (&other == this) return;
  TNamedItemList::Assign(other);
  Name = other.Name;
  Description = other.Description;
}

void TPaintBrushBitmapList::Write(TOStreamBase& s) const {
  TNamedItemList::Write(s);
  s << int32_t(0) << Name << Description;
}

void TPaintBrushBitmapList::Read(TIStreamBase& s) {
  TNamedItemList::Read(s);
  ReadVersion(s, 0);
  s >> Name >> Description;
  if (s.ShortRead()) throw EStreamFormatError("brush group cut short");
}

void TPaintTextureList::Assign(const TPaintTextureList& other) {
  if (&other == this) return;
  TNamedItemList::Assign(other);
  Name = other.Name;
  Description = other.Description;
}

void TPaintTextureList::Write(TOStreamBase& s) const {
  TNamedItemList::Write(s);
  s << int32_t(0) << Name << Description;
}

void TPaintTextureList::Read(TIStreamBase& s) {
  TNamedItemList::Read(s);
  ReadVersion(s, 0);
  s >> Name >> Description;
  if (s.ShortRead()) throw EStreamFormatError("texture group cut short");
}

void TPaintTextureLayerList::SetLayer(THeightMapLayer* layer) {
  Layer = layer;
  DeleteAll();
  if (!layer) return;  // the keys stay for the layer's return
  std::map<std::string, uint64_t> built;
  AddTextureLayers(layer->TextureLayers, std::string(), built);
  SourceKeys = std::move(built);
}

void TPaintTextureLayerList::AddTextureLayers(const TTextureLayerList& layers, const std::string& parentPlace,
                                              std::map<std::string, uint64_t>& built) {
  for (int32_t i = 0; i < layers.Count(); ++i) {
    const TTextureLayer* layer = layers.GetLayer(i);
    // Separators no typed name holds; a sibling of an equal name takes the next place of it.
    std::string place = parentPlace + '\x1f' + layer->Name.c_str();
    while (built.count(place)) place += '\x1e';
    auto texture = std::make_unique<TPaintTexture>(*layer);
    if (const auto kept = SourceKeys.find(place); kept != SourceKeys.end()) texture->Key = kept->second;
    built[place] = texture->Key;
    InsertSorted(texture.release());
    if (layer->Children) AddTextureLayers(*layer->Children, place, built);
  }
}
