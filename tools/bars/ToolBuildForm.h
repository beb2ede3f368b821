#pragma once
// The option bar of the build and dig tools: brush width and strength, the brush shape, the custom
// brush and the fixed height. One class serves both tools and one settings key holds both sets of
// values; the tool's identifier chooses the value names ("BrushWidth" for build, "DigBrushWidth"
// for dig), so each tool keeps its own settings.
#include <functional>

#include "tools/bars/ToolBarForm.h"

class QButtonGroup;
class QPushButton;
class TTerrainBuildTool;
class TXPThemeSpeedButton;

class TToolBuildForm : public THMEToolBarForm {
public:
  TToolBuildForm(QWidget* owner, TEditorServices* editor, TTerrainBuildTool* tool);
  // Stores the settings (SaveSettings), then the base unregisters the edits.
  ~TToolBuildForm() override;

  void LoadSettings();
  void SaveSettings();

  // Handlers of the controls.
  void BrushWidthChange();
  void BrushStrengthChange();
  // The shape of the pressed button (0 round, 1 point, 2 flat, 4 custom; 0 when none is pressed)
  // goes to the tool.
  void RoundBrushClick();
  // The custom brush dialog, then the custom shape, whether the dialog was confirmed or not.
  void ChangeBitmapBrushClick();
  void UseFixedHeightClick();
  void FixedHeightChange();

  // The custom brush button's picture, from the tool's custom image.
  void DrawCustomBrushGlyph();

  TConvertEdit* BrushWidth = nullptr;
  TConvertEdit* BrushStrength = nullptr;
  TXPThemeSpeedButton* RoundBrush = nullptr;
  TXPThemeSpeedButton* PointBrush = nullptr;
  TXPThemeSpeedButton* FlatBrush = nullptr;
  TXPThemeSpeedButton* BitmapBrush = nullptr;
  QPushButton* ChangeBitmapBrush = nullptr;
  QCheckBox* UseFixedHeight = nullptr;
  TConvertEdit* FixedHeight = nullptr;

private:
  // Presses the button of a shape; a shape without a button presses the round one, the brush the
  // tool then builds.
  void PressShapeButton(uint8_t shape);
  // The value name for this bar's tool: build uses the names as they are, dig prefixes "Dig".
  std::string Name(const char* buildName, const char* digName) const;

  TTerrainBuildTool* FTool;
  QButtonGroup* FShapeGroup = nullptr;
};
