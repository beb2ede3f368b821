#pragma once
// "Insert Properties": one mesh insert's name, label, object, world position and rotation, size
// and scale, terrain fixing and user data. The values shown are the insert's world values; the
// matrix the dialog hands back is a world matrix, which the owner's routine carries into the
// parent's frame, so an untouched child insert stays where it is.
#include <memory>

#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "objects/ui/PropertiesForms.h"

class QCheckBox;
class QTabWidget;
class TAngleEdit;
class TConvertEdit;
class TDimensionFields;
class TKorMeshInsert;

class TKorInsertPropertiesForm : public TKorPropertiesForm {
  Q_OBJECT
public:
  TKorInsertPropertiesForm(QWidget* owner, TKorMeshInsert* insert);
  ~TKorInsertPropertiesForm() override;

  // The placement in the world's frame: the insert's own matrix where no placement field was
  // edited, so that Ok alone moves nothing by a bit; otherwise built from the fields, keeping the
  // insert's own rotation, scale or position where those fields were left alone.
  TMatrix GetMatrix();
  // Whether a position, angle or scale field holds another value than the dialog opened with.
  bool PlacementEdited();
  // The object chosen in the list; none when nothing is chosen.
  TWorldObject* GetMeshObject() const;
  TSimpleString GetInsertName() const;
  TSimpleString GetTextLabel() const;
  bool GetFixToTerrain() const;
  // The insert's own flag: the dialog does not offer it.
  bool GetCastsShadows() const { return FCastsShadows; }
  // The edited list without the rows whose key and value are both empty.
  const TUserDataList& GetUserData();
  TKorMeshInsert* Insert() const { return FInsert; }

  QLineEdit* NameEdit = nullptr;
  QLineEdit* TextLabel = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QComboBox* MeshCombo = nullptr;
  TFloatEdit *XEdit = nullptr, *YEdit = nullptr, *ZEdit = nullptr;
  TFloatEdit *PitchAngleEdit = nullptr, *YawAngleEdit = nullptr, *RollAngleEdit = nullptr;
  TAngleEdit *PitchRotationAngle = nullptr, *YawRotationAngle = nullptr, *RollRotationAngle = nullptr;
  QCheckBox* FixToTerrain = nullptr;
  QCheckBox* CastsShadows = nullptr;
  TConvertEdit *Scale = nullptr, *InsertWidth = nullptr, *InsertHeight = nullptr, *InsertDepth = nullptr;
  TUserDataEditor* UserData = nullptr;

private:
  // What each group of placement fields was filled with.
  struct TShown {
    float X = 0, Y = 0, Z = 0;
    float Pitch = 0, Yaw = 0, Roll = 0;
    double Scale = 1;
  };
  void CommitPlacementTyping();
  bool Moved() const;
  bool Turned() const;
  bool Scaled() const;

  TKorMeshInsert* FInsert;
  TMatrix FWorldMatrix;
  TShown FShown;
  std::unique_ptr<TDimensionFields> FDimensions;
  TUserDataList FUserData;
  bool FCastsShadows;
};
