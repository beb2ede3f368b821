#include "engine/TileGrid.h"

TTileGrid::TTileGrid(TWorld* world, float size, int32_t mapSize, int32_t patchesPerTile, int32_t trianglePoolSize)
    : TTerrainBase(world, size, mapSize), FPatchesPerTile(patchesPerTile), FTrianglePoolSize(trianglePoolSize) {
  LoadDefaultTextures();
}

// No operation adds a row, so there is nothing of its own to delete.
TTileGrid::~TTileGrid() { FRows.Clear(); }
