#pragma once
// Thermal and fluvial erosion of a terrain heightmap (TTerrainHeightMap::ErodeThermal and
// ErodeFluvial) and the chance test they draw from the shared 15-bit generator.
#include <cstdint>

// True when the next draw of the shared generator, scaled to 0..1, is below p.
bool RandomChance(float p);

// Threads that a thermal erosion pass may use: 0 (the default) picks them from the machine, 1
// keeps every pass on the calling thread. Whatever the count, the cells come out the same.
void SetErosionThreadCount(int32_t count);
int32_t ErosionThreadCount();
