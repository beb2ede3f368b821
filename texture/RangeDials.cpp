#include "texture/RangeDials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/image/Bitmap32.h"
#include "texture/TextureLayer.h"

namespace {

constexpr float TwoPi = 6.28318530718f;
constexpr float DegToRad = 0.017453292f;

// The few canvas operations the dials need, on the picture's pixels: a pen (colour and width)
// for lines and outlines, a brush for fills.
class TDialCanvas {
public:
  explicit TDialCanvas(TBitmap32& image) : FImage(image) {}

  uint32_t PenColour = DialBlack;
  int32_t PenWidth = 1;
  uint32_t BrushColour = DialWhite;

  // Right and bottom edges excluded.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) Plot(x, y, BrushColour);
  }

  // The last point is not drawn, as a pen's line ends.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    while (x0 != x1 || y0 != y1) {
      Dot(x0, y0);
      const int32_t e2 = 2 * error;
      if (e2 >= dy) error += dy, x0 += sx;
      if (e2 <= dx) error += dx, y0 += sy;
    }
  }

  void Polyline(const int32_t (*points)[2], int count) {
    for (int i = 0; i + 1 < count; ++i) Line(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1]);
  }

  // The outline of the ellipse in the rectangle from the radial through the start point
  // counter-clockwise (as seen on the picture) to the radial through the end point; equal radials
  // give the whole ellipse.
  void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, float sx, float sy, float ex, float ey) {
    float cx, cy, rx, ry;
    Ellipse(left, top, right, bottom, cx, cy, rx, ry);
    const float start = Direction(sx - cx, sy - cy), sweep = Sweep(start, Direction(ex - cx, ey - cy));
    const int steps = std::max(8, int((rx + ry) * 2 * sweep / TwoPi * 4));
    int32_t px = 0, py = 0;
    for (int i = 0; i <= steps; ++i) {
      float x, y;
      OnEllipse(cx, cy, rx, ry, start + sweep * float(i) / float(steps), x, y);
      const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
      if (i > 0) Line(px, py, ix, iy);
      px = ix, py = iy;
    }
    Dot(px, py);
  }

  // The sector filled with the brush, outlined with the pen.
  void Pie(int32_t left, int32_t top, int32_t right, int32_t bottom, float sx, float sy, float ex, float ey) {
    float cx, cy, rx, ry;
    Ellipse(left, top, right, bottom, cx, cy, rx, ry);
    const float start = Direction(sx - cx, sy - cy), sweep = Sweep(start, Direction(ex - cx, ey - cy));
    FillEllipse(left, top, right, bottom, start, sweep);
    Arc(left, top, right, bottom, sx, sy, ex, ey);
    float x, y;
    OnEllipse(cx, cy, rx, ry, start, x, y);
    Line(int32_t(cx), int32_t(cy), int32_t(std::floor(x)), int32_t(std::floor(y)));
    OnEllipse(cx, cy, rx, ry, start + sweep, x, y);
    Line(int32_t(cx), int32_t(cy), int32_t(std::floor(x)), int32_t(std::floor(y)));
  }

  void FullEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FillEllipse(left, top, right, bottom, 0, TwoPi);
    const float cx = float(left + right) / 2;
    Arc(left, top, right, bottom, cx, float(top), cx, float(top));
  }

private:
  void Plot(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= FImage.Width() || y >= FImage.Height()) return;
    FImage.SetPixelWord(x, y, colour | 0xFF000000u);
  }
  // A pen dot: a square of the pen's width around the point.
  void Dot(int32_t x, int32_t y) {
    const int32_t from = -(PenWidth - 1) / 2, to = PenWidth / 2;
    for (int32_t j = from; j <= to; ++j)
      for (int32_t i = from; i <= to; ++i) Plot(x + i, y + j, PenColour);
  }
  static void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom, float& cx, float& cy, float& rx,
                      float& ry) {
    cx = float(left + right) / 2, cy = float(top + bottom) / 2;
    rx = std::max(float(std::abs(right - left)) / 2, 0.5f), ry = std::max(float(std::abs(bottom - top)) / 2, 0.5f);
  }
  // The angle of a direction on the picture, counter-clockwise from the right (y grows down).
  static float Direction(float dx, float dy) { return std::atan2(-dy, dx); }
  static float Sweep(float from, float to) {
    float sweep = to - from;
    while (sweep <= 0) sweep += TwoPi;
    while (sweep > TwoPi) sweep -= TwoPi;
    return sweep;
  }
  // The point of the ellipse on the radial of the angle.
  static void OnEllipse(float cx, float cy, float rx, float ry, float angle, float& x, float& y) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float k = 1 / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
    x = cx + c * k, y = cy - s * k;
  }
  void FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, float start, float sweep) {
    float cx, cy, rx, ry;
    Ellipse(left, top, right, bottom, cx, cy, rx, ry);
    for (int32_t y = std::min(top, bottom); y < std::max(top, bottom); ++y)
      for (int32_t x = std::min(left, right); x < std::max(left, right); ++x) {
        const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
        if ((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) > 1) continue;
        float offset = Direction(dx, dy) - start;
        while (offset < 0) offset += TwoPi;
        while (offset >= TwoPi) offset -= TwoPi;
        if (sweep >= TwoPi || offset <= sweep) Plot(x, y, BrushColour);
      }
  }

  TBitmap32& FImage;
};

}  // namespace

void DrawAltitudeRange(TBitmap32& image, bool on, float min, float max, int32_t left, int32_t top, int32_t width,
                       int32_t height) {
  min = std::clamp(min, -1.0f, 1.0f);
  max = std::clamp(max, -1.0f, 1.0f);
  const float hi = std::max(min, max), lo = std::min(min, max);
  TDialCanvas canvas(image);
  canvas.BrushColour = on ? DialRed : DialGrey;
  canvas.FillRect(left, top + int32_t((1 - hi) / 2 * float(height)), left + width,
                  top + int32_t((1 - lo) / 2 * float(height)));
  canvas.PenColour = DialBlack;
  canvas.BrushColour = DialWhite;
  const int32_t guide[4][2] = {{left, top + height / 2},
                               {left + width / 4, top},
                               {left + 3 * width / 4, top + height},
                               {left + width, top + height / 2}};
  canvas.Polyline(guide, 4);
}

void DrawSlopeRange(TBitmap32& image, bool on, float minDegrees, float maxDegrees, int32_t centreX, int32_t centreY,
                    int32_t radiusX, int32_t radiusY) {
  TDialCanvas canvas(image);
  canvas.BrushColour = DialWhite;
  canvas.PenColour = DialBlack;
  const int32_t l = centreX - radiusX, t = centreY - radiusY, r = centreX + radiusX, b = centreY + radiusY;
  canvas.Arc(l, t, r, b, float(centreX), float(centreY + radiusY), float(centreX + radiusX), float(centreY));
  canvas.PenColour = on ? DialRed : DialGrey;
  const float a = minDegrees * DegToRad, c = maxDegrees * DegToRad;
  if (!(std::fabs(a - c) > 0.0001f)) return;
  auto px = [&](float angle) { return float(int32_t(float(centreX) + float(radiusX) * std::sin(angle))); };
  auto py = [&](float angle) { return float(int32_t(float(centreY) + float(radiusY) * std::cos(angle))); };
  canvas.PenWidth = 3;
  canvas.Arc(l, t, r, b, px(a), py(a), px(c), py(c));
  canvas.PenWidth = 1;
}

void DrawAspectRange(TBitmap32& image, bool on, float minDegrees, float maxDegrees, int32_t left, int32_t top,
                     int32_t width, int32_t height) {
  TDialCanvas canvas(image);
  canvas.PenColour = DialBlack;
  canvas.BrushColour = on ? DialRed : DialGrey;
  const int32_t cx = left + width / 2, cy = top + height / 2, radius = width / 2;
  auto px = [&](float angle) { return float(int32_t(float(cx) + float(radius) * std::sin(angle))); };
  auto py = [&](float angle) { return float(int32_t(float(cy) - float(radius) * std::cos(angle))); };
  const float a = minDegrees * DegToRad, b = maxDegrees * DegToRad, m = (a + b) / 2;
  if (std::fabs(minDegrees - maxDegrees) > 0.00001f)
    canvas.Pie(left, top, left + width, top + height, px(b), py(b), px(a), py(a));
  else
    canvas.FullEllipse(left, top, left + width, top + height);
  canvas.BrushColour = DialBlack;
  canvas.Line(cx, cy, int32_t(px(m)), int32_t(py(m)));
}

void DrawLayerRanges(TBitmap32& image, const TTextureLayer* layer) {
  const int32_t w = image.Width(), h = image.Height();
  image.Fill(0xFFFFFFFFu);
  if (!layer) return;
  const int32_t third = w / 3;
  DrawAltitudeRange(image, layer->AltitudeOn, layer->AltitudeMin, layer->AltitudeMax, 0, 0, third, h);
  DrawSlopeRange(image, layer->SlopeOn, layer->SlopeMin, layer->SlopeMax, third, 0, third, h);
  DrawAspectRange(image, layer->AspectOn, layer->AspectMin, layer->AspectMax, 2 * w / 3, 0, third, third);
}
