#include "ui/SplashForm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "ui/ProductPictures.h"
#include "ui/ProgramVersion.h"

TSplashForm* SplashForm = nullptr;

namespace {
constexpr int kWidth = 599;
constexpr int kHeight = 325;
// Rectangles are joined into the region in batches of this many.
constexpr size_t kBatch = 2000;

void StyleText(QLabel* label) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(13);
  label->setFont(f);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(p);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
}
}  // namespace

std::optional<QRegion> BitmapToRegion(const QImage& image, QRgb key, QRgb tolerance) {
  if (image.isNull()) return std::nullopt;
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  auto range = [](int k, int t) { return std::pair<int, int>(k, std::min(255, k + t)); };
  const auto [rLow, rHigh] = range(qRed(key), qRed(tolerance));
  const auto [gLow, gHigh] = range(qGreen(key), qGreen(tolerance));
  const auto [bLow, bHigh] = range(qBlue(key), qBlue(tolerance));
  // The bounds are captured as copies under names of their own: clang before 16 cannot capture
  // structured bindings.
  auto transparent = [rLow = rLow, rHigh = rHigh, gLow = gLow, gHigh = gHigh, bLow = bLow, bHigh = bHigh](QRgb c) {
    return qRed(c) >= rLow && qRed(c) <= rHigh && qGreen(c) >= gLow && qGreen(c) <= gHigh && qBlue(c) >= bLow &&
           qBlue(c) <= bHigh;
  };

  std::optional<QRegion> result;
  std::vector<QRect> rects;
  rects.reserve(kBatch);
  auto flush = [&] {
    if (rects.empty()) return;
    QRegion part;
    part.setRects(rects.data(), static_cast<int>(rects.size()));
    result = result ? result->united(part) : part;
    rects.clear();
  };
  const int width = pixels.width();
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    while (x < width) {
      while (x < width && transparent(row[x])) ++x;
      const int x0 = x;
      while (x < width && !transparent(row[x])) ++x;
      if (x > x0) {
        rects.emplace_back(x0, y, x - x0, 1);
        if (rects.size() == kBatch) flush();
      }
    }
  }
  flush();
  return result;
}

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("SplashForm");
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::WaitCursor);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, kWidth, kHeight);
  const QImage picture = DrawSplashPicture(QSize(kWidth, kHeight));
  Image1 = new QLabel(Panel1);
  Image1->setGeometry(0, 0, kWidth, kHeight);
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap::fromImage(picture));
  VersionLabel = new QLabel(QStringLiteral("Version"), Panel1);
  VersionLabel->setGeometry(30, kHeight - 58, 300, 18);
  StyleText(VersionLabel);
  SplashLabel = new QLabel(QStringLiteral("Loading...."), Panel1);
  SplashLabel->setGeometry(30, kHeight - 38, 420, 18);
  StyleText(SplashLabel);

  VersionLabel->setText(QStringLiteral("Version ") + QString::fromStdString(ProgramVersionText()));

  if (std::optional<QRegion> region = BitmapToRegion(picture, qRgb(0, 0, 0), 0x202020)) {
    FRegion = *region;
    setMask(FRegion);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

void TSplashForm::SetSplashText(const QString& text) {
  SplashLabel->setText(text);
  repaint();
  // The text must reach the screen before start-up carries on with its next step.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
