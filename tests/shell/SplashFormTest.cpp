#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "foundation/FileVersion.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/SplashForm.h"
#include "shell/StartUp.h"
#include "support/TestSupport.h"

namespace {

bool Kept(QRgb c) { return qRed(c) > 32 || qGreen(c) > 32 || qBlue(c) > 32; }

}  // namespace

TEST(BitmapToRegion, OnlyPixelsWithEveryChannelWithinTheToleranceAreLeftOut) {
  struct TCase {
    QRgb Pixel;
    bool Kept;
  } cases[] = {
      {qRgb(0, 0, 0), false},    {qRgb(32, 32, 32), false}, {qRgb(20, 32, 5), false},
      {qRgb(33, 0, 0), true},    {qRgb(0, 33, 0), true},    {qRgb(0, 0, 33), true},
      {qRgb(255, 255, 255), true},
  };
  QImage image(std::size(cases), 1, QImage::Format_RGB32);
  for (int x = 0; x < int(std::size(cases)); ++x) image.setPixel(x, 0, cases[x].Pixel);
  std::optional<QRegion> region = BitmapToRegion(image, qRgb(0, 0, 0), 0x202020);
  ASSERT_TRUE(region);
  for (int x = 0; x < int(std::size(cases)); ++x)
    EXPECT_EQ(region->contains(QPoint(x, 0)), cases[x].Kept) << std::hex << cases[x].Pixel;

  QImage black(8, 4, QImage::Format_RGB32);
  black.fill(qRgb(10, 10, 10));
  EXPECT_FALSE(BitmapToRegion(black, qRgb(0, 0, 0), 0x202020)) << "nothing kept, no region";
  EXPECT_FALSE(BitmapToRegion(QImage(), qRgb(0, 0, 0), 0x202020));
  // A key near the top of the range: the range ends at 255.
  QImage bright(2, 1, QImage::Format_RGB32);
  bright.setPixel(0, 0, qRgb(255, 255, 255));
  bright.setPixel(1, 0, qRgb(239, 255, 255));
  std::optional<QRegion> keyed = BitmapToRegion(bright, qRgb(240, 240, 240), 0x202020);
  ASSERT_TRUE(keyed);
  EXPECT_EQ(*keyed, QRegion(1, 0, 1, 1));
}

TEST(BitmapToRegion, APictureOfManyRunsGivesTheRegionBuiltAtOnce) {
  // Two runs per row over 1500 rows: 3000 rectangles, more than one batch.
  QImage image(64, 1500, QImage::Format_RGB32);
  image.fill(Qt::black);
  std::vector<QRect> rects;
  for (int y = 0; y < image.height(); ++y) {
    const int a = y % 7, b = 30 + y % 11;
    for (int x = a; x < a + 9; ++x) image.setPixel(x, y, qRgb(200, 40, 40));
    for (int x = b; x < 64; ++x) image.setPixel(x, y, qRgb(33, 0, 0));
    rects.emplace_back(a, y, 9, 1);
    rects.emplace_back(b, y, 64 - b, 1);
  }
  QRegion atOnce;
  atOnce.setRects(rects.data(), int(rects.size()));
  std::optional<QRegion> region = BitmapToRegion(image, qRgb(0, 0, 0), 0x202020);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, atOnce);
  for (int y = 0; y < image.height(); y += 97)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(region->contains(QPoint(x, y)), Kept(image.pixel(x, y)));
}

TEST(SplashForm, ShowsTheVersionAndTakesTheOutlineOfItsPicture) {
  TSplashForm splash;
  EXPECT_EQ(splash.VersionLabel->text(), QStringLiteral("Version ") + BuildVersionText());
  EXPECT_EQ(splash.VersionLabel->text(), "Version 1.0.0.0");
  EXPECT_EQ(splash.SplashLabel->text(), "Loading....");
  EXPECT_EQ(splash.size(), QSize(599, 325));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash.cursor().shape(), Qt::WaitCursor);
  ASSERT_FALSE(splash.WindowRegion().isEmpty());
  EXPECT_EQ(splash.mask(), splash.WindowRegion());
  EXPECT_FALSE(splash.mask().contains(QPoint(0, 0))) << "the black corner is outside the window";
  EXPECT_TRUE(splash.mask().contains(QPoint(300, 160)));
  EXPECT_TRUE(splash.mask().contains(splash.SplashLabel->geometry().center()));
}

TEST(SplashForm, AProgressTextReachesTheScreenWithoutTheMessageLoop) {
  TSplashForm splash;
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash, kMustComeMs));
  QCoreApplication::processEvents();
  // Paint events that reach the label while SetSplashText runs: the text is drawn before the call
  // returns, not when the message loop next runs. (Grabbing the shared test screen instead would
  // catch other test programs' windows lying over the splash.)
  struct TPaintCounter : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++Count;
      return false;
    }
  } counter;
  const QImage before = splash.SplashLabel->grab().toImage();
  splash.SplashLabel->installEventFilter(&counter);
  splash.SetSplashText("Generating rendering structures...");
  splash.SplashLabel->removeEventFilter(&counter);
  EXPECT_EQ(splash.SplashLabel->text(), "Generating rendering structures...");
  EXPECT_GE(counter.Count, 1) << "the new text is painted at once";
  EXPECT_NE(splash.SplashLabel->grab().toImage(), before);
}

TEST(StartUp, TheSplashShowsWhileTheMainWindowIsBuiltAndClosesAfter) {
  auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  const size_t viewersBefore = GetHelpSystem()->ViewerCount();
  bool splashUp = false;
  QString shownText;
  QWidget* created = nullptr;
  RunProgram(*app, [&] {
    splashUp = SplashForm && SplashForm->isVisible();
    if (SplashForm) shownText = SplashForm->SplashLabel->text();
    EXPECT_EQ(GetHelpSystem()->ViewerCount(), viewersBefore + 1) << "the help viewer exists during set-up";
    auto window = std::make_unique<QWidget>();
    created = window.get();
    // The loop ends as soon as it runs.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    return window;
  });
  EXPECT_TRUE(splashUp);
  EXPECT_EQ(shownText, "Initialising...");
  EXPECT_NE(created, nullptr);
  EXPECT_EQ(SplashForm, nullptr) << "deleted once the main window exists";
  EXPECT_EQ(app->HelpFile(), "Korvalen3d.chm");
  EXPECT_EQ(GetHelpSystem()->ViewerCount(), viewersBefore) << "the viewer leaves the help system at the end";
}
