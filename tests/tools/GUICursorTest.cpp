#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "viewers/GUICursor.h"
#include "viewers/PixelCanvas.h"
#include "ViewerFixture.h"

namespace {

// The ring an exclusive-or circle cursor leaves on a black canvas of the given size.
TPixelSet RingAt(int width, int height, double radius, int x, int y) {
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  TPixelCanvas canvas;
  canvas.Attach(pixels.data(), width, width, height);
  TCircleCursor cursor(&canvas);
  cursor.SetRadius(radius);  // drawn at (0, 0)
  cursor.MoveTo(x, y);
  TPixelSet ring;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px)
      if (pixels[size_t(py) * width + px] != 0) ring.insert({px, py});
  return ring;
}

TEST(GUICursor, CircleIsAnExclusiveOrRingThatErasesWithoutTrace) {
  TViewerFixture f;
  f.Viewer->SetScale(2, true);
  const QImage plain = Shown(*f.Viewer);
  TCircleCursor cursor(f.Viewer->GetCanvas());
  cursor.SetRadius(2.5);
  f.Viewer->SetGUICursor(&cursor);  // drawn at the view's scale: r = 5 pixels
  EXPECT_EQ(cursor.GetScale(), 2.0);
  cursor.MoveTo(20, 15);
  QImage shown = Shown(*f.Viewer);
  const TPixelSet ring = Differences(shown, plain);
  ASSERT_FALSE(ring.empty());
  ExpectInverted(shown, plain, ring);
  // The ring fills the box (15, 10)..(25, 20), right and bottom excluded, touching all four sides.
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (auto [x, y] : ring) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  EXPECT_EQ(minX, 15);
  EXPECT_EQ(maxX, 24);
  EXPECT_EQ(minY, 10);
  EXPECT_EQ(maxY, 19);
  EXPECT_FALSE(ring.count({20, 15}));
  EXPECT_EQ(ring, RingAt(40, 30, 5, 20, 15));

  // Moving the cursor about never leaves a ghost; a repaint wipes it and puts it back once.
  for (QPoint p : {QPoint(3, 4), QPoint(38, 28), QPoint(12, 9), QPoint(30, 20)}) cursor.MoveTo(p.x(), p.y());
  shown = Shown(*f.Viewer);
  EXPECT_EQ(Differences(shown, plain), RingAt(40, 30, 5, 30, 20));
  f.Viewer->Invalidate();
  shown = Shown(*f.Viewer);
  EXPECT_EQ(Differences(shown, plain), RingAt(40, 30, 5, 30, 20));
  EXPECT_TRUE(cursor.IsDrawn());
  cursor.MoveTo(10, 10);
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain), RingAt(40, 30, 5, 10, 10));

  // Erasing restores every pixel of the picture.
  cursor.Erase();
  EXPECT_FALSE(cursor.IsDrawn());
  EXPECT_TRUE(Differences(Shown(*f.Viewer), plain).empty());
  cursor.Erase();  // not drawn: nothing happens
  EXPECT_TRUE(Differences(Shown(*f.Viewer), plain).empty());
  f.Viewer->SetGUICursor(nullptr);
}

// A part of the picture painted again through the ring (the ring drawn, or taken off before)
// leaves the whole ring on the screen, exactly where painting the whole view puts it.
TEST(GUICursor, APartPaintedAgainThroughTheRingLeavesTheWholeRing) {
  for (const bool erased : {false, true}) {
    SCOPED_TRACE(erased);
    TViewerFixture f;
    const QImage plain = Shown(*f.Viewer);
    TCircleCursor cursor(f.Viewer->GetCanvas());
    cursor.SetRadius(5);
    f.Viewer->SetGUICursor(&cursor);
    cursor.MoveTo(14, 8);  // the ring's box (9, 3)..(19, 13), right and bottom excluded
    (void)Shown(*f.Viewer);
    if (erased) cursor.Erase();
    // The picture's pixels (10, 6)..(16, 10) at scale 1: the part painted again cuts the ring.
    f.Viewer->InvalidateBitmapRect(10, 6, 17, 11);
    // (The erase marks its ring's box too.)
    if (!erased) {
      ASSERT_EQ(f.Viewer->MarkedRect(), QRect(9, 5, 9, 7));
    }
    const QImage part = Shown(*f.Viewer);
    EXPECT_EQ(Differences(part, plain), RingAt(40, 30, 5, 14, 8));
    ExpectInverted(part, plain, RingAt(40, 30, 5, 14, 8));
    EXPECT_TRUE(cursor.IsDrawn());
    f.Viewer->Invalidate();
    EXPECT_TRUE(Differences(Shown(*f.Viewer), part).empty());
    f.Viewer->SetGUICursor(nullptr);
  }
}

TEST(GUICursor, RadiusAndScaleRedrawOnlyWhenTheyChange) {
  std::vector<uint32_t> pixels(32 * 32, 0);
  TPixelCanvas canvas;
  canvas.Attach(pixels.data(), 32, 32, 32);
  int changes = 0;
  canvas.OnChanged = [&](int, int, int, int) { ++changes; };
  canvas.SetPenMode(TPenMode::pmCopy);
  canvas.SetPenColour(clRed);
  TCircleCursor cursor(&canvas);
  cursor.SetRadius(1.0);
  cursor.SetScale(1.0);
  EXPECT_EQ(changes, 0);  // same values: neither erased nor drawn
  EXPECT_FALSE(cursor.IsDrawn());
  cursor.SetRadius(3);  // not drawn yet: only drawn, at (0, 0)
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(cursor.IsDrawn());
  cursor.MoveTo(16, 16);
  changes = 0;
  cursor.SetRadius(3);
  EXPECT_EQ(changes, 0);
  cursor.SetScale(2);  // erased and drawn larger
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pixels[16 * 32 + 10], 0xFFFFFFu);  // r = 6: the ring's leftmost point
  EXPECT_EQ(pixels[16 * 32 + 13], 0u);          // the old ring of radius 3 is gone
  // The pen is given back as it was.
  EXPECT_EQ(canvas.GetPenMode(), TPenMode::pmCopy);
  EXPECT_EQ(canvas.GetPenColour(), clRed);

  // A cursor without a canvas draws nothing but still follows the mouse.
  TCircleCursor loose(nullptr);
  loose.SetRadius(4);
  loose.MoveTo(7, 8);
  EXPECT_EQ(loose.GetLastX(), 7);
  EXPECT_EQ(loose.GetLastY(), 8);
}

TEST(GUICursor, CircleTakesEveryZoomOfItsViewAtOnce) {
  // The brush circle stands still at (20, 15) while the view is zoomed by each way a zoom comes;
  // the picture shown right after the zoom already has the ring at the new scale, before any
  // mouse move.
  struct TCase {
    const char* Name;
    std::function<void(TBitmapViewer&)> Zoom;
  };
  const TCase cases[] = {
      {"zoom in about a point (Page Up, wheel)", [](TBitmapViewer& v) { v.ZoomAt(20, 15, 2.0); }},
      {"fit (Home, New, Open, windowed editing)", [](TBitmapViewer& v) { v.ZoomToFit(); }},
      {"scale set", [](TBitmapViewer& v) { v.SetScale(3.0, true); }},
      {"fitted view resized (a bar docking above it)",
       [](TBitmapViewer& v) {
         v.ZoomToFit();
         v.resize(40, 22);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewerFixture f;
    f.Viewer->SetScale(1.5, true);
    TCircleCursor cursor(f.Viewer->GetCanvas());
    cursor.SetRadius(2);
    f.Viewer->SetGUICursor(&cursor);
    cursor.MoveTo(20, 15);
    (void)Shown(*f.Viewer);
    c.Zoom(*f.Viewer);
    const QImage shown = Shown(*f.Viewer);
    const double scale = f.Viewer->GetScale();
    EXPECT_NE(scale, 1.5);
    EXPECT_EQ(cursor.GetScale(), scale);
    // Against the same picture without the cursor: only the ring of the new size differs.
    f.Viewer->SetGUICursor(nullptr);
    const QImage plain = Shown(*f.Viewer);
    EXPECT_EQ(Differences(shown, plain), RingAt(shown.width(), shown.height(), 2 * scale, 20, 15));
  }
}

TEST(GUICursor, SettingTheSameCursorAgainDoesNotRepaint) {
  TViewerFixture f;
  TCircleCursor cursor(f.Viewer->GetCanvas());
  f.Viewer->SetGUICursor(&cursor);
  (void)Shown(*f.Viewer);
  const int paints = f.BeginPaints;
  f.Viewer->SetGUICursor(&cursor);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, paints);
  f.Viewer->SetGUICursor(nullptr);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, paints + 1);
}

TEST(GUICursor, RepaintWithoutAPictureForgetsTheCursorImage) {
  TViewerFixture f;
  f.Viewer->SetBitmap(nullptr);
  f.Viewer->Invalidate();
  TCircleCursor cursor(f.Viewer->GetCanvas());
  cursor.SetRadius(4);
  f.Viewer->SetGUICursor(&cursor);
  cursor.MoveTo(10, 10);
  (void)Shown(*f.Viewer);  // the black fill wiped the ring
  EXPECT_FALSE(cursor.IsDrawn());
  cursor.MoveTo(25, 15);
  QImage black(40, 30, QImage::Format_RGB32);
  black.fill(0u);
  EXPECT_EQ(Differences(Shown(*f.Viewer), black), RingAt(40, 30, 4, 25, 15));
  f.Viewer->SetGUICursor(nullptr);
}

TEST(GUICursor, SelectRectangleFollowsZoomAndPan) {
  TViewerFixture f;
  f.Viewer->SetScale(2, true);
  const QImage plain = Shown(*f.Viewer);
  TSelectRectCursor cursor(f.Viewer.get(), TVector2d(3, 2.5f));
  EXPECT_EQ(cursor.GetLastX(), 6);
  EXPECT_EQ(cursor.GetLastY(), 5);
  f.Viewer->SetGUICursor(&cursor);
  cursor.MoveTo(20, 15);
  QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(Differences(shown, plain), RectangleOutline(6, 5, 20, 15));
  ExpectInverted(shown, plain, RectangleOutline(6, 5, 20, 15));
  // Dragged back over the anchor: the corners swap, the outline stays whole.
  cursor.MoveTo(1, 2);
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain), RectangleOutline(1, 2, 6, 5));

  // Zoomed and panned: the anchor's corner moves with the picture.
  f.Viewer->SetScale(4, false);
  f.Viewer->SetOffset(2, 1);
  const QImage plain4 = [&] {
    TBitmapViewer other(nullptr, &f.Picture);
    other.setWindowFlags(Qt::FramelessWindowHint);
    other.resize(40, 30);
    other.SetScale(4, false);
    other.SetOffset(2, 1);
    return Shown(other);
  }();
  cursor.MoveTo(30, 25);
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain4), RectangleOutline(10, 9, 30, 25));
  cursor.Erase();
  EXPECT_TRUE(Differences(Shown(*f.Viewer), plain4).empty());
  f.Viewer->SetGUICursor(nullptr);
}

TEST(GUICursor, FreehandLassoAddsOnePointPerNewCell) {
  TViewerFixture f;
  f.Viewer->SetScale(4, true);
  TSelectFreehandCursor cursor(f.Viewer.get(), TVector2d(1.5f, 1.5f));
  EXPECT_EQ(cursor.GetLastX(), 6);
  EXPECT_EQ(cursor.GetLastY(), 6);
  ASSERT_EQ(cursor.GetPoints().Count(), 1);
  struct TStep {
    double X, Y;
    int Count;
  };
  const TStep steps[] = {
      {7, 7, 1},      // (1.75, 1.75): still cell (1, 1)
      {4, 4, 1},      // (1, 1)
      {8, 7, 2},      // (2, 1.75): cell (2, 1)
      {11.9, 7.9, 2},  // (2.975, 1.975)
      {9, 13, 3},     // (2.25, 3.25): cell (2, 3)
      {7, 7, 4},      // back to cell (1, 1): a new cell again
  };
  for (const TStep& s : steps) {
    cursor.AddPoint(s.X, s.Y);
    EXPECT_EQ(cursor.GetPoints().Count(), s.Count) << s.X << "," << s.Y;
  }
  EXPECT_EQ(*cursor.GetPoints().Points(2), TVector2d(2.25f, 3.25f));

  // Drawn as a white polyline in copy mode through the points in client pixels; the position is
  // ignored.
  const QImage plain = Shown(*f.Viewer);
  f.Viewer->SetGUICursor(&cursor);
  (void)Shown(*f.Viewer);
  cursor.MoveTo(35, 25);
  EXPECT_EQ(cursor.GetLastX(), 6);
  const QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(At(shown, 6, 6), 0xFFFFFFu);  // the start
  EXPECT_EQ(At(shown, 7, 6), 0xFFFFFFu);  // on the way to (8, 7)
  EXPECT_EQ(At(shown, 8, 10), 0xFFFFFFu);  // on the way from (8, 7) to (9, 13)
  EXPECT_EQ(At(shown, 35, 25), At(plain, 35, 25));
  for (auto [x, y] : Differences(shown, plain)) EXPECT_EQ(At(shown, x, y), 0xFFFFFFu);
  f.Viewer->SetGUICursor(nullptr);
}

}  // namespace
