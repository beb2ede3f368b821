#include "foundation/LargePages.h"

#include <cstdlib>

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
