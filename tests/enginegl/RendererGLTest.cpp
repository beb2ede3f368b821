// The OpenGL renderer drawing into an off-screen window, read back pixel by pixel: frames, lines,
// boxes and text where expected, the caches counting the calls they let through, the font's
// display lists, and the renderer without multitexture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/ContextHandle.h"
#include "engine/GLExtensions.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "foundation/geometry/ProjMatrix.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"

namespace {

constexpr uint32_t Blue = 0xFFFF0000u, Red = 0xFF0000FFu, Green = 0xFF00FF00u, White = 0xFFFFFFFFu;

class RendererGL : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
  }
  // A frame cleared blue with identity matrices, so mapping coordinates are device coordinates.
  void BeginBlueFrame() {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 1);
  }
  int CountPixels(uint32_t colour, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> frame = Window.ReadFrame();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += frame[static_cast<size_t>(y) * 64 + x] == colour;
    return n;
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{64, 64};
  std::unique_ptr<TRendererGL> Renderer;
};

}  // namespace

TEST_F(RendererGL, ClearedFrameLinesBoxesAndText) {
  BeginBlueFrame();
  EXPECT_EQ(CountPixels(Blue, 0, 0, 64, 64), 64 * 64);

  // A 2D line along window row 10 (its pixels sit on one side of the row boundary or the other).
  Renderer->SetColour(1, 0, 0, 1);
  Renderer->DrawLine2D(4, 10, 40, 10);
  Renderer->Flush();
  EXPECT_EQ(CountPixels(Red, 4, 9, 40, 11), 36);
  EXPECT_EQ(CountPixels(Red, 0, 0, 64, 64), 36);

  // A rectangle outline: its four sides, nothing inside.
  Renderer->SetColour(0, 1, 0, 1);
  Renderer->DrawRectangle2D(20, 20, 50, 50);
  EXPECT_GT(CountPixels(Green, 30, 19, 40, 21), 9);
  EXPECT_GT(CountPixels(Green, 30, 49, 40, 51), 9);
  EXPECT_GT(CountPixels(Green, 19, 30, 21, 40), 9);
  EXPECT_GT(CountPixels(Green, 49, 30, 51, 40), 9);
  EXPECT_EQ(CountPixels(Blue, 22, 22, 48, 48), 26 * 26);

  // A box through the identity projection: the square from -0.5 to 0.5 is pixels 16 to 48.
  BeginBlueFrame();
  Renderer->SetColour(1, 1, 1, 1);
  TMatrix identity;
  Renderer->DrawBox(TVector3d(-0.5f, -0.5f, -0.5f), TVector3d(0.5f, 0.5f, 0.5f), identity);
  Renderer->Flush();
  EXPECT_GT(CountPixels(White, 16, 15, 48, 17), 30);
  EXPECT_GT(CountPixels(White, 15, 16, 17, 48), 30);
  EXPECT_EQ(CountPixels(Blue, 18, 18, 46, 46), 28 * 28);

  // Text: white pixels above the baseline right of its start, none elsewhere.
  BeginBlueFrame();
  Renderer->SetColour(1, 1, 1, 1);
  EXPECT_TRUE(Renderer->IsStateEnabled(rsDepthTest));
  Renderer->DrawText(TVector3d(6, 40, 0), "HI", false);
  Renderer->Flush();
  int inside = CountPixels(White, 6, 20, 40, 40);
  EXPECT_GT(inside, 20);
  EXPECT_EQ(CountPixels(White, 0, 0, 64, 64), inside);
  // The depth test is back on and the scissor test off again.
  EXPECT_TRUE(Renderer->IsStateEnabled(rsDepthTest));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  Renderer->EndFrame();
  EXPECT_EQ(Window.SwapCount(), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererGL, CachesLetOnlyChangesThrough) {
  TGLCallCounts before = Renderer->GetCallCounts();
  EXPECT_FALSE(Renderer->EnableState(rsDepthTest));
  EXPECT_TRUE(Renderer->EnableState(rsDepthTest));
  EXPECT_EQ(Renderer->GetCallCounts().Enable - before.Enable, 1);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // OpenGL starts with dithering on; the cache knows, so switching it off reaches OpenGL once.
  EXPECT_TRUE(Renderer->DisableState(rsDither));
  EXPECT_FALSE(Renderer->DisableState(rsDither));
  EXPECT_EQ(Renderer->GetCallCounts().Disable - before.Disable, 1);
  EXPECT_FALSE(glIsEnabled(GL_DITHER));
  // Ids beyond the table stand for the alpha test.
  EXPECT_EQ(TRendererGL::GetStateCap(40), static_cast<GLenum>(GL_ALPHA_TEST));
  EXPECT_EQ(TRendererGL::GetStateCap(-1), static_cast<GLenum>(GL_ALPHA_TEST));

  GLuint name = 0;
  glGenTextures(1, &name);
  Renderer->BindTexture(0, GL_TEXTURE_2D, name);
  Renderer->BindTexture(0, GL_TEXTURE_2D, name);
  EXPECT_EQ(Renderer->GetCallCounts().BindTexture - before.BindTexture, 1);
  Renderer->ResetTextureBindings();
  Renderer->BindTexture(0, GL_TEXTURE_2D, name);
  EXPECT_EQ(Renderer->GetCallCounts().BindTexture - before.BindTexture, 2);
  Renderer->BindTexture(9, GL_TEXTURE_2D, name);  // no such slot
  EXPECT_EQ(Renderer->GetCallCounts().BindTexture - before.BindTexture, 2);
  glDeleteTextures(1, &name);

  Renderer->SetPolygonMode(GL_FRONT, GL_FILL);
  Renderer->SetPolygonMode(GL_FRONT, GL_FILL);
  EXPECT_EQ(Renderer->GetCallCounts().PolygonMode - before.PolygonMode, 1);
  Renderer->SetPolygonMode(GL_FRONT_AND_BACK, GL_FILL);  // the back face is not known yet
  Renderer->SetPolygonMode(GL_BACK, GL_FILL);
  Renderer->SetPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  EXPECT_EQ(Renderer->GetCallCounts().PolygonMode - before.PolygonMode, 2);
  Renderer->SetPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  EXPECT_EQ(modes[1], GL_LINE);
}

TEST_F(RendererGL, FontListsComeFromGenListsAndStayApartFromMeshLists) {
  const TGLBitmapFont& font = Renderer->GetFont();
  ASSERT_TRUE(font.IsMade());
  uint32_t base = font.ListBase();
  for (uint32_t code = 0; code < 256; ++code) EXPECT_TRUE(glIsList(base + code)) << code;
  // Lists taken afterwards, as meshes and terrain strips take them, never fall on the font.
  std::vector<std::unique_ptr<TDisplayListHandle>> lists;
  for (int i = 0; i < 1500; ++i) {
    lists.push_back(std::make_unique<TDisplayListHandle>());
    lists.back()->Create(*Renderer);
    uint32_t id = lists.back()->GetId();
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(id >= base && id < base + 256) << id;
  }
  // A second renderer in a window whose context already holds 1500 lists gets its own.
  TOffscreenGLWindow other(32, 32);
  ASSERT_TRUE(other.MakeCurrent());
  GLuint taken = glGenLists(1500);
  TRendererGL second(&other);
  ASSERT_TRUE(second.GetFont().IsMade());
  EXPECT_TRUE(second.GetFont().ListBase() >= taken + 1500 || second.GetFont().ListBase() + 256 <= taken);
}

TEST_F(RendererGL, ReleasedDisplayListIsDeletedOnItsOwnContext) {
  TDisplayListHandle list;
  list.Create(*Renderer);
  uint32_t id = list.GetId();
  ASSERT_NE(id, 0u);
  glNewList(id, GL_COMPILE);
  glEndList();
  EXPECT_TRUE(glIsList(id));
  // Released while another context is current: kept until the owner's next frame.
  TOffscreenGLWindow other(16, 16);
  ASSERT_TRUE(other.MakeCurrent());
  list.Release();
  EXPECT_EQ(list.GetId(), 0u);
  Renderer->BeginFrame();
  EXPECT_FALSE(glIsList(id));
}

// Text is drawn glyph by glyph from the advances that GetTextExtent sums: a space moves the pen by
// its advance in every driver (an empty bitmap's move is lost by some), so each glyph stands where
// the extent of the text before it says.
TEST(RendererGLText, EveryGlyphStandsAtTheExtentOfTheTextBeforeIt) {
  TScopedScriptedDialogs dialogs;
  constexpr int W = 240, H = 40;
  TOffscreenGLWindow window(W, H);
  ASSERT_TRUE(window.Ok());
  TRendererGL renderer(&window);
  ASSERT_TRUE(renderer.GetFont().IsMade());
  // The runs of columns holding the text's white pixels, left to right, as [first, last].
  auto inkRuns = [&](const char* text) {
    renderer.BeginFrame();
    renderer.Clear(0, 0, 1);
    renderer.SetColour(1, 1, 1, 1);
    renderer.DrawText(TVector3d(10, 30, 0), text, false);
    renderer.Flush();
    const std::vector<uint32_t> frame = window.ReadFrame();
    renderer.EndFrame();
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < W; ++x) {
      bool ink = false;
      for (int y = 0; y < H; ++y) ink = ink || frame[static_cast<size_t>(y) * W + x] == White;
      if (!ink) continue;
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.emplace_back(x, x);
    }
    return runs;
  };
  const float space = renderer.GetTextExtent(" ").x, letter = renderer.GetTextExtent("I").x;
  ASSERT_GE(space, 3);
  EXPECT_EQ(renderer.GetTextExtent("I  I").x, 2 * letter + 2 * space);
  const auto alone = inkRuns("I");
  ASSERT_EQ(alone.size(), 1u);
  // Each text ends in an "I" after a space: its last run is that "I", where the rest puts it.
  for (const char* text : {"  I", "I I", "I  I", "I   I", "AB  CD I"}) {
    const std::string before(text, std::strlen(text) - 1);
    const auto runs = inkRuns(text);
    ASSERT_FALSE(runs.empty()) << text;
    EXPECT_NEAR(runs.back().first, alone[0].first + renderer.GetTextExtent(before.c_str()).x, 1.0) << text;
    EXPECT_EQ(runs.back().second - runs.back().first, alone[0].second - alone[0].first) << text;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RendererGLExtensions, SplitAndMatchExactNames) {
  struct Case {
    const char* text;
    bool multitexture, bgra;
  } cases[] = {
      {"GL_ARB_multitexture GL_EXT_bgra", true, true},
      {"GL_ARB_multitexture  GL_EXT_bgra ", true, true},
      {"  GL_EXT_bgra", false, true},
      {"GL_ARB_multitexture_extra", false, false},
      {"gl_arb_multitexture", false, false},
      {"", false, false},
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SetGLExtensionFlags(c.text);
    EXPECT_EQ(GLExtensionFlags[GLFlagARBMultitexture], c.multitexture) << (c.text ? c.text : "null");
    EXPECT_EQ(GLExtensionFlag("GL_EXT_bgra"), c.bgra) << (c.text ? c.text : "null");
  }
  EXPECT_STREQ(GLExtensionFlagNames[GLFlagARBMultitexture], "GL_ARB_multitexture");
  EXPECT_EQ(SplitGLExtensionString("  a  bb c ").size(), 3u);
  std::string longName(500, 'x');
  EXPECT_EQ(SplitGLExtensionString((longName + " GL_EXT_bgra").c_str()).size(), 2u);
  SetGLExtensionFlags(nullptr);
}

TEST(RendererGLExtensions, WithoutMultitextureTheRendererWarnsOnceAndRoutesToUnitZero) {
  TScopedScriptedDialogs dialogs;
  TOffscreenGLWindow window(16, 16);
  ASSERT_TRUE(window.Ok());
  {
    TRendererGL renderer(&window);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_TRUE(renderer.SupportsMultitexture());
    EXPECT_TRUE(GLExtensionFlags[GLFlagARBMultitexture]);
    // Both units: the coordinates reach unit 0 and unit 1.
    renderer.SelectBothUnits();
    renderer.TexCoord2f(0.25f, 0.75f);
    float unit1[4] = {0, 0, 0, 0};
    GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit1);
    GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(unit1[0], 0.25f);
    EXPECT_EQ(unit1[1], 0.75f);
    renderer.DisableMultitexture();
    renderer.SelectBothUnits();
    EXPECT_EQ(renderer.Route(), TMultiTextureGL::TRoute::Unit0);
  }

  // Hidden for this part only (the default, none hidden, comes back however the test ends).
  TRestoreAtEnd showAll([] { SetHiddenGLExtensions({}); });
  SetHiddenGLExtensions({"GL_ARB_multitexture"});
  {
    TRendererGL renderer(&window);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "Your video card doesn't support multitexturing");
    EXPECT_EQ(dialogs.Messages[0].Caption, "Error");
    EXPECT_FALSE(renderer.SupportsMultitexture());
    EXPECT_FALSE(GLExtensionFlags[GLFlagARBMultitexture]);
    EXPECT_EQ(GLExt.glActiveTextureARB, nullptr);
    // Every unit-1 operation is skipped, never a call through a missing entry point.
    renderer.SelectBothUnits();
    renderer.TexCoord2f(0.5f, 0.5f);
    renderer.Enable(GL_TEXTURE_2D);
    renderer.TexCoordPointer(2, GL_FLOAT, 0, nullptr);
    renderer.Disable(GL_TEXTURE_2D);
    float unit0[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit0);
    EXPECT_EQ(unit0[0], 0.5f);
  }
  SetHiddenGLExtensions({});
  {
    TRendererGL renderer(&window);
    EXPECT_TRUE(renderer.SupportsMultitexture());
  }
  EXPECT_EQ(dialogs.Messages.size(), 1u);
}

TEST_F(RendererGL, PickingNeedsAPerspectiveProjection) {
  TOrthoMatrix ortho(10, 64, 64, 1, 100);
  Renderer->SetProjection(ortho);
  Renderer->BeginFrame();
  TCamera camera(nullptr);
  TRay ray;
  EXPECT_FALSE(Renderer->GetPickRay(camera, TVector2d(32, 32), ray));
  TPerspectiveMatrix perspective(64, 64, 0.1f, 100, 0.785f);
  Renderer->SetProjection(perspective);
  ASSERT_TRUE(Renderer->GetPickRay(camera, TVector2d(32, 32), ray));
  // The middle pixel looks straight ahead, along -z from the camera.
  EXPECT_NEAR(ray.Direction.z, -1, 1e-3);
  EXPECT_NEAR(ray.Direction.x, 0, 0.02);
  // The pixel's point on the plane one unit ahead, and the same under an orthographic projection.
  TVector3d point;
  ASSERT_TRUE(Renderer->UnprojectPixel(camera, TVector2d(32, 32), point));
  EXPECT_NEAR(point.z, -1, 1e-4);
  Renderer->SetProjection(ortho);
  EXPECT_FALSE(Renderer->UnprojectPixel(camera, TVector2d(32, 32), point));
  EXPECT_EQ(Renderer->GetPixelScale(camera, camera.GetPosition(), 3), 1.0f);
  EXPECT_GT(Renderer->GetPixelScale(camera, TVector3d(0, 0, -100), 3), 0.0f);
}
