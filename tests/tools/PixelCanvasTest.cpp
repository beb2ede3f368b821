#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "viewers/PixelCanvas.h"

namespace {

using TPixelSet = std::set<std::pair<int, int>>;

struct TSurface {
  TSurface(int w, int h) : Width(w), Height(h), Pixels(size_t(w) * h, 0) { Canvas.Attach(Pixels.data(), w, w, h); }
  TPixelSet Lit() const {
    TPixelSet out;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (Pixels[size_t(y) * Width + x]) out.insert({x, y});
    return out;
  }
  int Width, Height;
  std::vector<uint32_t> Pixels;
  TPixelCanvas Canvas;
};

// The plain walk of a line over its whole length, end point left out, kept where it is on the
// surface: what the canvas must draw however far away the ends lie.
TPixelSet PlainLine(int x0, int y0, int x1, int y1, int w, int h) {
  TPixelSet out;
  const long dx = std::labs(long(x1) - x0), dy = std::labs(long(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long x = x0, y = y0, err = 0;
  for (long i = 0; i < std::max(dx, dy); ++i) {
    if (x >= 0 && y >= 0 && x < w && y < h) out.insert({int(x), int(y)});
    if (dx >= dy) {
      x += sx;
      err += 2 * dy;
      if (err > dx) y += sy, err -= 2 * dx;
    } else {
      y += sy;
      err += 2 * dx;
      if (err > dy) x += sx, err -= 2 * dy;
    }
  }
  return out;
}

TEST(PixelCanvas, LinesLeaveOutTheirEndAndClipFarEnds) {
  struct TLine {
    int X0, Y0, X1, Y1;
  };
  const TLine lines[] = {
      {2, 3, 9, 3},       {9, 3, 2, 3},       {4, 1, 4, 15},       {1, 1, 14, 11},    {14, 11, 1, 1},
      {0, 15, 15, 0},     {3, 3, 3, 3},       {-50, 7, 70, 9},     {70, 9, -50, 7},   {5, -300, 11, 400},
      {11, 400, 5, -300}, {-1000, -990, 1000, 1010}, {-30, 40, 40, -30}, {-5, 2, -1, 9},   {100000, 8, -100000, 3},
  };
  for (const TLine& l : lines) {
    TSurface s(16, 16);
    s.Canvas.SetPenColour(clWhite);
    s.Canvas.MoveTo(l.X0, l.Y0);
    s.Canvas.LineTo(l.X1, l.Y1);
    EXPECT_EQ(s.Lit(), PlainLine(l.X0, l.Y0, l.X1, l.Y1, 16, 16)) << l.X0 << "," << l.Y0 << " " << l.X1 << "," << l.Y1;
    EXPECT_FALSE(s.Lit().count({l.X1, l.Y1}));
  }
}

// With a clip set, every figure changes exactly the pixels within the clip that it changes drawn
// whole, and nothing outside; each clip is taken within the picture.
TEST(PixelCanvas, ClippedFiguresAreTheWholeFiguresWithinTheClip) {
  struct TClip {
    int Left, Top, Right, Bottom;
  };
  const TClip clips[] = {{3, 2, 11, 9}, {0, 0, 16, 16}, {5, 5, 5, 9}, {-4, -4, 7, 30}, {9, 0, 10, 16}, {0, 12, 16, 40}};
  auto draw = [](TPixelCanvas& c) {
    c.SetPenMode(TPenMode::pmXor);
    c.SetPenColour(clWhite);
    c.MoveTo(-3, 1);
    c.LineTo(19, 13);  // shallow, both ends off
    c.LineTo(2, -6);   // steep, back up
    c.LineTo(2, 14);
    c.LineTo(15, 14);
    c.Ellipse(1, 3, 14, 12);
    c.Ellipse(-6, 8, 9, 25);  // partly off
    c.FillRect(7, 6, 12, 8, clRed);
  };
  TSurface whole(16, 16);
  draw(whole.Canvas);
  for (const TClip& k : clips) {
    TSurface part(16, 16);
    std::vector<std::array<int, 4>> changes;
    part.Canvas.OnChanged = [&](int l, int t, int r, int b) { changes.push_back({l, t, r, b}); };
    part.Canvas.SetClip(k.Left, k.Top, k.Right, k.Bottom);
    draw(part.Canvas);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= k.Left && x < k.Right && y >= k.Top && y < k.Bottom;
        EXPECT_EQ(part.Pixels[size_t(y) * 16 + x], inside ? whole.Pixels[size_t(y) * 16 + x] : 0u)
            << x << "," << y << " clip " << k.Left << "," << k.Top << " " << k.Right << "," << k.Bottom;
      }
    // The changes told lie within the clip.
    for (const auto& c : changes) {
      EXPECT_GE(c[0], std::max(k.Left, 0));
      EXPECT_GE(c[1], std::max(k.Top, 0));
      EXPECT_LE(c[2], std::min(k.Right, 16));
      EXPECT_LE(c[3], std::min(k.Bottom, 16));
    }
    // Back to the whole picture.
    part.Canvas.ResetClip();
    part.Canvas.FillRect(-1, -1, 20, 20, clBlack);
    draw(part.Canvas);
    EXPECT_EQ(part.Pixels, whole.Pixels);
  }
}

TEST(PixelCanvas, ExclusiveOrFiguresDrawnTwiceLeaveNothing) {
  TSurface s(24, 20);
  for (size_t i = 0; i < s.Pixels.size(); ++i) s.Pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const std::vector<uint32_t> before = s.Pixels;
  s.Canvas.SetPenMode(TPenMode::pmXor);
  s.Canvas.SetPenColour(clWhite);
  for (int pass = 0; pass < 2; ++pass) {
    s.Canvas.Ellipse(-5, 3, 30, 18);  // partly off the surface
    s.Canvas.Ellipse(4, 4, 5, 5);
    s.Canvas.MoveTo(2, 2);
    s.Canvas.LineTo(2, 15);
    s.Canvas.LineTo(20, 15);
    s.Canvas.LineTo(20, 2);
    s.Canvas.LineTo(2, 2);
    if (pass == 0) {
      // Each pixel of a closed figure is flipped once: the rectangle's corners are flipped too.
      EXPECT_EQ(s.Pixels[2 * 24 + 2], before[2 * 24 + 2] ^ 0xFFFFFFu);
      EXPECT_EQ(s.Pixels[15 * 24 + 20], before[15 * 24 + 20] ^ 0xFFFFFFu);
      EXPECT_NE(s.Pixels, before);
    }
  }
  EXPECT_EQ(s.Pixels, before);
}

// The ellipse as sampled point by point: a quarter of the inscribed ellipse at 2 pi max(a, b) + 4
// steps, each point rounded and mirrored into the other quarters, each pixel once.
TPixelSet PlainEllipse(int left, int top, int right, int bottom) {
  const double w = double(right) - left, h = double(bottom) - top;
  const double a = (w - 1) * 0.5, b = (h - 1) * 0.5;
  const long steps = long(2 * M_PI * std::max(a, b)) + 4;
  TPixelSet out;
  for (long k = 0; k <= steps; ++k) {
    const double t = M_PI * 0.5 * double(k) / double(steps);
    const int i = int(std::floor(a + a * std::cos(t) + 0.5)), j = int(std::floor(b + b * std::sin(t) + 0.5));
    for (int x : {i, int(w) - 1 - i})
      for (int y : {j, int(h) - 1 - j}) out.insert({left + x, top + y});
  }
  return out;
}

// Ellipses of many sizes and places, on a patterned picture with either pen, whole and clipped:
// each pixel of the plain ellipse within the picture and the clip is set or flipped once, nothing
// else changes, and boxes of different sizes in turn never mix up their rings.
TEST(PixelCanvas, EllipsesAreThePlainEllipseWithinPictureAndClip) {
  constexpr int kW = 48, kH = 36;
  struct TBox {
    int Left, Top, Right, Bottom;
  };
  const TBox boxes[] = {
      {10, 10, 11, 11},  {10, 10, 12, 11}, {5, 6, 8, 9},      {12, 4, 25, 17},   {12, 4, 26, 18},   {3, 2, 40, 9},
      {20, 1, 23, 35},   {-4, 10, 9, 23},  {40, 12, 53, 25},  {15, -6, 28, 7},   {15, 30, 28, 43},  {-7, -7, 6, 6},
      {42, 30, 55, 43},  {-20, -15, 70, 50}, {-30, 5, -2, 20}, {60, 5, 70, 20}, {0, 0, kW, kH},    {1, 1, 31, 31},
  };
  struct TClip {
    int Left, Top, Right, Bottom;
  };
  const TClip clips[] = {{0, 0, kW, kH}, {14, 6, 22, 30}, {0, 11, kW, 12}, {30, 0, 31, kH}, {-5, -5, 9, 8}};
  for (const TPenMode mode : {TPenMode::pmXor, TPenMode::pmCopy})
    for (const TClip& k : clips) {
      TSurface s(kW, kH);
      for (size_t i = 0; i < s.Pixels.size(); ++i) s.Pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
      s.Canvas.SetPenMode(mode);
      s.Canvas.SetPenColour(clYellow);
      s.Canvas.SetClip(k.Left, k.Top, k.Right, k.Bottom);
      for (int pass = 0; pass < 2; ++pass)  // the second pass finds each ring made by the first
        for (const TBox& b : boxes) {
          SCOPED_TRACE(testing::Message() << "box " << b.Left << "," << b.Top << " " << b.Right << "," << b.Bottom
                                          << " clip " << k.Left << "," << k.Top << " pen " << int(mode));
          std::vector<uint32_t> expected = s.Pixels;
          for (auto [x, y] : PlainEllipse(b.Left, b.Top, b.Right, b.Bottom)) {
            if (x < std::max(k.Left, 0) || x >= std::min(k.Right, kW) || y < std::max(k.Top, 0) ||
                y >= std::min(k.Bottom, kH))
              continue;
            uint32_t& p = expected[size_t(y) * kW + x];
            p = mode == TPenMode::pmXor ? p ^ ColourToPixel(clYellow) : ColourToPixel(clYellow);
          }
          s.Canvas.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
          ASSERT_EQ(s.Pixels, expected);
        }
    }
}

TEST(PixelCanvas, ColoursAndFills) {
  TSurface s(8, 8);
  s.Canvas.FillRect(-3, 6, 4, 20, clYellow);  // clipped to columns 0..3, rows 6..7
  EXPECT_EQ(s.Pixels[7 * 8 + 3], 0xFFFF00u);   // red and green
  EXPECT_EQ(s.Pixels[7 * 8 + 4], 0u);
  EXPECT_EQ(s.Pixels[5 * 8 + 0], 0u);
  s.Canvas.SetPenColour(clRed);
  s.Canvas.MoveTo(0, 0);
  s.Canvas.LineTo(3, 0);
  EXPECT_EQ(s.Pixels[2], 0xFF0000u);
  EXPECT_EQ(s.Pixels[3], 0u);
  // Nothing attached: nothing drawn, nothing reported.
  TPixelCanvas loose;
  int changes = 0;
  loose.OnChanged = [&](int, int, int, int) { ++changes; };
  loose.MoveTo(0, 0);
  loose.LineTo(5, 5);
  loose.Ellipse(0, 0, 4, 4);
  loose.FillRect(0, 0, 4, 4, clWhite);
  EXPECT_EQ(changes, 0);
}

}  // namespace
