#include "components/ThemeControls.h"

TXPThemeSpeedButton::TXPThemeSpeedButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFocusPolicy(Qt::NoFocus);
}
