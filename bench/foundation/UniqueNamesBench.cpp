// Naming a list read from a file of 2,400 equal names (as a preset category a program once wrote
// over and over), beside putting as many distinct names into a hash set in the same run: the
// naming should cost a small constant times that, not grow with the square of the names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/UniqueNames.h"

namespace {

constexpr int32_t Count = 2400;

void NameEqualNamesOnce() {
  std::vector<TSimpleString> names(Count, TSimpleString("Rock"));
  std::vector<TSimpleString*> pointers;
  for (TSimpleString& name : names) pointers.push_back(&name);
  benchmark::DoNotOptimize(MakeNamesUnique(pointers, TSimpleString("Layer")));
}

void HashDistinctNamesOnce() {
  std::unordered_set<std::string> held;
  for (int32_t i = 0; i < Count; ++i) held.insert("Rock_" + std::to_string(i));
  benchmark::DoNotOptimize(held.size());
}

void BM_EqualNamesMadeUnique(benchmark::State& state) {
  for (auto _ : state) NameEqualNamesOnce();
  state.SetItemsProcessed(state.iterations() * Count);
}

void BM_EqualNamesOverHashSet(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double reference = 0, ours = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    HashDistinctNamesOnce();
    const auto t1 = Clock::now();
    NameEqualNamesOnce();
    const auto t2 = Clock::now();
    reference += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t2 - t1).count();
  }
  state.SetItemsProcessed(state.iterations() * Count);
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

}  // namespace

BENCHMARK(BM_EqualNamesMadeUnique)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualNamesOverHashSet)->Unit(benchmark::kMicrosecond);
