#include "export/progmesh/ProgressiveMesher.h"

#include <algorithm>
#include <cmath>

namespace {

bool Call(TProgressiveCallback callback, void* context) { return callback ? callback(context) : true; }

bool SameTileLine(const TVertexPM* u, const TVertexPM* v) {
  return u->tileColumn == v->tileColumn && u->tileRow == v->tileRow;
}

// Whether u may move onto v, by their kinds: interior vertices move onto interior and tile-edge
// vertices; tile-edge vertices only along their own tile line, onto retained and corner vertices
// only when they lie free between retained boundary vertices; retained and corner vertices never.
bool Permitted(const TVertexPM* u, const TVertexPM* v) {
  switch (u->kind) {
    case vkInterior:
      return v->kind == vkInterior || v->kind == vkTileEdge;
    case vkTileEdge:
      switch (v->kind) {
        case vkTileEdge: return SameTileLine(u, v);
        case vkRetained: return u->free && SameTileLine(u, v);
        case vkTileCorner: return u->free != 0;
        default: return false;
      }
    default:
      return false;
  }
}

// Cost of moving u onto v; refused is set when the move breaks a rule (the cost is then the
// refused cost).
float CollapseCost(const TVertexPM* u, const TVertexPM* v, bool& refused) {
  refused = true;
  if (!Permitted(u, v)) return TProgressiveMesher::RefusedCost;
  refused = false;

  TVector3d edge = v->position - u->position;
  float squared = edge.Dot(edge);
  float length = squared != 0 ? std::sqrt(squared) : 0.0f;

  // The triangles that vanish with the edge: the flatter the surface around u is across them,
  // the cheaper the move.
  TTrianglePM* sides[8];
  std::vector<TTrianglePM*> manySides;
  int sideCount = 0;
  for (TTrianglePM* f : u->faces)
    if (f->HasVertex(v)) {
      if (sideCount < 8) sides[sideCount] = f;
      else {
        if (manySides.empty()) manySides.assign(sides, sides + 8);
        manySides.push_back(f);
      }
      ++sideCount;
    }
  TTrianglePM* const* sideList = manySides.empty() ? sides : manySides.data();

  float curvature = 0;
  for (const TTrianglePM* f : u->faces) {
    float m = 1;
    for (int s = 0; s < sideCount; ++s) m = std::min(m, (1 - f->normal.Dot(sideList[s]->normal)) * 0.5f);
    curvature = std::max(curvature, m);
  }

  // A triangle that keeps u must not turn over: u and v have to lie on the same side of the
  // triangle's opposite edge, within its plane. v on that edge's line is refused too: the
  // triangle would keep three corners and lose its area, its normal would become zero and from
  // then on let any move of its corners through, turning triangles over.
  for (const TTrianglePM* f : u->faces) {
    if (f->HasVertex(v)) continue;
    const TVertexPM* other[2];
    int n = 0;
    for (const TVertexPM* w : f->vertex)
      if (w != u && n < 2) other[n++] = w;
    if (n < 2) continue;
    const TVector3d& p = other[0]->position;
    TVector3d e = other[1]->position - p;
    TVector3d m = e.Cross(f->normal);
    float du = m.Dot(u->position) - m.Dot(p);
    float dv = m.Dot(v->position) - m.Dot(p);
    if (!(du * dv > 0)) {
      refused = true;
      return TProgressiveMesher::RefusedCost;
    }
    // The test above holds each step against the triangle's current plane, so on steep ground a
    // triangle could still tilt step by step until it faces down: it must also keep facing the
    // way it faces over the ground plane.
    TVector3d corner[3];
    for (int i = 0; i < 3; ++i) corner[i] = f->vertex[i] == u ? v->position : f->vertex[i]->position;
    TVector3d moved = (corner[1] - corner[0]).Cross(corner[2] - corner[1]);
    if (!(moved.y * f->normal.y > 0)) {
      refused = true;
      return TProgressiveMesher::RefusedCost;
    }
  }

  // A free boundary vertex slides along the boundary at no cost, once it turns nothing over.
  if (u->free) return 0.0f;
  float cost = length * curvature;
  // A cost that is not a number would break the order of the buckets.
  if (std::isnan(cost)) {
    refused = true;
    return TProgressiveMesher::RefusedCost;
  }
  return cost;
}


}  // namespace

float TProgressiveMesher::ComputeEdgeCollapseCost(TVertexPM* u, TVertexPM* v) const {
  bool refused;
  return CollapseCost(u, v, refused);
}

void TProgressiveMesher::ComputeEdgeCostAtVertex(TVertexPM* v) const {
  if (v->neighbours.empty()) {
    v->collapseTarget = nullptr;
    v->cost = -0.01f;
    v->refused = false;
    return;
  }
  v->cost = NoCost;
  v->collapseTarget = nullptr;
  v->refused = true;
  for (TVertexPM* n : v->neighbours) {
    bool refused;
    float c = CollapseCost(v, n, refused);
    if (c < v->cost) {
      v->collapseTarget = n;
      v->cost = c;
      v->refused = refused;
    }
  }
  // Every collapse dearer than the starting cost (a very large mesh): the first neighbour still
  // becomes the target, since a vertex with neighbours but no target would leave its triangles
  // behind when collapsed.
  if (!v->collapseTarget) {
    bool refused;
    v->collapseTarget = v->neighbours.front();
    v->cost = CollapseCost(v, v->collapseTarget, refused);
    v->refused = refused;
  }
}

void TProgressiveMesher::Collapse(TVertexPM* u, TVertexPM* v) {
  if (!v) {
    FBuckets.Remove(u);
    for (TVertexPM* n : u->neighbours) n->RemoveNeighbour(u);
    u->neighbours.clear();
    return;
  }
  std::vector<TVertexPM*> formerNeighbours = u->neighbours;

  // The triangles on the edge vanish.
  for (size_t i = u->faces.size(); i-- > 0;) {
    if (i >= u->faces.size()) continue;
    TTrianglePM* f = u->faces[i];
    if (f->HasVertex(v)) f->Detach();
  }
  // The others move their corner from u to v.
  for (size_t i = u->faces.size(); i-- > 0;) u->faces[i]->ReplaceVertex(u, v);

  FBuckets.Remove(u);
  for (TVertexPM* n : u->neighbours) n->RemoveNeighbour(u);
  u->neighbours.clear();

  for (TVertexPM* n : formerNeighbours) {
    FBuckets.Remove(n);
    ComputeEdgeCostAtVertex(n);
    FBuckets.Add(n);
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
  FBuckets.Init(area, n);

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
