#pragma once
// A picture control that shows a window-system bitmap stretched over its whole area, drawn
// straight from the bitmap's lines, so a build that writes into the bitmap shows on the next paint.
#include <QWidget>
#include <functional>

#include "foundation/image/DibBitmap.h"

class TBitmapImage : public QWidget {
  Q_OBJECT
public:
  explicit TBitmapImage(QWidget* parent = nullptr);

  TDibBitmap& Picture() {
    Make();
    return FPicture;
  }
  const TDibBitmap& Picture() const {
    Make();
    return FPicture;
  }
  // The picture is made by `make` when it is first asked for (to paint, read or replace it), not
  // now: a window opening on a large project pays nothing for a picture on a page not turned to.
  void SetPictureSource(std::function<void(TDibBitmap&)> make);
  // Forgets a source not used yet (what it would read may go away), leaving the picture empty.
  void DropPictureSource();
  // Paints counted so far (tests and the benchmark read it).
  int Paints() const { return FPaints; }
  // Called with the picture coordinates of a left-button press.
  std::function<void(int x, int y)> OnMouseDown;
  // When set, the picture keeps its proportions: it fills the largest rectangle of its own shape
  // centred in the control, the window colour around it (a thumbnail of a long map stays long).
  void SetKeepProportions(bool keep);
  // Where the picture is drawn, in the control's pixels.
  QRect PictureRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void Make() const;

  mutable TDibBitmap FPicture;
  mutable std::function<void(TDibBitmap&)> FSource;
  int FPaints = 0;
  bool FKeepProportions = false;
};
