// A brush-sized change of the heightmap sends only the grid items of its rectangle, leaves
// the grid exactly as a full rebuild would, and changes the picture only there.
#include <GL/gl.h>

#include <cmath>
#include <optional>
#include <vector>

#include "ViewFixture.h"
#include "engine/GLBufferObjects.h"
#include "engine/LightSource.h"
#include "engine/Mesh.h"
#include "foundation/heightmap/CellRect.h"

namespace {

void Raise(TTerrainHeightMap& map, int x0, int y0, int size, int amount) {
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) map.SetValue(x, y, map.GetValue(x, y) + amount * (1 + (x + y) % 3));
}

// The grid as a fresh mesh builds it from the map.
void ExpectSameGrid(const THeightMapSubMesh& a, TTerrainHeightMap& map) {
  TMesh mesh(nullptr);
  auto* fresh = new THeightMapSubMesh(&mesh.GetSubMeshes());
  fresh->SetHeightMap(&map);
  ASSERT_EQ(fresh->Vertices.Count(), a.Vertices.Count());
  for (int32_t i = 0; i < a.Vertices.Count(); ++i) {
    ASSERT_EQ(a.Vertices[i], fresh->Vertices[i]) << i;
    ASSERT_EQ(a.Normals[i], fresh->Normals[i]) << i;
  }
}

}  // namespace

TEST(HeightMapSubMeshRuns, RunsPerModeAndReduction) {
  TTerrainHeightMap map(256, 256);
  map.SetExtents(256, 256, 1);
  TMesh mesh(nullptr);
  auto* sub = new THeightMapSubMesh(&mesh.GetSubMeshes());
  sub->SetHeightMap(&map);
  struct TCase {
    uint8_t Mode, Code;
    int Lists;
  } cases[] = {{0, 0, 255}, {3, 0, 255}, {1, 1, 128 + 128}, {2, 0, 256}, {2, 1, 128}, {7, 0, 0}};
  for (const TCase& c : cases) {
    sub->SetDrawMode(c.Mode);
    sub->SetSampleSteps(c.Code, c.Code);
    EXPECT_EQ(sub->GetRunCount(), c.Lists) << int(c.Mode) << " " << int(c.Code);
  }
  // The size rule: exactly 600 000 cells stay whole, one more is reduced with stride 1, and a
  // 2048 x 2048 map is sampled at every second cell.
  struct TSize {
    int W, H, Stride;
    bool Reduced;
  } sizes[] = {{1000, 600, 1, false}, {600001, 1, 1, true}, {2048, 2048, 2, true}};
  for (const TSize& s : sizes) {
    TTerrainHeightMap big(s.W, s.H);
    big.SetExtents(100, 100, 1);
    sub->SetHeightMap(&big);
    EXPECT_EQ(sub->IsReduced(), s.Reduced) << s.W;
    EXPECT_EQ(sub->GetStride(), s.Stride) << s.W;
    EXPECT_EQ(sub->GetGridColumns(), s.W / s.Stride);
  }
  sub->SetHeightMap(&map);
}

TEST_F(ViewFixture, ABrushChangeSendsOnlyTheGridItemsOfItsRectangle) {
  TTerrainHeightMap map(256, 256);
  map.SetExtents(Extent, Extent, 1.0f);
  Terrain->SetHeightMap(&map, &Texture);
  Terrain->SetDrawMode(HeightMapDrawTextured);
  Terrain->SetSampleSteps(0, 0);
  DrawFrame();
  THeightMapSubMesh& sub = *Terrain->GetSubMesh();
  EXPECT_EQ(sub.GetFullUploadCount(), 1);
  EXPECT_EQ(sub.GetUploadedItemCount(), 0);
  // Cells 100 .. 107 of rows 120 .. 127 change: the update recomputes columns 99 .. 108 of rows
  // 119 .. 128 (normals reach one cell out), and only those are sent.
  Raise(map, 100, 120, 8, 40);
  Terrain->UpdateMeshRegion(TCellRect(100, 128, 108, 120));
  DrawFrame();
  EXPECT_EQ(sub.GetFullUploadCount(), 1);
  EXPECT_EQ(sub.GetUploadedItemCount(), 10 * 10);
  ExpectSameGrid(sub, map);
  // Also on a reduced grid (stride 2), in wireframe: the changed rows' lines and columns' lines.
  TTerrainHeightMap big(1600, 1600);
  big.SetExtents(Extent, Extent, 1.0f);
  Terrain->SetHeightMap(&big, &Texture);
  Terrain->SetDrawMode(HeightMapDrawWireframe);
  Terrain->SetSampleSteps(0, 0);
  ASSERT_EQ(sub.GetStride(), 2);
  DrawFrame();
  const int64_t full = sub.GetFullUploadCount(), before = sub.GetUploadedItemCount();
  Raise(big, 301, 401, 9, 25);
  Terrain->UpdateMeshRegion(TCellRect(301, 410, 310, 401));
  DrawFrame();
  // Cells 300 .. 310 and rows 400 .. 410 widened to the stride: grid items 150 .. 155 of grid
  // rows 200 .. 205 are recomputed and sent.
  EXPECT_EQ(sub.GetFullUploadCount(), full);
  EXPECT_EQ(sub.GetUploadedItemCount() - before, 6 * 6);
  ExpectSameGrid(sub, big);
}

// A whole upload is sent a piece at a time, each buffer's sizing a piece of its own and then bands
// of sixteen grid rows, so a long command can report between them; the frame drawn afterwards
// sends nothing more and is the frame of a mesh sent whole at its draw. Buffers large enough are
// kept for a smaller grid, which shows as it did in buffers of its own size.
TEST_F(ViewFixture, AWholeUploadGoesOneBufferOrOneBandOfRowsAPiece) {
  // Bands of colour down the texture, so the texture coordinates show.
  for (int y = 0; y < Texture.Height(); ++y)
    for (int x = 0; x < Texture.Width(); ++x) Texture.SetPixelWord(x, y, 0xFF000000u | uint32_t(y * 4) << 8 | uint32_t(255 - y * 4));
  TTerrainHeightMap small(Cells, 40);
  small.SetExtents(Extent, Extent, 1.0f);
  Raise(small, 5, 5, 20, 7);
  Terrain->SetHeightMap(&small, &Texture);
  Terrain->SetDetail(true);
  DrawFrame();
  const std::vector<uint32_t> smallFrame = Window.ReadFrame();

  TTerrainHeightMap map(Cells, 100);
  map.SetExtents(Extent, Extent, 1.0f);
  Raise(map, 10, 20, 30, 9);
  Terrain->SetHeightMap(&map, &Texture);
  THeightMapSubMesh& sub = *Terrain->GetSubMesh();
  ASSERT_TRUE(Window.MakeCurrent());
  const int32_t pieces = sub.CompilePending(*Renderer, 0);
  // The detail coordinates, three buffers (the grid's vertices with their normals, the texture
  // and the detail coordinates), then 100 rows in bands of 16.
  EXPECT_EQ(pieces, 4 + 7);
  const int64_t uploads = sub.GetFullUploadCount();
  int32_t calls = 0;
  for (int32_t left = pieces; left > 0; ++calls) {
    const int32_t now = sub.CompilePending(*Renderer, 1);
    EXPECT_EQ(now, left - 1) << "piece " << calls;
    left = now;
    if (calls > pieces) break;
  }
  EXPECT_EQ(calls, pieces);
  EXPECT_EQ(sub.GetFullUploadCount(), uploads + 1);
  DrawFrame();
  EXPECT_EQ(sub.GetFullUploadCount(), uploads + 1);
  const std::vector<uint32_t> inPieces = Window.ReadFrame();
  Terrain->RebuildMesh();
  DrawFrame();
  EXPECT_EQ(sub.GetFullUploadCount(), uploads + 2);
  EXPECT_EQ(Window.ReadFrame(), inPieces);

  Terrain->SetHeightMap(&small, &Texture);
  DrawFrame();
  EXPECT_EQ(Window.ReadFrame(), smallFrame);
}

TEST_F(ViewFixture, ABrushChangeAltersThePictureOnlyAroundItsRectangle) {
  TTerrainHeightMap map(Cells, Cells);
  map.SetExtents(Extent, Extent, 1.0f);
  Terrain->SetHeightMap(&map, &Texture);
  Terrain->SetDrawMode(HeightMapDrawShaded);
  Terrain->LightingStyle = TKorTerrain::LightingShaded;
  auto* light = new TLightSource(&World);
  light->SetDiffuse({1, 1, 1, 1});
  light->MoveTo(TVector3d(1, 1, 0.3f));
  DrawFrame();
  std::vector<uint32_t> before = Window.ReadFrame();
  Raise(map, 28, 30, 6, 4);
  Terrain->UpdateMeshRegion(TCellRect(28, 36, 34, 30));
  DrawFrame();
  std::vector<uint32_t> after = Window.ReadFrame();
  // From 200 above with a 45 degree view, 165.7 units of ground span the 128 pixels, centred on
  // the terrain's middle (320). Changed normals reach cells 27 .. 34 and 29 .. 36, so the
  // triangles touching them lie within cells 26 .. 35 and 28 .. 37 (10 units a cell).
  auto pixel = [](float units) { return (units - (320 - 82.84f)) / 165.69f * 128; };
  // Raised ground is nearer the eye and shows larger, and the lit normals blend over a cell.
  float x0 = pixel(260) - 12, x1 = pixel(350) + 12;
  float zLow = pixel(280), zHigh = pixel(370);
  // Screen rows may run either way along z.
  float y0 = std::min(zLow, 128 - zHigh) - 12, y1 = std::max(zHigh, 128 - zLow) + 12;
  int changed = 0, outside = 0;
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      if (before[y * Size + x] == after[y * Size + x]) continue;
      ++changed;
      if (x < x0 || x > x1 || y < y0 || y > y1) {
        ++outside;
        if (outside < 5) ADD_FAILURE() << x << "," << y << " box " << x0 << ".." << x1 << " " << y0 << ".." << y1;
      }
    }
  EXPECT_GT(changed, 200);
  EXPECT_EQ(outside, 0);
  // The same picture as a terrain built whole from the changed map.
  Terrain->RebuildMesh();
  DrawFrame();
  EXPECT_EQ(Window.ReadFrame(), after);
}

// A driver that cannot keep a buffer mapped for good gets the same grid by mapping a range of it
// by name, one that maps only a bound buffer through that, and one that cannot map buffers
// through plain copies: the whole upload (its bands of rows longer than one copy's items) and a
// brush change show the frames of the storage mapped for good, and the frame of a grid rebuilt
// whole; no buffer stays bound for the arrays drawn afterwards.
TEST_F(ViewFixture, WithoutBufferMappingTheSameFramesShow) {
  // Hills lit from the side, so that every height and normal shows.
  TTerrainHeightMap map(300, 300);
  map.SetExtents(Extent, Extent, 1.0f);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) map.SetValue(x, y, int(40 * std::sin(x * 0.21) + 40 * std::cos(y * 0.17)));
  Terrain->SetDrawMode(HeightMapDrawShaded);
  Terrain->LightingStyle = TKorTerrain::LightingShaded;
  auto* light = new TLightSource(&World);
  light->SetDiffuse({1, 1, 1, 1});
  light->MoveTo(TVector3d(1, 1, 0.3f));
  // The whole terrain in view.
  LookDown(800);
  THeightMapSubMesh& sub = *Terrain->GetSubMesh();
  enum { Persistent, Named, Bound, Copied, Ways };
  static const char* const names[Ways] = {"mapped for good", "mapped by name", "mapped bound", "copied"};
  static const TBufferMappingLimit limits[Ways] = {TBufferMappingLimit::NotPersistent, TBufferMappingLimit::NotPersistent,
                                                   TBufferMappingLimit::BoundOnly, TBufferMappingLimit::NoMapping};
  ASSERT_TRUE(Window.MakeCurrent());
  // The driver of the tests (llvmpipe) has buffer storage.
  ASSERT_NE(GLBuffers().BufferStorage, nullptr);
  std::vector<uint32_t> frames[Ways][2];
  for (int way = Persistent; way < Ways; ++way) {
    SCOPED_TRACE(names[way]);
    ASSERT_TRUE(Window.MakeCurrent());
    std::optional<TScopedNoBufferMapping> noMapping;
    if (way != Persistent) noMapping.emplace(limits[way]);
    TTerrainHeightMap copy(300, 300);
    copy.SetExtents(Extent, Extent, 1.0f);
    copy.Assign(map);
    Terrain->SetHeightMap(&copy, &Texture);
    DrawFrame();
    EXPECT_EQ(sub.IsGridMappedPersistently(), way == Persistent);
    const int64_t uploads = sub.GetFullUploadCount(), items = sub.GetUploadedItemCount();
    frames[way][0] = Window.ReadFrame();
    Raise(copy, 140, 150, 12, 30);
    Terrain->UpdateMeshRegion(TCellRect(140, 162, 152, 150));
    DrawFrame();
    EXPECT_EQ(sub.GetFullUploadCount(), uploads);
    EXPECT_EQ(sub.GetUploadedItemCount() - items, 14 * 14);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    frames[way][1] = Window.ReadFrame();
    EXPECT_NE(frames[way][1], frames[way][0]);
    Terrain->RebuildMesh();
    DrawFrame();
    EXPECT_EQ(Window.ReadFrame(), frames[way][1]);
    ExpectSameGrid(sub, copy);
    Terrain->SetHeightMap(&Map, &Texture);
  }
  for (int way = Named; way < Ways; ++way) {
    EXPECT_EQ(frames[way][0], frames[Persistent][0]) << names[way];
    EXPECT_EQ(frames[way][1], frames[Persistent][1]) << names[way];
  }
}

// The grid's heights and normals are the map's own (GetScaledValue and GetNormal at the sampled
// cells), at the edges and corners too, on maps one cell wide or high and on a reduced grid: as
// built, and after every cell changed and the grid was brought up to date by region updates of
// its four quarters.
TEST(HeightMapSubMeshLists, TheGridHoldsTheMapsHeightsAndNormals) {
  struct TSize {
    int W, H;
  } sizes[] = {{7, 5}, {1, 6}, {6, 1}, {2, 2}, {2000, 1250}};
  for (const TSize& size : sizes) {
    TTerrainHeightMap map(size.W, size.H);
    map.SetExtents(300, 200, 0.25f);
    for (int y = 0; y < size.H; ++y)
      for (int x = 0; x < size.W; ++x) map.SetValue(x, y, (x * 37 + y * 91) % 211 - 100 + (x * y) % 7);
    TMesh mesh(nullptr);
    auto* sub = new THeightMapSubMesh(&mesh.GetSubMeshes());
    sub->SetHeightMap(&map);
    const int stride = sub->GetStride();
    ASSERT_EQ(sub->Vertices.Count(), sub->GetGridColumns() * sub->GetGridRows());
    auto expectMapsOwn = [&](const char* when) {
      for (int i = 0; i < sub->GetGridRows(); ++i)
        for (int j = 0; j < sub->GetGridColumns(); ++j) {
          const int item = i * sub->GetGridColumns() + j;
          ASSERT_EQ(sub->Vertices[item].y, map.GetScaledValue(j * stride, i * stride))
              << when << " " << size.W << " " << j << "," << i;
          ASSERT_EQ(sub->Normals[item], map.GetNormal(j * stride, i * stride)) << when << " " << size.W << " " << j << "," << i;
        }
    };
    expectMapsOwn("built");
    for (int y = 0; y < size.H; ++y)
      for (int x = 0; x < size.W; ++x) map.SetValue(x, y, map.GetValue(x, y) + (x * x + 3 * y) % 13 - 6);
    const int midX = size.W / 2, midY = size.H / 2;
    for (const TCellRect& r : {TCellRect(0, midY, midX, 0), TCellRect(midX, midY, size.W, 0), TCellRect(0, size.H, midX, midY),
                               TCellRect(midX, size.H, size.W, midY)})
      sub->UpdateRegion(r);
    expectMapsOwn("updated");
  }
}
