#include "foundation/Random.h"

namespace {
TRandom& SharedGenerator() {
  static TRandom generator(1);
  return generator;
}
}  // namespace

void SRand(uint32_t seed) { SharedGenerator().Seed(seed); }
int Rand() { return SharedGenerator().Next(); }
