#include <gtest/gtest.h>

#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/heightmap/SelectionMask.h"
#include "viewers/GUICursor.h"
#include "tools/HeightMapViewer.h"
#include "viewers/PixelCanvas.h"
#include "ShownView.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

using TView = TShownView<THeightMapViewer>;
using TPixelColours = std::map<std::pair<int, int>, uint32_t>;

void SetView(THeightMapViewer& view, double scale, double offsetX, double offsetY) {
  view.SetScale(scale, false);
  view.SetOffset(offsetX, offsetY);
}

// The ants as they must look: every path walked edge by edge from its start (each edge's end left
// out), the pixels counted along the path from 0; the dash is "5 black, 3 white", moved back two
// pixels per tick. Later pixels win where paths meet. Only pixels on the client are kept.
TPixelColours ExpectedAnts(const THeightMapViewer& view, int ticks) {
  TPixelColours out;
  const TBitmapBoundaryList& outline = view.GetOutline();
  for (int32_t p = 0; p < outline.Count(); ++p) {
    int n = 0;
    const TBitmapBoundaryPath& path = *outline.Paths(p);
    for (int32_t e = 0; e < path.Count(); ++e) {
      const TBitmapBoundaryEdge& edge = *path.Edges(e);
      const QPoint a = view.BitmapToScreen(TVector2d(float(edge.x1), float(edge.y1)));
      const QPoint b = view.BitmapToScreen(TVector2d(float(edge.x2), float(edge.y2)));
      EXPECT_TRUE(a.x() == b.x() || a.y() == b.y());
      const int dx = b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0, dy = b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0;
      const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
      for (int i = 0; i < steps; ++i, ++n) {
        const int x = a.x() + dx * i, y = a.y() + dy * i;
        if (x < 0 || y < 0 || x >= view.width() || y >= view.height()) continue;
        const int phase = ((n - 2 * ticks) % 8 + 8) % 8;
        out[{x, y}] = phase < 5 ? kBlack : kWhite;
      }
    }
  }
  return out;
}

// The shown picture is `base` with exactly the given pixels changed to the given colours.
void ExpectOverlay(const QImage& shown, const QImage& base, const TPixelColours& overlay) {
  ASSERT_EQ(shown.size(), base.size());
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const auto it = overlay.find({x, y});
      EXPECT_EQ(At(shown, x, y), it != overlay.end() ? it->second : At(base, x, y)) << x << "," << y;
    }
}

TPixelColours Coloured(const TPixelSet& pixels, uint32_t colour, int width, int height) {
  TPixelColours out;
  for (auto [x, y] : pixels)
    if (x >= 0 && y >= 0 && x < width && y < height) out[{x, y}] = colour;
  return out;
}

TSelectionMask MaskOf(int w, int h, const std::vector<TAreaRect>& rects) {
  TSelectionMask mask(w, h);
  for (const TAreaRect& r : rects) mask.SelectRect(r);
  return mask;
}

// A rubber line from a fixed client point to the position in exclusive-or white, as the line tools
// drag one over the view.
class TRubberLine : public TGUICursor {
public:
  TRubberLine(TBitmapViewer& view, QPoint anchor) : TGUICursor(view.GetCanvas()), FAnchor(anchor) {
    FLastX = anchor.x();
    FLastY = anchor.y();
  }
  void Draw(int32_t x, int32_t y) override {
    if (FCanvas) {
      const TPenMode mode = FCanvas->GetPenMode();
      const uint32_t colour = FCanvas->GetPenColour();
      FCanvas->SetPenMode(TPenMode::pmXor);
      FCanvas->SetPenColour(clWhite);
      FCanvas->MoveTo(FAnchor.x(), FAnchor.y());
      FCanvas->LineTo(x, y);
      FCanvas->SetPenMode(mode);
      FCanvas->SetPenColour(colour);
    }
    FLastX = x;
    FLastY = y;
  }

private:
  QPoint FAnchor;
};

TEST(HeightMapViewer, StartsWithFrameOnlyAndAStoppedTimer) {
  TView v(17, 11, 40, 30);
  EXPECT_TRUE(v.View->GetFrameShown());
  EXPECT_FALSE(v.View->GetMarkerShown());
  EXPECT_EQ(v.View->GetMarkerPosition(), TVector2d(0, 0));
  EXPECT_EQ(v.View->GetMarkerDirection(), TVector2d(0, 0));
  EXPECT_EQ(v.View->GetOutline().Count(), 0);
  EXPECT_EQ(v.View->GetStartPattern(), 128);
  ASSERT_NE(v.View->GetAntsTimer(), nullptr);
  EXPECT_EQ(v.View->GetAntsTimer()->parent(), v.View.get());
  EXPECT_EQ(v.View->GetAntsTimer()->interval(), 100);
  EXPECT_FALSE(v.View->GetAntsTimer()->isSingleShot());
  EXPECT_FALSE(v.View->AntsRunning());
}

struct TFrameCase {
  const char* Name;
  double Scale, OffsetX, OffsetY;
  int X0, Y0, X1, Y1;  // the frame's corners on the client
};

// 17 x 11 picture in a 40 x 30 client; the top line is one picture row above the first row.
const TFrameCase kFrames[] = {
    {"one to one at the origin: the top line is off the client", 1, 0, 0, 0, -1, 17, 11},
    {"moved right and down", 1, -5, -4, 5, 3, 22, 15},
    {"doubled: the top line two pixels above the first row", 2, -4, -6, 4, 4, 38, 28},
    {"halved", 0.5, -10, -10, 10, 9, 18, 15},
    {"panned: only the right and bottom lines show", 2, 10, 8, -10, -10, 24, 14},
};

TEST(HeightMapViewer, YellowFrameRunsAroundTheMapFromTheRowAboveIt) {
  TView v(17, 11, 40, 30);
  for (const TFrameCase& c : kFrames) {
    SCOPED_TRACE(c.Name);
    SetView(*v.View, c.Scale, c.OffsetX, c.OffsetY);
    v.View->SetFrameShown(true);
    const QImage framed = Shown(*v.View);
    v.View->SetFrameShown(false);
    const QImage bare = Shown(*v.View);
    // Without frame, marker or selection the view shows the picture as the plain viewer does.
    EXPECT_TRUE(Differences(bare, PlainImage(v)).empty());
    ExpectOverlay(framed, bare, Coloured(RectangleOutline(c.X0, c.Y0, c.X1, c.Y1), kYellow, 40, 30));
  }
}

// A few cells drawn anew under the frame's left line, the marker with its line and the brush
// circle: the view's pixels over them painted again show exactly what painting the whole view
// shows, and only they are painted.
TEST(HeightMapViewer, APartPaintedAgainShowsWhatTheWholeShows) {
  TView v(17, 11, 40, 30);
  SetView(*v.View, 2, -4, -6);  // the picture's cell (u, v) at the client's (2u + 4, 2v + 6)
  v.View->SetMarker(TVector2d(3, 3), TVector2d(1, 0.5f));
  v.View->SetMarkerShown(true);
  TCircleCursor circle(v.View->GetCanvas());
  circle.SetRadius(3);
  v.View->SetGUICursor(&circle);
  const QImage before = Shown(*v.View);
  circle.MoveTo(12, 12);
  Shown(*v.View);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) std::memset(v.Picture.ScanLine(y) + x * 4, 0x30 + x + 7 * y, 4);
  v.View->InvalidateBitmapRect(0, 0, 6, 5);
  EXPECT_EQ(v.View->MarkedRect(), QRect(3, 5, 14, 12));
  const QImage part = Shown(*v.View);
  EXPECT_EQ(At(part, 6, 8), 0x383838u);  // cell (1, 1), away from every overlay
  EXPECT_EQ(At(part, 4, 10), kYellow);   // the frame's left line
  EXPECT_EQ(At(part, 10, 12), kRed);     // the marker
  v.View->Invalidate();
  const QImage whole = Shown(*v.View);
  EXPECT_TRUE(Differences(part, whole).empty());
  EXPECT_FALSE(Differences(part, before).empty());
}

TEST(HeightMapViewer, MarkerOffsetIsLengthTimesDirectionTruncatedTowardZero) {
  struct TCase {
    float Dx, Dy;
    double Length;
    QPoint Offset;
  } const cases[] = {
      {0, 0, 20, {0, 0}},      {1, 0, 20, {20, 0}},         {0.5f, 0.25f, 20, {10, 5}},
      {0.7f, -0.7f, 20, {13, -13}},  // 0.7f is a little below 0.7: 13.99... truncates to 13
      {-0.06f, 0.04f, 20, {-1, 0}},  {0.3f, 0.6f, 0, {0, 0}}, {1e30f, -1e30f, 20, {INT32_MAX, INT32_MIN}},
  };
  TView v(17, 11, 40, 30);
  for (const TCase& c : cases) {
    v.View->SetMarker(TVector2d(3, 4), TVector2d(c.Dx, c.Dy));
    EXPECT_EQ(v.View->GetMarkerOffset(c.Length), c.Offset) << c.Dx << "," << c.Dy;
  }
}

TEST(HeightMapViewer, RedMarkerIsASixPixelSquareWithATwentyPixelLine) {
  struct TCase {
    const char* Name;
    double Scale;
    TVector2d Position, Direction;
    QPoint Centre;
    TPixelSet Line;  // the line's pixels outside the square
  };
  const auto row = [](int y, int x0, int x1) {  // x0..x1 inclusive
    TPixelSet s;
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) s.insert({x, y});
    return s;
  };
  const auto column = [](int x, int y0, int y1) {
    TPixelSet s;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) s.insert({x, y});
    return s;
  };
  const std::vector<TCase> cases = {
      {"no direction: the square alone", 1, {20.5f, 15}, {0, 0}, {20, 15}, {}},
      {"to the right: 20 pixels, the end left out", 1, {20.5f, 15}, {1, 0}, {20, 15}, row(15, 23, 39)},
      {"upwards by half: 10 pixels", 1, {20, 15}, {0, -0.5f}, {20, 15}, column(20, 11, 6)},
      {"to the left", 1, {30, 10}, {-1, 0}, {30, 10}, row(10, 26, 11)},
      {"zoomed in: square and line keep their size", 4, {5, 4}, {0, 1}, {20, 16}, column(20, 19, 35)},
      {"at the edge: clipped", 1, {1, 1}, {-1, -1}, {1, 1}, {}},
  };
  TView v(60, 40, 60, 40);
  v.View->SetFrameShown(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetView(*v.View, c.Scale, 0, 0);
    v.View->SetMarker(c.Position, c.Direction);
    v.View->SetMarkerShown(false);
    const QImage bare = Shown(*v.View);
    v.View->SetMarkerShown(true);
    TPixelSet red = c.Line;
    for (int y = c.Centre.y() - 3; y < c.Centre.y() + 3; ++y)
      for (int x = c.Centre.x() - 3; x < c.Centre.x() + 3; ++x) red.insert({x, y});
    ExpectOverlay(Shown(*v.View), bare, Coloured(red, kRed, 60, 40));
  }
}

TEST(HeightMapViewer, WithoutAPictureNothingIsDrawn) {
  TView v(17, 11, 40, 30, /*withPicture=*/false);
  v.View->SetMarker(TVector2d(5, 5), TVector2d(1, 0));
  v.View->SetMarkerShown(true);
  const TSelectionMask mask = MaskOf(17, 11, {TAreaRect(2, 2, 9, 7)});
  v.View->SetSelection(&mask);
  v.View->GetAntsTimer()->stop();
  QImage black(40, 30, QImage::Format_RGB32);
  black.fill(0u);
  EXPECT_TRUE(Differences(Shown(*v.View), black).empty());
  v.View->AntsTick();
  EXPECT_TRUE(Differences(v.View->GetScreenImage(), black).empty());
}

struct TAntsCase {
  const char* Name;
  int Width, Height;  // picture
  std::vector<TAreaRect> Selected;
  TAreaRect Deselected;
  double Scale, OffsetX, OffsetY;
  int Paths;
};

// 40 x 30 client.
const TAntsCase kAnts[] = {
    {"one rectangle, one to one", 20, 14, {TAreaRect(2, 3, 6, 6)}, {}, 1, -5, -5, 1},
    {"zoomed in: the dash continues round the corners", 20, 14, {TAreaRect(2, 3, 6, 6)}, {}, 3, 0, 0, 1},
    {"two islands: each path restarts the dash", 20, 14, {TAreaRect(1, 1, 4, 3), TAreaRect(8, 5, 15, 12)}, {}, 2, 0, 0, 2},
    {"a ring: outer boundary and hole", 20, 14, {TAreaRect(2, 2, 12, 10)}, TAreaRect(5, 4, 8, 7), 2, 0, 0, 2},
    {"partly off the client: the dash keeps its place", 60, 40, {TAreaRect(5, 5, 30, 20)}, {}, 2, 40, 30, 1},
    {"the whole map, along the frame", 20, 14, {TAreaRect(0, 0, 20, 14)}, {}, 1.5, -2, -2, 1},
};

TEST(HeightMapViewer, AntsAreFiveBlackThreeWhiteMovingTwoPixelsATick) {
  for (const TAntsCase& c : kAnts) {
    SCOPED_TRACE(c.Name);
    TView v(c.Width, c.Height, 40, 30);
    v.View->SetMarker(TVector2d(3, 3), TVector2d(1, 1));
    v.View->SetMarkerShown(true);
    SetView(*v.View, c.Scale, c.OffsetX, c.OffsetY);
    const QImage unselected = Shown(*v.View);
    TSelectionMask mask = MaskOf(c.Width, c.Height, c.Selected);
    for (int y = c.Deselected.Top; y < c.Deselected.Bottom; ++y)
      for (int x = c.Deselected.Left; x < c.Deselected.Right; ++x) mask.DeselectCell(x, y);
    v.View->SetSelection(&mask);
    EXPECT_TRUE(v.View->AntsRunning());
    v.View->GetAntsTimer()->stop();  // the test drives the ticks
    ASSERT_EQ(v.View->GetOutline().Count(), c.Paths);

    ExpectOverlay(Shown(*v.View), unselected, ExpectedAnts(*v.View, 0));
    const int paints = v.Paints;
    const uint8_t cycle[] = {32, 8, 2, 128, 32};
    for (int tick = 1; tick <= 5; ++tick) {
      v.View->AntsTick();
      EXPECT_EQ(v.View->GetStartPattern(), cycle[tick - 1]);
      ExpectOverlay(v.View->GetScreenImage(), unselected, ExpectedAnts(*v.View, tick));
    }
    // The ticks drew over the screen; the picture was never painted again.
    EXPECT_EQ(v.Paints, paints);
    // A repaint puts the picture back and the ants on it where the last tick left them.
    v.View->Invalidate();
    ExpectOverlay(Shown(*v.View), unselected, ExpectedAnts(*v.View, 5));
  }
}

TEST(HeightMapViewer, FirstPixelsOfAPathFollowTheStartPattern) {
  // One cell at one to one: a 4-pixel path, the start corner first.
  TView v(10, 10, 40, 30);
  SetView(*v.View, 1, -10, -10);
  const TSelectionMask mask = MaskOf(10, 10, {TAreaRect(3, 3, 4, 4)});
  v.View->SetSelection(&mask);
  v.View->GetAntsTimer()->stop();
  const TBitmapBoundaryPath& path = *v.View->GetOutline().Paths(0);
  const QPoint start = v.View->BitmapToScreen(TVector2d(float(path.Edges(0)->x1), float(path.Edges(0)->y1)));
  const QPoint second = v.View->BitmapToScreen(TVector2d(float(path.Edges(0)->x2), float(path.Edges(0)->y2)));
  ASSERT_EQ(std::abs(second.x() - start.x()) + std::abs(second.y() - start.y()), 1);
  // Start pattern 128: the first pixel is black.
  EXPECT_EQ(At(Shown(*v.View), start.x(), start.y()), kBlack);
  // Start pattern 32: the first two are white.
  v.View->AntsTick();
  ASSERT_EQ(v.View->GetStartPattern(), 32);
  const QImage shown = v.View->GetScreenImage();
  EXPECT_EQ(At(shown, start.x(), start.y()), kWhite);
  EXPECT_EQ(At(shown, second.x(), second.y()), kWhite);
}

TEST(HeightMapViewer, ZoomAndPanReuseTheTracedOutline) {
  TView v(20, 14, 40, 30);
  const TSelectionMask mask = MaskOf(20, 14, {TAreaRect(2, 3, 9, 8)});
  v.View->SetSelection(&mask);
  v.View->GetAntsTimer()->stop();
  const TBitmapBoundaryPath* traced = v.View->GetOutline().Paths(0);
  v.View->AntsTick();
  SetView(*v.View, 3, 2, 4);
  EXPECT_EQ(v.View->GetOutline().Paths(0), traced);
  v.View->SetSelection(nullptr);
  const QImage unselected = Shown(*v.View);
  v.View->SetSelection(&mask);
  v.View->GetAntsTimer()->stop();
  // A new selection starts at the pattern the ticks reached.
  EXPECT_EQ(v.View->GetStartPattern(), 32);
  ExpectOverlay(Shown(*v.View), unselected, ExpectedAnts(*v.View, 1));
}

TEST(HeightMapViewer, ClearingOrEmptyingTheSelectionLeavesNoAnts) {
  TView v(20, 14, 40, 30);
  SetView(*v.View, 2, 0, 0);
  const QImage unselected = Shown(*v.View);
  const TSelectionMask mask = MaskOf(20, 14, {TAreaRect(2, 3, 9, 8)});

  // None: the timer stops, the outline goes, a tick and a repaint draw nothing.
  v.View->SetSelection(&mask);
  EXPECT_TRUE(v.View->AntsRunning());
  v.View->SetSelection(nullptr);
  EXPECT_FALSE(v.View->AntsRunning());
  EXPECT_EQ(v.View->GetOutline().Count(), 0);
  EXPECT_TRUE(Differences(Shown(*v.View), unselected).empty());
  v.View->AntsTick();
  EXPECT_TRUE(Differences(v.View->GetScreenImage(), unselected).empty());

  // A mask with no selected cell: the timer runs, but there is nothing to draw.
  const TSelectionMask empty(20, 14);
  v.View->SetSelection(&empty);
  EXPECT_TRUE(v.View->AntsRunning());
  v.View->GetAntsTimer()->stop();
  EXPECT_EQ(v.View->GetOutline().Count(), 0);
  EXPECT_TRUE(Differences(Shown(*v.View), unselected).empty());
  v.View->AntsTick();
  EXPECT_TRUE(Differences(v.View->GetScreenImage(), unselected).empty());
}

TEST(HeightMapViewer, TheTimerTicksTheAnts) {
  TView v(20, 14, 40, 30);
  const TSelectionMask mask = MaskOf(20, 14, {TAreaRect(2, 3, 9, 8)});
  v.View->SetSelection(&mask);
  v.View->GetAntsTimer()->stop();
  ASSERT_TRUE(QMetaObject::invokeMethod(v.View->GetAntsTimer(), "timeout", Qt::DirectConnection));
  EXPECT_EQ(v.View->GetStartPattern(), 32);
}

TEST(HeightMapViewer, DraggedRubberLineLeavesNoPixelBehind) {
  for (bool ants : {false, true}) {
    SCOPED_TRACE(ants ? "over marching ants" : "over frame and marker");
    TView v(20, 14, 60, 40);
    SetView(*v.View, 2, -5, -4);
    v.View->SetMarker(TVector2d(8, 6), TVector2d(1, 0.5f));
    v.View->SetMarkerShown(true);
    const TSelectionMask mask = MaskOf(20, 14, {TAreaRect(3, 2, 12, 10)});
    if (ants) {
      v.View->SetSelection(&mask);
      v.View->GetAntsTimer()->stop();
    }
    const QImage before = Shown(*v.View);
    TRubberLine line(*v.View, QPoint(12, 10));
    v.View->SetGUICursor(&line);
    int step = 0;
    for (QPoint p : {QPoint(50, 35), QPoint(2, 38), QPoint(58, 1), QPoint(30, 20), QPoint(0, 0), QPoint(45, 12)}) {
      line.MoveTo(p.x(), p.y());
      if (!ants) {
        const QImage shown = v.View->GetScreenImage();
        ExpectInverted(shown, before, Differences(shown, before));
      }
      if (ants) v.View->AntsTick();
      if (++step == 3) {  // a repaint mid-drag
        v.View->Invalidate();
        (void)Shown(*v.View);
      }
    }
    line.Erase();
    // The ants redraw their pixels on every tick: one more tick heals any pixel where the line
    // crossed them while they moved.
    if (ants) v.View->AntsTick();
    const QImage after = v.View->GetScreenImage();
    v.View->SetGUICursor(nullptr);
    EXPECT_TRUE(Differences(after, Shown(*v.View)).empty());
    if (!ants) {
      EXPECT_TRUE(Differences(after, before).empty());
    }
  }
}

}  // namespace
