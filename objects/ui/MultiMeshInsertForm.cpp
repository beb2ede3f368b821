#include "objects/ui/MultiMeshInsertForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/World.h"
#include "foundation/WrapAngle.h"
#include "foundation/image/Bitmap32.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "texture/RangeDials.h"
#include "tools/objects/MultiMeshTool.h"

namespace {
constexpr float kPi = 3.14159265f;

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* text) {
  auto* group = new QGroupBox(QString::fromLatin1(text), parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setCheckable(true);
  return group;
}

QLabel* MakePicture(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFixedSize(48, 48);
  return label;
}

QPixmap ToPixmap(const TBitmap32& image) {
  QImage out(image.Width(), image.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t w = image.PixelWord(x, y);
      out.setPixel(x, y, qRgb(int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)));
    }
  return QPixmap::fromImage(out);
}
}  // namespace

TKorMultiMeshInsertForm::TKorMultiMeshInsertForm(QWidget* owner, const TUserDataTemplateList& templates,
                                                 TMultiMeshData& data)
    : TTextureBasicForm("KorMultiMeshInsertForm", owner), FTemplates(templates), FData(data) {
  setWindowTitle("Multiple Object Placement");
  resize(571, 537);
  setMinimumSize(506, 450);
  auto* layout = new QVBoxLayout(this);

  QFormLayout* header = MakeInsertHeader(this, "BaseName", BaseName, MeshCombo, TemplateCombo, TextLabel);
  Seed = new TIntegerEdit(this);
  Seed->setObjectName("Seed");
  Seed->SetIntMax(100);
  Seed->SetIntMin(0);
  Seed->SetIntIncrement(1);
  Seed->setMinimumHeight(21);
  header->addRow("Seed:", Seed);
  layout->addLayout(header);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1, 1);

  // General.
  auto* general = new QWidget();
  general->setObjectName("GeneralPage");
  auto* g = new QGridLayout(general);
  SpacingX = MakeFloatEdit(general, "SpacingX", -10000, 10000, 1, false);
  SpacingZ = MakeFloatEdit(general, "SpacingZ", -10000, 10000, 1, false);
  SpacingVarianceX = MakeFloatEdit(general, "SpacingVarianceX", -10000, 10000, 1, false);
  SpacingVarianceZ = MakeFloatEdit(general, "SpacingVarianceZ", -10000, 10000, 1, false);
  g->addWidget(new QLabel("Spacing  X:"), 0, 0);
  g->addWidget(SpacingX, 0, 1);
  g->addWidget(new QLabel("Z:"), 0, 2);
  g->addWidget(SpacingZ, 0, 3);
  g->addWidget(new QLabel("Position Variance  X:"), 1, 0);
  g->addWidget(SpacingVarianceX, 1, 1);
  g->addWidget(new QLabel("Z:"), 1, 2);
  g->addWidget(SpacingVarianceZ, 1, 3);
  // Roll and its variance take -360..360 as pitch and yaw do.
  RotPitch = MakeFloatEdit(general, "RotPitch", -360, 360, 1, true);
  RotYaw = MakeFloatEdit(general, "RotYaw", -360, 360, 1, true);
  RotRoll = MakeFloatEdit(general, "RotRoll", -360, 360, 1, true);
  PitchRotationAngle = MakeAngleDial(general, "PitchRotationAngle", RotPitch);
  YawRotationAngle = MakeAngleDial(general, "YawRotationAngle", RotYaw);
  RollRotationAngle = MakeAngleDial(general, "RollRotationAngle", RotRoll);
  RotPitchVariance = MakeFloatEdit(general, "RotPitchVariance", -360, 360, 1, true);
  RotYawVariance = MakeFloatEdit(general, "RotYawVariance", -360, 360, 1, true);
  RotRollVariance = MakeFloatEdit(general, "RotRollVariance", -360, 360, 1, true);
  PitchVarianceAngle = MakeAngleDial(general, "PitchVarianceAngle", RotPitchVariance);
  YawVarianceAngle = MakeAngleDial(general, "YawVarianceAngle", RotYawVariance);
  RollVarianceAngle = MakeAngleDial(general, "RollVarianceAngle", RotRollVariance);
  const char* names[] = {"Pitch:", "Yaw:", "Roll:"};
  TFloatEdit* rotations[] = {RotPitch, RotYaw, RotRoll};
  TAngleEdit* dials[] = {PitchRotationAngle, YawRotationAngle, RollRotationAngle};
  TFloatEdit* variances[] = {RotPitchVariance, RotYawVariance, RotRollVariance};
  TAngleEdit* varianceDials[] = {PitchVarianceAngle, YawVarianceAngle, RollVarianceAngle};
  g->addWidget(new QLabel("Rotation"), 2, 1);
  g->addWidget(new QLabel("Rotation Variance"), 2, 3);
  for (int i = 0; i < 3; ++i) {
    g->addWidget(new QLabel(names[i]), 3 + i, 0);
    g->addWidget(rotations[i], 3 + i, 1);
    g->addWidget(dials[i], 3 + i, 2);
    g->addWidget(variances[i], 3 + i, 3);
    g->addWidget(varianceDials[i], 3 + i, 4);
  }
  AlignToSlope = MakeBox(general, "AlignToSlope", "Align to slope");
  FixToTerrain = MakeBox(general, "FixToTerrain", "Fix to terrain");
  CheckForCollisions = MakeBox(general, "CheckForCollisions", "Check for collisions");
  CastsShadows = MakeBox(general, "CastsShadows", "Casts shadows");
  g->addWidget(AlignToSlope, 6, 1);
  g->addWidget(FixToTerrain, 7, 1);
  g->addWidget(CheckForCollisions, 7, 3);
  g->addWidget(CastsShadows, 8, 1);
  PageControl1->addTab(general, "General");

  // Dimensions.
  auto* dimensions = new QWidget();
  dimensions->setObjectName("DimensionsPage");
  auto* d = new QFormLayout(dimensions);
  InsertWidth = MakeUnitEdit(dimensions, "InsertWidth", -100000, 100000, -1000, 1000, 1);
  InsertHeight = MakeUnitEdit(dimensions, "InsertHeight", -100000, 100000, -1000, 1000, 1);
  InsertDepth = MakeUnitEdit(dimensions, "InsertDepth", -100000, 100000, -1000, 1000, 1);
  Scale = MakeUnitEdit(dimensions, "Scale", 0.00001, 100000, 0.00001f, 1000, 1);
  ScaleVariance = MakeUnitEdit(dimensions, "ScaleVariance", -1000, 1000, -1000, 1000, 1);
  d->addRow("Width", InsertWidth);
  d->addRow("Height", InsertHeight);
  d->addRow("Depth", InsertDepth);
  d->addRow("Scale", Scale);
  d->addRow("Variance", ScaleVariance);
  PageControl1->addTab(dimensions, "Dimensions");

  // Constraints.
  auto* constraints = new QWidget();
  constraints->setObjectName("ConstraintsPage");
  auto* c = new QVBoxLayout(constraints);
  UseAltitude = MakeGroup(constraints, "UseAltitude", "Altitude Constraints");
  AltitudeMin = MakeUnitEdit(UseAltitude, "AltitudeMin", -10000, 10000, -1, 1, 0.1f);
  AltitudeMax = MakeUnitEdit(UseAltitude, "AltitudeMax", -10000, 10000, -1, 1, 0.1f);
  AltitudeImage = MakePicture(UseAltitude, "AltitudeImage");
  auto* altitudeLayout = new QGridLayout(UseAltitude);
  altitudeLayout->addWidget(new QLabel("Min:"), 0, 0);
  altitudeLayout->addWidget(AltitudeMin, 0, 1);
  altitudeLayout->addWidget(new QLabel("Max:"), 1, 0);
  altitudeLayout->addWidget(AltitudeMax, 1, 1);
  altitudeLayout->addWidget(new QLabel("1"), 0, 3, Qt::AlignTop);
  altitudeLayout->addWidget(AltitudeImage, 0, 2, 2, 1);
  altitudeLayout->addWidget(new QLabel("-1"), 1, 3, Qt::AlignBottom);
  UseSlope = MakeGroup(constraints, "UseSlope", "Slope Constraints");
  SlopeMin = MakeUnitEdit(UseSlope, "SlopeMin", 0, 90, 0, 90, 1);
  SlopeMax = MakeUnitEdit(UseSlope, "SlopeMax", 0, 90, 0, 90, 1);
  SlopeImage = MakePicture(UseSlope, "SlopeImage");
  auto* slopeLayout = new QGridLayout(UseSlope);
  slopeLayout->addWidget(new QLabel("Min:"), 0, 0);
  slopeLayout->addWidget(SlopeMin, 0, 1);
  slopeLayout->addWidget(new QLabel("Max:"), 1, 0);
  slopeLayout->addWidget(SlopeMax, 1, 1);
  slopeLayout->addWidget(new QLabel("0"), 0, 3, Qt::AlignTop);
  slopeLayout->addWidget(SlopeImage, 0, 2, 2, 1);
  slopeLayout->addWidget(new QLabel("90"), 1, 3, Qt::AlignBottom);
  UseAspect = MakeGroup(constraints, "UseAspect", "Aspect Constraint");
  AspectDir = MakeFloatEdit(UseAspect, "AspectDir", 0, 360, 1, true);
  AspectDirAng = new TAngleEdit(UseAspect);
  AspectDirAng->setObjectName("AspectDirAng");
  AspectDirAng->setFixedSize(33, 33);
  // A range of 0 would store equal bounds, which accept every direction.
  AspectRange = MakeUnitEdit(UseAspect, "AspectRange", 0.00001, 360, 0.00001f, 360, 1);
  AspectImage = MakePicture(UseAspect, "AspectImage");
  auto* aspectLayout = new QGridLayout(UseAspect);
  aspectLayout->addWidget(new QLabel("Direction"), 0, 0);
  aspectLayout->addWidget(AspectDir, 0, 1);
  aspectLayout->addWidget(AspectDirAng, 0, 2);
  aspectLayout->addWidget(new QLabel("Angle Range"), 1, 0);
  aspectLayout->addWidget(AspectRange, 1, 1);
  // The compass letters around the aspect picture.
  auto* compass = new QGridLayout();
  compass->setSpacing(0);
  compass->addWidget(new QLabel("N"), 0, 1, Qt::AlignHCenter);
  compass->addWidget(new QLabel("W"), 1, 0, Qt::AlignVCenter);
  compass->addWidget(AspectImage, 1, 1);
  compass->addWidget(new QLabel("E"), 1, 2, Qt::AlignVCenter);
  compass->addWidget(new QLabel("S"), 2, 1, Qt::AlignHCenter);
  aspectLayout->addLayout(compass, 0, 3, 2, 1);
  c->addWidget(UseAltitude);
  c->addWidget(UseSlope);
  UseAspect->setMinimumHeight(100);
  c->addWidget(UseAspect);
  PageControl1->addTab(constraints, "Constraints");

  // User data.
  UserData = AddUserDataPage(PageControl1, "AddUserData", "DeleteUserData");

  FBottomPanel = MakeOkCancelPanel(this, "Ok", OkButton, CancelButton);
  layout->addWidget(FBottomPanel);

  FDimensions = std::make_unique<TDimensionFields>(Scale, InsertWidth, InsertHeight, InsertDepth);
  Load();

  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(MeshCombo, &QComboBox::currentIndexChanged, this, [this] { MeshComboChange(); });
  connect(TemplateCombo, &QComboBox::currentIndexChanged, this, [this] { TemplateComboChange(); });
  SpacingX->OnChange = [this](QObject*) { UpdateOkButton(); };
  SpacingZ->OnChange = [this](QObject*) { UpdateOkButton(); };
  // The bands: a bound moved past the other takes the other with it.
  // The bands: a bound moved past the other is held at it. While the user is still typing a bound
  // it is left alone (typing "40" passes through "4"), and held once the typing is finished.
  auto band = [this](TConvertEdit* low, TConvertEdit* high) {
    auto typing = [](TConvertEdit* edit) { return edit->Editor()->Edit()->isModified(); };
    auto holdLow = [low, high] {
      if (low->GetValue() > high->GetValue()) low->SetValue(high->GetValue());
    };
    auto holdHigh = [low, high] {
      if (high->GetValue() < low->GetValue()) high->SetValue(low->GetValue());
    };
    low->OnChange = [this, low, holdLow, typing](QObject*) {
      if (!typing(low)) holdLow();
      DrawPictures();
    };
    high->OnChange = [this, high, holdHigh, typing](QObject*) {
      if (!typing(high)) holdHigh();
      DrawPictures();
    };
    connect(low->Editor()->Edit(), &QLineEdit::editingFinished, this, [this, low, holdLow] {
      CommitTyping(low);
      holdLow();
      DrawPictures();
    });
    connect(high->Editor()->Edit(), &QLineEdit::editingFinished, this, [this, high, holdHigh] {
      CommitTyping(high);
      holdHigh();
      DrawPictures();
    });
  };
  band(AltitudeMin, AltitudeMax);
  band(SlopeMin, SlopeMax);
  AspectDir->OnChange = [this](QObject*) {
    AspectDirAng->SetDegrees(WrapAngle360(360.0f - AspectDir->GetValue() + 90.0f));
    DrawPictures();
  };
  AspectDirAng->OnChange = [this](QObject*) {
    SetClamped(AspectDir, WrapAngle360(360.0f - (AspectDirAng->GetDegrees() - 90.0f)));
  };
  AspectRange->OnChange = [this](QObject*) { DrawPictures(); };
  for (QGroupBox* group : {UseAltitude, UseSlope, UseAspect})
    connect(group, &QGroupBox::toggled, this, [this] { DrawPictures(); });
}

TKorMultiMeshInsertForm::~TKorMultiMeshInsertForm() = default;

bool TKorMultiMeshInsertForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBottomPanel && event->type() == QEvent::Resize) PlaceOkCancel(FBottomPanel, OkButton, CancelButton);
  return TTextureBasicForm::eventFilter(watched, event);
}

void TKorMultiMeshInsertForm::Load() {
  FLoading = true;
  std::string templateName;
  bool templateRemembered = false;
  if (RegistryFormSaver.OpenRegistry()) {
    TFormSaver& r = RegistryFormSaver;
    std::string text;
    if (r.ReadString("BaseName", text)) FData.BaseName = TSimpleString(text);
    templateRemembered = r.ReadString("UserDataTemplate", templateName);
    if (r.ReadString("TextLabel", text)) FData.TextLabel = TSimpleString(text);
    int seed = 0;
    if (r.ReadInteger("Seed", seed)) FData.Seed = seed;
    r.ReadFloat("SpacingX", FData.SpacingX);
    r.ReadFloat("SpacingZ", FData.SpacingZ);
    r.ReadFloat("SpacingVarianceX", FData.SpacingVarianceX);
    r.ReadFloat("SpacingVarianceZ", FData.SpacingVarianceZ);
    r.ReadFloat("RotationX", FData.RotationX);
    r.ReadFloat("RotationY", FData.RotationY);
    r.ReadFloat("RotationZ", FData.RotationZ);
    r.ReadFloat("RotationVarianceX", FData.RotationVarianceX);
    r.ReadFloat("RotationVarianceY", FData.RotationVarianceY);
    r.ReadFloat("RotationVarianceZ", FData.RotationVarianceZ);
    r.ReadBool("AlignToSlope", FData.AlignToSlope);
    r.ReadBool("CastShadows", FData.CastShadows);
    r.ReadFloat("Scale", FData.Scale);
    r.ReadFloat("ScaleVariance", FData.ScaleVariance);
    r.ReadBool("FixToTerrain", FData.FixToTerrain);
    r.ReadBool("CheckCollisions", FData.CheckCollisions);
    r.ReadBool("AltitudeConstraint", FData.AltitudeConstraint);
    r.ReadBool("SlopeConstraint", FData.SlopeConstraint);
    r.ReadBool("AspectConstraint", FData.AspectConstraint);
    r.ReadFloat("AltitudeMin", FData.AltitudeMin);
    r.ReadFloat("AltitudeMax", FData.AltitudeMax);
    r.ReadFloat("SlopeMin", FData.SlopeMin);
    r.ReadFloat("SlopeMax", FData.SlopeMax);
    r.ReadFloat("AspectMin", FData.AspectMin);
    r.ReadFloat("AspectMax", FData.AspectMax);
    RegistryFormSaver.CloseRegistry();
  }
  BaseName->setText(ToQt(FData.BaseName));
  TextLabel->setText(ToQt(FData.TextLabel));

  // No object is chosen: one must be picked on every opening.
  if (TWorld* world = FData.World)
    for (int32_t i = 0; i < world->GetMeshCount(); ++i)
      MeshCombo->addItem(ToQt(world->GetMesh(i)->GetName()), QVariant::fromValue<void*>(world->GetMesh(i)));
  MeshCombo->setCurrentIndex(-1);
  FData.Object = nullptr;

  FData.UserData.EnsureEditRow();
  FillRememberedTemplateCombo(TemplateCombo, FTemplates, TSimpleString(templateName), templateRemembered);
  TemplateComboChange();
  UserData->Grid()->SetUserData(FData.UserData);

  Seed->SetIntValue(FData.Seed < 0 ? 0 : (FData.Seed > 100 ? 100 : FData.Seed));
  SetClamped(SpacingX, FData.SpacingX);
  SetClamped(SpacingZ, FData.SpacingZ);
  SetClamped(SpacingVarianceX, FData.SpacingVarianceX);
  SetClamped(SpacingVarianceZ, FData.SpacingVarianceZ);
  SetClamped(RotPitch, FData.RotationX * 180.0f / kPi);
  SetClamped(RotYaw, FData.RotationY * 180.0f / kPi);
  SetClamped(RotRoll, FData.RotationZ * 180.0f / kPi);
  SetClamped(RotPitchVariance, FData.RotationVarianceX * 180.0f / kPi);
  SetClamped(RotYawVariance, FData.RotationVarianceY * 180.0f / kPi);
  SetClamped(RotRollVariance, FData.RotationVarianceZ * 180.0f / kPi);
  AlignToSlope->setChecked(FData.AlignToSlope);
  CastsShadows->setChecked(false);
  CastsShadows->setEnabled(false);
  Scale->SetValue(FData.Scale);
  FDimensions->SetActive(false);
  ScaleVariance->SetValue(FData.ScaleVariance);
  FixToTerrain->setChecked(FData.FixToTerrain);
  CheckForCollisions->setChecked(FData.CheckCollisions);
  UseAltitude->setChecked(FData.AltitudeConstraint);
  UseSlope->setChecked(FData.SlopeConstraint);
  UseAspect->setChecked(FData.AspectConstraint);
  AltitudeMin->SetValue(FData.AltitudeMin);
  AltitudeMax->SetValue(FData.AltitudeMax);
  SlopeMin->SetValue(FData.SlopeMin);
  SlopeMax->SetValue(FData.SlopeMax);

  float range = WrapAngle360(FData.AspectMax - FData.AspectMin);
  if (range < 0.00001f) range = 360;
  const float direction = WrapAngle360(FData.AspectMin + range / 2);
  AspectRange->SetValue(range);
  SetClamped(AspectDir, direction);
  AspectDirAng->SetDegrees(WrapAngle360(360.0f - direction + 90.0f));
  FLoading = false;
  DrawPictures();
  UpdateOkButton();
}

void TKorMultiMeshInsertForm::DrawPictures() {
  if (FLoading) return;
  auto draw = [](QLabel* label, const std::function<void(TBitmap32&)>& paint) {
    TBitmap32 image;
    image.SetSize(label->width(), label->height());
    image.Fill(DialWhite);
    paint(image);
    label->setPixmap(ToPixmap(image));
  };
  const int w = AltitudeImage->width(), h = AltitudeImage->height();
  draw(AltitudeImage, [&](TBitmap32& image) {
    DrawAltitudeRange(image, UseAltitude->isChecked(), float(AltitudeMin->GetValue()), float(AltitudeMax->GetValue()),
                      w / 4, 4, w / 2, h - 8);
  });
  draw(SlopeImage, [&](TBitmap32& image) {
    DrawSlopeRange(image, UseSlope->isChecked(), float(SlopeMin->GetValue()), float(SlopeMax->GetValue()), 4, 4,
                   w - 8, h - 8);
  });
  const float direction = AspectDir->GetValue();
  const float range = float(AspectRange->GetValue());
  draw(AspectImage, [&](TBitmap32& image) {
    DrawAspectRange(image, UseAspect->isChecked(), WrapAngle360(direction - range / 2),
                    WrapAngle360(direction + range / 2), 4, 4, w - 8, h - 8);
  });
}

bool TKorMultiMeshInsertForm::CanConfirm() const {
  return FData.Object != nullptr && SpacingX->GetValue() > 0 && SpacingZ->GetValue() > 0;
}

void TKorMultiMeshInsertForm::UpdateOkButton() { OkButton->setEnabled(CanConfirm()); }

void TKorMultiMeshInsertForm::MeshComboChange() {
  if (MeshCombo->currentIndex() < 0) return;
  FData.Object = static_cast<TWorldObject*>(MeshCombo->currentData().value<void*>());
  // The object's box turned as the rotation fields say; the sizes are that box times the scale.
  TMatrix turn;
  turn.RotateZ(RotRoll->GetValue() * kPi / 180.0f);
  turn.RotateY(RotYaw->GetValue() * kPi / 180.0f);
  turn.RotateX(RotPitch->GetValue() * kPi / 180.0f);
  FDimensions->SetActive(true);
  FDimensions->SetBox(ObjectBox(FData.Object).Transform(turn), 1.0);
  FDimensions->EnableSizes(true);
  // The rows are the chosen template's, or none: an object of no template takes none of the rows a
  // template chosen before put there.
  FillObjectTemplateCombo(TemplateCombo, FTemplates, ObjectTemplateName(FData.Object));
  TemplateComboChange();
  UpdateOkButton();
}

void TKorMultiMeshInsertForm::TemplateComboChange() {
  ShowTemplateRows(UserData, ChosenTemplate(TemplateCombo, FTemplates), FData.UserData);
}

void TKorMultiMeshInsertForm::CommitAll() {
  for (TFloatEdit* e : {SpacingX, SpacingZ, SpacingVarianceX, SpacingVarianceZ, RotPitch, RotYaw, RotRoll,
                        RotPitchVariance, RotYawVariance, RotRollVariance, AspectDir})
    CommitTyping(e);
  Seed->ForceUpdate();
  for (TConvertEdit* e : {Scale, ScaleVariance, AltitudeMin, AltitudeMax, SlopeMin, SlopeMax, AspectRange})
    CommitTyping(e);
}

void TKorMultiMeshInsertForm::OkButtonClick() {
  CommitAll();
  UpdateOkButton();
  if (!CanConfirm()) return;
  FData.BaseName = FromQt(BaseName->text());
  FData.TextLabel = FromQt(TextLabel->text());
  FData.Seed = Seed->GetIntValue();
  FData.SpacingX = SpacingX->GetValue();
  FData.SpacingZ = SpacingZ->GetValue();
  FData.SpacingVarianceX = SpacingVarianceX->GetValue();
  FData.SpacingVarianceZ = SpacingVarianceZ->GetValue();
  FData.RotationX = RotPitch->GetValue() * kPi / 180.0f;
  FData.RotationY = RotYaw->GetValue() * kPi / 180.0f;
  FData.RotationZ = RotRoll->GetValue() * kPi / 180.0f;
  FData.AlignToSlope = AlignToSlope->isChecked();
  CastsShadows->setChecked(false);
  FData.CastShadows = false;
  FData.RotationVarianceX = RotPitchVariance->GetValue() * kPi / 180.0f;
  FData.RotationVarianceY = RotYawVariance->GetValue() * kPi / 180.0f;
  FData.RotationVarianceZ = RotRollVariance->GetValue() * kPi / 180.0f;
  FData.Scale = float(Scale->GetValue());
  FData.ScaleVariance = float(ScaleVariance->GetValue());
  FData.FixToTerrain = FixToTerrain->isChecked();
  FData.CheckCollisions = CheckForCollisions->isChecked();
  FData.AltitudeConstraint = UseAltitude->isChecked();
  FData.SlopeConstraint = UseSlope->isChecked();
  FData.AspectConstraint = UseAspect->isChecked();
  // A band confirmed while a bound was still being typed is held as a finished typing would be.
  if (AltitudeMin->GetValue() > AltitudeMax->GetValue()) AltitudeMin->SetValue(AltitudeMax->GetValue());
  if (SlopeMin->GetValue() > SlopeMax->GetValue()) SlopeMin->SetValue(SlopeMax->GetValue());
  FData.AltitudeMin = float(AltitudeMin->GetValue());
  FData.AltitudeMax = float(AltitudeMax->GetValue());
  FData.SlopeMin = float(SlopeMin->GetValue());
  FData.SlopeMax = float(SlopeMax->GetValue());
  const float direction = AspectDir->GetValue();
  const float range = float(AspectRange->GetValue());
  FData.AspectMin = WrapAngle360(direction - range / 2);
  FData.AspectMax = WrapAngle360(direction + range / 2);
  // A band narrower than the floats can tell apart near its direction would store equal bounds,
  // which accept every direction: the upper bound moves up by the smallest step instead.
  if (range < 360 && FData.AspectMin == FData.AspectMax)
    FData.AspectMax = WrapAngle360(std::nextafter(FData.AspectMax, 720.0f));
  // Every row goes to the inserts as it is, empty ones included.
  UserData->Grid()->GetUserData(FData.UserData, false);
  Save();
  accept();
}

void TKorMultiMeshInsertForm::Save() {
  if (!RegistryFormSaver.OpenRegistry()) return;
  TFormSaver& r = RegistryFormSaver;
  const TUserDataTemplate* chosen = ChosenTemplate(TemplateCombo, FTemplates);
  r.SaveString("BaseName", FData.BaseName.str());
  r.SaveString("UserDataTemplate", chosen ? chosen->Name.str() : std::string());
  r.SaveString("TextLabel", FData.TextLabel.str());
  r.SaveInteger("Seed", FData.Seed);
  r.SaveFloat("SpacingX", FData.SpacingX);
  r.SaveFloat("SpacingZ", FData.SpacingZ);
  r.SaveFloat("SpacingVarianceX", FData.SpacingVarianceX);
  r.SaveFloat("SpacingVarianceZ", FData.SpacingVarianceZ);
  r.SaveFloat("RotationX", FData.RotationX);
  r.SaveFloat("RotationY", FData.RotationY);
  r.SaveFloat("RotationZ", FData.RotationZ);
  r.SaveFloat("RotationVarianceX", FData.RotationVarianceX);
  r.SaveFloat("RotationVarianceY", FData.RotationVarianceY);
  r.SaveFloat("RotationVarianceZ", FData.RotationVarianceZ);
  r.SaveBool("AlignToSlope", FData.AlignToSlope);
  r.SaveBool("CastShadows", FData.CastShadows);
  r.SaveFloat("Scale", FData.Scale);
  r.SaveFloat("ScaleVariance", FData.ScaleVariance);
  r.SaveBool("FixToTerrain", FData.FixToTerrain);
  r.SaveBool("CheckCollisions", FData.CheckCollisions);
  r.SaveBool("AltitudeConstraint", FData.AltitudeConstraint);
  r.SaveBool("SlopeConstraint", FData.SlopeConstraint);
  r.SaveBool("AspectConstraint", FData.AspectConstraint);
  r.SaveFloat("AltitudeMin", FData.AltitudeMin);
  r.SaveFloat("AltitudeMax", FData.AltitudeMax);
  r.SaveFloat("SlopeMin", FData.SlopeMin);
  r.SaveFloat("SlopeMax", FData.SlopeMax);
  r.SaveFloat("AspectMin", FData.AspectMin);
  r.SaveFloat("AspectMax", FData.AspectMax);
  RegistryFormSaver.CloseRegistry();
}
