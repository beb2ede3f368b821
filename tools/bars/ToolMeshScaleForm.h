#pragma once
// The option bar of the scale tool: Lock Children and the factor (Delta) with its Apply.
#include "tools/bars/ToolBarForm.h"

class QPushButton;
class TFloatEdit;
class TTerrainMeshTool;

class TToolMeshScaleForm : public THMEToolBarForm {
public:
  TToolMeshScaleForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolMeshScaleForm() override;

  void UpdateControls();
  void LockChildrenClick();
  void DeltaChange();
  void ApplyDeltaClick();

  QCheckBox* LockChildren = nullptr;
  TFloatEdit* Delta = nullptr;
  QPushButton* ApplyDelta = nullptr;

private:
  TTerrainMeshTool* FTool;
};
