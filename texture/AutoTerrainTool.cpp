#include "texture/AutoTerrainTool.h"

#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "texture/HeightMapLayer.h"

TAutoTerrainTool::TAutoTerrainTool(TAutoTerrainHost* editor, TTexturePresetsList* presets)
    : FEditor(editor), FPresets(presets), FWorkingMap(std::make_unique<TTerrainHeightMap>()) {
  TTerrainHeightMap& live = FEditor->GetHeightMap();
  SetSourceMap(&live);
  FWorkingMap->Assign(live);
}

TAutoTerrainTool::~TAutoTerrainTool() = default;

bool TAutoTerrainTool::Execute() {
  if (!FWorkingMap) return false;
  std::unique_ptr<TAutoTerrainDialog> dialog = FEditor->NewAutoTerrainForm(this, FPresets, &Settings);
  if (!dialog || !dialog->ShowModal()) return false;

  bool generated = false;
  {
    // Progress comes per column of the working map, each step giving the count of the width.
    std::unique_ptr<TProgress> progress = FEditor->NewProgressForm();
    generated = Generate(*FWorkingMap, progress.get());
  }
  FEditor->ProcessMessages();
  // An aborted or impossible generation installs nothing: the live heightmap, the undo list and
  // the modified flag stay as they were.
  if (!generated) return false;

  FEditor->PushReplaceHeightMapUndo(std::move(FWorkingMap));
  SetSourceMap(nullptr);
  FEditor->SetModified();
  FEditor->RedrawHeightMapBitmap();
  FEditor->CommitHeightMap();

  if (dialog->AddTexturesFlag()) {
    if (THeightMapLayer* preset = dialog->SelectedTexturePreset()) {
      if (THeightMapLayer* layer = FEditor->GetCurrentHeightMapLayer()) {
        layer->CopyTextureSettings(*preset);
        FEditor->RebuildProjectTree();
      }
    }
  }
  if (dialog->RegenerateTexture() || dialog->AddTexturesFlag()) FEditor->CreateTextureActionExecute();
  return true;
}
