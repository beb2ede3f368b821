#pragma once
// The option bar of the level-under tool: "Level Beneath" and the cells added around each
// footprint ("Extra Area:", grid units or metres).
#include "tools/bars/ToolBarForm.h"

class QPushButton;
class TTerrainMeshLevelUnderTool;

class TToolMeshLevelForm : public THMEToolBarForm {
public:
  TToolMeshLevelForm(QWidget* owner, TEditorServices* editor, TTerrainMeshLevelUnderTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolMeshLevelForm() override;

  void ExtraAreaChange();
  void LevelButtonClick();

  QPushButton* LevelButton = nullptr;
  TConvertEdit* ExtraArea = nullptr;

private:
  TTerrainMeshLevelUnderTool* FTool;
};
