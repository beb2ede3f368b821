#include "engine/RendererBase.h"

TRendererBase::TRendererBase(TRenderWindow* window)
    : FWindow(window), FProjection(std::make_unique<TPerspectiveMatrix>()) {}

TRendererBase::~TRendererBase() = default;

void TRendererBase::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  FViewportX = static_cast<float>(x);
  FViewportY = static_cast<float>(y);
  FViewportWidth = static_cast<float>(width);
  FViewportHeight = static_cast<float>(height);
}

void TRendererBase::BeginFrame() {
  int32_t width = 0, height = 0;
  if (FWindow) FWindow->GetClientSize(width, height);
  FClientWidth = width;
  FClientHeight = height;
  SetViewport(0, 0, width, height);
}

void TRendererBase::SetColour(float red, float green, float blue, float alpha) { FColour = {red, green, blue, alpha}; }

void TRendererBase::SetNearPlane(float value) { FNearPlane = value > 0 ? value : 0.0001f; }

void TRendererBase::SetFarPlane(float value) { FFarPlane = value > 0.0001f ? value : 0.0001f; }

void TRendererBase::SetProjection(const TProjMatrix& projection) { FProjection = projection.Clone(); }

void TRendererBase::DrawRectangle(const TVector3d& c, float a, float b) {
  TVector3d p0(c.x - a, c.y - b, c.z), p1(c.x + a, c.y - b, c.z), p2(c.x + a, c.y + b, c.z), p3(c.x - a, c.y + b, c.z);
  DrawLine(p0, p1);
  DrawLine(p1, p2);
  DrawLine(p2, p3);
  DrawLine(p3, p0);
}

void TRendererBase::DrawBox(const TVector3d& m, const TVector3d& M, const TMatrix& matrix) {
  TVector3d corners[8] = {{m.x, M.y, M.z}, {M.x, M.y, M.z}, {M.x, M.y, m.z}, {m.x, M.y, m.z},
                          {m.x, m.y, M.z}, {M.x, m.y, M.z}, {M.x, m.y, m.z}, {m.x, m.y, m.z}};
  TVector3d moved[8];
  matrix.TransformPoints(8, corners, 1, moved, 1);
  static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 7},
                                   {7, 4}, {4, 5}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) DrawLine(moved[e[0]], moved[e[1]]);
}

TVector2d TRendererBase::PixelToMap(float px, float py) const {
  if (FClientWidth == 0 || FClientHeight == 0 || FViewportWidth == 0 || FViewportHeight == 0) return {0, 0};
  float top = static_cast<float>(FClientHeight) - (FViewportY + FViewportHeight);
  float x = FMapXMin + (px - FViewportX) / FViewportWidth * (FMapXMax - FMapXMin);
  float y = FMapYMin + (1 - (py - top) / FViewportHeight) * (FMapYMax - FMapYMin);
  return {x, y};
}

TVector2d TRendererBase::MapToPixel(float x, float y) const {
  float top = static_cast<float>(FClientHeight) - (FViewportY + FViewportHeight);
  float spanX = FMapXMax - FMapXMin, spanY = FMapYMax - FMapYMin;
  float px = spanX != 0 ? FViewportX + (x - FMapXMin) / spanX * FViewportWidth : FViewportX;
  float py = spanY != 0 ? top + (1 - (y - FMapYMin) / spanY) * FViewportHeight : top;
  return {px, py};
}

void TRendererBase::DrawLine2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TVector2d a = PixelToMap(x1, y1), b = PixelToMap(x2, y2);
  DrawLine(TVector3d(a.x, a.y, 0), TVector3d(b.x, b.y, 0));
}

void TRendererBase::DrawRectangle2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TVector2d a = PixelToMap(x1, y1), b = PixelToMap(x2, y2);
  DrawLine(TVector3d(a.x, a.y, 0), TVector3d(b.x, a.y, 0));
  DrawLine(TVector3d(a.x, b.y, 0), TVector3d(b.x, b.y, 0));
  DrawLine(TVector3d(a.x, a.y, 0), TVector3d(a.x, b.y, 0));
  DrawLine(TVector3d(b.x, a.y, 0), TVector3d(b.x, b.y, 0));
}

void TRendererBase::DrawFrame2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TRenderColour& light,
                                const TRenderColour& dark) {
  TVector2d a = PixelToMap(x1, y1), b = PixelToMap(x2, y2);
  SetColour(light[0], light[1], light[2], light[3]);
  DrawLine(TVector3d(a.x, b.y, 0), TVector3d(b.x, b.y, 0));
  DrawLine(TVector3d(a.x, a.y, 0), TVector3d(a.x, b.y, 0));
  SetColour(dark[0], dark[1], dark[2], dark[3]);
  DrawLine(TVector3d(a.x, a.y, 0), TVector3d(b.x, a.y, 0));
  DrawLine(TVector3d(b.x, a.y, 0), TVector3d(b.x, b.y, 0));
}
