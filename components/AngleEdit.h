#pragma once
// A small round control that shows an angle as a radius line in a circle; dragging the mouse up
// or down over it turns the angle, one degree per pixel.
#include <QPoint>
#include <QWidget>

#include "components/ComponentEvents.h"

class TAngleEdit : public QWidget {
  Q_OBJECT
public:
  explicit TAngleEdit(QWidget* parent = nullptr);

  // The angle in degrees: 0 points right, positive angles turn counter-clockwise on the screen.
  // It is kept as it was turned, never wrapped into a range.
  float GetDegrees() const { return FAngle; }
  // Store and repaint at once; no event.
  void SetDegrees(float degrees);
  float GetRadians() const;
  void SetRadians(float radians);

  bool Dragging() const { return FDragging; }
  // The far end of the radius line, in the control's pixels.
  QPoint RadiusEnd() const;
  // The centre of the circle on both axes.
  int Centre() const;

  // Fired on every drag move.
  TNotifyEvent OnChange;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  float FAngle = 0;
  bool FDragging = false;
  QPoint FLast{-1, -1};
};
