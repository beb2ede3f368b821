#pragma once
// The minimal-standard multiplicative generator (multiplier 16807, modulus 2^31 - 1) carried in
// a double. Every step is exact in IEEE double arithmetic (the product stays below 2^46), so a
// sequence started from the same state is the same on every machine. The procedural trees draw
// their per-branch values and leaf colours from it; the terrain tools keep the 15-bit TRandom.
#include <cmath>

class TParkMiller {
public:
  explicit TParkMiller(double state = 1.0) : FState(state) {}

  // The next value in (0, 1).
  double Next() {
    double product = 16807.0 * FState;
    FState = product - 2147483647.0 * std::floor(product / 2147483647.0);
    return FState / 2147483647.0;
  }
  double GetState() const { return FState; }
  void SetState(double state) { FState = state; }

private:
  double FState;
};

// The one generator that every tree's branch-value node draws from as it is created; it starts
// at 1.0 with the process. Tests set its state to compare runs.
TParkMiller& SharedParkMiller();
