#include "tools/MaskPicture.h"

#include <algorithm>
#include <cmath>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"

namespace {

bool Is32Bit(const TDibBitmap& picture) {
  return !picture.IsEmpty() && picture.PixelFormat() == TPixelFormat::pf32Bit;
}

uint32_t* Line(TDibBitmap& picture, int32_t y) { return reinterpret_cast<uint32_t*>(picture.ScanLine(y)); }

// The x range where the horizontal line at y meets a convex figure, widened by what is given.
struct TSpan {
  double Low = 1e300;
  double High = -1e300;
  void Take(double x) {
    Low = std::min(Low, x);
    High = std::max(High, x);
  }
  bool Empty() const { return Low > High; }
};

void CrossDisc(TSpan& span, double cx, double cy, double r, double y) {
  const double d = y - cy;
  if (d * d > r * r) return;
  const double s = std::sqrt(r * r - d * d);
  span.Take(cx - s);
  span.Take(cx + s);
}

void CrossEdge(TSpan& span, double ax, double ay, double bx, double by, double y) {
  if ((y < ay && y < by) || (y > ay && y > by)) return;
  if (ay == by) {
    span.Take(ax);
    span.Take(bx);
    return;
  }
  span.Take(ax + (bx - ax) * (y - ay) / (by - ay));
}

}  // namespace

void PaintWater(TDibBitmap& picture, const TTileHeightMap& map, float level, bool below) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (!Is32Bit(picture) || picture.Width() != w || picture.Height() != h) return;
  const uint32_t blue = ColourToPixel(clWaterBlue);
  const bool int16Cells = map.ElementType() == etInt16;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* line = Line(picture, y);
    const int16_t* row = int16Cells ? map.Int16Row(y) : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      const float height = float(row ? row[x] : map.GetValue(x, y));
      if ((height <= level) == below) line[x] = blue;
    }
  }
}

void DrawPenLine(TDibBitmap& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, uint32_t colour,
                 TPenMode mode) {
  if (!Is32Bit(picture) || (x0 == x1 && y0 == y1)) return;
  if (width <= 1) {
    TPixelCanvas canvas;
    canvas.Attach(Line(picture, 0), picture.BytesPerLine() / 4, picture.Width(), picture.Height());
    canvas.SetPenColour(colour);
    canvas.SetPenMode(mode);
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    return;
  }
  // Pixel centres within half the width of the segment (a hair less, so that an odd width covers
  // exactly that many pixels across a straight line).
  const double r = double(width) * 0.5 - 1e-4;
  const double ax = x0, ay = y0, bx = x1, by = y1;
  const double length = std::hypot(bx - ax, by - ay);
  const double nx = -(by - ay) / length * r, ny = (bx - ax) / length * r;
  const double cx[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
  const double cy[4] = {ay + ny, by + ny, by - ny, ay - ny};
  const int32_t top = std::max<int32_t>(0, int32_t(std::floor(std::min(ay, by) - r)));
  const int32_t bottom = std::min<int32_t>(picture.Height() - 1, int32_t(std::ceil(std::max(ay, by) + r)));
  const uint32_t word = ColourToPixel(colour & 0xFFFFFF);
  for (int32_t y = top; y <= bottom; ++y) {
    TSpan span;
    CrossDisc(span, ax, ay, r, y);
    CrossDisc(span, bx, by, r, y);
    for (int i = 0; i < 4; ++i) CrossEdge(span, cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4], y);
    if (span.Empty()) continue;
    const int32_t first = std::max<int32_t>(0, int32_t(std::ceil(span.Low)));
    const int32_t last = std::min<int32_t>(picture.Width() - 1, int32_t(std::floor(span.High)));
    uint32_t* line = Line(picture, y);
    for (int32_t x = first; x <= last; ++x) line[x] = mode == TPenMode::pmXor ? line[x] ^ word : word;
  }
}

void FillPicturePixel(TDibBitmap& picture, int32_t x, int32_t y, uint32_t colour) {
  if (!Is32Bit(picture) || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return;
  Line(picture, y)[x] = ColourToPixel(colour & 0xFFFFFF);
}
