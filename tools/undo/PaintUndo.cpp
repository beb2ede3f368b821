#include "tools/undo/PaintUndo.h"

#include <algorithm>

#include "foundation/geometry/PointGroup.h"
#include "foundation/image/Bitmap32.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "shell/services/EditorServices.h"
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
  // A texture rebuilt at another size since the stroke: these pixels are not its pixels, and the
  // step is left out as a whole.
  const TBitmap32* working = FWindow->GetWorkingTexture();
  return FRecorded && working && working->Width() == FTextureWidth && working->Height() == FTextureHeight;
}

void TTerrainPaintUndo::Apply(const TSnapshot& texture, const TSnapshot& paint) {
  TBitmap32* working = FWindow->GetWorkingTexture();
  texture.PasteInto(working, FArea);
  texture.PasteInto(FWindow->GetDisplayedTexture(), FArea);
  // A layer taken out of the document since is left alone.
  if (HasLayer(*FWindow, FLayer)) {
    paint.PasteInto(FLayer->GetPaintBitmap(), FArea);
    // The paint display shows the current layer's bitmap only.
    if (FLayer == FWindow->GetCurrentHeightMapLayer()) paint.PasteInto(FWindow->GetPaintDisplay(), FArea);
  }
  if (FRefresh) FWindow->UpdateTextureRegion(FArea);
}

void TTerrainPaintUndo::Undo() {
  if (!Applicable()) return;
  Apply(FTextureBefore, FPaintBefore);
  FGroup.Leave(*FWindow);
}

void TTerrainPaintUndo::Redo() {
  if (!Applicable()) return;
  Apply(FTextureAfter, FPaintAfter);
  FGroup.Rejoin(*FWindow);
}
