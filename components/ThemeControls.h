#pragma once
// A speed button drawn as a styled push button. While the package draws with a style (see
// TThemeHelper) the button paints its own face: the style's push-button background, the glyph
// placed beside its caption, the caption centred on one line. Without a style it paints as a
// plain tool button.
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QToolButton>

class TXPThemeSpeedButton : public QToolButton {
  Q_OBJECT
public:
  enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
  // The push-button states the face is drawn in.
  enum TThemeState { tsNormal = 1, tsPressed = 3, tsDisabled = 4 };
  enum TGlyphState { gsUp, gsDisabled, gsDown };

  explicit TXPThemeSpeedButton(QWidget* parent = nullptr);

  // A flat button shows no frame until the mouse is over it (plain look); styled, it shows its
  // background without the outer border.
  bool Flat() const { return autoRaise(); }
  void SetFlat(bool flat) { setAutoRaise(flat); }
  // The down state of a button in a group.
  bool Down() const { return isChecked() || isDown(); }
  void SetDown(bool down) { setChecked(down); }

  // The glyph: NumGlyphs images side by side (up, disabled, down, ...).
  const QPixmap& Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap& glyph);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int count);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout layout);
  // Pixels between the glyph and the caption.
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);

  TThemeState ThemeState() const;
  TGlyphState GlyphState() const;

  // Where the styled face puts the glyph and the caption.
  struct TFaceLayout {
    QRect Glyph;  // empty without a glyph
    QRect Text;
  };
  TFaceLayout FaceLayout() const;
  // The glyph image drawn for a state, transparent where the glyph's bottom-left colour is;
  // a null image for an empty glyph.
  QImage StateGlyph(TGlyphState state) const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void PaintThemed();
  QRect ContentRect() const;

  QPixmap FGlyph;
  int FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
};
