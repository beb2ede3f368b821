#include "tools/undo/PaintUndo.h"

#include <algorithm>
#include <cstring>

#include "foundation/geometry/PointGroup.h"
#include "foundation/image/Bitmap32.h"
#include "project/HeightMapEditorSettings.h"
#include "services/EditorServices.h"
#include "texture/HeightMapLayer.h"

namespace {

// Drops an area wholly beside the texture, clamps the rest to it.
void ClipToTexture(TAreaRect& area, int32_t width, int32_t height) {
  if (!area.Set) return;
  if ((area.Left < 0 && area.Right < 0) || (area.Left > width && area.Right > width) ||
      (area.Top < 0 && area.Bottom < 0) || (area.Top > height && area.Bottom > height)) {
    area.Set = false;
    return;
  }
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min(area.Right, width);
  area.Bottom = std::min(area.Bottom, height);
  // Nothing left (or an inverted area): no pixel to keep.
  if (area.Right <= area.Left || area.Bottom <= area.Top) area.Set = false;
}

bool HasLayer(TEditorServices& window, const THeightMapLayer* layer) {
  return layer && window.GetProjectSettings().Layers.IndexOf(layer) >= 0;
}

}  // namespace

void TTerrainPaintUndo::TSnapshot::Take(const TBitmap32* source, const TAreaRect& area) {
  if (!source) return;
  Pixels = source->CopyRect(area);
  Width = source->Width();
  Height = source->Height();
}

void TTerrainPaintUndo::TSnapshot::PasteInto(TBitmap32* target, const TAreaRect& area) const {
  if (Pixels && target && target->Width() == Width && target->Height() == Height)
    target->PasteBitmap(area.Left, area.Top, *Pixels);
}

TTerrainPaintUndo::TTerrainPaintUndo(TEditorServices* window, const TAreaRect& area, std::unique_ptr<TPointGroup> group,
                                     bool refresh)
    : FWindow(window), FArea(area), FRefresh(refresh), FGroup(std::move(group)) {
  const TBitmap32* texture = FWindow->GetWorkingTexture();
  FTextureWidth = texture ? texture->Width() : 0;
  FTextureHeight = texture ? texture->Height() : 0;
  FTextureSerial = FWindow->GetProjectSettings().TextureSerial;
  ClipToTexture(FArea, FTextureWidth, FTextureHeight);
  if (!FArea.Set) return;
  FRecorded = true;
  FTextureAfter.Take(texture, FArea);
  FTextureBefore.Take(FWindow->GetDisplayedTexture(), FArea);
  FLayer = FWindow->GetCurrentHeightMapLayer();
  if (FLayer) FPaintAfter.Take(FLayer->GetPaintBitmap(), FArea);
  FPaintBefore.Take(FWindow->GetPaintDisplay(), FArea);
  FGroup.Join(*FWindow);
}

TTerrainPaintUndo::~TTerrainPaintUndo() = default;

bool TTerrainPaintUndo::Applicable() const {
  // A texture of another size than the stroke's: the area is another place on it, and the step,
  // painting and recorded group alike, is left as it is.
  const TBitmap32* working = FWindow->GetWorkingTexture();
  return FRecorded && working && working->Width() == FTextureWidth && working->Height() == FTextureHeight;
}

void TTerrainPaintUndo::Apply(const TSnapshot& texture, const TSnapshot& paint) {
  // A texture made since the stroke, at the same size, has none of these pixels: the painting, the
  // person's own, still comes off its layer (and back), and the texture shows the area as its
  // build would now, where that is known (RepaintSince).
  if (FWindow->GetProjectSettings().TextureSerial == FTextureSerial) {
    texture.PasteInto(FWindow->GetWorkingTexture(), FArea);
    texture.PasteInto(FWindow->GetDisplayedTexture(), FArea);
  }
  // A layer taken out of the document since is left alone.
  if (HasLayer(*FWindow, FLayer)) {
    paint.PasteInto(FLayer->GetPaintBitmap(), FArea);
    // The paint display shows the current layer's bitmap only.
    if (FLayer == FWindow->GetCurrentHeightMapLayer()) paint.PasteInto(FWindow->GetPaintDisplay(), FArea);
  }
  if (FRefresh) FWindow->UpdateTextureRegion(FArea);
}

void TTerrainPaintUndo::RepaintSince() {
  if (FWindow->GetProjectSettings().TextureSerial != FTextureSerial && HasLayer(*FWindow, FLayer))
    FWindow->RepaintTextureArea(FLayer, FArea);
}

void TTerrainPaintUndo::Undo() {
  if (!Applicable()) return;
  Apply(FTextureBefore, FPaintBefore);
  if (FMadePaint && HasLayer(*FWindow, FLayer) && FLayer->Paint) {
    FTakenPaint = std::move(FLayer->Paint);
    FWindow->RefreshStatusBar();
  }
  RepaintSince();
  FGroup.Leave(*FWindow);
}

void TTerrainPaintUndo::Redo() {
  if (!Applicable()) return;
  if (FTakenPaint && HasLayer(*FWindow, FLayer) && !FLayer->Paint) {
    FLayer->Paint = std::move(FTakenPaint);
    if (FLayer == FWindow->GetCurrentHeightMapLayer()) FWindow->RefreshLayerPaintBitmap();
    FWindow->RefreshStatusBar();
  }
  FTakenPaint.reset();
  Apply(FTextureAfter, FPaintAfter);
  RepaintSince();
  FGroup.Rejoin(*FWindow);
}

TClearHandPaintUndo::TClearHandPaintUndo(TEditorServices* window, THeightMapLayer* layer, const TBitmap32* unpainted)
    : FWindow(window), FLayer(layer) {
  if (!FLayer) return;
  FPaint = std::move(FLayer->Paint);
  TBitmap32* working = Target();
  if (!FPaint || !unpainted || !working || unpainted->Width() != working->Width() ||
      unpainted->Height() != working->Height() || FPaint->Width() != working->Width() ||
      FPaint->Height() != working->Height())
    return;
  // The painted pixels' bounds: only they change.
  int32_t left = working->Width(), top = working->Height(), right = 0, bottom = 0;
  for (int32_t y = 0; y < FPaint->Height(); ++y) {
    const uint8_t* p = FPaint->GetRow(y);
    for (int32_t x = 0; x < FPaint->Width(); ++x)
      if (p[x * 4 + 3] != 0) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  }
  if (right <= left || bottom <= top) return;
  FArea = TAreaRect(left, top, right, bottom);
  FTextureWidth = working->Width();
  FTextureHeight = working->Height();
  FTextureSerial = FWindow->GetProjectSettings().TextureSerial;
  FTextureBefore = working->CopyRect(FArea);
  FTextureAfter = working->CopyRect(FArea);
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* p = FPaint->GetRow(y);
    for (int32_t x = left; x < right; ++x)
      if (p[x * 4 + 3] != 0) std::memcpy(FTextureAfter->GetPixel(x - left, y - top), unpainted->GetPixel(x, y), 4);
  }
  PasteTexture(FTextureAfter.get());
}

TClearHandPaintUndo::~TClearHandPaintUndo() = default;

TBitmap32* TClearHandPaintUndo::Target() const {
  // The current layer's painting lies in the working texture; the main layer's, while another layer
  // is current, in the project's texture kept aside. Another layer's texture is made again with its
  // painting when it becomes current.
  if (FLayer == FWindow->GetCurrentHeightMapLayer()) return FWindow->GetWorkingTexture();
  const THeightMapEditorSettings& project = FWindow->GetProjectSettings();
  if (project.Layers.Count() > 0 && FLayer == project.Layers.GetLayer(0)) return FWindow->GetProjectTexture();
  return nullptr;
}

void TClearHandPaintUndo::PasteTexture(const TBitmap32* pixels) {
  TBitmap32* target = Target();
  // A texture made since the clear, at any size: these pixels are not its pixels. The painting
  // still goes back to its layer (and back out), only the texture is left as it is.
  if (!pixels || !FArea.Set || !target || target->Width() != FTextureWidth || target->Height() != FTextureHeight ||
      FWindow->GetProjectSettings().TextureSerial != FTextureSerial)
    return;
  target->PasteBitmap(FArea.Left, FArea.Top, *pixels);
  if (target != FWindow->GetWorkingTexture()) return;
  if (TBitmap32* displayed = FWindow->GetDisplayedTexture();
      displayed && displayed->Width() == FTextureWidth && displayed->Height() == FTextureHeight)
    displayed->PasteBitmap(FArea.Left, FArea.Top, *pixels);
  FWindow->UpdateTextureRegion(FArea);
}

void TClearHandPaintUndo::Undo() {
  // A layer taken out of the document since is left alone.
  if (!FPaint || !HasLayer(*FWindow, FLayer)) return;
  FLayer->Paint = std::move(FPaint);
  if (FLayer == FWindow->GetCurrentHeightMapLayer()) FWindow->RefreshLayerPaintBitmap();
  PasteTexture(FTextureBefore.get());
  FWindow->RefreshStatusBar();
}

void TClearHandPaintUndo::Redo() {
  if (!HasLayer(*FWindow, FLayer) || !FLayer->Paint) return;
  FPaint = std::move(FLayer->Paint);
  PasteTexture(FTextureAfter.get());
  FWindow->RefreshStatusBar();
}
