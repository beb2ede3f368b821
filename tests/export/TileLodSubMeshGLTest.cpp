// The preview tile sub-mesh drawn by the OpenGL renderer into an off-screen window and read
// back: a flat 2 x 1-tile terrain seen straight from above fills the window, one tile fills its
// half, a count of 0 leaves the background, outlines leave the cells' insides empty, the whole
// grid's texture coordinates spread one texture over both tiles, and OpenGL's feedback receives
// exactly the triangles the sub-mesh reports at every count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ExportTestSupport.h"
#include "engine/Mesh.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "export/TileLodSubMesh.h"
#include "platform/Dialogs.h"

namespace {

constexpr uint32_t Blue = 0xFFFF0000u, Red = 0xFF0000FFu, Green = 0xFF00FF00u, White = 0xFFFFFFFFu,
                   Yellow = 0xFF00FFFFu;
constexpr int Side = 64;
// Square cells: 9 x 5 cells over a width of 72 are 40 deep.
// The ground from the first sample to the last: 9 x 5 samples, cells of 8.
constexpr float Width = 64, Depth = 32;

class TileLodSubMeshGL : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    // A flat map cut into 2 x 1 tiles of 4 x 4 samples: a 9 x 5 grid over Width x Depth, z from 0
    // (the .b3d type keeps z as it is).
    Map = std::make_unique<TTerrainHeightMap>(9, 5);
    Map->SetExtents(Width * 9 / 8, Depth * 5 / 4, 0.5f);
    Map->FillBorder();
    TExportSettings s;
    s.TilesX = 2, s.TilesY = 1, s.SamplesX = 4, s.SamplesY = 4;
    s.MeshType = emtB3d;
    Exporter = MakeExporter(*Map, nullptr, "", "flat", s);
    Mesh = std::make_unique<TMesh>(nullptr);
    Tile = Exporter->CreateTileLodSubMesh(&Mesh->GetSubMeshes());
  }
  void TearDown() override {
    if (Texture) glDeleteTextures(1, &Texture);
  }

  // A cleared frame looking straight down on the grid: x across the window, z = 0 on the top
  // row and z = Depth on the bottom row, with a margin of world units around.
  void BeginTopView(float margin = 0) {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 1);
    Renderer->DisableState(rsCullFace);
    Renderer->DisableState(rsLighting);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-margin, Width + margin, -Depth - margin, margin, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    Renderer->SetColour(1, 1, 1, 1);
  }
  int Count(uint32_t colour, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> frame = Window.ReadFrame();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += frame[static_cast<size_t>(y) * Side + x] == colour;
    return n;
  }
  // Draws the mesh (through its display list) as the preview terrain does.
  void DrawMesh() {
    Mesh->Draw(*Renderer);
    Renderer->FinishPrimitive();
    glFinish();
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{Side, Side};
  std::unique_ptr<TRendererGL> Renderer;
  std::unique_ptr<TTerrainHeightMap> Map;
  std::unique_ptr<TTerrainXFileExporter> Exporter;
  std::unique_ptr<TMesh> Mesh;
  TTileLodSubMesh* Tile = nullptr;
  GLuint Texture = 0;
};

// The polygons OpenGL's feedback mode receives from one draw of the sub-mesh.
int FeedbackTriangles(TRendererGL& renderer, TTileLodSubMesh& tile) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  tile.Draw(renderer);
  renderer.FinishPrimitive();
  const GLint values = glRenderMode(GL_RENDER);
  int polygons = 0;
  for (GLint i = 0; i < values;) {
    const int token = int(buffer[size_t(i)]);
    if (token == GL_POLYGON_TOKEN) {
      const int corners = int(buffer[size_t(i) + 1]);
      EXPECT_EQ(corners, 3);
      ++polygons;

      i += 2 + corners * 2;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 2;
    } else {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return polygons;
}

}  // namespace

TEST_F(TileLodSubMeshGL, AFlatTileShowsWhereItLies) {
  Tile->SetWireframe(false);
  BeginTopView();
  DrawMesh();
  EXPECT_EQ(Count(White, 0, 0, Side, Side), Side * Side);

  // Only tile (1, 0): the right half; the mesh recompiles its list after the change.
  Tile->SetSingleTileMode(true);
  Tile->SetSelectedTile(1, 0);
  BeginTopView();
  DrawMesh();
  EXPECT_EQ(Count(White, 33, 0, Side, Side), 31 * Side);
  EXPECT_EQ(Count(Blue, 0, 0, 31, Side), 31 * Side);
  Tile->SetSelectedTile(0, 0);
  BeginTopView();
  DrawMesh();
  EXPECT_EQ(Count(White, 0, 0, 31, Side), 31 * Side);
  EXPECT_EQ(Count(Blue, 33, 0, Side, Side), 31 * Side);

  // Count 0: nothing.
  Tile->SetVertexCount(0);
  BeginTopView();
  DrawMesh();
  EXPECT_EQ(Count(Blue, 0, 0, Side, Side), Side * Side);
  EXPECT_EQ(Mesh->GetCompileCount(), 4);
}

TEST_F(TileLodSubMeshGL, OutlinesLeaveTheCellsEmpty) {
  ASSERT_TRUE(Tile->GetWireframe());
  BeginTopView();
  DrawMesh();
  // Cells are 8 x 16 pixels; a point of each cell's upper-left triangle away from its edges and
  // its diagonal stays background, while the lines light a good share of the window.
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 8; ++cx) EXPECT_EQ(Count(Blue, cx * 8 + 2, cy * 16 + 3, cx * 8 + 4, cy * 16 + 5), 4);
  const int lit = Count(White, 0, 0, Side, Side);
  EXPECT_GT(lit, Side * 8);
  EXPECT_LT(lit, Side * Side / 2);
  // The polygon mode is filled again after the draw.
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_EQ(modes[1], GL_FILL);
}

TEST_F(TileLodSubMeshGL, OneTextureSpansTheWholeGrid) {
  // 2 x 2 texels: red, green on the first row; yellow, white on the second.
  const uint32_t texels[4] = {Red, Green, Yellow, White};
  glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  Tile->SetWireframe(false);
  BeginTopView();
  // The preview terrain routes the coordinates to the units it textures with.
  Renderer->SelectUnit0();
  Renderer->EnableState(rsTexture2D);
  Renderer->BindTexture(0, GL_TEXTURE_2D, Texture);
  Tile->Draw(*Renderer);
  Renderer->FinishPrimitive();
  glFinish();
  Renderer->DisableState(rsTexture2D);
  // u follows x over both tiles, v follows z from the top row.
  EXPECT_EQ(Count(Red, 0, 0, 31, 31), 31 * 31);
  EXPECT_EQ(Count(Green, 33, 0, Side, 31), 31 * 31);
  EXPECT_EQ(Count(Yellow, 0, 33, 31, Side), 31 * 31);
  EXPECT_EQ(Count(White, 33, 33, Side, Side), 31 * 31);
}

TEST_F(TileLodSubMeshGL, OpenGLReceivesTheReportedTrianglesAtEveryCount) {
  auto map = MakeRampMap(9, 5, Width, Depth);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) map->SetValue(x, y, int16_t(((x * 7 + y * 13) % 5) * 40));
  map->FillBorder();
  TExportSettings s;
  s.TilesX = 2, s.TilesY = 1, s.SamplesX = 4, s.SamplesY = 4;
  s.MeshType = emtB3d;
  auto e = MakeExporter(*map, nullptr, "", "bumpy", s);
  ASSERT_TRUE(e->BuildProgressiveMeshes());
  TMesh mesh(nullptr);
  TTileLodSubMesh* tile = e->CreateTileLodSubMesh(&mesh.GetSubMeshes());
  tile->SetWireframe(false);
  // With a margin, so that no triangle touches the clipping planes: the clipper would hand a
  // clipped triangle on as several.
  BeginTopView(1);
  TTemplateArray<int> drawn;
  for (bool single : {false, true})
    for (int count = 0; count <= e->GetVertexCount(); ++count) {
      tile->SetSingleTileMode(single);
      tile->SetSelectedTile(1, 0);
      tile->SetVertexCount(count);
      tile->CollectDrawnTriangles(drawn);
      EXPECT_EQ(FeedbackTriangles(*Renderer, *tile), drawn.Count() / 3) << "count " << count << " single " << single;
    }
  EXPECT_EQ(FeedbackTriangles(*Renderer, *tile), 2 * 4 * 4);
}
