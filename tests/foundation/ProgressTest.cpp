#include <gtest/gtest.h>

#include "foundation/Progress.h"

#include <vector>

TEST(Progress, PercentIsTruncatedAndCapped) {
  struct Case {
    int64_t count, maximum;
    int expected;
  } cases[] = {{0, 3, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {7, 3, 100}, {-1, 3, 0}, {5, 0, 100}};
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.count, c.maximum), c.expected) << c.count << "/" << c.maximum;
}

TEST(Progress, PartsMoveTheWholeBarAcrossTheirShare) {
  struct TRecorder : TProgress {
    std::vector<int64_t> Counts;
    bool Answer = true;
    bool Step(int64_t count, int64_t maximum) override {
      EXPECT_EQ(maximum, TProgressPart::kScale);
      Counts.push_back(count);
      return Answer;
    }
  } whole;
  TProgressPart first(&whole, 0.0, 0.25), second(&whole, 0.25, 1.0);
  TProgressPart inner(&second, 0.5, 1.0);  // the last 37.5 % of the whole
  EXPECT_TRUE(first.Step(1, 2));
  EXPECT_TRUE(first.Step(5, 2));  // past its end: held at the part's end
  EXPECT_TRUE(second.Step(-3, 4));  // before its start: held at the start
  EXPECT_TRUE(inner.Step(0, 10));
  EXPECT_TRUE(inner.Step(3, 0));  // no maximum counts as done
  const std::vector<int64_t> expected = {125000, 250000, 250000, 625000, 1000000};
  EXPECT_EQ(whole.Counts, expected);
  whole.Answer = false;
  EXPECT_FALSE(inner.Step(1, 2)) << "a cancel reaches every part";
  EXPECT_TRUE(TProgressPart(nullptr, 0, 1).Step(1, 2)) << "a part of no whole runs on";
}
