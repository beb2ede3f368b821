#pragma once
// Large blocks (whole maps, their pictures) are filled soon after they are allocated, and the
// system hands their memory out one small page at a time: every 4 KB costs a fault, which on a
// virtual machine dominates copying a large map into fresh memory. Advising huge pages for the
// block lets the system back it in 2 MB pieces where it can. Only a hint: nothing changes in how
// the block is used or freed.
#include <cstddef>
#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

inline void AdviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  if (!block || bytes < 2 * kHuge) return;
  // The whole huge pages inside the block: the advice covers nothing outside it.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), size_t(end - start), MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// A block of at least `bytes` bytes, contents undefined, for a large map or picture that is about
// to be filled: a large one is aligned to huge pages and advised as above, so all of it can be
// backed by them. Release it with std::free (std::realloc works on it too) or ParkBlock. Null when
// the memory cannot be had.
void* AllocateBlock(size_t bytes);

// Gives back a block from AllocateBlock whose contents are no longer wanted: a large one is kept
// (one block at most; its pages may be taken back by the system meanwhile) for a later taker of
// its size, so a picture read again and again decodes into memory already there instead of
// faulting a fresh block in each time. Small blocks are freed.
void ParkBlock(void* block, size_t bytes);
// The kept block when it has the size AllocateBlock would give for `bytes`, contents undefined
// (for a caller that writes every byte); null otherwise. Release it as one from AllocateBlock.
void* TakeParkedBlock(size_t bytes);

class TProgress;

// Faults the pages of a fresh block in a slice at a time on this thread, stepping the progress
// (may be null) after each: the memory of a very large map costs seconds to be had, and a window
// waiting on it stays live. The contents are kept.
void FaultInBlock(void* block, size_t bytes, TProgress* progress);

// Faults the pages of a fresh large block in on another thread while the caller fills it, so the
// caller's writes find them ready; the contents are not touched. Small blocks are left alone. The
// block must outlive this object, whose end waits for the thread.
class TBlockPrefault {
public:
  TBlockPrefault(void* block, size_t bytes);
  TBlockPrefault(const TBlockPrefault&) = delete;
  TBlockPrefault& operator=(const TBlockPrefault&) = delete;

private:
  std::jthread FThread;
};
