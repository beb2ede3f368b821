#include "foundation/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "foundation/Progress.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t HugePage = size_t(2) << 20;
// Below this a block is an ordinary allocation: the rounding to whole huge pages would cost more
// than the faults it saves.
constexpr size_t LargeBlockBytes = size_t(4) << 20;

size_t Rounded(size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }

// The parked block and its rounded size.
std::mutex ParkedLock;
void* Parked = nullptr;
size_t ParkedBytes = 0;

}  // namespace

void* AllocateBlock(size_t bytes) {
  if (bytes < LargeBlockBytes) return std::malloc(bytes ? bytes : 1);
  const size_t rounded = Rounded(bytes);
  void* block = std::aligned_alloc(HugePage, rounded);
  AdviseHugePages(block, rounded);
  return block;
}

void* TakeParkedBlock(size_t bytes) {
  if (bytes < LargeBlockBytes) return nullptr;
  std::lock_guard<std::mutex> hold(ParkedLock);
  if (!Parked || ParkedBytes != Rounded(bytes)) return nullptr;
  void* block = Parked;
  Parked = nullptr;
  return block;
}

void ParkBlock(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < LargeBlockBytes || (reinterpret_cast<uintptr_t>(block) & (HugePage - 1)) != 0) {
    std::free(block);
    return;
  }
  const size_t rounded = Rounded(bytes);
#if defined(MADV_FREE)
  // The contents are not wanted: the system may take the pages back when memory runs short,
  // and until it does they are reused as they are.
  ::madvise(block, rounded, MADV_FREE);
#endif
  void* previous = nullptr;
  {
    std::lock_guard<std::mutex> hold(ParkedLock);
    previous = Parked;
    Parked = block;
    ParkedBytes = rounded;
  }
  std::free(previous);
}

void FaultInBlock(void* block, size_t bytes, TProgress* progress) {
  if (!block || bytes == 0) return;
  constexpr size_t Slice = size_t(8) << 20;
  auto* start = static_cast<uint8_t*>(block);
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min(Slice, bytes - done);
    // The slice's whole pages at once; where the kernel refuses that, a write of each page's
    // first byte with its own value.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start + done) + 4095) & ~uintptr_t(4095);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start + done + n)) & ~uintptr_t(4095);
    if (end <= first || ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) {
      volatile uint8_t* p = start + done;
      for (size_t i = 0; i < n; i += 4096) p[i] = p[i];
    }
    done += n;
    if (progress) progress->Step(int64_t(done), int64_t(bytes));
  }
}

TBlockPrefault::TBlockPrefault(void* block, size_t bytes) {
  if (!block || bytes < LargeBlockBytes) return;
  // Whole pages inside the block only; a slice at a time, so that an early end stops it soon.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + 4095) & ~uintptr_t(4095);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(4095);
  if (end <= first) return;
  try {
    FThread = std::jthread([first, end](std::stop_token stop) {
      constexpr uintptr_t Slice = uintptr_t(8) << 20;
      for (uintptr_t at = first; at < end && !stop.stop_requested(); at += Slice)
        // A kernel without the request refuses it; the writes then fault the pages as usual.
        if (::madvise(reinterpret_cast<void*>(at), std::min(Slice, end - at), MADV_POPULATE_WRITE) != 0) break;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the caller's writes fault the pages in themselves.
  }
}
