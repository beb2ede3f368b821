// The Texture menu's noise texture window ("Create Bitmap") and the texture preset chooser.
#include <QAction>

#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TexturePresets.h"
#include "texture/TextureLayer.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "texture/ui/TexLayerEditForm.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "tools/paint/PaintItemForms.h"

void THeightMapEditorForm::BuildTexturePresetCommands() {
  auto on = [this](const char* name, auto handler) {
    if (QAction* a = Action(name)) {
      connect(a, &QAction::triggered, this, handler);
      FBuiltActions.insert(name);
    }
  };
  on("CreaterBitmapAction", [this] { CreaterBitmapActionExecute(); });
  on("PresetTextureSetupAction", [this] { PresetTextureSetupActionExecute(); });
  // The preset editor's Add and Change: the texture layer dialog on a preset layer, its bitmaps
  // embedded and taken from any folder. Installed at every window's set-up and holding nothing of
  // the window, so it never outlives what it refers to.
  TPresetTextureLayerForm::LayerEditor = [](QWidget* owner, TTextureLayer& layer, THeightMapLayer& preset) {
    TTexLayerEditForm dialog(owner, true, "", &preset, &preset);
    dialog.SetLayer(&layer);
    return dialog.ShowModal() == 1;
  };
  // The paint texture window's "&Create..." makes its picture in the noise texture window.
  TPaintTextureForm::CreatePicture = [](QWidget* owner, TDibBitmap& picture) {
    TTextureGeneratorForm window(owner);
    if (window.Execute(true) != int(TModalResult::OK)) return false;
    picture = window.ResultImage();
    return true;
  };
}

void THeightMapEditorForm::CreaterBitmapActionExecute() {
  TTextureGeneratorForm window(this);
  window.Execute(true);
}

void THeightMapEditorForm::PresetTextureSetupActionExecute() { ChoosePresetTexture(false); }

void THeightMapEditorForm::GiveFirstTexturePreset(THeightMapLayer& layer) {
  if (!FTexturePresets || layer.TextureLayers.Count() > 0) return;
  for (int32_t i = 0; i < FTexturePresets->Count(); ++i)
    if (TTexturePresetCategory* category = (*FTexturePresets)[i]; category->Count() > 0) {
      layer.CopyTextureSettings(*category->GetLayer(0));
      return;
    }
}

bool THeightMapEditorForm::ChoosePresetTexture(bool chooseOnly, bool build) {
  if (!FTexturePresets) return false;
  TPresetTextureSettingsForm chooser(this, chooseOnly, FRecord.get(), FRecord->RepositoryName.c_str(),
                                     FTexturePresets.get(), FHeightMap.get());
  if (chooser.ShowModal() != int(TModalResult::OK) || !chooser.CreateFlag() || !chooser.ChosenPreset()) return false;
  if (!ApplyPresetTexture(*chooser.ChosenPreset())) return false;
  SetModifiedPastItsStep();
  if (!build) return true;
  if (QAction* create = Action("CreateTextureAction"); create && create->isEnabled()) create->trigger();
  return true;
}
