#pragma once
// The option bar of the rectangle and freehand select tools: the angle by which a dragged
// selection is turned ("Drag Rotate:"), kept in the settings store.
#include "tools/bars/ToolBarForm.h"

class TTerrainSelectTool;

class TToolSelectForm : public THMEToolBarForm {
public:
  // Shows the stored angle (a value the store holds out of range is held to 0..360) and hands it
  // to the tool; without a stored value it shows the tool's angle; when the store cannot be
  // opened the tool's angle becomes 0.
  TToolSelectForm(QWidget* owner, TEditorServices* editor, TTerrainSelectTool* tool);
  // Stores the tool's angle as "DragRotate".
  ~TToolSelectForm() override;

  // The tool's drag angle becomes the edit's value.
  void DragRotateChange();

  TConvertEdit* DragRotate = nullptr;

private:
  TTerrainSelectTool* FTool;
};
