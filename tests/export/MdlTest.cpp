// The MDL5 writer: the normal table and index, packing, skin levels, the exact bytes of a small
// tile, the 16-bit limits, and assimp reading what we write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ExportTestSupport.h"
#include "export/MdlFormat.h"
#include "support/TestSupport.h"

namespace {

struct TBytes {
  std::vector<unsigned char> b;
  TBytes& I32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    return *this;
  }
  TBytes& I16(int32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(uint32_t(v) >> 8));
    return *this;
  }
  TBytes& F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return I32(int32_t(u));
  }
  TBytes& Raw(std::initializer_list<int> bytes) {
    for (int x : bytes) b.push_back(uint8_t(x));
    return *this;
  }
  TBytes& Packed(int x, int y, int z, int n) { return I16(x).I16(y).I16(z).Raw({n, 0}); }
};

}  // namespace

TEST(Mdl, NormalTableAndNearestIndex) {
  // Unit vectors, all different, with the entries the format documents.
  for (int i = 0; i < 162; ++i) {
    const float* e = MdlVertexNormals[i];
    EXPECT_NEAR(std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]), 1.0f, 1e-5f) << i;
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(e[0] == MdlVertexNormals[j][0] && e[1] == MdlVertexNormals[j][1] && e[2] == MdlVertexNormals[j][2]);
    EXPECT_EQ(NearestMdlNormal(TVector3d(e[0], e[1], e[2])), i);
  }
  EXPECT_EQ(MdlVertexNormals[0][0], -0.525731f);
  EXPECT_EQ(MdlVertexNormals[1][1], 0.238856f);
  EXPECT_EQ(MdlVertexNormals[3][2], 0.809017f);
  EXPECT_EQ(MdlVertexNormals[161][0], -0.688191f);
  EXPECT_EQ(MdlVertexNormals[161][1], -0.587785f);
  EXPECT_EQ(MdlVertexNormals[161][2], -0.425325f);
  EXPECT_EQ(NearestMdlNormal(TVector3d(0, 1, 0)), 32);
  EXPECT_EQ(NearestMdlNormal(TVector3d(0, 0, 0)), 0);  // no positive dot product
}

TEST(Mdl, PackingHoldsTheSixteenBitRange) {
  const struct {
    float in;
    uint16_t out;
  } cases[] = {{-5, 0}, {-0.5f, 0}, {0, 0}, {1.9f, 1}, {65534.99f, 65534}, {65535, 65535}, {65536, 65535}, {1e20f, 65535}};
  for (const auto& c : cases) EXPECT_EQ(PackMdlCoordinate(c.in), c.out) << c.in;
  EXPECT_EQ(PackMdlCoordinate(std::nanf("")), 0);
}

TEST(Mdl, SkinLevelsTakeEveryStepthPixel) {
  auto big = MakeTexture(64, 64);
  std::string out;
  for (int step : {1, 2, 4, 8}) WriteMdlSkinLevel(out, *big, step);
  EXPECT_EQ(out.size(), 16320u);
  auto odd = MakeTexture(5, 3);
  out.clear();
  WriteMdlSkinLevel(out, *odd, 2);
  // Columns 0, 2, 4 of rows 0 and 2, blue green red.
  EXPECT_EQ(out, std::string("\x07\x00\x00\x07\x00\x02\x07\x00\x04\x07\x02\x00\x07\x02\x02\x07\x02\x04", 18));
  out.clear();
  WriteMdlSkinLevel(out, *odd, 8);
  EXPECT_EQ(out.size(), 3u);
}

TEST(Mdl, OneTriangleFileBytes) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(2, 2);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emtMdl;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "one", s);
  EXPECT_TRUE(e->GetOutputNormals());  // always on for this type
  TTileLists t = OneTriangle(true);
  ASSERT_TRUE(e->WriteMdlFile(dir.File("one.mdl"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
  TBytes x;
  x.Raw({'M', 'D', 'L', '5'}).I32(0);
  x.F(1 / 65536.0f).F(15 / 65536.0f).F(1.75f / 65536.0f);  // scale: x, z, y extents / 65536
  x.F(0).F(-3).F(-0.5f);                                  // offset: x, z, y minima
  x.I32(0).F(0).F(0).F(0).I32(1).I32(2).I32(2).I32(3).I32(1).I32(1).I32(3).I32(0).I32(0);
  x.I32(12).I32(2).I32(2);
  x.Raw({7, 0, 0, 7, 0, 1, 7, 1, 0, 7, 1, 1}).Raw({7, 0, 0}).Raw({7, 0, 0}).Raw({7, 0, 0});
  x.I16(0).I16(0).I16(1).I16(0).I16(0).I16(1);            // skin vertices
  x.I16(2).I16(1).I16(0).I16(2).I16(1).I16(0);            // the triangle, reversed, twice
  x.I32(2).Packed(0, 0, 0, 0).Packed(65535, 65535, 65535, 0);
  x.Raw({'K', 'o', 'r', '-', 't', 'e', 'r', 'r', 'a', 'i', 'n', 0, 0, 0, 0, 0});
  // The normal (0, 1, 0) points up the tile; up is the model's third axis: entry 5, (0, 0, 1).
  x.Packed(0, 65535, 0, 5).Packed(65535, 13107, 18724, 5).Packed(0, 0, 65535, 5);
  EXPECT_EQ(ReadFileBytes(dir.File("one.mdl")), x.b);
  EXPECT_FALSE(std::filesystem::exists(dir.File("one.bmp")));  // the skin is embedded
}

TEST(Mdl, FlatTilesAndSixteenBitLimits) {
  auto map = MakeRampMap(3, 3, 20, 20);
  map->Fill(40);
  auto texture = MakeTexture(4, 4);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emtMdl;
  s.TextureWidth = s.TextureHeight = 4;
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "flat", s);
  ASSERT_TRUE(e->Export());
  const auto b = ReadFileBytes(dir.File("flat.mdl"));
  float scaleY;
  std::memcpy(&scaleY, b.data() + 16, 4);
  EXPECT_EQ(scaleY, 0.0f);
  const size_t skin = 12 + 3 * (16 + 4 + 1 + 1);
  const size_t frame = 84 + skin + 9 * 4 + 8 * 12;
  ASSERT_EQ(b.size(), frame + 4 + 16 + 16 + 9 * 8);
  for (int i = 0; i < 9; ++i) {
    const size_t at = frame + 36 + size_t(i) * 8;
    EXPECT_EQ(b[at + 4] | b[at + 5] << 8, 0) << i;  // Z
  }
  // More vertices than 16-bit indices reach: refused, nothing written.
  TTileLists big;
  for (int i = 0; i < 65536; ++i) big.Vertices.Add(TVector3d(float(i), 0, 0));
  for (int i : {0, 1, 65535}) big.Indices.Add(i);
  EXPECT_FALSE(e->WriteMdlFile(dir.File("big.mdl"), *texture, big.Vertices, big.Normals, big.TexCoords, big.Indices));
  EXPECT_FALSE(std::filesystem::exists(dir.File("big.mdl")));
  // An empty tile (every triangle collapsed) still gives a well-formed model.
  TTileLists none;
  ASSERT_TRUE(e->WriteMdlFile(dir.File("none.mdl"), *texture, none.Vertices, none.Normals, none.TexCoords, none.Indices));
  EXPECT_EQ(ReadFileBytes(dir.File("none.mdl")).size(), 84 + skin + 4 + 16 + 16);
}

TEST(Mdl, AssimpReadsTheTilesWeWrite) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed (scripts/setup.sh --tests installs it)";
  auto map = MakeRampMap(5, 5, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emtMdl;
  s.TilesX = 2;
  s.TilesY = 2;
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "md", s);
  ASSERT_TRUE(e->Export());
  TAssimpInfo info;
  TObjGeometry g;
  ASSERT_NO_FATAL_FAILURE(ReadTileWithAssimp(dir.File("md4.mdl"), dir.Path().string(), info, g));
  EXPECT_EQ(info.Textures, 1) << info.Text;
  // Tile 4 spans x 20..40, z 20..0 (negated: depth minus 20..40) and heights 110..220, within
  // the packing's steps.
  // The reader may turn the model's height axis (its third) into its own y or z.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const TVector3d& p : g.Positions) {
    const float a[3] = {p.x, std::fabs(p.y), std::fabs(p.z)};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], a[k]);
  }
  EXPECT_NEAR(lo[0], 20, 0.01f);
  EXPECT_NEAR(hi[0], 40, 0.01f);
  const int h = hi[1] > hi[2] ? 1 : 2;
  EXPECT_NEAR(lo[h], 110, 0.01f);
  EXPECT_NEAR(hi[h], 220, 0.01f);
  EXPECT_NEAR(lo[3 - h], 0, 0.01f);
  EXPECT_NEAR(hi[3 - h], 20, 0.01f);
}

namespace {

// Reads a model with the independent reader of tests/export/mdl_check.py: its vertex lines.
struct TMdlListing {
  std::vector<TVector3d> Positions;  // on the model's axes
  std::vector<int> NormalIndices;
  int Triangles = 0;
};
TMdlListing ListMdl(const std::string& path, const TTempDir& dir) {
  TMdlListing l;
  const std::string listing = dir.File("mdl.txt");
  EXPECT_EQ(RunCommand("python3 " + TestSourceDir() + "/export/mdl_check.py '" + path + "' > " + listing), 0);
  std::istringstream in(ReadText(listing));
  std::string line;
  while (std::getline(in, line)) {
    TVector3d p;
    int i, n;
    if (std::sscanf(line.c_str(), "v %d %f %f %f %d", &i, &p.x, &p.y, &p.z, &n) == 5) {
      l.Positions.push_back(p);
      l.NormalIndices.push_back(n);
    } else if (line.rfind("t ", 0) == 0) {
      ++l.Triangles;
    }
  }
  return l;
}

// A signed permutation of the axes: component k of the result is Sign[k] x the input's Axis[k].
struct TAxisMap {
  int Axis[3];
  float Sign[3];
  TVector3d operator()(const TVector3d& v) const {
    const float in[3] = {v.x, v.y, v.z};
    return TVector3d(Sign[0] * in[Axis[0]], Sign[1] * in[Axis[1]], Sign[2] * in[Axis[2]]);
  }
};
std::vector<TAxisMap> AllAxisMaps() {
  std::vector<TAxisMap> maps;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& p : perms)
    for (int signs = 0; signs < 8; ++signs)
      maps.push_back({{p[0], p[1], p[2]},
                      {signs & 1 ? -1.0f : 1.0f, signs & 2 ? -1.0f : 1.0f, signs & 4 ? -1.0f : 1.0f}});
  return maps;
}
float Distance(const TVector3d& a, const TVector3d& b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}
TVector3d Entry(int i) { return TVector3d(MdlVertexNormals[i][0], MdlVertexNormals[i][1], MdlVertexNormals[i][2]); }

}  // namespace

// 162 vertices, vertex i with the tile normal that is table entry i on the model's axes: the bytes
// (read independently) name entry i, and assimp reports entry i as its normal under one axis map,
// the one entries 0, 1, 3 and 161 fix, which is also the map of the positions.
TEST(Mdl, EveryTableEntryReachesAssimpAsItsNormal) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed";
  // Vertex i: its |x| + |y| + |z| lies in i .. i + 0.4 on any axes, so any reader's position names it.
  TTileLists t;
  for (int i = 0; i < 162; ++i) {
    t.Vertices.Add(TVector3d(float(i), 0.2f * float(i % 2), 0.1f * float(i % 3)));
    const TVector3d e = Entry(i);
    t.Normals.Add(TVector3d(e.x, e.z, e.y));  // tile axes: x, height, depth
    t.TexCoords.Add(TVector3d(0, 0, 0));
    t.Indices.Add(i);
  }
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emtMdl;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "table", s);
  const std::string path = dir.File("table.mdl");
  ASSERT_TRUE(e->WriteMdlFile(path, *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));

  const TMdlListing listing = ListMdl(path, dir);
  ASSERT_EQ(listing.NormalIndices.size(), 162u);
  EXPECT_EQ(listing.Triangles, 54);
  for (int i = 0; i < 162; ++i) {
    EXPECT_EQ(listing.NormalIndices[size_t(i)], i);
    // Model axes x, depth, height; 16-bit steps of the 161-unit extent.
    const TVector3d& p = t.Vertices[i];
    EXPECT_LT(Distance(listing.Positions[size_t(i)], TVector3d(p.x, p.z, p.y)), 0.003f) << i;
  }

  const TObjGeometry g = AssimpToObj(path, dir.Path().string());
  ASSERT_TRUE(g.Ok);
  ASSERT_EQ(g.Corners.size(), 162u);
  // The normal assimp gives each vertex, the vertex known by its position.
  std::vector<TVector3d> normalOf(162), positionOf(162);
  std::vector<bool> seen(162, false);
  for (auto [v, n] : g.Corners) {
    ASSERT_TRUE(v >= 0 && v < int(g.Positions.size()) && n >= 0 && n < int(g.Normals.size()));
    const TVector3d& p = g.Positions[size_t(v)];
    const int i = int(std::floor(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + 0.05f));
    ASSERT_TRUE(i >= 0 && i < 162 && !seen[size_t(i)]) << i;
    seen[size_t(i)] = true;
    normalOf[size_t(i)] = g.Normals[size_t(n)];
    positionOf[size_t(i)] = p;
  }
  // Exactly one axis map carries entries 0, 1, 3 and 161 onto what assimp reports for them.
  std::vector<TAxisMap> fitting;
  for (const TAxisMap& m : AllAxisMaps()) {
    bool fits = true;
    for (int i : {0, 1, 3, 161}) fits = fits && Distance(m(Entry(i)), normalOf[size_t(i)]) <= 1e-5f;
    if (fits) fitting.push_back(m);
  }
  ASSERT_EQ(fitting.size(), 1u);
  const TAxisMap& m = fitting[0];
  for (int i = 0; i < 162; ++i) {
    EXPECT_LE(Distance(m(Entry(i)), normalOf[size_t(i)]), 1e-5f) << i;
    // The same map carries the model's positions: normals and geometry share their axes.
    EXPECT_LT(Distance(m(listing.Positions[size_t(i)]), positionOf[size_t(i)]), 0.003f) << i;
  }
}

// A sloping terrain exported as MDL5: every normal assimp reports lies along its triangle's own
// normal (from the positions it reports) and leans the way the slope faces.
TEST(Mdl, NormalsFollowTheSlopeTheReaderSees) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed";
  auto map = MakeRampMap(9, 9, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  TExportSettings s;
  s.MeshType = emtMdl;
  s.SamplesX = s.SamplesY = 8;
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "slope", s);
  ASSERT_TRUE(e->Export());
  const TObjGeometry g = AssimpToObj(dir.File("slope.mdl"), dir.Path().string());
  ASSERT_TRUE(g.Ok);
  ASSERT_EQ(g.Corners.size(), size_t(3 * g.Faces));
  ASSERT_GT(g.Faces, 0);
  int along = 0;
  for (size_t f = 0; f < g.Corners.size(); f += 3) {
    const TVector3d a = g.Positions[size_t(g.Corners[f].first)], b = g.Positions[size_t(g.Corners[f + 1].first)],
                    c = g.Positions[size_t(g.Corners[f + 2].first)];
    const TVector3d n = (b - a).Cross(c - a).Normalised();
    for (size_t k = 0; k < 3; ++k) {
      const TVector3d& vn = g.Normals[size_t(g.Corners[f + k].second)];
      // The table's steps are about 25 degrees apart.
      along += std::fabs(n.Dot(vn)) > 0.85f;
    }
  }
  EXPECT_EQ(along, 3 * g.Faces);
}
