#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/SelectionMask.h"

namespace {
// The mask as rows of '#' (selected) and '.'.
std::vector<std::string> Picture(const TSelectionMask& m) {
  std::vector<std::string> rows;
  for (int y = 0; y < m.GetHeight(); ++y) {
    std::string r;
    for (int x = 0; x < m.GetWidth(); ++x) r += m.IsSelected(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TSelectionMask FromPicture(const std::vector<std::string>& rows) {
  TSelectionMask m(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[0].size()); ++x)
      if (rows[y][x] == '#') m.SelectCell(x, y);
  return m;
}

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
