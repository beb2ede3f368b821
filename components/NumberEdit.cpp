#include "components/NumberEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {
constexpr int kButtonWidth = 12;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

bool ParseNumberText(const QString& text, double& value) {
  const std::string s = text.trimmed().toStdString();
  // Check the shape first: from_chars alone would also take "inf", "nan" and hex forms.
  size_t i = 0;
  const size_t n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits == 0) return false;
    i = j;
  }
  if (i != n) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + n, v, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + n || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

QString FormatNumberG(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  if (ec != std::errc()) return QString();
  return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

int TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(t);
}

// ---------------------------------------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget* parent) : QWidget(parent) {
  FEdit = new QLineEdit(this);
  FEdit->setObjectName("Edit");
  FEdit->setGeometry(0, 0, 50, 21);
  FEdit->setText("0");
  FEdit->installEventFilter(this);
  connect(FEdit, &QLineEdit::textChanged, this, &TNumberEdit::EditOnChange);
  FTimer.setSingleShot(true);
  FTimer.setInterval(kCommitDelayMs);
  // Never early: a coarse timer may fire up to 5 % before its interval.
  FTimer.setTimerType(Qt::PreciseTimer);
  FTimer.setObjectName("CommitTimer");
  connect(&FTimer, &QTimer::timeout, this, &TNumberEdit::TimerCallback);
  resize(50, 21);
  Layout();
}

TNumberEdit::~TNumberEdit() {
  // A pending correction is dropped, never committed.
  FTimer.stop();
  disconnect(FEdit, nullptr, this, nullptr);
}

float TNumberEdit::GetValue() const { return FValue; }

void TNumberEdit::SetValue(float value) { SetInternalValue(value, true); }

void TNumberEdit::SetInternalValue(float value, bool rewrite) {
  if (value == FValue) return;
  FValue = value;
  if (rewrite) ValueToText();
  if (OnChange) OnChange(this);
}

void TNumberEdit::SetMin(float value) {
  if (value == FMin || value > FMax) return;
  FMin = value;
  if (FRangeCheck && FValue < FMin) SetInternalValue(FMin, true);
}

void TNumberEdit::SetMax(float value) {
  if (value == FMax || value < FMin) return;
  FMax = value;
  if (FRangeCheck && FValue > FMax) SetInternalValue(FMax, true);
}

void TNumberEdit::SetShowButtons(bool show) {
  if (show == FShowButtons) return;
  FShowButtons = show;
  if (show) {
    if (!FUpDown) {
      FUpDown = new QWidget(this);
      FUpDown->setObjectName("UpDown");
      const int h = FEdit->height() - 1;
      FUpDown->setGeometry(width() - kButtonWidth, 0, kButtonWidth, h);
      FUpButton = new QToolButton(FUpDown);
      FUpButton->setObjectName("UpButton");
      FUpButton->setArrowType(Qt::UpArrow);
      FUpButton->setAutoRepeat(true);
      FUpButton->setGeometry(0, 0, kButtonWidth, h / 2);
      FDownButton = new QToolButton(FUpDown);
      FDownButton->setObjectName("DownButton");
      FDownButton->setArrowType(Qt::DownArrow);
      FDownButton->setAutoRepeat(true);
      FDownButton->setGeometry(0, h / 2, kButtonWidth, h - h / 2);
      // The arrows are for the mouse: Tab goes from the field to the next control, and a click on
      // an arrow leaves the keyboard where it was.
      FUpButton->setFocusPolicy(Qt::NoFocus);
      FDownButton->setFocusPolicy(Qt::NoFocus);
      connect(FUpButton, &QToolButton::clicked, this, [this] { UpDownStep(true); });
      connect(FDownButton, &QToolButton::clicked, this, [this] { UpDownStep(false); });
      FUpDown->setEnabled(isEnabled());
    }
    FUpDown->show();
  } else {
    delete FUpDown;  // owned by this control; the buttons go with it
    FUpDown = nullptr;
    FUpButton = FDownButton = nullptr;
  }
  Layout();
}

void TNumberEdit::SetEnabled(bool enabled) {
  setEnabled(enabled);
  if (FUpDown) FUpDown->setEnabled(enabled);
  FEdit->setEnabled(enabled);
}

void TNumberEdit::ForceUpdate() {
  if (FTimer.isActive()) TimerCallback();
}

void TNumberEdit::DoExit() { ForceUpdate(); }

void TNumberEdit::EditOnChange(const QString& text) {
  // The control's own rewrites show the value already: parsing them back would replace the
  // stored value by its six-digit form.
  if (FRewriting) return;
  TextToValue(text);
}

void TNumberEdit::TextToValue(const QString& text) {
  if (text.isEmpty()) {
    BeginTimer();
    return;
  }
  double v = 0;
  if (!ParseNumberText(text, v)) {
    BeginTimer();
    return;
  }
  const bool leadingPoint = text.at(0) == QLatin1Char('.');
  if (FRangeCheck) {
    if (v > FMax) {
      SetInternalValue(FMax, false);
      BeginTimer();
    } else if (v < FMin) {
      SetInternalValue(FMin, false);
      BeginTimer();
    } else {
      SetInternalValue(static_cast<float>(v), false);
      EndTimer();
      if (leadingPoint) BeginTimer();
    }
  } else {
    SetInternalValue(static_cast<float>(v), false);
    if (leadingPoint)
      BeginTimer();
    else
      EndTimer();
  }
}

void TNumberEdit::BeginTimer() { FTimer.start(); }

void TNumberEdit::TimerCallback() {
  EndTimer();
  double v = 0;
  if (ParseNumberText(FEdit->text(), v)) {
    if (FRangeCheck) {
      if (v < FMin) v = FMin;
      if (v > FMax) v = FMax;
    }
    SetInternalValue(static_cast<float>(v), true);
  }
  ValueToText();
}

void TNumberEdit::ValueToText() {
  const int oldLength = static_cast<int>(FEdit->text().length());
  const int caret = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
  QString text;
  switch (FDisplayMode) {
    case TDisplayMode::Float: text = FormatNumberG(static_cast<double>(FValue)); break;
    case TDisplayMode::Integer: {
      double t = std::trunc(static_cast<double>(FValue));
      if (t == 0) t = 0;  // no "-0"
      char buffer[400];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, t, std::chars_format::fixed, 0);
      text = ec == std::errc() ? QString::fromLatin1(buffer, static_cast<int>(end - buffer)) : QString("0");
      break;
    }
    default: return;
  }
  FRewriting = true;
  FEdit->setText(text);
  FRewriting = false;
  if (caret > text.length() || oldLength == 0)
    FEdit->setCursorPosition(static_cast<int>(text.length()));
  else
    FEdit->setCursorPosition(caret);
}

bool TNumberEdit::EditKeyPress(QChar key) const {
  if (key.unicode() <= 26) return true;
  const bool integer = FDisplayMode == TDisplayMode::Integer;
  const QChar point = QLatin1Char('.');
  if (key == point && (FEdit->text().contains(point) || integer))
    return !integer && FEdit->selectedText().contains(point);
  if (!IsDigit(key) && key != QLatin1Char('-') && key != point) return false;
  if (key == point && integer) return false;
  if (key == QLatin1Char('-') && FRangeCheck && FMin >= 0) return false;
  return true;
}

bool TNumberEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEdit) {
    if (event->type() == QEvent::KeyPress) {
      // Escape belongs to the dialog around the field (its Cancel), never to the number.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) return QWidget::eventFilter(watched, event);
      // Return confirms the text as leaving the field does; the key then goes on to the dialog's
      // default button, if it has one.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        DoExit();
        return QWidget::eventFilter(watched, event);
      }
      const QString text = static_cast<QKeyEvent*>(event)->text();
      for (QChar c : text)
        if (!EditKeyPress(c)) return true;  // discarded
    } else if (event->type() == QEvent::FocusOut) {
      DoExit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TNumberEdit::UpDownStep(bool up) {
  struct TFlags {
    bool& Up;
    bool& Down;
    ~TFlags() { Up = Down = false; }
  } flags{FSteppingUp, FSteppingDown};
  if (up) {
    FSteppingUp = true;
    // A step that would pass the limit is not taken at all.
    if (!FRangeCheck || FValue + FIncrement <= FMax) SetInternalValue(FValue + FIncrement, true);
  } else {
    FSteppingDown = true;
    if (!FRangeCheck || FValue - FIncrement >= FMin) SetInternalValue(FValue - FIncrement, true);
  }
}

QSize TNumberEdit::sizeHint() const { return {121, FEdit->y() + FEdit->height()}; }

QSize TNumberEdit::minimumSizeHint() const {
  return {FUpDown && FShowButtons ? kButtonWidth + 20 : 20, FEdit->y() + FEdit->height()};
}

void TNumberEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TNumberEdit::Layout() {
  if (FUpDown && FShowButtons) {
    FEdit->setGeometry(0, FEdit->y(), width() - kButtonWidth, FEdit->height());
    FUpDown->move(width() - kButtonWidth, 0);
  } else {
    FEdit->setGeometry(0, FEdit->y(), width(), FEdit->height());
  }
}

// ---------------------------------------------------------------------------------------------

TFloatEdit::TFloatEdit(QWidget* parent) : TNumberEdit(parent) {}

void TFloatEdit::SetIntegerMode(bool on) {
  if (!on) {
    SetDisplayMode(TDisplayMode::Float);
    return;
  }
  if (Edit()->text().contains(QLatin1Char('.'))) {
    SetDisplayMode(TDisplayMode::Float);
    ValueToText();
  }
  SetDisplayMode(TDisplayMode::Integer);
  SetInternalValue(static_cast<float>(std::trunc(static_cast<double>(GetValue()))), true);
}

TIntegerEdit::TIntegerEdit(QWidget* parent) : TNumberEdit(parent) { SetDisplayMode(TDisplayMode::Integer); }

int TIntegerEdit::GetIntValue() const { return TruncToInt(GetValue()); }
void TIntegerEdit::SetIntValue(int value) { SetValue(static_cast<float>(value)); }
void TIntegerEdit::SetIntMin(int value) { SetMin(static_cast<float>(value)); }
void TIntegerEdit::SetIntMax(int value) { SetMax(static_cast<float>(value)); }
int TIntegerEdit::GetIntIncrement() const { return TruncToInt(GetIncrement()); }
void TIntegerEdit::SetIntIncrement(int value) {
  if (value != 0) SetIncrement(static_cast<float>(value));
}
int TIntegerEdit::GetIntMin() const { return TruncToInt(GetMin()); }
int TIntegerEdit::GetIntMax() const { return TruncToInt(GetMax()); }
