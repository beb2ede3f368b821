#pragma once
// The one random generator of the system: the classic 15-bit linear congruential generator, so a
// stored seed reproduces the same terrain on every machine. Never use the C library's rand.
#include <cstdint>

constexpr int RandMax = 32767;

class TRandom {
public:
  explicit TRandom(uint32_t seed = 1) : FState(seed) {}
  void Seed(uint32_t seed) { FState = seed; }
  int Next() {
    FState = FState * 214013u + 2531011u;
    return static_cast<int>((FState >> 16) & 0x7FFF);
  }

private:
  uint32_t FState;
};

// The shared generator that the srand/rand call sites use.
void SRand(uint32_t seed);
int Rand();
