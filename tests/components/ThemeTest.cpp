#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>


#include "components/ThemeControls.h"
#include "components/Themes.h"

namespace {

QColor Face(const QWidget& w) { return w.palette().color(w.backgroundRole()); }

// The style's push-button background drawn over rect into an image of the button's size, on the
// colour the button's own background shows.
QImage Bevel(const TXPThemeSpeedButton& button, QRect rect, QStyle::State state) {
  QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Face(button));
  QPainter painter(&image);
  QStyleOptionButton option;
  option.initFrom(&button);
  option.state = state;
  option.rect = rect;
  button.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &button);
  return image;
}

QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The bounding box of the pixels of one colour.
QRect ColourBox(const QImage& image, QColor colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

QPixmap SolidGlyph(QColor colour) {
  // A bitmap glyph: its bottom-left pixel gives the transparent colour.
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) image.setPixelColor(x, y, colour);
  return QPixmap::fromImage(image);
}

struct TButtonInWindow {
  TButtonInWindow() {
    Window.resize(200, 100);
    Button = new TXPThemeSpeedButton(&Window);
    QFont font = Button->font();
    font.setStyleStrategy(QFont::NoAntialias);
    Button->setFont(font);
  }
  QWidget Window;
  TXPThemeSpeedButton* Button;
};

}  // namespace

TEST(Themes, HelperDecidesOnceWhetherControlsAreStyled) {
  TThemeHelper::Release();
  EXPECT_FALSE(TThemeHelper::Exists());
  EXPECT_TRUE(TThemeHelper::Instance().Themed()) << "the application's style is in force";
  EXPECT_TRUE(TThemeHelper::Exists());
  TThemeHelper::Release();
}

TEST(ThemedButton, StatesFollowDownAndEnabled) {
  TButtonInWindow w;
  TXPThemeSpeedButton& b = *w.Button;
  EXPECT_EQ(b.ThemeState(), TXPThemeSpeedButton::tsNormal);
  b.setCheckable(true);
  b.SetDown(true);
  EXPECT_EQ(b.ThemeState(), TXPThemeSpeedButton::tsPressed);
  EXPECT_EQ(b.GlyphState(), TXPThemeSpeedButton::gsDown);
  b.setEnabled(false);
  EXPECT_EQ(b.ThemeState(), TXPThemeSpeedButton::tsDisabled) << "disabled wins over down";
  EXPECT_EQ(b.GlyphState(), TXPThemeSpeedButton::gsDisabled);
  b.setEnabled(true);
  b.SetDown(false);
  b.setDown(true);  // held by the mouse
  EXPECT_EQ(b.ThemeState(), TXPThemeSpeedButton::tsPressed);
}

TEST(ThemedButton, FlatButtonShowsTheBackgroundWithoutItsOuterBorder) {
  TButtonInWindow w;
  TXPThemeSpeedButton& b = *w.Button;
  b.resize(40, 24);
  const QRect r = b.rect();
  EXPECT_EQ(Grab(b), Bevel(b, r, QStyle::State_Enabled | QStyle::State_Raised)) << "framed button";
  b.SetFlat(true);
  const QImage flat = Grab(b);
  EXPECT_EQ(flat, Bevel(b, r.adjusted(-1, -1, 1, 1), QStyle::State_Enabled | QStyle::State_Raised));
  EXPECT_NE(flat, Bevel(b, r, QStyle::State_Enabled | QStyle::State_Raised));
  b.setCheckable(true);
  b.SetDown(true);
  EXPECT_EQ(Grab(b), Bevel(b, r.adjusted(-1, -1, 1, 1), QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_On))
      << "a down button is drawn pressed";
}

TEST(ThemedButton, GlyphSitsBesideTheCaptionByItsLayout) {
  TButtonInWindow w;
  TXPThemeSpeedButton& b = *w.Button;
  b.resize(80, 40);
  b.setText("Go");
  b.SetGlyph(SolidGlyph(Qt::red));
  QStyleOptionButton option;
  option.initFrom(&b);
  const QRect r = b.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &b);
  const QSize text = b.fontMetrics().size(Qt::TextSingleLine, "Go");
  // Glyph on the left: mx = (width(R) - tw - gw - Spacing) / 2 from R's left, centred vertically.
  const int mx = (r.width() - text.width() - 16 - 4) / 2;
  const QRect glyph(r.left() + mx, r.top() + (r.height() - 16) / 2, 16, 16);
  EXPECT_EQ(b.FaceLayout().Glyph, glyph);
  EXPECT_EQ(b.FaceLayout().Text, r.adjusted(16 + 4, 0, 0, 0));
  EXPECT_EQ(ColourBox(Grab(b), Qt::red), glyph.adjusted(2, 2, -2, -2)) << "drawn there, white left transparent";

  b.SetLayout(TXPThemeSpeedButton::blGlyphTop);
  const int my = (r.height() - text.height() - 16 - 4) / 2;
  EXPECT_EQ(b.FaceLayout().Glyph, QRect(r.left() + (r.width() - 16) / 2, r.top() + my, 16, 16));
  EXPECT_EQ(b.FaceLayout().Text, r.adjusted(0, 16 + 4, 0, 0));
  b.SetLayout(TXPThemeSpeedButton::blGlyphRight);
  EXPECT_EQ(b.FaceLayout().Glyph.left(), r.left() + mx + text.width() + 4);
  EXPECT_EQ(b.FaceLayout().Text, r.adjusted(0, 0, -(16 + 4), 0));

  b.setText("");
  EXPECT_EQ(b.FaceLayout().Glyph.topLeft(), QPoint(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - 16) / 2))
      << "without a caption the glyph is centred";
}

TEST(ThemedButton, DisabledLooks) {
  TButtonInWindow w;
  TXPThemeSpeedButton& b = *w.Button;
  b.resize(60, 30);
  b.SetGlyph(SolidGlyph(Qt::red));
  b.setEnabled(false);
  // The embossed glyph: highlight one pixel right and down, shadow in place.
  const QRect g = b.FaceLayout().Glyph.adjusted(2, 2, -2, -2);
  const QImage image = Grab(b);
  const QColor light = b.palette().color(QPalette::Light), dark = b.palette().color(QPalette::Dark);
  EXPECT_TRUE(ColourBox(image, Qt::red).isEmpty());
  EXPECT_EQ(image.pixelColor(g.topLeft()), dark);
  EXPECT_EQ(image.pixelColor(g.center()), dark);
  EXPECT_EQ(image.pixelColor(g.bottomRight() + QPoint(1, 1)), light);

  // A disabled caption without a glyph: centred, in the disabled text colour.
  b.SetGlyph(QPixmap());
  b.setText("Off");
  const QImage text = Grab(b);
  const QRect box = ColourBox(text, b.palette().color(QPalette::Disabled, QPalette::ButtonText));
  ASSERT_FALSE(box.isEmpty());
  EXPECT_TRUE(ColourBox(text, b.palette().color(QPalette::Active, QPalette::ButtonText)).isEmpty() ||
              b.palette().color(QPalette::Active, QPalette::ButtonText) ==
                  b.palette().color(QPalette::Disabled, QPalette::ButtonText));
  EXPECT_NEAR(box.center().x(), b.width() / 2, 2);
  EXPECT_NEAR(box.center().y(), b.height() / 2, 3);
}

TEST(ThemedButton, WithoutAStyleItPaintsAsAPlainButton) {
  const QString before = QApplication::style()->name();
  TButtonInWindow w;
  TXPThemeSpeedButton& b = *w.Button;
  QToolButton plain(&w.Window);
  plain.setFocusPolicy(Qt::NoFocus);
  plain.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QToolButton* t : {static_cast<QToolButton*>(&b), &plain}) {
    t->setFont(b.font());
    t->resize(40, 24);
    t->setText("m");
    t->setAutoRaise(true);  // flat: plainly drawn it shows no frame until the mouse is over it
  }
  TThemeHelper::Release();
  QApplication::setStyle(QStyleFactory::create("windows"));
  EXPECT_FALSE(TThemeHelper::Instance().Themed());
  const QImage plainLook = Grab(plain);
  EXPECT_EQ(Grab(b), plainLook);
  QApplication::setStyle(QStyleFactory::create(before));
  EXPECT_FALSE(TThemeHelper::Instance().Themed()) << "decided once";
  TThemeHelper::Release();
  EXPECT_TRUE(TThemeHelper::Instance().Themed());
  EXPECT_NE(Grab(b), Grab(plain)) << "styled again once the helper is made anew";
}
