#pragma once
// The option bar of the smooth tool: brush width and the filter's strength (0 to 1). The sharpen
// tool's bar is the same under its own name.
#include "tools/bars/ToolBarForm.h"

class TTerrainFilterTool;

class TToolSmoothForm : public THMEToolBarForm {
public:
  TToolSmoothForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolSmoothForm() override;

  // Handlers of the controls.
  void BrushWidthChange();
  void StrengthChange();

  TConvertEdit* BrushWidth = nullptr;
  TConvertEdit* Strength = nullptr;

protected:
  // name: the window name and settings key; help: the page F1 shows over the panel.
  TToolSmoothForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool, const QString& name,
                  const char* help);

private:
  TTerrainFilterTool* FTool;
};
