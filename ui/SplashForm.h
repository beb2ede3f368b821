#pragma once
// The borderless start-up picture shown while the main window is being built: the program's
// version and a progress text that start-up updates. The window takes the outline of its picture.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QWidget>

#include <optional>

class TSplashForm : public QWidget {
  Q_OBJECT
public:
  explicit TSplashForm(QWidget* owner = nullptr);

  // Shows the text and repaints at once: the message loop is not running yet.
  void SetSplashText(const QString& text);

  QWidget* Panel1;
  QLabel* Image1;
  QLabel* VersionLabel;
  QLabel* SplashLabel;

  // The outline applied to the window; empty when none could be made.
  const QRegion& WindowRegion() const { return FRegion; }

private:
  QRegion FRegion;
};

// The splash window while start-up runs; null before and after. The main window's set-up shows
// its progress texts on it.
extern TSplashForm* SplashForm;

// The region covered by the pixels of `image` that are not of the key colour: a pixel is left out
// when each of its three colour channels lies in key .. min(255, key + tolerance) (tolerance is
// 0xRRGGBB per channel, like the key). Nothing for a null image or when no pixel is kept.
std::optional<QRegion> BitmapToRegion(const QImage& image, QRgb key, QRgb tolerance);
