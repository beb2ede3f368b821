#pragma once
// The small calculations of the main window's views, free of any window so they are tested alone.
#include <cstdint>
#include <string>

#include "engine/KorTerrain.h"
#include "foundation/heightmap/CellRect.h"

class TTerrainHeightMap;

// The terrain mesh's sample-step code for a step count: every 1, 2, 4 or 8 cells.
int32_t SampleStepCode(int32_t n);
// The step count for a mesh of n vertices: each step doubles the cell distance per axis and so
// stands for four times the vertices over 300000.
int32_t SampleStepCount(int64_t vertexCount);
// The world rectangle of a cell rectangle, each value truncated; x from the map's x spacing and z
// from its row spacing, so maps need not be square.
TTerrainArea CellRectToWorldArea(const TTerrainHeightMap& map, const TCellRect& r);
// "{x, y, z}" with each number as the strings print a double ("%g").
std::string FormatPositionText(double x, double y, double z);
// The same text into a buffer of kPositionTextSize characters (always enough), without the
// terminating zero; returns its length.
constexpr int kPositionTextSize = 128;
int FormatPositionText(char (&text)[kPositionTextSize], double x, double y, double z);
