#pragma once
// Square filter kernels for the smoothing and sharpening brushes, the whole-map filter and the
// image filter: (2 r + 1) x (2 r + 1) float weights, row by row.
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class TFilterBase {
public:
  explicit TFilterBase(int32_t radius);
  virtual ~TFilterBase() = default;
  TFilterBase(const TFilterBase&) = delete;
  TFilterBase& operator=(const TFilterBase&) = delete;

  int32_t Radius() const { return FRadius; }
  int32_t Size() const { return 2 * FRadius + 1; }
  // Weight of the cell (a, b) from the centre, a and b in -r..r.
  float Weight(int32_t a, int32_t b) const { return FKernel[static_cast<size_t>(b + FRadius) * Size() + a + FRadius]; }
  const float* Kernel() const { return FKernel.get(); }
  float* Kernel() { return FKernel.get(); }

protected:
  std::unique_ptr<float[]> FKernel;
  int32_t FRadius = 0;
};

// Every weight is the strength except the centre, which is 1: strength 1 gives the plain mean of
// the neighbourhood, smaller strengths weight the cell itself more.
class TBoxFilter : public TFilterBase {
public:
  // Strengths below 0.001 are raised to 0.001.
  TBoxFilter(int32_t radius, float strength);
  ~TBoxFilter() override = default;

  void AllocateKernel();
  // Refills the kernel when the strength differs from the stored one.
  void SetStrength(float strength);
  float Strength() const { return FStrength; }

private:
  float FStrength = -1.0f;
};

// Truncated toward zero and clamped to -32767..32767 / 0..65535; NaN gives the lower bound.
// Written as min/max selects, without branches, for the filter loops.
inline int16_t ClampToInt16(float value) {
#if defined(__SSE2__)
  __m128 v = _mm_max_ss(_mm_set_ss(value), _mm_set_ss(-32767.0f));
  return static_cast<int16_t>(_mm_cvttss_si32(_mm_min_ss(v, _mm_set_ss(32767.0f))));
#else
  float low = -32767.0f < value ? value : -32767.0f;
  return static_cast<int16_t>(low < 32767.0f ? low : 32767.0f);
#endif
}
uint16_t ClampToUInt16(float value);
