#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "viewers/HeightMapOverview.h"
#include "ShownView.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kRed = 0xFF0000;

using TView = TShownView<THeightMapOverview>;

struct TClampCase {
  const char* Name;
  bool Snap;
  TAreaRect In, Out;
};

// A 300 x 200 map: no multiple of 64 wide or high.
const TClampCase kClamps[] = {
    {"snap: remainder 36 of 64 is more than half, up to 128", true, {100, 0, 164, 64}, {128, 0, 192, 64}},
    {"snap: remainder 32 is exactly half, down to 64", true, {96, 0, 160, 64}, {64, 0, 128, 64}},
    {"snap: remainder 31 down to 0", true, {31, 0, 95, 64}, {0, 0, 64, 64}},
    {"snap: on the grid stays", true, {64, 128, 128, 192}, {64, 128, 128, 192}},
    {"snap: rows use the width as their step too", true, {0, 100, 64, 132}, {0, 128, 64, 160}},
    {"snap: touching the right edge stays there", true, {236, 0, 300, 64}, {236, 0, 300, 64}},
    {"snap: touching the bottom edge stays there", true, {0, 136, 64, 200}, {0, 136, 64, 200}},
    {"snap: pushed past the right edge, then back inside", true, {250, 0, 314, 64}, {236, 0, 300, 64}},
    {"snap: a negative left snaps by its negative remainder", true, {-10, -40, 54, 24}, {0, 0, 64, 64}},
    {"snap: no width, no grid: only kept inside", true, {310, 50, 310, 80}, {300, 50, 300, 80}},
    {"no snap: stays where it is", false, {100, 37, 164, 101}, {100, 37, 164, 101}},
    {"no snap: past the right and bottom edges", false, {280, 190, 344, 254}, {236, 136, 300, 200}},
    {"no snap: past the left and top edges", false, {-30, -5, 34, 59}, {0, 0, 64, 64}},
    {"larger than the map: ends past the left and top edges", true, {0, 0, 512, 512}, {-212, -312, 300, 200}},
};

TEST(HeightMapOverview, ClampSnapsToTheWidthGridAndKeepsTheRectangleOnTheMap) {
  TView v(300, 200, 150, 100);
  for (const TClampCase& c : kClamps) {
    SCOPED_TRACE(c.Name);
    v.View->SetSnap(c.Snap);
    TAreaRect r = c.In;
    v.View->ClampViewRect(r);
    EXPECT_EQ(r, c.Out);
    // Setting the rectangle clamps it the same way.
    v.View->SetViewRect(c.In);
    EXPECT_EQ(v.View->GetViewRect(), c.Out);
  }
}

TEST(HeightMapOverview, WithoutARectangleOrAPictureNothingIsClamped) {
  TView v(300, 200, 150, 100);
  v.View->SetSnap(true);
  TAreaRect unset = TAreaRect(100, 0, 164, 64);
  unset.Set = false;
  TAreaRect r = unset;
  v.View->ClampViewRect(r);
  EXPECT_EQ(r, unset);
  v.View->SetViewRect(unset);
  EXPECT_FALSE(v.View->GetViewRect().Set);
  EXPECT_FALSE(v.View->CentreViewRectAt(50, 50));
  v.View->SetViewRectSize(128);
  EXPECT_FALSE(v.View->GetViewRect().Set);

  TView bare(300, 200, 150, 100, /*withPicture=*/false);
  bare.View->SetSnap(true);
  bare.View->SetViewRect(TAreaRect(-100, 0, -36, 64));
  EXPECT_EQ(bare.View->GetViewRect(), TAreaRect(-100, 0, -36, 64));
  EXPECT_FALSE(bare.View->CentreViewRectAt(50, 50));
  EXPECT_EQ(bare.View->GetViewRect(), TAreaRect(-100, 0, -36, 64));
}

TEST(HeightMapOverview, SizeChangesKeepTheCentre) {
  struct TCase {
    const char* Name;
    bool Snap;
    TAreaRect In;
    int32_t Side;
    TAreaRect Out;
  } const cases[] = {
      {"grows about the centre", false, {100, 100, 164, 164}, 128, {68, 68, 196, 196}},
      {"shrinks about the centre", false, {100, 100, 164, 164}, 32, {116, 116, 148, 148}},
      {"the centre is truncated", false, {101, 60, 164, 131}, 64, {100, 63, 164, 127}},
      {"an odd side puts the extra pixel right and below", false, {100, 100, 164, 164}, 33, {116, 116, 149, 149}},
      {"grown past the corner: shifted back on", false, {0, 0, 64, 64}, 128, {0, 0, 128, 128}},
      {"snapped after the change: half way goes down", true, {64, 64, 128, 128}, 32, {64, 64, 96, 96}},
  };
  TView v(300, 200, 150, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.View->SetSnap(false);
    v.View->SetViewRect(c.In);
    v.View->SetSnap(c.Snap);
    v.View->SetViewRectSize(c.Side);
    EXPECT_EQ(v.View->GetViewRect(), c.Out);
  }
}

TEST(HeightMapOverview, CentringOnAClientPointMovesOnlyWithinTheMap) {
  struct TCase {
    const char* Name;
    bool Snap;
    TAreaRect Start;
    double X, Y;  // client point; the 300 x 200 map fills the 150 x 100 client at half scale
    bool Moved;
    TAreaRect Out;
  } const cases[] = {
      {"centred on the point", false, {0, 0, 64, 64}, 50, 50, true, {68, 68, 132, 132}},
      {"the bitmap point is truncated", false, {0, 0, 64, 64}, 50.7, 30.2, true, {69, 28, 133, 92}},
      {"snapped to the grid", true, {0, 0, 64, 64}, 50, 50, true, {64, 64, 128, 128}},
      {"dragged past the right edge: kept at the edge", false, {0, 0, 64, 64}, 149, 10, true, {236, 0, 300, 64}},
      {"a point off the map never takes it off", false, {100, 100, 164, 164}, -20, 130, true, {0, 136, 64, 200}},
      {"higher than the map: refused", false, {0, 0, 64, 256}, 70, 50, false, {0, -56, 64, 200}},
  };
  TView v(300, 200, 150, 100);
  ASSERT_EQ(v.View->GetScale(), 0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.View->SetSnap(false);
    v.View->SetViewRect(c.Start);
    v.View->SetSnap(c.Snap);
    const TAreaRect before = v.View->GetViewRect();
    EXPECT_EQ(v.View->CentreViewRectAt(c.X, c.Y), c.Moved);
    EXPECT_EQ(v.View->GetViewRect(), c.Moved ? c.Out : before);
    EXPECT_EQ(before == c.Out, !c.Moved);
  }
}

// The pixels of the rectangle outline drawn through the client corners a and b.
std::map<std::pair<int, int>, uint32_t> Outline(QPoint a, QPoint b, uint32_t colour, int width, int height) {
  std::map<std::pair<int, int>, uint32_t> out;
  for (auto [x, y] : RectangleOutline(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                                      std::max(a.y(), b.y())))
    if (x >= 0 && y >= 0 && x < width && y < height) out[{x, y}] = colour;
  return out;
}

TEST(HeightMapOverview, RedRectangleUnderTheYellowFrameOneRowAboveTheMap) {
  struct TCase {
    const char* Name;
    TAreaRect Rect;
    QPoint RectA, RectB;  // client corners of the rectangle
  } const cases[] = {
      {"no rectangle: the frame alone", {}, {}, {}},
      {"inside the map", {8, 4, 16, 12}, {20, 20}, {40, 40}},
      {"on the map's left edge: the frame covers that side", {0, 2, 6, 10}, {0, 15}, {15, 35}},
      {"the whole map: bottom and right sides under the frame", {0, 0, 32, 16}, {0, 10}, {80, 50}},
  };
  // 32 x 16 map in 80 x 60: scale 2.5, the map in rows 10 to 49, its frame from row 7 (one map row
  // above) to row 50; the right line at x = 80 falls just off the client.
  TView v(32, 16, 80, 60);
  ASSERT_EQ(v.View->GetScale(), 2.5);
  const QImage plain = PlainImage(v);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.View->SetViewRect(c.Rect);
    auto expected = c.Rect.Set ? Outline(c.RectA, c.RectB, kRed, 80, 60) : decltype(Outline({}, {}, 0, 0, 0)){};
    for (const auto& [p, colour] : Outline({0, 7}, {80, 50}, kYellow, 80, 60)) expected[p] = colour;
    const QImage shown = Shown(*v.View);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const auto it = expected.find({x, y});
        EXPECT_EQ(At(shown, x, y), it != expected.end() ? it->second : At(plain, x, y)) << x << "," << y;
      }
  }
}

TEST(HeightMapOverview, ResizingFitsAndCentresTheMap) {
  struct TCase {
    int Width, Height;
    double Scale, OffsetX, OffsetY;
  } const cases[] = {
      {80, 60, 2.5, 0, -10},   // wide client: fills the width, centred vertically
      {64, 100, 2, 0, -34},    // tall client
      {200, 32, 2, -68, 0},    // flat client: fills the height, centred horizontally
      {32, 16, 1, 0, 0},       // exactly the map's size
  };
  TView v(32, 16, 50, 50);
  v.View->SetViewRect(TAreaRect(4, 4, 12, 12));
  for (const auto& c : cases) {
    v.View->resize(c.Width, c.Height);
    EXPECT_EQ(v.View->GetScale(), c.Scale) << c.Width << "x" << c.Height;
    double x = 0, y = 0;
    v.View->GetOffset(x, y);
    EXPECT_EQ(x, c.OffsetX) << c.Width << "x" << c.Height;
    EXPECT_EQ(y, c.OffsetY) << c.Width << "x" << c.Height;
    // The rectangle is in map pixels: it does not change with the view.
    EXPECT_EQ(v.View->GetViewRect(), TAreaRect(4, 4, 12, 12));
  }
}

}  // namespace
