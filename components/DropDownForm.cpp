#include "components/DropDownForm.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TDropDownForm::TDropDownForm(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("DropDownForm");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(135 + 2 * kBorderWidth, 21 + 2 * kBorderWidth);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(kBorderWidth, kBorderWidth, 135, 21);

  BrushSizeImage = new QLabel(Panel1);
  BrushSizeImage->setObjectName("BrushSizeImage");
  BrushSizeImage->setAlignment(Qt::AlignCenter);
  BrushSizeImage->setGeometry(0, 0, 135, 21);

  PaintBox = new QWidget(Panel1);
  PaintBox->setObjectName("PaintBox");
  PaintBox->setGeometry(0, 0, 57, 20);
  PaintBox->installEventFilter(this);

  Bevel = new QFrame(Panel1);
  Bevel->setObjectName("Bevel");
  Bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Bevel->setGeometry(58, 1, 6, 19);

  for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(BrushSizeImage), PaintBox,
                     static_cast<QWidget*>(Bevel)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

int TDropDownForm::Track() const { return Panel1->width() - Bevel->width(); }

int TDropDownForm::ThumbLeft(float value) const {
  if (FMax == FMin) return 0;
  const double t = (static_cast<double>(value) - FMin) / (static_cast<double>(FMax) - FMin) * Track();
  if (!std::isfinite(t)) return 0;
  return static_cast<int>(std::clamp(std::trunc(t), 0.0, static_cast<double>(Track())));
}

void TDropDownForm::SetStartValue(float value) {
  FValue = value;
  const int left = ThumbLeft(value);
  Bevel->move(left, Bevel->y());
  PaintBox->resize(left, PaintBox->height());
  QCursor::setPos(Panel1->mapToGlobal(QPoint(left, Bevel->y())));
  FStartCursor = QCursor::pos();
}

void TDropDownForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const bool picture = !FPicture.isNull();
  PaintBox->setVisible(!picture);
  BrushSizeImage->setVisible(picture);
  if (picture) BrushSizeImage->setPixmap(FPicture.copy());
  setMouseTracking(true);
}

void TDropDownForm::FormMouseMove(int x, const QPoint& globalPos) {
  const int track = Track();
  if (track <= 0 || FMax == FMin) return;
  double v = static_cast<double>(x) / track * (static_cast<double>(FMax) - FMin) + FMin;
  v = std::clamp(v, static_cast<double>(std::min(FMin, FMax)), static_cast<double>(std::max(FMin, FMax)));
  FValue = static_cast<float>(v);
  const int left = ThumbLeft(FValue);
  Bevel->move(left, Bevel->y());
  PaintBox->resize(left, PaintBox->height());
  PaintBox->repaint();
  if (globalPos != FStartCursor && OnValueChange) OnValueChange(this);
}

void TDropDownForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint local = event->position().toPoint() - Panel1->pos();
  FormMouseMove(local.x(), event->globalPosition().toPoint());
}

void TDropDownForm::mouseReleaseEvent(QMouseEvent*) {
  if (OnMouseUp) OnMouseUp();
}

bool TDropDownForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox && event->type() == QEvent::Paint) {
    QPainter painter(PaintBox);
    painter.fillRect(PaintBox->rect(), palette().color(QPalette::Active, QPalette::Link));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
