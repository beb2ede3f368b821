#include "project/HeightMapEditorSettings.h"

#include <algorithm>

#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
// The layer list's owning list deletes layers, which needs the complete type.
#include "texture/HeightMapLayer.h"

namespace {

// One viewport record: its version, six floats and the valid byte.
constexpr int64_t ViewportRecordBytes = 4 + 6 * 4 + 1;

}  // namespace

void TViewport::Write(TOStreamBase& s) const {
  s << int32_t(0) << Position.x << Position.y << Position.z << Direction.x << Direction.y << Direction.z << Valid;
}

void TViewport::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> Position.x >> Position.y >> Position.z >> Direction.x >> Direction.y >> Direction.z >> Valid;
}

void TViewportList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) Items(i)->Write(s);
}

void TViewportList::Read(TIStreamBase& s) {
  Clear();
  ReadVersion(s, 0);
  // The count is checked against the bytes left, so a damaged one cannot make us allocate.
  const int32_t count = ReadCount(s, ViewportRecordBytes);
  for (int32_t i = 0; i < count; ++i) {
    TViewport v;
    v.Read(s);
    if (s.ShortRead()) throw EStreamFormatError("viewport list cut short");
    AddViewport(v);
  }
}

THeightMapEditorSettings::THeightMapEditorSettings() { ResetViewports(); }

void THeightMapEditorSettings::Assign(const THeightMapEditorSettings& other) {
  if (&other == this) return;
  TileSize = other.TileSize;
  WaterHeight = other.WaterHeight;
  HeightScale = other.HeightScale;
  GridSize = other.GridSize;
  TextureSizeIndex = other.TextureSizeIndex;
  TextureMade = other.TextureMade;
  TextureSerial = other.TextureSerial;
  Layers.UpdateFrom(other.Layers);
  AssignEditorSettings(other);
}

void THeightMapEditorSettings::MarkTextureMade() {
  TextureMade = true;
  ++TextureSerial;
}

bool THeightMapEditorSettings::TextureExists(const TBitmap32* texture) const {
  if (TextureMade || (Layers.Count() > 0 && Layers.GetLayer(0)->GetPaintBitmap())) return true;
  if (!texture || texture->IsEmpty()) return false;
  const uint8_t* pixels = texture->Pixels();
  const size_t bytes = size_t(texture->Width()) * size_t(texture->Height()) * 4;
  return !std::all_of(pixels, pixels + bytes, [](uint8_t b) { return b == 0xFF; });
}

void THeightMapEditorSettings::ResetViewports() {
  Viewports.Clear();
  for (int32_t i = 0; i < ViewportCount; ++i) Viewports.AddViewport(TViewport());
}
