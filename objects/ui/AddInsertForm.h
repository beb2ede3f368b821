#pragma once
// "Insert Object": describes one new mesh insert in a record its caller owns (which object it
// shows, its name, position, rotation and scale or size, terrain fixing, user data and label).
// It creates nothing itself; on OK the caller builds the insert from the record.
#include <memory>

#include "foundation/SimpleString.h"
#include "foundation/geometry/Vector.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAngleEdit;
class TConvertEdit;
class TDimensionFields;
class TFloatEdit;
class TKorTerrain;
class TUserDataEditor;
class TUserDataTemplateList;
class TWorld;
class TWorldObject;
struct TKorMeshInsertInfo;

class TKorAddInsertForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TKorAddInsertForm(QWidget* owner, const TUserDataTemplateList& templates, TWorld* world, TKorMeshInsertInfo& info);
  ~TKorAddInsertForm() override;

  void OkButtonClick();
  void MeshComboChange();
  void TemplateComboChange();
  void SpeedButton1Click();
  // The ground's height under the point the insert will stand at (its fields carried out of the
  // parent's frame).
  float TerrainHeight() const;

  QLineEdit* NameEdit = nullptr;
  QComboBox* MeshCombo = nullptr;
  QComboBox* TemplateCombo = nullptr;
  QLineEdit* TextLabel = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TFloatEdit *XEdit = nullptr, *YEdit = nullptr, *ZEdit = nullptr;
  QLabel* HeightLabel = nullptr;
  QToolButton* XPThemeSpeedButton1 = nullptr;
  TFloatEdit *PitchAngleEdit = nullptr, *YawAngleEdit = nullptr, *RollAngleEdit = nullptr;
  TAngleEdit *PitchRotationAngle = nullptr, *YawRotationAngle = nullptr, *RollRotationAngle = nullptr;
  QCheckBox* FixToTerrain = nullptr;
  QCheckBox* CastsShadows = nullptr;
  TConvertEdit *InsertWidth = nullptr, *InsertHeight = nullptr, *InsertDepth = nullptr, *Scale = nullptr;
  TUserDataEditor* UserData = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateHeightLabel();
  TVector3d GroundPoint() const;
  TKorTerrain* Terrain() const;

  const TUserDataTemplateList& FTemplates;
  TWorld* FWorld;
  TKorMeshInsertInfo& FInfo;
  TWorldObject* FObject = nullptr;
  TSimpleString FGeneratedName;
  std::unique_ptr<TDimensionFields> FDimensions;
  QWidget* FBottomPanel = nullptr;
};
