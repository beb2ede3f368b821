#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tests/heightmap/MaskPicture.h"

namespace {
TPointGroup Group(std::initializer_list<TVector2d> points) {
  TPointGroup g;
  for (const TVector2d& p : points) g.Add(new TVector2d(p));
  return g;
}
}  // namespace

TEST(SelectionMask, MaskWithoutCellsDoesNothing) {
  TSelectionMask m(0, 5);
  EXPECT_EQ(m.CellCount(), 0);
  EXPECT_EQ(m.Cells(), nullptr);
  EXPECT_TRUE(m.IsEmpty());
  m.Invert();
  m.Clear();
  m.SelectRect(TAreaRect(0, 0, 5, 5));
  m.SetCell(0, 0, 1);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.IsSelected(0, 0));
  m.Resample(3, 3);
  EXPECT_EQ(m.CellCount(), 9);
  EXPECT_TRUE(m.IsEmpty());
}

TEST(SelectionMask, CellAndSetOperations) {
  TSelectionMask m(4, 3);
  m.Invert();
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"####", "####", "####"}));
  m.Invert();
  EXPECT_TRUE(m.IsEmpty());
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, -1}, {0, 3}}) {
    m.SetCell(x, y, 1);
    EXPECT_FALSE(m.IsSelected(x, y));
  }
  EXPECT_TRUE(m.IsEmpty());

  TSelectionMask other(4, 3);
  other.SetCell(1, 1, 2);
  other.SetCell(2, 1, 1);
  m.SelectCell(0, 0);
  m.Union(other);
  EXPECT_EQ(m.Cells()[4 + 1], 2);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"#...", ".##.", "...."}));
  m.Invert();
  EXPECT_EQ(m.Cells()[4 + 1], 0);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{".###", "#..#", "####"}));
  TSelectionMask sub(4, 3);
  sub.SelectRect(TAreaRect(0, 2, 2, 3));
  m.Subtract(sub);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{".###", "#..#", "..##"}));
  TSelectionMask wrongSize(3, 3);
  wrongSize.Invert();
  m.Union(wrongSize);
  m.Subtract(wrongSize);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{".###", "#..#", "..##"}));

  TSelectionMask copy(m);
  EXPECT_EQ(Picture(copy), Picture(m));
  TSelectionMask assigned;
  assigned = copy;
  EXPECT_EQ(Picture(assigned), Picture(m));
}

TEST(SelectionMask, SelectRectClips) {
  struct Case {
    TAreaRect rect;
    std::vector<std::string> picture;
  } cases[] = {
      {TAreaRect(-5, -5, 3, 2), {"###.......", "###.......", ".........."}},
      {TAreaRect(12, 0, 15, 10), {"..........", "..........", ".........."}},
      {TAreaRect(4, 0, 4, 3), {"..........", "..........", ".........."}},
      {TAreaRect(8, 1, 20, 20), {"..........", "........##", "........##"}},
      {TAreaRect(), {"..........", "..........", ".........."}},
  };
  for (const Case& c : cases) {
    TSelectionMask m(10, 3);
    m.SelectRect(c.rect);
    EXPECT_EQ(Picture(m), c.picture) << c.rect.Left << "," << c.rect.Top;
  }
}

TEST(SelectionMask, Resample) {
  TSelectionMask m = FromPicture({"#.#.", "....", "#..#", ".#.."});
  TSelectionMask same(m);
  same.Resample(4, 4);
  EXPECT_EQ(Picture(same), Picture(m));
  m.Resample(2, 2);
  EXPECT_EQ(m.CellCount(), 4);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"##", "#."}));

  TSelectionMask one(1, 1);
  one.SelectCell(0, 0);
  one.Resample(4, 4);
  EXPECT_EQ(Picture(one), (std::vector<std::string>{"####", "####", "####", "####"}));

  // Enlarging a half-selected row: the blend crosses 0.5 between the cells.
  TSelectionMask half = FromPicture({"#."});
  half.Resample(4, 1);
  EXPECT_EQ(Picture(half), (std::vector<std::string>{"#..."}));
  EXPECT_EQ(half.CellCount(), 4);
}

TEST(SelectionMask, PolygonFill) {
  struct Case {
    std::vector<TVector2d> points;
    std::vector<std::string> picture;
  } cases[] = {
      {{}, {".....", ".....", ".....", "....."}},
      {{{2.5f, 1.7f}}, {".....", "..#..", ".....", "....."}},
      // A rectangle with integer corners covers both borders.
      {{{1, 1}, {3, 1}, {3, 2}, {1, 2}}, {".....", ".###.", ".###.", "....."}},
      // A triangle with a horizontal side.
      {{{0, 3}, {4, 3}, {2, 1}}, {".....", "..#..", ".###.", "#####"}},
      // Parts outside the grid are skipped.
      {{{-3, -3}, {1, -3}, {1, 1}, {-3, 1}}, {"##...", "##...", ".....", "....."}},
      {{{3, 0}, {8, 0}, {8, 9}, {3, 9}}, {"...##", "...##", "...##", "...##"}},
  };
  for (const Case& c : cases) {
    TPointGroup g;
    for (const TVector2d& p : c.points) g.Add(new TVector2d(p));
    TSelectionMask m(5, 4);
    m.Invert();
    m.SelectPolygon(g);
    EXPECT_EQ(Picture(m), c.picture) << c.points.size();
  }
  // Clearing inside an earlier fill leaves a hole of exactly the covered cells.
  TSelectionMask m(5, 4);
  FillMaskPolygon(Group({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), m, true);
  FillMaskPolygon(Group({{1, 1}, {2, 1}, {2, 2}, {1, 2}}), m, false);
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"#####", "#..##", "#..##", "#####"}));
}

TEST(SelectionMask, RectWithAndWithoutClipFlag) {
  TSelectionMask a(6, 3), b(6, 3);
  a.SelectRect(4, -2, 9, 2, false);
  b.SelectRect(4, -2, 9, 2, true);
  EXPECT_EQ(Picture(a), (std::vector<std::string>{"....##", "....##", "......"}));
  EXPECT_EQ(Picture(b), Picture(a));
}

TEST(SelectionMask, ResampleAgreesWithTheSampleRule) {
  // The same blend written out with every sample taken by the continuation rule.
  auto v = [](const TSelectionMask& m, int x, int y) { return m.IsSelected(x, y) ? 1.0f : 0.0f; };
  auto s = [&](const TSelectionMask& m, int x, int y) {
    const int w = m.GetWidth(), h = m.GetHeight();
    const bool ox = x < 0 || x > w - 1, oy = y < 0 || y > h - 1;
    if (!ox && !oy) return v(m, x, y);
    const int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
    const float e = v(m, cx, cy);
    const float ax = e + float(std::abs(x - cx)) * (e - v(m, x < 0 ? 1 : w - 2, cy));
    const float ay = e + float(std::abs(y - cy)) * (e - v(m, cx, y < 0 ? 1 : h - 2));
    return ox && oy ? 0.5f * (ax + ay) : (ox ? ax : ay);
  };
  unsigned seed = 5;
  TSelectionMask m(37, 23);
  for (int i = 0; i < 37 * 23; ++i) {
    seed = seed * 1103515245u + 12345u;
    if ((seed >> 16) % 3 == 0) m.SelectCell(i % 37, i / 37);
  }
  const int sizes[][2] = {{37, 23}, {18, 11}, {80, 61}, {5, 50}, {1, 1}};
  for (const auto& size : sizes) {
    TSelectionMask r(m);
    r.Resample(size[0], size[1]);
    const float rx = float(37.0 / size[0]), ry = float(23.0 / size[1]);
    for (int i = 0; i < size[1]; ++i)
      for (int j = 0; j < size[0]; ++j) {
        const float sx = float(j) * rx, sy = float(i) * ry;
        const int x0 = int(sx), y0 = int(sy);
        const float fx = sx - float(x0), fy = sy - float(y0);
        const float value = (1 - fy) * ((1 - fx) * s(m, x0, y0) + fx * s(m, x0 + 1, y0)) +
                            fy * ((1 - fx) * s(m, x0, y0 + 1) + fx * s(m, x0 + 1, y0 + 1));
        ASSERT_EQ(r.IsSelected(j, i), value > 0.5f) << size[0] << "x" << size[1] << " " << j << "," << i;
      }
  }
}
