#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "components/ThemeControls.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Settings.h"
#include "ui/Product.h"
#include "texture/SeamlessBitmap.h"
#include "texture/ui/SeamlessBitmapForm.h"
#include "viewers/HeightMapOverview.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

// A grey ramp: no pixel of it is pure red.
TDibBitmap GreyPicture(int w, int h) {
  TDibBitmap bmp(w, h, TPixelFormat::pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.ScanLine(y) + x * 3;
      p[0] = p[1] = p[2] = uint8_t(x * 3 + y);
    }
  return bmp;
}

QImage SourceView(TSeamlessBitmapForm& form) {
  return form.InputImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Red(const QImage& image, QPoint p) { return (image.pixel(p) & 0xFFFFFF) == kRed; }

int RedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == kRed;
  return n;
}

struct TClearStore {
  TClearStore() { Clear(); }
  ~TClearStore() { Clear(); }
  static void Clear() {
    TRegistry reg;
    reg.DeleteKey(std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\SeamlessBitmapForm");
  }
};

// The crop shows on the source view as the overview's red rectangle, follows a move and goes with
// "Clear Crop".
TEST(SeamlessBitmapCropView, CropShowsAsTheOverviewsRedRectangle) {
  TClearStore store;
  TDibBitmap source = GreyPicture(40, 30);
  TSeamlessBitmapForm form(nullptr, &source);
  form.resize(800, 600);
  form.show();
  QApplication::processEvents();
  THeightMapOverview& view = *form.InputImage;
  const auto at = [&](int x, int y) { return view.BitmapToScreen(TVector2d(float(x), float(y))); };
  const auto press = [&](int x, int y) { return view.BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f)); };
  EXPECT_EQ(RedPixels(SourceView(form)), 0);

  form.InputImageMouseDown(Qt::LeftButton, press(5, 4).x(), press(5, 4).y());
  form.InputImageMouseUp(Qt::LeftButton, press(25, 19).x(), press(25, 19).y());
  ASSERT_EQ(form.GetCrop(), TAreaRect(5, 4, 25, 19));
  EXPECT_EQ(form.GetViewRect(), form.GetCrop());
  QImage shown = SourceView(form);
  for (QPoint corner : {at(5, 4), at(25, 4), at(5, 19), at(25, 19)}) EXPECT_TRUE(Red(shown, corner));
  EXPECT_FALSE(Red(shown, at(15, 10)));

  // Moved by a press inside: the rectangle goes with it.
  form.InputImageMouseDown(Qt::LeftButton, press(15, 11).x(), press(15, 11).y());
  form.InputImageMouseUp(Qt::LeftButton, press(20, 14).x(), press(20, 14).y());
  const TAreaRect moved = form.GetCrop();
  ASSERT_NE(moved, TAreaRect(5, 4, 25, 19));
  shown = SourceView(form);
  EXPECT_TRUE(Red(shown, at(moved.Left, moved.Top)));
  EXPECT_TRUE(Red(shown, at(moved.Right, moved.Bottom)));
  EXPECT_FALSE(Red(shown, at(5, 4)));

  form.SpeedButton1->click();
  EXPECT_EQ(RedPixels(SourceView(form)), 0);
}

// A rectangle drawn with the mouse beyond the picture is cut at the picture's edges: the crop is
// what the user spanned on the picture, not a rectangle shifted back onto it.
TEST(SeamlessBitmapCropView, CropDrawnPastThePictureEndsAtItsEdges) {
  TClearStore store;
  TDibBitmap source = GreyPicture(40, 30);
  TSeamlessBitmapForm form(nullptr, &source);
  form.resize(800, 600);
  form.show();
  QApplication::processEvents();
  form.OverlapTrackBar->setValue(0);
  THeightMapOverview& view = *form.InputImage;
  const QPoint from = view.BitmapToScreen(TVector2d(30.5f, 20.5f));
  const QPoint beyondBottomRight = view.BitmapToScreen(TVector2d(70, 55));
  form.InputImageMouseDown(Qt::LeftButton, from.x(), from.y());
  form.InputImageMouseUp(Qt::LeftButton, beyondBottomRight.x(), beyondBottomRight.y());
  EXPECT_EQ(form.GetCrop(), TAreaRect(30, 20, 40, 30));
  EXPECT_EQ(form.GetResult().Width(), 10);
  EXPECT_EQ(form.GetResult().Height(), 10);

  form.SpeedButton1->click();
  const QPoint beyondTopLeft = view.BitmapToScreen(TVector2d(-20, -12));
  form.InputImageMouseDown(Qt::LeftButton, from.x(), from.y());
  form.InputImageMouseUp(Qt::LeftButton, beyondTopLeft.x(), beyondTopLeft.y());
  EXPECT_EQ(form.GetCrop(), TAreaRect(0, 0, 30, 20));
}

}  // namespace
