// The preview tile sub-mesh: built from the exporter's grid and progressive order, it draws at
// every vertex count the same triangles the exporter cuts into its tile files, holds the whole
// grid's texture coordinates, and keeps its settings, copies and refusals sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "ExportTestSupport.h"
#include "engine/DrawableObject.h"
#include "engine/Mesh.h"
#include "export/TileLodSubMesh.h"
#include "foundation/Streams.h"
#include "support/TestSupport.h"

namespace {

using TTriangle = std::array<int, 3>;

// The same triangle whatever corner it is listed from.
TTriangle Canonical(int a, int b, int c) {
  TTriangle t{a, b, c};
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

// A bumpy map, so that the progressive mesher has real choices to make.
std::unique_ptr<TTerrainHeightMap> MakeBumpyMap(int w, int h, float width, float depth) {
  auto map = std::make_unique<TTerrainHeightMap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map->SetValue(x, y, int16_t(((x * 7 + y * 13) % 5) * 40 + x * y));
  map->SetExtents(width, depth, 0.5f);
  map->FillBorder();
  return map;
}

std::unique_ptr<TTerrainXFileExporter> MakeBumpyExporter(TTerrainHeightMap& map, int tiles, int samples,
                                                         uint8_t meshType, bool retainEdges) {
  return std::make_unique<TTerrainXFileExporter>(&map, nullptr, "p", "", tiles, tiles, samples, samples, 8, 8,
                                                 ettBmp, meshType, 1.0f, false, false, false, retainEdges, 1, 1);
}

// The grid vertex of every exported position.
std::map<std::tuple<float, float, float>, int> GridIndex(const TTerrainXFileExporter& e) {
  std::map<std::tuple<float, float, float>, int> index;
  for (int g = 0; g < e.GetVertexCount(); ++g) {
    const TVector3d& v = e.GetVertices()[g];
    index[{v.x, v.y, v.z}] = g;
  }
  return index;
}

// The exporter's cut of one tile at a vertex count, as grid-vertex triangles.
std::vector<TTriangle> ExporterCut(const TTerrainXFileExporter& e, int tx, int ty, int count) {
  static const auto key = [](const TVector3d& v) { return std::make_tuple(v.x, v.y, v.z); };
  const auto index = GridIndex(e);
  TTileLists t;
  e.BuildProgressiveTile(tx, ty, count, t.Vertices, t.Normals, t.TexCoords, t.Indices);
  std::vector<TTriangle> out;
  for (int i = 0; i + 2 < t.Indices.Count(); i += 3)
    out.push_back(Canonical(index.at(key(t.Vertices[t.Indices[i]])), index.at(key(t.Vertices[t.Indices[i + 1]])),
                            index.at(key(t.Vertices[t.Indices[i + 2]]))));
  std::sort(out.begin(), out.end());
  return out;
}

// What the sub-mesh draws, as grid-vertex triangles wound the way the files wind them: the
// preview winds every triangle the other way round, for OpenGL's counter-clockwise front faces.
std::vector<TTriangle> DrawnCut(const TTileLodSubMesh& s) {
  TTemplateArray<int> drawn;
  s.CollectDrawnTriangles(drawn);
  const TTemplateArray<int>& inverse = s.GetInverseOrder();
  std::vector<TTriangle> out;
  for (int i = 0; i + 2 < drawn.Count(); i += 3)
    out.push_back(Canonical(inverse[drawn[i]], inverse[drawn[i + 2]], inverse[drawn[i + 1]]));
  std::sort(out.begin(), out.end());
  return out;
}

// A grid of cols x rows with the identity order, in which every position collapses into 0, or
// with chain set into the position before it.
struct TPlainGrid {
  TVertexArray Vertices, TexCoords;
  TTemplateArray<int> Collapse, Order;
  TPlainGrid(int cols, int rows, bool chain = false) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        Vertices.Add(TVector3d(float(c), 0, float(r)));
        TexCoords.Add(TVector3d(float(c) / float(cols - 1), float(r) / float(rows - 1), 0));
        Collapse.Add(chain && r * cols + c > 0 ? r * cols + c - 1 : 0);
        Order.Add(r * cols + c);
      }
  }
};

std::vector<int> Indices(const TTileLodSubMesh& s) {
  const auto& idx = static_cast<const TIndexGroup*>(s.Groups.GetGroup(0))->Indices;
  return std::vector<int>(idx.Data(), idx.Data() + idx.Count());
}

}  // namespace

TEST(TileLodSubMesh, EveryCountDrawsTheExportersCutOfTheSameTile) {
  auto map = MakeBumpyMap(13, 13, 60, 60);
  struct Case {
    int Tiles, Samples;
    uint8_t MeshType;
    bool RetainEdges;
  };
  const Case cases[] = {
      {1, 6, emtXFile, false}, {1, 6, emtB3d, false}, {2, 3, emtXFile, true},
      {2, 3, emt3ds, true},    {2, 3, emtMdl, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tiles " << c.Tiles << " type " << int(c.MeshType) << " retain "
                                    << c.RetainEdges);
    auto e = MakeBumpyExporter(*map, c.Tiles, c.Samples, c.MeshType, c.RetainEdges);
    ASSERT_TRUE(e->BuildProgressiveMeshes());
    TMesh mesh(nullptr);
    TTileLodSubMesh* s = e->CreateTileLodSubMesh(&mesh.GetSubMeshes());
    ASSERT_EQ(mesh.GetSubMeshes().Count(), 1);
    const int n = e->GetVertexCount();
    // One tile drawn whole, or each tile of several alone, must be the exporter's cut of it.
    s->SetSingleTileMode(c.Tiles > 1);
    int reducedSomething = 0;
    for (int count = 0; count <= n; ++count) {
      s->SetVertexCount(count);
      for (int ty = 0; ty < c.Tiles; ++ty)
        for (int tx = 0; tx < c.Tiles; ++tx) {
          s->SetSelectedTile(tx, ty);
          const auto expected = ExporterCut(*e, tx, ty, count);
          ASSERT_EQ(DrawnCut(*s), expected) << "count " << count << " tile " << tx << "," << ty;
          if (count > 0 && count < n && !expected.empty()) ++reducedSomething;
        }
    }
    EXPECT_GT(reducedSomething, 0);
  }
}

TEST(TileLodSubMesh, HoldsTheGridAtItsProgressivePositionsWithWholeGridCoordinates) {
  auto map = MakeBumpyMap(13, 13, 60, 60);
  auto e = MakeBumpyExporter(*map, 2, 3, emtB3d, false);
  ASSERT_TRUE(e->BuildProgressiveMeshes());
  TMesh mesh(nullptr);
  TTileLodSubMesh* s = e->CreateTileLodSubMesh(&mesh.GetSubMeshes());
  EXPECT_EQ(s->GetSubMeshType(), 7);
  EXPECT_EQ(s->Kind, SubMeshIndexed);
  EXPECT_TRUE(s->GetWireframe());
  EXPECT_FALSE(s->GetSingleTileMode());
  EXPECT_EQ(s->GetVertexCount(), e->GetVertexCount());
  EXPECT_EQ(s->GetGridColumns(), 7);
  EXPECT_EQ(s->GetGridRows(), 7);
  TVertexArray preview;
  e->BuildPreviewTexCoords(preview);
  const int n = e->GetVertexCount();
  ASSERT_EQ(s->Vertices.Count(), n);
  ASSERT_EQ(s->TexCoords.Count(), n);
  ASSERT_EQ(s->Normals.Count(), n);
  for (int g = 0; g < n; ++g) {
    const int p = e->GetVertexOrder()[g];
    EXPECT_EQ(s->Vertices[p], e->GetVertices()[g]);
    EXPECT_EQ(s->TexCoords[p], preview[g]);
    // Unflipped even for a type that flips v in its files.
    EXPECT_NEAR(s->TexCoords[p].x, float(g % 7) / 6.0f, 1e-6f);
    EXPECT_NEAR(s->TexCoords[p].y, float(g / 7) / 6.0f, 1e-6f);
    EXPECT_EQ(s->Normals[p], TVector3d(0, 1, 0));
  }
  // Every full-resolution triangle once, at the full count.
  TTemplateArray<int> drawn;
  s->CollectDrawnTriangles(drawn);
  EXPECT_EQ(drawn.Count(), 2 * 6 * 6 * 3);
}

TEST(TileLodSubMesh, CellsSplitAndWindByTheDiagonalFlag) {
  // 3 x 2 grid, identity order: cells (0,1,3,4) and (1,2,4,5) as d, f, e, g.
  TPlainGrid grid(3, 2);
  TMesh mesh(nullptr);
  TTileLodSubMesh plain(&mesh.GetSubMeshes(), TExportRect(), 3, 2, 1, 1, grid.Vertices, grid.TexCoords,
                        grid.Collapse, grid.Order, grid.Order, false);
  EXPECT_EQ(Indices(plain), (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  TTileLodSubMesh mirrored(&mesh.GetSubMeshes(), TExportRect(), 3, 2, 1, 1, grid.Vertices, grid.TexCoords,
                           grid.Collapse, grid.Order, grid.Order, true);
  EXPECT_EQ(Indices(mirrored), (std::vector<int>{1, 3, 0, 4, 3, 1, 2, 4, 1, 5, 4, 2}));
  EXPECT_EQ(mesh.GetSubMeshes().Count(), 2);

  // The exporter hands over its z convention as the flag.
  auto map = MakeRampMap(5, 5, 20, 20);
  for (uint8_t type : {emtXFile, emtB3d}) {
    TExportSettings settings;
    settings.MeshType = type;
    auto e = MakeExporter(*map, nullptr, "", "d", settings);
    TMesh m(nullptr);
    TTileLodSubMesh* s = e->CreateTileLodSubMesh(&m.GetSubMeshes());
    EXPECT_EQ(Indices(*s)[2], type == emtXFile ? 0 : 1) << int(type);
  }
}

TEST(TileLodSubMesh, CountsTilesAndLimitsAsGiven) {
  TPlainGrid grid(5, 3, true);  // 2 x 1 tiles of 2 x 2 samples
  TMesh mesh(nullptr);
  TTileLodSubMesh s(&mesh.GetSubMeshes(), TExportRect(), 5, 3, 2, 1, grid.Vertices, grid.TexCoords, grid.Collapse,
                    grid.Order, grid.Order, false);
  TTemplateArray<int> drawn;
  // Count 0: every corner resolves to position 0, nothing is drawn.
  s.SetVertexCount(0);
  EXPECT_EQ(s.ResolveVertex(14), 0);
  s.CollectDrawnTriangles(drawn);
  EXPECT_EQ(drawn.Count(), 0);
  // A count just short of a corner sends that corner to what it collapses into.
  s.SetVertexCount(13);
  EXPECT_EQ(s.ResolveVertex(14), 12);
  EXPECT_EQ(s.ResolveVertex(12), 12);
  s.CollectDrawnTriangles(drawn);
  // 13 and 14 both show as 12: (8, 12, 13) and (9, 13, 14) fall to lines and go, while
  // (8, 13, 9) stays as (8, 12, 9).
  EXPECT_EQ(drawn.Count(), 14 * 3);
  // Tile (1, 0) holds columns 2 to 4: the border column 2 belongs to both tiles.
  s.SetVertexCount(15);
  s.SetSingleTileMode(true);
  s.SetSelectedTile(1, 0);
  EXPECT_TRUE(s.InSelectedTile(2));
  EXPECT_TRUE(s.InSelectedTile(14));
  EXPECT_FALSE(s.InSelectedTile(1));
  s.CollectDrawnTriangles(drawn);
  EXPECT_EQ(drawn.Count(), 8 * 3);
  for (int i = 0; i < drawn.Count(); ++i) EXPECT_GE(drawn[i] % 5, 2);
  s.SetSelectedTile(0, 0);
  EXPECT_TRUE(s.InSelectedTile(2));
  EXPECT_FALSE(s.InSelectedTile(3));
  s.CollectDrawnTriangles(drawn);
  EXPECT_EQ(drawn.Count(), 8 * 3);
  for (int i = 0; i < drawn.Count(); ++i) EXPECT_LE(drawn[i] % 5, 2);
}

TEST(TileLodSubMesh, LargeGridsDrawOneTileAndTheLargestCannotLeaveIt) {
  struct Case {
    int Cols, Rows;
    bool StartsSingle, StaysSingle;
  };
  const Case cases[] = {{500, 400, false, false}, {401, 500, true, false}, {1000, 600, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cols * c.Rows);
    TPlainGrid grid(c.Cols, c.Rows);
    TMesh mesh(nullptr);
    TTileLodSubMesh s(&mesh.GetSubMeshes(), TExportRect(), c.Cols, c.Rows, 1, 1, grid.Vertices, grid.TexCoords,
                      grid.Collapse, grid.Order, grid.Order, false);
    EXPECT_EQ(s.GetSingleTileMode(), c.StartsSingle);
    s.SetSingleTileMode(false);
    EXPECT_EQ(s.GetSingleTileMode(), c.StaysSingle);
    s.SetSingleTileMode(true);
    EXPECT_TRUE(s.GetSingleTileMode());
  }
}

TEST(TileLodSubMesh, SettersHaveTheOwningMeshRecompile) {
  TPlainGrid grid(3, 3);
  TMesh mesh(nullptr);
  TTileLodSubMesh s(&mesh.GetSubMeshes(), TExportRect(), 3, 3, 1, 1, grid.Vertices, grid.TexCoords, grid.Collapse,
                    grid.Order, grid.Order, false);
  auto changes = [&](auto&& set) {
    mesh.Dirty.Set(DrawableDirtyDisplayList, false);
    set();
    return mesh.Dirty.Get(DrawableDirtyDisplayList);
  };
  EXPECT_TRUE(changes([&] { s.SetWireframe(false); }));
  EXPECT_TRUE(changes([&] { s.SetVertexCount(4); }));
  EXPECT_FALSE(changes([&] { s.SetSelectedTile(0, 0); }));  // not drawn while every tile shows
  EXPECT_TRUE(changes([&] { s.SetSingleTileMode(true); }));
  EXPECT_TRUE(changes([&] { s.SetSelectedTile(0, 0); }));
  EXPECT_FALSE(s.GetWireframe());
  EXPECT_EQ(s.GetVertexCount(), 4);
}

TEST(TileLodSubMesh, ACopyDrawsWhatTheOriginalDraws) {
  auto map = MakeBumpyMap(13, 13, 60, 60);
  auto e = MakeBumpyExporter(*map, 2, 3, emtXFile, true);
  ASSERT_TRUE(e->BuildProgressiveMeshes());
  TMesh mesh(nullptr);
  TTileLodSubMesh* s = e->CreateTileLodSubMesh(&mesh.GetSubMeshes());
  s->SetVertexCount(20);
  s->SetSingleTileMode(true);
  s->SetSelectedTile(1, 1);
  s->SetWireframe(false);
  std::unique_ptr<TSubMeshBase> base = s->Clone();
  auto* copy = dynamic_cast<TTileLodSubMesh*>(base.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOwner(), nullptr);
  EXPECT_EQ(mesh.GetSubMeshes().Count(), 1);
  EXPECT_EQ(copy->GetVertexCount(), 20);
  EXPECT_FALSE(copy->GetWireframe());
  EXPECT_TRUE(copy->GetSingleTileMode());
  EXPECT_EQ(DrawnCut(*copy), DrawnCut(*s));
  EXPECT_FALSE(DrawnCut(*copy).empty());
}

TEST(TileLodSubMesh, RefusesInputsThatDoNotFitTogether) {
  TPlainGrid grid(3, 3);
  TMesh mesh(nullptr);
  auto make = [&](int cols, int rows, int tiles, const TTemplateArray<int>& collapse,
                  const TTemplateArray<int>& order, const TTemplateArray<int>& inverse) {
    TTileLodSubMesh s(&mesh.GetSubMeshes(), TExportRect(), cols, rows, tiles, tiles, grid.Vertices, grid.TexCoords,
                      collapse, order, inverse, false);
  };
  TTemplateArray<int> selfCollapse = grid.Collapse;
  selfCollapse[4] = 4;  // a walk from 4 would never end
  TTemplateArray<int> outside = grid.Order;
  outside[2] = 9;
  TTemplateArray<int> swapped = grid.Order;
  std::swap(swapped[1], swapped[2]);  // no longer the inverse of the identity order
  TTemplateArray<int> shortMap = grid.Collapse;
  shortMap.SetCount(8);
  EXPECT_THROW(make(3, 3, 0, grid.Collapse, grid.Order, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(3, 3, 3, grid.Collapse, grid.Order, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(4, 3, 1, grid.Collapse, grid.Order, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(3, 3, 1, shortMap, grid.Order, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(3, 3, 1, selfCollapse, grid.Order, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(3, 3, 1, grid.Collapse, outside, grid.Order), std::invalid_argument);
  EXPECT_THROW(make(3, 3, 1, grid.Collapse, grid.Order, swapped), std::invalid_argument);
  // A refused sub-mesh leaves its owner's list as it was.
  EXPECT_EQ(mesh.GetSubMeshes().Count(), 0);
  EXPECT_THROW(MakeExporter(*MakeRampMap(3, 3, 4, 4), nullptr, "", "x", TExportSettings())->CreateTileLodSubMesh(nullptr),
               std::invalid_argument);
}

TEST(TileLodSubMesh, WithoutAProgressiveOrderTheExporterHandsOverTheFullGrid) {
  auto map = MakeRampMap(5, 5, 20, 20);
  TExportSettings settings;
  settings.TilesX = settings.TilesY = 2;
  auto e = MakeExporter(*map, nullptr, "", "f", settings);
  ASSERT_FALSE(e->HasProgressiveOrder());
  TMesh mesh(nullptr);
  TTileLodSubMesh* s = e->CreateTileLodSubMesh(&mesh.GetSubMeshes());
  TTemplateArray<int> drawn;
  s->CollectDrawnTriangles(drawn);
  EXPECT_EQ(drawn.Count(), 2 * 4 * 4 * 3);
  // Every position from 3 on shows as 0: only the .x type's (2, 6, 1) of the first row's cells
  // keeps three corners, as (2, 0, 1).
  s->SetVertexCount(3);
  s->CollectDrawnTriangles(drawn);
  EXPECT_EQ(std::vector<int>(drawn.Data(), drawn.Data() + drawn.Count()), (std::vector<int>{2, 0, 1}));
}

TEST(TileLodSubMesh, AMeshRecordHoldingItIsRefusedOnReading) {
  // The preview sub-mesh has no record of its own: a mesh record that holds one names type 7,
  // which the sub-mesh factory does not make, so reading it fails instead of reading something
  // else.
  TPlainGrid grid(3, 3);
  TMesh mesh(nullptr);
  new TTileLodSubMesh(&mesh.GetSubMeshes(), TExportRect(), 3, 3, 1, 1, grid.Vertices, grid.TexCoords, grid.Collapse,
                      grid.Order, grid.Order, false);  // owned by the list
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  mesh.GetSubMeshes().Write(out);
  TMesh other(nullptr);
  TIMemStream in(buffer.Data, buffer.Size);
  EXPECT_THROW(other.GetSubMeshes().Read(in), EStreamFormatError);
  EXPECT_EQ(other.GetSubMeshes().Count(), 0);
}
