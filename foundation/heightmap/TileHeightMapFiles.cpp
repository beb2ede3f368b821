// Heights to and from the outside: raw files, grey BMP files and the window system's pictures
// (grey or blue drawings, shaded relief, coloured light).
#include <immintrin.h>

#include <sys/uio.h>
#include <climits>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/LargePages.h"
#include "foundation/heightmap/CellGradient.h"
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

const float kLight = 1.0f / std::sqrt(3.0f);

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
  const __m128 vl = _mm_set1_ps(kLight);
  __m128 g = _mm_add_ps(_mm_add_ps(_mm_mul_ps(divide(nx), vl), _mm_mul_ps(divide(ny), vl)), _mm_mul_ps(divide(nz), vl));
  g = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(g, _mm_set1_ps(1.0f)), _mm_set1_ps(0.5f)), _mm_set1_ps(255.0f));
  g = _mm_add_ps(g, _mm_set1_ps(0.1f));
  g = _mm_min_ps(_mm_max_ps(g, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i grey = _mm_cvttps_epi32(g);
  const __m128i word = _mm_or_si128(_mm_or_si128(grey, _mm_slli_epi32(grey, 8)), _mm_slli_epi32(grey, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), word);
}

// The greys of the interior cells without the three divisions and the square root of each: the
// grey is estimated from the normal's unnormalised sum and a refined reciprocal square root of its
// squared length (the very nx, ny, nz and squared length that ShadeFour computes). The estimate
// lies within 2.5e-4 of the exact float grey (2^-24 relative per rounding: about 1700 units of
// 2^-24 on the exact side, 2200 on the estimate's, the refined reciprocal root within 9 of them);
// where the grey's whole part could differ anywhere within kShadeMargin of the estimate, or the
// squared length lies outside the range of that reckoning, the group is drawn by ShadeFour. Either
// way every grey equals ShadeOf's.
constexpr float kShadeMargin = 1.0f / 1024.0f;
constexpr float kShadeSmallest = 1e-30f, kShadeLargest = 1e30f;

struct TShadeConstants {
  float P, Q, R, S;
  float Light127;  // the light's component times 127.5
  float Middle;    // 127.5 + 0.1: the grey of a sum of 0
};

TShadeConstants ShadeConstants(float p, float q, float r, float s) {
  return {p, q, r, s, kLight * 127.5f, 127.5f + 0.1f};
}

// Cells x..to-1 of the row's interior (x >= 1, to <= width - 1), four at a time; returns the first
// cell left undrawn (fewer than four remain).
int32_t ShadeInteriorFour(const int16_t* row, const int16_t* above, const int16_t* below, int32_t x, int32_t to,
                          const TShadeConstants& c, uint8_t* d) {
  auto load = [](const int16_t* v) {
    const __m128i h = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(h, h), 16));
  };
  const __m128 p = _mm_set1_ps(c.P), q = _mm_set1_ps(c.Q), s = _mm_set1_ps(c.S), ny = _mm_set1_ps(c.R);
  const __m128 ny2 = _mm_mul_ps(ny, ny);
  const __m128 light = _mm_set1_ps(c.Light127), middle = _mm_set1_ps(c.Middle);
  const __m128 margin = _mm_set1_ps(kShadeMargin), top = _mm_set1_ps(255.0f), zero = _mm_setzero_ps();
  const __m128 smallest = _mm_set1_ps(kShadeSmallest), largest = _mm_set1_ps(kShadeLargest);
  const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
  for (; x + 4 <= to; x += 4, d += 16) {
    const __m128 dx = _mm_sub_ps(load(row + x - 1), load(row + x + 1));
    const __m128 dy = _mm_sub_ps(load(above + x), load(below + x));
    const __m128 nx = _mm_mul_ps(_mm_mul_ps(dx, p), q);
    const __m128 nz = _mm_mul_ps(_mm_mul_ps(dy, p), s);
    const __m128 len2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), ny2), _mm_mul_ps(nz, nz));
    __m128 inv = _mm_rsqrt_ps(len2);
    inv = _mm_mul_ps(inv, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, len2), _mm_mul_ps(inv, inv))));
    const __m128 sum = _mm_add_ps(_mm_add_ps(nx, ny), nz);
    const __m128 g = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sum, inv), light), middle);
    const __m128i lo = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_sub_ps(g, margin), zero), top));
    const __m128i hi = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(g, margin), zero), top));
    const __m128 sure = _mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, hi)),
                                   _mm_and_ps(_mm_cmpge_ps(len2, smallest), _mm_cmple_ps(len2, largest)));
    if (_mm_movemask_ps(sure) != 0xF) {
      ShadeFour(row, above, below, x, c.P, c.Q, c.R, c.S, d);
      continue;
    }
    const __m128i word = _mm_or_si128(_mm_or_si128(lo, _mm_slli_epi32(lo, 8)), _mm_slli_epi32(lo, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), word);
  }
  return x;
}

__attribute__((target("avx2"))) __m256 LoadEight(const int16_t* v) {
  return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))));
}

// The same eight cells at a time with AVX2, for processors that have it (without FMA: a fused
// multiply-add would round the squared length differently from ShadeFour).
__attribute__((target("avx2"))) int32_t ShadeInteriorEight(const int16_t* row, const int16_t* above,
                                                            const int16_t* below, int32_t x, int32_t to,
                                                            const TShadeConstants& c, uint8_t* d) {
  const __m256 p = _mm256_set1_ps(c.P), q = _mm256_set1_ps(c.Q), s = _mm256_set1_ps(c.S), ny = _mm256_set1_ps(c.R);
  const __m256 ny2 = _mm256_mul_ps(ny, ny);
  const __m256 light = _mm256_set1_ps(c.Light127), middle = _mm256_set1_ps(c.Middle);
  const __m256 margin = _mm256_set1_ps(kShadeMargin), top = _mm256_set1_ps(255.0f), zero = _mm256_setzero_ps();
  const __m256 smallest = _mm256_set1_ps(kShadeSmallest), largest = _mm256_set1_ps(kShadeLargest);
  const __m256 half = _mm256_set1_ps(0.5f), threeHalves = _mm256_set1_ps(1.5f);
  for (; x + 8 <= to; x += 8, d += 32) {
    const __m256 dx = _mm256_sub_ps(LoadEight(row + x - 1), LoadEight(row + x + 1));
    const __m256 dy = _mm256_sub_ps(LoadEight(above + x), LoadEight(below + x));
    const __m256 nx = _mm256_mul_ps(_mm256_mul_ps(dx, p), q);
    const __m256 nz = _mm256_mul_ps(_mm256_mul_ps(dy, p), s);
    const __m256 len2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, nx), ny2), _mm256_mul_ps(nz, nz));
    __m256 inv = _mm256_rsqrt_ps(len2);
    inv = _mm256_mul_ps(inv, _mm256_sub_ps(threeHalves, _mm256_mul_ps(_mm256_mul_ps(half, len2), _mm256_mul_ps(inv, inv))));
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(nx, ny), nz);
    const __m256 g = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(sum, inv), light), middle);
    const __m256i lo = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(g, margin), zero), top));
    const __m256i hi = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(g, margin), zero), top));
    const __m256 sure = _mm256_and_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(lo, hi)),
                                      _mm256_and_ps(_mm256_cmp_ps(len2, smallest, _CMP_GE_OQ),
                                                    _mm256_cmp_ps(len2, largest, _CMP_LE_OQ)));
    if (_mm256_movemask_ps(sure) != 0xFF) {
      ShadeFour(row, above, below, x, c.P, c.Q, c.R, c.S, d);
      ShadeFour(row, above, below, x + 4, c.P, c.Q, c.R, c.S, d + 16);
      continue;
    }
    const __m256i word = _mm256_or_si256(_mm256_or_si256(lo, _mm256_slli_epi32(lo, 8)), _mm256_slli_epi32(lo, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), word);
  }
  return x;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace

void TTileHeightMap::ShadeRows(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const {
  const int32_t w = GetWidth(), h = GetHeight();
  float p = 0, q = 0, r = 0, s = 0;
  GradientFactors(p, q, r, s);
  const TShadeConstants constants = ShadeConstants(p, q, r, s);
  const bool eight = HasAvx2();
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
    auto one = [&](int32_t x, uint8_t* at) { PutWord(at, Grey(ShadeOfInt16(above, row, below, x, y))); };
    int32_t x = left;
    if (y > 0 && y < h - 1) {
      // The interior eight or four cells at a time; the edge columns and the rest one by one.
      const int32_t from = std::max(left, 1), to = std::min(right, w - 1);
      for (; x < from; ++x, d += 4) one(x, d);
      if (eight) {
        const int32_t next = ShadeInteriorEight(row, above, below, x, to, constants, d);
        d += size_t(next - x) * 4;
        x = next;
      }
      const int32_t next = ShadeInteriorFour(row, above, below, x, to, constants, d);
      d += size_t(next - x) * 4;
      x = next;
    }
    for (; x < right; ++x, d += 4) one(x, d);
  }
}

uint8_t TTileHeightMap::ShadeOfInt16(const int16_t* above, const int16_t* row, const int16_t* below, int32_t x,
                                     int32_t y) const {
  float dx, dy;
  Int16CellGradient(above, row, below, x, y, GetWidth(), GetHeight(), dx, dy);
  return ShadeOfNormal(NormalFromGradient(dx, dy));
}

void TTileHeightMap::RenderShadedCells(std::span<const int32_t> columns, std::span<const int32_t> rows,
                                       TDibBitmap& bitmap) const {
  if (IsEmptyMap() || bitmap.PixelFormat() != TPixelFormat::pf32Bit) return;
  if (FElementType == etInt16 && !columns.empty()) {
    // The cells lie a row of the map apart or more, each row's on pages of their own, and are
    // mostly out of the caches when a stroke's move comes: all of them are asked for first, so
    // that the memory fetches them side by side instead of one after the other.
    const size_t from = size_t(columns.front()), to = size_t(columns.back());
    for (const int32_t y : rows) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        const char* r = reinterpret_cast<const char*>(Int16Row(y + dy));
        for (size_t b = from * 2; b < to * 2; b += 64) __builtin_prefetch(r + b);
        __builtin_prefetch(r + to * 2);
      }
      const uint8_t* line = bitmap.ScanLine(y);
      for (size_t b = from * 4; b < to * 4; b += 64) __builtin_prefetch(line + b, 1);
      __builtin_prefetch(line + to * 4, 1);
    }
  }
  for (const int32_t y : rows) {
    uint8_t* line = bitmap.ScanLine(y);
    if (FElementType != etInt16) {
      for (const int32_t x : columns) PutWord(line + size_t(x) * 4, Grey(ShadeOf(x, y)));
      continue;
    }
    const int16_t* row = Int16Row(y);
    const int16_t* above = Int16Row(y - 1);
    const int16_t* below = Int16Row(y + 1);
    for (const int32_t x : columns) PutWord(line + size_t(x) * 4, Grey(ShadeOfInt16(above, row, below, x, y)));
  }
}

void TTileHeightMap::SaveCellsToBitmap(std::span<const int32_t> columns, std::span<const int32_t> rows,
                                       TDibBitmap& bitmap) const {
  if (IsEmptyMap() || bitmap.PixelFormat() != TPixelFormat::pf32Bit) return;
  for (const int32_t y : rows) {
    uint8_t* line = bitmap.ScanLine(y);
    for (const int32_t x : columns) PutWord(line + size_t(x) * 4, MapColour(GetValue(x, y)));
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
