#pragma once
// A shown view of any viewer class on a picture whose every pixel has its own colour, for the
// tests of the viewer's subclasses.
#include <QTest>
#include <memory>

#include "ViewerFixture.h"

template <class TView>
struct TShownView {
  TShownView(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight, bool withPicture = true)
      : Picture(pictureWidth, pictureHeight, TPixelFormat::pf32Bit) {
    FillPicture(Picture);
    View = std::make_unique<TView>(nullptr, withPicture ? &Picture : nullptr);
    View->setWindowFlags(Qt::FramelessWindowHint);
    View->resize(clientWidth, clientHeight);
    View->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(View.get(), kMustComeMs));
    View->OnBeginPaint = [this](QObject*) { ++Paints; };
  }
  TDibBitmap Picture;
  std::unique_ptr<TView> View;
  int Paints = 0;
};

// The view's picture as a plain viewer at the same scale and offset shows it: what the subclass
// draws over it shows up as the differences.
template <class TView>
QImage PlainImage(TShownView<TView>& shown) {
  TBitmapViewer plain(nullptr, &shown.Picture);
  plain.setWindowFlags(Qt::FramelessWindowHint);
  plain.resize(shown.View->size());
  plain.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&plain, kMustComeMs));
  double x = 0, y = 0;
  shown.View->GetOffset(x, y);
  plain.SetScale(shown.View->GetScale(), false);
  plain.SetOffset(x, y);
  return Shown(plain);
}
