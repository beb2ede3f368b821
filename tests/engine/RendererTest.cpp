// The renderer interface: planes, viewport mapping and the line-built shapes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/RendererBase.h"

namespace {

struct TFixedWindow : TRenderWindow {
  int32_t Width = 0, Height = 0;
  void GetClientSize(int32_t& width, int32_t& height) const override {
    width = Width;
    height = Height;
  }
};

// Records the lines it is asked to draw.
struct TRecordingRenderer : TRendererBase {
  using TRendererBase::TRendererBase;
  bool DrawWorld(TWorld&, const TPixelRect&, TCamera&, int32_t) override { return true; }
  void DrawLine(const TVector3d& a, const TVector3d& b) override {
    Lines.push_back({a, b});
    Colours.push_back(GetColour());
  }
  TSimpleString GetRendererName() const override { return TSimpleString("test"); }
  TSimpleString GetVersionString() const override { return TSimpleString("0"); }
  int32_t GetMaxTextureSize() const override { return 0; }
  std::vector<std::pair<TVector3d, TVector3d>> Lines;
  std::vector<TRenderColour> Colours;
};

TEST(Renderer, NearAndFarPlanes) {
  TRecordingRenderer r(nullptr);
  struct TCase {
    float Value, Near, Far;
  };
  for (const TCase& c : {TCase{0, 0.0001f, 0.0001f}, TCase{-5, 0.0001f, 0.0001f}, TCase{0.00005f, 0.00005f, 0.0001f},
                         TCase{3, 3, 3}}) {
    r.SetNearPlane(c.Value);
    r.SetFarPlane(c.Value);
    EXPECT_FLOAT_EQ(r.GetNearPlane(), c.Near);
    EXPECT_FLOAT_EQ(r.GetFarPlane(), c.Far);
  }
  TOrthoMatrix ortho;
  r.SetProjection(ortho);
  EXPECT_FALSE(r.GetProjection().IsPerspective());
}

TEST(Renderer, PixelMapping) {
  TFixedWindow window;
  TRecordingRenderer r(&window);
  EXPECT_EQ(r.PixelToMap(10, 10), TVector2d(0, 0));  // before the first frame
  window.Width = 200;
  window.Height = 100;
  r.BeginFrame();
  EXPECT_EQ(r.GetViewportWidth(), 200);
  EXPECT_EQ(r.PixelToMap(0, 0), TVector2d(-1, 1));
  EXPECT_EQ(r.PixelToMap(200, 100), TVector2d(1, -1));
  EXPECT_EQ(r.PixelToMap(100.0f, 50.0f), TVector2d(0, 0));
  // A viewport in the lower right quarter (y counts from the bottom edge).
  r.SetViewport(100, 0, 100, 50);
  EXPECT_EQ(r.PixelToMap(100, 50), TVector2d(-1, 1));
  EXPECT_EQ(r.MapToPixel(1, -1), TVector2d(200, 100));
  TVector2d there = r.MapToPixel(0.5f, 0.25f);
  EXPECT_EQ(r.PixelToMap(there.x, there.y), TVector2d(0.5f, 0.25f));
  // Degenerate viewport and mapping rectangle give numbers, not infinities.
  r.SetViewport(0, 0, 0, 0);
  EXPECT_EQ(r.PixelToMap(5, 5), TVector2d(0, 0));
  r.SetViewport(0, 0, 200, 100);
  r.SetMapRect(1, 1, 0, 2);
  EXPECT_EQ(r.MapToPixel(7, 1).x, 0);
}

TEST(Renderer, BoxAndRectangleEdges) {
  TRecordingRenderer r(nullptr);
  r.DrawBox(TVector3d(0, 0, 0), TVector3d(1, 2, 3), TMatrix());
  ASSERT_EQ(r.Lines.size(), 12u);
  const TVector3d corners[8] = {{0, 2, 3}, {1, 2, 3}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 0, 0}, {0, 0, 0}};
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 7}, {7, 4}, {4, 5}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(r.Lines[static_cast<size_t>(i)].first, corners[edges[i][0]]) << i;
    EXPECT_EQ(r.Lines[static_cast<size_t>(i)].second, corners[edges[i][1]]) << i;
  }
  r.Lines.clear();
  r.DrawRectangle(TVector3d(5, 5, 1), 2, 1);
  ASSERT_EQ(r.Lines.size(), 4u);
  EXPECT_EQ(r.Lines[0].first, TVector3d(3, 4, 1));
  EXPECT_EQ(r.Lines[3].second, TVector3d(3, 4, 1));

  TFixedWindow window;
  window.Width = 100;
  window.Height = 100;
  TRecordingRenderer overlay(&window);
  overlay.BeginFrame();
  overlay.DrawFrame2D(0, 0, 100, 100, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1});
  ASSERT_EQ(overlay.Lines.size(), 4u);
  EXPECT_EQ(overlay.Colours[0][0], 1);
  EXPECT_EQ(overlay.Colours[3][0], 0.2f);
  EXPECT_EQ(overlay.GetColour()[0], 0.2f);  // the dark colour stays current
  EXPECT_EQ(overlay.Lines[0].first, TVector3d(-1, -1, 0));  // bottom edge, light
}

TEST(Canvas, KeepsItsRendererAndLastDraw) {
  TOGLCanvas canvas(nullptr);
  EXPECT_EQ(canvas.GetRenderer(), nullptr);
  canvas.Draw(3);
  EXPECT_EQ(canvas.GetLastDrawArgument(), 3);
}

}  // namespace
