#pragma once
// The modal dialog in which the user sets up an erosion run: its type, iterations and strengths,
// smoothing, and where the erosion and deposit masks go (new or existing heightmap layers). OK
// writes the choices into the record and the settings store.
#include <string>
#include <vector>

#include "ui/BasicForm.h"
#include "ui/NameRules.h"
#include "tools/ErosionParams.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TConvertEdit;
class TFloatEdit;
class TIntegerEdit;
class THeightMapLayer;
class THeightMapLayerList;

// Where the dialog keeps the existing layers chosen last, by name: those names follow the layers'
// renames (and the renames a project's read makes), so the next Erosion offers the same layers.
const std::vector<TRememberedName>& RememberedErosionLayerPlaces();

class TErosionForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // None of the pointers is owned; layers and layer may be null (no other layer to offer).
  TErosionForm(QWidget* owner, TErosionParams* params, THeightMapLayerList* layers, THeightMapLayer* layer);

  void OkButtonClick();
  // False when OK was pressed and the layer choices cannot be carried out.
  bool FormCloseQuery() const;
  // Why the layer choices cannot be carried out (a person is told so), or empty when they can; focus,
  // when given, takes the enabled control the person is sent to.
  std::string LayerChoiceRefusal(QWidget** focus = nullptr) const;
  void EnableErosionGroup();
  void EnableDepositGroup();
  void SmoothClick();
  void ErosionTypeComboChange();

  // The layer an item of ErosionLayers or DepositLayers carries, or null for no chosen item.
  THeightMapLayer* ChosenLayer(const QComboBox* list) const;

  QComboBox* ErosionTypeCombo;
  TIntegerEdit* Iterations;
  TConvertEdit* Probability;
  TConvertEdit* Strength;
  TFloatEdit* Talus;
  QCheckBox* ErodeTerrain;
  QCheckBox* CreateErosionMask;
  QRadioButton* UseNewErosionLayer;
  QRadioButton* UseExistingErosionLayer;
  QLineEdit* NewErosionLayerName;
  QLabel* NewErosionLayerNameLabel;
  QComboBox* ErosionLayers;
  QLabel* ErosionLayersLabel;
  QCheckBox* CreateDepositMask;
  QRadioButton* UseNewDepositLayer;
  QRadioButton* UseExistingDepositLayer;
  QLineEdit* NewDepositLayerName;
  QLabel* NewDepositLayerNameLabel;
  QComboBox* DepositLayers;
  QLabel* DepositLayersLabel;
  QCheckBox* Smooth;
  TFloatEdit* SmoothStrength;
  QLabel* SmoothStrengthLabel;
  QCheckBox* SelectionPathStart;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  int ModalResultCode() const { return FModalResult; }

private:
  void FillLayerList(QComboBox* list, const TSimpleString& wanted);
  void ReadStoredValues();
  void WriteStoredValues();
  void OkPressed();

  TErosionParams* FParams;
  THeightMapLayerList* FLayers;
  THeightMapLayer* FLayer;
  int FModalResult = 0;  // 1 once OK has been pressed
};
