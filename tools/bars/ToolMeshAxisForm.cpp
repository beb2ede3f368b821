#include "tools/bars/ToolMeshAxisForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "ui/HelpSystem.h"
#include "tools/MeshTool.h"

TToolMeshAxisForm::TToolMeshAxisForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool,
                                     const TLayout& layout)
    : THMEToolBarForm(owner, editor, QString::fromLatin1(layout.Name)), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, layout.HelpKeyword);
  AddLabel(QStringLiteral("Mode:"));
  auto* modes = new QButtonGroup(this);
  SingleX = AddModeButton("SingleX", QStringLiteral("X"), modes);
  SingleY = AddModeButton("SingleY", QStringLiteral("Y"), modes);
  SingleZ = AddModeButton("SingleZ", QStringLiteral("Z"), modes);
  TwoAxes = AddModeButton("TwoAxes", QStringLiteral("XY"), modes);
  AddLabel(QStringLiteral("Plane:"));
  auto* planes = new QButtonGroup(this);
  TwoXY = AddModeButton("TwoXY", QStringLiteral("XY"), planes);
  TwoXZ = AddModeButton("TwoXZ", QStringLiteral("XZ"), planes);
  TwoYZ = AddModeButton("TwoYZ", QStringLiteral("YZ"), planes);
  AddLabel(QString::fromLatin1(layout.CoordinatesCaption));
  CoordSystem = new QComboBox(ToolBarPanel);
  CoordSystem->setObjectName("CoordSystem");
  CoordSystem->addItems({QStringLiteral("World"), QStringLiteral("Local"), QStringLiteral("Parent")});
  AddToPanel(CoordSystem);
  LockChildren = AddCheckBox("LockChildren", QStringLiteral("Lock Children"));
  DeltaLabel = AddLabel(QString::fromLatin1(layout.DeltaCaption));
  DeltaLabel->setObjectName("DeltaLabel");
  Delta = new TFloatEdit(ToolBarPanel);
  Delta->setObjectName("Delta");
  Delta->SetIncrement(1);
  Delta->SetMin(layout.DeltaMin);
  Delta->SetMax(layout.DeltaMax);
  Delta->SetRangeCheck(layout.RangeCheck);
  Delta->setFixedWidth(80);
  AddToPanel(Delta);
  ApplyDelta = new QPushButton(QStringLiteral("Apply"), ToolBarPanel);
  ApplyDelta->setObjectName("ApplyDelta");
  AddToPanel(ApplyDelta);
  RegisterConvertEdits();
  if (!FTool) return;

  // Stored values come from a file the user can edit: each is held to what the bar can show.
  if (RegistryFormSaver.OpenRegistry()) {
    int value = 0;
    if (RegistryFormSaver.ReadInteger("AxisArm", value)) FTool->SetAxisMode(TAxisMode(std::clamp(value, 0, 3)));
    if (RegistryFormSaver.ReadInteger("AxisPlane", value)) FTool->SetAxisPlane(TAxisPlane(std::clamp(value, 0, 2)));
    if (RegistryFormSaver.ReadInteger("CoordSystem", value))
      FTool->SetCoordSystem(TCoordSystem(std::clamp(value, 0, 2)));
    bool lock = false;
    if (RegistryFormSaver.ReadBool("LockChildren", lock)) FTool->SetLockChildren(lock);
    float delta = 0;
    if (RegistryFormSaver.ReadFloat("Delta", delta) && std::isfinite(delta)) {
      if (layout.RangeCheck) delta = std::clamp(delta, layout.DeltaMin, layout.DeltaMax);
      FTool->SetDelta(delta);
    }
    RegistryFormSaver.CloseRegistry();
  }
  UpdateControls();

  connect(SingleX, &QAbstractButton::clicked, this, [this] { SingleClick(0); });
  connect(SingleY, &QAbstractButton::clicked, this, [this] { SingleClick(1); });
  connect(SingleZ, &QAbstractButton::clicked, this, [this] { SingleClick(2); });
  connect(TwoAxes, &QAbstractButton::clicked, this, [this] { TwoAxesClick(); });
  connect(TwoXY, &QAbstractButton::clicked, this, [this] { PlaneClick(0); });
  connect(TwoXZ, &QAbstractButton::clicked, this, [this] { PlaneClick(1); });
  connect(TwoYZ, &QAbstractButton::clicked, this, [this] { PlaneClick(2); });
  connect(CoordSystem, &QComboBox::currentIndexChanged, this, [this] { CoordSystemChange(); });
  connect(LockChildren, &QCheckBox::toggled, this, [this] { LockChildrenClick(); });
  Delta->OnChange = [this](QObject*) { DeltaChange(); };
  connect(ApplyDelta, &QAbstractButton::clicked, this, [this] { ApplyDeltaClick(); });
  FTool->OnAxisModeHovered = [this] { UpdateControls(); };
}

TToolMeshAxisForm::~TToolMeshAxisForm() {
  if (!FTool) return;
  FTool->OnAxisModeHovered = nullptr;
  if (!RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("AxisArm", FTool->GetAxisMode());
  RegistryFormSaver.SaveInteger("AxisPlane", FTool->GetAxisPlane());
  RegistryFormSaver.SaveInteger("CoordSystem", FTool->GetCoordSystem());
  RegistryFormSaver.SaveBool("LockChildren", FTool->GetLockChildren());
  RegistryFormSaver.SaveFloat("Delta", FTool->GetDelta());
  RegistryFormSaver.CloseRegistry();
}

TXPThemeSpeedButton* TToolMeshAxisForm::AddModeButton(const char* name, const QString& caption, QButtonGroup* group) {
  auto* button = new TXPThemeSpeedButton(ToolBarPanel);
  button->setObjectName(name);
  button->setText(caption);
  button->setCheckable(true);
  button->SetFlat(true);
  group->addButton(button);
  group->setExclusive(true);
  AddToPanel(button);
  return button;
}

void TToolMeshAxisForm::UpdateModeButtons() {
  static const char* const planeCaptions[3] = {"XY", "XZ", "YZ"};
  TwoAxes->setText(QString::fromLatin1(planeCaptions[std::clamp(int(FTool->GetAxisPlane()), 0, 2)]));
  TXPThemeSpeedButton* buttons[4] = {SingleX, SingleY, SingleZ, TwoAxes};
  buttons[std::clamp(int(FTool->GetAxisMode()), 0, 3)]->SetDown(true);
  ShowDeltaControls(FTool->GetAxisMode() != amPlane);
}

void TToolMeshAxisForm::UpdatePlaneButtons() {
  TXPThemeSpeedButton* buttons[3] = {TwoXY, TwoXZ, TwoYZ};
  buttons[std::clamp(int(FTool->GetAxisPlane()), 0, 2)]->SetDown(true);
}

void TToolMeshAxisForm::UpdateControls() {
  if (!FTool || !PanelAlive()) return;
  const QSignalBlocker coords(CoordSystem), lock(LockChildren);
  UpdateModeButtons();
  UpdatePlaneButtons();
  CoordSystem->setCurrentIndex(FTool->GetCoordSystem());
  LockChildren->setChecked(FTool->GetLockChildren());
  auto change = std::move(Delta->OnChange);
  Delta->SetValue(FTool->GetDelta());
  Delta->OnChange = std::move(change);
}

void TToolMeshAxisForm::ShowDeltaControls(bool show) {
  DeltaLabel->setVisible(show);
  Delta->setVisible(show);
  ApplyDelta->setVisible(show);
}

void TToolMeshAxisForm::SingleClick(int mode) {
  FTool->SetAxisMode(TAxisMode(mode));
  ShowDeltaControls(true);
}

void TToolMeshAxisForm::TwoAxesClick() {
  FTool->SetAxisMode(amPlane);
  ShowDeltaControls(false);
}

void TToolMeshAxisForm::PlaneClick(int plane) {
  FTool->SetAxisMode(amPlane);
  FTool->SetAxisPlane(TAxisPlane(plane));
  UpdateModeButtons();
}

void TToolMeshAxisForm::CoordSystemChange() {
  if (CoordSystem->currentIndex() >= 0) FTool->SetCoordSystem(TCoordSystem(CoordSystem->currentIndex()));
}

void TToolMeshAxisForm::LockChildrenClick() { FTool->SetLockChildren(LockChildren->isChecked()); }

void TToolMeshAxisForm::DeltaChange() { FTool->SetDelta(Delta->GetValue()); }

// --- Move ---

TToolMeshShiftForm::TToolMeshShiftForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool)
    : TToolMeshAxisForm(owner, editor, tool,
                        TLayout{"ToolMeshShiftForm", "Coordinates", "Delta", -100, 100, false, "move.htm"}) {}

void TToolMeshShiftForm::ApplyDeltaClick() { FTool->ApplyMoveDelta(); }

// --- Rotate ---

TToolMeshRotateForm::TToolMeshRotateForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool)
    : TToolMeshAxisForm(owner, editor, tool,
                        TLayout{"ToolMeshRotateForm", "Coordinates:", "Delta:", -360, 360, true, "rotate.htm"}) {}

void TToolMeshRotateForm::ApplyDeltaClick() { FTool->ApplyRotateDelta(); }
