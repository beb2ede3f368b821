#include "foundation/heightmap/TileHeightMap.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>

#include "foundation/LargePages.h"
#include "foundation/Streams.h"

namespace {
template <class T>
void FillElements(uint8_t* data, int64_t count, T value) {
  T* p = reinterpret_cast<T*>(data);
  std::fill(p, p + count, value);
}

// Minimum and maximum over the interior of a block of T, stride in elements.
template <class T>
void InteriorExtremes(const uint8_t* data, int32_t stride, int32_t w, int32_t h, int32_t& lo, int32_t& hi) {
  const T* base = reinterpret_cast<const T*>(data);
  T a = base[stride + 1], b = a;
  for (int32_t y = 0; y < h; ++y) {
    const T* row = base + int64_t(y + 1) * stride + 1;
    for (int32_t x = 0; x < w; ++x) {
      T v = row[x];
      if (v < a) a = v;
      if (v > b) b = v;
    }
  }
  lo = int32_t(a);
  hi = int32_t(b);
}

#if defined(__SSE2__)
// The int16 grid, the editor's own, eight cells at a time: the plain loop above is not vectorised
// at the build's optimisation level and takes several times a copy of the map.
template <>
void InteriorExtremes<int16_t>(const uint8_t* data, int32_t stride, int32_t w, int32_t h, int32_t& lo, int32_t& hi) {
  const int16_t* base = reinterpret_cast<const int16_t*>(data);
  const int16_t first = base[stride + 1];
  __m128i a = _mm_set1_epi16(first), b = a;
  int16_t sa = first, sb = first;
  for (int32_t y = 0; y < h; ++y) {
    const int16_t* row = base + int64_t(y + 1) * stride + 1;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      a = _mm_min_epi16(a, v);
      b = _mm_max_epi16(b, v);
    }
    for (; x < w; ++x) {
      sa = std::min(sa, row[x]);
      sb = std::max(sb, row[x]);
    }
  }
  alignas(16) int16_t la[8], lb[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(la), a);
  _mm_store_si128(reinterpret_cast<__m128i*>(lb), b);
  for (int k = 0; k < 8; ++k) {
    sa = std::min(sa, la[k]);
    sb = std::max(sb, lb[k]);
  }
  lo = int32_t(sa);
  hi = int32_t(sb);
}
#endif

// Border fills shared by the clamp and wrap forms: copy whole rows, then the edge columns.
void CopyBorder(uint8_t* data, int32_t stride, int32_t storedHeight, int32_t size, int32_t topSource,
                int32_t bottomSource, int32_t leftSource, int32_t rightSource) {
  const size_t rowBytes = size_t(stride) * size;
  std::memcpy(data, data + size_t(topSource) * rowBytes, rowBytes);
  std::memcpy(data + size_t(storedHeight - 1) * rowBytes, data + size_t(bottomSource) * rowBytes, rowBytes);
  for (int32_t r = 0; r < storedHeight; ++r) {
    uint8_t* row = data + size_t(r) * rowBytes;
    std::memcpy(row, row + size_t(leftSource) * size, size);
    std::memcpy(row + size_t(stride - 1) * size, row + size_t(rightSource) * size, size);
  }
}
}  // namespace

TTileHeightMap::TTileHeightMap() = default;

TTileHeightMap::TTileHeightMap(int32_t size) : TTileHeightMap(size, size) {}

TTileHeightMap::TTileHeightMap(int32_t width, int32_t height) : TMemoryBlock(etInt16, width + 2, height + 2) {}

void TTileHeightMap::Assign(const TTileHeightMap& other) {
  TMemoryBlock::Assign(other);
  Minimum = other.Minimum;
  Maximum = other.Maximum;
}

void TTileHeightMap::Assign(const TTileHeightMap& other, TProgress* progress) {
  TMemoryBlock::Assign(other, progress);
  Minimum = other.Minimum;
  Maximum = other.Maximum;
}

void TTileHeightMap::Swap(TTileHeightMap& other) {
  std::swap(FData, other.FData);
  std::swap(FWidth, other.FWidth);
  std::swap(FHeight, other.FHeight);
  std::swap(FElementSize, other.FElementSize);
  std::swap(FElementType, other.FElementType);
  std::swap(Minimum, other.Minimum);
  std::swap(Maximum, other.Maximum);
  std::swap(Reserved, other.Reserved);
}

void TTileHeightMap::SetSize(int32_t size) { SetSize(size, size); }

void TTileHeightMap::SetSize(int32_t width, int32_t height) {
  Allocate(std::max(width, 0) + 2, std::max(height, 0) + 2);
  Minimum = Maximum = 0;
}

void TTileHeightMap::SetSize(int32_t width, int32_t height, TProgress* progress) {
  SetSize(width, height);
  FaultInBlock(FData, size_t(ByteCount()), progress);
}

void TTileHeightMap::SetSizeForOverwrite(int32_t width, int32_t height) {
  Allocate(std::max(width, 0) + 2, std::max(height, 0) + 2, false);
  Minimum = Maximum = 0;
}

void TTileHeightMap::SetElementType(TElementType type, bool discard) {
  if (type == FElementType) return;
  TMemoryBlock::SetElementType(type, discard);
  RecalcMinMax();
}

int32_t TTileHeightMap::GetValue(int32_t x, int32_t y) const {
  const uint8_t* p = CellAddress(x, y);
  switch (FElementType) {
    case etInt8:
      return *reinterpret_cast<const int8_t*>(p);
    case etUInt8:
      return *p;
    case etInt16:
      return *reinterpret_cast<const int16_t*>(p);
    case etUInt16:
      return *reinterpret_cast<const uint16_t*>(p);
    case etInt32:
    case etUInt32:
      return *reinterpret_cast<const int32_t*>(p);
    case etFloat:
      break;
  }
  return 0;
}

void TTileHeightMap::SetValue(int32_t x, int32_t y, int32_t value) {
  switch (FElementType) {
    case etInt8:
      SetInt8Value(x, y, std::clamp(value, -127, 127));
      break;
    case etUInt8:
      SetUInt8Value(x, y, std::clamp(value, 0, 255));
      break;
    case etInt16:
      SetInt16Value(x, y, std::clamp(value, -32767, 32767));
      break;
    case etUInt16:
      SetUInt16Value(x, y, std::clamp(value, 0, 65535));
      break;
    case etInt32:
      SetInt32Value(x, y, value);
      break;
    case etUInt32:
      SetUInt32Value(x, y, uint32_t(value));
      break;
    case etFloat:
      break;
  }
}

void TTileHeightMap::SetInt8Value(int32_t x, int32_t y, int32_t value) {
  int8_t v = int8_t(value);
  *reinterpret_cast<int8_t*>(CellAddress(x, y)) = v;
  Widen(v);
}

void TTileHeightMap::SetUInt8Value(int32_t x, int32_t y, int32_t value) {
  uint8_t v = uint8_t(value);
  *CellAddress(x, y) = v;
  Widen(v);
}

void TTileHeightMap::SetInt16Value(int32_t x, int32_t y, int32_t value) {
  int16_t v = int16_t(value);
  Int16Row(y)[x] = v;
  Widen(v);
}

void TTileHeightMap::SetUInt16Value(int32_t x, int32_t y, int32_t value) {
  uint16_t v = uint16_t(value);
  *reinterpret_cast<uint16_t*>(CellAddress(x, y)) = v;
  Widen(v);
}

void TTileHeightMap::SetInt32Value(int32_t x, int32_t y, int32_t value) {
  *reinterpret_cast<int32_t*>(CellAddress(x, y)) = value;
  Widen(value);
}

void TTileHeightMap::SetUInt32Value(int32_t x, int32_t y, uint32_t value) {
  *reinterpret_cast<uint32_t*>(CellAddress(x, y)) = value;
  // Minimum and maximum are int32: the widest unsigned values count as the largest int32.
  Widen(value > 2147483647u ? 2147483647 : int32_t(value));
}

void TTileHeightMap::AverageInt16Value(int32_t x, int32_t y, int32_t value) {
  int16_t& cell = Int16Row(y)[x];
  int16_t v = int16_t(cell / 2 + int16_t(value) / 2);
  cell = v;
  Widen(v);
}

void TTileHeightMap::Fill(int32_t value) {
  const int64_t n = ElementCount();
  if (FData) {
    switch (FElementType) {
      case etInt8:
      case etUInt8:
        FillElements<uint8_t>(FData, n, uint8_t(value));
        break;
      case etInt16:
      case etUInt16:
        FillElements<uint16_t>(FData, n, uint16_t(value));
        break;
      case etInt32:
      case etUInt32:
        FillElements<int32_t>(FData, n, value);
        break;
      case etFloat:
        FillElements<float>(FData, n, float(value));
        break;
    }
  }
  Minimum = Maximum = value;
}

void TTileHeightMap::RecalcMinMax() {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0 || !FData) {
    Minimum = Maximum = 0;
    return;
  }
  switch (FElementType) {
    case etInt8:
      InteriorExtremes<int8_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    case etUInt8:
      InteriorExtremes<uint8_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    case etInt16:
      InteriorExtremes<int16_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    case etUInt16:
      InteriorExtremes<uint16_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    case etInt32:
      InteriorExtremes<int32_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    case etUInt32: {
      // Read as int32, as GetValue does.
      InteriorExtremes<int32_t>(FData, FWidth, w, h, Minimum, Maximum);
      break;
    }
    case etFloat:
      Minimum = Maximum = 0;
      break;
  }
}

void TTileHeightMap::FillBorder() {
  if (!FData || FWidth < 3 || FHeight < 3) return;
  CopyBorder(FData, FWidth, FHeight, FElementSize, 1, FHeight - 2, 1, FWidth - 2);
}

void TTileHeightMap::FillBorderWrapped() {
  if (!FData || FWidth < 3 || FHeight < 3) return;
  // Row 0 := interior row H - 1 (stored H), row H + 1 := interior row 0 (stored 1).
  CopyBorder(FData, FWidth, FHeight, FElementSize, FHeight - 2, 1, FWidth - 2, 1);
}

void TTileHeightMap::GetSubMap(TTileHeightMap& target, int32_t x0, int32_t y0) const {
  if (!FData || !target.FData) {
    target.RecalcMinMax();
    return;
  }
  const bool sameType = target.FElementType == FElementType;
  // A window whose columns, border included, all lie within this map's stored columns is copied a
  // row at a time.
  const bool wholeRows = sameType && x0 - 1 >= -1 && x0 - 2 + target.FWidth <= GetWidth();
  for (int32_t r = 0; r < target.FHeight; ++r) {
    const int32_t sy = std::clamp(y0 - 1 + r, -1, GetHeight());
    if (wholeRows) {
      std::memcpy(target.CellAddress(-1, r - 1), CellAddress(x0 - 1, sy), size_t(target.FWidth) * size_t(FElementSize));
      continue;
    }
    for (int32_t c = 0; c < target.FWidth; ++c) {
      const int32_t sx = std::clamp(x0 - 1 + c, -1, GetWidth());
      if (sameType) {
        std::memcpy(target.CellAddress(c - 1, r - 1), CellAddress(sx, sy), size_t(FElementSize));
      } else {
        int32_t v = GetValue(sx, sy);
        int32_t keepMin = target.Minimum, keepMax = target.Maximum;
        target.SetValue(c - 1, r - 1, v);
        target.Minimum = keepMin;
        target.Maximum = keepMax;
      }
    }
  }
  target.RecalcMinMax();
}

void TTileHeightMap::PutSubMap(const TTileHeightMap& source, int32_t x0, int32_t y0) {
  if (!FData || !source.FData) return;
  const int32_t w = source.GetWidth(), h = source.GetHeight();
  const int32_t xa = std::max(x0, 0), xb = std::min(x0 + w, GetWidth());
  if (xb <= xa) return;
  const int32_t keepMin = Minimum, keepMax = Maximum;
  for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, GetHeight()); ++y) {
    if (source.FElementType == FElementType) {
      std::memcpy(CellAddress(xa, y), source.CellAddress(xa - x0, y - y0), size_t(xb - xa) * FElementSize);
    } else {
      for (int32_t x = xa; x < xb; ++x) SetValue(x, y, source.GetValue(x - x0, y - y0));
    }
  }
  Minimum = keepMin;
  Maximum = keepMax;
}

void TTileHeightMap::CellGradient(int32_t x, int32_t y, float& dx, float& dy) const {
  dx = CellDifference(x, GetWidth(), [this, y](int32_t i) { return float(GetValue(i, y)); });
  dy = CellDifference(y, GetHeight(), [this, x](int32_t j) { return float(GetValue(x, j)); });
}

TVector3d TTileHeightMap::GetNormal(int32_t x, int32_t y) const {
  float dx, dy;
  CellGradient(x, y, dx, dy);
  return NormalFromGradient(dx, dy);
}

void TTileHeightMap::GradientFactors(float& p, float& q, float& r, float& s) const {
  const float sx = 1000.0f / float(FWidth);
  const float sy = 1000.0f / float(FHeight);
  p = 0.01f;
  q = sy;
  r = sx * sy;
  s = sx;
}

void TTileHeightMap::Write(TOStreamBase& s) const {
  TMemoryBlock::Write(s);
  s << int32_t(0) << int32_t(0) << Minimum << Maximum << Reserved;
}

void TTileHeightMap::Read(TIStreamBase& s) {
  TTileHeightMap incoming;
  incoming.TMemoryBlock::Read(s);
  const int32_t w = incoming.FWidth, h = incoming.FHeight;
  if (!(w == 0 && h == 0) && (w < 2 || h < 2)) throw EStreamFormatError("heightmap block smaller than its border");
  CheckRemaining(s, 5 * 4);
  int32_t ignored = 0;
  s >> ignored >> ignored >> incoming.Minimum >> incoming.Maximum >> incoming.Reserved;
  if (incoming.Minimum == incoming.Maximum) incoming.RecalcMinMax();
  // Take the new block over only now that the whole record was read.
  Install(incoming.FData, w, h);
  incoming.FData = nullptr;
  FElementType = incoming.FElementType;
  FElementSize = incoming.FElementSize;
  Minimum = incoming.Minimum;
  Maximum = incoming.Maximum;
  Reserved = incoming.Reserved;
}
