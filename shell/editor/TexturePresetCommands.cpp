// The Texture menu's noise texture window ("Create Bitmap") and the texture preset windows.
#include <QAction>

#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "texture/ui/TextureGeneratorForm.h"

void THeightMapEditorForm::BuildTexturePresetCommands() {
  auto on = [this](const char* name, auto handler) {
    if (QAction* a = Action(name)) {
      connect(a, &QAction::triggered, this, handler);
      FBuiltActions.insert(name);
    }
  };
  on("CreaterBitmapAction", [this] { CreaterBitmapActionExecute(); });
}

void THeightMapEditorForm::CreaterBitmapActionExecute() {
  TTextureGeneratorForm window(this);
  window.Execute(true);
}
