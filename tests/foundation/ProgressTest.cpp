#include <gtest/gtest.h>

#include "foundation/Progress.h"

TEST(Progress, PercentIsTruncatedAndCapped) {
  struct Case {
    int64_t count, maximum;
    int expected;
  } cases[] = {{0, 3, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {7, 3, 100}, {-1, 3, 0}, {5, 0, 100}};
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.count, c.maximum), c.expected) << c.count << "/" << c.maximum;
}
