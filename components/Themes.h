#pragma once
// The one place that decides whether controls draw with the desktop's style. On this platform
// the style is Qt's: the helper reports whether a style is in force and draws the few styled
// parts the package needs through it.
#include <QRect>

class QPainter;
class QStyle;
class QWidget;

class TThemeHelper {
public:
  // Made on first use; freed by Release (the package calls it when it is unloaded).
  static TThemeHelper& Instance();
  static void Release();
  static bool Exists();

  // True when controls draw with the application's style; decided once.
  bool Themed() const { return FThemed; }
  QStyle* Style() const;

private:
  TThemeHelper();
  bool FThemed = false;
};

// The drop button's face: a down-arrow scroll button, sunken while pressed, greyed when disabled.
void DrawDropArrowButton(QPainter& painter, const QWidget* widget, const QRect& rect, bool pressed, bool enabled);
