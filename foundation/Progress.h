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

// One part of a longer work: the part's own count of maximum moves the whole's bar across
// from..to (fractions of the whole), so that work which knows nothing of what comes before or
// after it reports into one bar. A null whole runs the part with no feedback.
class TProgressPart : public TProgress {
public:
  static constexpr int64_t kScale = 1000000;

  TProgressPart(TProgress* whole, double from, double to) : FWhole(whole), FFrom(from), FTo(to) {}
  bool Step(int64_t count, int64_t maximum) override {
    if (!FWhole) return true;
    double f = maximum > 0 ? double(count) / double(maximum) : 1.0;
    f = f < 0 ? 0 : (f > 1 ? 1 : f);
    return FWhole->Step(int64_t((FFrom + (FTo - FFrom) * f) * double(kScale)), kScale);
  }

private:
  TProgress* FWhole;
  double FFrom;
  double FTo;
};

// Truncated percentage of count x 100 / maximum, capped at 100, as the progress window shows it.
inline int ProgressPercent(int64_t count, int64_t maximum) {
  if (maximum <= 0) return 100;
  int64_t p = count * 100 / maximum;
  return p < 0 ? 0 : (p > 100 ? 100 : static_cast<int>(p));
}
