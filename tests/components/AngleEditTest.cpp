#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <numbers>

#include "components/AngleEdit.h"
#include "support/TestSupport.h"

namespace {

void Move(TAngleEdit& dial, QPoint to) {
  QMouseEvent move(QEvent::MouseMove, QPointF(to), dial.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&dial, &move);
}

}  // namespace

TEST(AngleEdit, DragsTurnOneDegreePerPixelUnwrapped) {
  TAngleEdit dial;
  int changes = 0;
  dial.OnChange = [&](QObject*) { ++changes; };
  QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, QPoint(20, 300));
  EXPECT_TRUE(dial.Dragging());
  Move(dial, QPoint(20, 290));
  Move(dial, QPoint(25, 270));  // sideways movement does nothing
  EXPECT_FLOAT_EQ(dial.GetDegrees(), 30);
  EXPECT_EQ(changes, 2);
  Move(dial, QPoint(25, 670));
  EXPECT_FLOAT_EQ(dial.GetDegrees(), -370) << "400 pixels down subtract 400 degrees, without wrapping";
  QTest::mouseRelease(&dial, Qt::RightButton, Qt::NoModifier, QPoint(25, 670));
  EXPECT_FALSE(dial.Dragging()) << "any button's release ends the drag";
  Move(dial, QPoint(25, 0));
  EXPECT_FLOAT_EQ(dial.GetDegrees(), -370);

  // Other buttons do not start a drag; setters fire no event.
  QTest::mousePress(&dial, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  Move(dial, QPoint(20, 0));
  dial.SetDegrees(12);
  EXPECT_FLOAT_EQ(dial.GetDegrees(), 12);
  EXPECT_EQ(changes, 3);
}

TEST(AngleEdit, RadiansAndTheDrawnRadius) {
  TAngleEdit dial;
  dial.show();  // resize events reach a shown window at once
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dial, kMustComeMs));
  dial.resize(dial.width(), 40);
  EXPECT_EQ(dial.size(), QSize(40, 40)) << "the control keeps itself square";
  dial.resize(60, 41);
  EXPECT_EQ(dial.size(), QSize(41, 41));
  dial.resize(40, 40);

  dial.SetRadians(static_cast<float>(std::numbers::pi / 2));
  EXPECT_NEAR(dial.GetDegrees(), 90, 1e-4);
  EXPECT_NEAR(dial.GetRadians(), std::numbers::pi / 2, 1e-6);
  // Centre trunc(40 * 0.5 + 0.5) = 20, radius (40 - 4) / 2 = 18: the line goes straight up.
  EXPECT_EQ(dial.Centre(), 20);
  EXPECT_EQ(dial.RadiusEnd(), QPoint(20, 2));

  const QImage image = dial.grab().toImage();
  const QColor line = dial.palette().color(QPalette::WindowText);
  const QColor inside = dial.palette().color(QPalette::Base);
  const QColor face = dial.palette().color(QPalette::Button);
  for (int y = 5; y < 20; ++y) EXPECT_EQ(image.pixelColor(20, y), line) << y;
  EXPECT_EQ(image.pixelColor(30, 20), inside) << "no radius toward 0 degrees";
  EXPECT_EQ(image.pixelColor(0, 0), face);

  dial.SetDegrees(0);
  EXPECT_EQ(dial.RadiusEnd(), QPoint(38, 20));
  const QImage right = dial.grab().toImage();
  for (int x = 21; x < 36; ++x) EXPECT_EQ(right.pixelColor(x, 20), line) << x;
  EXPECT_EQ(right.pixelColor(20, 10), inside);
  dial.SetDegrees(-390);  // drawn as the wrapped -30 degrees: trunc(cos * 18 + .5), trunc(-sin * 18 + .5)
  EXPECT_EQ(dial.RadiusEnd(), QPoint(20 + 16, 20 + 8));
}
