#pragma once
// The option bars of the mask editor's drawing tools, docked in the editor's tool-bar area while
// their tool is current: the line thickness (freehand and line tools), the mode ("Absolute
// height" or "Copy height") and the absolute height or, in its place, the height adjustment.
// Every change reaches the tool at once, so the next group drawn takes it. The bar restores the
// tool's values from the settings store when the tool makes it and stores them when the tool goes.
//
// Typed text is held to the values a group can keep instead of wrapping through 16 bits: text
// that is not a whole number gives 1 for the thickness and 0 for the heights; the thickness is
// held to 1..1000, the absolute height to 0..32767 and the adjustment to -32767..32767. Stored
// values are held the same way when they are read, and a stored mode other than 0 or 1 reads as 1.
#include <QString>

#include <cstdint>

#include "tools/bars/ToolBarForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TMaskGeneratorDrawingTool;
class TMaskGeneratorServices;

class TToolMGBarForm : public TToolBarForm {
public:
  ~TToolMGBarForm() override;

  // Handlers of the controls.
  void LineWidthChange();
  void LineModeChange();
  void AbsoluteHeightChange();
  void HeightAdjustmentChange();

  // What typed text gives.
  static int32_t ParseLineWidth(const QString& text);
  static int16_t ParseAbsoluteHeight(const QString& text);
  static int16_t ParseHeightAdjustment(const QString& text);

  TMaskGeneratorServices* GetWindow() const { return FWindow; }
  TMaskGeneratorDrawingTool* GetTool() const { return FTool; }

  QLabel* Label1 = nullptr;  // "Line thickness"; none on the closed-shape bar
  QLineEdit* LineWidth = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* LineMode = nullptr;
  QLabel* AbsoluteHeightLabel = nullptr;
  QLineEdit* AbsoluteHeight = nullptr;
  QLabel* HeightAdjustmentLabel = nullptr;
  QLineEdit* HeightAdjustment = nullptr;

protected:
  // withLineWidth: the bar offers the thickness (and stores "LineWidth").
  TToolMGBarForm(QWidget* owner, TMaskGeneratorServices* window, TMaskGeneratorDrawingTool* tool, const QString& name,
                 bool withLineWidth);

private:
  void LoadSettings();
  void SaveSettings();
  void ShowModePair();

  TMaskGeneratorServices* FWindow;
  TMaskGeneratorDrawingTool* FTool;
  bool FWithLineWidth;
};

class TToolMGFreeHandForm : public TToolMGBarForm {
public:
  TToolMGFreeHandForm(QWidget* owner, TMaskGeneratorServices* window, TMaskGeneratorDrawingTool* tool)
      : TToolMGBarForm(owner, window, tool, QStringLiteral("ToolMGFreeHandForm"), true) {}
};

class TToolMGLinesForm : public TToolMGBarForm {
public:
  TToolMGLinesForm(QWidget* owner, TMaskGeneratorServices* window, TMaskGeneratorDrawingTool* tool)
      : TToolMGBarForm(owner, window, tool, QStringLiteral("ToolMGLinesForm"), true) {}
};

class TToolMGFilledShapeForm : public TToolMGBarForm {
public:
  TToolMGFilledShapeForm(QWidget* owner, TMaskGeneratorServices* window, TMaskGeneratorDrawingTool* tool)
      : TToolMGBarForm(owner, window, tool, QStringLiteral("ToolMGFilledShapeForm"), false) {}
};
