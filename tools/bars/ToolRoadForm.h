#pragma once
// The option bar of the road tool: brush width, height adjustment, the straight-road and ramp
// switches, and edge smoothing with its strength (which can only be edited while edge smoothing
// is on).
#include "tools/bars/ToolBarForm.h"

class TTerrainRoadTool;

class TToolRoadForm : public THMEToolBarForm {
public:
  TToolRoadForm(QWidget* owner, TEditorServices* editor, TTerrainRoadTool* tool);
  // Stores the settings, then the base unregisters the edits.
  ~TToolRoadForm() override;

  // Handlers of the controls.
  void BrushWidthChange();
  void HeightAdjustChange();
  void RampModeClick();
  void SmoothEdgesClick();
  void StraightRoadsClick();
  void EdgeSmoothStrengthChange();

  TConvertEdit* BrushWidth = nullptr;
  TConvertEdit* HeightAdjust = nullptr;
  QCheckBox* StraightRoads = nullptr;
  QCheckBox* RampMode = nullptr;
  QCheckBox* SmoothEdges = nullptr;
  TConvertEdit* EdgeSmoothStrength = nullptr;

private:
  TTerrainRoadTool* FTool;
};
