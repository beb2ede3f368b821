#include "objects/ui/AddInsertForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/KorMeshInsertInfo.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "platform/Dialogs.h"

namespace {
constexpr char kChooseMesh[] = "You must choose a mesh to insert";
}

TKorAddInsertForm::TKorAddInsertForm(QWidget* owner, const TUserDataTemplateList& templates, TWorld* world,
                                     TKorMeshInsertInfo& info)
    : TTextureBasicForm("KorAddInsertForm", owner), FTemplates(templates), FWorld(world), FInfo(info) {
  setWindowTitle("Insert Object");
  // Every new insert starts on General: the page shown last is not brought back when the window
  // restores its layout as it shows.
  RegistryFormSaver.SavePageControls = false;
  resize(506, 470);
  setMinimumSize(506, 432);
  auto* layout = new QVBoxLayout(this);
  QFormLayout* header = MakeInsertHeader(this, "NameEdit", NameEdit, MeshCombo, TemplateCombo, TextLabel);
  layout->addLayout(header);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1, 1);

  auto* general = new QWidget();
  general->setObjectName("GeneralPage");
  auto* g = new QGridLayout(general);
  MakePositionFields(general, XEdit, YEdit, ZEdit);
  HeightLabel = new QLabel(general);
  HeightLabel->setObjectName("HeightLabel");
  XPThemeSpeedButton1 = new QToolButton(general);
  XPThemeSpeedButton1->setObjectName("XPThemeSpeedButton1");
  XPThemeSpeedButton1->setText("^");
  MakeAngleFields(general, PitchAngleEdit, YawAngleEdit, RollAngleEdit, PitchRotationAngle, YawRotationAngle,
                  RollRotationAngle);
  g->addWidget(new QLabel("Position"), 0, 1);
  g->addWidget(new QLabel("Rotation:"), 0, 3);
  AddPlacementRows(g, 1, XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit, PitchRotationAngle,
                   YawRotationAngle, RollRotationAngle);
  g->addWidget(new QLabel("Height At:"), 4, 0);
  g->addWidget(HeightLabel, 4, 1);
  g->addWidget(XPThemeSpeedButton1, 4, 2);
  FixToTerrain = new QCheckBox("Fix to terrain", general);
  FixToTerrain->setObjectName("FixToTerrain");
  CastsShadows = new QCheckBox("Casts shadows", general);
  CastsShadows->setObjectName("CastsShadows");
  g->addWidget(FixToTerrain, 5, 1);
  g->addWidget(CastsShadows, 5, 3);
  PageControl1->addTab(general, "General");

  auto* dimensions = new QWidget();
  dimensions->setObjectName("DimensionsPage");
  auto* d = new QFormLayout(dimensions);
  MakeSizeEdits(dimensions, InsertWidth, InsertHeight, InsertDepth);
  Scale = MakeUnitEdit(dimensions, "Scale", 0.00001, 100000, 0.00001f, 1000, 1);
  d->addRow("Width", InsertWidth);
  d->addRow("Height", InsertHeight);
  d->addRow("Depth", InsertDepth);
  d->addRow("Scale", Scale);
  PageControl1->addTab(dimensions, "Dimensions");

  UserData = AddUserDataPage(PageControl1, "AddUserData", "DeleteUserData");

  FBottomPanel = MakeOkCancelPanel(this, "OK", OkButton, CancelButton);
  layout->addWidget(FBottomPanel);

  // Opening.
  FInfo.UserData.EnsureEditRow();
  UserData->Grid()->SetUserData(FInfo.UserData);
  if (FWorld)
    for (int32_t i = 0; i < FWorld->GetMeshCount(); ++i)
      MeshCombo->addItem(ToQt(FWorld->GetMesh(i)->GetName()), QVariant::fromValue<void*>(FWorld->GetMesh(i)));
  MeshCombo->setCurrentIndex(FInfo.MeshObject ? MeshCombo->findData(QVariant::fromValue<void*>(FInfo.MeshObject)) : -1);
  // The rows shown are the chosen template's from the first: an object chosen below may choose another.
  FillTemplateCombo(TemplateCombo, FTemplates, TSimpleString());
  TemplateComboChange();
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.ReadBool("FixToTerrain", FInfo.FixToTerrain);
    RegistryFormSaver.ReadBool("CastsShadows", FInfo.CastsShadows);
    RegistryFormSaver.CloseRegistry();
  }
  NameEdit->setText(ToQt(FInfo.Name));
  // The place asked for (the camera's, carried into the parent's frame) may lie beyond the fields'
  // range under a small or far parent: cut to the range it would stand somewhere nobody chose, so
  // the dialog opens at the parent's origin instead.
  TVector3d at = FInfo.Matrix.GetTranslation();
  if (!(InFieldRange(XEdit, at.x) && InFieldRange(YEdit, at.y) && InFieldRange(ZEdit, at.z))) at = TVector3d(0, 0, 0);
  XEdit->SetValue(at.x);
  YEdit->SetValue(at.y);
  ZEdit->SetValue(at.z);
  UpdateHeightLabel();
  TObjectRotation rotation;
  rotation.Rotate(FInfo.Matrix.RotationOnly());
  const TVector3d euler = rotation.GetEulerAngles();  // yaw, pitch, roll
  YawRotationAngle->SetRadians(euler.x);
  PitchRotationAngle->SetRadians(euler.y);
  RollRotationAngle->SetRadians(euler.z);
  SetClamped(YawAngleEdit, AngleAsShown(YawRotationAngle->GetDegrees()));
  SetClamped(PitchAngleEdit, AngleAsShown(PitchRotationAngle->GetDegrees()));
  SetClamped(RollAngleEdit, AngleAsShown(RollRotationAngle->GetDegrees()));
  FixToTerrain->setChecked(FInfo.FixToTerrain);
  CastsShadows->setChecked(FInfo.CastsShadows);
  Scale->SetValue(1);
  FDimensions = std::make_unique<TDimensionFields>(Scale, InsertWidth, InsertHeight, InsertDepth);
  FDimensions->SetActive(false);
  MeshComboChange();
  PageControl1->setCurrentIndex(0);
  CastsShadows->setChecked(false);
  CastsShadows->setEnabled(false);

  connect(MeshCombo, &QComboBox::currentIndexChanged, this, [this] { MeshComboChange(); });
  connect(TemplateCombo, &QComboBox::currentIndexChanged, this, [this] { TemplateComboChange(); });
  connect(XPThemeSpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  for (TFloatEdit* e : {XEdit, YEdit, ZEdit}) e->OnChange = [this](QObject*) { UpdateHeightLabel(); };
}

TKorAddInsertForm::~TKorAddInsertForm() = default;

bool TKorAddInsertForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBottomPanel && event->type() == QEvent::Resize) PlaceOkCancel(FBottomPanel, OkButton, CancelButton);
  return TTextureBasicForm::eventFilter(watched, event);
}

TKorTerrain* TKorAddInsertForm::Terrain() const {
  return FWorld ? dynamic_cast<TKorTerrain*>(FWorld->GetTerrain()) : nullptr;
}

TVector3d TKorAddInsertForm::GroundPoint() const {
  // A child's fields are in its parent's frame: the point it will stand at is the parent's world
  // transform applied to all three (under a tilted parent Y moves it across the map too).
  TVector3d at(XEdit->GetValue(), YEdit->GetValue(), ZEdit->GetValue());
  if (FInfo.Parent) FInfo.Parent->GetWorldTransform().GetMatrix().TransformPoint(TVector3d(at), at);
  return at;
}

float TKorAddInsertForm::TerrainHeight() const {
  // The main heightmap's ground as drawn, which every insert stands on, wherever the edit window
  // lies and whichever layer is drawn (a flat mask would read 0).
  const TKorTerrain* terrain = Terrain();
  return terrain ? terrain->GetInsertGroundHeight(GroundPoint()) : 0.0f;
}

void TKorAddInsertForm::UpdateHeightLabel() { HeightLabel->setText(FormatNumberG(TerrainHeight())); }

void TKorAddInsertForm::SpeedButton1Click() {
  const TKorTerrain* terrain = Terrain();
  if (!terrain) return;
  // The point moved straight down (or up) onto the ground in the world and carried back into the
  // parent's frame: a moved, turned, tilted or scaled parent still stands the child on the ground.
  const TVector3d typed(XEdit->GetValue(), YEdit->GetValue(), ZEdit->GetValue());
  // Off the map there is no height to stand on (it would read 0).
  if (!terrain->HasInsertGroundAt(GroundPoint())) {
    MessageDlg("There is no ground under the place typed: it lies off the map. The fields are left as they were.",
               TMsgDlgType::Error, mbOK);
    return;
  }
  const TVector3d on = terrain->PutOnInsertGround(typed, FInfo.Parent);
  // X and Z change only under a tilted parent; elsewhere they keep what was typed, not a rounding of it.
  auto moved = [](float a, float b) { return std::fabs(a - b) > 1e-4f * std::max(1.0f, std::fabs(b)); };
  struct TField {
    TFloatEdit* edit;
    const char* name;
    float value;
    bool changes;
  };
  const TField fields[] = {{XEdit, "X", float(on.x), moved(on.x, typed.x)},
                           {YEdit, "Y", float(on.y), true},
                           {ZEdit, "Z", float(on.z), moved(on.z, typed.z)}};
  // A place held to a field's range would not be on the ground: say so and change nothing.
  for (const TField& f : fields) {
    if (f.changes && !InFieldRange(f.edit, f.value)) {
      MessageDlg(std::string("To stand on the ground the insert needs ") + f.name + " = " +
                     FormatNumberG(f.value).toStdString() + ", outside the field's range " +
                     FormatNumberG(f.edit->GetMin()).toStdString() + " to " +
                     FormatNumberG(f.edit->GetMax()).toStdString() + ". The fields are left as they were.",
                 TMsgDlgType::Error, mbOK);
      return;
    }
  }
  for (const TField& f : fields)
    if (f.changes) f.edit->SetValue(f.value);
}

void TKorAddInsertForm::MeshComboChange() {
  if (MeshCombo->currentIndex() < 0) return;
  FObject = static_cast<TWorldObject*>(MeshCombo->currentData().value<void*>());
  if (NameEdit->text().isEmpty() || FromQt(NameEdit->text()) == FGeneratedName) {
    FGeneratedName = TSimpleString("Insert of ") + FObject->GetName();
    NameEdit->setText(ToQt(FGeneratedName));
  }
  // The object's box turned as the rotation fields say; the sizes are that box times the scale.
  const TMatrix turn = TurnOf(PitchAngleEdit, YawAngleEdit, RollAngleEdit);
  FDimensions->SetActive(true);
  FDimensions->SetBox(ObjectBox(FObject).Transform(turn), 1.0);
  FDimensions->EnableSizes(true);
  // The rows are the chosen template's, or none: an object of no template takes none of the rows a
  // template chosen before put there.
  FillObjectTemplateCombo(TemplateCombo, FTemplates, ObjectTemplateName(FObject));
  TemplateComboChange();
  TextLabel->setText(ToQt(ObjectTextLabel(FObject)));
}

void TKorAddInsertForm::TemplateComboChange() {
  TUserDataList items;
  ShowTemplateRows(UserData, ChosenTemplate(TemplateCombo, FTemplates), items);
}

void TKorAddInsertForm::OkButtonClick() {
  if (!FObject) {
    MessageDlg(kChooseMesh, TMsgDlgType::Error, mbOK);
    return;
  }
  if (!NameGiven(NameEdit)) return;
  // Built from the fields alone: they already show the rotation the record started with.
  FInfo.Matrix = PlacementOf(XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit, Scale);
  FInfo.Name = TypedName(NameEdit);
  FInfo.MeshObject = FObject;
  FInfo.FixToTerrain = FixToTerrain->isChecked();
  CastsShadows->setChecked(false);
  FInfo.CastsShadows = false;
  FInfo.TextLabel = FromQt(TextLabel->text());
  UserData->Grid()->GetUserData(FInfo.UserData, true);
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("FixToTerrain", FInfo.FixToTerrain);
    RegistryFormSaver.SaveBool("CastsShadows", FInfo.CastsShadows);
    RegistryFormSaver.CloseRegistry();
  }
  accept();
}
