#pragma once
// The option bar of the level tool: brush width, the level height and whether that height is
// absolute or added to the height where a stroke starts.
#include "tools/bars/ToolBarForm.h"

class TTerrainLevelTool;

class TToolLevelForm : public THMEToolBarForm {
public:
  TToolLevelForm(QWidget* owner, TEditorServices* editor, TTerrainLevelTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolLevelForm() override;

  // Handlers of the controls.
  void BrushWidthChange();
  // The level height edit's.
  void ConvertEdit1Change();
  void IsAbsoluteHeightClick();

  TConvertEdit* BrushWidth = nullptr;
  TConvertEdit* LevelHeight = nullptr;
  QCheckBox* IsAbsoluteHeight = nullptr;

private:
  TTerrainLevelTool* FTool;
};
