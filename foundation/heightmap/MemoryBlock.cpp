#include "foundation/heightmap/MemoryBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/CheckedSize.h"
#include "foundation/LargePages.h"
#include "foundation/Progress.h"
#include "foundation/Streams.h"

int32_t ElementSizeOf(int32_t type) {
  switch (type) {
    case etInt8:
    case etUInt8:
      return 1;
    case etInt16:
    case etUInt16:
      return 2;
    case etInt32:
    case etUInt32:
    case etFloat:
      return 4;
    default:
      return 0;
  }
}

namespace {

template <class S>
void Extremes(const S* s, int64_t n, double& minimum, double& maximum) {
  if (n <= 0) {
    minimum = maximum = 0;
    return;
  }
  S lo = s[0], hi = s[0];
  for (int64_t i = 1; i < n; ++i) {
    if (s[i] < lo) lo = s[i];
    if (s[i] > hi) hi = s[i];
  }
  minimum = double(lo);
  maximum = double(hi);
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
    // A float grid with NaN or infinities: take the extremes of the finite values only.
    double a = std::numeric_limits<double>::infinity(), b = -a;
    for (int64_t i = 0; i < n; ++i) {
      double v = double(s[i]);
      if (std::isfinite(v)) {
        if (v < a) a = v;
        if (v > b) b = v;
      }
    }
    minimum = a <= b ? a : 0;
    maximum = a <= b ? b : 0;
  }
}

inline double ClampTo(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;  // NaN included
  if (v > hi) return hi;
  return v;
}

// The scale target of each type for a grid mapped from its extremes (0 when there is none).
double ScaleTarget(TElementType sourceType, TElementType targetType) {
  switch (targetType) {
    case etInt8:
      return sourceType == etFloat ? 127.0 : 255.0;
    case etUInt8:
      return 255.0;
    case etInt16:
      return 32767.0;
    case etUInt16:
      return 65535.0;
    case etInt32:
    case etUInt32:
      return 2147483647.0;
    default:
      return 0;
  }
}

// Lowest and highest value a target element may receive. int8 scaled from wide grids keeps the
// byte of 0..255, as the grids of bytes it is meant for.
void TargetRange(TElementType type, double& lo, double& hi) {
  switch (type) {
    case etInt8:
      lo = -128;
      hi = 255;
      break;
    case etUInt8:
      lo = 0;
      hi = 255;
      break;
    case etInt16:
      lo = -32768;
      hi = 32767;
      break;
    case etUInt16:
      lo = 0;
      hi = 65535;
      break;
    case etInt32:
      lo = -2147483648.0;
      hi = 2147483647.0;
      break;
    case etUInt32:
      lo = 0;
      hi = 4294967295.0;
      break;
    default:
      lo = -std::numeric_limits<double>::max();
      hi = std::numeric_limits<double>::max();
  }
}

template <class D>
inline void StoreWrapped(D* d, int64_t i, int64_t v) {
  d[i] = static_cast<D>(v);
}

template <class S, class D, class F>
void Loop(const S* s, int64_t n, D* d, F f) {
  for (int64_t i = 0; i < n; ++i) d[i] = f(s[i]);
}

template <class S, class D>
void ConvertInto(const S* s, int64_t n, D* d, TElementType st, TElementType tt) {
  const bool sourceWide = st == etInt32 || st == etUInt32 || st == etFloat;
  const bool targetNarrow = tt == etInt8 || tt == etUInt8 || tt == etInt16 || tt == etUInt16;
  double lo, hi;
  TargetRange(tt, lo, hi);

  if (st == tt) {
    std::memcpy(d, s, size_t(n) * sizeof(S));
    return;
  }
  // Scaled conversions: the grid's minimum..maximum onto 0..the target's scale, clamped.
  const bool scaled = (sourceWide && targetNarrow) || (st == etUInt16 && tt == etInt8) ||
                      (st == etFloat && (tt == etInt32 || tt == etUInt32));
  if (scaled) {
    double minimum, maximum;
    Extremes(s, n, minimum, maximum);
    const double t = ScaleTarget(st, tt);
    double top = t < hi ? t : hi;
    if (maximum > minimum) {
      const double factor = t / (maximum - minimum);
      Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(std::trunc((double(v) - minimum) * factor), 0, top))); });
    } else if (st == etFloat) {
      // Equal values: a flat map at the value's place in the float row's scale.
      Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(std::trunc(double(v) * t), lo, hi))); });
    } else {
      Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(double(v), lo, hi))); });
    }
    return;
  }
  // Offset conversions between the signed and unsigned forms of one width, clamped so that the
  // extremes never wrap round to the other end.
  if ((st == etUInt16 && tt == etInt16) || (st == etUInt32 && tt == etInt32)) {
    const double offset = st == etUInt16 ? 32767.0 : 2147483647.0;
    Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(double(v) - offset, lo, hi))); });
    return;
  }
  if ((st == etInt16 && tt == etUInt16) || (st == etInt32 && tt == etUInt32)) {
    const double offset = st == etInt16 ? 32767.0 : 2147483647.0;
    Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(double(v) + offset, lo, hi))); });
    return;
  }
  if (tt == etFloat) {
    Loop(s, n, d, [&](S v) { return static_cast<D>(v); });
    return;
  }
  if (tt == etUInt8) {
    Loop(s, n, d, [&](S v) { return static_cast<D>(int64_t(ClampTo(double(v), 0, 255))); });
    return;
  }
  // Copies, low bytes, sign and zero extensions: the value in the target's width.
  Loop(s, n, d, [&](S v) { return static_cast<D>(static_cast<int64_t>(v)); });
}

template <class S>
void ConvertFrom(const S* s, int64_t n, void* target, TElementType st, TElementType tt) {
  switch (tt) {
    case etInt8:
      ConvertInto(s, n, static_cast<int8_t*>(target), st, tt);
      break;
    case etUInt8:
      ConvertInto(s, n, static_cast<uint8_t*>(target), st, tt);
      break;
    case etInt16:
      ConvertInto(s, n, static_cast<int16_t*>(target), st, tt);
      break;
    case etUInt16:
      ConvertInto(s, n, static_cast<uint16_t*>(target), st, tt);
      break;
    case etInt32:
      ConvertInto(s, n, static_cast<int32_t*>(target), st, tt);
      break;
    case etUInt32:
      ConvertInto(s, n, static_cast<uint32_t*>(target), st, tt);
      break;
    case etFloat:
      ConvertInto(s, n, static_cast<float*>(target), st, tt);
      break;
  }
}

}  // namespace

void ConvertElements(const void* source, TElementType sourceType, int64_t count, void* target,
                     TElementType targetType) {
  if (count <= 0) return;
  switch (sourceType) {
    case etInt8:
      ConvertFrom(static_cast<const int8_t*>(source), count, target, sourceType, targetType);
      break;
    case etUInt8:
      ConvertFrom(static_cast<const uint8_t*>(source), count, target, sourceType, targetType);
      break;
    case etInt16:
      ConvertFrom(static_cast<const int16_t*>(source), count, target, sourceType, targetType);
      break;
    case etUInt16:
      ConvertFrom(static_cast<const uint16_t*>(source), count, target, sourceType, targetType);
      break;
    case etInt32:
      ConvertFrom(static_cast<const int32_t*>(source), count, target, sourceType, targetType);
      break;
    case etUInt32:
      ConvertFrom(static_cast<const uint32_t*>(source), count, target, sourceType, targetType);
      break;
    case etFloat:
      ConvertFrom(static_cast<const float*>(source), count, target, sourceType, targetType);
      break;
  }
}

TMemoryBlock::TMemoryBlock() = default;

TMemoryBlock::TMemoryBlock(TElementType type, int32_t width, int32_t height)
    : FElementSize(ElementSizeOf(type)), FElementType(type) {
  Allocate(width, height);
}

TMemoryBlock::~TMemoryBlock() { FreeData(); }

void TMemoryBlock::FreeData() {
  std::free(FData);
  FData = nullptr;
}

void TMemoryBlock::Allocate(int32_t width, int32_t height, bool zeroed) {
  FreeData();
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  FWidth = width;
  FHeight = height;
  size_t bytes = size_t(width) * size_t(height) * size_t(FElementSize);
  if (bytes > 0) {
    FData = static_cast<uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!FData) throw std::bad_alloc();
    AdviseHugePages(FData, bytes);
  }
}

void TMemoryBlock::Install(uint8_t* data, int32_t width, int32_t height) {
  FreeData();
  FData = data;
  FWidth = width;
  FHeight = height;
}

void TMemoryBlock::Assign(const TMemoryBlock& other) {
  if (&other == this) return;
  // A block of the same shape keeps its memory: commits of a big map copy into pages already
  // there instead of freshly zeroed ones.
  const bool sameShape = FData && FElementSize == other.FElementSize && FWidth == other.FWidth && FHeight == other.FHeight;
  FElementType = other.FElementType;
  FElementSize = other.FElementSize;
  if (!sameShape) Allocate(other.FWidth, other.FHeight);
  if (FData) std::memcpy(FData, other.FData, size_t(ByteCount()));
}

void TMemoryBlock::Assign(const TMemoryBlock& other, TProgress* progress) {
  if (!progress) {
    Assign(other);
    return;
  }
  if (&other == this) return;
  const bool sameShape = FData && FElementSize == other.FElementSize && FWidth == other.FWidth && FHeight == other.FHeight;
  FElementType = other.FElementType;
  FElementSize = other.FElementSize;
  if (!sameShape) Allocate(other.FWidth, other.FHeight);
  const size_t total = size_t(ByteCount());
  // A slice of a few megabytes costs a few milliseconds even where every page is new.
  constexpr size_t kSlice = size_t(4) << 20;
  for (size_t done = 0; done < total;) {
    const size_t n = std::min(kSlice, total - done);
    std::memcpy(FData + done, other.FData + done, n);
    done += n;
    progress->Step(int64_t(done), int64_t(total));
  }
}

void TMemoryBlock::SetSize(int32_t width, int32_t height) { Allocate(width, height); }

void TMemoryBlock::SetElementType(TElementType type, bool discard) {
  if (type == FElementType) return;
  const TElementType oldType = FElementType;
  const int64_t count = ElementCount();
  uint8_t* converted = nullptr;
  size_t bytes = size_t(count) * size_t(ElementSizeOf(type));
  if (bytes > 0) {
    converted = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!converted) throw std::bad_alloc();
    if (!discard) ConvertElements(FData, oldType, count, converted, type);
  }
  FElementType = type;
  FElementSize = ElementSizeOf(type);
  Install(converted, FWidth, FHeight);
}

void TMemoryBlock::Write(TOStreamBase& s) const {
  s << int32_t(0) << int32_t(FElementSize) << int16_t(FElementType) << int32_t(FWidth) << int32_t(FHeight);
  if (FData) s.WriteData(FData, int32_t(ByteCount()));
}

void TMemoryBlock::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t elementSize = 0, width = 0, height = 0;
  int16_t type = 0;
  CheckRemaining(s, 4 + 2 + 4 + 4);
  s >> elementSize >> type >> width >> height;
  if (type < 0 || type > etFloat) throw EStreamFormatError("unknown element type");
  if (elementSize != ElementSizeOf(type)) throw EStreamFormatError("element size does not match its type");
  if (width < 0 || height < 0) throw EStreamFormatError("negative block size");
  // Blocks hold heightmaps and their masks; a tile map's block has a one-cell border on each
  // side of its interior. A side beyond that is refused before any arithmetic, and the byte
  // count is formed only by the checked product.
  if (width > kMaxMapSide + 2 || height > kMaxMapSide + 2) throw EStreamFormatError("block too large");
  int64_t bytes = 0;
  if (!CheckedProduct({width, height, elementSize}, bytes, std::numeric_limits<int32_t>::max()))
    throw EStreamFormatError("block too large");
  CheckRemaining(s, bytes);
  uint8_t* data = nullptr;
  if (bytes > 0) {
    data = static_cast<uint8_t*>(AllocateBlock(size_t(bytes)));
    if (!data) throw std::bad_alloc();
    {
      TBlockPrefault prefault(data, size_t(bytes));
      s.ReadData(data, int32_t(bytes));
    }
    if (s.ShortRead()) {
      std::free(data);
      throw EStreamFormatError("block data cut short");
    }
  }
  FElementType = TElementType(type);
  FElementSize = elementSize;
  Install(data, width, height);
}
