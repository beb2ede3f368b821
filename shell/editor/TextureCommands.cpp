// The Texture menu's commands of the main window that this window runs itself: the texture
// generator window (Edit Texture Settings) with the hand-back of its texture, scales and layers,
// Make Seamless Bitmap, the heightmap layer dialog of the project tree, the texture presets file
// and the hand-over steps of Create texture and of the preset chooser.
#include <QAction>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "engine/KorTerrain.h"
#include "foundation/UndoList.h"
#include "foundation/UniqueNames.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/LongCommand.h"
#include "tools/undo/PaintUndo.h"
#include "shell/editor/ViewMaths.h"
#include "project/HeightMapEditorSettings.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/SeamlessBitmapForm.h"
#include "texture/TexturePresets.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "ui/NameRules.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/MaskGeneratorForm.h"
#include "tools/TerrainTool.h"
#include "tools/undo/LayerUndo.h"

void THeightMapEditorForm::BuildTextureCommands() {
  FTexturePresets = std::make_shared<TTexturePresetsList>();
  // "Create Mask" and "Edit Mask" of the generator window draw in the mask editor.
  TTerrainTextureGeneratorForm::MaskEditor = [](QWidget* owner, float waterLevel, TNamedSavedPoints* groups,
                                                TTileHeightMap& mask, const TTileHeightMap& source) {
    TMaskGeneratorForm editor(owner, waterLevel, groups, &mask, &source);
    return editor.ShowModal() == int(TModalResult::OK);
  };
  auto on = [this](const char* name, auto handler) {
    if (QAction* a = Action(name)) {
      connect(a, &QAction::triggered, this, handler);
      FBuiltActions.insert(name);
    }
  };
  on("EditTextureSettingsAction", [this] { EditTextureSettingsActionExecute(); });
  on("SeamlessAction", [this] { SeamlessActionExecute(); });
  BuildTextureWindowCommands();
}

void THeightMapEditorForm::EditTextureSettingsActionExecute() {
  // Made at its first use and kept: the start-up has no need of its many pages.
  if (!FTextureGenerator) FTextureGenerator = new TTerrainTextureGeneratorForm(this);
  TTerrainTextureGeneratorForm& window = *FTextureGenerator;
  {
    // On a large map the window's own copies of the layers, their masks and textures take seconds
    // to make: a progress window stands over the main window meanwhile, so the command answers at
    // once, and its Abort leaves the window unopened (the map only handed to its own layer).
    std::optional<TLongCommand> command;
    if (int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight() > kLongWorkCells) command.emplace(*this, true, false);
    TProgressPart store = command ? command->Part(0, 0.2) : TProgressPart(nullptr, 0, 1);
    StoreLiveHeightMap(&store);
    if (command && command->Aborted()) return;
    StoreLayerTexture();
    FRecord->PointGroups = FSavedPoints.get();
    FRecord->Texture = FProjectTexture.get();
    // The window gives the record's scales to the layer they belong to.
    FRecord->EditedLayerIndex = FEditedLayerIndex;
    TProgressPart load = command ? command->Part(0.2, 1) : TProgressPart(nullptr, 0, 1);
    if (!window.LoadEditorSettings(FRecord.get(), &load)) return;
  }
  const int result = window.ShowModal();
  if (result == int(TModalResult::OK)) {
    SetModifiedPastItsStep();
    OfferTexturedMode();

    // The layers go back by identity: each kept layer updates the project layer it came from, a
    // removed one leaves, a new one is appended. Changes of the list, and an edited mask of the
    // current layer (which the live map shows), form one undo step.
    auto step = std::make_unique<TCompUndoOp>();
    THeightMapLayerList& copies = window.Layers();
    // Hand painting cleared in the window ("View Paint...") goes as part of this step, so that
    // undo brings it back. A texture built in the window has no painting; without one, the
    // texture the painting lay in (the shown layer's, or the project's for the main layer) is laid
    // bare where it was painted, as the main window's Clear does: the project's as it was made.
    std::map<THeightMapLayer*, std::unique_ptr<TBitmap32>> unpainted;
    if (!window.TextureGenerated())
      for (int32_t i = 0; i < copies.Count(); ++i) {
        THeightMapLayer* copy = copies.GetLayer(i);
        THeightMapLayer* origin = window.OriginOf(copy);
        if (!origin || IndexOfHeightMapLayer(origin) < 0 || !origin->GetPaintBitmap() || copy->GetPaintBitmap())
          continue;
        unpainted[origin] = TextureWithoutPaint(*origin);
      }
    // Names change as a rename step of their own, after the removals (undone before a removed
    // layer comes back to claim its name) and before the new layers (which may take a freed name).
    std::vector<std::pair<THeightMapLayer*, TSimpleString>> renames;
    const THeightMapLayer* stays = nullptr;  // its painting cleared, what lay under it unknown
    for (int32_t i = 0; i < copies.Count(); ++i) {
      THeightMapLayer* copy = copies.GetLayer(i);
      THeightMapLayer* origin = window.OriginOf(copy);
      if (!origin || IndexOfHeightMapLayer(origin) < 0) continue;
      if (origin->GetPaintBitmap() && !copy->GetPaintBitmap()) {
        const auto found = unpainted.find(origin);
        const TBitmap32* under = found != unpainted.end() ? found->second.get() : nullptr;
        step->Add(new TClearHandPaintUndo(this, origin, under));
        if (!window.TextureGenerated() && !under) stays = origin;
      }
      renames.emplace_back(origin, copy->Name);
      const TSimpleString name = origin->Name;
      if (origin == GetCurrentHeightMapLayer() && window.MaskChanged(copy) && copy->Mask) {
        auto mask = std::make_unique<TTileHeightMap>();
        mask->Assign(*copy->Mask);
        auto replace = std::make_unique<TReplaceHeightMapLayerUndo>(this, origin, std::move(mask));
        origin->Assign(*copy);
        replace->Redo();
        step->Add(replace.release());
      } else {
        origin->Assign(*copy);
      }
      origin->Name = name;
    }
    for (THeightMapLayer* origin : window.RemovedOrigins()) {
      if (IndexOfHeightMapLayer(origin) <= 0) continue;
      auto remove = std::make_unique<TRemoveHeightMapUndo>(this, origin, origin == GetCurrentHeightMapLayer());
      remove->Redo();
      step->Add(remove.release());
    }
    if (auto rename = RenameHeightMapLayers(this, renames)) step->Add(rename.release());
    for (int32_t i = 0; i < copies.Count(); ++i) {
      THeightMapLayer* copy = copies.GetLayer(i);
      if (window.OriginOf(copy)) continue;
      auto layer = std::make_unique<THeightMapLayer>();
      layer->Assign(*copy);
      auto add = std::make_unique<TAddNewHeightMapUndo>(this, std::move(layer), false);
      add->Redo();
      step->Add(add.release());
    }
    if (step->Count() > 0) PushUndo(step.release());
    if (stays) SayPaintingStays(*stays, nullptr);

    const bool newTexture = window.StoreEditorSettings(*FProjectTexture);
    if (newTexture) {
      FRecord->MarkTextureMade();
      TakePaintGround(window.TakeGround());
      LoadLayerTexture();
    }
    // The scales apply with or without a new texture; one below the project's smallest is raised
    // to it, as a load does (a tile of 0 would draw no terrain).
    for (int32_t i = 0; i < FRecord->Layers.Count(); ++i) {
      THeightMapLayer* layer = FRecord->Layers.GetLayer(i);
      float tile = layer->TileSize, scale = layer->HeightScale;
      RaiseToProjectLimits(tile, scale);
      if (!(tile == layer->TileSize)) layer->SetTileSize(tile);
      if (!(scale == layer->HeightScale)) layer->SetHeightScale(scale);
    }
    if (THeightMapLayer* layer = GetCurrentHeightMapLayer()) {
      FRecord->HeightScale = layer->HeightScale;
      FRecord->WaterHeight = layer->WaterHeight;
      FRecord->TileSize = layer->TileSize;
    }
    if (FTerrain) FTerrain->SetWaterHeight(FRecord->WaterHeight);
    // In windowed editing the live map keeps the window's share of the tile.
    ApplyLiveExtents();
    PlaceMainLight();
    if (FTerrain) FTerrain->RebuildMesh();
    // Ground of another size or height can leave the camera off it or inside a hill.
    AimCameraAtMap();
    RefreshTerrainTexture();
    RebuildProjectTree();
    SetBrushWidth(FBrushWidth);
    // The paint tool's texture group of the layer follows its edited texture layers.
    DetachPaintLayerTextures();
    if (FTool) FTool->DocumentChanged();
  }
  // The record's pointers serve the window only.
  FRecord->PointGroups = nullptr;
  FRecord->Texture = nullptr;
}

void THeightMapEditorForm::SeamlessActionExecute() {
  std::string fileName;
  TBitmapLoader loader(fileName, FSeamlessDirectory, FSeamlessFilterIndex, "Make Seamless Bitmap");
  std::unique_ptr<TDibBitmap> picture = loader.GetBitmap();
  if (!picture) return;
  TSeamlessBitmapForm dialog(this, picture.get());
  ExecModal(dialog);
}

void THeightMapEditorForm::EditHeightMapLayer(THeightMapLayer* layer) {
  if (IndexOfHeightMapLayer(layer) < 0) return;
  StoreLiveHeightMapOf(layer);
  THeightMapLayerEditForm dialog(this, layer->Embed, FRecord->RepositoryName.c_str());
  dialog.SetLayer(layer, &FRecord->Layers);
  const TSimpleString before = layer->Name;
  if (dialog.ShowModal() != int(TModalResult::OK)) return;
  // A new name is an undo step of its own, as the tree's rename is.
  const TSimpleString after = layer->Name;
  layer->Name = before;
  if (auto step = RenameHeightMapLayers(this, {{layer, after}})) PushUndo(step.release());
  RebuildProjectTree();
  SetModified();
}

bool THeightMapEditorForm::ApplyPresetTexture(const THeightMapLayer& preset) {
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (!layer) return false;
  layer->CopyTextureSettings(preset);
  DetachPaintLayerTextures();
  RebuildProjectTree();
  return true;
}

void THeightMapEditorForm::TakeCreatedTexture(const TDibBitmap& picture, std::unique_ptr<TPaintGround> ground) {
  FProjectTexture->AssignFromBitmap(picture);
  FRecord->MarkTextureMade();
  TakePaintGround(std::move(ground));
  LoadLayerTexture();
  RefreshTerrainTexture();
  FRecord->Layers.FitPaintBitmaps();
  SetModified();
  if (FTool) {
    SetBrushWidth(FBrushWidth);
    FTool->DocumentChanged();
  }
}

std::string THeightMapEditorForm::LoadTexturePresets() {
  const std::string folder = FRecord->RepositoryName.c_str();
  FTexturePresetsFile = TGuardedDataFile(folder + "presetTextures.kpt", ShippedDefaultsPath("presetTextures.kpt"),
                                            folder + "presetTextures.old");
  // Read into a fresh list so that a file failing half-way adds nothing to the presets held.
  int32_t renamed = 0;
  std::vector<TNameChange> changes;
  FTexturePresetsFile.Load([this, &renamed, &changes](const std::string& path) {
    TTexturePresetsList fresh;
    if (!fresh.LoadFromFile(TSimpleString(path.c_str()), &renamed, &changes)) return false;
    for (int32_t i = 0; i < fresh.Count(); ++i) {
      const TSimpleString name = fresh[i]->Name;
      if (!(FTexturePresets->Add(new TTexturePresetCategory(*fresh[i]))->Name == name)) ++renamed;
    }
    return true;
  });
  // Presets are found by category and name: a window remembering one by the name the file gave it
  // follows it to its new name, and new names are written back when the program closes, where a
  // file can be made.
  FollowNamesChangedOnRead(RememberedPresetPlaces(), changes);
  FTexturePresets->Modified = false;
  if (renamed > 0) {
    bool written = false;
    InformOnceShown(RenamedNamesMessage("texture preset categories, presets or their texture layers of "
                                        "\"presetTextures.kpt\"",
                                        "name", "names", renamed) +
                    NewNamesWrittenAtCloseOrNot(FTexturePresetsFile.Path(), &written));
    FTexturePresets->Modified = written;
  }
  return FTexturePresetsFile.Problem();
}

void THeightMapEditorForm::SaveTexturePresets() {
  if (!FTexturePresets || !FTexturePresets->Modified) return;
  // The repository folder may have moved since set-up: the presets go to the folder of now.
  const std::string folder = FRecord->RepositoryName.c_str();
  if (FTexturePresetsFile.Path() != folder + "presetTextures.kpt")
    FTexturePresetsFile = TGuardedDataFile(folder + "presetTextures.kpt", ShippedDefaultsPath("presetTextures.kpt"),
                                              folder + "presetTextures.old");
  // The new file is written whole first; only then does the previous one become
  // "presetTextures.old" and the new one take its name. A failed write is reported and leaves
  // both as they were.
  if (FTexturePresetsFile.Save([this](const std::string& path) { return FTexturePresets->SaveToFile(TSimpleString(path.c_str())); }))
    FTexturePresets->Modified = false;
  else
    ReportDataFileProblems({FTexturePresetsFile.Problem()});
}
