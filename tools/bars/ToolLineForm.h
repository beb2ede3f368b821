#pragma once
// The option bar of the line tool: the line width and "New Start", which ends the chain of lines
// so that the next press begins a new one.
#include "tools/bars/ToolBarForm.h"

class QPushButton;
class TTerrainLineTool;

class TToolLineForm : public THMEToolBarForm {
public:
  TToolLineForm(QWidget* owner, TEditorServices* editor, TTerrainLineTool* tool);
  // Stores the settings, then the base unregisters the edit.
  ~TToolLineForm() override;

  // Handlers of the controls.
  void LineWidthChange();
  void NewStartClick();

  TConvertEdit* LineWidth = nullptr;
  QPushButton* NewStart = nullptr;

private:
  TTerrainLineTool* FTool;
};
