#include "foundation/image/DibBitmap.h"

#include "foundation/LargePages.h"
#include <algorithm>
#include <cstring>
#include <new>

TDibBitmap::TDibBitmap(int32_t width, int32_t height, TPixelFormat format) : FFormat(format) { SetSize(width, height); }

int32_t TDibBitmap::StrideFor(int32_t width, TPixelFormat format) {
  int64_t bytes = static_cast<int64_t>(width) * (format == TPixelFormat::pf32Bit ? 4 : 3);
  bytes = (bytes + 3) & ~int64_t(3);
  if (bytes > INT32_MAX) throw std::bad_alloc();
  return static_cast<int32_t>(bytes);
}

void TDibBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  int32_t stride = StrideFor(width, FFormat);
  int64_t total = static_cast<int64_t>(stride) * height;
  if (total > INT32_MAX) throw std::bad_alloc();
  std::vector<uint8_t> data;
  data.reserve(static_cast<size_t>(total));
  AdviseHugePages(data.data(), static_cast<size_t>(total));
  data.assign(static_cast<size_t>(total), 0);
  int32_t keepRows = std::min(height, FHeight);
  int32_t keepBytes = std::min(stride, FStride);
  for (int32_t y = 0; y < keepRows; ++y)
    std::memcpy(data.data() + static_cast<size_t>(y) * stride, ScanLine(y), static_cast<size_t>(keepBytes));
  FData.swap(data);
  FWidth = width;
  FHeight = height;
  FStride = stride;
}

void TDibBitmap::SetSizeBlank(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) {
    std::fill(FData.begin(), FData.end(), uint8_t(0));
    return;
  }
  const int32_t stride = StrideFor(width, FFormat);
  const int64_t total = static_cast<int64_t>(stride) * height;
  if (total > INT32_MAX) throw std::bad_alloc();
  // The old pixels go first, so the two pictures are never held at once.
  std::vector<uint8_t>().swap(FData);
  FWidth = FHeight = FStride = 0;
  FData.reserve(static_cast<size_t>(total));
  AdviseHugePages(FData.data(), static_cast<size_t>(total));
  FData.assign(static_cast<size_t>(total), 0);
  FWidth = width;
  FHeight = height;
  FStride = stride;
}

void TDibBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FFormat) return;
  int32_t stride = StrideFor(FWidth, format);
  std::vector<uint8_t> data(static_cast<size_t>(stride) * FHeight, 0);
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* s = ScanLine(y);
    uint8_t* d = data.data() + static_cast<size_t>(y) * stride;
    if (format == TPixelFormat::pf32Bit) {
      for (int32_t x = 0; x < FWidth; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0;
      }
    } else {
      for (int32_t x = 0; x < FWidth; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
  FData.swap(data);
  FFormat = format;
  FStride = stride;
}
