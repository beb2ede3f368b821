// Heights to and from the outside: raw files, grey BMP files and the window system's pictures
// (grey or blue drawings, shaded relief, coloured light).
#include <emmintrin.h>

#include <sys/uio.h>
#include <climits>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/LargePages.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "foundation/image/ImageFileIO.h"

namespace {

inline void PutWord(uint8_t* p, uint32_t word) {
  p[0] = uint8_t(word);
  p[1] = uint8_t(word >> 8);
  p[2] = uint8_t(word >> 16);
  p[3] = uint8_t(word >> 24);
}

inline uint32_t Grey(uint32_t g) { return g | g << 8 | g << 16; }

// Reads count rows of rowBytes each from the file's current position into rows strideBytes
// apart, with as few system calls as the vector reads allow.
bool ReadRows(std::FILE* file, uint8_t* first, size_t rowBytes, size_t strideBytes, int32_t count) {
  const int fd = fileno(file);
  off_t offset = ftello(file);
  if (fd < 0 || offset < 0) return false;
  std::vector<iovec> rows(size_t(std::min<int32_t>(count, IOV_MAX)));
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min<int32_t>(count - done, int32_t(rows.size()));
    for (int32_t i = 0; i < n; ++i) rows[size_t(i)] = {first + strideBytes * size_t(done + i), rowBytes};
    // A short read (a signal, a pipe) goes on from where it stopped.
    int32_t i = 0;
    while (i < n) {
      const ssize_t got = preadv(fd, rows.data() + i, n - i, offset);
      if (got <= 0) return false;
      offset += got;
      size_t left = size_t(got);
      while (i < n && left >= rows[size_t(i)].iov_len) left -= rows[size_t(i++)].iov_len;
      if (i < n && left > 0) {
        rows[size_t(i)].iov_base = static_cast<uint8_t*>(rows[size_t(i)].iov_base) + left;
        rows[size_t(i)].iov_len -= left;
      }
    }
    done += n;
  }
  return true;
}

// Columns left..right - 1 and rows bottom..top - 1 of a cell rectangle clipped to the map and the
// picture; false when nothing remains.
bool ClipToPicture(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t w, int32_t h,
                   const TDibBitmap& bitmap) {
  left = std::max(left, 0);
  bottom = std::max(bottom, 0);
  right = std::min({right, w, bitmap.Width()});
  top = std::min({top, h, bitmap.Height()});
  return left < right && bottom < top;
}

}  // namespace

// ---- raw files ----------------------------------------------------------------------------

bool TTileHeightMap::LoadRaw(const std::string& path, int32_t size, TElementType fileType) {
  int32_t elementSize = ElementSizeOf(fileType);
  if (size <= 0 || elementSize == 0 || size > INT32_MAX - 2) return false;
  TFilePtr file = OpenImageFile(path);
  if (!file) return false;
  int64_t cells = int64_t(size) * size;
  int64_t bytes = cells * elementSize;
  // The file must hold every cell; its size bounds what is allocated.
  int64_t fileSize = FileSizeOf(file.get());
  if (fileSize < 0 || fileSize < bytes) return false;
  // The block is sized once and every byte of it written below (the file's cells, then the
  // border), so nothing is zero-filled first.
  const int64_t stored = int64_t(size + 2) * (size + 2);
  const int32_t targetSize = FElementSize;
  std::unique_ptr<uint8_t, decltype(&std::free)> block(
      static_cast<uint8_t*>(AllocateBlock(static_cast<size_t>(stored) * static_cast<size_t>(targetSize))), &std::free);
  if (!block) return false;
  const size_t rowBytes = size_t(size) * targetSize, strideBytes = size_t(size + 2) * targetSize;
  uint8_t* firstCell = block.get() + strideBytes + targetSize;
  TBlockPrefault prefault(block.get(), static_cast<size_t>(stored) * static_cast<size_t>(targetSize));
  if (fileType == FElementType) {
    // Straight from the file into the rows.
    if (!ReadRows(file.get(), firstCell, rowBytes, strideBytes, size)) return false;
  } else {
    // Only the file's cells go through the conversion (a border of zeros would shift the
    // extremes that the scaling conversions take), then the converted rows move into the block.
    auto raw = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bytes));
    if (!ReadExact(file.get(), raw.get(), static_cast<size_t>(bytes))) return false;
    auto converted = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(cells * targetSize));
    ConvertElements(raw.get(), fileType, cells, converted.get(), FElementType);
    raw.reset();
    for (int32_t y = 0; y < size; ++y) std::memcpy(firstCell + strideBytes * y, converted.get() + rowBytes * y, rowBytes);
  }
  Install(block.release(), size + 2, size + 2);
  Minimum = Maximum = 0;
  RecalcMinMax();
  FillBorder();
  return true;
}

bool TTileHeightMap::SaveRaw(const std::string& path) const {
  if (IsEmptyMap()) return false;
  TImageFileWriter w(path);
  size_t rowBytes = size_t(GetWidth()) * FElementSize;
  for (int32_t y = 0; y < GetHeight() && w.Ok(); ++y) w.Write(CellAddress(0, y), rowBytes);
  return w.Commit();
}

bool TTileHeightMap::SaveBitmapFile(const std::string& path) {
  if (IsEmptyMap()) return false;
  RecalcMinMax();
  const int32_t W = GetWidth(), H = GetHeight();
  int64_t range = int64_t(Maximum) - Minimum;
  const size_t rowSize = Bmp24RowSize(W);
  if (Bmp24FileSize(W, H) > UINT32_MAX) return false;
  TImageFileWriter w(path);
  WriteBmp24Header(w, W, H);
  std::vector<uint8_t> row(rowSize, 0);
  for (int32_t y = H - 1; y >= 0 && w.Ok(); --y) {
    for (int32_t x = 0; x < W; ++x) {
      // (value - minimum) x 255 / range, truncated; a flat map (range 0) is black.
      int64_t v = int64_t(GetValue(x, y)) - Minimum;
      uint8_t g = uint8_t(range > 0 ? v * 255 / range : v);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
    }
    w.Write(row.data(), rowSize);
  }
  return w.Commit();
}

// ---- the window system's pictures ---------------------------------------------------------

bool TTileHeightMap::LoadFromBitmap(TDibBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24Bit);
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  if (W <= 0 || H <= 0) return false;
  // The red byte shifted up 8 bits, as far as the cell holds it: 16-bit signed cells (and the
  // 8-bit ones) take red scaled onto 0..their largest value instead, so the upper half of the
  // reds never wraps to negative heights.
  auto height = [this](int red) -> int32_t {
    switch (FElementType) {
      case etInt8: return red * 127 / 255;
      case etUInt8: return red;
      case etInt16: return red * 32767 / 255;
      default: return red * 256;
    }
  };
  TTileHeightMap incoming;
  incoming.FElementType = FElementType;
  incoming.FElementSize = FElementSize;
  incoming.SetSize(W, H);
  incoming.Minimum = incoming.Maximum = 0;
  for (int32_t y = 0; y < H; ++y) {
    const uint8_t* s = bitmap.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) incoming.SetValue(x, y, height(s[3 * x + 2]));
  }
  incoming.FillBorder();
  uint8_t* data = incoming.FData;
  incoming.FData = nullptr;
  Install(data, W + 2, H + 2);
  Minimum = incoming.Minimum;
  Maximum = incoming.Maximum;
  return true;
}

uint32_t TTileHeightMap::MapColour(int32_t v) const {
  if (v < 0 && FElementType != etUInt8 && FElementType != etUInt16 && FElementType != etUInt32) {
    // Blue, 255 at the minimum; cells below a stale minimum stay at 255.
    int64_t b = Minimum < 0 ? int64_t(v) * 255 / Minimum : -int64_t(v);
    return uint32_t(std::clamp<int64_t>(b, 0, 255));
  }
  int64_t g = Maximum > 0 ? int64_t(v) * 255 / Maximum : v;
  return Grey(uint32_t(std::clamp<int64_t>(g, 0, 255)));
}

bool TTileHeightMap::SaveToBitmap(TDibBitmap& bitmap) const {
  if (IsEmptyMap()) return true;
  bitmap.SetPixelFormat(TPixelFormat::pf32Bit);
  bitmap.SetSize(GetWidth(), GetHeight());
  return SaveRectToBitmap(0, GetHeight(), GetWidth(), 0, bitmap);
}

bool TTileHeightMap::SaveRectToBitmap(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const {
  if (IsEmptyMap()) return true;
  bitmap.SetPixelFormat(TPixelFormat::pf32Bit);
  if (!ClipToPicture(left, top, right, bottom, GetWidth(), GetHeight(), bitmap)) return true;
  for (int32_t y = bottom; y < top; ++y) {
    uint8_t* d = bitmap.ScanLine(y) + size_t(left) * 4;
    for (int32_t x = left; x < right; ++x, d += 4) PutWord(d, MapColour(GetValue(x, y)));
  }
  return true;
}

namespace {
// The grey of a normal lit from (1, 1, 1).
uint8_t ShadeOfNormal(const TVector3d& n) {
  static const float l = 1.0f / std::sqrt(3.0f);
  float g = ((n.x * l + n.y * l + n.z * l + 1.0f) * 0.5f * 255.0f) + 0.1f;
  return uint8_t(std::clamp(g, 0.0f, 255.0f));
}
}  // namespace

uint8_t TTileHeightMap::ShadeOf(int32_t x, int32_t y) const { return ShadeOfNormal(GetNormal(x, y)); }

namespace {

// Four interior cells at once: the same operations as NormalFromGradient and ShadeOfNormal, in
// the same order, on IEEE single floats (SSE's multiply, add, divide and square root round
// exactly as the scalar ones do), so every grey equals ShadeOf's.
void ShadeFour(const int16_t* row, const int16_t* above, const int16_t* below, int32_t x, float p, float q, float r,
               float s, uint8_t* d) {
  auto load = [](const int16_t* v) {
    const __m128i h = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(h, h), 16));
  };
  const __m128 dx = _mm_sub_ps(load(row + x - 1), load(row + x + 1));
  const __m128 dy = _mm_sub_ps(load(above + x), load(below + x));
  const __m128 nx = _mm_mul_ps(_mm_mul_ps(dx, _mm_set1_ps(p)), _mm_set1_ps(q));
  const __m128 ny = _mm_set1_ps(r);
  const __m128 nz = _mm_mul_ps(_mm_mul_ps(dy, _mm_set1_ps(p)), _mm_set1_ps(s));
  const __m128 len =
      _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
  // A zero length leaves the vector as it is.
  const __m128 zero = _mm_cmpeq_ps(len, _mm_setzero_ps());
  auto divide = [&](__m128 v) { return _mm_or_ps(_mm_and_ps(zero, v), _mm_andnot_ps(zero, _mm_div_ps(v, len))); };
  static const float l = 1.0f / std::sqrt(3.0f);
  const __m128 vl = _mm_set1_ps(l);
  __m128 g = _mm_add_ps(_mm_add_ps(_mm_mul_ps(divide(nx), vl), _mm_mul_ps(divide(ny), vl)), _mm_mul_ps(divide(nz), vl));
  g = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(g, _mm_set1_ps(1.0f)), _mm_set1_ps(0.5f)), _mm_set1_ps(255.0f));
  g = _mm_add_ps(g, _mm_set1_ps(0.1f));
  g = _mm_min_ps(_mm_max_ps(g, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i grey = _mm_cvttps_epi32(g);
  const __m128i word = _mm_or_si128(_mm_or_si128(grey, _mm_slli_epi32(grey, 8)), _mm_slli_epi32(grey, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), word);
}

}  // namespace

void TTileHeightMap::ShadeRows(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const {
  const int32_t w = GetWidth(), h = GetHeight();
  float p = 0, q = 0, r = 0, s = 0;
  GradientFactors(p, q, r, s);
  for (int32_t y = bottom; y < top; ++y) {
    uint8_t* d = bitmap.ScanLine(y) + size_t(left) * 4;
    if (FElementType != etInt16) {
      for (int32_t x = left; x < right; ++x, d += 4) PutWord(d, Grey(ShadeOf(x, y)));
      continue;
    }
    // The differences CellGradient takes, read from the rows themselves (the block's border rows
    // stand beyond the map's edges, as there).
    const int16_t* row = Int16Row(y);
    const int16_t* above = Int16Row(y - 1);
    const int16_t* below = Int16Row(y + 1);
    auto one = [&](int32_t x, uint8_t* at) {
      float dx, dy;
      if (x > 0 && x < w - 1)
        dx = float(row[x - 1]) - float(row[x + 1]);
      else if (x <= 0)
        dx = 2 * float(row[x]) - 2 * float(row[x + 1]);
      else
        dx = 2 * float(row[x - 1]) - 2 * float(row[x]);
      if (y > 0 && y < h - 1)
        dy = float(above[x]) - float(below[x]);
      else if (y <= 0)
        dy = 2 * float(row[x]) - 2 * float(below[x]);
      else
        dy = 2 * float(above[x]) - 2 * float(row[x]);
      PutWord(at, Grey(ShadeOfNormal(NormalFromGradient(dx, dy))));
    };
    int32_t x = left;
    if (y > 0 && y < h - 1) {
      // The interior four cells at a time; the edge columns and the rest one by one.
      const int32_t from = std::max(left, 1), to = std::min(right, w - 1);
      for (; x < from; ++x, d += 4) one(x, d);
      for (; x + 4 <= to; x += 4, d += 16) ShadeFour(row, above, below, x, p, q, r, s, d);
    }
    for (; x < right; ++x, d += 4) one(x, d);
  }
}

bool TTileHeightMap::RenderShaded(TDibBitmap& bitmap) const {
  if (IsEmptyMap()) return true;
  bitmap.SetPixelFormat(TPixelFormat::pf32Bit);
  bitmap.SetSize(GetWidth(), GetHeight());
  ShadeRows(0, GetHeight(), GetWidth(), 0, bitmap);
  return true;
}

bool TTileHeightMap::RenderShadedRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const {
  if (IsEmptyMap()) return true;
  bitmap.SetPixelFormat(TPixelFormat::pf32Bit);
  // One more cell on every side: the normals of the neighbours changed too.
  left = left > INT32_MIN ? left - 1 : left;
  bottom = bottom > INT32_MIN ? bottom - 1 : bottom;
  right = right < INT32_MAX ? right + 1 : right;
  top = top < INT32_MAX ? top + 1 : top;
  if (!ClipToPicture(left, top, right, bottom, GetWidth(), GetHeight(), bitmap)) return true;
  ShadeRows(left, top, right, bottom, bitmap);
  return true;
}

void TTileHeightMap::RenderLighting(TDibBitmap& bitmap, const TVector3d& lightDirection, uint32_t colour) const {
  if (IsEmptyMap()) return;
  bitmap.SetPixelFormat(TPixelFormat::pf24Bit);
  bitmap.SetSize(GetWidth(), GetHeight());
  TVector3d l = lightDirection;
  float length = l.Length();
  if (length != 0.0f) l = l / length;
  float red = float(colour & 0xFF), green = float((colour >> 8) & 0xFF), blue = float((colour >> 16) & 0xFF);
  for (int32_t y = 0; y < GetHeight(); ++y) {
    uint8_t* d = bitmap.ScanLine(y);
    for (int32_t x = 0; x < GetWidth(); ++x, d += 3) {
      float i = std::clamp((GetNormal(x, y).Dot(l) + 1.0f) * 0.5f + 0.1f, 0.0f, 1.0f);
      d[0] = uint8_t(i * blue);
      d[1] = uint8_t(i * green);
      d[2] = uint8_t(i * red);
    }
  }
}

int32_t TTileHeightMap::FloatGridHeight(float value, float minimum, float maximum) {
  float range = maximum - minimum;
  if (!(range != 0.0f) || !std::isfinite(range)) return 0;
  float h = (value - minimum) / range * 32767.0f;
  if (!(h == h)) return 0;
  return static_cast<int32_t>(std::clamp(h, -32767.0f, 32767.0f));
}
