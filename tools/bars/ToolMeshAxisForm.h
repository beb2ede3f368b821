#pragma once
// The option bars of the move and rotate tools: the axis mode (X, Y, Z or the plane), the plane,
// the handle's coordinate system, Lock Children and an exact amount (Delta) with its Apply. The
// tool holds the settings; the bar shows them, stores them in the settings store and hands every
// change to the tool.
#include "tools/bars/ToolBarForm.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class TFloatEdit;
class TTerrainMeshTool;
class TXPThemeSpeedButton;

class TToolMeshAxisForm : public THMEToolBarForm {
public:
  // Stores the settings, then the base unregisters the edits.
  ~TToolMeshAxisForm() override;

  // Shows the tool's mode, plane, coordinate system, Lock Children and Delta.
  void UpdateControls();
  void UpdateModeButtons();
  void UpdatePlaneButtons();
  void ShowDeltaControls(bool show);

  // Handlers of the controls.
  void SingleClick(int mode);
  void TwoAxesClick();
  void PlaneClick(int plane);
  void CoordSystemChange();
  void LockChildrenClick();
  void DeltaChange();
  virtual void ApplyDeltaClick() = 0;

  TXPThemeSpeedButton* SingleX = nullptr;
  TXPThemeSpeedButton* SingleY = nullptr;
  TXPThemeSpeedButton* SingleZ = nullptr;
  TXPThemeSpeedButton* TwoAxes = nullptr;
  TXPThemeSpeedButton* TwoXY = nullptr;
  TXPThemeSpeedButton* TwoXZ = nullptr;
  TXPThemeSpeedButton* TwoYZ = nullptr;
  QComboBox* CoordSystem = nullptr;
  QCheckBox* LockChildren = nullptr;
  QLabel* DeltaLabel = nullptr;
  TFloatEdit* Delta = nullptr;
  QPushButton* ApplyDelta = nullptr;

protected:
  struct TLayout {
    const char* Name;
    const char* CoordinatesCaption;
    const char* DeltaCaption;
    float DeltaMin, DeltaMax;
    bool RangeCheck;
    const char* HelpKeyword;
  };
  TToolMeshAxisForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool, const TLayout& layout);

  TTerrainMeshTool* FTool;

private:
  TXPThemeSpeedButton* AddModeButton(const char* name, const QString& caption, QButtonGroup* group);
};

class TToolMeshShiftForm : public TToolMeshAxisForm {
public:
  TToolMeshShiftForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool);
  void ApplyDeltaClick() override;
};

class TToolMeshRotateForm : public TToolMeshAxisForm {
public:
  TToolMeshRotateForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool);
  void ApplyDeltaClick() override;
};
