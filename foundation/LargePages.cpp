#include "foundation/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t HugePage = size_t(2) << 20;
// Below this a block is an ordinary allocation: the rounding to whole huge pages would cost more
// than the faults it saves.
constexpr size_t LargeBlockBytes = size_t(4) << 20;

}  // namespace

void* AllocateBlock(size_t bytes) {
  if (bytes < LargeBlockBytes) return std::malloc(bytes ? bytes : 1);
  const size_t rounded = (bytes + HugePage - 1) & ~(HugePage - 1);
  void* block = std::aligned_alloc(HugePage, rounded);
  AdviseHugePages(block, rounded);
  return block;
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
