// HMP5 tiles: geometry of the tile and skin grid, exact bytes of a tiny export, mip levels and
// 32-bit skins, the normal table, the tile list, failures, and two independent readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "tests/plugins/FormatReaders.h"
#include "plugins/kestrelout/Hmp5Writer.h"
#include "foundation/Progress.h"
#include "foundation/geometry/MdlVertexNormals.h"

namespace fs = std::filesystem;
using namespace lwfmt;

namespace {

TEST(Hmp5Geometry, TilesShareEdgeSamplesAndTheLastEndsOnTheLastSample) {
  struct TCase {
    int32_t n, m;
    std::vector<std::pair<int32_t, int32_t>> expected;  // offset, count per tile
  };
  const TCase cases[] = {
      {512, 4, {{0, 129}, {128, 129}, {256, 129}, {384, 128}}},
      {512, 1, {{0, 512}}},
      {5, 2, {{0, 3}, {2, 3}}},
      {10, 3, {{0, 4}, {3, 4}, {6, 4}}},
  };
  for (const TCase& c : cases)
    for (int32_t t = 0; t < c.m; ++t) {
      const THmp5Span s = Hmp5TileSamples(c.n, c.m, t);
      EXPECT_EQ(s.Offset, c.expected[t].first) << c.n << "/" << c.m << " tile " << t;
      EXPECT_EQ(s.Count, c.expected[t].second) << c.n << "/" << c.m << " tile " << t;
    }
}

TEST(Hmp5Geometry, SkinsShareOnePixelAndStayInsideTheTexture) {
  struct TCase {
    int32_t size, m;
    std::vector<std::pair<int32_t, int32_t>> expected;
  };
  const TCase cases[] = {
      {1024, 4, {{0, 256}, {255, 256}, {510, 256}, {765, 256}}},
      {1024, 3, {{0, 342}, {341, 342}, {682, 340}}},
      {64, 1, {{0, 64}}},
      // A texture narrower than the tile count: one-pixel skins inside it, never negative.
      {2, 4, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
  };
  for (const TCase& c : cases)
    for (int32_t t = 0; t < c.m; ++t) {
      const THmp5Span s = Hmp5SkinPixels(c.size, c.m, t);
      EXPECT_EQ(s.Offset, c.expected[t].first) << c.size << "/" << c.m << " skin " << t;
      EXPECT_EQ(s.Count, c.expected[t].second) << c.size << "/" << c.m << " skin " << t;
      EXPECT_LE(s.Offset + s.Count, c.size);
    }
}

TEST(Hmp5Geometry, PowerOfTwoIsExactlyOneBit) {
  for (int32_t v : {1, 2, 4, 64, 1 << 30}) EXPECT_TRUE(IsPowerOfTwo(v)) << v;
  for (int32_t v : {0, 3, 6, 100, -2, INT32_MIN}) EXPECT_FALSE(IsPowerOfTwo(v)) << v;
}

TEST(Hmp5Normals, TableEntriesMapToThemselvesAndAwayFacingVectorsToZero) {
  EXPECT_FLOAT_EQ(MdlVertexNormals[0][0], -0.525731f);
  EXPECT_FLOAT_EQ(MdlVertexNormals[0][2], 0.850651f);
  EXPECT_FLOAT_EQ(MdlVertexNormals[1][1], 0.238856f);
  EXPECT_FLOAT_EQ(MdlVertexNormals[3][1], 0.5f);
  EXPECT_FLOAT_EQ(MdlVertexNormals[161][0], -0.688191f);
  EXPECT_FLOAT_EQ(MdlVertexNormals[161][2], -0.425325f);
  for (int i = 0; i < MdlVertexNormalCount; ++i) {
    const float* e = MdlVertexNormals[i];
    EXPECT_NEAR(e[0] * e[0] + e[1] * e[1] + e[2] * e[2], 1.0f, 1e-5f) << i;
    EXPECT_EQ(NearestNormalIndex(e), i);
  }
  const float zero[3] = {0, 0, 0};
  const float nan[3] = {NAN, NAN, NAN};
  EXPECT_EQ(NearestNormalIndex(zero), 0);
  EXPECT_EQ(NearestNormalIndex(nan), 0);
  // Straight up picks the entry with the largest z.
  const float up[3] = {0, 0, 1};
  const int k = NearestNormalIndex(up);
  for (int i = 0; i < MdlVertexNormalCount; ++i) EXPECT_LE(MdlVertexNormals[i][2], MdlVertexNormals[k][2]);
  EXPECT_FLOAT_EQ(MdlVertexNormals[k][2], 1.0f);
}

TEST(Hmp5List, FloatsPrintWithFifteenDigitsInTheCLocaleStyle) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {0.1f, "0.100000001490116"},
      {2560.0f, "2560"},
      {-3.5f, "-3.5"},
      {0.00005f, "0.0000499999987368938"},
      {0.000001f, "9.99999997475243E-7"},
      {1e20f, "1.00000002004088E20"},
      {123456.789f, "123456.7890625"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatListFloat(value), text) << value;
}

// A 5 x 3 map cut into 2 x 1 tiles of 3 x 3 samples, a 4 x 2 texture, normals that name a table
// entry by position.
struct TTinyExport : ::testing::Test {
  TTinyExport() : Doc(5, 3), Dir("hmp5") {
    Doc.SetAll({10, 12, 14, 20, 30,  //
                11, 13, 15, 25, 35,  //
                9, 8, 7, 40, 50});
    Doc.TerrainWidth = 100;
    Doc.TerrainDepth = 60;
    Doc.HeightScale = 0.5f;
    Doc.TexWidth = 4, Doc.TexHeight = 2;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) Doc.Texture.insert(Doc.Texture.end(), {uint8_t(10 * x + y), uint8_t(100 + x), uint8_t(200 + y), 7});
    Doc.Normal = [](float u, float v, float* n) {
      const float* e = MdlVertexNormals[NormalEntry(u, v)];
      n[0] = e[0], n[1] = e[1], n[2] = e[2];
    };
  }
  static int NormalEntry(float u, float v) { return int(std::lround(u * 4)) + 10 * int(std::lround(v * 2)); }

  // The bytes of tile tx written independently of the writer.
  std::vector<uint8_t> ExpectedTile(int tx, bool mip, bool alpha, int tiles) {
    const int xOff = 2 * tx, lo = 7, hi = tx == 0 ? 15 : 50;
    TPack p;
    p.Str("HMP5", 4).I32(2).F32(50.0f * 2 / tiles / 65536.0f).F32(60.0f / 65536.0f).F32(0.5f);
    p.F32(-25.0f * 2 / tiles).F32(-30.0f).F32(0).F32(0).F32(25.0f * 2 / tiles).F32(30.0f).F32(3.0f);
    for (int32_t v : {1, 0, 0, 9, 0, 1, 0, 0, 0}) p.I32(v);
    p.I32((alpha ? 5 : 4) + (mip ? 8 : 0)).I32(2).I32(2);
    auto pixel = [&](int x, int y) {
      p.U8(uint8_t(200 + y)).U8(uint8_t(100 + x)).U8(uint8_t(10 * x + y));
      if (alpha) p.U8(255);
    };
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) pixel(tx + x, y);
    if (mip)
      for (int step = 0; step < 3; ++step) pixel(tx, 0);  // levels of step 2, 4, 8 hold one pixel each
    p.I32(2).U16(0).U16(0).U16(0).U8(0).U8(0).U16(65535).U16(65535).U16(uint16_t(hi - lo)).U8(0).U8(0);
    p.Str("Kor-terrain", 16);
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 3; ++i)
        p.U16(uint16_t(Doc.At(xOff + i, r) - lo)).U8(uint8_t(NormalEntry((xOff + i) / 4.0f, r / 2.0f))).U8(0);
    return p.Bytes;
  }

  TFakeHost Doc;
  TTempDir Dir;
};

TEST_F(TTinyExport, TilesAndListHaveExactlyTheExpectedBytes) {
  const THmp5ExportResult result = ExportHmp5Tiles(Doc.Table, {Dir.Path, "land", 2, 1, false, false});
  EXPECT_TRUE(result.Failed.empty());
  ASSERT_EQ(result.Written.size(), 3u);
  EXPECT_EQ(ReadFile(Dir.File("land_0_0.hmp")), ExpectedTile(0, false, false, 2));
  EXPECT_EQ(ReadFile(Dir.File("land_1_0.hmp")), ExpectedTile(1, false, false, 2));
  const std::vector<uint8_t> list = ReadFile(Dir.File("land.txt"));
  EXPECT_EQ(std::string(list.begin(), list.end()), "land_0_0.hmp 0 0 3.5\r\nland_1_0.hmp 50 0 3.5\r\n");
  // Normals are asked at the vertices' fractions of the whole map, row by row.
  ASSERT_EQ(Doc.NormalQueries.size(), 18u);
  EXPECT_EQ(Doc.NormalQueries[9], std::make_pair(0.5f, 0.0f));
  EXPECT_EQ(Doc.NormalQueries[17], std::make_pair(1.0f, 1.0f));
  EXPECT_TRUE(Doc.Live.empty()) << "the texture copy is released";
  EXPECT_EQ(Doc.ForeignFrees, 0);
}

TEST_F(TTinyExport, MipLevelsAndThirtyTwoBitSkins) {
  // Mip levels need equal power-of-two tile counts; 2 x 1 tiles write none even when asked.
  ExportHmp5Tiles(Doc.Table, {Dir.Path, "a", 2, 1, true, true});
  EXPECT_EQ(ReadFile(Dir.File("a_0_0.hmp")), ExpectedTile(0, false, true, 2));
  Doc.NormalQueries.clear();
  // 1 x 1 tile: 5 x 3 samples, the whole 4 x 2 texture, levels of 8, 2, 1 and 1 pixels.
  ExportHmp5Tiles(Doc.Table, {Dir.Path, "m", 1, 1, true, false});
  const std::vector<uint8_t> bytes = ReadFile(Dir.File("m_0_0.hmp"));
  EXPECT_EQ(Le<int32_t>(bytes, 84), 12);
  EXPECT_EQ(Le<int32_t>(bytes, 88), 4);
  EXPECT_EQ(Le<int32_t>(bytes, 92), 2);
  EXPECT_EQ(Le<float>(bytes, 44), 5.0f);
  EXPECT_EQ(Le<int32_t>(bytes, 60), 15);
  const size_t frame = 96 + 3 * (8 + 2 + 1 + 1);
  EXPECT_EQ(Le<int32_t>(bytes, frame), 2);
  // Step-2 level: pixels (0, 0) and (2, 0) in blue, green, red.
  const std::vector<uint8_t> level2(bytes.begin() + 96 + 24, bytes.begin() + 96 + 30);
  EXPECT_EQ(level2, (std::vector<uint8_t>{200, 100, 0, 200, 102, 20}));
  EXPECT_EQ(bytes.size(), frame + 36 + 15 * 4);
  EXPECT_EQ(Le<uint16_t>(bytes, frame + 16), 43) << "box maximum height: highest minus lowest";
}

TEST_F(TTinyExport, MoreTilesThanSampleGapsAreLimitedAndAMissingTextureGivesAWhiteSkin) {
  Doc.Texture.clear();
  Doc.TexWidth = Doc.TexHeight = 0;
  const THmp5ExportResult result = ExportHmp5Tiles(Doc.Table, {Dir.Path, "t", 9, 7, false, false});
  // 5 x 3 samples allow at most 4 x 2 tiles, each with two samples or more.
  EXPECT_EQ(result.Written.size(), 4u * 2 + 1);
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 4; ++tx) {
      const std::vector<uint8_t> bytes = ReadFile(Dir.File("t_" + std::to_string(tx) + "_" + std::to_string(ty) + ".hmp"));
      ASSERT_GE(bytes.size(), 99u);
      EXPECT_EQ(Le<float>(bytes, 36), 25.0f);
      EXPECT_EQ(Le<float>(bytes, 40), 30.0f);
      EXPECT_EQ(Le<int32_t>(bytes, 88), 1);
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 96, bytes.begin() + 99), (std::vector<uint8_t>{255, 255, 255}));
    }
  EXPECT_FALSE(fs::exists(Dir.File("t_4_0.hmp")));
}

TEST_F(TTinyExport, FilesThatCannotBeWrittenAreReportedAndNoFileOfTheExportIsWritten) {
  // A folder in the way of one tile and of the list; an earlier first tile stays as it was.
  fs::create_directory(Dir.File("x_1_0.hmp"));
  fs::create_directory(Dir.File("x.txt"));
  std::ofstream(Dir.File("x_0_0.hmp")) << "old";
  const THmp5ExportResult result = ExportHmp5Tiles(Doc.Table, {Dir.Path, "x", 2, 1, false, false});
  EXPECT_TRUE(result.Written.empty());
  EXPECT_EQ(result.Failed, (std::vector<std::string>{Dir.File("x_1_0.hmp"), Dir.File("x.txt")}));
  EXPECT_EQ(ReadFile(Dir.File("x_0_0.hmp")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path), {}), 3) << "no temporary left";
  const THmp5ExportResult none = ExportHmp5Tiles(Doc.Table, {Dir.File("missing"), "x", 2, 1, false, false});
  EXPECT_TRUE(none.Written.empty());
  EXPECT_EQ(none.Failed.size(), 3u);
  EXPECT_TRUE(Doc.Live.empty());
}

// The export's progress moves from the first rows the tiles read to the last file written, and a
// stop answered part way through reading the map (as the progress window's Abort answers) ends the
// export there: the map is not read to its end, nothing is written and an earlier file stays.
TEST_F(TTinyExport, ProgressFollowsTheReadingAndAStopPartWayWritesNothing) {
  struct TStopAt : TProgress {
    double At = 2;  // the fraction at which to answer stop; above 1: never
    std::vector<double> Seen;
    std::vector<size_t> FilesSeen;
    std::function<size_t()> FilesNow;
    bool Step(int64_t count, int64_t maximum) override {
      Seen.push_back(double(count) / double(maximum));
      FilesSeen.push_back(FilesNow());
      return Seen.back() < At;
    }
  } progress;
  progress.FilesNow = [&] { return size_t(std::distance(fs::directory_iterator(Dir.Path), {})); };
  const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
  std::ofstream(Dir.File("p_0_0.hmp")) << "old";

  progress.At = 0.5;
  const THmp5ExportResult stopped = ExportHmp5Tiles(Doc.Table, {Dir.Path, "p", 2, 1, false, false}, &progress);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_TRUE(stopped.Written.empty());
  EXPECT_TRUE(stopped.Failed.empty());
  EXPECT_GT(Doc.NormalQueries.size(), 0u);
  EXPECT_LT(Doc.NormalQueries.size(), 18u) << "the map was read to its end before the stop was heard";
  EXPECT_EQ(ReadFile(Dir.File("p_0_0.hmp")), earlier);
  EXPECT_EQ(progress.FilesNow(), 1u) << "a file of the stopped export was left";
  EXPECT_TRUE(Doc.Live.empty()) << "the texture copy is released";

  progress.At = 2;
  progress.Seen.clear();
  progress.FilesSeen.clear();
  const THmp5ExportResult done = ExportHmp5Tiles(Doc.Table, {Dir.Path, "p", 2, 1, false, false}, &progress);
  EXPECT_FALSE(done.Stopped);
  EXPECT_EQ(done.Written.size(), 3u);
  ASSERT_GE(progress.Seen.size(), 2u * 3 * 2) << "a step for each row each tile reads, twice";
  EXPECT_TRUE(std::is_sorted(progress.Seen.begin(), progress.Seen.end()));
  EXPECT_GT(progress.Seen.front(), 0.0);
  EXPECT_DOUBLE_EQ(progress.Seen.back(), 1.0);
  EXPECT_EQ(progress.FilesSeen[2 * 3 * 2 - 1], 1u) << "the reading is stepped before anything is written";
}

TEST_F(TTinyExport, IndependentReadersAgree) {
  ExportHmp5Tiles(Doc.Table, {Dir.Path, "r", 2, 1, false, true});
  // Python's struct reads the header, the skin and every vertex.
  const std::string summary = lwreaders::ReadHmp5(Dir.File("r_1_0.hmp"));
  EXPECT_EQ(summary,
            "verts 9 rows 3 skin 5 2x2 frame 2 name Kor-terrain box 65535 65535 43\n"
            "heights 7 13 23 8 18 28 0 33 43\n"
            "normals 2 3 4 12 13 14 22 23 24\n");
  // assimp builds the 3 x 3 grid as 8 triangles spanning the tile's extent, with the skin embedded.
  const std::string info = lwreaders::AssimpInfo(Dir.File("r_1_0.hmp"));
  for (const char* line : {"Vertices:           9", "Faces:              8", "Textures (embed.):  1"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  const size_t at = info.find("Maximum point      (");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_EQ(info.compare(at + 20, 20, "50.000000 60.000000 "), 0) << info.substr(at, 60);
}

}  // namespace
