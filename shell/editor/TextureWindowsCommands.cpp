// The texture windows the main window opens itself: "Create texture" (F12) through the build
// progress window, whose finished texture becomes the project texture.
#include <QAction>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/ui/CreateTextureProgressForm.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/TexLayerEditForm.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "tools/TerrainTool.h"

void THeightMapEditorForm::BuildTextureWindowCommands() {
  if (QAction* create = Action("CreateTextureAction")) {
    connect(create, &QAction::triggered, this, [this] { CreateTextureActionExecute(); });
    FBuiltActions.insert("CreateTextureAction");
  }
  // "Create..." of the texture layer dialog makes its texture in the noise texture window.
  TTexLayerEditForm::TextureCreator = [](QWidget* owner, TDibBitmap& picture, std::string& presetName) {
    TTextureGeneratorForm window(owner);
    if (window.Execute(true) != int(TModalResult::OK)) return false;
    picture = window.ResultImage();
    presetName = window.SelectedPresetName().toStdString();
    return true;
  };
  // The preset layer editor's Add and Change edit through the same dialog, on the preset.
  if (!TPresetTextureLayerForm::LayerEditor)
    TPresetTextureLayerForm::LayerEditor = [this](QWidget* owner, TTextureLayer& layer, THeightMapLayer& preset) {
      TTexLayerEditForm dialog(owner, preset.Embed, FRecord->RepositoryName.c_str(), &preset, &preset);
      dialog.SetLayer(&layer);
      return dialog.ShowModal() == 1;
    };
}

void THeightMapEditorForm::EditTextureLayer(TTextureLayer* textureLayer, THeightMapLayer* layer) {
  if (!textureLayer || !layer || IndexOfHeightMapLayer(layer) < 0) return;
  // The preview reads the layer's mask and the main layer's: either may be the one edited.
  StoreLiveHeightMap();
  TTexLayerEditForm dialog(this, layer->Embed, FRecord->RepositoryName.c_str(), GetMainHeightMapLayer(), layer);
  dialog.SetLayer(textureLayer);
  if (dialog.ShowModal() != 1) return;
  layer->TextureUpToDate = false;
  RebuildProjectTree();
  if (FTool && layer == GetCurrentHeightMapLayer()) {
    DetachPaintLayerTextures();
    FTool->DocumentChanged();
  }
  SetModified();
}

void THeightMapEditorForm::CreateTextureActionExecute() {
  // A current layer without texture layers would build to nothing on its ground: the preset
  // chooser offers a set to apply to it and build, whatever the other layers hold.
  const THeightMapLayer* current = GetCurrentHeightMapLayer();
  if (!current || current->TextureLayers.Count() == 0) {
    ChoosePresetTexture(true);
    return;
  }
  // The main layer's mask is the live map as it stands.
  StoreLiveHeightMap();
  {
    TCreateTextureProgressForm window(this, FRecord->TextureSizeIndex, &FRecord->Layers);
    window.ShowModal();
    // A stopped build leaves the layers as they were and the project texture unchanged.
    if (window.Finished() && !window.Stopped()) TakeCreatedTexture(window.GetPreviewBitmap(), window.TakeGround());
  }
  // Once the progress window is gone, finished or stopped.
  OfferTexturedMode();
}
