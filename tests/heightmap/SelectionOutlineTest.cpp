#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Random.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tests/heightmap/EdgeByEdgeOutline.h"
#include "tests/heightmap/MaskPicture.h"

namespace {

std::string Point(int32_t x, int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// A path as its start followed by the end point of every edge, then "O" (outer) or "H" (hole),
// and "open" when it is not closed.
std::string Describe(const TBitmapBoundaryPath& p) {
  std::string s = Point(p.GetStart().x, p.GetStart().y);
  for (int32_t i = 0; i < p.Count(); ++i) s += ">" + Point(p.Edges(i)->x2, p.Edges(i)->y2);
  s += p.IsOuter() ? " O" : " H";
  if (!p.IsClosed()) s += " open";
  return s;
}

std::vector<std::string> Describe(const TBitmapBoundaryList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(Describe(*list.Paths(i)));
  return out;
}

// The outline as every edge offered to the list one by one, in the tracing order: the reference
// the tracer must agree with path for path and edge for edge.
std::vector<std::string> ReferenceOutline(const TSelectionMask& m) {
  TBitmapBoundaryList list;
  AddOutlineEdgeByEdge(m, list);
  return Describe(list);
}

// Every path is closed and continuous, made of horizontal and vertical edges, and the unit steps
// of all paths are exactly the mask's boundary, each once, with the selected cell on its left.
void ExpectSoundOutline(const TSelectionMask& m, const TBitmapBoundaryList& list) {
  using TStep = std::tuple<int, int, int, int>;
  std::map<TStep, int> steps;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TBitmapBoundaryPath& p = *list.Paths(i);
    EXPECT_TRUE(p.IsClosed()) << Describe(p);
    TBoundaryPoint at = p.GetStart();
    for (int32_t k = 0; k < p.Count(); ++k) {
      const TBitmapBoundaryEdge& e = *p.Edges(k);
      ASSERT_EQ(TBoundaryPoint({e.x1, e.y1}), at) << Describe(p);
      ASSERT_TRUE((e.x1 == e.x2) != (e.y1 == e.y2)) << Describe(p);
      const int dx = (e.x2 > e.x1) - (e.x2 < e.x1), dy = (e.y2 > e.y1) - (e.y2 < e.y1);
      for (int x = e.x1, y = e.y1; x != e.x2 || y != e.y2; x += dx, y += dy) ++steps[{x, y, dx, dy}];
      at = {e.x2, e.y2};
    }
    EXPECT_EQ(at, p.GetEnd());
  }
  std::map<TStep, int> expected;
  for (int y = 0; y < m.GetHeight(); ++y)
    for (int x = 0; x < m.GetWidth(); ++x) {
      if (!m.IsSelected(x, y)) continue;
      if (!m.IsSelected(x, y - 1)) ++expected[{x + 1, y, -1, 0}];
      if (!m.IsSelected(x, y + 1)) ++expected[{x, y + 1, 1, 0}];
      if (!m.IsSelected(x - 1, y)) ++expected[{x, y, 0, 1}];
      if (!m.IsSelected(x + 1, y)) ++expected[{x + 1, y + 1, 0, -1}];
    }
  EXPECT_EQ(steps, expected);
}

TSelectionMask RoundTrip(const TSelectionMask& m, const TBitmapBoundaryList& list) {
  TSelectionMask back(m.GetWidth(), m.GetHeight());
  back.Invert();  // FillFromOutline starts by clearing
  back.FillFromOutline(list);
  return back;
}

struct TTraceCase {
  const char* Name;
  TMaskPicture Mask;
  std::vector<std::string> Paths;
};

const TTraceCase TraceCases[] = {
    {"single cell (3, 5)",
     {"......", "......", "......", "......", "......", "...#..", "......"},
     {"(4,5)>(3,5)>(3,6)>(4,6)>(4,5) O"}},
    {"row x 2..6 on row 0", {"..#####..", ".........", "........."}, {"(7,0)>(2,0)>(2,1)>(7,1)>(7,0) O"}},
    {"L", {"#..", "##.", "..."}, {"(2,1)>(1,1)>(1,0)>(0,0)>(0,2)>(2,2)>(2,1) O"}},
    {"ring with a hole",
     {".....", ".###.", ".#.#.", ".###.", "....."},
     {"(4,3)>(4,1)>(1,1)>(1,4)>(4,4)>(4,3) O", "(2,3)>(2,2)>(3,2)>(3,3)>(2,3) H"}},
    {"two islands",
     {"##...", "##..#", "....#", "....."},
     {"(2,1)>(2,0)>(0,0)>(0,2)>(2,2)>(2,1) O", "(5,2)>(5,1)>(4,1)>(4,3)>(5,3)>(5,2) O"}},
    {"corner touch, falling",
     {"#..", ".#.", "..#"},
     {"(1,0)>(0,0)>(0,1)>(1,1)>(1,0) O", "(2,1)>(1,1)>(1,2)>(2,2)>(2,1) O", "(3,2)>(2,2)>(2,3)>(3,3)>(3,2) O"}},
    {"corner touch, rising",
     {"..#", ".#.", "#.."},
     {"(3,0)>(2,0)>(2,1)>(3,1)>(3,0) O", "(2,1)>(1,1)>(1,2)>(2,2)>(2,1) O", "(1,2)>(0,2)>(0,3)>(1,3)>(1,2) O"}},
    // Cells on every edge of the map: edges along the border are traced like any other.
    {"whole map", {"##", "##"}, {"(2,1)>(2,0)>(0,0)>(0,2)>(2,2)>(2,1) O"}},
    {"column on the right edge", {"..#", "..#", "..."}, {"(3,1)>(3,0)>(2,0)>(2,2)>(3,2)>(3,1) O"}},
    {"ring around an island",
     {"#####", "#...#", "#.#.#", "#...#", "#####"},
     {"(5,4)>(5,0)>(0,0)>(0,5)>(5,5)>(5,4) O", "(3,4)>(1,4)>(1,1)>(4,1)>(4,4)>(3,4) H",
      "(3,2)>(2,2)>(2,3)>(3,3)>(3,2) O"}},
};

}  // namespace

TEST(SelectionOutline, TracesTinyMasksExactly) {
  for (const TTraceCase& c : TraceCases) {
    SCOPED_TRACE(c.Name);
    const TSelectionMask mask = FromPicture(c.Mask);
    TBitmapBoundaryList list;
    mask.TraceOutline(list);
    EXPECT_EQ(Describe(list), c.Paths);
    EXPECT_EQ(Describe(list), ReferenceOutline(mask));
    ExpectSoundOutline(mask, list);
    EXPECT_EQ(Picture(RoundTrip(mask, list)), c.Mask);
  }
}

// Noisy masks (many corner touches, holes and islands) against the edge-by-edge reference, with
// the round trip.
TEST(SelectionOutline, AgreesWithEdgeByEdgeTracingOnNoisyMasks) {
  TRandom random(7);
  const struct {
    int W, H, Percent;
  } sizes[] = {{1, 1, 50}, {7, 5, 50}, {13, 9, 30}, {16, 16, 50}, {23, 17, 70}, {40, 3, 50}, {3, 40, 50}};
  for (const auto& size : sizes)
    for (int round = 0; round < 40; ++round) {
      TSelectionMask mask(size.W, size.H);
      for (int y = 0; y < size.H; ++y)
        for (int x = 0; x < size.W; ++x)
          if (random.Next() % 100 < size.Percent) mask.SelectCell(x, y);
      SCOPED_TRACE(::testing::PrintToString(Picture(mask)));
      TBitmapBoundaryList list;
      mask.TraceOutline(list);
      ASSERT_EQ(Describe(list), ReferenceOutline(mask));
      ExpectSoundOutline(mask, list);
      ASSERT_EQ(Picture(RoundTrip(mask, list)), Picture(mask));
    }
}

TEST(SelectionOutline, EmptyMasksAddNoPath) {
  for (const TSelectionMask& mask : {TSelectionMask(6, 4), TSelectionMask(0, 5), TSelectionMask()}) {
    TBitmapBoundaryList list;
    mask.TraceOutline(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.GetBounds().Set);
    TSelectionMask back(mask);
    back.Invert();
    back.FillFromOutline(list);
    EXPECT_TRUE(back.IsEmpty());
  }
}

TEST(SelectionOutline, PathMergesAttachesAndJoins) {
  // Edges along one line merge into one, at either end.
  TBitmapBoundaryPath top(new TBitmapBoundaryEdge{3, 0, 2, 0});
  top.PrependEdge(new TBitmapBoundaryEdge{4, 0, 3, 0});
  EXPECT_EQ(Describe(top), "(4,0)>(2,0) H open");
  TBitmapBoundaryPath left(new TBitmapBoundaryEdge{2, 0, 2, 1});
  left.AppendEdge(new TBitmapBoundaryEdge{2, 1, 2, 2});
  EXPECT_EQ(Describe(left), "(2,0)>(2,2) H open");
  TBitmapBoundaryPath right(new TBitmapBoundaryEdge{4, 1, 4, 0});
  right.PrependEdge(new TBitmapBoundaryEdge{4, 2, 4, 1});
  EXPECT_EQ(Describe(right), "(4,2)>(4,0) H open");

  // An edge that touches neither end is not taken.
  auto stray = std::make_unique<TBitmapBoundaryEdge>(TBitmapBoundaryEdge{7, 7, 8, 7});
  EXPECT_FALSE(left.AttachEdge(stray.get()));
  EXPECT_EQ(Describe(left), "(2,0)>(2,2) H open");

  // The top ends where the left side starts: prepended, the top's last edge first.
  right.AppendEdge(new TBitmapBoundaryEdge{4, 0, 2, 0});
  EXPECT_EQ(Describe(right), "(4,2)>(4,0)>(2,0) H open");
  EXPECT_TRUE(left.JoinPath(right));
  EXPECT_EQ(right.Count(), 0);
  EXPECT_EQ(Describe(left), "(4,2)>(4,0)>(2,0)>(2,2) H open");
  EXPECT_TRUE(left.AttachEdge(new TBitmapBoundaryEdge{2, 2, 4, 2}));
  EXPECT_TRUE(left.IsClosed());
  left.UpdateOrientation();
  EXPECT_EQ(Describe(left), "(4,2)>(4,0)>(2,0)>(2,2)>(4,2) O");
  EXPECT_EQ(left.GetBounds(), TAreaRect(2, 0, 4, 2));

  // Appending a path: its first edge merges.
  TBitmapBoundaryPath run(new TBitmapBoundaryEdge{0, 5, 1, 5});
  TBitmapBoundaryPath more(new TBitmapBoundaryEdge{1, 5, 3, 5});
  more.AppendEdge(new TBitmapBoundaryEdge{3, 5, 3, 4});
  EXPECT_TRUE(run.JoinPath(more));
  EXPECT_EQ(Describe(run), "(0,5)>(3,5)>(3,4) H open");

  // Closed paths join nothing, and nothing changes.
  EXPECT_FALSE(left.JoinPath(top));
  EXPECT_FALSE(top.JoinPath(left));
  TBitmapBoundaryList cell;
  FromPicture({"#"}).TraceOutline(cell);
  EXPECT_FALSE(left.JoinPath(*cell.Paths(0)));
  EXPECT_EQ(Describe(left), "(4,2)>(4,0)>(2,0)>(2,2)>(4,2) O");
  EXPECT_EQ(Describe(top), "(4,0)>(2,0) H open");
  EXPECT_EQ(Describe(*cell.Paths(0)), "(1,0)>(0,0)>(0,1)>(1,1)>(1,0) O");

  TPointGroup points;
  left.ToPointGroup(points);
  ASSERT_EQ(points.Count(), 4);
  EXPECT_EQ(*points.Points(0), TVector2d(4, 0));
  EXPECT_EQ(*points.Points(3), TVector2d(4, 2));
}

// A list's edges offered one by one close into paths; open paths are joined when an edge links
// them, first in list order.
TEST(SelectionOutline, ListJoinsOpenPathsWhenAnEdgeLinksThem) {
  TBitmapBoundaryList list;
  list.AddEdge(new TBitmapBoundaryEdge{1, 0, 0, 0});
  list.AddEdge(new TBitmapBoundaryEdge{0, 1, 1, 1});
  ASSERT_EQ(list.Count(), 2);
  list.AddEdge(new TBitmapBoundaryEdge{0, 0, 0, 1});
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(Describe(*list.Paths(0)), "(1,0)>(0,0)>(0,1)>(1,1) H open");
  list.AddEdge(new TBitmapBoundaryEdge{1, 1, 1, 0});
  list.UpdateOrientations();
  EXPECT_EQ(Describe(list), std::vector<std::string>{"(1,0)>(0,0)>(0,1)>(1,1)>(1,0) O"});
  list.DeleteAll();
  EXPECT_EQ(list.Count(), 0);
}

TEST(SelectionOutline, TranslateAndRotate) {
  const TSelectionMask mask = FromPicture({"........", "..#.....", "..###...", "........", "........"});
  TBitmapBoundaryList list;
  mask.TraceOutline(list);
  const std::vector<std::string> traced = Describe(list);
  EXPECT_EQ(list.GetBounds(), TAreaRect(2, 1, 5, 3));

  list.Translate(5, -2);
  EXPECT_EQ(list.GetBounds(), TAreaRect(7, -1, 10, 1));
  EXPECT_EQ(Describe(*list.Paths(0)), "(10,0)>(8,0)>(8,-1)>(7,-1)>(7,1)>(10,1)>(10,0) O");
  list.Translate(-5, 2);
  EXPECT_EQ(Describe(list), traced);

  EXPECT_EQ(list.Rotate(0), TBoundaryPoint({3, 2}));
  EXPECT_EQ(Describe(list), traced);

  // A quarter turn clockwise about (3, 2): (x, y) -> (3 - (y - 2), 2 + (x - 3)). The outer flag
  // stays as traced.
  EXPECT_EQ(list.Rotate(90), TBoundaryPoint({3, 2}));
  EXPECT_EQ(list.GetBounds(), TAreaRect(2, 1, 4, 4));
  TSelectionMask turned(8, 5);
  turned.FillFromOutline(list);
  EXPECT_EQ(Picture(turned), TMaskPicture({"........", "..##....", "..#.....", "..#.....", "........"}));
  EXPECT_TRUE(list.Paths(0)->IsOuter());

  // The turned outline has the same centre, and the turn back restores every point.
  EXPECT_EQ(list.Rotate(-90), TBoundaryPoint({3, 2}));
  EXPECT_EQ(Describe(list), traced);
}

// The mask rebuilt from a moved outline is the mask moved: no cell more, none less, cut where it
// leaves the map.
TEST(SelectionOutline, FillFromMovedOutlineMovesTheCells) {
  const TSelectionMask mask = FromPicture({"......", ".####.", ".#..#.", ".#.##.", ".####.", "......"});
  TBitmapBoundaryList list;
  mask.TraceOutline(list);
  const struct {
    int Dx, Dy;
    TMaskPicture Expected;
  } moves[] = {
      {1, 0, {"......", "..####", "..#..#", "..#.##", "..####", "......"}},
      {-2, 1, {"......", "......", "###...", "..#...", ".##...", "###..."}},
      {0, -3, {".#.##.", ".####.", "......", "......", "......", "......"}},
      {9, 0, {"......", "......", "......", "......", "......", "......"}},
  };
  for (const auto& m : moves) {
    list.Translate(m.Dx, m.Dy);
    TSelectionMask moved(6, 6);
    moved.FillFromOutline(list);
    EXPECT_EQ(Picture(moved), m.Expected) << m.Dx << "," << m.Dy;
    list.Translate(-m.Dx, -m.Dy);
  }
}
