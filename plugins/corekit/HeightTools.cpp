#include "plugins/corekit/HeightTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int32_t Clamp(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), double(kLowestSample), double(kHighestSample)));
}

}  // namespace

void RaiseHeights(const TPluginHostTable& host, int32_t amount) {
  if (amount == 0) return;
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) host.SetHeight(x, y, Clamp(double(host.GetHeight(x, y)) + amount));
}

void ScaleHeights(const TPluginHostTable& host, float factor) {
  if (factor == 1.0f) return;
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) host.SetHeight(x, y, Clamp(double(host.GetHeight(x, y)) * double(factor)));
}

void SelectHeights(const TPluginHostTable& host, int32_t low, int32_t high) {
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t v = host.GetHeight(x, y);
      host.SetSelected(x, y, low <= v && v <= high ? 1 : 0);
    }
  }
}

std::string GeneralText(float value) {
  char text[64];
  // The program runs with the C numeric locale, so "%g" writes "." whatever the user's locale.
  std::snprintf(text, sizeof text, "%.15g", double(value));
  return text;
}

std::string MetresText(int32_t sample, float heightScale) {
  return GeneralText(static_cast<float>(sample) * heightScale);
}
