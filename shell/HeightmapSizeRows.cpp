#include "shell/HeightmapSizeRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

#include "components/ConvertEdit.h"
#include "components/ThemeControls.h"

namespace {

// Sets the edit with its change handler detached, so that setting one size edit from the other's
// handler cannot start the other's handler in turn.
void SetWithoutChangeHandler(TConvertEdit* edit, double value) {
  TNotifyEvent keep = std::move(edit->OnChange);
  edit->OnChange = nullptr;
  edit->SetValue(value);
  edit->OnChange = std::move(keep);
}

}  // namespace

QComboBox* THeightmapSizeRows::MakeSizeList(QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName("HeightMapSize");
  for (int s : kPredefinedSizes) list->addItem(QStringLiteral("%1x%1").arg(s));
  return list;
}

TConvertEdit* THeightmapSizeRows::MakeSizeEdit(QWidget* parent, const char* name) {
  auto* e = new TConvertEdit(parent);
  e->setObjectName(name);
  e->SetMaxValue(100000);
  e->SetMinValue(8);
  e->SetNominalMax(1024);
  e->SetNominalMin(8);
  e->SetIncrement(1);
  e->SetShowButtons(true);
  e->SetShowValuePanel(true);
  e->SetShowConvertButtons(false);
  e->SetFirstUnitName(QStringLiteral("grid units"));
  e->SetFirstUnitAbbr(QStringLiteral("g"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  return e;
}

TXPThemeSpeedButton* THeightmapSizeRows::MakeAspectButton(QWidget* parent) {
  auto* b = new TXPThemeSpeedButton(parent);
  b->setObjectName("AspectBtn");
  b->setText(QStringLiteral("Lock Aspect Ratio"));
  b->setCheckable(true);
  b->SetFlat(true);
  return b;
}

QPushButton* THeightmapSizeRows::MakeCurrentButton(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("Current"), parent);
  b->setObjectName("CurrentValuesBtn");
  b->setToolTip(QStringLiteral("Place current heightmap size into edit fields"));
  return b;
}

int THeightmapSizeRows::AddTo(QGridLayout* grid, int row, int span, bool packLeft) const {
  grid->addWidget(UsePredefined, row++, 0, 1, span);
  grid->addWidget(SizeLabel, row, 0);
  grid->addWidget(SizeList, row++, 1);
  grid->addWidget(UseCustomSize, row++, 0, 1, span);
  grid->addWidget(XLabel, row, 0);
  grid->addWidget(CustomX, row++, 1);
  grid->addWidget(YLabel, row, 0);
  grid->addWidget(CustomY, row++, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AspectBtn);
  buttons->addWidget(CurrentValuesBtn);
  if (packLeft) buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, span);
  return row;
}

void THeightmapSizeRows::UpdateEnabling() const {
  const bool predefined = UsePredefined->isChecked();
  SizeLabel->setEnabled(predefined);
  SizeList->setEnabled(predefined);
  XLabel->setEnabled(!predefined);
  CustomX->SetEnabled(!predefined);
  YLabel->setEnabled(!predefined);
  CustomY->SetEnabled(!predefined);
  CurrentValuesBtn->setEnabled(!predefined);
  AspectBtn->setEnabled(!predefined);
}

void THeightmapSizeRows::CustomXChanged() const {
  if (!AspectBtn->Down() || CurrentWidth <= 0 || CurrentHeight <= 0) return;
  const double x = CustomX->GetValue();
  SetWithoutChangeHandler(CustomY, static_cast<double>(CurrentHeight) / (static_cast<double>(CurrentWidth) / x));
}

void THeightmapSizeRows::CustomYChanged() const {
  if (!AspectBtn->Down() || CurrentWidth <= 0 || CurrentHeight <= 0) return;
  const double y = CustomY->GetValue();
  SetWithoutChangeHandler(CustomX, static_cast<double>(CurrentWidth) / (static_cast<double>(CurrentHeight) / y));
}

void THeightmapSizeRows::PutCurrentSize() const {
  CustomX->SetValue(CurrentWidth);
  CustomY->SetValue(CurrentHeight);
}
