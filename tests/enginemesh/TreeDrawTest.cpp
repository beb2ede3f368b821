// Billboards and trees drawn through the OpenGL renderer into an off-screen window and read back:
// a billboard shows the same front from every turn about the vertical axis with its clear texels
// open, a tree shows bark on its trunk and cut-out leaves in its crown, and both give back the
// states they switch.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Billboard.h"
#include "engine/Material.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "engine/TreeMesh.h"
#include "engine/World.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"

namespace {

constexpr uint32_t Black = 0xFF000000u, Green = 0xFF00FF00u;

// A 4 x 4 texture: the left half of the columns in `clear` (alpha 0), the rest in `solid`.
TMaterial* AddTexturedMaterial(TWorld& world, const char* name, uint32_t solid, uint32_t clear) {
  TMaterialList& list = world.GetMaterials();
  auto* material = new TMaterial(&list);
  material->SetName(name);
  list.Add(material);
  TBitmap32& image = *material->GetTexture().GetBitmap();
  image.SetSize(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.SetPixelWord(x, y, x < 2 ? clear : solid);
  material->GetTexture().SetEnvMode(1);  // modulate: the texel's alpha reaches the alpha test
  material->GetTexture().SetDisabled(false);
  return material;
}

bool IsGreenish(uint32_t p) {
  uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
  return g > 100 && r < 40 && b < 40;
}

class TreeDraw : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
  }
  // A black frame of the rectangle x0..x1, y0..y1 looking down -z, lighting and culling off.
  void BeginFrame(float x0, float x1, float y0, float y1) {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    Renderer->DisableState(rsLighting);
    Renderer->DisableState(rsCullFace);
    // Texture coordinates to unit 0, as the world renderer sends them in every frame.
    Renderer->SelectUnit0();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  int Count(bool (*test)(uint32_t)) {
    int n = 0;
    for (uint32_t p : Window.ReadFrame()) n += test(p);
    return n;
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{64, 64};
  std::unique_ptr<TRendererGL> Renderer;
};

}  // namespace

TEST_F(TreeDraw, BillboardFacesTheViewerWithItsClearHalfOpen) {
  TWorld world;
  AddTexturedMaterial(world, "poster", Green, 0x000000FFu);  // clear texels are red, alpha 0
  TBillboard board(&world);
  board.MaterialName = "poster";
  TSubMesh* quad = board.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    quad->Vertices.Add(TVector3d(c[0], c[1], 0));
    quad->TexCoords.Add(TVector3d((c[0] + 1) / 2, (c[1] + 1) / 2, 0));
  }
  // The quad is 2 wide on a 4 wide view: columns 16 .. 47, its opaque half 32 .. 47.
  for (float yaw : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(yaw);
    BeginFrame(-2, 2, -2, 2);
    glRotatef(yaw, 0, 1, 0);
    board.Draw(*Renderer);
    Renderer->Flush();
    EXPECT_EQ(Window.Pixel(40, 32), Green);
    EXPECT_EQ(Window.Pixel(24, 32), Black);  // the clear half shows the background
    EXPECT_EQ(Window.Pixel(8, 32), Black);
    EXPECT_EQ(Count([](uint32_t p) { return p == Green; }), 16 * 32);
    EXPECT_FALSE(Renderer->IsStateEnabled(rsAlphaTest));
  }
  // From straight above the matrix gives no turn about the vertical: the quad stays edge-on.
  BeginFrame(-2, 2, -2, 2);
  glRotatef(90, 1, 0, 0);
  board.Draw(*Renderer);
  Renderer->Flush();
  EXPECT_EQ(Count([](uint32_t p) { return p == Green; }), 0);
}

TEST_F(TreeDraw, TreeShowsBarkOnTheTrunkAndCutOutLeavesInTheCrown) {
  auto draw = [&](uint32_t leafClear) {
    TWorld world;
    AddTexturedMaterial(world, "bark", 0xFF2060A0u, 0xFF2060A0u);
    AddTexturedMaterial(world, "leaf", Green, leafClear);
    SharedParkMiller().SetState(1.0);
    TTreeMesh tree(&world);
    tree.BranchMaterialName = "bark";
    tree.LeafMaterialName = "leaf";
    tree.LeafBackMaterialName = "leaf";
    BeginFrame(-2, 2, -1, 3);  // 16 pixels a unit; the foot at row 56
    tree.Draw(*Renderer);
    Renderer->Flush();
  };
  draw(0x0000FF00u);  // the leaves' left halves clear
  // Bark below the first split (the trunk reaches y = 1): y = 0.4 is row 41.
  EXPECT_EQ(Window.Pixel(32, 41), 0xFF2060A0u);
  EXPECT_EQ(Window.Pixel(2, 62), Black);
  EXPECT_EQ(Window.Pixel(14, 41), Black);  // beside the trunk
  const int cut = Count(IsGreenish);
  EXPECT_GT(cut, 100);
  // Nothing else shows: no clear texel of a leaf is drawn in any colour.
  EXPECT_EQ(Count([](uint32_t p) { return p != Black && p != 0xFF2060A0u && !IsGreenish(p); }), 0);
  draw(Green);  // the same leaves without clear texels
  const int whole = Count(IsGreenish);
  EXPECT_GT(whole, cut + 50);
}

TEST_F(TreeDraw, TreeWithoutMaterialsGivesBackTheStatesItFound) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    TTreeMesh tree(nullptr);
    BeginFrame(-2, 2, -1, 3);
    for (int32_t state : {rsCullFace, rsColorMaterial, rsAlphaTest}) {
      if (on)
        Renderer->EnableState(state);
      else
        Renderer->DisableState(state);
    }
    glAlphaFunc(GL_LEQUAL, 0.25f);
    tree.Draw(*Renderer);
    Renderer->Flush();
    for (GLenum cap : {GL_CULL_FACE, GL_COLOR_MATERIAL, GL_ALPHA_TEST}) EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, on);
    for (int32_t state : {rsCullFace, rsColorMaterial, rsAlphaTest}) EXPECT_EQ(Renderer->IsStateEnabled(state), on);
    GLint function = 0;
    GLfloat reference = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(function, GL_LEQUAL);
    EXPECT_FLOAT_EQ(reference, 0.25f);
    // Drawn at all: white bark without a material.
    EXPECT_EQ(Window.Pixel(32, 41), 0xFFFFFFFFu);
  }
}
