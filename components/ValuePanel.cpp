#include "components/ValuePanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TValuePanel::TValuePanel(QWidget* parent) : QWidget(parent) { resize(100, 20); }

void TValuePanel::SetMin(float value) {
  if (value == FMin) return;
  FMin = value;
  update();
}

void TValuePanel::SetMax(float value) {
  if (value == FMax) return;
  FMax = value;
  update();
}

void TValuePanel::SetValue(float value) {
  if (value == FValue) return;
  FValue = value;
  update();
}

void TValuePanel::SetEnabled(bool enabled) {
  setEnabled(enabled);
  update();
}

int TValuePanel::FilledWidth() const {
  // An empty range shows nothing rather than dividing by zero.
  if (FMax == FMin) return 0;
  const double w = (static_cast<double>(FValue) - FMin) / (static_cast<double>(FMax) - FMin) * width();
  if (!std::isfinite(w)) return 0;
  return static_cast<int>(std::clamp(std::trunc(w), -1.0, static_cast<double>(width())));
}

void TValuePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int filled = FilledWidth();
  if (filled > 0) {
    const QColor colour = isEnabled() ? palette().color(QPalette::Active, QPalette::Link)
                                      : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.fillRect(0, 0, filled, height(), colour);
  }
}

void TValuePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FDragging = true;
  TrackTo(event->position().x());
}

void TValuePanel::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging) TrackTo(event->position().x());
}

void TValuePanel::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

void TValuePanel::TrackTo(double x) {
  if (width() <= 0 || FMax == FMin) return;
  double v = FMin + x / width() * (static_cast<double>(FMax) - FMin);
  v = std::clamp(v, static_cast<double>(std::min(FMin, FMax)), static_cast<double>(std::max(FMin, FMax)));
  const float value = static_cast<float>(v);
  if (value != FValue) {
    FValue = value;
    update();
  }
  if (OnChange) OnChange(this);
}
