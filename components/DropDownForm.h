#pragma once
// The pop-up slider of the drop button: a borderless strip under the value editor whose thumb
// follows the mouse while the button is held, and which closes when the button is released.
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "components/ComponentEvents.h"

class QFrame;
class QLabel;

class TDropDownForm : public QWidget {
  Q_OBJECT
public:
  // The owner is the drop button.
  explicit TDropDownForm(QWidget* owner);

  float GetMax() const { return FMax; }
  float GetMin() const { return FMin; }
  float GetValue() const { return FValue; }
  void SetMax(float value) { FMax = value; }
  void SetMin(float value) { FMin = value; }
  // A picture shown in place of the bar; a null pixmap shows the bar.
  void SetPicture(const QPixmap& picture) { FPicture = picture; }

  // Places the thumb at the value and the mouse cursor on the thumb, and records where the cursor
  // ended up: moves that only reflect this placement do not change the owner's value.
  void SetStartValue(float value);
  // x in the strip's pixels; the screen position decides whether the owner hears of it.
  void FormMouseMove(int x, const QPoint& globalPos);

  QFrame* Panel1 = nullptr;
  QLabel* BrushSizeImage = nullptr;
  QFrame* Bevel = nullptr;
  QWidget* PaintBox = nullptr;

  TNotifyEvent OnValueChange;
  std::function<void()> OnMouseUp;

  static constexpr int kBorderWidth = 2;

protected:
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int Track() const;
  int ThumbLeft(float value) const;

  float FMax = 100;
  float FMin = 0;
  float FValue = 0;
  QPixmap FPicture;
  QPoint FStartCursor;
};
