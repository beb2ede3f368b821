#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/heightmap/TileHeightMap.h"
#include "viewers/GUICursor.h"
#include "viewers/ScaledBitmap.h"
#include "ViewerFixture.h"

namespace {

struct TViewCase {
  const char* Name;
  double Scale, OffsetX, OffsetY;
  bool Exact;  // power-of-two scale and whole offsets: the fixed-point steps are exact
};

// The shown pixel as the painting rules give it, worked out literally: fixed-point position
// start + c * step with start = offset x * 65536 / scale and step = 65536 / scale (both truncated),
// column = position >> 16, negative positions black; row = (row offset + r) / scale truncated, rows
// above the picture black. The position is 64-bit: a 32-bit one would wrap around at small scales
// and repeat the picture across the view.
uint32_t ReferencePixel(const TDibBitmap& picture, const TViewCase& v, int c, int r) {
  const int64_t start = int64_t(std::trunc(v.OffsetX * 65536.0 / v.Scale));
  const int64_t step = int64_t(std::trunc(65536.0 / v.Scale));
  const int32_t rowOffset = int32_t(std::trunc(v.OffsetY));
  if (rowOffset + r < 0) return 0;
  const int32_t row = int32_t(std::trunc((rowOffset + r) / v.Scale));
  const int64_t pos = start + int64_t(c) * step;
  if (pos < 0 || row >= picture.Height() || (pos >> 16) >= picture.Width()) return 0;
  return PictureWord(int(pos >> 16), row);
}

// The cell under a client pixel by the viewer's own mapping, or -1.
uint32_t CellPixel(const TDibBitmap& picture, const TBitmapViewer& viewer, int c, int r) {
  const TVector2d b = viewer.ScreenToBitmap(c, r);
  const int x = int(std::floor(b.x)), y = int(std::floor(b.y));
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return 0;
  return PictureWord(x, y);
}

void SetView(TBitmapViewer& viewer, const TViewCase& v) {
  viewer.SetScale(v.Scale, false);
  viewer.SetOffset(v.OffsetX, v.OffsetY);
}

// 17 x 11 picture in a 40 x 30 client.
const TViewCase kViews[] = {
    {"one to one", 1, 0, 0, true},
    {"doubled", 2, 0, 0, true},
    {"moved right and down: black margins left and top", 4, -8, -4, true},
    {"halved: whole picture in a corner", 0.5, 0, 0, true},
    {"panned to the last row and column", 2, 10, 6, true},
    {"panned past the picture", 1, 30, 20, true},
    {"one cell fills the view", 64, 16 * 64 - 20, 10 * 64 - 15, true},
    {"largest scale at the last cell", kMaxViewScale, 16 * kMaxViewScale - 5, 10 * kMaxViewScale - 3, true},
    {"smallest scale: one pixel", kMinViewScale, 0, 0, true},
    {"quarter scale moved left", 0.25, -3, -2, true},
    {"fractional scale and offset", 3, -7.5, 2.25, false},
    {"fractional scale moved right", 1.7, -13.4, -6.6, false},
};

TEST(BitmapViewer, ShowsEachClientPixelAsTheCellItMapsTo) {
  for (TPixelFormat format : {TPixelFormat::pf32Bit, TPixelFormat::pf24Bit}) {
    TViewerFixture f(17, 11, 40, 30, format);
    for (const TViewCase& v : kViews) {
      SCOPED_TRACE(v.Name);
      SetView(*f.Viewer, v);
      const QImage shown = Shown(*f.Viewer);
      ASSERT_EQ(shown.size(), QSize(40, 30));
      int mismatches = 0, cellMismatches = 0;
      for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c) {
          if (At(shown, c, r) != ReferencePixel(f.Picture, v, c, r)) ++mismatches;
          if (v.Exact && At(shown, c, r) != CellPixel(f.Picture, *f.Viewer, c, r)) ++cellMismatches;
        }
      EXPECT_EQ(mismatches, 0);
      EXPECT_EQ(cellMismatches, 0);
    }
  }
}

// A part drawn with its margins filled writes every pixel of the part (within the client) as the
// background fill followed by the plain drawing would, and nothing outside it: for every view, both
// pixel formats, parts inside, across the margins, past the client's edges and empty, and a
// picture without pixels.
TEST(BitmapViewer, FilledPartIsTheFillThenTheDrawing) {
  constexpr int kW = 40, kH = 30, kStride = 44;
  constexpr uint32_t kUntouched = 0x13572468, kBackground = 0xFF000000;
  struct TPart {
    int Left, Top, Right, Bottom;
  };
  const TPart parts[] = {{0, 0, kW, kH},    {5, 3, 19, 12},   {-6, -4, 9, 7},  {33, 20, 90, 70},
                         {12, 0, 13, kH},   {0, 29, kW, 30},  {7, 7, 7, 15},   {20, 15, 10, 9},
                         {-50, -50, -1, 5}, {kW, 0, kW + 5, 9}};
  for (TPixelFormat format : {TPixelFormat::pf32Bit, TPixelFormat::pf24Bit}) {
    TDibBitmap picture(17, 11, format), empty(0, 0, format);
    FillPicture(picture);
    for (const TDibBitmap* bitmap : {&picture, &empty})
      for (const TViewCase& v : kViews)
        for (const TPart& p : parts) {
          SCOPED_TRACE(testing::Message() << v.Name << " part " << p.Left << "," << p.Top << " " << p.Right << ","
                                          << p.Bottom << " width " << bitmap->Width());
          const TScaledBitmapStep step = MakeScaledBitmapStep(v.OffsetX, v.OffsetY, v.Scale);
          std::vector<uint32_t> expected(size_t(kStride) * kH, kUntouched), filled = expected;
          const int from = std::clamp(p.Left, 0, kW), to = std::clamp(p.Right, from, kW);
          for (int r = std::max(p.Top, 0); r < std::min(p.Bottom, kH); ++r)
            std::fill(expected.begin() + r * kStride + from, expected.begin() + r * kStride + to, kBackground);
          DrawScaledBitmapRect(*bitmap, expected.data(), kStride, kW, kH, step, p.Left, p.Top, p.Right, p.Bottom);
          FillScaledBitmapRect(*bitmap, filled.data(), kStride, kW, kH, step, p.Left, p.Top, p.Right, p.Bottom,
                               kBackground);
          ASSERT_EQ(filled, expected);
        }
  }
}

TEST(BitmapViewer, EdgesOfThePictureAndMargins) {
  TViewerFixture f;
  // Moved 8 right and 4 down at scale 4: columns 0..7 and rows 0..3 black, cell (0, 0) next.
  SetView(*f.Viewer, {"", 4, -8, -4, true});
  QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(At(shown, 7, 10), 0u);
  EXPECT_EQ(At(shown, 10, 3), 0u);
  EXPECT_EQ(At(shown, 8, 4), PictureWord(0, 0));
  EXPECT_EQ(At(shown, 11, 7), PictureWord(0, 0));
  EXPECT_EQ(At(shown, 12, 8), PictureWord(1, 1));
  // Panned so that the last row and column end inside the view: they are drawn, then black.
  SetView(*f.Viewer, {"", 2, 10, 6, true});
  shown = Shown(*f.Viewer);
  EXPECT_EQ(At(shown, 23, 15), PictureWord(16, 10));  // (23 + 10) / 2, (15 + 6) / 2
  EXPECT_EQ(At(shown, 22, 14), PictureWord(16, 10));
  EXPECT_EQ(At(shown, 24, 15), 0u);
  EXPECT_EQ(At(shown, 23, 16), 0u);
}

TEST(BitmapViewer, ViewSmallerThanThePictureShowsItsCorner) {
  TViewerFixture f(64, 48, 20, 12);
  QImage shown = Shown(*f.Viewer);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 20; ++c) ASSERT_EQ(At(shown, c, r), PictureWord(c, r));
  // The far corner: the last column and row land on the view's last column and row.
  f.Viewer->SetOffset(64 - 20, 48 - 12);
  shown = Shown(*f.Viewer);
  EXPECT_EQ(At(shown, 19, 11), PictureWord(63, 47));
  EXPECT_EQ(At(shown, 0, 0), PictureWord(44, 36));
}

TEST(BitmapViewer, PicturesOfZeroAndOnePixel) {
  TViewerFixture f(1, 1, 10, 8);
  f.Viewer->SetScale(4, false);
  f.Viewer->SetOffset(-2, -1);
  QImage shown = Shown(*f.Viewer);
  int lit = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c)
      if (At(shown, c, r) != 0) {
        ++lit;
        EXPECT_EQ(At(shown, c, r), PictureWord(0, 0));
        EXPECT_TRUE(c >= 2 && c < 6 && r >= 1 && r < 5) << c << "," << r;
      }
  EXPECT_EQ(lit, 16);

  // A picture without pixels and no picture at all: black, nothing read.
  TDibBitmap empty(0, 0, TPixelFormat::pf32Bit);
  f.Viewer->SetBitmap(&empty);
  EXPECT_EQ(f.Viewer->GetBitmapWidth(), 0);
  f.Viewer->Invalidate();
  shown = Shown(*f.Viewer);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) ASSERT_EQ(At(shown, c, r), 0u);
  f.Viewer->SetBitmap(nullptr);
  EXPECT_EQ(f.Viewer->GetBitmapHeight(), 0);
  const int before = f.EndPaints;
  EXPECT_FALSE(f.Viewer->RenderBackBuffer());
  f.Viewer->Invalidate();
  shown = Shown(*f.Viewer);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) ASSERT_EQ(At(shown, c, r), 0u);
  EXPECT_EQ(f.EndPaints, before);  // the second half of painting is not reached
}

TEST(BitmapViewer, ClientAndBitmapCoordinates) {
  struct TCase {
    double Scale, OffsetX, OffsetY;
    double ClientX, ClientY;
    float U, V;             // ScreenToBitmap of the client point
    float BitmapU, BitmapV;  // a bitmap point ...
    int ScreenX, ScreenY;   // ... and where it lies
  };
  const TCase cases[] = {
      {1, 0, 0, 5, 7, 5, 7, 5.9f, 7.2f, 5, 7},
      {2, 10, 6, 7, 1, 8.5f, 3.5f, 8.5f, 3.5f, 7, 1},
      {0.5, -3, -1, 4, 2, 2, 2, 2, 2, 4, 2},
      // Truncation toward zero on both sides of the origin.
      {4, -8, -4, 0, 0, -2, -1, -2.3f, -1.9f, -1, -3},
      {4, -8, -4, 6.5, 1, -0.375f, -0.75f, 0.1f, 0.1f, 8, 4},
  };
  TViewerFixture f;
  for (const TCase& c : cases) {
    f.Viewer->SetScale(c.Scale, false);
    f.Viewer->SetOffset(c.OffsetX, c.OffsetY);
    const TVector2d b = f.Viewer->ScreenToBitmap(c.ClientX, c.ClientY);
    EXPECT_FLOAT_EQ(b.x, c.U);
    EXPECT_FLOAT_EQ(b.y, c.V);
    const QPoint p = f.Viewer->BitmapToScreen(TVector2d(c.BitmapU, c.BitmapV));
    EXPECT_EQ(p, QPoint(c.ScreenX, c.ScreenY)) << c.Scale;
  }
  // The overload takes its own scale with the current offset.
  f.Viewer->SetScale(1, false);
  f.Viewer->SetOffset(2, 2);
  EXPECT_EQ(f.Viewer->ScreenToBitmap(10, 6, 4), TVector2d(3, 2));
}

TEST(BitmapViewer, SetScaleIgnoresZeroNegativeSameAndOutOfBounds) {
  TViewerFixture f;
  f.Viewer->SetScale(2, true);
  (void)Shown(*f.Viewer);
  const int paints = f.BeginPaints;
  for (double bad : {0.0, -1.0, 2.0, kMaxViewScale * 2, kMinViewScale / 2, std::nan("")}) {
    f.Viewer->SetScale(bad, true);
    EXPECT_EQ(f.Viewer->GetScale(), 2.0) << bad;
  }
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, paints);
  // Without the invalidate flag the scale changes but the picture waits for the caller.
  f.Viewer->SetScale(3, false);
  EXPECT_EQ(f.Viewer->GetScale(), 3.0);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, paints);
  f.Viewer->SetScale(kMaxViewScale, true);
  EXPECT_EQ(f.Viewer->GetScale(), kMaxViewScale);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, paints + 1);
}

TEST(BitmapViewer, ZoomAtKeepsThePointUnderTheMouse) {
  TViewerFixture f;
  struct TCase {
    double X, Y, Factor;
  };
  const TCase cases[] = {{13, 7, 2}, {0, 0, 0.5}, {39, 29, 1.002}, {20.5, 3.25, 1.5}, {5, 25, 0.1}};
  for (const TCase& c : cases) {
    f.Viewer->SetScale(1.25, false);
    f.Viewer->SetOffset(-3.5, 4);
    const TVector2d before = f.Viewer->ScreenToBitmap(c.X, c.Y);
    f.Viewer->ZoomAt(c.X, c.Y, c.Factor);
    EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), 1.25 * c.Factor);
    const TVector2d after = f.Viewer->ScreenToBitmap(c.X, c.Y);
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
  }
  // Factor 1 changes nothing; in and out by reciprocal factors returns to the same view.
  f.Viewer->SetScale(1.25, false);
  f.Viewer->SetOffset(-3.5, 4);
  double ox, oy;
  f.Viewer->ZoomAt(13, 7, 1);
  f.Viewer->GetOffset(ox, oy);
  EXPECT_EQ(f.Viewer->GetScale(), 1.25);
  EXPECT_EQ(ox, -3.5);
  EXPECT_EQ(oy, 4);
  f.Viewer->ZoomAt(13, 7, 4);
  f.Viewer->ZoomAt(13, 7, 0.25);
  f.Viewer->GetOffset(ox, oy);
  EXPECT_NEAR(f.Viewer->GetScale(), 1.25, 1e-12);
  EXPECT_NEAR(ox, -3.5, 1e-9);
  EXPECT_NEAR(oy, 4, 1e-9);
  // A factor that would make the scale 0, negative or out of bounds leaves the view alone.
  for (double factor : {0.0, -1.0, -0.5, 1e6, 1e-6}) {
    f.Viewer->ZoomAt(13, 7, factor);
    f.Viewer->GetOffset(ox, oy);
    EXPECT_NEAR(f.Viewer->GetScale(), 1.25, 1e-12) << factor;
    EXPECT_NEAR(ox, -3.5, 1e-9);
  }
}

TEST(BitmapViewer, ZoomToFitCentresTheWholePicture) {
  struct TCase {
    const char* Name;
    int W, H;
    double Scale, OffsetX, OffsetY;
  };
  // Client 40 x 30.
  const TCase cases[] = {
      {"wide fills the width", 80, 20, 0.5, 0, -10},
      {"tall fills the height", 10, 60, 0.5, -17.5, 0},
      {"one pixel", 1, 1, 30, -5, 0},
      {"same shape", 4, 3, 10, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewerFixture f(c.W, c.H);
    f.Viewer->ZoomToFit();
    double ox, oy;
    f.Viewer->GetOffset(ox, oy);
    EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), c.Scale);
    EXPECT_DOUBLE_EQ(ox, c.OffsetX);
    EXPECT_DOUBLE_EQ(oy, c.OffsetY);
  }
  // The wide picture on screen: black bands of 10 rows above and below.
  TViewerFixture f(80, 20);
  f.Viewer->ZoomToFit();
  const QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(At(shown, 20, 9), 0u);
  EXPECT_EQ(At(shown, 20, 20), 0u);
  EXPECT_EQ(At(shown, 0, 10), PictureWord(0, 0));
  EXPECT_EQ(At(shown, 39, 19), PictureWord(78, 18));

  // Nothing to fit: no picture, a picture without pixels, a control without pixels.
  f.Viewer->SetScale(2, false);
  f.Viewer->SetBitmap(nullptr);
  f.Viewer->ZoomToFit();
  EXPECT_EQ(f.Viewer->GetScale(), 2.0);
  TDibBitmap empty(0, 5, TPixelFormat::pf32Bit);
  f.Viewer->SetBitmap(&empty);
  f.Viewer->ZoomToFit();
  EXPECT_EQ(f.Viewer->GetScale(), 2.0);
  TDibBitmap picture(8, 8, TPixelFormat::pf32Bit);
  TBitmapViewer hidden(nullptr, &picture);
  hidden.resize(0, 0);
  hidden.ZoomToFit();
  EXPECT_EQ(hidden.GetScale(), 1.0);
}

TEST(BitmapViewer, KeptFittedFollowsItsSizeAndThePictureUntilZoomedOrPanned) {
  // Asked to fit while still small (as a window being built is), then given its real size.
  TViewerFixture f(80, 20, 10, 10);
  f.Viewer->KeepFitted();
  f.Viewer->resize(40, 30);
  (void)Shown(*f.Viewer);
  double ox, oy;
  f.Viewer->GetOffset(ox, oy);
  EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), 0.5);
  EXPECT_DOUBLE_EQ(oy, -10);

  // A picture made anew at another size (a Generate) is fitted as it is shown.
  TDibBitmap tall(10, 60, TPixelFormat::pf32Bit);
  FillPicture(tall);
  f.Viewer->SetBitmap(&tall);
  f.Viewer->Invalidate();
  const QImage shown = Shown(*f.Viewer);
  f.Viewer->GetOffset(ox, oy);
  EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), 0.5);
  EXPECT_DOUBLE_EQ(ox, -17.5);
  EXPECT_EQ(At(shown, 16, 15), 0u);
  EXPECT_EQ(At(shown, 20, 0), PictureWord(5, 0));

  // A plain fit (Home, New, Open in the editor) keeps the view fitted in the same way: a bar
  // docking above it makes it shorter, and the whole picture stays in view.
  f.Viewer->ZoomToFit();
  EXPECT_TRUE(f.Viewer->KeptFitted());
  f.Viewer->resize(40, 15);
  (void)Shown(*f.Viewer);
  f.Viewer->GetOffset(ox, oy);
  EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), 0.25);
  EXPECT_DOUBLE_EQ(ox, -18.75);
  f.Viewer->resize(40, 30);

  // Zoomed by the person: the view stays as they left it, whatever happens to the size.
  for (const bool pan : {false, true}) {
    SCOPED_TRACE(pan ? "panned" : "zoomed");
    f.Viewer->KeepFitted();
    if (pan)
      f.Viewer->SetOffset(3, 4);
    else
      f.Viewer->ZoomAt(20, 15, 2.0);
    EXPECT_FALSE(f.Viewer->KeptFitted());
    const double scale = f.Viewer->GetScale();
    f.Viewer->resize(50, 36);
    (void)Shown(*f.Viewer);
    EXPECT_DOUBLE_EQ(f.Viewer->GetScale(), scale);
    f.Viewer->resize(40, 30);
  }
}

TEST(BitmapViewer, BackBufferOnlyGrows) {
  TViewerFixture f(64, 48, 40, 30);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.Viewer->GetBackBufferSize(), QSize(40, 30));
  f.Viewer->resize(60, 50);
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.Viewer->GetBackBufferSize(), QSize(60, 50));
  f.Viewer->resize(20, 55);
  const QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(f.Viewer->GetBackBufferSize(), QSize(60, 55));
  ASSERT_EQ(shown.size(), QSize(20, 55));
  EXPECT_EQ(At(shown, 19, 47), PictureWord(19, 47));
  EXPECT_EQ(At(shown, 19, 48), 0u);
}

TEST(BitmapViewer, PaintFiresBothEventsAroundTheCopy) {
  TViewerFixture f;
  (void)Shown(*f.Viewer);
  const int begin = f.BeginPaints, end = f.EndPaints;
  f.Viewer->Invalidate();
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, begin + 1);
  EXPECT_EQ(f.EndPaints, end + 1);
  // A grab without a change copies what is on the screen: nothing is rendered.
  (void)Shown(*f.Viewer);
  EXPECT_EQ(f.BeginPaints, begin + 1);
}

TEST(BitmapViewer, MouseEventsReachTheHandlers) {
  TViewerFixture f;
  std::vector<std::string> seen;
  f.Viewer->OnMouseDown = [&](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    seen.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  f.Viewer->OnMouseMove = [&](QObject*, Qt::KeyboardModifiers, int x, int y) {
    seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  f.Viewer->OnMouseUp = [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    seen.push_back("up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  QTest::mousePress(f.Viewer.get(), Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseMove(f.Viewer.get(), QPoint(9, 8));
  QTest::mouseRelease(f.Viewer.get(), Qt::LeftButton, {}, QPoint(9, 8));
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "down 1 5,6");
  EXPECT_EQ(seen.back(), "up 1 9,8");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "move 9,8"), seen.end());
}

// The 2D heightmap view: the map drawn grey into a picture, a redraw of a rectangle reaching the
// last row and column, shown on the next paint.
TEST(BitmapViewer, ShowsARedrawnRectangleOfTheHeightmap) {
  TTileHeightMap map(12, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) map.SetValue(x, y, x * 10 + y);
  map.SetValue(0, 0, 255);
  map.RecalcMinMax();
  TDibBitmap picture;
  map.SaveToBitmap(picture);
  TBitmapViewer viewer(nullptr, &picture);
  viewer.setWindowFlags(Qt::FramelessWindowHint);
  viewer.resize(24, 18);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, kMustComeMs));
  viewer.SetScale(2, false);
  viewer.SetOffset(0, 0);
  const auto grey = [](int v) { return uint32_t(v | v << 8 | v << 16); };
  QImage shown = Shown(viewer);
  EXPECT_EQ(At(shown, 23, 17), grey(118));  // cell (11, 8) = 118, maximum 255
  EXPECT_EQ(At(shown, 0, 0), grey(255));

  map.SetValue(11, 8, 40);
  map.SetValue(11, 3, 50);
  map.SetValue(4, 8, 60);
  map.SaveRectToBitmap(4, 100, 100, 3, picture);  // columns 4.. and rows 3.. up to the edges
  viewer.Invalidate();
  shown = Shown(viewer);
  EXPECT_EQ(At(shown, 23, 17), grey(40));
  EXPECT_EQ(At(shown, 22, 16), grey(40));
  EXPECT_EQ(At(shown, 23, 6), grey(50));
  EXPECT_EQ(At(shown, 8, 17), grey(60));
  EXPECT_EQ(At(shown, 21, 17), grey(108));
}

}  // namespace
