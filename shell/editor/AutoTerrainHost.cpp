#include "shell/editor/AutoTerrainHost.h"

#include <QAction>
#include <QApplication>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "ui/ProgressForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "texture/ui/AutoTerrainForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {
TAutoTerrainFormFactory& Factory() {
  // The program's own dialog unless a test or a plug-in installs another.
  static TAutoTerrainFormFactory factory = &NewAutoTerrainForm;
  return factory;
}
}  // namespace

void SetAutoTerrainFormFactory(TAutoTerrainFormFactory factory) { Factory() = std::move(factory); }
const TAutoTerrainFormFactory& GetAutoTerrainFormFactory() { return Factory(); }

TTerrainHeightMap& TEditorAutoTerrainHost::GetHeightMap() { return *FWindow.GetHeightMap(); }

std::unique_ptr<TAutoTerrainDialog> TEditorAutoTerrainHost::NewAutoTerrainForm(TNoiseToHeightmap* tool,
                                                                               TTexturePresetsList* presets,
                                                                               TTexCreateSettings* destination) {
  if (!Factory()) return nullptr;
  return Factory()(&FWindow, tool, presets, destination);
}

std::unique_ptr<TProgress> TEditorAutoTerrainHost::NewProgressForm() {
  auto progress = std::make_unique<TProgressForm>(&FWindow);
  progress->ShowAbort(true);
  progress->show();
  return progress;
}

void TEditorAutoTerrainHost::ProcessMessages() { QApplication::processEvents(); }

void TEditorAutoTerrainHost::PushReplaceHeightMapUndo(std::unique_ptr<TTerrainHeightMap> map) {
  auto step = std::make_unique<TReplaceHeightMapUndo>(&FWindow, std::move(map));
  step->Redo();
  FWindow.PushUndo(step.release());
}

void TEditorAutoTerrainHost::SetModified() { FWindow.SetModified(); }
void TEditorAutoTerrainHost::RedrawHeightMapBitmap() { FWindow.RedrawHeightMapBitmap(); }
void TEditorAutoTerrainHost::CommitHeightMap() { FWindow.CommitHeightMap(); }
THeightMapLayer* TEditorAutoTerrainHost::GetCurrentHeightMapLayer() { return FWindow.GetCurrentHeightMapLayer(); }
void TEditorAutoTerrainHost::RebuildProjectTree() { FWindow.RebuildProjectTree(); }

void TEditorAutoTerrainHost::CreateTextureActionExecute() {
  if (QAction* create = FWindow.Action("CreateTextureAction"); create && create->isEnabled()) create->trigger();
}
