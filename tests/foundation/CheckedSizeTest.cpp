#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "foundation/CheckedSize.h"

namespace {

constexpr int64_t kTop = std::numeric_limits<int64_t>::max();

TEST(CheckedSize, ProductOrFailure) {
  struct Case {
    const char* what;
    std::initializer_list<int64_t> factors;
    int64_t limit;
    bool ok;
    int64_t product;
  } cases[] = {
      {"no factors", {}, kTop, true, 1},
      {"one factor", {7}, kTop, true, 7},
      {"three factors", {3, 5, 4}, kTop, true, 60},
      {"exactly the limit", {3, 5, 4}, 60, true, 60},
      {"one past the limit", {3, 5, 4}, 59, false, -9},
      {"a zero factor", {0, kTop, kTop}, kTop, true, 0},
      {"a zero factor within a zero limit", {kTop, 0}, 0, true, 0},
      {"a negative factor", {-1, 4}, kTop, false, -9},
      {"a negative factor beside a zero", {0, -4}, kTop, false, -9},
      {"2^31-1 squared times 4", {INT32_MAX, INT32_MAX, 4}, kTop, false, -9},
      {"2^31-1 squared", {INT32_MAX, INT32_MAX}, kTop, true, int64_t(INT32_MAX) * INT32_MAX},
      {"2^31-1 squared within 2^31-1", {INT32_MAX, INT32_MAX}, INT32_MAX, false, -9},
      {"the largest value", {kTop, 1}, kTop, true, kTop},
      {"the largest value doubled", {kTop, 2}, kTop, false, -9},
      {"2^32 squared", {int64_t(1) << 32, int64_t(1) << 32}, kTop, false, -9},
      {"a negative limit", {1}, -1, false, -9},
  };
  for (const Case& c : cases) {
    int64_t product = -9;
    EXPECT_EQ(CheckedProduct(c.factors, product, c.limit), c.ok) << c.what;
    EXPECT_EQ(product, c.product) << c.what;  // left as it was on failure
  }
}

TEST(CheckedSize, PictureAndMapLimits) {
  EXPECT_EQ(kMaxPictureSide, 16384);
  EXPECT_EQ(kMaxMapSide, 16384);
  struct Case {
    int64_t width, height;
    bool allowed;
  } cases[] = {
      {0, 0, true},           {16384, 16384, true}, {0, 16384, true},          {16385, 1, false},
      {1, 16385, false},      {0, INT32_MAX, false}, {INT32_MAX, 0, false},    {-1, 5, false},
      {5, -1, false},         {1, 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
    EXPECT_EQ(MapSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
  }
}

}  // namespace
