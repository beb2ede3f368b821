#pragma once
// Edits one value that the system keeps in a first unit ("grid units") while the user may see and
// type it in a second unit ("metres"). The factor is asked of the owner through OnGetScale at
// every conversion, so it follows the document. A value bar under the editor and a drop-down
// slider beside it work in the first unit over a nominal range that stretches to the value.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

#include "components/ComponentEvents.h"

class QButtonGroup;
class TFloatEdit;
class TFormDropDown;
class TValuePanel;
class TXPThemeSpeedButton;

class TConvertEdit : public QWidget {
  Q_OBJECT
public:
  explicit TConvertEdit(QWidget* parent = nullptr);
  ~TConvertEdit() override;

  double GetValue() const;
  void SetValue(double value);
  double GetMin() const { return FMin; }
  double GetMax() const { return FMax; }
  void SetMinValue(double value);
  void SetMaxValue(double value);
  float GetNominalMax() const { return FNominalMax; }
  float GetNominalMin() const { return FNominalMin; }
  void SetNominalMax(float value);
  void SetNominalMin(float value);
  // The bar's present range in the first unit.
  float BarMax() const { return FBarMax; }
  float BarMin() const { return FBarMin; }

  bool GetIntegerMode() const { return FIntegerMode; }
  void SetIntegerMode(bool on);
  float GetIncrement() const;
  void SetIncrement(float value);
  bool GetShowButtons() const;
  void SetShowButtons(bool show);
  bool GetShowConvertButtons() const { return FShowConvertButtons; }
  void SetShowConvertButtons(bool show);
  bool GetShowDropDown() const { return FShowDropDown; }
  void SetShowDropDown(bool show);
  bool GetShowValuePanel() const;
  void SetShowValuePanel(bool show);
  const QString& GetFirstUnitName() const { return FFirstUnitName; }
  const QString& GetSecondUnitName() const { return FSecondUnitName; }
  void SetFirstUnitName(const QString& name);
  void SetSecondUnitName(const QString& name);
  QString GetFirstUnitAbbr() const;
  QString GetSecondUnitAbbr() const;
  void SetFirstUnitAbbr(const QString& abbr);
  void SetSecondUnitAbbr(const QString& abbr);
  const QPixmap& GetDropDownImage() const { return FDropDownImage; }
  void SetDropDownImage(const QPixmap& image) { FDropDownImage = image; }

  bool ShowingFirstUnit() const;
  void ShowFirstUnit();
  void ShowSecondUnit();
  void SetEnabled(bool enabled);

  // The value as the editor shows it, and the inverse for a number the editor shows.
  double CurrentTextValue();
  double GetAdjustedTextValue(double shown);

  TFloatEdit* Editor() const { return FEditor; }
  TXPThemeSpeedButton* FirstUnitButton() const { return FFirstButton; }
  TXPThemeSpeedButton* SecondUnitButton() const { return FSecondButton; }
  TFormDropDown* DropButton() const { return FDropButton; }
  TValuePanel* ValuePanel() const { return FValuePanel; }

  std::function<void(QObject* sender, double& scale)> OnGetScale;
  TNotifyEvent OnChange;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetInternalValue(double value, bool update);
  double Scale();
  void ButtonClick(QObject* sender);
  void EditChange();
  void ValuePanelChange();
  void DropDownDrop();
  void DropDownChange();
  void SetLabel();
  void Layout();
  // The editor's limits for the unit shown, set in an order that never empties its range.
  void SetEditorRange(double low, double high);
  void ConnectEditor(bool on);

  double FMin = 0;
  double FMax = 100;
  double FValue = 0;
  QString FFirstUnitName = QStringLiteral("grid units");
  QString FSecondUnitName = QStringLiteral("metres");
  TFloatEdit* FEditor = nullptr;
  TXPThemeSpeedButton* FFirstButton = nullptr;
  TXPThemeSpeedButton* FSecondButton = nullptr;
  QButtonGroup* FUnitGroup = nullptr;
  TXPThemeSpeedButton* FCurrentButton = nullptr;
  TFormDropDown* FDropButton = nullptr;
  TValuePanel* FValuePanel = nullptr;
  float FNominalMax = 100;
  float FBarMax = 100;
  float FNominalMin = 0;
  float FBarMin = 0;
  bool FShowConvertButtons = true;
  bool FShowDropDown = true;
  QPixmap FDropDownImage;
  bool FIntegerMode = false;
  bool FSecondUnit = false;
  bool FLayingOut = false;
};
