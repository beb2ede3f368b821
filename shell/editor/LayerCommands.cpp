// The heightmap layers: keeping the live heightmap and the working texture in step with the current
// layer, switching layers, and the layer commands of the project tree (new, copied and generated
// mask layers, removal, merge, map replacement). Every change of the layer list or of a layer's map
// is one undo step; the steps call back into the services here.
#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <algorithm>
#include <optional>

#include "engine/KorTerrain.h"
#include "foundation/Progress.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "shell/HeightmapMergeForm.h"
#include "shell/editor/AutoTerrainHost.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/LongCommand.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "viewers/HeightMapOverview.h"
#include "tools/ErosionForm.h"
#include "tools/HeightMapViewer.h"
#include "tools/TerrainTool.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

// The merge dialog's view of the layer list.
class TLayerNames : public IHeightMapLayerNames {
public:
  explicit TLayerNames(const THeightMapLayerList& layers) : FLayers(layers) {}
  int32_t LayerCount() const override { return FLayers.Count(); }
  QString LayerName(int32_t index) const override { return QString::fromUtf8(FLayers.GetLayer(index)->Name.c_str()); }
  float LayerHeightScale(int32_t index) const override { return FLayers.GetLayer(index)->HeightScale; }

private:
  const THeightMapLayerList& FLayers;
};

}  // namespace

// --- Layer access --------------------------------------------------------------------------------

THeightMapLayer* THeightMapEditorForm::GetCurrentHeightMapLayer() {
  return FEditedLayerIndex >= 0 && FEditedLayerIndex < FRecord->Layers.Count() ? FRecord->Layers.GetLayer(FEditedLayerIndex)
                                                                              : nullptr;
}

THeightMapLayer* THeightMapEditorForm::GetMainHeightMapLayer() {
  return FRecord->Layers.Count() > 0 ? FRecord->Layers.GetLayer(0) : nullptr;
}

int32_t THeightMapEditorForm::IndexOfHeightMapLayer(const THeightMapLayer* layer) const {
  return layer ? FRecord->Layers.IndexOf(layer) : -1;
}

// --- The store and load rules --------------------------------------------------------------------

void THeightMapEditorForm::StoreLayerTexture() {
  // The main layer's texture is the project's. Another layer's working texture is its generated
  // texture with its hand-paint laid over, both of which the layer keeps: storing that picture as
  // the generated texture would lay the paint on twice at the next switch, and would give a layer
  // without a texture the white placeholder as one. So only the main layer stores it.
  if (FEditedLayerIndex == 0) FProjectTexture->Assign(*FWorkingTexture);
}

void THeightMapEditorForm::LoadLayerTexture() {
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  auto working = std::make_unique<TBitmap32>(true);
  if (FEditedLayerIndex == 0)
    working->Assign(*FProjectTexture);
  else if (layer && layer->Texture)
    working->Assign(*layer->Texture);
  const bool standIn = working->Width() <= 0 || working->Height() <= 0;
  if (standIn) working = StandInTexture();
  // The hand paint lies over what the layer shows, its texture or the stand-in; the project
  // texture holds the main layer's already.
  if (layer && (FEditedLayerIndex != 0 || standIn)) layer->ApplyPaint(*working);
  FWorkingTexture = std::move(working);
  FDisplayedTexture->Assign(*FWorkingTexture);
  if (layer && layer->GetPaintBitmap()) FPaintDisplay->Assign(*layer->GetPaintBitmap());
}

std::unique_ptr<TBitmap32> THeightMapEditorForm::StandInTexture() const {
  // The project's texture is what a build of the layers makes, at the size a layer's own texture
  // gets; without one, the size a build would make.
  int32_t w = FProjectTexture ? FProjectTexture->Width() : 0, h = FProjectTexture ? FProjectTexture->Height() : 0;
  if (w <= 0 || h <= 0) w = h = GetTextureSize(FRecord->TextureSizeIndex);
  auto texture = std::make_unique<TBitmap32>(true);
  texture->SetSize(w, h);
  texture->Fill(0xFFFFFFFFu);
  return texture;
}

THeightMapEditorForm::TLayerScales THeightMapEditorForm::ScalesInForce(const THeightMapLayer& source) {
  if (&source == GetCurrentHeightMapLayer()) return {FRecord->HeightScale, FRecord->TileSize, FRecord->WaterHeight};
  return {source.HeightScale, source.TileSize, source.WaterHeight};
}

void THeightMapEditorForm::GiveScales(THeightMapLayer& layer, const TLayerScales& scales) {
  layer.SetHeightScale(scales.HeightScale);
  layer.SetTileSize(scales.TileSize);
  layer.SetWaterHeight(scales.WaterHeight);
}

// --- Services the undo steps call ----------------------------------------------------------------

void THeightMapEditorForm::AddHeightMapLayer(THeightMapLayer* layer) {
  FRecord->Layers.Add(layer);
  RebuildProjectTree();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::RemoveHeightMapLayer(THeightMapLayer* layer) {
  // The current layer stays the same layer when one before it goes.
  const int32_t index = FRecord->Layers.IndexOf(layer);
  if (index < 0) return;
  THeightMapLayer* current = GetCurrentHeightMapLayer();
  FRecord->Layers.Remove(layer, false);
  const int32_t now = FRecord->Layers.IndexOf(current);
  FEditedLayerIndex = now >= 0 ? now : 0;
  RebuildProjectTree();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::HeightMapLayerRenamed() {
  RebuildProjectTree();
  SetModified();
}

void THeightMapEditorForm::HeightMapLayerNamesChanged(const std::vector<TNameChange>& changes) {
  FollowRememberedNames(RememberedErosionLayerPlaces(), changes);
}

void THeightMapEditorForm::SetHeightMapLayerMap(THeightMapLayer* layer, const TTileHeightMap& map) {
  if (IndexOfHeightMapLayer(layer) < 0) return;
  const bool current = layer == GetCurrentHeightMapLayer();
  // The current layer's map is copied three times and drawn: on a large map a long command of
  // its own (undo and redo), or the rest of the bar of the command that made the map.
  std::optional<TLongCommand> own;
  if (current && !FLongCommand && int64_t(map.GetWidth()) * map.GetHeight() > kLongWorkCells) own.emplace(*this, false);
  TProgressPart install = FLongCommand ? FLongCommand->Rest() : TProgressPart(nullptr, 0, 1);
  TProgressPart layerCopy(&install, 0.0, current ? 0.25 : 1.0);
  layer->SetMask(map, &layerCopy);
  if (current) {
    // In windowed editing the live map is the window's cut of the new map, as long as the window
    // still fits it; otherwise the whole map is shown again.
    if (FWindowed && !EditWindowFits(FEditWindowRect, *layer->Mask)) {
      FWindowed = false;
      FEditWindowRect = TAreaRect();
      layer->EditWindow.Windowed = false;
      layer->EditWindow.Rect = TAreaRect();
      LeaveWindowDisplay();
    }
    TProgressPart live(&install, 0.25, 0.5), picture(&install, 0.5, 0.75), shadow(&install, 0.75, 1.0);
    ApplyEditWindow(&live);
    Repaint3DView();
    RedrawHeightMapBitmap(&picture);
    FShadowHeightMap->Assign(*FHeightMap, &shadow);
    SetBrushWidth(FBrushWidth);
    if (FTool) FTool->DocumentChanged();
  }
  // The fixed inserts follow the main layer's ground, whichever layer is edited.
  if (layer == GetMainHeightMapLayer()) UpdateAllObjects();
  UpdateSizeStatus();
}

bool THeightMapEditorForm::EditWindowFits(const TAreaRect& rect, const TTileHeightMap& layerMap) {
  return !rect.IsEmpty() && rect.Left >= 0 && rect.Top >= 0 && rect.Right <= layerMap.GetWidth() &&
         rect.Bottom <= layerMap.GetHeight();
}

void THeightMapEditorForm::MakeHeightMapLayerCurrent(THeightMapLayer* layer, std::unique_ptr<TSelectionMask> mask,
                                                     std::unique_ptr<TSelectionMask>& oldMask) {
  const int32_t index = IndexOfHeightMapLayer(layer);
  if (index < 0) return;
  // A recording holds the points of one map size.
  if (layer->Mask) EndRecordingForSize(layer->Mask->GetWidth(), layer->Mask->GetHeight());
  // The old layer takes the live map, the project's scales and (the main layer) the texture.
  if (THeightMapLayer* old = GetCurrentHeightMapLayer()) {
    old->SetHeightScale(FRecord->HeightScale);
    old->SetTileSize(FRecord->TileSize);
    old->SetWaterHeight(FRecord->WaterHeight);
    StoreLiveHeightMap();
    StoreLayerTexture();
    old->EditWindow.Windowed = FWindowed;
    // Outside windowed editing the layer keeps the place its window was left at.
    if (FEditWindowRect.Set) old->EditWindow.Rect = FEditWindowRect;
    old->EditWindow.Size = FWindowSize;
  }
  const int32_t oldWidth = FHeightMap->GetWidth(), oldHeight = FHeightMap->GetHeight();
  const bool wasWindowed = FWindowed;

  // The new layer's window state, its scales and its texture.
  FEditedLayerIndex = index;
  FRecord->HeightScale = layer->HeightScale;
  FRecord->TileSize = layer->TileSize;
  FRecord->WaterHeight = layer->WaterHeight;
  FWindowSize = layer->EditWindow.Size;
  FWindowed = layer->EditWindow.Windowed && layer->Mask && EditWindowFits(layer->EditWindow.Rect, *layer->Mask);
  // The window in force; a layer not windowed keeps its last one for the next entering.
  FEditWindowRect = FWindowed ? layer->EditWindow.Rect : TAreaRect();
  if (WindowMode) WindowMode->setChecked(FWindowed);
  if (QAction* resize = Action("ResizeAction")) resize->setEnabled(!FWindowed);
  LoadLayerTexture();

  // The live map (the layer, or the window's cut of it) with its extents and the terrain's display.
  ApplyEditWindow();
  if (FOverview) {
    // The overview pictures the layer only in windowed editing (entering it sizes the picture).
    if (FWindowed && FOverviewBitmap && layer->Mask)
      FOverviewBitmap->SetSize(layer->Mask->GetWidth(), layer->Mask->GetHeight());
    if (wasWindowed == FWindowed)
      RedrawOverview();
    else
      UpdateOverviewPanel();
    FOverview->SetViewRect(FEditWindowRect);
    FOverview->ZoomToFit();
  }
  UpdateWindowSizeBox();
  UpdateSampleSteps();
  ExchangeSelectionMask(oldWidth, oldHeight, oldMask, std::move(mask));
  if (FTerrain) FTerrain->SetWaterHeight(FRecord->WaterHeight);
  UpdateAllObjects();
  // A layer of another shape or scale, or its window, can leave the camera off or under its ground.
  AimCameraAtMap();
  Repaint3DView();
  RedrawHeightMapBitmap();
  if (FHeightMapView) FHeightMapView->ZoomToFit();
  FShadowHeightMap->Assign(*FHeightMap);
  UpdateSizeStatus();
  RebuildProjectTree();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
  RefreshConvertEdits();
}

// --- Layer commands ------------------------------------------------------------------------------

void THeightMapEditorForm::PushNewMaskLayer(std::unique_ptr<THeightMapLayer> layer) {
  SetModified();
  auto step = std::make_unique<TAddNewHeightMapUndo>(this, std::move(layer), true);
  step->Redo();
  PushUndo(step.release());
}

void THeightMapEditorForm::AddEmptyMaskLayer() {
  // The live map's size: in windowed editing the window's.
  auto layer = std::make_unique<THeightMapLayer>();
  TTileHeightMap empty;
  empty.Assign(*FHeightMap);
  empty.Fill(0);
  layer->Name = TSimpleString("Mask");
  GiveScales(*layer, {FRecord->HeightScale, FRecord->TileSize, FRecord->WaterHeight});
  layer->SetMask(empty);
  PushNewMaskLayer(std::move(layer));
}

void THeightMapEditorForm::AddMaskLayerCopy(THeightMapLayer* source) {
  if (IndexOfHeightMapLayer(source) < 0) return;
  // The copy must show what the source holds now, strokes since the last write-back included.
  StoreLiveHeightMapOf(source);
  if (!source->Mask) return;
  auto layer = std::make_unique<THeightMapLayer>();
  layer->Name = TSimpleString("Mask");
  // The source's scales, not the layer defaults: switching to the copy sets the project's scales
  // from it, and the copy must cover the same ground at the same heights.
  GiveScales(*layer, ScalesInForce(*source));
  layer->SetMask(*source->Mask);
  PushNewMaskLayer(std::move(layer));
}

// The mask generator window's half of the command (RunMaskGenerator, MaskGeneratorCommand.cpp)
// shows the window on the source layer and draws into `drawn` (the layer's size); false when it
// was cancelled.

void THeightMapEditorForm::AddMaskLayerFromGenerator(THeightMapLayer* source) {
  if (IndexOfHeightMapLayer(source) < 0) return;
  StoreLiveHeightMapOf(source);
  if (!source->Mask) return;
  // As large as the source in both directions, so the mask lies on the layer cell for cell.
  TTileHeightMap drawn(source->Mask->GetWidth(), source->Mask->GetHeight());
  if (!RunMaskGenerator(*source, drawn)) return;
  AddMaskLayerFromMap(*source, drawn);
}

void THeightMapEditorForm::AddMaskLayerFromMap(const THeightMapLayer& source, const TTileHeightMap& drawn) {
  auto layer = std::make_unique<THeightMapLayer>();
  layer->Name = TSimpleString("Mask");
  GiveScales(*layer, ScalesInForce(source));
  layer->SetMask(drawn);
  PushNewMaskLayer(std::move(layer));
}

void THeightMapEditorForm::SwitchToHeightMapLayer(THeightMapLayer* layer) {
  if (IndexOfHeightMapLayer(layer) < 0 || layer == GetCurrentHeightMapLayer()) return;
  auto step = std::make_unique<TChangeToHeightMapLayerUndo>(this, layer);
  step->Redo();
  PushUndo(step.release());
  SetModified();
}

void THeightMapEditorForm::RemoveLayer(THeightMapLayer* layer) {
  // The main layer holds the project's heightmap and never goes.
  const int32_t index = IndexOfHeightMapLayer(layer);
  if (index <= 0) return;
  auto step = std::make_unique<TRemoveHeightMapUndo>(this, layer, layer == GetCurrentHeightMapLayer());
  step->Redo();
  PushUndo(step.release());
  SetModified();
}

void THeightMapEditorForm::ReplaceLayerHeightMap(THeightMapLayer* layer, const TTileHeightMap& map) {
  if (IndexOfHeightMapLayer(layer) < 0) return;
  // The step keeps the layer's map as it is now, strokes since the last write-back included.
  StoreLiveHeightMapOf(layer);
  auto copy = std::make_unique<TTileHeightMap>();
  copy->Assign(map);
  auto step = std::make_unique<TReplaceHeightMapLayerUndo>(this, layer, std::move(copy));
  step->Redo();
  PushUndo(step.release());
  SetModified();
}

void THeightMapEditorForm::MergeIntoHeightMap(THeightMapLayer* layer) {
  if (FWindowed) return;
  const int32_t index = IndexOfHeightMapLayer(layer);
  if (index < 0) return;
  // The source may be the current layer itself: it must hold the strokes made since the last
  // write-back before it is read.
  StoreLiveHeightMap();
  float factor = 1.0f;
  uint8_t method = 1;
  int32_t source = index, destination = index;
  TLayerNames names(FRecord->Layers);
  THeightmapMergeForm dialog(this, factor, method, source, destination, names);
  if (ExecModal(dialog) != TModalResult::OK) return;
  const THeightMapLayer* from =
      source >= 0 && source < FRecord->Layers.Count() ? FRecord->Layers.GetLayer(source) : nullptr;
  if (!from || !from->Mask) return;
  std::optional<TLongCommand> command;
  if (int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight() > kLongWorkCells) command.emplace(*this, false);
  auto merged = std::make_unique<TTerrainHeightMap>();
  merged->Assign(*FHeightMap);
  merged->MergeResampled(*from->Mask, TMergeMethod(method), factor);
  auto step = std::make_unique<TReplaceHeightMapUndo>(this, std::move(merged));
  step->Redo();
  PushUndo(step.release());
  SetModified();
}

void THeightMapEditorForm::ResizeLayer(THeightMapLayer* layer) {
  if (!FWindowed && layer && layer == GetCurrentHeightMapLayer()) ResizeActionExecute();
}

// --- Auto Terrain --------------------------------------------------------------------------------

TAutoTerrainHost& THeightMapEditorForm::AutoTerrainHost() {
  if (!FAutoTerrainHost) FAutoTerrainHost = std::make_shared<TEditorAutoTerrainHost>(*this);
  return *FAutoTerrainHost;
}

void THeightMapEditorForm::AutoTerrainActionExecute() {
  if (!GetAutoTerrainFormFactory()) return;
  TAutoTerrainTool tool(&AutoTerrainHost(), FTexturePresets.get());
  tool.Execute();
}
