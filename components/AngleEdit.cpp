#include "components/AngleEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <numbers>

TAngleEdit::TAngleEdit(QWidget* parent) : QWidget(parent) {
  setObjectName("AngleEdit");
  resize(40, 40);
}

void TAngleEdit::SetDegrees(float degrees) {
  FAngle = degrees;
  repaint();
}

float TAngleEdit::GetRadians() const { return static_cast<float>(FAngle * std::numbers::pi / 180.0); }

void TAngleEdit::SetRadians(float radians) { SetDegrees(static_cast<float>(radians * 180.0 / std::numbers::pi)); }

int TAngleEdit::Centre() const { return static_cast<int>(std::trunc(width() * 0.5 + 0.5)); }

QPoint TAngleEdit::RadiusEnd() const {
  const double r = (width() - 4) * 0.5;
  const double a = FAngle * std::numbers::pi / 180.0;
  const int c = Centre();
  return QPoint(c + static_cast<int>(std::trunc(std::cos(a) * r + 0.5)),
                c - static_cast<int>(std::trunc(std::sin(a) * r + 0.5)));
}

void TAngleEdit::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  const int w = width();
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setBrush(palette().color(QPalette::Base));
  // The circle spans (2, 2) to (w - 2, w - 2), right and bottom exclusive.
  painter.drawEllipse(QRect(QPoint(2, 2), QPoint(w - 3, w - 3)));
  const int c = Centre();
  painter.drawLine(QPoint(c, c), RadiusEnd());
}

void TAngleEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The control keeps itself square, its width following its height.
  if (width() != height()) resize(height(), height());
}

void TAngleEdit::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  FDragging = true;
  FLast = event->position().toPoint();
}

void TAngleEdit::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!FDragging) return;
  const QPoint p = event->position().toPoint();
  // One degree per pixel; moving up turns the angle counter-clockwise.
  FAngle += static_cast<float>(FLast.y() - p.y());
  FLast = p;
  repaint();
  if (OnChange) OnChange(this);
}

void TAngleEdit::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  FDragging = false;
  FLast = QPoint(-1, -1);
}
