#include "objects/ui/SelectedInsertsPropertiesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/World.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/ui/DialogParts.h"
#include "objects/SelectedInsertsProperties.h"

namespace {
QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}
}  // namespace

TKorSelectecInsertsPropertiesForm::TKorSelectecInsertsPropertiesForm(QWidget* owner,
                                                                     TSelectedInsertsProperties& record,
                                                                     TWorld* world)
    : TKorPropertiesForm("KorSelectecInsertsPropertiesForm", owner), FRecord(record), FWorld(world) {
  setWindowTitle("Selected Inserts Properties ");
  auto* header = new QGridLayout();
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  NameChange = MakeBox(this, "NameChange");
  TextLabel = new QLineEdit(this);
  TextLabel->setObjectName("TextLabel");
  TextChange = MakeBox(this, "TextChange");
  header->addWidget(new QLabel("Name:"), 0, 0);
  header->addWidget(NameEdit, 0, 1);
  header->addWidget(NameChange, 0, 2);
  header->addWidget(new QLabel("Text Label:"), 1, 0);
  header->addWidget(TextLabel, 1, 1);
  header->addWidget(TextChange, 1, 2);
  Body()->addLayout(header);

  PageControl1 = AddRememberedPages();

  auto* general = new QWidget();
  general->setObjectName("PositionPage");
  auto* grid = new QGridLayout(general);
  MeshCombo = new QComboBox(general);
  MeshCombo->setObjectName("MeshCombo");
  MeshChange = MakeBox(general, "MeshChange");
  grid->addWidget(new QLabel("Object:"), 0, 0);
  grid->addWidget(MeshCombo, 0, 1, 1, 4);
  grid->addWidget(MeshChange, 0, 5);
  MakePositionFields(general, XEdit, YEdit, ZEdit);
  PosXChange = MakeBox(general, "PosXChange");
  PosYChange = MakeBox(general, "PosYChange");
  PosZChange = MakeBox(general, "PosZChange");
  MakeAngleFields(general, PitchAngleEdit, YawAngleEdit, RollAngleEdit, PitchRotationAngle, YawRotationAngle,
                  RollRotationAngle);
  RotXChange = MakeBox(general, "RotXChange");
  RotYChange = MakeBox(general, "RotYChange");
  RotZChange = MakeBox(general, "RotZChange");
  const char* axes[] = {"X:", "Y:", "Z:"};
  const char* angleNames[] = {"Pitch:", "Yaw:", "Roll:"};
  TFloatEdit* positions[] = {XEdit, YEdit, ZEdit};
  QCheckBox* positionBoxes[] = {PosXChange, PosYChange, PosZChange};
  TFloatEdit* angles[] = {PitchAngleEdit, YawAngleEdit, RollAngleEdit};
  TAngleEdit* dials[] = {PitchRotationAngle, YawRotationAngle, RollRotationAngle};
  QCheckBox* angleBoxes[] = {RotXChange, RotYChange, RotZChange};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(axes[i]), 1 + i, 0);
    grid->addWidget(positions[i], 1 + i, 1);
    grid->addWidget(positionBoxes[i], 1 + i, 2);
    grid->addWidget(new QLabel(angleNames[i]), 1 + i, 3);
    grid->addWidget(angles[i], 1 + i, 4);
    grid->addWidget(dials[i], 1 + i, 5);
    grid->addWidget(angleBoxes[i], 1 + i, 6);
  }
  FixToTerrain = MakeBox(general, "FixToTerrain", "Fix to terrain");
  CastsShadows = MakeBox(general, "CastsShadows", "Casts shadows");
  FixToTerrain->setTristate(true);
  CastsShadows->setTristate(true);
  grid->addWidget(FixToTerrain, 4, 1);
  grid->addWidget(CastsShadows, 4, 4);
  PageControl1->addTab(general, "General");

  auto* dimensions = new QWidget();
  dimensions->setObjectName("Dimensions");
  auto* sizes = new QFormLayout(dimensions);
  Scale = MakeUnitEdit(dimensions, "Scale", 0.00001, 100000, 0.00001f, 5, 1);
  ScaleChanged = MakeBox(dimensions, "ScaleChanged");
  auto* scaleRow = new QHBoxLayout();
  scaleRow->addWidget(Scale, 1);
  scaleRow->addWidget(ScaleChanged);
  MakeSizeEdits(dimensions, InsertWidth, InsertHeight, InsertDepth);
  sizes->addRow("Scale", scaleRow);
  sizes->addRow("Width", InsertWidth);
  sizes->addRow("Height", InsertHeight);
  sizes->addRow("Depth", InsertDepth);
  PageControl1->addTab(dimensions, "Dimensions");

  auto* userPage = new QWidget();
  userPage->setObjectName("UserDataPage");
  auto* userLayout = new QVBoxLayout(userPage);
  auto* panel4 = new QWidget(userPage);
  panel4->setObjectName("Panel4");
  auto* panel4Layout = new QHBoxLayout(panel4);
  UserDataChange = MakeBox(panel4, "UserDataChange", "Change user data");
  panel4Layout->addWidget(UserDataChange);
  UserData = new TUserDataEditor(userPage, "DrawGrid1", "Button1", "Button2");
  userLayout->addWidget(panel4);
  userLayout->addWidget(UserData, 1);
  PageControl1->addTab(userPage, "User Data");
  resize(520, 440);

  // Text fields and their boxes.
  // A name is taken without its leading and trailing spaces, a label as typed.
  auto textRow = [](QLineEdit* edit, QCheckBox* box, bool& flag, TSimpleString& value, bool name) {
    box->setChecked(flag);
    edit->setText(flag ? ToQt(value) : QString());
    edit->setEnabled(flag);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [&value, edit, name] { value = name ? TypedName(edit) : FromQt(edit->text()); });
    QObject::connect(box, &QCheckBox::clicked, box, [box, edit, &flag] {
      flag = box->isChecked();
      edit->setEnabled(flag);
    });
  };
  textRow(NameEdit, NameChange, FRecord.NameChange, FRecord.Name, true);
  textRow(TextLabel, TextChange, FRecord.TextChange, FRecord.TextLabel, false);
  NamesSeveral(NameEdit, NameChange);

  // Objects of the world, each entry carrying its object.
  if (FWorld)
    for (int32_t i = 0; i < FWorld->GetMeshCount(); ++i)
      MeshCombo->addItem(ToQt(FWorld->GetMesh(i)->GetName()), QVariant::fromValue<void*>(FWorld->GetMesh(i)));
  MeshCombo->setCurrentIndex(-1);
  if (FRecord.MeshChange && FRecord.MeshObject)
    MeshCombo->setCurrentIndex(MeshCombo->findData(QVariant::fromValue<void*>(FRecord.MeshObject)));
  MeshChange->setChecked(FRecord.MeshChange);
  MeshCombo->setEnabled(FRecord.MeshChange);

  // Position and rotation: a field shows the shared value when its box is ticked, else 0.
  bool* positionFlags[] = {&FRecord.PosXChange, &FRecord.PosYChange, &FRecord.PosZChange};
  float* positionValues[] = {&FRecord.Position.x, &FRecord.Position.y, &FRecord.Position.z};
  bool* angleFlags[] = {&FRecord.RotXChange, &FRecord.RotYChange, &FRecord.RotZChange};
  float* angleValues[] = {&FRecord.Rotation.x, &FRecord.Rotation.y, &FRecord.Rotation.z};
  for (int i = 0; i < 3; ++i) {
    TFloatEdit* field = positions[i];
    QCheckBox* box = positionBoxes[i];
    bool* flag = positionFlags[i];
    float* value = positionValues[i];
    SetClamped(field, *flag ? *value : 0.0f);
    field->SetEnabled(*flag);
    box->setChecked(*flag);
    field->OnChange = [field, value](QObject*) { *value = field->GetValue(); };
    connect(box, &QCheckBox::clicked, this, [box, field, flag] {
      *flag = box->isChecked();
      field->SetEnabled(*flag);
    });

    TFloatEdit* angle = angles[i];
    TAngleEdit* dial = dials[i];
    QCheckBox* angleBox = angleBoxes[i];
    bool* angleFlag = angleFlags[i];
    float* angleValue = angleValues[i];
    const float degrees = *angleFlag ? *angleValue * kRadToDeg : 0.0f;
    SetClamped(angle, degrees);
    dial->SetRadians(*angleFlag ? *angleValue : 0.0f);
    angle->SetEnabled(*angleFlag);
    dial->setEnabled(*angleFlag);
    angleBox->setChecked(*angleFlag);
    angle->OnChange = [angle, dial, angleValue](QObject*) {
      dial->SetRadians(angle->GetValue() * kDegToRad);
      *angleValue = angle->GetValue() * kDegToRad;
    };
    connect(angleBox, &QCheckBox::clicked, this, [angleBox, angle, dial, angleFlag] {
      *angleFlag = angleBox->isChecked();
      angle->SetEnabled(*angleFlag);
      dial->setEnabled(*angleFlag);
    });
  }

  FixToTerrain->setCheckState(FRecord.FixToTerrainChange ? (FRecord.FixToTerrain ? Qt::Checked : Qt::Unchecked)
                                                         : Qt::PartiallyChecked);
  CastsShadows->setCheckState(FRecord.CastsShadowsChange ? (FRecord.CastsShadows ? Qt::Checked : Qt::Unchecked)
                                                         : Qt::PartiallyChecked);
  CastsShadows->setEnabled(false);
  // Each insert keeps its own flag.
  FRecord.CastsShadowsChange = false;
  connect(FixToTerrain, &QCheckBox::clicked, this, [this] {
    // A click leaves the grey state for good: checked or unchecked from then on.
    if (FixToTerrain->checkState() == Qt::PartiallyChecked) FixToTerrain->setCheckState(Qt::Checked);
    FixToTerrain->setTristate(false);
    FRecord.FixToTerrainChange = true;
    FRecord.FixToTerrain = FixToTerrain->isChecked();
  });

  // Scale and sizes.
  Scale->SetValue(FRecord.Scale);
  ScaleChanged->setChecked(FRecord.ScaleChanged);
  FDimensions = std::make_unique<TDimensionFields>(Scale, InsertWidth, InsertHeight, InsertDepth);
  FDimensions->OnScaleChanged = [this] { FRecord.Scale = static_cast<float>(Scale->GetValue()); };
  RefreshScaleFields();
  connect(MeshChange, &QCheckBox::clicked, this, [this] {
    FRecord.MeshChange = MeshChange->isChecked();
    MeshCombo->setEnabled(FRecord.MeshChange);
    FRecord.MeshObject = FRecord.MeshChange ? ChosenMesh() : nullptr;
    RefreshScaleFields();
  });
  connect(MeshCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (MeshCombo->currentIndex() < 0) return;
    FRecord.MeshObject = ChosenMesh();
    RefreshScaleFields();
  });
  connect(ScaleChanged, &QCheckBox::clicked, this, [this] {
    FRecord.ScaleChanged = ScaleChanged->isChecked();
    RefreshScaleFields();
  });

  // User data.
  if (FRecord.UserDataChange) UserData->Grid()->SetUserData(FRecord.UserData);
  UserDataChange->setChecked(FRecord.UserDataChange);
  UserData->setEnabled(FRecord.UserDataChange);
  connect(UserDataChange, &QCheckBox::clicked, this, [this] {
    FRecord.UserDataChange = UserDataChange->isChecked();
    UserData->setEnabled(FRecord.UserDataChange);
  });

  RestorePage();
}

TKorSelectecInsertsPropertiesForm::~TKorSelectecInsertsPropertiesForm() = default;

TWorldObject* TKorSelectecInsertsPropertiesForm::ChosenMesh() const {
  return MeshCombo->currentIndex() < 0 ? nullptr : static_cast<TWorldObject*>(MeshCombo->currentData().value<void*>());
}

void TKorSelectecInsertsPropertiesForm::RefreshScaleFields() {
  // Sizes follow the scale only for a chosen object whose box is known.
  TWorldObject* mesh = MeshChange->isChecked() ? ChosenMesh() : nullptr;
  const bool scaled = ScaleChanged->isChecked();
  Scale->SetEnabled(scaled);
  FDimensions->SetActive(mesh != nullptr);
  if (mesh) FDimensions->SetBox(ObjectBox(mesh), 1.0);
  FDimensions->EnableSizes(mesh && scaled);
}

TSelectedInsertsProperties& TKorSelectecInsertsPropertiesForm::GetProperties() {
  for (TFloatEdit* e : {XEdit, YEdit, ZEdit, PitchAngleEdit, YawAngleEdit, RollAngleEdit}) CommitTyping(e);
  CommitTyping(Scale);
  if (FRecord.UserDataChange) UserData->Grid()->GetUserData(FRecord.UserData, true);
  return FRecord;
}

#include "platform/WidgetDialogs.h"

bool RunSelectedInsertsProperties(QWidget* owner, TSelectedInsertsProperties& record, TWorld* world,
                                  const std::function<void()>& apply) {
  TKorSelectecInsertsPropertiesForm form(owner, record, world);
  form.ApplyHandler = [&apply](TKorPropertiesForm& dialog) {
    static_cast<TKorSelectecInsertsPropertiesForm&>(dialog).GetProperties();
    if (apply) apply();
  };
  if (ExecModal(form) != TModalResult::OK) return false;
  form.GetProperties();
  if (apply) apply();
  return true;
}
