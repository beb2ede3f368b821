#pragma once
// The heightmap as the editor uses it: a height grid placed in the world with a width and depth
// in world units, the cell spacings that follow from them, and a height scale (world units per
// height unit).
#include <cstdint>
#include <memory>

#include "foundation/geometry/Ray.h"
#include "foundation/heightmap/TileHeightMap.h"

class TFilterBase;
class TProgress;
class TSelectionMask;

class TTerrainHeightMap : public TTileHeightMap {
public:
  TTerrainHeightMap() = default;
  explicit TTerrainHeightMap(int32_t size) : TTileHeightMap(size) {}
  TTerrainHeightMap(int32_t width, int32_t height) : TTileHeightMap(width, height) {}
  ~TTerrainHeightMap() override = default;

  void Assign(const TTerrainHeightMap& other);
  void Assign(const TTerrainHeightMap& other, TProgress* progress);
  // Spacings follow as world width / W along both axes (square cells: the drawn depth / H), left
  // as they are for a map of no cells. The depth extent is stored as given.
  void SetExtents(float worldWidth, float worldDepth, float heightScale);
  void Resize(int32_t newWidth, int32_t newHeight, TResampleMethod method, TResizeCallback callback = nullptr,
              void* argument = nullptr) override;
  // The source's extents and scale with its cells resampled (Assign then Resize, without the copy).
  void ResizeFrom(const TTerrainHeightMap& source, int32_t newWidth, int32_t newHeight, TResampleMethod method,
                  TResizeCallback callback = nullptr, void* argument = nullptr);
  // The normals take the map's own spacings and height scale.
  void GradientFactors(float& p, float& q, float& r, float& s) const override;

  // The terrain is laid out and drawn in square cells of WorldWidth / W, whatever the depth
  // extent holds (New and Load give a map of any shape the tile size both ways): CellSize() is a
  // cell's side, DrawnWidth() x DrawnDepth() the ground the terrain covers. Whatever converts
  // cells to world units, or asks whether a point is on the terrain, goes by these. A map of no
  // columns has cells of size 0.
  float CellSize() const { return GetWidth() > 0 ? WorldWidth / float(GetWidth()) : 0.0f; }
  float DrawnWidth() const { return WorldWidth; }
  float DrawnDepth() const {
    return GetWidth() > 0 ? float(double(WorldWidth) * double(GetHeight()) / double(GetWidth())) : 0.0f;
  }

  // The cell times the height scale; 0 for a float map.
  float GetScaledValue(int32_t x, int32_t y) const { return float(GetValue(x, y)) * HeightScale; }
  // u and v in 0..1 across the map: the bilinear height times the height scale.
  float InterpolateHeight(float u, float v) const;
  // The ground as drawn: the bilinear height (times the height scale) at a cell position, cell
  // (i, j) standing at CellSize() x (i, j); positions beyond the first or last sample take the
  // edge's height. A map of no cells gives 0.
  float HeightAtCell(float x, float y) const;
  // The bilinear blend of the four neighbouring normals, not renormalised; u and v are held to
  // 0..1, and a map of no cells gives (0, 1, 0).
  TVector3d InterpolateNormal(float u, float v) const;

  // Where a ray in world units first meets the terrain, in cell units (x along the columns, y along
  // the rows). The position is written only on a hit.
  bool IntersectRay(const TRay& ray, TVector2d& position) const;

  // Filters every selected cell (every cell without a mask) with the kernel's mean over a copy of
  // the map, written in the element's width; minimum and maximum are left as they are. The
  // progress (may be null) hears of the rows on a large map; the filter always runs to its end.
  void ApplyFilter(const TFilterBase& filter, const TSelectionMask* mask, TProgress* progress = nullptr);

  // Erosion (foundation/erosion/Erosion.cpp) of this int16 map over a number of passes, booking
  // what each completed pass moves in the erosion and deposit maps (this map's size; they are
  // added to). The progress object may be null; a cancel ends the operation after the current
  // row, the cancelled pass commits nothing, and the result is true. Random draws come from the
  // shared generator. Thermal erosion without random draws (probability 1) spreads a pass over
  // threads in a way that gives the same cells as one thread (see SetErosionThreadCount).
  bool ErodeThermal(TTileHeightMap& erosionMap, TTileHeightMap& depositMap, const TSelectionMask* mask,
                    int32_t passes, float probability, float factor, float talusAngle, bool smooth,
                    float smoothStrength, TProgress* progress);
  // `steps`, when given, receives the number of cell-to-cell steps the drops took.
  bool ErodeFluvial(TTileHeightMap& erosionMap, TTileHeightMap& depositMap, const TSelectionMask* mask,
                    bool limitStarts, int32_t passes, float probability, float factor, float depositAngle,
                    bool smooth, float smoothStrength, TProgress* progress, int64_t* steps = nullptr);

  float WorldWidth = 100.0f;
  float WorldDepth = 100.0f;
  float SpacingX = 1.0f;
  float SpacingY = 1.0f;
  float HeightScale = 1.0f;

private:
  void UpdateSpacings();
};

// A precomputed grid of unit normals and slope angles (degrees) of an int16 map, with the same
// one-cell border, that the texture build samples.
class TNormalMap {
public:
  struct TCell {
    float NX;
    float NY;
    float NZ;
    float Slope;
  };

  // Seconds on a big map: the progress (may be null) is stepped as the rows are done.
  TNormalMap(const TTileHeightMap& map, float heightScale, float worldExtent, TProgress* progress = nullptr);
  TNormalMap(const TNormalMap& other);
  TNormalMap& operator=(const TNormalMap&) = delete;
  // The normals of `map` brought down to width x height cells as ResizeFrom places them, each
  // taken from the whole map's cells at its place: the slopes stay the whole map's instead of
  // the smoother ones of a brought-down copy. Costs width x height cells, whatever the map's size.
  static std::unique_ptr<TNormalMap> Sampled(const TTileHeightMap& map, int32_t width, int32_t height,
                                             float heightScale, float worldExtent);

  // x in -1..W, y in -1..H.
  const TCell& GetCell(int32_t x, int32_t y) const { return FCells[size_t(y + 1) * size_t(FStoredWidth) + size_t(x + 1)]; }
  float GetScaledHeight(const TTileHeightMap& map, int32_t x, int32_t y) const {
    return float(map.Int16Row(y)[x]) * FHeightScale;
  }
  void ComputeCell(const TTileHeightMap& map, int32_t x, int32_t y);
  // The normal of the map's cell (x in -1..W, y in -1..H).
  TCell CellOf(const TTileHeightMap& map, int32_t x, int32_t y) const;
  // Copies the normal and returns the slope angle in degrees.
  float GetNormal(int32_t x, int32_t y, TVector3d& normal) const {
    const TCell& c = GetCell(x, y);
    normal = TVector3d(c.NX, c.NY, c.NZ);
    return c.Slope;
  }

  int32_t StoredWidth() const { return FStoredWidth; }
  int32_t StoredHeight() const { return FStoredHeight; }

private:
  TNormalMap(int32_t width, int32_t height, float heightScale, float worldExtent);

  std::unique_ptr<TCell[]> FCells;
  int32_t FStoredWidth = 0;
  int32_t FStoredHeight = 0;
  float FHeightScale = 1;
  float FWorldExtent = 0;
};
