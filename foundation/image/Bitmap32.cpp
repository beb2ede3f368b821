#include "foundation/image/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/CheckedSize.h"
#include "foundation/LargePages.h"
#include "foundation/Streams.h"
#include "foundation/image/DibBitmap.h"

namespace {

// Pictures from this size on live in blocks of huge pages (a 4096 x 4096 picture is 64 MB).
constexpr size_t LargePictureBytes = size_t(4) << 20;

// A C-heap block that frees itself unless released.
struct TMallocBlock {
  explicit TMallocBlock(size_t bytes) : Data(static_cast<uint8_t*>(AllocateBlock(bytes))) {
    if (!Data) throw std::bad_alloc();
  }
  ~TMallocBlock() { std::free(Data); }
  uint8_t* Release() {
    uint8_t* d = Data;
    Data = nullptr;
    return d;
  }
  uint8_t* Data;
};

}  // namespace

TBitmap32::TBitmap32(bool padWidth) : FPadWidth(padWidth) {}

TBitmap32::~TBitmap32() {
  std::free(FPixels);
  std::free(FPendingImage);
}

int32_t TBitmap32::PaddedWidth(int32_t width) const {
  if (width < 0) return 0;
  if (!FPadWidth || (width & 3) == 0) return width;
  return width > INT32_MAX - 3 ? INT32_MAX : (width + 3) & ~3;
}

bool TBitmap32::CanHold(int64_t width, int64_t height) const {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
  int64_t w = PaddedWidth(static_cast<int32_t>(width));
  if (w > 0 && height > MaxBytes / 4 / w) return false;
  return w * height * 4 <= MaxBytes;
}

void TBitmap32::Reallocate(int32_t oldSize) {
  if (FSize <= 0) return;
  if (FSize > oldSize && size_t(FSize) >= LargePictureBytes) {
    // A large picture grows into a fresh block of huge pages; the bytes it had come along.
    auto* block = static_cast<uint8_t*>(AllocateBlock(static_cast<size_t>(FSize)));
    if (!block) throw std::bad_alloc();
    if (FPixels && oldSize > 0) std::memcpy(block, FPixels, static_cast<size_t>(oldSize));
    std::free(FPixels);
    FPixels = block;
    return;
  }
  uint8_t* block = static_cast<uint8_t*>(std::realloc(FPixels, static_cast<size_t>(FSize)));
  if (!block) throw std::bad_alloc();
  FPixels = block;
}

void TBitmap32::SetWidth(int32_t width) {
  width = PaddedWidth(width);
  if (width == FWidth) return;
  if (!CanHold(width, FHeight)) throw std::bad_alloc();
  int32_t oldWidth = FWidth, oldSize = FSize;
  FWidth = width;
  FSize = static_cast<int32_t>(int64_t(FWidth) * FHeight * 4);
  try {
    Reallocate(oldSize);
  } catch (...) {
    FWidth = oldWidth;
    FSize = oldSize;
    throw;
  }
}

void TBitmap32::SetHeight(int32_t height) {
  height = std::max(height, 0);
  if (height == FHeight) return;
  if (!CanHold(FWidth, height)) throw std::bad_alloc();
  int32_t oldHeight = FHeight, oldSize = FSize;
  FHeight = height;
  FSize = static_cast<int32_t>(int64_t(FWidth) * FHeight * 4);
  try {
    Reallocate(oldSize);
  } catch (...) {
    FHeight = oldHeight;
    FSize = oldSize;
    throw;
  }
}

void TBitmap32::SetSize(int32_t width, int32_t height) {
  if (!CanHold(std::max(width, 0), std::max(height, 0))) throw std::bad_alloc();
  // Height first through 0 so that the intermediate size never exceeds the final one.
  if (PaddedWidth(width) != FWidth) SetHeight(0);
  SetWidth(width);
  SetHeight(height);
}

void TBitmap32::SetExactSize(int32_t width, int32_t height) {
  bool pad = FPadWidth;
  FPadWidth = false;
  try {
    SetSize(width, height);
  } catch (...) {
    FPadWidth = pad;
    throw;
  }
  FPadWidth = pad;
}

uint32_t TBitmap32::PixelWord(int32_t x, int32_t y) const {
  const uint8_t* p = GetPixel(x, y);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void TBitmap32::SetPixelWord(int32_t x, int32_t y, uint32_t colour) {
  uint8_t* p = GetPixel(x, y);
  p[0] = uint8_t(colour);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour >> 16);
  p[3] = uint8_t(colour >> 24);
}

void TBitmap32::Assign(const TBitmap32& other) {
  if (&other == this) return;
  if (other.IsEmpty() || other.FSize <= 0) {
    std::free(FPixels);
    FPixels = nullptr;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FSize = 0;
    return;
  }
  SetExactSize(other.FWidth, other.FHeight);
  std::memcpy(FPixels, other.FPixels, static_cast<size_t>(FSize));
}

uint8_t* TBitmap32::CopyPixels() const {
  if (IsEmpty()) return nullptr;
  TMallocBlock copy(static_cast<size_t>(FSize));
  std::memcpy(copy.Data, FPixels, static_cast<size_t>(FSize));
  return copy.Release();
}

void TBitmap32::Clear() {
  if (!IsEmpty()) std::memset(FPixels, 0, static_cast<size_t>(FSize));
}

void TBitmap32::Fill(uint32_t colour) {
  if (IsEmpty()) return;
  uint8_t bytes[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
  uint8_t* p = FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, p += 4) std::memcpy(p, bytes, 4);
}

void TBitmap32::SetBottomUp(bool flag) {
  if (flag != FBottomUp && !IsEmpty()) {
    size_t rowBytes = static_cast<size_t>(FWidth) * 4;
    std::vector<uint8_t> row(rowBytes);
    for (int32_t a = 0, b = FHeight - 1; a < b; ++a, --b) {
      std::memcpy(row.data(), GetRow(a), rowBytes);
      std::memcpy(GetRow(a), GetRow(b), rowBytes);
      std::memcpy(GetRow(b), row.data(), rowBytes);
    }
  }
  FBottomUp = flag;
}

void TBitmap32::SetPixels(int32_t width, int32_t height, const uint32_t* words, bool swapRedBlue) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  SetSize(width, height);
  const uint8_t* src = reinterpret_cast<const uint8_t*>(words);
  int r = swapRedBlue ? 2 : 0, b = swapRedBlue ? 0 : 2;
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* d = GetRow(FBottomUp ? height - 1 - i : i);
    const uint8_t* s = src + static_cast<size_t>(i) * width * 4;
    for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
      d[0] = s[r];
      d[1] = s[1];
      d[2] = s[b];
      d[3] = 255;
    }
    for (int32_t x = width; x < FWidth; ++x, d += 4) {
      d[0] = d[1] = d[2] = 0;
      d[3] = 255;
    }
  }
}

// ---- the window system's bitmaps ----------------------------------------------------------

void TBitmap32::CopyBitmapRows(const TDibBitmap& bitmap, int32_t left, int32_t top) {
  bool deep = bitmap.PixelFormat() == TPixelFormat::pf32Bit;
  for (int32_t i = 0; i < FHeight; ++i) {
    const uint8_t* s = bitmap.ScanLine(top + i) + static_cast<size_t>(left) * (deep ? 4 : 3);
    uint8_t* d = GetRow(FBottomUp ? FHeight - 1 - i : i);
    if (deep) {
      std::memcpy(d, s, static_cast<size_t>(FWidth) * 4);
    } else {
      for (int32_t x = 0; x < FWidth; ++x, s += 3, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 255;
      }
    }
  }
}

void TBitmap32::AssignFromBitmap(const TDibBitmap& bitmap) {
  SetExactSize(bitmap.Width(), bitmap.Height());
  CopyBitmapRows(bitmap, 0, 0);
}

void TBitmap32::AssignFromBitmapRect(const TDibBitmap& bitmap, const TAreaRect& rect) {
  if (!rect.Set) return;
  int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  int32_t right = std::min(rect.Right, bitmap.Width()), bottom = std::min(rect.Bottom, bitmap.Height());
  if (right <= left || bottom <= top) {
    SetExactSize(0, 0);
    return;
  }
  SetExactSize(right - left, bottom - top);
  CopyBitmapRows(bitmap, left, top);
}

void TBitmap32::AssignToBitmap(TDibBitmap& bitmap) const {
  bitmap.SetPixelFormat(TPixelFormat::pf24Bit);
  bitmap.SetSize(FWidth, FHeight);
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* s = GetRow(y);
    uint8_t* d = bitmap.ScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x, s += 4, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
}

// ---- alpha --------------------------------------------------------------------------------

namespace {
inline uint8_t GreyMean(const uint8_t* p) { return uint8_t((int(p[0]) + p[1] + p[2]) / 3); }
}  // namespace

void TBitmap32::AlphaFromGrey() {
  uint8_t* p = FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, p += 4) {
    uint8_t g = GreyMean(p);
    p[3] = g == 0 ? 0 : uint8_t(p[3] & g);
  }
}

void TBitmap32::SetColourKey(uint32_t colour) {
  uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
  uint8_t* p = FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, p += 4)
    p[3] = (p[0] == r && p[1] == g && p[2] == b) ? 0 : 255;
}

void TBitmap32::SetConstantAlpha(uint8_t value) {
  uint8_t* p = FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, p += 4) p[3] |= value;
}

const uint8_t* TBitmap32::GetAlphaCurve() {
  for (int g = 0; g < 256; ++g) FAlphaCurve[g] = uint8_t(255.0 * std::sqrt(g / 255.0));
  return FAlphaCurve;
}

void TBitmap32::AlphaFromGreyCurve() {
  const uint8_t* curve = GetAlphaCurve();
  uint8_t* p = FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, p += 4) p[3] |= curve[GreyMean(p)];
}

void TBitmap32::CopyAlphaTo(TBitmap32& other) const {
  if (other.FWidth != FWidth || other.FHeight != FHeight) return;
  const uint8_t* s = FPixels;
  uint8_t* d = other.FPixels;
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i, s += 4, d += 4) d[3] = s[3];
}

// ---- rectangles ---------------------------------------------------------------------------

std::unique_ptr<TBitmap32> TBitmap32::CopyRect(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (x < 0 || y < 0 || width < 0 || height < 0) return nullptr;
  if (int64_t(x) + width > FWidth || int64_t(y) + height > FHeight) return nullptr;
  auto copy = std::make_unique<TBitmap32>(false);
  copy->SetSize(width, height);
  for (int32_t i = 0; i < height; ++i)
    std::memcpy(copy->GetRow(i), GetPixel(x, y + i), static_cast<size_t>(width) * 4);
  return copy;
}

std::unique_ptr<TBitmap32> TBitmap32::CopyRect(const TAreaRect& rect) const {
  return CopyRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void TBitmap32::PasteBitmap(int32_t x, int32_t y, const TBitmap32& other) {
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + other.FWidth, FWidth);
  int64_t y1 = std::min<int64_t>(int64_t(y) + other.FHeight, FHeight);
  if (x1 <= x0 || y1 <= y0) return;
  for (int32_t row = y0; row < y1; ++row)
    std::memcpy(GetPixel(x0, row), other.GetPixel(x0 - x, row - y), static_cast<size_t>(x1 - x0) * 4);
}

void TBitmap32::CopyRectTo(TBitmap32& other, const TAreaRect& rect) const {
  if (other.FWidth != FWidth || other.FHeight != FHeight) return;
  TAreaRect r = rect;
  if (!ClipAreaRect(r, FWidth, FHeight)) return;
  for (int32_t row = r.Top; row < r.Bottom; ++row)
    std::memcpy(other.GetPixel(r.Left, row), GetPixel(r.Left, row), static_cast<size_t>(r.Width()) * 4);
}

void TBitmap32::SetDirtyRect(const TAreaRect& rect) {
  TAreaRect r = rect;
  ClipAreaRect(r, FWidth, FHeight);
  // Several changes may come before one upload (repaints are coalesced): a rectangle still
  // waiting keeps its place, and a new one widens it, so no change is left off the texture.
  if (FPendingUpload) {
    TAreaRect waiting = FPendingRect;
    ClipAreaRect(waiting, FWidth, FHeight);
    if (!r.Set) {
      if (waiting == FPendingRect) return;
      r = waiting;
    } else if (waiting.Set) {
      r = TAreaRect(std::min(r.Left, waiting.Left), std::min(r.Top, waiting.Top), std::max(r.Right, waiting.Right),
                    std::max(r.Bottom, waiting.Bottom));
    }
  }
  std::free(FPendingImage);
  FPendingImage = nullptr;
  FPendingRect = r;
  FPendingUpload = r.Set;
  if (!r.Set) return;
  size_t rowBytes = static_cast<size_t>(r.Width()) * 4;
  TMallocBlock image(rowBytes * r.Height());
  for (int32_t row = r.Top; row < r.Bottom; ++row)
    std::memcpy(image.Data + rowBytes * (row - r.Top), GetPixel(r.Left, row), rowBytes);
  FPendingImage = image.Release();
}

void TBitmap32::ClearPendingUpload() {
  std::free(FPendingImage);
  FPendingImage = nullptr;
  FPendingUpload = false;
}

// ---- record -------------------------------------------------------------------------------

void TBitmap32::Write(TOStreamBase& s) const {
  s << int32_t(0) << int32_t(FBottomUp ? 1 : 0) << FWidth << FHeight << FSize;
  if (FSize > 0) s.Write(FPixels, FSize);
}

void TBitmap32::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t bottomUp = 0, width = 0, height = 0, size = 0;
  s >> bottomUp >> width >> height >> size;
  if (s.ShortRead()) throw EStreamFormatError("image record cut short");
  // The record is read like a picture file: a side beyond the picture limit is refused even when
  // the other side is 0, so that no caller walks 2^31 empty rows.
  if (!PictureSizeAllowed(width, height) || !CanHold(width, height)) throw EStreamFormatError("image size out of range");
  int64_t expected = int64_t(PaddedWidth(width)) * height * 4;
  if (size != expected) throw EStreamFormatError("image byte count does not match its size");
  CheckRemaining(s, size);
  TMallocBlock pixels(static_cast<size_t>(size));
  if (size > 0) {
    TBlockPrefault prefault(pixels.Data, static_cast<size_t>(size));
    s.ReadData(pixels.Data, size);
  }
  if (s.ShortRead()) throw EStreamFormatError("image record cut short");
  std::free(FPixels);
  FPixels = pixels.Release();
  FWidth = PaddedWidth(width);
  FHeight = height;
  FSize = size;
  if (bottomUp != 0) FBottomUp = true;
}
