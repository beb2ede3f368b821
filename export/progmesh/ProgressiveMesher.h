#pragma once
// The progressive mesher: reduces the export grid of every tile at once by repeated edge
// collapses, the cheapest first, and hands back a progressive order of the grid vertices and a
// collapse map, from which a mesh of any vertex count is cut without rebuilding geometry:
// positions 0..n-1 are shown, every higher position follows the collapse map until it falls
// below n.
//
// The cost of moving u onto a neighbour v is the edge length times a curvature term, 10000 when
// the move is refused: tile corners and retained boundary vertices never move, tile-edge vertices
// move only along their own tile line, and a move that would turn a triangle over is refused.
// Refused moves stay possible and are made once nothing cheaper is left.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TemplateArray.h"
#include "export/progmesh/CollapseCost.h"
#include "export/progmesh/MeshElementsPM.h"
#include "export/progmesh/VertexOrderList.h"
#include "foundation/geometry/Vector.h"

// Called during the build with its context; returns false to ask for a stop.
using TProgressiveCallback = bool (*)(void* context);

// The export grid as the mesher reads it: cols = tilesX x samplesX + 1 columns along x,
// rows = tilesY x samplesY + 1 rows along z, vertex (row r, column c) at index r x cols + c.
struct TProgressiveGrid {
  const TVector3d* vertices = nullptr;  // cols x rows, output units
  int32_t tilesX = 1, tilesY = 1;
  int32_t samplesX = 1, samplesY = 1;
  // Keep every edgeSpacing-th vertex of the terrain's outer boundary; the ones between may only
  // slide along the boundary.
  bool retainEdges = false;
  int32_t edgeSpacingX = 1, edgeSpacingY = 1;
  // Set for the mesh types whose z is negated: the cells' diagonals and winding follow it.
  bool negateZ = false;
  // The ground rectangle the buckets cover; when not set, the grid's own extent.
  TProgressiveRect rect;

  int64_t Columns() const { return int64_t(tilesX) * samplesX + 1; }
  int64_t Rows() const { return int64_t(tilesY) * samplesY + 1; }
};

class TProgressiveMesher {
public:
  // Cost of a refused collapse, and the cost a vertex starts its search from.
  static constexpr float RefusedCost = TCollapseCostEvaluator::RefusedCost;
  static constexpr float NoCost = TCollapseCostEvaluator::NoCost;
  // Largest grid accepted: triangle counts stay inside 32-bit indices.
  static constexpr int64_t MaxVertices = int64_t(1) << TBestVertexOrderList::IdBits;

  TProgressiveMesher() = default;
  TProgressiveMesher(const TProgressiveMesher&) = delete;
  TProgressiveMesher& operator=(const TProgressiveMesher&) = delete;

  // The whole build: makes the linked vertices and triangles of the grid, runs ProgressiveMesh
  // and fills the three arrays (vertexOrder: grid vertex to position; collapseMap: position to
  // the position it collapses into; inverseOrder: position to grid vertex). False when the grid
  // is unusable (no vertices, a count below 1, too large) or the callback stopped the initial cost
  // pass; the arrays are then left empty. A stop during the reduction still gives true, with a
  // higher MinimumVertices. Edge spacings below 1 count as 1. Memory: about 300 bytes per grid
  // vertex; std::bad_alloc passes through, and the mesher is then to be discarded.
  bool Build(const TProgressiveGrid& grid, TTemplateArray<int>& collapseMap, TTemplateArray<int>& vertexOrder,
             TTemplateArray<int>& inverseOrder, TProgressiveCallback callback = nullptr, void* context = nullptr);

  // The first part of Build: vertices with their kinds, then two triangles per cell. False for an
  // unusable grid. The callback is called after every grid row and every row of cells.
  bool BuildGrid(const TProgressiveGrid& grid, TProgressiveCallback callback = nullptr, void* context = nullptr);
  // The reduction over the grid built: initial cost pass, collapses down to MinimumVertices, the
  // rest ordered by cost. False only when the callback stopped the initial cost pass.
  bool ProgressiveMesh(TTemplateArray<int>& collapseMap, TTemplateArray<int>& vertexOrder,
                       const TProgressiveRect& rect, TProgressiveCallback callback = nullptr,
                       void* context = nullptr);

  // Cost of moving u onto its neighbour v.
  float ComputeEdgeCollapseCost(TVertexPM* u, TVertexPM* v) const;
  // The cheapest permitted collapse of v: its cost and target (the first neighbour wins a tie);
  // no neighbours gives cost -0.01 and no target.
  void ComputeEdgeCostAtVertex(TVertexPM* v) const;
  // Moves u onto v (v null: u just leaves the mesh) and recomputes u's former neighbours.
  void Collapse(TVertexPM* u, TVertexPM* v);
  TVertexPM* MinimumCostVertex() const { return FBuckets.Best(); }

  // Number of grid vertices once built, -1 before.
  int32_t VertexCount() const { return FVertexCount; }
  // Set when the initial cost pass is over and the reduction begins.
  bool Built() const { return FBuilt; }
  // Before the reduction the count it stops at (2 per tile); afterwards the count actually left.
  int32_t MinimumVertices() const { return FMinimumVertices; }
  void SetMinimumVertices(int32_t n) { FMinimumVertices = n; }
  // Vertices still in the buckets: what the progress window shows as vertices left.
  int32_t VerticesLeft() const { return FBuckets.Count(); }
  // The lowest vertex count reached through permitted collapses only: at this count and above,
  // tile corners, retained boundary vertices and tile lines are intact and every triangle lies
  // in one tile. Below it, refused collapses (cost 10000) have been made.
  int32_t CleanVertexCount() const { return FCleanVertexCount; }

  int32_t VertexListCount() const { return static_cast<int32_t>(FVertices.size()); }
  TVertexPM* Vertex(int32_t i) { return &FVertices[static_cast<size_t>(i)]; }
  const TVertexPM* Vertex(int32_t i) const { return &FVertices[static_cast<size_t>(i)]; }
  int32_t TriangleCount() const { return static_cast<int32_t>(FTriangles.size()); }
  const TTrianglePM* Triangle(int32_t i) const { return &FTriangles[static_cast<size_t>(i)]; }
  const TBestVertexOrderList& Buckets() const { return FBuckets; }

private:
  // Vertices and triangles live in two arrays sized once, so the links between them stay valid;
  // detached triangles stay in the array.
  std::vector<TVertexPM> FVertices;
  std::vector<TTrianglePM> FTriangles;
  TBestVertexOrderList FBuckets;
  int32_t FMinimumVertices = 0;
  int32_t FVertexCount = -1;
  bool FBuilt = false;
  int32_t FCleanVertexCount = 0;
  int32_t FTilesX = 1, FTilesY = 1;
  // Working space reused by every collapse, so that the reduction allocates nothing per step.
  std::vector<TVertexPM*> FFormerNeighbours;
  mutable TCollapseCostEvaluator FEvaluator;
};
