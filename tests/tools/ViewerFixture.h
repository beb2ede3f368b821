#pragma once
// A shown 2D viewer on a small picture whose every pixel has its own colour, and the readers the
// viewer and cursor tests share.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "foundation/image/DibBitmap.h"
#include "viewers/BitmapViewer.h"
#include "support/TestSupport.h"

// The colour of picture pixel (x, y) as a 0x00RRGGBB word: red from x, green from y, blue fixed.
inline uint32_t PictureWord(int x, int y) { return uint32_t((x * 5 + 1) & 0xFF) << 16 | uint32_t((y * 7 + 3) & 0xFF) << 8 | 0x5A; }

inline void FillPicture(TDibBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* line = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const uint32_t w = PictureWord(x, y);
      if (bitmap.PixelFormat() == TPixelFormat::pf32Bit) {
        line[x * 4 + 0] = uint8_t(w);
        line[x * 4 + 1] = uint8_t(w >> 8);
        line[x * 4 + 2] = uint8_t(w >> 16);
        line[x * 4 + 3] = 0;
      } else {
        line[x * 3 + 0] = uint8_t(w);
        line[x * 3 + 1] = uint8_t(w >> 8);
        line[x * 3 + 2] = uint8_t(w >> 16);
      }
    }
  }
}

// What the control shows, as 0x00RRGGBB words.
inline QImage Shown(QWidget& w) {
  QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return image;
}
inline uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

using TPixelSet = std::set<std::pair<int, int>>;

// The pixels where two pictures of one size differ.
inline TPixelSet Differences(const QImage& a, const QImage& b) {
  TPixelSet out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (At(a, x, y) != At(b, x, y)) out.insert({x, y});
  return out;
}

// The one-pixel outline of the rectangle (x0, y0)..(x1, y1), corners included.
inline TPixelSet RectangleOutline(int x0, int y0, int x1, int y1) {
  TPixelSet out;
  for (int x = x0; x <= x1; ++x) out.insert({x, y0}), out.insert({x, y1});
  for (int y = y0; y <= y1; ++y) out.insert({x0, y}), out.insert({x1, y});
  return out;
}

// Every pixel of the set is the picture's pixel with every colour bit flipped.
inline void ExpectInverted(const QImage& shown, const QImage& plain, const TPixelSet& pixels) {
  for (auto [x, y] : pixels) EXPECT_EQ(At(shown, x, y), At(plain, x, y) ^ 0xFFFFFFu) << x << "," << y;
}

struct TViewerFixture {
  explicit TViewerFixture(int pictureWidth = 17, int pictureHeight = 11, int clientWidth = 40, int clientHeight = 30,
                          TPixelFormat format = TPixelFormat::pf32Bit)
      : Picture(pictureWidth, pictureHeight, format) {
    FillPicture(Picture);
    Viewer = std::make_unique<TBitmapViewer>(nullptr, &Picture);
    Viewer->setWindowFlags(Qt::FramelessWindowHint);
    Viewer->resize(clientWidth, clientHeight);
    Viewer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Viewer.get(), kMustComeMs));
    Viewer->OnBeginPaint = [this](QObject*) { ++BeginPaints; };
    Viewer->OnEndPaint = [this](QObject*) { ++EndPaints; };
  }
  TDibBitmap Picture;
  std::unique_ptr<TBitmapViewer> Viewer;
  int BeginPaints = 0;
  int EndPaints = 0;
};
