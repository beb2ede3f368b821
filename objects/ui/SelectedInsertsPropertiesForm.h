#pragma once
// "Selected Inserts Properties ": chosen properties of all selected inserts at once. Every
// property has a change box; a ticked box gives its value to every selected insert. The dialog
// writes the user's choices into the record while they are made; the owner's routine applies the
// record on "Apply" and once more after "Ok". Casts-shadows is shown but not offered: each insert
// keeps its own flag.
#include <memory>

#include "objects/ui/PropertiesForms.h"

class QCheckBox;
class QTabWidget;
class TAngleEdit;
class TConvertEdit;
class TDimensionFields;
class TWorld;
class TSelectedInsertsProperties;

class TKorSelectecInsertsPropertiesForm : public TKorPropertiesForm {
  Q_OBJECT
public:
  TKorSelectecInsertsPropertiesForm(QWidget* owner, TSelectedInsertsProperties& record, TWorld* world);
  ~TKorSelectecInsertsPropertiesForm() override;

  // The record, its user data taken from the grid (without empty rows) when that box is ticked.
  TSelectedInsertsProperties& GetProperties();

  QLineEdit* NameEdit = nullptr;
  QCheckBox* NameChange = nullptr;
  QLineEdit* TextLabel = nullptr;
  QCheckBox* TextChange = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QComboBox* MeshCombo = nullptr;
  QCheckBox* MeshChange = nullptr;
  TFloatEdit *XEdit = nullptr, *YEdit = nullptr, *ZEdit = nullptr;
  QCheckBox *PosXChange = nullptr, *PosYChange = nullptr, *PosZChange = nullptr;
  TFloatEdit *PitchAngleEdit = nullptr, *YawAngleEdit = nullptr, *RollAngleEdit = nullptr;
  TAngleEdit *PitchRotationAngle = nullptr, *YawRotationAngle = nullptr, *RollRotationAngle = nullptr;
  QCheckBox *RotXChange = nullptr, *RotYChange = nullptr, *RotZChange = nullptr;
  QCheckBox* FixToTerrain = nullptr;
  QCheckBox* CastsShadows = nullptr;
  TConvertEdit *Scale = nullptr, *InsertWidth = nullptr, *InsertHeight = nullptr, *InsertDepth = nullptr;
  QCheckBox* ScaleChanged = nullptr;
  TUserDataEditor* UserData = nullptr;
  QCheckBox* UserDataChange = nullptr;

private:
  void RefreshScaleFields();
  TWorldObject* ChosenMesh() const;

  TSelectedInsertsProperties& FRecord;
  TWorld* FWorld;
  std::unique_ptr<TDimensionFields> FDimensions;
};

#include <functional>

// Tools > "Properties Selected": the dialog on the record, shown modally; apply runs on each
// "Apply" and once more after "Ok" (the record then holds the user's choices). True on "Ok".
bool RunSelectedInsertsProperties(QWidget* owner, TSelectedInsertsProperties& record, TWorld* world,
                                  const std::function<void()>& apply);
