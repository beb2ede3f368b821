#pragma once
// The option bar of the noise tool: brush width and the noise level.
#include "tools/bars/ToolBarForm.h"

class TTerrainNoiseTool;

class TToolNoiseForm : public THMEToolBarForm {
public:
  TToolNoiseForm(QWidget* owner, TEditorServices* editor, TTerrainNoiseTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolNoiseForm() override;

  // Handlers of the controls.
  void BrushWidthChange();
  void LevelHeightChange();

  TConvertEdit* BrushWidth = nullptr;
  // The noise level.
  TConvertEdit* LevelHeight = nullptr;

private:
  TTerrainNoiseTool* FTool;
};
