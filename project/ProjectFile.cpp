#include "project/ProjectFile.h"

#include <algorithm>
#include <new>

#include "foundation/FileProbe.h"
#include "foundation/Streams.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorvalenWorld.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"

namespace {

constexpr float MinimumTileSize = 1.0f;
constexpr float MinimumHeightScale = 1e-6f;

// The white stand-in with the main layer's painting laid over it as the program lays it, which is
// what a project painted but never built holds as its texture.
bool IsPaintedStandIn(THeightMapLayerList& layers, const TBitmap32& texture) {
  if (texture.IsEmpty()) return true;
  TBitmap32 standIn;
  standIn.SetSize(texture.Width(), texture.Height());
  standIn.Fill(0xFFFFFFFFu);
  if (layers.Count() > 0) layers.GetLayer(0)->ApplyPaint(standIn);
  for (int32_t y = 0; y < texture.Height(); ++y)
    if (!std::equal(texture.GetRow(y), texture.GetRow(y) + size_t(texture.Width()) * 4, standIn.GetRow(y))) return false;
  return true;
}

// The texture under the main layer's painting, after the body's records: read when present and
// whole, at the texture's size. Anything else there (a record of a later program) is left unread,
// as this program's older readers leave the whole of it: the project opens either way, only
// without what it cannot tell.
void ReadUnpaintedTexture(THeightMapEditorSettings& r, TIStreamBase& s) {
  if (!r.UnpaintedTexture) return;
  r.UnpaintedTexture->SetSize(0, 0);
  if (!r.Texture || r.Texture->IsEmpty() || s.Remaining() < 8) return;
  int32_t tag = 0, version = 0;
  s >> tag >> version;
  if (tag != UnpaintedTextureTag || version != 0) return;
  try {
    TBitmap32 unpainted;
    unpainted.Read(s);
    if (s.ShortRead() || unpainted.Width() != r.Texture->Width() || unpainted.Height() != r.Texture->Height()) return;
    r.UnpaintedTexture->Assign(unpainted);
  } catch (const EStreamError&) {
  }
}

}  // namespace

TTerrainFileHeader::TTerrainFileHeader(const THeightMapEditorSettings* record)
    : TFileHeader(TSimpleString(HeaderName)), Record(record) {
  if (record) Number2 = 1;
}

void TTerrainFileHeader::Write(TOStreamBase& s) const {
  TFileHeader::Write(s);
  s << int32_t(0);
}

void TTerrainFileHeader::Read(TIStreamBase& s) {
  TFileHeader::Read(s);
  // A file of another kind has no version of ours to read: its bytes would read as "newer".
  if (!Valid) return;
  ReadVersion(s, 0);
  if (s.ShortRead()) Valid = false;
}

void WriteProjectBody(const THeightMapEditorSettings& r, TOStreamBase& s) {
  s << ProjectBodyVersion << r.TileSize << r.WaterHeight << r.HeightScale << int16_t(r.TextureSizeIndex) << r.GridSize;
  r.Layers.Write(s);
  // A missing heightmap or texture is written as an empty record, so the body stays readable.
  if (r.HeightMap) {
    r.HeightMap->Write(s);
  } else {
    TTileHeightMap().Write(s);
  }
  if (r.Texture) {
    r.Texture->Write(s);
  } else {
    TBitmap32().Write(s);
  }
  r.Viewports.Write(s);
  const bool hasGroups = r.PointGroups && r.PointGroups->Count() > 0;
  s << hasGroups;
  if (hasGroups) r.PointGroups->Write(s);
  s << r.EditedLayerIndex << int16_t(0);
  const bool hasObjects = r.World && r.World->HasObjects();
  s << hasObjects;
  if (hasObjects) r.World->SaveObjects(s);
  // After every record a reader of this version expects, which takes no more than those and
  // leaves the rest: the texture under the main layer's painting, when the texture is saved.
  if (r.Texture && !r.Texture->IsEmpty() && r.UnpaintedTexture && r.UnpaintedTexture->Width() == r.Texture->Width() &&
      r.UnpaintedTexture->Height() == r.Texture->Height()) {
    s << UnpaintedTextureTag << int32_t(0);
    r.UnpaintedTexture->Write(s);
  }
}

void ReadProjectBody(THeightMapEditorSettings& r, TIStreamBase& s) {
  const int32_t version = ReadVersion(s, ProjectBodyVersion);
  int16_t textureSizeIndex = 0;
  s >> r.TileSize >> r.WaterHeight >> r.HeightScale >> textureSizeIndex >> r.GridSize;
  r.TextureSizeIndex = uint8_t(textureSizeIndex & 0xFF);

  r.Layers.Read(s);
  if (r.HeightMap) {
    r.HeightMap->Read(s);
  } else {
    TTileHeightMap().Read(s);
  }
  if (r.Texture) {
    r.Texture->Read(s);
    // A project saved before it had a texture holds an empty record in its place; older files hold
    // the white stand-in there instead, and a project painted but never built the stand-in with the
    // main layer's painting laid over it: none of these is a made texture (the painted one still
    // counts as textured through its painting). Any other record is the project's texture.
    r.TextureMade = false;
    r.TextureMade = r.TextureExists(r.Texture) && !IsPaintedStandIn(r.Layers, *r.Texture);
  } else {
    TBitmap32().Read(s);
  }

  if (version >= 2) {
    r.Viewports.Read(s);
    while (r.Viewports.Count() < THeightMapEditorSettings::ViewportCount) r.Viewports.AddViewport(TViewport());
  }
  if (version >= 3) {
    bool hasGroups = false;
    s >> hasGroups;
    if (hasGroups) {
      // Without a target the groups are still read, to reach the fields after them.
      TNamedSavedPoints scratch;
      (r.PointGroups ? *r.PointGroups : scratch).Read(s);
    }
  }
  if (version >= 4) s >> r.EditedLayerIndex;

  bool hasObjects = false;
  if (version >= 5) {
    int16_t reserved = 0;
    s >> reserved >> hasObjects;
  }
  // The world is the editor's own, not a fresh object: touch it only once everything before its
  // objects has been read in full and the rest of the file is known to be whole.
  if (s.ShortRead()) throw EStreamFormatError("project body cut short");
  s.ConfirmWhole();
  if (hasObjects) {
    if (!r.World) throw EStreamFormatError("project objects without a world to hold them");
    r.World->LoadObjects(s, true);
  } else if (r.World) {
    r.World->DeleteAllObjects();
  }
  if (version >= 5 && r.World) r.World->ObjectsLoaded();
  ReadUnpaintedTexture(r, s);

  // Older projects kept one set of scales for every layer.
  if (version < 6) {
    for (int32_t i = 0; i < r.Layers.Count(); ++i) {
      THeightMapLayer* layer = r.Layers.GetLayer(i);
      layer->SetTileSize(r.TileSize);
      layer->SetHeightScale(r.HeightScale);
      layer->SetWaterHeight(r.WaterHeight);
    }
  }
  RaiseToProjectLimits(r.TileSize, r.HeightScale);
}

void RaiseToProjectLimits(float& tileSize, float& heightScale) {
  // The negated comparisons also turn a NaN into the smallest usable value.
  if (!(tileSize >= MinimumTileSize)) tileSize = MinimumTileSize;
  if (!(heightScale >= MinimumHeightScale)) heightScale = MinimumHeightScale;
}

bool SaveProjectFile(const THeightMapEditorSettings& r, const char* path, TProgress* progress) {
  try {
    TTerrainFileHeader header(&r);
    return SaveCompressedFile(path, header, [&](TOStreamBase& s) { WriteProjectBody(r, s); }, progress);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LoadProjectFile(THeightMapEditorSettings& r, const char* path, std::string* failure, TProgress* progress) {
  if (const std::string why = WhyNotAFileToRead(path); !why.empty()) {
    if (failure) *failure = why;
    return false;
  }
  try {
    TTerrainFileHeader header(&r);
    // The maps are inflated straight into their blocks; the body reader touches nothing of the
    // open document before the file is known to be whole.
    return LoadCompressedFile(path, header, [&](TIStreamBase& s) { ReadProjectBody(r, s); }, failure,
                              TBodyReading::AsRead, progress);
  } catch (const std::exception& e) {
    if (failure) *failure = e.what();
    return false;
  }
}
