#include "components/ThemeControls.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "components/Themes.h"

namespace {

// The image of index `index` out of `count` side by side; a glyph whose bottom-left colour marks
// its transparent pixels (the usual bitmap convention) gets that colour cleared.
QImage GlyphImage(const QPixmap& glyph, int count, int index) {
  const int gw = glyph.width() / std::max(count, 1);
  QImage image = glyph.toImage().copy(gw * index, 0, gw, glyph.height()).convertToFormat(QImage::Format_ARGB32);
  if (!glyph.hasAlphaChannel() && !image.isNull()) {
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == transparent) image.setPixel(x, y, 0);
  }
  return image;
}

}  // namespace

TXPThemeSpeedButton::TXPThemeSpeedButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFocusPolicy(Qt::NoFocus);
  resize(23, 22);
}

void TXPThemeSpeedButton::SetGlyph(const QPixmap& glyph) {
  FGlyph = glyph;
  // The plain look shows the up image as the tool button's icon.
  const QImage up = GlyphImage(glyph, FNumGlyphs, 0);
  setIcon(up.isNull() ? QIcon() : QIcon(QPixmap::fromImage(up)));
  if (!up.isNull()) setIconSize(up.size());
  update();
}

void TXPThemeSpeedButton::SetNumGlyphs(int count) {
  FNumGlyphs = std::clamp(count, 1, 4);
  SetGlyph(FGlyph);
}

void TXPThemeSpeedButton::SetLayout(TButtonLayout layout) {
  FLayout = layout;
  update();
}

void TXPThemeSpeedButton::SetSpacing(int spacing) {
  FSpacing = spacing;
  update();
}

TXPThemeSpeedButton::TThemeState TXPThemeSpeedButton::ThemeState() const {
  if (!isEnabled()) return tsDisabled;
  return Down() ? tsPressed : tsNormal;
}

TXPThemeSpeedButton::TGlyphState TXPThemeSpeedButton::GlyphState() const {
  if (!isEnabled()) return gsDisabled;
  return Down() ? gsDown : gsUp;
}

QImage TXPThemeSpeedButton::StateGlyph(TGlyphState state) const {
  if (FGlyph.isNull()) return QImage();
  switch (state) {
    case gsUp: return GlyphImage(FGlyph, FNumGlyphs, 0);
    case gsDown: return GlyphImage(FGlyph, FNumGlyphs, FNumGlyphs >= 3 ? 2 : 0);
    case gsDisabled: {
      if (FNumGlyphs >= 2) return GlyphImage(FGlyph, FNumGlyphs, 1);
      // The embossed look: the glyph's shape in the highlight colour one pixel right and down,
      // then in the shadow colour in place.
      const QImage up = GlyphImage(FGlyph, FNumGlyphs, 0);
      QImage result(up.width() + 1, up.height() + 1, QImage::Format_ARGB32);
      result.fill(Qt::transparent);
      const QRgb light = palette().color(QPalette::Light).rgb();
      const QRgb shadow = palette().color(QPalette::Dark).rgb();
      for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < up.height(); ++y)
          for (int x = 0; x < up.width(); ++x)
            if (qAlpha(up.pixel(x, y)) != 0) result.setPixel(x + 1 - pass, y + 1 - pass, pass == 0 ? light : shadow);
      return result;
    }
  }
  return QImage();
}

QRect TXPThemeSpeedButton::ContentRect() const {
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = rect();
  return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

TXPThemeSpeedButton::TFaceLayout TXPThemeSpeedButton::FaceLayout() const {
  TFaceLayout face;
  if (FGlyph.isNull()) {
    face.Text = rect();
    return face;
  }
  QRect r = ContentRect();
  const QString caption = text();
  const QSize extent = caption.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, caption);
  const int tw = extent.width(), th = extent.height();
  const int gw = FGlyph.width() / FNumGlyphs, gh = FGlyph.height();
  // Integer halves round toward zero.
  const int mx = (r.width() - tw - gw - FSpacing) / 2;
  const int my = (r.height() - th - gh - FSpacing) / 2;
  int x = r.left() + (r.width() - gw) / 2;
  int y = r.top() + (r.height() - gh) / 2;
  if (!caption.isEmpty()) {
    switch (FLayout) {
      case blGlyphLeft:
        x = r.left() + mx;
        r.setLeft(r.left() + gw + FSpacing);
        break;
      case blGlyphRight:
        x = r.left() + mx + tw + FSpacing;
        r.setRight(r.right() - gw - FSpacing);
        break;
      case blGlyphTop:
        y = r.top() + my;
        r.setTop(r.top() + gh + FSpacing);
        break;
      case blGlyphBottom:
        y = r.top() + my + th + FSpacing;
        r.setBottom(r.bottom() - gh - FSpacing);
        break;
    }
  }
  face.Glyph = QRect(x, y, gw, gh);
  face.Text = r;
  return face;
}

void TXPThemeSpeedButton::paintEvent(QPaintEvent* event) {
  // Styled only inside a window, and only while the package draws with a style.
  if (!parentWidget() || !TThemeHelper::Instance().Themed()) {
    QToolButton::paintEvent(event);
    return;
  }
  PaintThemed();
}

void TXPThemeSpeedButton::PaintThemed() {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  // The face knows normal, pressed and disabled; the mouse over it changes nothing.
  option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  switch (ThemeState()) {
    case tsNormal: option.state |= QStyle::State_Raised; break;
    case tsPressed: option.state |= QStyle::State_Sunken | QStyle::State_On; break;
    case tsDisabled: option.state &= ~QStyle::State_Enabled; break;
  }
  if (Down()) option.state |= QStyle::State_On;
  // A flat button's background is drawn one pixel larger on every side: its outer border falls
  // outside the button.
  option.rect = Flat() ? rect().adjusted(-1, -1, 1, 1) : rect();
  painter.setClipRect(rect());
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

  const TFaceLayout face = FaceLayout();
  if (!face.Glyph.isEmpty()) {
    const QImage glyph = StateGlyph(GlyphState());
    painter.drawImage(face.Glyph.topLeft(), glyph);
  }
  style()->drawItemText(&painter, face.Text, Qt::AlignCenter | Qt::TextSingleLine, palette(), isEnabled(), text(),
                        QPalette::ButtonText);
}
