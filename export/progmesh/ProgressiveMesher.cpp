#include "export/progmesh/ProgressiveMesher.h"

#include <algorithm>
#include <cmath>

namespace {

bool Call(TProgressiveCallback callback, void* context) { return callback ? callback(context) : true; }

}  // namespace

float TProgressiveMesher::ComputeEdgeCollapseCost(TVertexPM* u, TVertexPM* v) const {
  return FEvaluator.CostOf(u, v);
}

void TProgressiveMesher::ComputeEdgeCostAtVertex(TVertexPM* v) const { FEvaluator.Evaluate(v); }

void TProgressiveMesher::Collapse(TVertexPM* u, TVertexPM* v) {
  if (!v) {
    FBuckets.Remove(u);
    for (TVertexPM* n : u->neighbours) n->RemoveNeighbour(u);
    u->neighbours.clear();
    return;
  }
  FFormerNeighbours.assign(u->neighbours.begin(), u->neighbours.end());
  // The cheapest vertex lies anywhere on the map, so what a collapse touches is rarely in cache.
  // Asking for the former neighbours' lines up front lets the memory system fetch them side by
  // side while the triangles are rewired, instead of one miss after another later.
  for (const TVertexPM* n : FFormerNeighbours) {
    const char* line = reinterpret_cast<const char*>(n);
    __builtin_prefetch(line);
    __builtin_prefetch(line + 64);
    __builtin_prefetch(line + 128);
    FBuckets.Prefetch(n);
  }
  // Then their triangles, which the rewiring and the costs read, and their own neighbours, whose
  // positions the costs read: the lists' lines arrive together.
  for (const TVertexPM* n : FFormerNeighbours) {
    for (const TTrianglePM* f : n->faces) __builtin_prefetch(f);
    for (const TVertexPM* w : n->neighbours) __builtin_prefetch(w);
  }

  // The triangles on the edge vanish; the others move their corner from u to v. u's own lists
  // are emptied afterwards, and u leaves every former neighbour's list at once: each link to u
  // goes, and the order of the others stays. Until its turn comes, a triangle holds v only when
  // it lies on the edge.
  for (size_t i = u->faces.size(); i-- > 0;) {
    TTrianglePM* f = u->faces[i];
    if (f->HasVertex(v)) f->Detach(u);
  }
  for (size_t i = u->faces.size(); i-- > 0;) {
    TTrianglePM* f = u->faces[i];
    if (!f->HasVertex(v)) f->MoveCorner(u, v);
  }
  u->faces.clear();

  FBuckets.Remove(u);
  for (TVertexPM* n : FFormerNeighbours) n->RemoveNeighbour(u);
  u->neighbours.clear();

  for (TVertexPM* n : FFormerNeighbours) {
    ComputeEdgeCostAtVertex(n);
    FBuckets.Update(n);
  }
}

bool TProgressiveMesher::BuildGrid(const TProgressiveGrid& grid, TProgressiveCallback callback, void* context) {
  FVertices.clear();
  FTriangles.clear();
  FVertexCount = -1;
  FBuilt = false;
  if (!grid.vertices || grid.tilesX < 1 || grid.tilesY < 1 || grid.samplesX < 1 || grid.samplesY < 1) return false;
  const int64_t cols = grid.Columns(), rows = grid.Rows();
  if (cols * rows > MaxVertices) return false;
  const int32_t spacingX = std::max(grid.edgeSpacingX, 1), spacingY = std::max(grid.edgeSpacingY, 1);
  FTilesX = grid.tilesX;
  FTilesY = grid.tilesY;

  FVertices.reserve(static_cast<size_t>(cols * rows));
  for (int64_t j = 0; j < rows; ++j) {
    for (int64_t k = 0; k < cols; ++k) {
      const bool rowLine = j % grid.samplesY == 0, columnLine = k % grid.samplesX == 0;
      uint8_t kind = rowLine && columnLine ? vkTileCorner : (rowLine || columnLine ? vkTileEdge : vkInterior);
      bool free = false;
      if (grid.retainEdges && kind != vkTileCorner) {
        if (j == 0 || j == rows - 1) {
          if (k % spacingX == 0) kind = vkRetained;
          else free = true;
        }
        if (kind != vkRetained && (k == 0 || k == cols - 1)) {
          if (j % spacingY == 0) kind = vkRetained;
          else free = true;
        }
      }
      const int64_t index = j * cols + k;
      FVertices.emplace_back(grid.vertices[index], static_cast<int32_t>(index), kind, free);
      TVertexPM& v = FVertices.back();
      if (kind == vkTileEdge || kind == vkRetained) {
        v.tileColumn = columnLine ? static_cast<int32_t>(k / grid.samplesX) : -1;
        v.tileRow = rowLine ? static_cast<int32_t>(j / grid.samplesY) : -1;
      }
    }
    Call(callback, context);
  }

  FTriangles.reserve(static_cast<size_t>(2 * (cols - 1) * (rows - 1)));
  for (int64_t j = 0; j + 1 < rows; ++j) {
    for (int64_t k = 0; k + 1 < cols; ++k) {
      TVertexPM* a = &FVertices[static_cast<size_t>(j * cols + k)];
      TVertexPM* b = a + cols;
      TVertexPM* c = a + 1;
      TVertexPM* d = c + cols;
      if (grid.negateZ) {
        FTriangles.emplace_back(c, b, a);
        FTriangles.emplace_back(d, b, c);
      } else {
        FTriangles.emplace_back(a, b, c);
        FTriangles.emplace_back(c, b, d);
      }
    }
    Call(callback, context);
  }
  FMinimumVertices = 2 * grid.tilesX * grid.tilesY;
  return true;
}

bool TProgressiveMesher::ProgressiveMesh(TTemplateArray<int>& collapseMap, TTemplateArray<int>& vertexOrder,
                                         const TProgressiveRect& rect, TProgressiveCallback callback,
                                         void* context) {
  const int32_t n = static_cast<int32_t>(FVertices.size());
  TProgressiveRect area = rect;
  if (!area.Set && n > 0) {
    area.MinX = area.MaxX = FVertices[0].position.x;
    area.MinZ = area.MaxZ = FVertices[0].position.z;
    for (const TVertexPM& v : FVertices) {
      area.MinX = std::min(area.MinX, v.position.x);
      area.MaxX = std::max(area.MaxX, v.position.x);
      area.MinZ = std::min(area.MinZ, v.position.z);
      area.MaxZ = std::max(area.MaxZ, v.position.z);
    }
    area.Set = true;
  }
  FBuckets.Init(area, FVertices.data(), n);

  bool stopped = false;
  for (TVertexPM& v : FVertices) {
    ComputeEdgeCostAtVertex(&v);
    FBuckets.Add(&v);
    if (!Call(callback, context)) {
      stopped = true;
      break;
    }
  }

  FVertexCount = n;
  collapseMap.SetCount(0);
  vertexOrder.SetCount(0);
  collapseMap.SetCount(n);
  vertexOrder.SetCount(n);
  FBuilt = true;
  if (stopped) return false;

  // Reduction: the cheapest vertex takes the highest free position and moves onto its target.
  FCleanVertexCount = n;
  bool clean = true;
  bool go = true;
  while (go && FBuckets.Count() > FMinimumVertices) {
    TVertexPM* u = FBuckets.Best();
    const int32_t count = FBuckets.Count();
    vertexOrder[u->id] = count - 1;
    collapseMap[count - 1] = u->collapseTarget ? u->collapseTarget->id : -1;
    if (clean && u->refused) clean = false;
    if (clean) FCleanVertexCount = count - 1;
    Collapse(u, u->collapseTarget);
    go = Call(callback, context);
  }

  // The rest by cost: the cheapest gets the highest position, the most expensive position 0.
  const int32_t left = FBuckets.Count();
  for (int32_t i = 0; FBuckets.Count() > 0; ++i) {
    TVertexPM* u = FBuckets.Best();
    vertexOrder[u->id] = left - 1 - i;
    collapseMap[left - 1 - i] = -1;
    FBuckets.Remove(u);
  }
  FMinimumVertices = left;
  if (clean) FCleanVertexCount = left;

  for (int32_t p = 0; p < n; ++p) collapseMap[p] = collapseMap[p] < 0 ? 0 : vertexOrder[collapseMap[p]];
  return true;
}

bool TProgressiveMesher::Build(const TProgressiveGrid& grid, TTemplateArray<int>& collapseMap,
                               TTemplateArray<int>& vertexOrder, TTemplateArray<int>& inverseOrder,
                               TProgressiveCallback callback, void* context) {
  collapseMap.SetCount(0);
  vertexOrder.SetCount(0);
  inverseOrder.SetCount(0);
  if (!BuildGrid(grid, callback, context)) return false;
  if (!ProgressiveMesh(collapseMap, vertexOrder, grid.rect, callback, context)) {
    collapseMap.SetCount(0);
    vertexOrder.SetCount(0);
    return false;
  }
  const int32_t n = FVertexCount;
  inverseOrder.SetCount(n);
  for (int32_t g = 0; g < n; ++g) inverseOrder[vertexOrder[g]] = g;
  return true;
}
