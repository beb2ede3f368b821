// The chunk tree and the .b3d writer: tags, sizes, values, the bounded chunk reader, and assimp
// reading what we write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ExportTestSupport.h"
#include "export/Chunk.h"
#include "foundation/Streams.h"
#include "support/TestSupport.h"

namespace {

struct TChunkHead {
  std::string Tag;
  int32_t Size;
};

int32_t IntAt(const std::vector<unsigned char>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
float FloatAt(const std::vector<unsigned char>& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
TChunkHead HeadAt(const std::vector<unsigned char>& b, size_t at) {
  return {std::string(reinterpret_cast<const char*>(b.data() + at), 4), IntAt(b, at + 4)};
}

}  // namespace

TEST(Chunk, TagsSizesAndWrittenBytes) {
  TChunk chunk;
  chunk.SetTag("AB");
  EXPECT_EQ(chunk.Tag(), "AB  ");
  chunk.SetTag("ABCDEF");
  EXPECT_EQ(chunk.Tag(), "ABCD");
  chunk.AddInt(-2);
  EXPECT_EQ(chunk.ComputeSize(true), 12);
  EXPECT_EQ(chunk.Size(), 4);
  EXPECT_EQ(chunk.ComputeSize(false), 4);

  TChunk root;
  root.SetTag("ROOT");
  root.AddByte(9);
  auto child = std::make_unique<TChunk>();
  child->SetTag("KID");
  child->AddString("hi");
  child->AddFloat(1.0f);
  TChunk* kid = root.AddChild(std::move(child));
  EXPECT_EQ(root.ComputeSize(false), 1 + 8 + 7);
  EXPECT_EQ(kid->Size(), 7);
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  root.Write(out);
  const std::vector<unsigned char> expected = {'R', 'O', 'O', 'T', 16, 0, 0, 0, 9,  'K', 'I', 'D', ' ', 7, 0,
                                               0,   0,   'h', 'i', 0, 0, 0, 0x80, 0x3F};
  ASSERT_EQ(bytes.Size, int32_t(expected.size()));
  EXPECT_EQ(std::memcmp(bytes.Data, expected.data(), expected.size()), 0);

  // Reading takes the whole body as data; every shorter prefix fails cleanly.
  TIMemStream in(expected.data(), int64_t(expected.size()));
  TChunk back;
  back.Read(in);
  EXPECT_EQ(back.Tag(), "ROOT");
  EXPECT_EQ(back.DataLength(), 16);
  EXPECT_EQ(back.Children().Count(), 0);
  for (size_t n = 0; n < expected.size(); ++n) {
    TIMemStream prefix(expected.data(), int64_t(n));
    TChunk c;
    EXPECT_THROW(c.Read(prefix), EStreamFormatError) << n;
    EXPECT_EQ(c.DataLength(), 0);
  }
  std::vector<unsigned char> negative = {'N', 'E', 'G', ' ', 0xFF, 0xFF, 0xFF, 0xFF};
  TIMemStream bad(negative.data(), 8);
  EXPECT_THROW(back.Read(bad), EStreamFormatError);
  EXPECT_EQ(back.Tag(), "ROOT");
}

TEST(B3d, OneTriangleTreeSizesAndValues) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(4, 4);
  TTempDir dir;
  for (bool normals : {false, true}) {
    TExportSettings s;
    s.MeshType = emtB3d;
    s.Normals = normals;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "one", s);
    TTileLists t = OneTriangle(true);
    t.TexCoords[0] = TVector3d(1.0000001f, -0.5f, 0);
    t.TexCoords[1] = TVector3d(std::nanf(""), 0.25f, 0);
    ASSERT_TRUE(e->WriteB3dFile(dir.File("one.b3d"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
    const auto b = ReadFileBytes(dir.File("one.b3d"));
    const int32_t vrtsSize = normals ? 12 + 3 * 32 : 72;
    const int32_t meshSize = 4 + vrtsSize + 16 + 16;
    const int32_t nodeSize = 46 + meshSize + 8;
    const int32_t rootSize = 4 + (28 + 7 + 1) + 49 + nodeSize + 24;
    ASSERT_EQ(b.size(), size_t(rootSize + 8));
    if (!normals) {
      EXPECT_EQ(vrtsSize, 72);
      EXPECT_EQ(meshSize, 108);
    }
    EXPECT_EQ(HeadAt(b, 0).Tag, "BB3D");
    EXPECT_EQ(HeadAt(b, 0).Size, rootSize);
    EXPECT_EQ(IntAt(b, 8), 1);
    EXPECT_EQ(HeadAt(b, 12).Tag, "TEXS");
    EXPECT_EQ(HeadAt(b, 12).Size, 36);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 20)), "one.bmp");
    EXPECT_EQ(IntAt(b, 28), 1);
    EXPECT_EQ(IntAt(b, 32), 2);
    EXPECT_EQ(FloatAt(b, 44), 1.0f);
    EXPECT_EQ(HeadAt(b, 56).Tag, "BRUS");
    EXPECT_EQ(HeadAt(b, 56).Size, 49);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 68)), "terrainBrush");
    EXPECT_EQ(HeadAt(b, 113).Tag, "NODE");
    EXPECT_EQ(HeadAt(b, 113).Size, nodeSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 121)), "World");
    EXPECT_EQ(FloatAt(b, 121 + 6 + 24), 1.0f);  // rotation w
    EXPECT_EQ(HeadAt(b, 167).Tag, "MESH");
    EXPECT_EQ(HeadAt(b, 167).Size, meshSize);
    EXPECT_EQ(IntAt(b, 175), -1);
    EXPECT_EQ(HeadAt(b, 179).Tag, "VRTS");
    EXPECT_EQ(HeadAt(b, 179).Size, vrtsSize);
    EXPECT_EQ(IntAt(b, 187), normals ? 1 : 0);
    EXPECT_EQ(IntAt(b, 191), 1);
    EXPECT_EQ(IntAt(b, 195), 2);
    const size_t v0 = 199, stride = normals ? 32 : 20;
    EXPECT_EQ(FloatAt(b, v0 + 4), -0.5f);
    EXPECT_EQ(FloatAt(b, v0 + 8), 12.0f);
    const size_t uv = normals ? 24 : 12;
    if (normals) {
      EXPECT_EQ(FloatAt(b, v0 + 16), 1.0f);  // normal y
    }
    EXPECT_EQ(FloatAt(b, v0 + uv), 1.0f);                // 1.0000001 held to 1
    EXPECT_EQ(FloatAt(b, v0 + uv + 4), 0.0f);            // below 0
    EXPECT_EQ(FloatAt(b, v0 + stride + uv), 0.0f);       // not a number
    EXPECT_EQ(FloatAt(b, v0 + stride + uv + 4), 0.25f);
    const size_t tris = 179 + 8 + vrtsSize;
    EXPECT_EQ(HeadAt(b, tris).Tag, "TRIS");
    EXPECT_EQ(HeadAt(b, tris).Size, 16);
    EXPECT_EQ(IntAt(b, tris + 8), 0);
    EXPECT_EQ(IntAt(b, tris + 12), 2);
    EXPECT_EQ(IntAt(b, tris + 16), 1);
    EXPECT_EQ(IntAt(b, tris + 20), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("one.bmp")));
  }
}

TEST(B3d, AssimpReadsTheTilesWeWrite) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed (scripts/setup.sh --tests installs it)";
  auto map = MakeRampMap(5, 5, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  for (bool normals : {false, true}) {
    TExportSettings s;
    s.MeshType = emtB3d;
    s.TilesX = 2;
    s.TilesY = 2;
    s.Normals = normals;
    s.TextureType = ettJpeg;
    auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "bb", s);
    ASSERT_TRUE(e->Export());
    TAssimpInfo info;
    TObjGeometry g;
    ASSERT_NO_FATAL_FAILURE(ReadTileWithAssimp(dir.File("bb3.b3d"), dir.Path().string(), info, g));
    EXPECT_EQ(info.Vertices, 9) << info.Text;
    EXPECT_NE(info.Text.find("bb3.jpg"), std::string::npos) << info.Text;
    ASSERT_EQ(g.Positions.size(), 9u);
    // Tile 3 is (tx 0, ty 1): x 0..20 and, unnegated, z 20..40.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const TVector3d& p : g.Positions) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, std::fabs(p.z)), maxZ = std::max(maxZ, std::fabs(p.z));
    }
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 20);
    EXPECT_FLOAT_EQ(minZ, 20);
    EXPECT_FLOAT_EQ(maxZ, 40);
  }
}
