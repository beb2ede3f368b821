#pragma once
// "Tiling Test": a picture shown repeated 3 x 3, so that seams between the copies show.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"

class TTestTilingForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The bitmap is only read while the window is built.
  TTestTilingForm(QWidget* owner, const TDibBitmap& bitmap);

  // The nine copies as shown.
  const TDibBitmap& GetTiles() const { return FTiles; }

  QLabel* Tiles;
  QWidget* Panel2;
  QPushButton* OkButton;
  QPushButton* CancelButton;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Panel2Resize();
  TDibBitmap FTiles;
};
