#pragma once
// Thermal and fluvial erosion of a terrain heightmap (TTerrainHeightMap::ErodeThermal and
// ErodeFluvial) and the chance test they draw from the shared 15-bit generator.

// True when the next draw of the shared generator, scaled to 0..1, is below p.
bool RandomChance(float p);
