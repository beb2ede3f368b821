// The .3ds writer: file size by the format's layout, swapped axes, texture names the format can
// hold, the current folder, and assimp reading what we write.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ExportTestSupport.h"
#include "export/3dsftk/File3ds.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The first chunk with the tag and the stored size, as its offset; npos when none.
size_t FindChunk(const std::vector<unsigned char>& b, uint16_t tag, uint32_t size) {
  for (size_t at = 0; at + 6 <= b.size(); ++at) {
    uint16_t t = uint16_t(b[at] | b[at + 1] << 8);
    uint32_t s;
    std::memcpy(&s, b.data() + at + 2, 4);
    if (t == tag && s == size) return at;
  }
  return std::string::npos;
}

}  // namespace

TEST(ThreeDs, ShortTextureNamesKeepTheirExtensionAndTileNumber) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"t.bmp", "t.bmp"},
      {"terrain1.jpg", "terrain1.jpg"},
      {"abcdefgh.bmp", "abcdefgh.bmp"},
      {"terrain10.bmp", "terrai10.bmp"},
      {"terraintile12.jpg", "terrai12.jpg"},
      {"abcdefghijklmnop.bmp", "abcdefgh.bmp"},
      {"longname123456789.jpg", "23456789.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(Short3dsMapName(c.in), c.out) << c.in;
}

TEST(ThreeDs, TileFileLayoutAxesAndNames) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  const fs::path before = fs::current_path();
  TExportSettings s;
  s.MeshType = emt3ds;
  s.Normals = true;  // not written by this type
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "t", s);
  ASSERT_TRUE(e->Export());
  EXPECT_EQ(fs::current_path(), before);
  const auto b = ReadFileBytes(dir.File("t.3ds"));
  EXPECT_EQ(b.size(), 514u + 5 + 22 * 9 + 10 * 8);  // "t.bmp", 9 vertices, 8 triangles
  EXPECT_TRUE(fs::exists(dir.File("t.bmp")));
  EXPECT_FALSE(ErrorPending3ds());

  // A vertex (1, 2, 3) of the tile is the point (1, 3, 2); faces keep their stored order.
  TTileLists t = OneTriangle(false);
  t.Vertices[1] = TVector3d(1, 2, 3);
  ASSERT_TRUE(e->Write3dsFile(dir.File("one.3ds"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
  const auto one = ReadFileBytes(dir.File("one.3ds"));
  EXPECT_EQ(one.size(), 514u + 7 + 22 * 3 + 10 * 1);
  const size_t points = FindChunk(one, 0x4110, 8 + 12 * 3);
  ASSERT_NE(points, std::string::npos);
  float p[3];
  std::memcpy(p, one.data() + points + 8 + 12, 12);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[1], 3.0f);
  EXPECT_EQ(p[2], 2.0f);
  const size_t faces = FindChunk(one, 0x4120, 29 + 10);
  ASSERT_NE(faces, std::string::npos);
  const unsigned char face[8] = {0, 0, 1, 0, 2, 0, 7, 0};
  EXPECT_EQ(std::memcmp(one.data() + faces + 8, face, 8), 0);
  const std::string text(one.begin(), one.end());
  EXPECT_NE(text.find(std::string("tileMaterial\0", 13)), std::string::npos);
  EXPECT_NE(text.find(std::string("tile\0", 5)), std::string::npos);

  // A long tile name: the texture goes under the short name the file stores.
  e->SetName("terraintile");
  e->SetTextureType(ettJpeg);
  ASSERT_TRUE(e->Write3dsFile(dir.File("terraintile12.3ds"), *texture, t.Vertices, t.Normals, t.TexCoords,
                              t.Indices));
  const auto longer = ReadFileBytes(dir.File("terraintile12.3ds"));
  EXPECT_NE(std::string(longer.begin(), longer.end()).find(std::string("terrai12.jpg\0", 13)), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.File("terrai12.jpg")));
  EXPECT_EQ(longer.size(), 514u + 12 + 22 * 3 + 10);
}

TEST(ThreeDs, FailuresAreReportedAndDoNotStopLaterTiles) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(4, 4);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emt3ds;
  auto e = MakeExporter(*map, texture.get(), dir.File("missing"), "t", s);
  EXPECT_FALSE(e->Export());
  EXPECT_EQ(e->FailedFiles().size(), 1u);
  // A toolkit error left pending does not keep the next export from writing.
  PushErrorList3ds(ERR_WRITING_FILE);
  e->SetFolder(dir.Path().string());
  EXPECT_TRUE(e->Export());
  EXPECT_TRUE(fs::exists(dir.File("t.3ds")));
  // More vertices than 16-bit indices reach: refused.
  TTileLists big;
  for (int i = 0; i < 65536; ++i) big.Vertices.Add(TVector3d()), big.TexCoords.Add(TVector3d());
  EXPECT_FALSE(e->Write3dsFile(dir.File("big.3ds"), *texture, big.Vertices, big.Normals, big.TexCoords, big.Indices));
  EXPECT_FALSE(fs::exists(dir.File("big.3ds")));
}

TEST(ThreeDs, AssimpReadsTheTilesWeWrite) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed (scripts/setup.sh --tests installs it)";
  auto map = MakeRampMap(5, 5, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emt3ds;
  s.TilesX = 2;
  s.TilesY = 2;
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "ts", s);
  ASSERT_TRUE(e->Export());
  TAssimpInfo info;
  TObjGeometry g;
  ASSERT_NO_FATAL_FAILURE(ReadTileWithAssimp(dir.File("ts2.3ds"), dir.Path().string(), info, g));
  EXPECT_NE(info.Text.find("tileMaterial"), std::string::npos) << info.Text;
  EXPECT_NE(info.Text.find("ts2.bmp"), std::string::npos) << info.Text;
  // Tile 2: x 20..40, z 0..20 (stored as the file's y), heights 10..120 (the file's z).
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const TVector3d& p : g.Positions) {
    const float a[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], a[k]);
  }
  EXPECT_FLOAT_EQ(lo[0], 20);
  EXPECT_FLOAT_EQ(hi[0], 40);
  EXPECT_TRUE((lo[1] == 0 && hi[1] == 20 && lo[2] == 10 && hi[2] == 120) ||
              (lo[2] == 0 && hi[2] == 20 && lo[1] == 10 && hi[1] == 120) ||
              (lo[2] == -20 && hi[2] == 0 && lo[1] == 10 && hi[1] == 120))
      << lo[1] << " " << hi[1] << " " << lo[2] << " " << hi[2];
}
