#pragma once
// The main window as the automatic terrain command sees it. The command's tool asks for the live
// heightmap by reference and for its dialog, progress window and texture build, so the window
// answers through this small adapter rather than through its own services (whose GetHeightMap
// hands out a pointer). The dialog itself lives in a window library above the shell's services:
// it plugs in by installing a form factory at start-up; until one is installed the command is not
// offered.
#include <functional>
#include <memory>

#include "texture/AutoTerrainTool.h"

class THeightMapEditorForm;
class QWidget;

// Makes the automatic terrain dialog (not yet shown) over the main window, working on the tool,
// the texture presets and the settings it copies its controls into.
using TAutoTerrainFormFactory = std::function<std::unique_ptr<TAutoTerrainDialog>(
    QWidget* owner, TNoiseToHeightmap* tool, TTexturePresetsList* presets, TTexCreateSettings* destination)>;
void SetAutoTerrainFormFactory(TAutoTerrainFormFactory factory);
const TAutoTerrainFormFactory& GetAutoTerrainFormFactory();

class TEditorAutoTerrainHost : public TAutoTerrainHost {
public:
  explicit TEditorAutoTerrainHost(THeightMapEditorForm& window) : FWindow(window) {}

  TTerrainHeightMap& GetHeightMap() override;
  std::unique_ptr<TAutoTerrainDialog> NewAutoTerrainForm(TNoiseToHeightmap* tool, TTexturePresetsList* presets,
                                                         TTexCreateSettings* destination) override;
  std::unique_ptr<TProgress> NewProgressForm() override;
  void ProcessMessages() override;
  void PushReplaceHeightMapUndo(std::unique_ptr<TTerrainHeightMap> map) override;
  void SetModified() override;
  void RedrawHeightMapBitmap() override;
  void CommitHeightMap() override;
  THeightMapLayer* GetCurrentHeightMapLayer() override;
  void RebuildProjectTree() override;
  // Runs the window's "Create texture" command when it is offered.
  void CreateTextureActionExecute() override;

private:
  THeightMapEditorForm& FWindow;
};
