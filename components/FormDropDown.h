#pragma once
// The 20 x 20 drop button beside a value editor: pressing it opens the pop-up slider under the
// editor, which follows the mouse until the button is released.
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "components/ComponentEvents.h"

class TDropDownForm;

class TFormDropDown : public QWidget {
  Q_OBJECT
public:
  explicit TFormDropDown(QWidget* parent = nullptr);
  ~TFormDropDown() override;

  // Set by the owner before the pop-up opens, normally in OnDropDown.
  float Max = 100;
  float Min = 0;
  float Value = 0;
  QPoint Offset;
  QPixmap Picture;

  bool Pressed() const { return FPressed; }
  // The open pop-up, or null.
  TDropDownForm* Popup() const;
  bool IsDropped() const;
  void SetEnabled(bool enabled);

  void FormMouseUp();
  void FormValueChanged(QObject* sender);

  // Fired when the slider changed the value.
  TNotifyEvent OnChange;
  // Fired first when the button is pressed.
  TNotifyEvent OnDropDown;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QPointer<TDropDownForm> FPopup;
  bool FPressed = false;
};
