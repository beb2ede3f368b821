// The GIS import's reader process: what a child does to itself (a crash, an allocation beyond its
// limit, an answer cut short) ends the child and reads as a failed read here, and this process goes
// on; a child nobody listens to any more is ended.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <chrono>

#include <unistd.h>

#include "plugins/mapwell/ReaderProcess.h"

namespace {

// A listener that wants n ints, each its own index.
auto Wants(int n) {
  return [n](TReaderInput& in) {
    for (int i = 0; i < n; ++i) {
      int v = -1;
      if (!in.Read(&v, sizeof v) || v != i) return false;
    }
    return true;
  };
}

auto Sends(int n) {
  return [n](TReaderOutput& out) {
    for (int i = 0; i < n; ++i) out.Write(&i, sizeof i);
  };
}

TEST(ReaderProcess, AWholeAnswerIsReadAndEverythingElseFailsWhileThisProcessLives) {
  EXPECT_TRUE(RunReaderProcess(Sends(1000), Wants(1000)));
  // Cut short.
  EXPECT_FALSE(RunReaderProcess(Sends(10), Wants(1000)));
  // A crash halfway, told from an end here.
  int crashSignal = -1;
  EXPECT_FALSE(RunReaderProcess(
      [](TReaderOutput& out) {
        Sends(10)(out);
        std::raise(SIGSEGV);
        Sends(1000)(out);
      },
      Wants(1000), {}, &crashSignal));
  EXPECT_EQ(crashSignal, SIGSEGV);
  EXPECT_FALSE(RunReaderProcess([](TReaderOutput&) { std::abort(); }, Wants(1)));
  // An allocation beyond the child's address space: its failure ends the child.
  TReaderLimits small;
  small.AddressSpaceBytes = 64 << 20;
  EXPECT_FALSE(RunReaderProcess(
      [](TReaderOutput& out) {
        std::vector<char> big(size_t(512) << 20, 1);
        Sends(int(big[12345]))(out);
      },
      Wants(1), small));
  // A child that would go on for ever is ended once the answer is refused.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunReaderProcess(
      [](TReaderOutput& out) {
        for (;;) Sends(1)(out);
      },
      [](TReaderInput& in) {
        int v = 0;
        return in.Read(&v, sizeof v) && false;
      }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // A child that says nothing, without using the processor, is ended after the idle time.
  TReaderLimits impatient;
  impatient.IdleSeconds = 1;
  EXPECT_FALSE(RunReaderProcess([](TReaderOutput&) { pause(); }, Wants(1), impatient, &crashSignal));
  EXPECT_EQ(crashSignal, 0);
  // And this process still answers.
  EXPECT_TRUE(RunReaderProcess(Sends(3), Wants(3)));
}

}  // namespace
