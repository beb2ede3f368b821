#include "texture/RowWorkers.h"

#include "foundation/Progress.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class TRowPool {
public:
  explicit TRowPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) FThreads.emplace_back([this] { Work(); });
  }
  ~TRowPool() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
  }
  unsigned Size() const { return unsigned(FThreads.size()); }

  void Run(int32_t first, int32_t last, const TRowFunction& fn) {
    std::lock_guard<std::mutex> serial(FRunMutex);
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FFunction = &fn;
      FNext.store(first);
      FLast = last;
      FBusy = unsigned(FThreads.size());
      ++FGeneration;
    }
    FWake.notify_all();
    Take();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FBusy == 0; });
    FFunction = nullptr;
  }

private:
  void Take() {
    for (int32_t row = FNext.fetch_add(1); row < FLast; row = FNext.fetch_add(1)) (*FFunction)(row);
  }
  void Work() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
        if (FQuit) return;
        seen = FGeneration;
      }
      Take();
      std::lock_guard<std::mutex> lock(FMutex);
      if (--FBusy == 0) FDone.notify_one();
    }
  }

  std::vector<std::thread> FThreads;
  std::mutex FRunMutex;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  const TRowFunction* FFunction = nullptr;
  std::atomic<int32_t> FNext{0};
  int32_t FLast = 0;
  unsigned FBusy = 0;
  uint64_t FGeneration = 0;
  bool FQuit = false;
};

TRowPool* Pool() {
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (cores < 2) return nullptr;
  static TRowPool pool(std::min(cores, 16u) - 1);
  return &pool;
}

}  // namespace

bool WorthSpreading(int64_t pixels) { return pixels >= 8192; }

void RunRows(int32_t first, int32_t last, const TRowFunction& fn, bool parallel) {
  if (last <= first) return;
  TRowPool* pool = parallel && last - first > 1 ? Pool() : nullptr;
  if (!pool) {
    for (int32_t row = first; row < last; ++row) fn(row);
    return;
  }
  pool->Run(first, last, fn);
}

namespace {

bool RunReported(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& buildBand,
                 const TRowFunction* rowDone, TProgress* progress, int32_t& sinceReport, int64_t& done,
                 int64_t total) {
  for (int32_t y = first; y < last;) {
    const int32_t end = std::min(last, y + (10 - sinceReport));
    buildBand(y, end);
    for (; y < end; ++y) {
      if (rowDone) (*rowDone)(y);
      ++done;
      ++sinceReport;
    }
    if (sinceReport >= 10) {
      sinceReport = 0;
      if (progress && !progress->Step(done, total)) return false;
    }
  }
  return true;
}

}  // namespace

bool RunReportedRows(int32_t first, int32_t last, const TRowFunction& build, const TRowFunction* rowDone,
                     bool parallel, TProgress* progress, int32_t& sinceReport, int64_t& done, int64_t total) {
  return RunReported(
      first, last, [&](int32_t y, int32_t end) { RunRows(y, end, build, parallel); }, rowDone, progress,
      sinceReport, done, total);
}

bool RunReportedRowSpans(int32_t first, int32_t last, int32_t width, const TRowSpanFunction& build,
                         const TRowFunction* rowDone, bool parallel, TProgress* progress, int32_t& sinceReport,
                         int64_t& done, int64_t total) {
  // Spans of at least 128 pixels, at most 16 to a row: enough spans for ten rows to spread
  // evenly, few enough that handing them out costs nothing next to building them.
  const int32_t spans = parallel ? std::clamp(width / 128, 1, 16) : 1;
  const auto buildBand = [&](int32_t y, int32_t end) {
    const TRowFunction span = [&](int32_t item) {
      const int32_t row = y + item / spans, k = item % spans;
      build(row, int32_t(int64_t(width) * k / spans), int32_t(int64_t(width) * (k + 1) / spans));
    };
    RunRows(0, (end - y) * spans, span, parallel);
  };
  return RunReported(first, last, buildBand, rowDone, progress, sinceReport, done, total);
}
