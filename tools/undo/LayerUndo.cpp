#include "tools/undo/LayerUndo.h"

#include "foundation/heightmap/TileHeightMap.h"
#include "project/HeightMapEditorSettings.h"
#include "services/EditorServices.h"
#include "texture/HeightMapLayer.h"

namespace {
THeightMapLayerList& Layers(TEditorServices* window) { return window->GetProjectSettings().Layers; }
}  // namespace

TReplaceHeightMapLayerUndo::TReplaceHeightMapLayerUndo(TEditorServices* window, THeightMapLayer* layer,
                                                       std::unique_ptr<TTileHeightMap> map, TProgress* progress)
    : FWindow(window), FLayer(layer), FNew(std::move(map)), FOld(std::make_unique<TTileHeightMap>()) {
  if (FLayer && FLayer->Mask) FOld->Assign(*FLayer->Mask, progress);
}

TReplaceHeightMapLayerUndo::~TReplaceHeightMapLayerUndo() = default;

void TReplaceHeightMapLayerUndo::Undo() {
  if (FLayer) FWindow->SetHeightMapLayerMap(FLayer, *FOld);
}

void TReplaceHeightMapLayerUndo::Redo() {
  if (FLayer && FNew) FWindow->SetHeightMapLayerMap(FLayer, *FNew);
}

TChangeToHeightMapLayerUndo::TChangeToHeightMapLayerUndo(TEditorServices* window, THeightMapLayer* layer)
    : FWindow(window), FLayer(layer), FPrevious(window->GetCurrentHeightMapLayer()) {}

void TChangeToHeightMapLayerUndo::Redo() {
  FPlacements.Take(*FWindow);
  FWindow->MakeHeightMapLayerCurrent(FLayer, std::move(FMasks.Second), FMasks.First);
}

void TChangeToHeightMapLayerUndo::Undo() {
  FWindow->MakeHeightMapLayerCurrent(FPrevious, std::move(FMasks.First), FMasks.Second);
  FPlacements.GiveBack(*FWindow);
}

TAddNewHeightMapUndo::TAddNewHeightMapUndo(TEditorServices* window, std::unique_ptr<THeightMapLayer> layer,
                                           bool makeCurrent)
    : FWindow(window),
      FLayer(layer.get()),
      FOwned(std::move(layer)),
      FPrevious(window->GetCurrentHeightMapLayer()),
      FSwitch(makeCurrent) {}

TAddNewHeightMapUndo::~TAddNewHeightMapUndo() = default;

void TAddNewHeightMapUndo::Redo() {
  if (!FOwned) return;
  FWindow->AddHeightMapLayer(FOwned.release());
  FPlacements.Take(*FWindow);
  if (FSwitch) FWindow->MakeHeightMapLayerCurrent(FLayer, std::move(FMasks.Second), FMasks.First);
}

void TAddNewHeightMapUndo::Undo() {
  if (FOwned) return;
  if (FSwitch) FWindow->MakeHeightMapLayerCurrent(FPrevious, std::move(FMasks.First), FMasks.Second);
  FPlacements.GiveBack(*FWindow);
  FWindow->RemoveHeightMapLayer(FLayer);
  FOwned.reset(FLayer);
}

TRemoveHeightMapUndo::TRemoveHeightMapUndo(TEditorServices* window, THeightMapLayer* layer, bool isCurrent)
    : FWindow(window),
      FLayer(layer),
      FMain(Layers(window).Count() > 0 ? Layers(window).GetLayer(0) : nullptr),
      FSwitch(isCurrent) {
  // Taking out the main layer would leave the document without its heightmap; taking out a layer
  // the list does not hold would make the step own what is not its own.
  FValid = FLayer && FLayer != FMain && Layers(window).IndexOf(FLayer) >= 0;
}

TRemoveHeightMapUndo::~TRemoveHeightMapUndo() = default;

void TRemoveHeightMapUndo::Redo() {
  if (!FValid || FOwned) return;
  FPlacements.Take(*FWindow);
  if (FSwitch) FWindow->MakeHeightMapLayerCurrent(FMain, std::move(FMasks.Second), FMasks.First);
  FIndex = Layers(FWindow).IndexOf(FLayer);
  FWindow->RemoveHeightMapLayer(FLayer);
  FOwned.reset(FLayer);
}

void TRemoveHeightMapUndo::Undo() {
  if (!FOwned) return;
  // Back at its old place: the layers' order is the order their textures are laid over each other.
  FWindow->InsertHeightMapLayer(FOwned.release(), FIndex);
  if (FSwitch) FWindow->MakeHeightMapLayerCurrent(FLayer, std::move(FMasks.First), FMasks.Second);
  FPlacements.GiveBack(*FWindow);
}

TRenameHeightMapLayerUndo::TRenameHeightMapLayerUndo(TEditorServices* window, std::vector<TRename> renames)
    : FWindow(window), FRenames(std::move(renames)) {}

void TRenameHeightMapLayerUndo::Apply(bool newNames) {
  THeightMapLayerList& layers = Layers(FWindow);
  std::vector<TNameChange> changes;
  for (TRename& rename : FRenames)
    if (layers.IndexOf(rename.Layer) >= 0) {
      changes.push_back({rename.Layer->Name, {}});
      rename.Layer->Name = newNames ? rename.New : rename.Old;
    }
  size_t changed = 0;
  for (TRename& rename : FRenames)
    if (layers.IndexOf(rename.Layer) >= 0) {
      layers.MakeUniqueName(rename.Layer);
      changes[changed++].To = rename.Layer->Name;
    }
  std::erase_if(changes, [](const TNameChange& c) { return c.From == c.To; });
  if (!changes.empty()) FWindow->HeightMapLayerNamesChanged(changes);
}

void TRenameHeightMapLayerUndo::Undo() {
  Apply(false);
  FWindow->HeightMapLayerRenamed();
}

void TRenameHeightMapLayerUndo::Redo() {
  Apply(true);
  FWindow->HeightMapLayerRenamed();
}

std::unique_ptr<TRenameHeightMapLayerUndo> RenameHeightMapLayers(
    TEditorServices* window, const std::vector<std::pair<THeightMapLayer*, TSimpleString>>& renames) {
  std::vector<TRenameHeightMapLayerUndo::TRename> changed;
  for (const auto& [layer, name] : renames)
    if (layer && !(layer->Name == name)) changed.push_back({layer, layer->Name, name});
  if (changed.empty()) return nullptr;
  auto step = std::make_unique<TRenameHeightMapLayerUndo>(window, std::move(changed));
  step->Apply(true);
  return step;
}
