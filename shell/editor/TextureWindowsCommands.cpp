// The texture windows the main window opens itself: "Create texture" (F12) through the build
// progress window, whose finished texture becomes the project texture.
#include <QAction>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/CreateTextureProgressForm.h"

void THeightMapEditorForm::BuildTextureWindowCommands() {
  if (QAction* create = Action("CreateTextureAction")) {
    connect(create, &QAction::triggered, this, [this] { CreateTextureActionExecute(); });
    FBuiltActions.insert("CreateTextureAction");
  }
}

bool THeightMapEditorForm::HasTextureLayers() const {
  for (int32_t i = 0; i < FRecord->Layers.Count(); ++i)
    if (FRecord->Layers.GetLayer(i)->TextureLayers.Count() > 0) return true;
  return false;
}

void THeightMapEditorForm::CreateTextureActionExecute() {
  if (!HasTextureLayers()) {
    MessageDlg("There are no texture layers to build from: add some in \"Edit Texture Settings...\" first.",
               TMsgDlgType::Information, mbOK);
    return;
  }
  // The main layer's mask is the live map as it stands.
  FHeightMap->RecalcMinMax();
  StoreLiveHeightMap();
  TCreateTextureProgressForm window(this, FRecord->TextureSizeIndex, &FRecord->Layers);
  window.ShowModal();
  // A stopped build leaves the layers as they were and the project texture unchanged.
  if (!window.Finished() || window.Stopped()) return;
  TakeCreatedTexture(window.GetPreviewBitmap());
  OfferTexturedMode();
}
