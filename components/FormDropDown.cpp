#include "components/FormDropDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "components/DropDownForm.h"
#include "components/Themes.h"

TFormDropDown::TFormDropDown(QWidget* parent) : QWidget(parent) { resize(20, 20); }

TFormDropDown::~TFormDropDown() = default;  // an open pop-up is a child and goes with the button

TDropDownForm* TFormDropDown::Popup() const { return FPopup; }

bool TFormDropDown::IsDropped() const { return !FPopup.isNull(); }

void TFormDropDown::SetEnabled(bool enabled) {
  setEnabled(enabled);
  repaint();
}

void TFormDropDown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawDropArrowButton(painter, this, rect(), FPressed, isEnabled());
}

void TFormDropDown::mousePressEvent(QMouseEvent*) {
  if (OnDropDown) OnDropDown(this);
  FPressed = true;
  repaint();
  if (FPopup) FormMouseUp();
  // The pop-up belongs to this button: destroying the button destroys an open pop-up.
  auto* popup = new TDropDownForm(this);
  FPopup = popup;
  popup->OnMouseUp = [this] { FormMouseUp(); };
  popup->OnValueChange = [this](QObject* sender) { FormValueChanged(sender); };
  popup->SetMax(Max);
  popup->SetMin(Min);
  popup->SetPicture(Picture);
  const QPoint corner = parentWidget() ? parentWidget()->mapToGlobal(QPoint(x(), y() + height()))
                                       : mapToGlobal(QPoint(0, height()));
  popup->move(corner + Offset);
  popup->SetStartValue(Value);
  popup->show();
}

void TFormDropDown::mouseReleaseEvent(QMouseEvent*) {
  FPressed = false;
  repaint();
}

void TFormDropDown::FormMouseUp() {
  if (TDropDownForm* popup = FPopup) {
    FPopup = nullptr;
    popup->hide();
    // This may run inside the pop-up's own event handler: free it once that has returned.
    popup->deleteLater();
    FPressed = false;
    repaint();
  }
}

void TFormDropDown::FormValueChanged(QObject* sender) {
  if (auto* popup = qobject_cast<TDropDownForm*>(sender)) Value = popup->GetValue();
  if (OnChange) OnChange(this);
}
