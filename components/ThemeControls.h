#pragma once
// A speed button drawn as a styled push button.
#include <QToolButton>

class TXPThemeSpeedButton : public QToolButton {
  Q_OBJECT
public:
  explicit TXPThemeSpeedButton(QWidget* parent = nullptr);

  // A flat button shows no frame until the mouse is over it.
  bool Flat() const { return autoRaise(); }
  void SetFlat(bool flat) { setAutoRaise(flat); }
  // The down state of a button in a group.
  bool Down() const { return isChecked() || isDown(); }
  void SetDown(bool down) { setChecked(down); }
};
