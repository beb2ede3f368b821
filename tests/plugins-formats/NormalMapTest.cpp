// Normal-map pictures: the byte encoding, exact pixels of a tiny ramp in both channel orders, the
// sampling positions, and sizes out of range.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "plugins/corekit/NormalMapExport.h"

using namespace lwfmt;

namespace {

TEST(NormalMap, ComponentsBecomeBytesFromZeroTo254) {
  const std::pair<float, int> cases[] = {{-1, 0}, {0, 127}, {1, 254}, {0.5f, 190}, {-0.5f, 63}, {1.01f, 254}, {-1.5f, 0}, {NAN, 0}};
  for (const auto& [c, byte] : cases) EXPECT_EQ(EncodeNormalComponent(c), byte) << c;
}

// A picture's expected file: 54-byte header, rows bottom-up in blue, green, red, padded to 4.
std::vector<uint8_t> Bmp(int w, int h, const std::vector<std::array<uint8_t, 3>>& rgbTopDown) {
  const int row = (w * 3 + 3) / 4 * 4;
  TPack p;
  p.Str("BM", 2).I32(54 + row * h).I32(0).I32(54).I32(40).I32(w).I32(h).U16(1).U16(24);
  for (int i = 0; i < 6; ++i) p.I32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const auto& px = rgbTopDown[size_t(y) * w + x];
      p.U8(px[2]).U8(px[1]).U8(px[0]);
    }
    for (int k = w * 3; k < row; ++k) p.U8(0);
  }
  return p.Bytes;
}

TEST(NormalMap, TinyRampHasExactPixelsInBothOrders) {
  TTempDir dir("nrm");
  TFakeHost doc(5, 4);
  // A ramp rising along x that steepens with u, flat across v: n = (-s, 1, 0) / |.|, s = u.
  doc.Normal = [](float u, float v, float* n) {
    const float len = std::sqrt(u * u + 1.0f);
    n[0] = -u / len, n[1] = 1.0f / len, n[2] = v - v;
  };
  // 3 x 2 pixels: u = 0, 0.5, 1 across, v = 0 and 1 down.
  const uint8_t r[3] = {127, uint8_t(-0.5f / std::sqrt(1.25f) * 127 + 127), uint8_t(-1 / std::sqrt(2.0f) * 127 + 127)};
  const uint8_t y[3] = {254, uint8_t(1 / std::sqrt(1.25f) * 127 + 127), uint8_t(1 / std::sqrt(2.0f) * 127 + 127)};
  EXPECT_EQ(r[1], 70);
  EXPECT_EQ(y[2], 216);
  std::vector<std::array<uint8_t, 3>> rgb, rbg;
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 3; ++x) {
      rgb.push_back({r[x], y[x], 127});
      rbg.push_back({r[x], 127, y[x]});
    }
  ASSERT_TRUE(ExportNormalMapFile(doc.Table, dir.File("a.bmp"), 3, 2, kNormalEncodingRgb).AllWritten());
  EXPECT_EQ(ReadFile(dir.File("a.bmp")), Bmp(3, 2, rgb));
  ASSERT_TRUE(ExportNormalMapFile(doc.Table, dir.File("b.bmp"), 3, 2, kNormalEncodingRbg).AllWritten());
  EXPECT_EQ(ReadFile(dir.File("b.bmp")), Bmp(3, 2, rbg));
}

TEST(NormalMap, PixelsSampleFromCornerToCornerAndThinPicturesTheMiddle) {
  TTempDir dir("nrm");
  TFakeHost doc(4, 4);
  // The normal reports where it was sampled: red from u, green from v.
  doc.Normal = [](float u, float v, float* n) { n[0] = 2 * u - 1, n[1] = 2 * v - 1, n[2] = 0; };
  ASSERT_TRUE(ExportNormalMapFile(doc.Table, dir.File("c.bmp"), 5, 3, kNormalEncodingRgb).AllWritten());
  const std::vector<uint8_t> bytes = ReadFile(dir.File("c.bmp"));
  const int row = 16;
  auto pixel = [&](int x, int yTop) { return bytes.data() + 54 + (2 - yTop) * row + x * 3; };
  EXPECT_EQ(pixel(0, 0)[2], 0);      // u = 0
  EXPECT_EQ(pixel(2, 0)[2], 127);    // u = 0.5
  EXPECT_EQ(pixel(4, 0)[2], 254);    // u = 1
  EXPECT_EQ(pixel(0, 0)[1], 0);      // top row: v = 0
  EXPECT_EQ(pixel(0, 2)[1], 254);    // bottom row: v = 1
  // One pixel wide and high: the middle of the map, not a division by zero.
  doc.NormalQueries.clear();
  ASSERT_TRUE(ExportNormalMapFile(doc.Table, dir.File("d.bmp"), 1, 1, kNormalEncodingRgb).AllWritten());
  ASSERT_EQ(doc.NormalQueries.size(), 1u);
  EXPECT_EQ(doc.NormalQueries[0], std::make_pair(0.5f, 0.5f));
}

TEST(NormalMap, SizesOutOfRangeAndUnwritableFilesFail) {
  TTempDir dir("nrm");
  TFakeHost doc(4, 4);
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{10001, 1}, std::pair{-3, 4}})
    EXPECT_FALSE(ExportNormalMapFile(doc.Table, dir.File("e.bmp"), w, h, 0).AllWritten()) << w << "x" << h;
  EXPECT_FALSE(ExportNormalMapFile(doc.Table, dir.File("no/such/folder/f.bmp"), 2, 2, 0).AllWritten());
  EXPECT_TRUE(doc.NormalQueries.empty());
}

}  // namespace
