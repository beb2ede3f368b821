#pragma once
// The option bar of the texture paint tool: brush width (texture pixels, shown in grid units or
// metres), blend strength, the solid-colour switch, a preview of the paint source and the brush,
// and "..." for the paint settings dialog. It restores the tool's choices from the settings store
// when it is made and stores them when it goes.
#include <vector>

#include "tools/bars/ToolBarForm.h"
#include "ui/NameRules.h"

class QLabel;
class QPushButton;
class TTerrainPaintTool;

// The tool bars that keep the paint brush (the paint bar's, Build's and Dig's) and the paint
// texture chosen last, by the values they keep its name and its group in.
const std::vector<TRememberedName>& RememberedPaintBrushPlaces();
const std::vector<TRememberedName>& RememberedPaintTexturePlaces();

class TToolPaintForm : public THMEToolBarForm {
public:
  TToolPaintForm(QWidget* owner, TEditorServices* editor, TTerrainPaintTool* tool);
  ~TToolPaintForm() override;

  // The tool's 64 x 32 preview, shown stretched.
  void RefreshPreview();
  void BrushWidthChange();
  void BlendAlphaChange();
  void UseSolidColourClick();
  // A double click on the preview and "..." open the paint settings dialog.
  void BrushTexturePreviewClick();

  TConvertEdit* BrushWidth = nullptr;
  TConvertEdit* BlendAlpha = nullptr;
  QCheckBox* UseSolidColour = nullptr;
  QLabel* BrushTexturePreview = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* PaintHint = nullptr;

private:
  void LoadSettings();
  void SaveSettings();
  TTerrainPaintTool* FTool;
};
