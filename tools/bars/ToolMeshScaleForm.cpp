#include "tools/bars/ToolMeshScaleForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/MeshTool.h"

namespace {
constexpr float kMinFactor = 0.0001f;
constexpr float kMaxFactor = 10000;
}  // namespace

TToolMeshScaleForm::TToolMeshScaleForm(QWidget* owner, TEditorServices* editor, TTerrainMeshTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolMeshScaleForm")), FTool(nullptr) {
  SetHelpKeyword(ToolBarPanel, "scale.htm");
  LockChildren = AddCheckBox("LockChildren", QStringLiteral("Lock Children"));
  AddLabel(QStringLiteral("Delta:"))->setObjectName("DeltaLabel");
  Delta = new TFloatEdit(ToolBarPanel);
  Delta->setObjectName("Delta");
  Delta->SetIncrement(1);
  Delta->SetMin(kMinFactor);
  Delta->SetMax(kMaxFactor);
  Delta->SetRangeCheck(true);
  Delta->setFixedWidth(80);
  AddToPanel(Delta);
  ApplyDelta = new QPushButton(QStringLiteral("Apply"), ToolBarPanel);
  ApplyDelta->setObjectName("ApplyDelta");
  AddToPanel(ApplyDelta);
  RegisterConvertEdits();
  if (!tool) return;

  if (RegistryFormSaver.OpenRegistry()) {
    bool lock = false;
    if (RegistryFormSaver.ReadBool("LockChildren", lock)) tool->SetLockChildren(lock);
    // A stored factor at or below 0 would be refused by every Apply: held to the least one.
    float delta = 0;
    if (RegistryFormSaver.ReadFloat("Delta", delta) && std::isfinite(delta))
      tool->SetDelta(std::clamp(delta, kMinFactor, kMaxFactor));
    RegistryFormSaver.CloseRegistry();
  }
  // Changes of the controls reach the tool only once the bar knows it.
  FTool = tool;
  UpdateControls();
  connect(LockChildren, &QCheckBox::toggled, this, [this] { LockChildrenClick(); });
  Delta->OnChange = [this](QObject*) { DeltaChange(); };
  connect(ApplyDelta, &QAbstractButton::clicked, this, [this] { ApplyDeltaClick(); });
}

TToolMeshScaleForm::~TToolMeshScaleForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveBool("LockChildren", FTool->GetLockChildren());
  RegistryFormSaver.SaveFloat("Delta", FTool->GetDelta());
  RegistryFormSaver.CloseRegistry();
}

void TToolMeshScaleForm::UpdateControls() {
  if (!FTool || !PanelAlive()) return;
  const QSignalBlocker lock(LockChildren);
  LockChildren->setChecked(FTool->GetLockChildren());
  auto change = std::move(Delta->OnChange);
  Delta->SetValue(FTool->GetDelta());
  Delta->OnChange = std::move(change);
}

void TToolMeshScaleForm::LockChildrenClick() {
  if (FTool) FTool->SetLockChildren(LockChildren->isChecked());
}

void TToolMeshScaleForm::DeltaChange() {
  if (FTool) FTool->SetDelta(Delta->GetValue());
}

void TToolMeshScaleForm::ApplyDeltaClick() {
  if (FTool) FTool->ApplyScaleDelta();
}
