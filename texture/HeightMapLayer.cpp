#include "texture/HeightMapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Streams.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/TextureLayer.h"

const char* const CombineModeCaptions[5] = {"Replace", "Add", "Average", "Ignore", "Blend"};
const bool THeightMapLayer::NoPreview = false;

namespace {

template <class T>
std::unique_ptr<T> CopyOf(const T* item);

template <>
std::unique_ptr<TBitmap32> CopyOf(const TBitmap32* item) {
  if (!item) return nullptr;
  auto copy = std::make_unique<TBitmap32>();
  copy->Assign(*item);
  return copy;
}

template <>
std::unique_ptr<TDibBitmap> CopyOf(const TDibBitmap* item) {
  return item ? std::make_unique<TDibBitmap>(*item) : nullptr;
}

template <>
std::unique_ptr<TNormalMap> CopyOf(const TNormalMap* item) {
  return item ? std::make_unique<TNormalMap>(*item) : nullptr;
}

// Modes live in a byte and travel as int16; the low byte counts.
uint8_t ReadMode(TIStreamBase& s) {
  int16_t value = 0;
  s >> value;
  return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

THeightMapLayer::THeightMapLayer() = default;
THeightMapLayer::~THeightMapLayer() = default;

void THeightMapLayer::Assign(const THeightMapLayer& other, TProgress* progress) {
  if (&other == this) return;
  Name = other.Name;
  Description = other.Description;
  CombineMode = other.CombineMode;
  HeightMode = other.HeightMode;
  Transparent = other.Transparent;
  for (int i = 0; i < 4; ++i) TransparentColour[i] = other.TransparentColour[i];
  MaskFile = other.MaskFile;
  MaskFileRaw = other.MaskFileRaw;
  Embed = other.Embed;
  if (other.Mask)
    SetMask(*other.Mask, progress);
  else
    Mask.reset();
  NormalMap = CopyOf(other.NormalMap.get());
  FNormalSource.clear();
  if (other.Texture)
    SetGeneratedTexture(*other.Texture);
  else
    Texture.reset();
  MaskPreview = CopyOf(other.MaskPreview.get());
  TextureUpToDate = other.TextureUpToDate;
  CopyTextureSettings(other);
  HeightScale = other.HeightScale;
  NormaliseMode = other.NormaliseMode;
  NormaliseValue = other.NormaliseValue;
  WaterHeight = other.WaterHeight;
  TileSize = other.TileSize;
  MetresPerUnit = other.MetresPerUnit;
  Normalisation = other.Normalisation;
  AltitudeMinMetres = other.AltitudeMinMetres;
  AltitudeMaxMetres = other.AltitudeMaxMetres;
  EditWindow = other.EditWindow;
  Paint = CopyOf(other.Paint.get());
}

void THeightMapLayer::CopyTextureSettings(const THeightMapLayer& other) {
  if (&other == this) return;
  TextureLayers.Assign(other.TextureLayers);
  Lighting = other.Lighting;
  LightDirection = other.LightDirection;
  LightInfluence = other.LightInfluence;
  Shadows = other.Shadows;
  ShadowDarkness = other.ShadowDarkness;
  SoftShadows = other.SoftShadows;
  SoftLevel = other.SoftLevel;
}

void THeightMapLayer::Read(TIStreamBase& s) {
  const int32_t version = ReadVersion(s, RecordVersion);
  FNormalSource.clear();
  s >> Name;
  CombineMode = ReadMode(s);
  HeightMode = ReadMode(s);
  s >> MaskFile >> Embed;
  if (Embed) {
    bool hasMask = true;
    if (version >= 5) s >> hasMask;
    if (!hasMask) {
      Mask.reset();
    } else {
      auto mask = Mask ? std::move(Mask) : std::make_unique<TTileHeightMap>();
      mask->Read(s);
      Mask = std::move(mask);
      UpdateMaskPreview();
    }
  }
  s >> MaskFileRaw;
  TextureLayers.Read(s);
  TextureUpToDate = false;
  s >> HeightScale >> Lighting >> LightDirection.x >> LightDirection.y >> LightDirection.z >> LightInfluence >>
      Shadows >> ShadowDarkness >> WaterHeight >> TileSize;
  if (version >= 1) {
    NormaliseMode = ReadMode(s);
    s >> NormaliseValue;
  }
  if (version >= 2) {
    int32_t reserved = 0;
    s >> Transparent >> reserved;
    for (float& c : TransparentColour) s >> c;
  }
  if (version >= 3) s >> SoftShadows >> SoftLevel;
  if (version >= 4) {
    Paint.reset();
    int32_t hasPaint = 0;
    s >> hasPaint;
    if (hasPaint == 1) {
      auto paint = std::make_unique<TBitmap32>();
      paint->Read(s);
      Paint = std::move(paint);
    } else if (hasPaint != 0) {
      throw EStreamFormatError("bad paint flag");
    }
  }
  if (version >= 6) s >> Description;
  if (s.ShortRead()) throw EStreamFormatError("heightmap layer shorter than its record");
  if (!Embed) LoadMaskFile();
  UpdateScales();
}

void THeightMapLayer::Write(TOStreamBase& s) const {
  s << RecordVersion << Name << int16_t(int8_t(CombineMode)) << int16_t(int8_t(HeightMode)) << MaskFile << Embed;
  if (Embed) {
    s << bool(Mask != nullptr);
    if (Mask) Mask->Write(s);
  }
  s << MaskFileRaw;
  TextureLayers.Write(s);
  s << HeightScale << Lighting << LightDirection.x << LightDirection.y << LightDirection.z << LightInfluence
    << Shadows << ShadowDarkness << WaterHeight << TileSize;
  s << int16_t(int8_t(NormaliseMode)) << NormaliseValue;
  s << Transparent << int32_t(0);
  for (float c : TransparentColour) s << c;
  s << SoftShadows << SoftLevel;
  s << int32_t(Paint ? 1 : 0);
  if (Paint) Paint->Write(s);
  s << Description;
}

void THeightMapLayer::SetMask(const TTileHeightMap& mask, TProgress* progress) {
  if (Mask.get() != &mask) {
    if (Mask && Mask->ElementType() == mask.ElementType() && Mask->BlockWidth() == mask.BlockWidth() &&
        Mask->BlockHeight() == mask.BlockHeight()) {
      // The same shape: copied into the memory the layer holds (no allocation that could fail
      // halfway, no fresh pages to fault in for every write-back of a big map).
      Mask->Assign(mask, progress);
    } else {
      auto copy = std::make_unique<TTileHeightMap>();
      copy->Assign(mask, progress);
      Mask = std::move(copy);
    }
  }
  UpdateScales();
  UpdateMaskPreview();
}

void THeightMapLayer::ClearMask() { Mask.reset(); }

void THeightMapLayer::BuildNormalMap(TProgress* progress) {
  if (!Mask) {
    NormalMap.reset();
    FNormalSource.clear();
    return;
  }
  const uint8_t* cells = Mask->Data();
  const size_t bytes = size_t(Mask->ByteCount());
  if (NormalMap && FNormalScale == MetresPerUnit && FNormalExtent == TileSize &&
      FNormalSourceWidth == Mask->BlockWidth() && FNormalSourceHeight == Mask->BlockHeight() &&
      FNormalSource.size() == bytes && (bytes == 0 || std::memcmp(FNormalSource.data(), cells, bytes) == 0))
    return;
  SetNormalMap(std::make_unique<TNormalMap>(*Mask, MetresPerUnit, TileSize, progress));
}

void THeightMapLayer::SetNormalMap(std::unique_ptr<TNormalMap> normals) {
  NormalMap = std::move(normals);
  if (!Mask || !NormalMap) {
    FNormalSource.clear();
    return;
  }
  const uint8_t* cells = Mask->Data();
  const size_t bytes = size_t(Mask->ByteCount());
  FNormalSource.assign(cells, cells + bytes);
  FNormalSourceWidth = Mask->BlockWidth();
  FNormalSourceHeight = Mask->BlockHeight();
  FNormalScale = MetresPerUnit;
  FNormalExtent = TileSize;
}

void THeightMapLayer::SetTileSize(float metres) {
  TileSize = metres;
  UpdateScales();
}

void THeightMapLayer::SetHeightScale(float metresPerUnit) {
  HeightScale = metresPerUnit;
  UpdateScales();
}

void THeightMapLayer::SetWaterHeight(float height) {
  WaterHeight = height;
  UpdateScales();
}

void THeightMapLayer::SetNormaliseMode(uint8_t mode) {
  NormaliseMode = mode;
  UpdateScales();
}

float THeightMapLayer::GetNormaliseValue() const { return NormaliseValue * MetresPerUnit; }

void THeightMapLayer::SetNormaliseValue(float metres) {
  // A height scale of 0 (possible in a record) would make the stored value infinite.
  NormaliseValue = MetresPerUnit != 0 ? metres / MetresPerUnit : metres;
  UpdateScales();
}

void THeightMapLayer::UpdateNormalisation() {
  if (NormaliseMode == 0) {
    const float highest = float(Mask ? Mask->Maximum : 0), lowest = float(Mask ? Mask->Minimum : 0);
    if (std::fabs(highest) > std::fabs(lowest))
      Normalisation = highest != 0 ? 1 / std::fabs(highest) : 1;
    else
      Normalisation = lowest != 0 ? 1 / std::fabs(lowest) : 1;
  } else if (NormaliseMode == 1) {
    Normalisation = NormaliseValue != 0 ? 1 / NormaliseValue : 1;
  }
}

void THeightMapLayer::UpdateScales() {
  if (Mask) {
    MetresPerUnit = HeightScale;
    UpdateNormalisation();
    AltitudeMinMetres = float(Mask->Minimum) * MetresPerUnit;
    AltitudeMaxMetres = float(Mask->Maximum) * MetresPerUnit;
  } else {
    MetresPerUnit = 1;
    Normalisation = 1;
    AltitudeMinMetres = 0;
    AltitudeMaxMetres = 0;
  }
}

bool THeightMapLayer::HasMaskCells() const { return Mask && Mask->GetWidth() > 0 && Mask->GetHeight() > 0; }

std::unique_ptr<TTerrainHeightMap> THeightMapLayer::MakeGroundMap() const {
  if (!HasMaskCells()) return nullptr;
  auto ground = std::make_unique<TTerrainHeightMap>();
  ground->TTileHeightMap::Assign(*Mask);
  // The terrain's mesh reads 16-bit cells.
  ground->SetElementType(etInt16);
  ground->SetExtents(TileSize, TileSize, HeightScale);
  ground->RecalcMinMax();
  return ground;
}

float THeightMapLayer::GetMaskValue(int32_t x, int32_t y) const {
  return float(Mask->GetValueExtrapolated(x, y)) * Normalisation;
}

float THeightMapLayer::SampleMask(float u, float v) const {
  if (!Mask) return 0;
  const int32_t w = Mask->GetWidth(), h = Mask->GetHeight();
  if (w <= 0 || h <= 0) return 0;
  const float x = float(w) * u, y = float(h) * v;
  const int32_t ix = int32_t(x), iy = int32_t(y);
  const float fx = x - float(ix), fy = y - float(iy);
  const bool left = 1 - fx > 0.00001f, right = fx > 0.00001f;
  float v00, v01, v10, v11;
  if (ix >= 0 && ix + 1 < w && iy >= 0 && iy + 1 < h && Mask->ElementType() == etInt16) {
    // Inside the map the cells are read straight from their rows.
    const int16_t* row0 = Mask->Int16Row(iy);
    const int16_t* row1 = Mask->Int16Row(iy + 1);
    v00 = left ? float(row0[ix]) * Normalisation : 0;
    v01 = left ? float(row1[ix]) * Normalisation : 0;
    v10 = right ? float(row0[ix + 1]) * Normalisation : 0;
    v11 = right ? float(row1[ix + 1]) * Normalisation : 0;
  } else {
    v00 = left ? GetMaskValue(ix, iy) : 0;
    v01 = left ? GetMaskValue(ix, iy + 1) : 0;
    v10 = right ? GetMaskValue(ix + 1, iy) : 0;
    v11 = right ? GetMaskValue(ix + 1, iy + 1) : 0;
  }
  return (1 - fy) * ((1 - fx) * v00 + fx * v10) + fy * ((1 - fx) * v01 + fx * v11);
}

float THeightMapLayer::SampleNormalAt(float u, float v, TVector3d* normal) const {
  if (!NormalMap) {
    if (normal) *normal = TVector3d(0, 1, 0);
    return 0;
  }
  const int32_t w = NormalMap->StoredWidth() - 2, h = NormalMap->StoredHeight() - 2;
  if (w <= 0 || h <= 0) {
    if (normal) *normal = TVector3d(0, 1, 0);
    return 0;
  }
  const float x = float(w) * u, y = float(h) * v;
  // Positions are kept on the stored cells, border included; the build never leaves them.
  const int32_t ix = std::clamp(int32_t(x), -1, w - 1), iy = std::clamp(int32_t(y), -1, h - 1);
  const float fx = x - float(ix), fy = y - float(iy);
  const bool left = 1 - fx > 0.00001f, right = fx > 0.00001f;
  const TNormalMap::TCell zero{0, 0, 0, 0};
  const TNormalMap::TCell& c00 = left ? NormalMap->GetCell(ix, iy) : zero;
  const TNormalMap::TCell& c01 = left ? NormalMap->GetCell(ix, iy + 1) : zero;
  const TNormalMap::TCell& c10 = right ? NormalMap->GetCell(ix + 1, iy) : zero;
  const TNormalMap::TCell& c11 = right ? NormalMap->GetCell(ix + 1, iy + 1) : zero;
  auto blend = [&](float TNormalMap::TCell::*field) {
    return (1 - fy) * ((1 - fx) * (c00.*field) + fx * (c10.*field)) + fy * ((1 - fx) * (c01.*field) + fx * (c11.*field));
  };
  if (normal) *normal = TVector3d(blend(&TNormalMap::TCell::NX), blend(&TNormalMap::TCell::NY), blend(&TNormalMap::TCell::NZ));
  return blend(&TNormalMap::TCell::Slope);
}

float THeightMapLayer::SampleNormal(float u, float v, TVector3d* normal) {
  TVector3d n;
  const float slope = SampleNormalAt(u, v, &n);
  FLastNormal = n;
  if (normal) *normal = n;
  return slope;
}

void THeightMapLayer::SetGeneratedTexture(const TBitmap32& texture) {
  if (Texture.get() != &texture) Texture = CopyOf(&texture);
  TextureUpToDate = true;
}

TBitmap32* THeightMapLayer::GetOrCreatePaintBitmap(int32_t width, int32_t height) {
  if (!Paint) {
    auto paint = std::make_unique<TBitmap32>();
    paint->SetSize(width, height);
    paint->Clear();
    Paint = std::move(paint);
  }
  return Paint.get();
}

void THeightMapLayer::GetTextureWithPaint(TBitmap32& out) {
  if (Texture)
    out.Assign(*Texture);
  else
    out.SetSize(0, 0);
  if (Paint) ApplyPaint(out);
}

namespace {
// A paint pixel over a picture's: by the paint's alpha, which is the share the brush covered.
inline void LayOver(const uint8_t* paint, uint8_t* target, int red, int blue) {
  const int a = paint[3];
  target[red] = uint8_t((paint[0] * a + target[red] * (255 - a) + 127) / 255);
  target[1] = uint8_t((paint[1] * a + target[1] * (255 - a) + 127) / 255);
  target[blue] = uint8_t((paint[2] * a + target[blue] * (255 - a) + 127) / 255);
}
}  // namespace

void THeightMapLayer::ApplyPaint(TBitmap32& out) {
  FitPaintBitmap();
  if (!Paint) return;
  const TBitmap32* painted = Paint.get();
  TBitmap32 fitted;
  if (!Texture && (Paint->Width() != out.Width() || Paint->Height() != out.Height())) {
    fitted.SetSize(out.Width(), out.Height());
    ResamplePaint(*Paint, fitted);
    painted = &fitted;
  }
  const int32_t w = std::min({out.Width(), painted->Width(), Texture ? Texture->Width() : out.Width()});
  const int32_t h = std::min({out.Height(), painted->Height(), Texture ? Texture->Height() : out.Height()});
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* paint = painted->GetRow(y);
    const uint8_t* texture = Texture ? Texture->GetRow(y) : nullptr;
    uint8_t* target = out.GetRow(y);
    for (int32_t x = 0; x < w; ++x)
      if (paint[x * 4 + 3] != 0 && (!texture || texture[x * 4 + 3] != 0)) LayOver(paint + x * 4, target + x * 4, 0, 2);
  }
}

void THeightMapLayer::DrawPaintOver(TDibBitmap& bitmap, bool isBase) {
  DrawPaintOver(bitmap, TTexturePlace{0, 0, bitmap.Width(), bitmap.Height()}, isBase);
}

void THeightMapLayer::DrawPaintOver(TDibBitmap& bitmap, const TTexturePlace& place, bool isBase) {
  FitPaintBitmap();
  if (!Paint) return;
  const int32_t step = bitmap.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  // Only pixels that the paint (and, off the base layer, the texture) covers change.
  const int32_t w = std::min(bitmap.Width(), Paint->Width() - place.Left);
  const int32_t h = std::min(bitmap.Height(), Paint->Height() - place.Top);
  if (w <= 0) return;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t row = y + place.Top;
    const uint8_t* paint = Paint->GetRow(row) + size_t(place.Left) * 4;
    const bool textureRow = Texture && row < Texture->Height();
    uint8_t* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      if (paint[x * 4 + 3] == 0) continue;
      if (!isBase) {
        const int32_t column = x + place.Left;
        if (!textureRow || column >= Texture->Width() || Texture->GetPixel(column, row)[3] == 0) continue;
      }
      LayOver(paint + x * 4, out + x * step, 2, 0);
    }
  }
}

void THeightMapLayer::SetJPEG(bool jpeg) {
  for (int32_t i = 0; i < TextureLayers.Count(); ++i) TextureLayers.GetLayer(i)->StoreAsJPEG = jpeg;
}

void THeightMapLayer::SetEmbedBitmaps(bool embed) {
  Embed = embed;
  TextureLayers.SetEmbedBitmaps(embed);
}
