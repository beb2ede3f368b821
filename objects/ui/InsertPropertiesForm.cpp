#include "objects/ui/InsertPropertiesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <numbers>

#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/World.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/KorInsert.h"
#include "objects/ui/DialogParts.h"
#include "objects/SelectedInsertsProperties.h"

TKorInsertPropertiesForm::TKorInsertPropertiesForm(QWidget* owner, TKorMeshInsert* insert)
    : TKorPropertiesForm("KorInsertPropertiesForm", owner), FInsert(insert), FCastsShadows(insert->CastsShadows) {
  setWindowTitle("Insert Properties");
  auto* header = new QFormLayout();
  NameEdit = new QLineEdit(ToQt(insert->GetName()), this);
  NameEdit->setObjectName("NameEdit");
  NamesObject(insert, NameEdit);
  TextLabel = new QLineEdit(ToQt(insert->TextLabel), this);
  TextLabel->setObjectName("TextLabel");
  header->addRow("Name:", NameEdit);
  header->addRow("Text Label:", TextLabel);
  Body()->addLayout(header);

  PageControl1 = AddRememberedPages();

  auto* position = new QWidget();
  position->setObjectName("PositionPage");
  auto* grid = new QGridLayout(position);
  MeshCombo = new QComboBox(position);
  MeshCombo->setObjectName("MeshCombo");
  grid->addWidget(new QLabel("Object:"), 0, 0);
  grid->addWidget(MeshCombo, 0, 1, 1, 3);
  MakePositionFields(position, XEdit, YEdit, ZEdit);
  MakeAngleFields(position, PitchAngleEdit, YawAngleEdit, RollAngleEdit, PitchRotationAngle, YawRotationAngle,
                  RollRotationAngle);
  AddPlacementRows(grid, 1, XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit, PitchRotationAngle,
                   YawRotationAngle, RollRotationAngle);
  FixToTerrain = new QCheckBox("Fix to terrain", position);
  FixToTerrain->setObjectName("FixToTerrain");
  CastsShadows = new QCheckBox("Casts shadows", position);
  CastsShadows->setObjectName("CastsShadows");
  grid->addWidget(FixToTerrain, 4, 1);
  grid->addWidget(CastsShadows, 4, 3);
  PageControl1->addTab(position, "Position");

  auto* dimensions = new QWidget();
  dimensions->setObjectName("Dimensions");
  auto* sizes = new QFormLayout(dimensions);
  Scale = MakeUnitEdit(dimensions, "Scale", 0.00001, 100000, 0.00001f, 1000, 1);
  MakeSizeEdits(dimensions, InsertWidth, InsertHeight, InsertDepth);
  sizes->addRow("Scale", Scale);
  sizes->addRow("Width", InsertWidth);
  sizes->addRow("Height", InsertHeight);
  sizes->addRow("Depth", InsertDepth);
  PageControl1->addTab(dimensions, "Dimensions");

  UserData = AddUserDataPage(PageControl1, "Button1", "Button2");
  UserData->Grid()->SetUserData(insert->UserData);
  resize(460, 420);

  // The values as they stand in the world.
  const TMatrix world = insert->GetWorldTransform().GetMatrix();
  const TBoundingBox box = insert->GetWorldBoundingBox();
  const float baseScale = world.UniformScale();
  if (TWorld* w = insert->GetWorld())
    for (int32_t i = 0; i < w->GetMeshCount(); ++i) {
      MeshCombo->addItem(ToQt(w->GetMesh(i)->GetName()), QVariant::fromValue<void*>(w->GetMesh(i)));
      if (w->GetMesh(i) == insert->GetObject()) MeshCombo->setCurrentIndex(i);
    }
  if (MeshCombo->count() > 0 && MeshCombo->currentData().value<void*>() != insert->GetObject())
    MeshCombo->setCurrentIndex(-1);
  const TInsertPlacement placement = PlacementOf(world);
  const TVector3d& p = placement.Position;
  const TVector3d& a = placement.Rotation;
  SetClamped(XEdit, p.x);
  SetClamped(YEdit, p.y);
  SetClamped(ZEdit, p.z);
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  SetClamped(PitchAngleEdit, AngleAsShown(a.x * kDegrees));
  SetClamped(YawAngleEdit, AngleAsShown(a.y * kDegrees));
  SetClamped(RollAngleEdit, AngleAsShown(a.z * kDegrees));
  FixToTerrain->setChecked(insert->FixToTerrain);
  CastsShadows->setChecked(false);
  CastsShadows->setEnabled(false);
  Scale->SetValue(baseScale);
  FDimensions = std::make_unique<TDimensionFields>(Scale, InsertWidth, InsertHeight, InsertDepth);
  FDimensions->SetActive(true);
  FDimensions->SetBox(box, baseScale);
  FDimensions->EnableSizes(true);
  FWorldMatrix = world;
  FShown = {XEdit->GetValue(),          YEdit->GetValue(),   ZEdit->GetValue(), PitchAngleEdit->GetValue(),
            YawAngleEdit->GetValue(),   RollAngleEdit->GetValue(), Scale->GetValue()};

  RestorePage();
}

TKorInsertPropertiesForm::~TKorInsertPropertiesForm() = default;

void TKorInsertPropertiesForm::CommitPlacementTyping() {
  for (TFloatEdit* e : {XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit}) CommitTyping(e);
  CommitTyping(Scale);
}

bool TKorInsertPropertiesForm::Moved() const {
  return XEdit->GetValue() != FShown.X || YEdit->GetValue() != FShown.Y || ZEdit->GetValue() != FShown.Z;
}

bool TKorInsertPropertiesForm::Turned() const {
  return PitchAngleEdit->GetValue() != FShown.Pitch || YawAngleEdit->GetValue() != FShown.Yaw ||
         RollAngleEdit->GetValue() != FShown.Roll;
}

bool TKorInsertPropertiesForm::Scaled() const { return Scale->GetValue() != FShown.Scale; }

bool TKorInsertPropertiesForm::PlacementEdited() {
  CommitPlacementTyping();
  return Moved() || Turned() || Scaled();
}

TMatrix TKorInsertPropertiesForm::GetMatrix() {
  CommitPlacementTyping();
  // The fields show the matrix only to six digits: read back whole, they would move the insert by
  // their rounding. What was not edited is taken from the insert itself.
  if (Turned()) return PlacementOf(XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit, Scale);
  TMatrix m = FWorldMatrix;
  if (Scaled() && FShown.Scale != 0) {
    const float f = static_cast<float>(Scale->GetValue() / FShown.Scale);
    m = FWorldMatrix.WithoutTranslation();
    m.Scale(f, f, f);
    const TVector3d at = FWorldMatrix.GetTranslation();
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
  }
  if (Moved()) {
    m.m[12] = XEdit->GetValue();
    m.m[13] = YEdit->GetValue();
    m.m[14] = ZEdit->GetValue();
    m.IsIdentity = false;
  }
  return m;
}

TWorldObject* TKorInsertPropertiesForm::GetMeshObject() const {
  return MeshCombo->currentIndex() < 0 ? nullptr : static_cast<TWorldObject*>(MeshCombo->currentData().value<void*>());
}

TSimpleString TKorInsertPropertiesForm::GetInsertName() const { return TypedName(NameEdit); }
TSimpleString TKorInsertPropertiesForm::GetTextLabel() const { return FromQt(TextLabel->text()); }
bool TKorInsertPropertiesForm::GetFixToTerrain() const { return FixToTerrain->isChecked(); }

const TUserDataList& TKorInsertPropertiesForm::GetUserData() {
  UserData->Grid()->GetUserData(FUserData, true);
  return FUserData;
}
