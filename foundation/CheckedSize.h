#pragma once
// Sizes that come from a file, checked once where they enter: a product of sizes that cannot
// overflow, and the one program-wide limit on pictures and maps. A small file must not make a
// reader allocate or visit more than that limit allows, so every reader tests here before it
// takes memory or starts a loop.
#include <cstdint>
#include <initializer_list>
#include <limits>

// The largest side, in pixels, of a picture that any reader accepts. A larger picture is refused,
// never cropped or scaled, so the user can resize it elsewhere.
inline constexpr int64_t kMaxPictureSide = 16384;
// The largest side, in cells, of a heightmap that any reader accepts.
inline constexpr int64_t kMaxMapSide = 16384;

// The product of the factors when every factor is non-negative and the product is at most
// `limit`; otherwise false, with `product` left as it was. Each factor is checked before it is
// multiplied in, so the arithmetic never overflows whatever the factors are.
inline bool CheckedProduct(std::initializer_list<int64_t> factors, int64_t& product,
                           int64_t limit = std::numeric_limits<int64_t>::max()) {
  if (limit < 0) return false;
  int64_t result = 1;
  bool zero = false;
  for (int64_t f : factors) {
    if (f < 0) return false;
    if (f == 0) zero = true;
  }
  // A zero factor makes the product 0 however large the others are; the others were still
  // checked for a negative sign above.
  if (zero) {
    product = 0;
    return true;
  }
  for (int64_t f : factors) {
    if (result > limit / f) return false;
    result *= f;
  }
  product = result;
  return true;
}

// True when both sides are within 0..kMaxPictureSide.
inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// True when both sides are within 0..kMaxMapSide.
inline bool MapSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxMapSide && height <= kMaxMapSide;
}
