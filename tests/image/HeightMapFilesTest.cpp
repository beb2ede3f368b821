#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "support/TestSupport.h"

namespace {

// A W x H int16 map from rows of cells (row 0 first).
void MakeMap(TTileHeightMap& m, const std::vector<std::vector<int>>& rows) {
  m.SetSize(int32_t(rows[0].size()), int32_t(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) m.SetValue(int32_t(x), int32_t(y), rows[y][x]);
  m.RecalcMinMax();
  m.FillBorder();
}

std::vector<int> Cells(const TTileHeightMap& m) {
  std::vector<int> v;
  for (int y = 0; y < m.GetHeight(); ++y)
    for (int x = 0; x < m.GetWidth(); ++x) v.push_back(m.GetValue(x, y));
  return v;
}

uint32_t Word32(const TDibBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 4 * x;
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

template <class T>
std::vector<unsigned char> Bytes(std::initializer_list<T> values) {
  std::vector<unsigned char> v(values.size() * sizeof(T));
  std::memcpy(v.data(), values.begin(), v.size());
  return v;
}

}  // namespace

TEST(HeightMapFiles, RawLoadConvertsIntoTheMapsType) {
  TTempDir dir;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int32_t size;
    TElementType type;
    std::vector<int> cells;
  } cases[] = {
      {"int16, the rest ignored", Bytes<int16_t>({100, -100}), 1, etInt16, {100}},
      {"int8 sign-extends", Bytes<uint8_t>({255, 1, 0, 127}), 2, etInt8, {-1, 1, 0, 127}},
      {"uint8 zero-extends", Bytes<uint8_t>({255, 1, 0, 127}), 2, etUInt8, {255, 1, 0, 127}},
      {"uint16 centres", Bytes<uint16_t>({0, 32767, 65535, 40000}), 2, etUInt16, {-32767, 0, 32767, 7233}},
      {"int32 in range", Bytes<int32_t>({0, 2, 1, 2}), 2, etInt32, {0, 32767, 16383, 32767}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.File("h.raw"), c.bytes);
    TTileHeightMap m;
    ASSERT_TRUE(m.LoadRaw(dir.File("h.raw"), c.size, c.type)) << c.what;
    EXPECT_EQ(m.GetWidth(), c.size);
    EXPECT_EQ(m.ElementType(), etInt16);
    EXPECT_EQ(Cells(m), c.cells) << c.what;
    EXPECT_EQ(m.Minimum, *std::min_element(c.cells.begin(), c.cells.end())) << c.what;
    EXPECT_EQ(m.Maximum, *std::max_element(c.cells.begin(), c.cells.end())) << c.what;
  }
  // The border repeats the edge: a 1 x 1 map of 100 has 100 all round.
  WriteFileBytes(dir.File("h.raw"), Bytes<int16_t>({100, -100}));
  TTileHeightMap one;
  ASSERT_TRUE(one.LoadRaw(dir.File("h.raw"), 1, etInt16));
  const int16_t* block = reinterpret_cast<const int16_t*>(one.Data());
  for (int k = 0; k < 9; ++k) EXPECT_EQ(block[k], 100) << k;
}

TEST(HeightMapFiles, FailedRawLoadsLeaveTheMapAsItWas) {
  TTempDir dir;
  std::vector<unsigned char> whole = Bytes<int16_t>({1, 2, 3, 4, 5, 6, 7, 8, 9});
  TTileHeightMap keep;
  MakeMap(keep, {{5, 6}, {7, 8}});
  for (size_t n = 0; n < whole.size(); ++n) {
    WriteFileBytes(dir.File("cut.raw"), std::vector<unsigned char>(whole.begin(), whole.begin() + n));
    EXPECT_FALSE(keep.LoadRaw(dir.File("cut.raw"), 3, etInt16)) << n;
    EXPECT_EQ(Cells(keep), (std::vector<int>{5, 6, 7, 8})) << n;
  }
  WriteFileBytes(dir.File("whole.raw"), whole);
  struct Bad {
    const char* what;
    std::string path;
    int32_t size;
    int type;
  } bad[] = {{"missing", dir.File("none.raw"), 3, etInt16},
             {"size 0", dir.File("whole.raw"), 0, etInt16},
             {"negative size", dir.File("whole.raw"), -3, etInt16},
             {"huge size", dir.File("whole.raw"), 2000000000, etInt8},
             {"unknown type", dir.File("whole.raw"), 1, 9}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(keep.LoadRaw(b.path, b.size, TElementType(b.type))) << b.what;
    EXPECT_EQ(Cells(keep), (std::vector<int>{5, 6, 7, 8})) << b.what;
    EXPECT_EQ(keep.Maximum, 8);
  }
  ASSERT_TRUE(keep.LoadRaw(dir.File("whole.raw"), 3, etInt16));
  EXPECT_EQ(Cells(keep), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HeightMapFiles, RawAndBitmapSavesWriteTheirLayouts) {
  TTempDir dir;
  TTileHeightMap m;
  MakeMap(m, {{-100, 0, 50}, {200, 100, 150}});
  ASSERT_TRUE(m.SaveRaw(dir.File("m.raw")));
  EXPECT_EQ(ReadFileBytes(dir.File("m.raw")), Bytes<int16_t>({-100, 0, 50, 200, 100, 150}));
  TTileHeightMap back;
  ASSERT_TRUE(back.LoadRaw(dir.File("m.raw"), 2, etInt16));  // square: the first 2 x 2 cells
  EXPECT_EQ(Cells(back), (std::vector<int>{-100, 0, 50, 200}));

  m.Minimum = -5000;  // stale extremes are recomputed before scaling
  ASSERT_TRUE(m.SaveBitmapFile(dir.File("m.bmp")));
  std::vector<unsigned char> bmp = ReadFileBytes(dir.File("m.bmp"));
  ASSERT_EQ(bmp.size(), 78u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[28], 24);
  // Bottom row first: row 1 (200, 100, 150) -> 255, 170, 212, then 3 zero bytes.
  EXPECT_EQ(std::vector<unsigned char>(bmp.begin() + 54, bmp.begin() + 66),
            (std::vector<unsigned char>{255, 255, 255, 170, 170, 170, 212, 212, 212, 0, 0, 0}));
  ASSERT_EQ(RunCommand("convert '" + dir.File("m.bmp") + "' -depth 8 gray:'" + dir.File("m.grey") + "'"), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("m.grey")), (std::vector<unsigned char>{0, 85, 127, 255, 170, 212}));

  TTileHeightMap flat;
  MakeMap(flat, {{7, 7}});
  ASSERT_TRUE(flat.SaveBitmapFile(dir.File("flat.bmp")));
  std::vector<unsigned char> f = ReadFileBytes(dir.File("flat.bmp"));
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 54, f.end()), std::vector<unsigned char>(8, 0));

  WriteFileBytes(dir.File("keep.raw"), {9});
  EXPECT_FALSE(m.SaveRaw(dir.File("no folder/m.raw")));
  EXPECT_FALSE(m.SaveBitmapFile(dir.File("no folder/m.bmp")));
  EXPECT_FALSE(TTileHeightMap().SaveRaw(dir.File("keep.raw")));
  EXPECT_EQ(ReadFileBytes(dir.File("keep.raw")), (std::vector<unsigned char>{9}));
}

TEST(HeightMapFiles, DrawingsInGreyAndBlue) {
  TTileHeightMap m;
  MakeMap(m, {{-100, -50, 0}, {100, 200, 300}});
  m.Maximum = 200;  // a stale maximum: the cell 300 saturates at white
  TDibBitmap b;
  ASSERT_TRUE(m.SaveToBitmap(b));
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32Bit);
  ASSERT_EQ(b.Width(), 3);
  std::vector<uint32_t> got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) got.push_back(Word32(b, x, y) & 0xFFFFFF);
  EXPECT_EQ(got, (std::vector<uint32_t>{0x0000FF, 0x00007F, 0, 0x7F7F7F, 0xFFFFFF, 0xFFFFFF}));

  // A partial redraw reaches the last column and row, and only its cells.
  TTileHeightMap n;
  MakeMap(n, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  n.Maximum = 200;
  TDibBitmap c(3, 3, TPixelFormat::pf32Bit);
  n.SetValue(2, 2, 200);
  n.SetValue(0, 0, 200);
  ASSERT_TRUE(n.SaveRectToBitmap(TCellRect(1, 5, 9, 1), c));  // columns 1..2, rows 1..2
  EXPECT_EQ(Word32(c, 2, 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Word32(c, 1, 1) & 0xFFFFFF, 0u);
  ASSERT_TRUE(n.SaveRectToBitmap(TCellRect(-4, 1, 1, -2), c));  // column 0, row 0
  EXPECT_EQ(Word32(c, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  TDibBitmap none;
  EXPECT_TRUE(TTileHeightMap().SaveToBitmap(none));
  EXPECT_TRUE(none.IsEmpty());
}

TEST(HeightMapFiles, ShadedReliefAndLight) {
  TTileHeightMap flat;
  MakeMap(flat, {{10, 10, 10, 10}, {10, 10, 10, 10}, {10, 10, 10, 10}});
  TDibBitmap b;
  ASSERT_TRUE(flat.RenderShaded(b));
  ASSERT_EQ(b.Width(), 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Word32(b, x, y) & 0xFFFFFF, 0xC9C9C9u);  // 201

  // A bump at (3, 2) changes its neighbours' normals: the grown rectangle repaints them, up to
  // the last column and row.
  TTileHeightMap bump;
  MakeMap(bump, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  TDibBitmap c;
  bump.RenderShaded(c);
  bump.SetValue(3, 2, 30000);
  ASSERT_TRUE(bump.RenderShadedRect(TCellRect(3, 3, 4, 2), c));
  TDibBitmap full;
  bump.RenderShaded(full);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Word32(c, x, y), (x >= 2 && y >= 1) ? Word32(full, x, y) : 0xC9C9C9u) << x << "," << y;
  EXPECT_NE(Word32(c, 3, 2) & 0xFF, 201u);

  // Lit: straight down the normal gives full colour, from below the 0.1 ambient.
  TDibBitmap lit;
  flat.RenderLighting(lit, TVector3d(0, 5, 0), 0x2040C8);
  EXPECT_EQ(lit.PixelFormat(), TPixelFormat::pf24Bit);
  EXPECT_EQ((std::vector<int>{lit.ScanLine(2)[9], lit.ScanLine(2)[10], lit.ScanLine(2)[11]}), (std::vector<int>{0x20, 0x40, 0xC8}));
  flat.RenderLighting(lit, TVector3d(0, -1, 0), 0x2040C8);
  EXPECT_EQ((std::vector<int>{lit.ScanLine(0)[0], lit.ScanLine(0)[1], lit.ScanLine(0)[2]}), (std::vector<int>{3, 6, 20}));

  // The terrain map shades through its own normal.
  TTerrainHeightMap terrain(2, 2);
  TDibBitmap t;
  ASSERT_TRUE(terrain.RenderShaded(t));
  EXPECT_EQ(Word32(t, 1, 1) & 0xFF, 201u);
}

TEST(HeightMapFiles, PicturesAndFloatGridsIntoHeights) {
  TDibBitmap pic(3, 2, TPixelFormat::pf32Bit);
  const int reds[6] = {0, 128, 255, 1, 2, 3};
  for (int i = 0; i < 6; ++i) {
    uint8_t* p = pic.ScanLine(i / 3) + 4 * (i % 3);
    p[0] = 99, p[1] = 98, p[2] = uint8_t(reds[i]);
  }
  TTileHeightMap m;
  MakeMap(m, {{1}});
  TDibBitmap empty;
  EXPECT_FALSE(m.LoadFromBitmap(empty));  // an empty picture leaves the map as it was
  EXPECT_EQ(Cells(m), (std::vector<int>{1}));
  ASSERT_TRUE(m.LoadFromBitmap(pic));
  EXPECT_EQ(pic.PixelFormat(), TPixelFormat::pf24Bit);
  EXPECT_EQ(Cells(m), (std::vector<int>{0, 16447, 32767, 128, 256, 385}));
  EXPECT_EQ(m.Maximum, 32767);
  EXPECT_EQ(m.Minimum, 0);
  TTileHeightMap wide;
  MakeMap(wide, {{1}});
  wide.SetElementType(etUInt16);
  ASSERT_TRUE(wide.LoadFromBitmap(pic));
  EXPECT_EQ(Cells(wide), (std::vector<int>{0, 32768, 65280, 256, 512, 768}));

  std::vector<std::vector<float>> grid = {{-1, 0}, {1, 3}};  // grid[x][y]
  TTileHeightMap g(2, 2);
  g.LoadFromFloatGrid(grid, -1, 3);
  EXPECT_EQ(Cells(g), (std::vector<int>{0, 16383, 8191, 32767}));
  g.LoadFromFloatGrid(grid, 2, 2);  // equal bounds: flat, no division by zero
  EXPECT_EQ(Cells(g), (std::vector<int>{0, 0, 0, 0}));
  TTileHeightMap other(2, 2);
  other.SetElementType(etInt32);
  other.LoadFromFloatGrid(grid, -1, 3);
  EXPECT_EQ(Cells(other), (std::vector<int>{0, 0, 0, 0}));
}

// The shaded picture drawn row by row equals the grey of each cell's own normal, for maps of every
// small shape, both map kinds and random heights.
TEST(HeightMapFiles, ShadedRowsEqualTheGreyOfEachCellsNormal) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> height(-32767, 32767);
  const std::pair<int, int> shapes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {7, 5}, {16, 9}};
  for (auto [w, h] : shapes) {
    TTerrainHeightMap terrain(w, h);
    terrain.SetExtents(100.0f * float(w), 50.0f * float(h), 0.25f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) terrain.SetValue(x, y, height(random));
    TTileHeightMap tile;
    tile.Assign(terrain);
    for (const TTileHeightMap* map : {static_cast<const TTileHeightMap*>(&terrain), static_cast<const TTileHeightMap*>(&tile)}) {
      TDibBitmap picture;
      ASSERT_TRUE(map->RenderShaded(picture));
      TDibBitmap part(w, h, TPixelFormat::pf32Bit);
      ASSERT_TRUE(map->RenderShadedRect(TCellRect(0, h, w, 0), part));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          static const float l = 1.0f / std::sqrt(3.0f);
          const TVector3d n = map->GetNormal(x, y);
          const uint8_t grey = uint8_t(std::clamp(((n.x * l + n.y * l + n.z * l + 1.0f) * 0.5f * 255.0f) + 0.1f, 0.0f, 255.0f));
          EXPECT_EQ(picture.ScanLine(y)[x * 4], grey) << w << "x" << h << " at " << x << "," << y;
          EXPECT_EQ(part.ScanLine(y)[x * 4 + 1], grey) << w << "x" << h << " at " << x << "," << y;
        }
    }
  }
}

// The same on a map wide enough for every width of the row drawing, at scales from the ordinary to
// the degenerate (no height, no world extent, extents whose squares leave the float range), over
// rough, gentle and stepped terrain: thousands of cells land close to a grey's boundary.
TEST(HeightMapFiles, ShadedRowsEqualTheGreyOfEachCellsNormalAtEveryScale) {
  constexpr int H = 37;
  struct TScale {
    float World, HeightScale;
  };
  const TScale scales[] = {{1600.0f, 0.25f}, {1600.0f, 0.0f}, {1600.0f, 1e-7f}, {1600.0f, 1e7f},
                           {0.0f, 0.25f},    {1e-20f, 1.0f},  {1e20f, 1.0f},    {3.0f, 40.0f}};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> rough(-32767, 32767), gentle(-40, 40), step(0, 30);
  // Rows of 29 interior cells are drawn eight, four and one at a time.
  for (const int W : {203, 31})
    for (int kind = 0; kind < 3; ++kind) {
      TTerrainHeightMap terrain(W, H);
      int v = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          if (kind == 0) v = rough(random);
          else if (kind == 1) v = std::clamp(v + gentle(random), -32767, 32767);
          else v = step(random) == 0 ? rough(random) : v;
          terrain.SetValue(x, y, v);
        }
      for (const TScale& scale : scales) {
        terrain.SetExtents(scale.World, scale.World * 0.75f, scale.HeightScale);
        TDibBitmap picture;
        ASSERT_TRUE(terrain.RenderShaded(picture));
        int wrong = 0;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            static const float l = 1.0f / std::sqrt(3.0f);
            const TVector3d n = terrain.GetNormal(x, y);
            const uint8_t grey = uint8_t(std::clamp(((n.x * l + n.y * l + n.z * l + 1.0f) * 0.5f * 255.0f) + 0.1f, 0.0f, 255.0f));
            if (picture.ScanLine(y)[x * 4] != grey && ++wrong <= 3)
              ADD_FAILURE() << W << " wide, kind " << kind << " world " << scale.World << " height scale " << scale.HeightScale
                            << " at " << x << "," << y << ": " << int(picture.ScanLine(y)[x * 4]) << " instead of " << int(grey);
          }
        EXPECT_EQ(wrong, 0) << W << " wide, kind " << kind << " world " << scale.World << " height scale " << scale.HeightScale;
      }
    }
}
