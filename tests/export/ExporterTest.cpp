// The exporter's grid, tiles, file names, progressive cut and failure reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ExportTestSupport.h"
#include "export/ExportFile.h"
#include "foundation/Progress.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> IndexList(const TTemplateArray<int>& a) {
  return std::vector<int>(a.Data(), a.Data() + a.Count());
}

void IdentityOrder(TTerrainXFileExporter& e, bool chain) {
  TTemplateArray<int> collapse, order, inverse;
  for (int i = 0; i < e.GetVertexCount(); ++i) {
    collapse.Add(chain && i > 0 ? i - 1 : 0);
    order.Add(i);
    inverse.Add(i);
  }
  ASSERT_TRUE(e.SetProgressiveOrder(collapse, order, inverse));
}

}  // namespace

TEST(Exporter, GridPositionsFollowTheTypeAndCentring) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  struct Case {
    uint8_t type;
    bool centred;
    TVector3d first, last;  // grid vertex (0, 0) and (2, 2), scale 2
  } cases[] = {
      {emtXFile, false, {0, 0, 40}, {40, 220, 0}},    // z runs from depth x scale down to 0
      {emtB3d, false, {0, 0, 0}, {40, 220, 40}},
      {emtXFile, true, {-20, 0, 20}, {20, 220, -20}},
      {emt3ds, true, {-20, 0, -20}, {20, 220, 20}},
  };
  for (const Case& c : cases) {
    TExportSettings s;
    s.MeshType = c.type;
    s.Centred = c.centred;
    s.Scale = 2;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
    ASSERT_EQ(e->GetVertexCount(), 9);
    const TVertexArray& v = e->GetVertices();
    EXPECT_EQ(v[0], c.first) << int(c.type) << c.centred;
    EXPECT_EQ(v[8], c.last) << int(c.type) << c.centred;
    EXPECT_EQ(v[4], TVector3d((c.first.x + c.last.x) / 2, 110, (c.first.z + c.last.z) / 2));
    const TExportRect& r = e->GetExportRect();
    EXPECT_TRUE(r.Set);
    EXPECT_EQ(r.MinX, c.centred ? -20 : 0);
    EXPECT_EQ(r.MaxX, c.centred ? 20 : 40);
    EXPECT_EQ(r.MinZ, c.centred ? -20 : 0);
    EXPECT_EQ(r.MaxZ, c.centred ? 20 : 40);
  }
}

// A map that is not square is laid out in square cells whatever depth extent it holds: 5 x 3
// samples 40 across are cells of 10, so the grid and its rectangle are 20 deep.
TEST(Exporter, ALongMapSpansItsDrawnDepth) {
  auto map = MakeRampMap(5, 3, 40, 40);
  TTempDir dir;
  for (const bool centred : {false, true}) {
    TExportSettings s;
    s.Centred = centred;
    s.SamplesX = 4;
    s.SamplesY = 2;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
    const TVertexArray& v = e->GetVertices();
    ASSERT_EQ(v.Count(), 15);
    EXPECT_FLOAT_EQ(v[0].z - v[14].z, 20) << centred;  // .x: z runs from the depth down
    EXPECT_FLOAT_EQ(v[14].x - v[0].x, 40) << centred;
    const TExportRect& r = e->GetExportRect();
    EXPECT_FLOAT_EQ(r.MaxZ - r.MinZ, 20) << centred;
    EXPECT_FLOAT_EQ(r.MaxX - r.MinX, 40) << centred;
  }
}

TEST(Exporter, SeamlessRepeatsTheFirstColumnAndRow) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  TExportSettings s;
  s.Seamless = true;
  s.Normals = true;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
  const TVertexArray& v = e->GetVertices();
  const TVertexArray& n = e->GetNormals();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(v[r * 3 + 2].y, v[r * 3].y);
    EXPECT_EQ(n[r * 3 + 2], n[r * 3]);
    EXPECT_EQ(v[r * 3 + 2].x, 20);  // only the height is taken
  }
  for (int c = 0; c < 3; ++c) EXPECT_EQ(v[6 + c].y, v[c].y);
  EXPECT_EQ(v[8].y, v[0].y);
  // Without it the far edge keeps its own heights.
  s.Seamless = false;
  auto plain = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
  EXPECT_EQ(plain->GetVertices()[2].y, 10);
}

TEST(Exporter, FullTilesWindTrianglesPerTypeAndSpanTheirTexture) {
  auto map = MakeRampMap(3, 4, 20, 30);
  TTempDir dir;
  TExportSettings s;
  s.SamplesX = 1;
  s.SamplesY = 1;
  TTileLists t;
  for (uint8_t type : {emtXFile, emtB3d, emt3ds, emtMdl}) {
    s.MeshType = type;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
    e->BuildFullTile(0, 0, t.Vertices, t.Normals, t.TexCoords, t.Indices);
    const bool negateZ = type == emtXFile || type == emtMdl;
    EXPECT_EQ(IndexList(t.Indices), negateZ ? std::vector<int>({0, 2, 1, 1, 2, 3}) : std::vector<int>({1, 2, 0, 3, 2, 1}));
    EXPECT_EQ(t.Normals.Count(), 4);  // always handed on; the writers decide
    const bool flipV = type == emtB3d || type == emt3ds;
    EXPECT_EQ(t.TexCoords[0], TVector3d(0, flipV ? 1 : 0, 0));
    EXPECT_EQ(t.TexCoords[3], TVector3d(1, flipV ? 0 : 1, 0));
  }
  // Unequal sample counts: v reaches 1 at the tile's last row, u at its last column.
  s.MeshType = emtXFile;
  s.SamplesX = 2;
  s.SamplesY = 3;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
  e->BuildFullTile(0, 0, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  ASSERT_EQ(t.TexCoords.Count(), 12);
  EXPECT_FLOAT_EQ(t.TexCoords[11].x, 1);
  EXPECT_FLOAT_EQ(t.TexCoords[11].y, 1);
  EXPECT_FLOAT_EQ(t.TexCoords[2].x, 1);
  EXPECT_FLOAT_EQ(t.TexCoords[3].y, 1.0f / 3);
  EXPECT_EQ(t.Indices.Count(), 2 * 3 * 6);
  // The preview's coordinates span the whole grid (3 x 4 vertices), unflipped.
  TVertexArray preview;
  e->BuildPreviewTexCoords(preview);
  ASSERT_EQ(preview.Count(), 12);
  EXPECT_EQ(preview[1], TVector3d(0.5f, 0, 0));
  EXPECT_FLOAT_EQ(preview[11].y, 1);
  EXPECT_TRUE(e->PreviewDiagonal());
  // The same in the progressive cut at the full count of a progressive order.
  IdentityOrder(*e, false);
  e->BuildProgressiveTile(0, 0, e->GetVertexCount(), t.Vertices, t.Normals, t.TexCoords, t.Indices);
  ASSERT_EQ(t.TexCoords.Count(), 12);
  EXPECT_FLOAT_EQ(t.TexCoords[11].y, 1);
  EXPECT_EQ(t.Indices.Count(), 36);
}

TEST(Exporter, TilesAreNumberedRowByRowAndShareEdges) {
  auto map = MakeRampMap(5, 5, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  TExportSettings s;
  s.TilesX = 2;
  s.TilesY = 2;
  s.TextureWidth = 4;
  s.TextureHeight = 4;
  auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "tile", s);
  ASSERT_TRUE(e->Export(-1));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(fs::exists(dir.File("tile" + std::to_string(i) + ".x"))) << i;
    EXPECT_TRUE(fs::exists(dir.File("tile" + std::to_string(i) + ".bmp"))) << i;
  }
  EXPECT_FALSE(fs::exists(dir.File("tile.x")));
  // Tile 2 is (tx 1, ty 0): its block starts at the grid's middle column, first row.
  TTileLists t;
  e->BuildFullTile(1, 0, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  EXPECT_EQ(t.Vertices[0], e->GetVertices()[2]);
  EXPECT_EQ(t.Vertices[8], e->GetVertices()[2 * 5 + 4]);
  // Its texture comes from the right half of the picture's top.
  TBitmap32 tile;
  ASSERT_TRUE(tile.LoadBMP(dir.File("tile2.bmp")));
  EXPECT_EQ(tile.Width(), 4);
  EXPECT_EQ(tile.Height(), 4);
  EXPECT_GE(tile.GetPixel(0, 0)[0], 3);
  EXPECT_LE(std::min(tile.GetPixel(0, 0)[1], tile.GetPixel(0, 3)[1]), 1);  // the top rows of the picture
  EXPECT_EQ(tile.GetPixel(0, 0)[2], 7);

  // One tile: no number; the JPEG type names its texture .jpg.
  TTempDir one;
  TExportSettings single;
  single.TextureType = ettJpeg;
  auto f = MakeExporter(*map, texture.get(), one.Path().string(), "terrain", single);
  ASSERT_TRUE(f->Export());
  EXPECT_TRUE(fs::exists(one.File("terrain.x")));
  EXPECT_TRUE(fs::exists(one.File("terrain.jpg")));
  EXPECT_NE(ReadText(one.File("terrain.x")).find("\"terrain.jpg\";\r\n"), std::string::npos);
  std::string folder;
  EXPECT_EQ(f->WriteTexture("/a/b.c/name3.x", folder), "name3.jpg");
  EXPECT_EQ(folder, "/a/b.c");
}

TEST(Exporter, FullCountAndMinusOneWriteTheSameFiles) {
  auto map = MakeRampMap(5, 4, 40, 30);
  auto texture = MakeTexture(8, 8);
  TTempDir a, b;
  TExportSettings s;
  s.TilesX = 2;
  s.Normals = true;
  auto e = MakeExporter(*map, texture.get(), a.Path().string(), "m", s);
  IdentityOrder(*e, true);
  ASSERT_TRUE(e->Export(-1));
  e->SetFolder(b.Path().string());
  ASSERT_TRUE(e->Export(e->GetVertexCount()));
  for (const char* name : {"m1.x", "m2.x", "m1.bmp", "m2.bmp"})
    EXPECT_EQ(ReadFileBytes(a.File(name)), ReadFileBytes(b.File(name))) << name;
}

TEST(Exporter, ProgressiveCutDropsCollapsedTrianglesAndNumbersByFirstUse) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  TExportSettings s;  // one tile of 2 x 2 cells, grid 3 x 3
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "p", s);
  IdentityOrder(*e, true);  // vertex p collapses into p - 1
  TTileLists t;
  // Five vertices left (0..4): cell (0, 0) keeps both triangles, cell (0, 1) one, and every
  // corner of cell (1, 0) resolves to 3 or 4, so both its triangles are dropped.
  e->BuildProgressiveTile(0, 0, 5, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  EXPECT_EQ(IndexList(t.Indices), std::vector<int>({0, 1, 2, 2, 1, 3, 2, 3, 4}));
  ASSERT_EQ(t.Vertices.Count(), 5);
  const TVertexArray& g = e->GetVertices();
  EXPECT_EQ(t.Vertices[0], g[0]);
  EXPECT_EQ(t.Vertices[1], g[3]);
  EXPECT_EQ(t.Vertices[2], g[1]);
  EXPECT_EQ(t.Vertices[4], g[2]);
  EXPECT_EQ(t.TexCoords[1], TVector3d(0, 0.5f, 0));
  EXPECT_EQ(t.Normals.Count(), 0);  // normals only when asked for
  // No vertices left, or none at all: nothing.
  for (int n : {0, 1, 2}) {
    e->BuildProgressiveTile(0, 0, n, t.Vertices, t.Normals, t.TexCoords, t.Indices);
    EXPECT_EQ(t.Indices.Count(), 0) << n;
    EXPECT_EQ(t.Vertices.Count(), 0) << n;
  }
  // The b3d winding reverses each kept triangle.
  e->SetMeshType(emtB3d);
  e->BuildProgressiveTile(0, 0, 5, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  EXPECT_EQ(IndexList(t.Indices), std::vector<int>({2, 1, 0, 3, 1, 2, 4, 3, 2}));
  e->SetMeshType(emtXFile);
}

TEST(Exporter, ProgressiveCornerInAnotherTileDropsTheTriangle) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  TExportSettings s;
  s.TilesX = 2;
  s.SamplesX = 1;
  s.SamplesY = 1;  // grid 3 x 2
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "p", s);
  IdentityOrder(*e, false);  // every vertex collapses into vertex 0
  TTileLists t;
  // Vertex 5 (row 1, column 2) collapses into vertex 0, which lies outside tile 2.
  e->BuildProgressiveTile(1, 0, 5, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  EXPECT_EQ(IndexList(t.Indices), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(t.Vertices.Count(), 3);
  EXPECT_TRUE(e->Export(5));
}

TEST(Exporter, RefusesBadOrdersAndSizes) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  TExportSettings s;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "p", s);
  TTemplateArray<int> collapse, order, inverse;
  for (int i = 0; i < 9; ++i) collapse.Add(0), order.Add(i), inverse.Add(i);
  collapse[4] = 6;  // a collapse forward would never end
  EXPECT_FALSE(e->SetProgressiveOrder(collapse, order, inverse));
  collapse[4] = 0;
  inverse[2] = 9;
  EXPECT_FALSE(e->SetProgressiveOrder(collapse, order, inverse));
  inverse.SetCount(8);
  EXPECT_FALSE(e->SetProgressiveOrder(collapse, order, inverse));
  EXPECT_FALSE(e->HasProgressiveOrder());

  TExportSettings bad;
  bad.TilesX = 0;
  EXPECT_THROW(MakeExporter(*map, nullptr, "", "p", bad), std::invalid_argument);
  bad = TExportSettings();
  bad.TilesX = bad.TilesY = 100;
  bad.SamplesX = bad.SamplesY = 10000;
  EXPECT_THROW(MakeExporter(*map, nullptr, "", "p", bad), std::length_error);
  bad = TExportSettings();
  bad.TextureWidth = 100000;
  EXPECT_THROW(MakeExporter(*map, nullptr, "", "p", bad), std::length_error);
  TTerrainHeightMap empty;
  EXPECT_THROW(MakeExporter(empty, nullptr, "", "p", TExportSettings()), std::invalid_argument);
}

TEST(Exporter, ReportsTilesThatCouldNotBeWritten) {
  auto map = MakeRampMap(3, 3, 20, 20);
  TTempDir dir;
  TExportSettings s;
  s.TilesX = 2;
  auto e = MakeExporter(*map, nullptr, dir.File("missing"), "t", s);
  EXPECT_FALSE(e->Export());
  ASSERT_EQ(e->FailedFiles().size(), 2u);
  // A texture that cannot be written fails its tile, and the export writes nothing: the other
  // tile's new files are gone and a file of it that was there before is back as it was.
  e->SetFolder(dir.Path().string());
  fs::create_directory(dir.File("t1.bmp"));
  {
    std::ofstream old(dir.File("t2.x"), std::ios::binary);
    old << "the first export";
  }
  EXPECT_FALSE(e->Export());
  ASSERT_EQ(e->FailedFiles().size(), 1u);
  EXPECT_EQ(fs::path(e->FailedFiles()[0]).filename(), "t1.x");
  std::ifstream kept(dir.File("t2.x"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the first export");
  EXPECT_FALSE(fs::exists(dir.File("t2.bmp")));
  EXPECT_FALSE(fs::exists(dir.File("t1.x")));
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".~lw"), std::string::npos) << entry.path();
}

// The 16-bit formats refuse a tile beyond 65,535 vertices or triangles before anything is written,
// naming the limit and the remedy; the other formats take any tile.
TEST(Exporter, TileLimitsOfTheSixteenBitFormats) {
  struct TCase {
    uint8_t Type;
    int32_t SamplesX, SamplesY;
    bool Fits;
  } cases[] = {
      {emt3ds, 181, 181, true},    // 33,124 vertices, 65,522 triangles
      {emt3ds, 182, 181, false},   // 65,884 triangles
      {emtMdl, 255, 127, true},    // 32,768 vertices, 64,770 triangles
      {emtMdl, 512, 512, false},   // the default of a 1025 map in one tile
      {emt3ds, 65534, 1, false},   // 131,070 vertices in a strip
      {emtXFile, 4096, 4096, true},
      {emtB3d, 512, 512, true},
  };
  for (const TCase& c : cases) {
    const std::string problem = TTerrainXFileExporter::TileLimitProblem(c.Type, c.SamplesX, c.SamplesY);
    EXPECT_EQ(problem.empty(), c.Fits) << int(c.Type) << " " << c.SamplesX << " x " << c.SamplesY << ": " << problem;
  }
  EXPECT_EQ(TTerrainXFileExporter::TileLimitProblem(emt3ds, 512, 512),
            "A 3DS tile holds at most 65,535 vertices and 65,535 triangles; 512 x 512 samples per tile make "
            "263,169 vertices and 524,288 triangles. Use more tiles or fewer samples per tile.");
}

// A cancelled export stops at once and leaves none of the files it had written.
TEST(Exporter, ACancelledExportLeavesNoFiles) {
  struct TStopAfter : TProgress {
    int64_t Left, Calls = 0;
    explicit TStopAfter(int64_t steps) : Left(steps) {}
    bool Step(int64_t, int64_t) override { return ++Calls, --Left > 0; }
  };
  auto map = MakeRampMap(9, 9, 20, 20);
  for (uint8_t type : {emtXFile, emt3ds, emtMdl}) {
    TTempDir dir;
    TExportSettings s;
    s.TilesX = 2;
    s.TilesY = 2;
    s.MeshType = type;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "t", s);
    TStopAfter stop(7);  // in the third tile, after two were written
    EXPECT_FALSE(e->Export(-1, &stop)) << int(type);
    EXPECT_TRUE(e->Cancelled());
    EXPECT_EQ(stop.Calls, 7);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 0) << int(type);
    // Not stopped: every step counted, every file there.
    TStopAfter never(1000);
    EXPECT_TRUE(e->Export(-1, &never));
    EXPECT_FALSE(e->Cancelled());
    EXPECT_EQ(never.Calls, 12);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), type == emtMdl ? 4 : 8) << int(type);
  }
}

// One large tile: the bar moves while the grid is sampled and while the tile's file is made, and
// Abort at either stage leaves no file; the bar of a finished export only moves forward.
TEST(Exporter, ASingleLargeTileShowsProgressThroughoutAndCanBeStoppedAnywhere) {
  struct TRecorder : TProgress {
    std::vector<double> Seen;
    int64_t StopAt;
    explicit TRecorder(int64_t stopAt = -1) : StopAt(stopAt) {}
    bool Step(int64_t count, int64_t maximum) override {
      Seen.push_back(double(count) / double(maximum));
      return int64_t(Seen.size()) != StopAt;
    }
  };
  auto map = MakeRampMap(129, 129, 20, 20);
  for (uint8_t type : {emtXFile, emtB3d}) {
    TExportSettings s;
    s.SamplesX = s.SamplesY = 128;
    s.MeshType = type;
    s.Normals = true;
    {
      // Stopped while the grid is sampled: nothing is written at all.
      TTempDir dir;
      TRecorder sampling(5);
      TTerrainXFileExporter e(map.get(), nullptr, "t", dir.Path().string(), 1, 1, 128, 128, 8, 8, ettBmp, type, 1.0f,
                              true, false, false, false, 1, 1, &sampling);
      EXPECT_EQ(sampling.Seen.size(), 5u);
      EXPECT_TRUE(e.Cancelled());
      TRecorder tiles;
      EXPECT_FALSE(e.Export(-1, &tiles));
      EXPECT_TRUE(tiles.Seen.empty());
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 0) << int(type);
    }
    TTempDir dir;
    TRecorder sampling;
    TTerrainXFileExporter e(map.get(), nullptr, "t", dir.Path().string(), 1, 1, 128, 128, 8, 8, ettBmp, type, 1.0f,
                            true, false, false, false, 1, 1, &sampling);
    EXPECT_EQ(sampling.Seen.size(), 129u) << "a step per grid row";
    EXPECT_DOUBLE_EQ(sampling.Seen.back(), 1.0);
    TRecorder whole;
    EXPECT_TRUE(e.Export(-1, &whole));
    // The lists, the texture, at least one step inside the file, and its end.
    ASSERT_GE(whole.Seen.size(), 4u) << int(type);
    for (size_t i = 1; i < whole.Seen.size(); ++i) EXPECT_GE(whole.Seen[i], whole.Seen[i - 1]);
    EXPECT_LT(whole.Seen[2], 1.0);
    EXPECT_DOUBLE_EQ(whole.Seen.back(), 1.0);
    // Stopped at the first step inside the file: the file is not written.
    TTempDir other;
    e.SetFolder(other.Path().string());
    TRecorder inside(3);
    EXPECT_FALSE(e.Export(-1, &inside));
    EXPECT_TRUE(e.Cancelled());
    EXPECT_EQ(inside.Seen.size(), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(other.Path()), {}), 0) << int(type);
  }
}

// Abort while a large tile's file is going to the disk: at that moment part of it is there under
// a temporary name; afterwards nothing of the export is left, and the file an earlier export wrote
// under the same name is as it was.
TEST(Exporter, AbortWhileTheFileIsWrittenLeavesNoFileAndKeepsTheEarlierOne) {
  struct TStopAt : TProgress {
    double At;
    fs::path Folder;
    uintmax_t PartialBytes = 0;
    bool Stopped = false;
    TStopAt(double at, fs::path folder) : At(at), Folder(std::move(folder)) {}
    bool Step(int64_t count, int64_t maximum) override {
      if (Stopped || double(count) / double(maximum) < At) return !Stopped;
      for (const auto& entry : fs::directory_iterator(Folder))
        if (entry.path().filename().string().find(".~lw") != std::string::npos)
          PartialBytes = std::max(PartialBytes, entry.file_size());
      Stopped = true;
      return false;
    }
  };
  auto map = MakeRampMap(257, 257, 20, 20);
  // Where on the bar each file is being written: the text goes out as it is made, the .b3d
  // file's bytes in the second half of its share (its share of the bar starts at 0.3).
  const struct {
    uint8_t Type;
    const char* Name;
    double At;
  } cases[] = {{emtXFile, "t.x", 0.8}, {emtB3d, "t.b3d", 0.9}};
  for (const auto& c : cases) {
    TTempDir dir;
    {
      std::ofstream old(dir.Path() / c.Name, std::ios::binary);
      old << "an earlier export";
    }
    TTerrainXFileExporter e(map.get(), nullptr, "t", dir.Path().string(), 1, 1, 256, 256, 8, 8, ettBmp, c.Type, 1.0f,
                            true, false, false, false, 1, 1);
    TStopAt stop(c.At, dir.Path());
    EXPECT_FALSE(e.Export(-1, &stop)) << c.Name;
    EXPECT_TRUE(e.Cancelled());
    EXPECT_TRUE(stop.Stopped) << c.Name;
    EXPECT_GT(stop.PartialBytes, uintmax_t(TExportFileStream::kSliceBytes)) << c.Name << ": stopped before the write";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{c.Name}) << c.Name;
    EXPECT_EQ(ReadText((dir.Path() / c.Name).string()), "an earlier export") << c.Name;
  }
}

// A large tile texture: the bar moves while it is resampled and while its picture file is
// written (a band of rows a step; an MDL5 file's skin inside it as it is made and written), the
// files are the same as those of an export without the bar, and Abort inside either part leaves
// no file of the export, also the tile's mesh file that was already in place.
TEST(Exporter, ALargeTileTextureStepsWhileMadeAndWrittenAndCanBeStoppedThere) {
  struct TRecorder : TProgress {
    fs::path Folder;
    std::vector<double> Seen;
    int64_t PictureSteps = 0;  // while a picture file is being written
    size_t StopAtStep = 0;
    bool StopInPicture = false;
    bool Stopped = false;
    explicit TRecorder(fs::path folder) : Folder(std::move(folder)) {}
    bool Step(int64_t count, int64_t maximum) override {
      // A step at the same place (while the disk catches up) only lets the window repaint.
      const double at = double(count) / double(maximum);
      if (!Seen.empty() && Seen.back() == at) return true;
      Seen.push_back(at);
      for (const auto& entry : fs::directory_iterator(Folder)) {
        const std::string name = entry.path().filename().string();
        // A file being written stands aside under a temporary name of its own until it is whole:
        // the picture's is known by its first bytes (a bitmap's "BM", a JPEG's FF D8).
        if (name.rfind(".~lw", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        char head[2] = {};
        in.read(head, 2);
        if ((head[0] == 'B' && head[1] == 'M') || (uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xD8))
          ++PictureSteps;
      }
      Stopped = Seen.size() == StopAtStep || (StopInPicture && PictureSteps == 1);
      return !Stopped;
    }
  };
  auto map = MakeRampMap(9, 9, 20, 20);
  auto texture = MakeTexture(64, 64);
  const int32_t width = 2048, height = 3 * TBitmap32::ProgressBandRows(width) + 7;
  const struct {
    uint8_t Mesh, Texture;
    const char* Name;
  } cases[] = {{emtXFile, ettJpeg, ".x"}, {emtB3d, ettBmp, ".b3d"}, {emt3ds, ettJpeg, ".3ds"}, {emtMdl, ettBmp, ".mdl"}};
  for (const auto& c : cases) {
    TExportSettings s;
    s.MeshType = c.Mesh;
    s.TextureType = c.Texture;
    s.TextureWidth = width;
    s.TextureHeight = height;
    TTempDir plain, stepped;
    ASSERT_TRUE(MakeExporter(*map, texture.get(), plain.Path().string(), "t", s)->Export()) << c.Name;
    auto e = MakeExporter(*map, texture.get(), stepped.Path().string(), "t", s);
    TRecorder whole(stepped.Path());
    ASSERT_TRUE(e->Export(-1, &whole)) << c.Name;
    // The lists' end, three bands of the resampling and its end, three bands of the picture file,
    // the tile's end. An MDL5 tile keeps its picture inside, written as it is made: three bands
    // of its skin's first level in place of the picture file's.
    const bool picture = c.Mesh != emtMdl;
    EXPECT_EQ(whole.Seen.size(), 9u) << c.Name;
    EXPECT_EQ(whole.PictureSteps, picture ? 3 : 0) << c.Name;
    for (size_t i = 1; i < whole.Seen.size(); ++i) EXPECT_GE(whole.Seen[i], whole.Seen[i - 1]) << c.Name;
    EXPECT_DOUBLE_EQ(whole.Seen.back(), 1.0) << c.Name;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(plain.Path())) {
      const std::string name = entry.path().filename().string();
      names.push_back(name);
      EXPECT_EQ(ReadText((stepped.Path() / name).string()), ReadText(entry.path().string())) << name;
    }
    EXPECT_EQ(names.size(), picture ? 2u : 1u) << c.Name;

    // Abort in the resampling (its second band) and in the picture file (its first band; in an
    // MDL5 file, after the first and after the last band of its skin made and written).
    const std::vector<std::pair<size_t, bool>> stops =
        picture ? std::vector<std::pair<size_t, bool>>{{3, false}, {0, true}}
                : std::vector<std::pair<size_t, bool>>{{3, false}, {6, false}, {8, false}};
    for (const auto& [step, inPicture] : stops) {
      TTempDir folder;
      e->SetFolder(folder.Path().string());
      TRecorder stopping(folder.Path());
      stopping.StopAtStep = step;
      stopping.StopInPicture = inPicture;
      const bool written = e->Export(-1, &stopping);
      EXPECT_TRUE(stopping.Stopped) << c.Name << " " << step;
      EXPECT_FALSE(written) << c.Name;
      EXPECT_TRUE(e->Cancelled()) << c.Name;
      EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 0) << c.Name;
    }
  }
}

TEST(Exporter, ProgressiveMeshesGiveEveryVertexCountAndCanBeStopped) {
  auto map = MakeRampMap(9, 9, 40, 40);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) map->SetValue(x, y, (x * 37 + y * 53) % 90);
  TTempDir dir;
  TExportSettings s;
  s.TilesX = 2;
  s.TilesY = 2;
  s.SamplesX = 3;
  s.SamplesY = 3;
  s.Normals = true;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "pm", s);
  // A stop during the first pass leaves no mesher: the export stays at full resolution.
  int calls = 0;
  auto stopAtOnce = [](void* context) { return ++*static_cast<int*>(context) < 3; };
  EXPECT_FALSE(e->BuildProgressiveMeshes(stopAtOnce, &calls));
  EXPECT_FALSE(e->HasProgressiveOrder());
  EXPECT_EQ(e->GetMesher(), nullptr);

  ASSERT_TRUE(e->BuildProgressiveMeshes());
  ASSERT_TRUE(e->HasProgressiveOrder());
  ASSERT_NE(e->GetMesher(), nullptr);
  const int all = e->GetVertexCount();  // 7 x 7
  TTileLists t;
  int previous = 1 << 30;
  for (int n = all; n >= 0; --n) {
    int triangles = 0;
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx) {
        e->BuildProgressiveTile(tx, ty, n, t.Vertices, t.Normals, t.TexCoords, t.Indices);
        ASSERT_EQ(t.Normals.Count(), t.Vertices.Count());
        for (int i = 0; i < t.Indices.Count(); ++i) ASSERT_LT(t.Indices[i], t.Vertices.Count()) << n;
        triangles += t.Indices.Count() / 3;
      }
    if (n == all) {
      EXPECT_EQ(triangles, 2 * 6 * 6);
    }
    EXPECT_LE(triangles, previous + 2) << n;  // a collapse removes triangles, give or take a cut
    previous = triangles;
    ASSERT_TRUE(e->Export(n)) << n;
  }
}
