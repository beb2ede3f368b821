#pragma once
// The whole-map height operations of the standard tools, worked through the host table so that the
// host records every change in the run's one undo step: raise or lower, scale, and the selection
// of a height range.
#include <cstdint>
#include <string>

#include "plugin-api/PluginInterface.h"

// The range every tool keeps a sample in (the heightmap's own limits).
inline constexpr int32_t kLowestSample = -32767;
inline constexpr int32_t kHighestSample = 32767;

// Adds amount to every sample, each result held inside the heightmap's range (a peak raised past
// the top stays at the top rather than wrapping round to a pit). An amount of 0 writes nothing.
void RaiseHeights(const TPluginHostTable& host, int32_t amount);

// Multiplies every sample by factor, truncating toward zero and holding the result inside the
// heightmap's range. A factor of exactly 1 writes nothing.
void ScaleHeights(const TPluginHostTable& host, float factor);

// Replaces the selection by the samples whose height lies in low..high (both included). The
// host creates the selection mask on the first write when the map has none.
void SelectHeights(const TPluginHostTable& host, int32_t low, int32_t high);

// A height in metres as the tools' dialogs show it: the sample times the height scale as a 32-bit
// float, in the general form with up to 15 significant digits ("%.15g", always with ".").
std::string MetresText(int32_t sample, float heightScale);

// A float in the general form with up to 15 significant digits, always with ".".
std::string GeneralText(float value);
