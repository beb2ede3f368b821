#pragma once
// The numeric entry field of every dialog. A valid number inside the range becomes the value while
// the user types, without touching the text; empty, unparsable or out-of-range text is corrected
// 1200 ms after the last keystroke, or at once when the focus leaves the field.
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "components/ComponentEvents.h"

class QLineEdit;
class QToolButton;

// Parses an optionally signed decimal number with an optional fraction and exponent, "." as the
// decimal point whatever the locale, surrounding blanks allowed. False for anything else.
bool ParseNumberText(const QString& text, double& value);
// "%g" of the value (six significant digits), independent of the locale.
QString FormatNumberG(double value);

class TNumberEdit : public QWidget {
  Q_OBJECT
public:
  static constexpr int kCommitDelayMs = 1200;

  explicit TNumberEdit(QWidget* parent = nullptr);
  ~TNumberEdit() override;

  // True only during the change that an up or down step fires.
  bool SteppingUp() const { return FSteppingUp; }
  bool SteppingDown() const { return FSteppingDown; }

  float GetValue() const;
  // Stores the value as it is (no range check), rewrites the text, fires OnChange on a change.
  void SetValue(float value);
  void SetInternalValue(float value, bool rewrite);

  float GetMin() const { return FMin; }
  float GetMax() const { return FMax; }
  // Ignored when it would empty the range.
  void SetMin(float value);
  void SetMax(float value);
  float GetIncrement() const { return FIncrement; }
  void SetIncrement(float value) { FIncrement = value; }

  bool GetShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool show);
  bool GetShowDropDown() const { return FShowDropDown; }
  void SetDropDown(bool show) { FShowDropDown = show; }
  bool GetRangeCheck() const { return FRangeCheck; }
  void SetRangeCheck(bool check) { FRangeCheck = check; }
  void SetEnabled(bool enabled);

  // Commits a pending correction now.
  void ForceUpdate();
  bool CommitPending() const { return FTimer.isActive(); }

  QLineEdit* Edit() const { return FEdit; }
  QToolButton* UpButton() const { return FUpButton; }
  QToolButton* DownButton() const { return FDownButton; }

  TNotifyEvent OnChange;

  // In a layout the field is never lower than its edit, which would cut the edit's text.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  enum class TDisplayMode : uint8_t { Float = 0, Integer = 1 };

  TDisplayMode DisplayMode() const { return FDisplayMode; }
  void SetDisplayMode(TDisplayMode mode) { FDisplayMode = mode; }
  void ValueToText();
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void EditOnChange(const QString& text);
  void TextToValue(const QString& text);
  bool EditKeyPress(QChar key) const;
  void TimerCallback();
  void BeginTimer();
  void EndTimer() { FTimer.stop(); }
  void UpDownStep(bool up);
  void DoExit();
  void Layout();

  bool FSteppingUp = false;
  bool FSteppingDown = false;
  QLineEdit* FEdit = nullptr;
  float FValue = 0;
  bool FShowButtons = false;
  QWidget* FUpDown = nullptr;
  QToolButton* FUpButton = nullptr;
  QToolButton* FDownButton = nullptr;
  float FIncrement = 1;
  float FMin = 0;
  float FMax = 100;
  QTimer FTimer{this};
  TDisplayMode FDisplayMode = TDisplayMode::Float;
  bool FRangeCheck = true;
  bool FShowDropDown = false;
  bool FRewriting = false;
};

class TFloatEdit : public TNumberEdit {
  Q_OBJECT
public:
  explicit TFloatEdit(QWidget* parent = nullptr);
  bool GetIntegerMode() const { return DisplayMode() == TDisplayMode::Integer; }
  void SetIntegerMode(bool on);
};

class TIntegerEdit : public TNumberEdit {
  Q_OBJECT
public:
  explicit TIntegerEdit(QWidget* parent = nullptr);
  int GetIntValue() const;
  void SetIntValue(int value);
  int GetIntIncrement() const;
  // 0 is ignored.
  void SetIntIncrement(int value);
  int GetIntMin() const;
  int GetIntMax() const;
  void SetIntMin(int value);
  void SetIntMax(int value);
};

// Truncation toward zero, held inside the int range.
int TruncToInt(double value);
