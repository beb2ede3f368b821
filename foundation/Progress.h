#pragma once
// Long work in the model layers reports through this interface; the shell passes its progress
// window. Step returns false once the user cancelled, and the work then stops.
#include <cstdint>

class TProgress {
public:
  virtual ~TProgress() = default;
  // count of maximum steps done.
  virtual bool Step(int64_t count, int64_t maximum) = 0;
};

// Runs to the end with no feedback.
class TNullProgress : public TProgress {
public:
  bool Step(int64_t, int64_t) override { return true; }
};

// Truncated percentage of count x 100 / maximum, capped at 100, as the progress window shows it.
inline int ProgressPercent(int64_t count, int64_t maximum) {
  if (maximum <= 0) return 100;
  int64_t p = count * 100 / maximum;
  return p < 0 ? 0 : (p > 100 ? 100 : static_cast<int>(p));
}
