#include "components/ConvertEdit.h"

#include <QButtonGroup>

#include <cmath>
#include <stdexcept>

#include "components/FormDropDown.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "components/ValuePanel.h"

namespace {
constexpr int kEditorTop = 2;
constexpr int kUnitButtonWidth = 16;
constexpr int kBarHeight = 4;
}  // namespace

TConvertEdit::TConvertEdit(QWidget* parent) : QWidget(parent) {
  resize(100, 28);
  FEditor = new TFloatEdit(this);
  FEditor->setObjectName("Editor");
  FEditor->SetRangeCheck(true);
  FEditor->move(kUnitButtonWidth * 2 + 2, kEditorTop);

  FUnitGroup = new QButtonGroup(this);
  FUnitGroup->setExclusive(true);
  FFirstButton = new TXPThemeSpeedButton(this);
  FFirstButton->setObjectName("FirstUnitButton");
  FSecondButton = new TXPThemeSpeedButton(this);
  FSecondButton->setObjectName("SecondUnitButton");
  int left = 0;
  for (TXPThemeSpeedButton* b : {FFirstButton, FSecondButton}) {
    b->SetFlat(true);
    b->setCheckable(true);
    b->setGeometry(left, kEditorTop, kUnitButtonWidth, FEditor->height());
    FUnitGroup->addButton(b);
    connect(b, &QToolButton::clicked, this, [this, b] { ButtonClick(b); });
    left += kUnitButtonWidth + 1;
  }
  FFirstButton->setText("g");
  FSecondButton->setText("m");
  FFirstButton->setChecked(true);  // the first unit is shown, though no unit button is current yet

  FDropButton = new TFormDropDown(this);
  FDropButton->setObjectName("DropButton");
  FDropButton->resize(20, FEditor->height());
  FDropButton->OnDropDown = [this](QObject*) { DropDownDrop(); };
  FDropButton->OnChange = [this](QObject*) { DropDownChange(); };

  FValuePanel = new TValuePanel(this);
  FValuePanel->setObjectName("ValuePanel");
  FValuePanel->setGeometry(0, kEditorTop + FEditor->height(), width(), kBarHeight);
  FValuePanel->SetValue(static_cast<float>(FValue));
  FValuePanel->OnChange = [this](QObject*) { ValuePanelChange(); };

  ConnectEditor(true);
  SetLabel();
  Layout();
}

TConvertEdit::~TConvertEdit() {
  ConnectEditor(false);
  FValuePanel->OnChange = nullptr;
  FDropButton->OnChange = nullptr;
  FDropButton->OnDropDown = nullptr;
}

void TConvertEdit::ConnectEditor(bool on) {
  if (on)
    FEditor->OnChange = [this](QObject*) { EditChange(); };
  else
    FEditor->OnChange = nullptr;
}

double TConvertEdit::Scale() {
  double scale = 1.0;
  if (OnGetScale) OnGetScale(this, scale);
  return scale;
}

double TConvertEdit::CurrentTextValue() { return FSecondUnit ? FValue * Scale() : FValue; }

double TConvertEdit::GetAdjustedTextValue(double shown) {
  if (!FSecondUnit) return shown;
  const double scale = Scale();
  const double value = shown / scale;
  if (scale == 0 || !std::isfinite(value)) throw std::domain_error("no conversion for this scale");
  return value;
}

double TConvertEdit::GetValue() const { return FValue; }

void TConvertEdit::SetValue(double value) {
  SetInternalValue(value, true);
  FEditor->SetValue(static_cast<float>(CurrentTextValue()));
  FValuePanel->SetValue(static_cast<float>(FValue));
}

void TConvertEdit::SetInternalValue(double value, bool update) {
  if (value < FMin || value > FMax) {
    value = value < FMin ? FMin : FMax;
    // The editor shows the limit in the unit it shows.
    const double shown = FSecondUnit ? value * Scale() : value;
    FEditor->SetValue(static_cast<float>(shown));
  }
  if (value == FValue) return;
  FValue = value;
  if (OnChange) OnChange(this);
  if (update) {
    FEditor->SetValue(static_cast<float>(CurrentTextValue()));
    FValuePanel->SetValue(static_cast<float>(FValue));
  }
}

void TConvertEdit::SetEditorRange(double low, double high) {
  if (low > high) std::swap(low, high);
  const float lo = static_cast<float>(low);
  const float hi = static_cast<float>(high);
  // The editor ignores limits that would empty its range, so widen before narrowing.
  if (lo > FEditor->GetMax()) {
    FEditor->SetMax(hi);
    FEditor->SetMin(lo);
  } else {
    FEditor->SetMin(lo);
    FEditor->SetMax(hi);
  }
}

void TConvertEdit::SetMinValue(double value) {
  if (value >= FMax) return;
  FMin = value;
  const double scale = FSecondUnit ? Scale() : 1.0;
  SetEditorRange(FMin * scale, FMax * scale);
  FValuePanel->SetMin(static_cast<float>(value));
  if (FValue < FMin) SetInternalValue(FMin, true);
  if (FNominalMin < FMin) FNominalMin = static_cast<float>(FMin);
  if (FBarMin < FMin) {
    FBarMin = FNominalMin;
    FValuePanel->SetMin(FBarMin);
  }
}

void TConvertEdit::SetMaxValue(double value) {
  if (!(value > FMin)) return;
  FMax = value;
  const double scale = FSecondUnit ? Scale() : 1.0;
  SetEditorRange(FMin * scale, FMax * scale);
  if (FValue > FMax) SetInternalValue(FMax, true);
  if (FNominalMax > FMax) FNominalMax = static_cast<float>(FMax);
  if (FBarMax > FMax) FBarMax = FNominalMax;
}

void TConvertEdit::SetNominalMax(float value) {
  if (value == FNominalMax || FNominalMax > FMax) return;
  FNominalMax = value;
  FValuePanel->SetMax(value);
  FBarMax = value;
}

void TConvertEdit::SetNominalMin(float value) {
  if (value == FNominalMin || FNominalMin < FMin) return;
  FNominalMin = value;
  FValuePanel->SetMin(value);
  FBarMin = value;
}

void TConvertEdit::SetIntegerMode(bool on) {
  if (on == FIntegerMode) return;
  FIntegerMode = on;
  // Integer display belongs to the first unit; the second unit keeps its fractions.
  if (!FSecondUnit) FEditor->SetIntegerMode(on);
  if (on) {
    SetMaxValue(std::trunc(FMax));
    SetMinValue(std::trunc(FMin));
  }
}

float TConvertEdit::GetIncrement() const { return FEditor->GetIncrement(); }
void TConvertEdit::SetIncrement(float value) { FEditor->SetIncrement(value); }
bool TConvertEdit::GetShowButtons() const { return FEditor->GetShowButtons(); }

void TConvertEdit::SetShowButtons(bool show) {
  FEditor->SetShowButtons(show);
  Layout();
}

void TConvertEdit::SetShowConvertButtons(bool show) {
  if (show == FShowConvertButtons) return;
  FShowConvertButtons = show;
  FFirstButton->setVisible(show);
  FSecondButton->setVisible(show);
  Layout();
}

void TConvertEdit::SetShowDropDown(bool show) {
  FShowDropDown = show;
  FDropButton->setVisible(show);
  Layout();
}

bool TConvertEdit::GetShowValuePanel() const { return !FValuePanel->isHidden(); }

void TConvertEdit::SetShowValuePanel(bool show) {
  if (show != GetShowValuePanel()) FValuePanel->setVisible(show);
  Layout();
}

void TConvertEdit::SetFirstUnitName(const QString& name) {
  FFirstUnitName = name;
  SetLabel();
  Layout();
}

void TConvertEdit::SetSecondUnitName(const QString& name) {
  FSecondUnitName = name;
  SetLabel();
  Layout();
}

QString TConvertEdit::GetFirstUnitAbbr() const { return FFirstButton->text(); }
QString TConvertEdit::GetSecondUnitAbbr() const { return FSecondButton->text(); }
void TConvertEdit::SetFirstUnitAbbr(const QString& abbr) { FFirstButton->setText(abbr); }
void TConvertEdit::SetSecondUnitAbbr(const QString& abbr) { FSecondButton->setText(abbr); }

void TConvertEdit::SetLabel() {
  FFirstButton->setToolTip(QStringLiteral("Shows value in ") + FFirstUnitName);
  FSecondButton->setToolTip(QStringLiteral("Shows value in ") + FSecondUnitName);
}

bool TConvertEdit::ShowingFirstUnit() const { return FFirstButton->isChecked(); }

void TConvertEdit::ShowFirstUnit() {
  FFirstButton->setChecked(true);
  ButtonClick(FFirstButton);
}

void TConvertEdit::ShowSecondUnit() {
  FSecondButton->setChecked(true);
  ButtonClick(FSecondButton);
}

void TConvertEdit::SetEnabled(bool enabled) {
  setEnabled(enabled);
  FEditor->SetEnabled(enabled);
  FDropButton->SetEnabled(enabled);
  FFirstButton->setEnabled(enabled);
  FSecondButton->setEnabled(enabled);
  FValuePanel->SetEnabled(enabled);
}

void TConvertEdit::ButtonClick(QObject* sender) {
  if (sender == FCurrentButton) return;
  // A number still being typed belongs to the unit it was typed in.
  FEditor->ForceUpdate();
  ConnectEditor(false);
  if (sender == FFirstButton) {
    FCurrentButton = FFirstButton;
    FSecondUnit = false;
    SetEditorRange(FMin, FMax);
    if (FIntegerMode) FEditor->SetIntegerMode(true);
  } else {
    FCurrentButton = FSecondButton;
    FSecondUnit = true;
    const double scale = Scale();
    SetEditorRange(FMin * scale, FMax * scale);
    if (FIntegerMode) FEditor->SetIntegerMode(false);
  }
  ConnectEditor(true);
  FEditor->SetValue(static_cast<float>(CurrentTextValue()));
  Layout();
}

void TConvertEdit::EditChange() {
  try {
    const float shown = FEditor->GetValue();
    // The editor holds floats: when it already shows the value, keep the value as it is.
    if (static_cast<float>(CurrentTextValue()) != shown) SetInternalValue(GetAdjustedTextValue(shown), false);
    FValuePanel->SetValue(static_cast<float>(FValue));
  } catch (...) {
    try {
      ConnectEditor(false);
      FEditor->SetValue(static_cast<float>(CurrentTextValue()));
    } catch (...) {
    }
    ConnectEditor(true);
    FValuePanel->SetValue(static_cast<float>(FValue));
  }
  // The bar's range follows the value.
  const float value = static_cast<float>(FValue);
  if (FEditor->SteppingUp()) {
    if (value > FBarMax) {
      FBarMax = value;
      FValuePanel->SetMax(value);
      FBarMin = FNominalMin;
      FValuePanel->SetMin(FBarMin);
    }
  } else if (FEditor->SteppingDown()) {
    if (value < FBarMin) {
      FBarMin = value;
      FValuePanel->SetMin(value);
      FBarMax = FNominalMax;
      FValuePanel->SetMax(FBarMax);
    }
  } else if (!FDropButton->IsDropped() && !FValuePanel->Dragging()) {
    FBarMax = value > FNominalMax ? value : FNominalMax;
    FBarMin = (value < FBarMin && value <= FNominalMin) ? value : FNominalMin;
    FValuePanel->SetMax(FBarMax);
    FValuePanel->SetMin(FBarMin);
  }
}

void TConvertEdit::DropDownDrop() {
  FDropButton->Max = FBarMax;
  FDropButton->Min = FBarMin;
  FDropButton->Value = static_cast<float>(FValue);
  FDropButton->Offset =
      QPoint(FDropButton->width() - width(), GetShowValuePanel() ? FValuePanel->height() : 0);
  FDropButton->Picture = FDropDownImage;
}

void TConvertEdit::DropDownChange() { SetValue(FDropButton->Value); }

void TConvertEdit::ValuePanelChange() { SetValue(FValuePanel->GetValue()); }

void TConvertEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TConvertEdit::Layout() {
  if (FLayingOut) return;
  FLayingOut = true;
  const int editorHeight = FEditor->height();
  const int height = kEditorTop + editorHeight + 1 + (GetShowValuePanel() ? FValuePanel->height() : 0);
  setFixedHeight(height);
  int left = FShowConvertButtons ? FSecondButton->x() + FSecondButton->width() + 1 : 0;
  int editorWidth = width() - left;
  if (FShowDropDown) {
    editorWidth -= FDropButton->width();
    FDropButton->move(left + editorWidth, kEditorTop);
  }
  FEditor->setGeometry(left, kEditorTop, std::max(editorWidth, 0), editorHeight);
  FValuePanel->setGeometry(0, kEditorTop + editorHeight, width(), FValuePanel->height());
  FLayingOut = false;
}
