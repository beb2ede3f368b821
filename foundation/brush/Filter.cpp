#include "foundation/brush/Filter.h"

#include <algorithm>

TFilterBase::TFilterBase(int32_t radius) : FRadius(std::max(radius, 0)) {
  size_t cells = static_cast<size_t>(Size()) * Size();
  FKernel.reset(new float[cells]());
}

TBoxFilter::TBoxFilter(int32_t radius, float strength) : TFilterBase(radius) {
  AllocateKernel();
  FStrength = -1.0f;
  SetStrength(std::max(strength, 0.001f));
}

void TBoxFilter::AllocateKernel() {
  size_t cells = static_cast<size_t>(Size()) * Size();
  FKernel.reset(new float[cells]());
  FStrength = -1.0f;
}

void TBoxFilter::SetStrength(float strength) {
  if (strength == FStrength) return;
  FStrength = strength;
  size_t cells = static_cast<size_t>(Size()) * Size();
  std::fill(FKernel.get(), FKernel.get() + cells, strength);
  FKernel[cells / 2] = 1.0f;
}

uint16_t ClampToUInt16(float value) {
  if (!(value > 0.0f)) return 0;
  if (value > 65535.0f) return 65535;
  return static_cast<uint16_t>(value);
}
