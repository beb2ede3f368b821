// Merging another map into this one, and rectangles of cells cut out and put back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TileHeightMap.h"

namespace {
int32_t Combine(TMergeMethod method, int32_t cell, int32_t s) {
  switch (method) {
    case mmReplace:
      return s;
    case mmAdd:
      return cell + s;
    case mmSubtract:
      return cell - s;
    case mmAverage:
      return (cell + s) / 2;
  }
  return cell;
}

int32_t Scaled(float factor, int32_t v) { return int32_t(std::trunc(factor * float(v))); }
}  // namespace

void TTileHeightMap::Merge(const TTileHeightMap& other, TMergeMethod method, float factor) {
  if (other.GetWidth() != GetWidth() || other.GetHeight() != GetHeight())
    Resize(std::max(other.GetWidth(), 0), std::max(other.GetHeight(), 0), rmBilinear);
  const int32_t w = GetWidth(), h = GetHeight();
  if (method == mmReplace) {
    TTileHeightMap::Assign(other);
    if (factor != 1.0f)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) SetValue(x, y, Scaled(factor, GetValue(x, y)));
    return;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      SetValue(x, y, Combine(method, GetValue(x, y), Scaled(factor, other.GetValue(x, y))));
}

void TTileHeightMap::MergeResampled(const TTileHeightMap& other, TMergeMethod method, float factor) {
  const int32_t w = GetWidth(), h = GetHeight();
  if (other.GetWidth() == w && other.GetHeight() == h) {
    Merge(other, method, factor);
    return;
  }
  if (w <= 0 || h <= 0) return;
  const float rx = float(other.GetWidth()) / float(w);
  const float ry = float(other.GetHeight()) / float(h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t s = Scaled(factor, other.SampleBilinear(rx * float(x), ry * float(y)));
      SetValue(x, y, Combine(method, GetValue(x, y), s));
    }
}

bool TTileHeightMap::ClipRect(TCellRect& rect) const {
  const int32_t w = GetWidth(), h = GetHeight();
  if ((rect.Left < 0 && rect.Right < 0) || (rect.Left > w && rect.Right > w) || (rect.Top < 0 && rect.Bottom < 0) ||
      (rect.Top > h && rect.Bottom > h))
    return false;
  TCellRect r = rect;
  if (r.Left < 0) r.Left = 0;
  if (r.Bottom < 0) r.Bottom = 0;
  if (r.Right > w) r.Right = w;
  if (r.Top > h) r.Top = h;
  // An inverted rectangle, or one that keeps no cell, would give a block of negative size.
  if (r.Right <= r.Left || r.Top <= r.Bottom) return false;
  rect = r;
  return true;
}

std::unique_ptr<THeightMapRect> TTileHeightMap::CopyRect(const TCellRect& rect) const {
  if (rect.Left < 0 || rect.Bottom < 0 || rect.Right > GetWidth() || rect.Top > GetHeight() ||
      rect.Right < rect.Left || rect.Top < rect.Bottom)
    return nullptr;
  auto result = std::make_unique<THeightMapRect>(FElementType, rect.Width(), rect.Height());
  const size_t rowBytes = size_t(rect.Width()) * FElementSize;
  for (int32_t r = 0; r < rect.Height() && rowBytes > 0; ++r)
    std::memcpy(result->RowAddress(r), CellAddress(rect.Left, rect.Bottom + r), rowBytes);
  return result;
}

void TTileHeightMap::PasteRect(int32_t x, int32_t y, const THeightMapRect& rect) {
  if (rect.ElementType() != FElementType || !FData || !rect.Data()) return;
  const int32_t xa = std::max(x, 0), xb = std::min(x + rect.BlockWidth(), GetWidth());
  if (xb <= xa) return;
  for (int32_t r = std::max(0, -y); r < rect.BlockHeight() && y + r < GetHeight(); ++r)
    std::memcpy(CellAddress(xa, y + r), rect.RowAddress(r) + size_t(xa - x) * FElementSize,
                size_t(xb - xa) * FElementSize);
}

std::unique_ptr<THeightMapRect> TTileHeightMap::CopySelectedArea(const TAreaRect& target, const TSelectionMask* mask,
                                                                 const TAreaRect& source, int32_t offsetX,
                                                                 int32_t offsetY) const {
  const int32_t tw = std::max(target.Width(), 0), th = std::max(target.Height(), 0);
  auto result = std::make_unique<THeightMapRect>(FElementType, tw, th);
  const int32_t w = GetWidth(), h = GetHeight();
  const size_t size = size_t(FElementSize);
  for (int32_t r = 0; r < th; ++r) {
    const int32_t ty = target.Top + r;
    for (int32_t c = 0; c < tw; ++c) {
      const int32_t tx = target.Left + c;
      const int32_t sx = tx - offsetX, sy = ty - offsetY;
      int32_t fromX = tx, fromY = ty;
      if (sx >= source.Left && sx < source.Right && sy >= source.Top && sy < source.Bottom &&
          (!mask || mask->IsSelected(sx, sy))) {
        fromX = sx;
        fromY = sy;
      }
      if (fromX >= 0 && fromX < w && fromY >= 0 && fromY < h)
        std::memcpy(result->RowAddress(r) + size_t(c) * size, CellAddress(fromX, fromY), size);
    }
  }
  return result;
}

std::unique_ptr<THeightMapRect> TTileHeightMap::RotateSelectedArea(TAreaRect& target, const TSelectionMask* mask,
                                                                   int32_t offsetX, int32_t offsetY, float angle,
                                                                   const TVector2d& centre) const {
  const int32_t w = GetWidth(), h = GetHeight();
  if (target.Set) {
    if ((target.Left < 0 && target.Right < 0) || (target.Left > w && target.Right > w) ||
        (target.Top < 0 && target.Bottom < 0) || (target.Top > h && target.Bottom > h)) {
      target.Set = false;
    } else {
      target.Left = std::max(target.Left, 0);
      target.Top = std::max(target.Top, 0);
      target.Right = std::min(target.Right, w);
      target.Bottom = std::min(target.Bottom, h);
      if (target.Right <= target.Left || target.Bottom <= target.Top) target.Set = false;
    }
  }
  if (!target.Set) return nullptr;

  const float theta = -angle * 0.0174532924f;
  const float cs = std::cos(theta), sn = std::sin(theta);
  auto result = std::make_unique<THeightMapRect>(FElementType, target.Width(), target.Height());
  const size_t size = size_t(FElementSize);
  for (int32_t i = target.Top; i < target.Bottom; ++i) {
    const float u = float(i - offsetY) - centre.y;
    for (int32_t j = target.Left; j < target.Right; ++j) {
      const float v = float(j - offsetX) - centre.x;
      // The nearest cell: truncating would take a turn by a multiple of 90 degrees, whose sine and
      // cosine are not exact, one cell short for about half the cells.
      const int32_t sx = int32_t(std::lround(v * cs - u * sn + centre.x));
      const int32_t sy = int32_t(std::lround(v * sn + u * cs + centre.y));
      int32_t fromX = j, fromY = i;
      if (sx >= 0 && sx < w && sy >= 0 && sy < h && (!mask || mask->IsSelected(j, i))) {
        fromX = sx;
        fromY = sy;
      }
      std::memcpy(result->RowAddress(i - target.Top) + size_t(j - target.Left) * size, CellAddress(fromX, fromY),
                  size);
    }
  }
  return result;
}
