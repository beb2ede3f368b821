#pragma once
// A thin bar whose filled part shows where a value lies in a range; dragging on it sets the value.
#include <QWidget>

#include "components/ComponentEvents.h"

class TValuePanel : public QWidget {
  Q_OBJECT
public:
  explicit TValuePanel(QWidget* parent = nullptr);

  float GetMin() const { return FMin; }
  float GetMax() const { return FMax; }
  float GetValue() const { return FValue; }
  // Store and repaint; no clamping, no event.
  void SetMin(float value);
  void SetMax(float value);
  void SetValue(float value);
  void SetEnabled(bool enabled);
  bool Dragging() const { return FDragging; }
  // Width in pixels of the filled part: 0 for an empty range.
  int FilledWidth() const;

  // Fired by dragging only, on every press and move.
  TNotifyEvent OnChange;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void TrackTo(double x);

  float FMin = 0;
  float FMax = 100;
  float FValue = 50;
  bool FDragging = false;
};
