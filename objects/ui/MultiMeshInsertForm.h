#pragma once
// "Multiple Object Placement": the settings of a scatter (which object, names, seed, grid spacing
// and jitter, rotation and scale with their random variances, the altitude, slope and aspect bands
// and the user data every insert receives), edited in place in the run's record. The last
// confirmed values are remembered in the window's settings; Cancel writes nothing there.
#include <memory>

#include "foundation/geometry/BoundingBox.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAngleEdit;
class TConvertEdit;
class TDimensionFields;
class TFloatEdit;
class TIntegerEdit;
class TUserDataEditor;
class TUserDataTemplateList;
struct TMultiMeshData;

class TKorMultiMeshInsertForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TKorMultiMeshInsertForm(QWidget* owner, const TUserDataTemplateList& templates, TMultiMeshData& data);
  ~TKorMultiMeshInsertForm() override;

  void OkButtonClick();
  // OK is offered only with an object chosen and both spacings above 0.
  bool CanConfirm() const;
  void MeshComboChange();
  void TemplateComboChange();

  QLineEdit* BaseName = nullptr;
  QComboBox* MeshCombo = nullptr;
  QComboBox* TemplateCombo = nullptr;
  QLineEdit* TextLabel = nullptr;
  TIntegerEdit* Seed = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TFloatEdit *SpacingX = nullptr, *SpacingZ = nullptr, *SpacingVarianceX = nullptr, *SpacingVarianceZ = nullptr;
  TFloatEdit *RotPitch = nullptr, *RotYaw = nullptr, *RotRoll = nullptr;
  TAngleEdit *PitchRotationAngle = nullptr, *YawRotationAngle = nullptr, *RollRotationAngle = nullptr;
  TFloatEdit *RotPitchVariance = nullptr, *RotYawVariance = nullptr, *RotRollVariance = nullptr;
  TAngleEdit *PitchVarianceAngle = nullptr, *YawVarianceAngle = nullptr, *RollVarianceAngle = nullptr;
  QCheckBox *AlignToSlope = nullptr, *FixToTerrain = nullptr, *CheckForCollisions = nullptr, *CastsShadows = nullptr;
  TConvertEdit *InsertWidth = nullptr, *InsertHeight = nullptr, *InsertDepth = nullptr;
  TConvertEdit *Scale = nullptr, *ScaleVariance = nullptr;
  QGroupBox *UseAltitude = nullptr, *UseSlope = nullptr, *UseAspect = nullptr;
  TConvertEdit *AltitudeMin = nullptr, *AltitudeMax = nullptr, *SlopeMin = nullptr, *SlopeMax = nullptr;
  TFloatEdit* AspectDir = nullptr;
  TAngleEdit* AspectDirAng = nullptr;
  TConvertEdit* AspectRange = nullptr;
  QLabel *AltitudeImage = nullptr, *SlopeImage = nullptr, *AspectImage = nullptr;
  TUserDataEditor* UserData = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Load();
  void Save();
  void UpdateOkButton();
  void DrawPictures();
  void CommitAll();

  const TUserDataTemplateList& FTemplates;
  TMultiMeshData& FData;
  std::unique_ptr<TDimensionFields> FDimensions;
  QWidget* FBottomPanel = nullptr;
  bool FLoading = false;
};
