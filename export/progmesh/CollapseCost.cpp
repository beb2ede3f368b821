#include "export/progmesh/CollapseCost.h"

#include <algorithm>
#include <cmath>

namespace {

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

}  // namespace

void TCollapseCostEvaluator::Prepare(const TVertexPM* u) {
  const size_t d = u->faces.size();
  const size_t c = u->neighbours.size();
  if (FFaces.size() < d) FFaces.resize(d);
  if (FSideCount.size() < c) {
    FSideCount.resize(c);
    FSides.resize(2 * c);
  }
  FFaceCount = d;
  FTermsReady = false;
  TVertexPM* const* neighbours = u->neighbours.begin();
  TTrianglePM* const* faces = u->faces.begin();
  // Each neighbour carries its place in u's list for the moment, so that a triangle finds the
  // neighbours on its edges at once.
  for (size_t q = 0; q < c; ++q) {
    neighbours[q]->mark = static_cast<int32_t>(q);
    FSideCount[q] = 0;
  }
  for (size_t i = 0; i < d; ++i) {
    TFace& a = FFaces[i];
    const TTrianglePM* f = faces[i];
    a.normal = f->normal;
    a.other[0] = a.other[1] = nullptr;
    int n = 0;
    for (int k = 0; k < 3; ++k) {
      const TVertexPM* w = f->vertex[k];
      if (w == u) a.slot = static_cast<int8_t>(k);
      else if (n < 2) a.other[n++] = w;
    }
    // The triangle lies on the edges to its other corners (every corner of a triangle is a
    // neighbour of the others); a corner named twice counts once.
    for (int k = 0; k < n; ++k) {
      const TVertexPM* w = a.other[k];
      if (k == 1 && w == a.other[0]) break;
      const int32_t j = w->mark;
      if (j < 0 || static_cast<size_t>(j) >= c || neighbours[static_cast<size_t>(j)] != w) continue;
      uint8_t& count = FSideCount[static_cast<size_t>(j)];
      if (count < 2) FSides[2 * static_cast<size_t>(j) + count] = static_cast<int32_t>(i);
      if (count < 255) ++count;
    }
    a.opposite = n == 2;
    if (!a.opposite) continue;
    const TVector3d& p = a.other[0]->position;
    TVector3d e = a.other[1]->position - p;
    a.m = e.Cross(f->normal);
    a.mp = a.m.Dot(p);
    a.du = a.m.Dot(u->position) - a.mp;
    const TVector3d& c0 = f->vertex[0]->position;
    const TVector3d& c1 = f->vertex[1]->position;
    const TVector3d& c2 = f->vertex[2]->position;
    switch (a.slot) {
      case 0: a.a = c1, a.b = c2 - c1; break;
      case 1: a.a = c0, a.b = c2; break;
      default: a.a = c1, a.b = c1 - c0; break;
    }
  }
}

void TCollapseCostEvaluator::FillTerms() {
  // n_i . n_s and n_s . n_i are the same products summed in the same order: one triangle pair,
  // one term.
  const size_t d = FFaceCount;
  if (FTerms.size() < d * d) FTerms.resize(d * d);
  for (size_t i = 0; i < d; ++i) {
    const TVector3d& ni = FFaces[i].normal;
    for (size_t s = 0; s <= i; ++s) {
      const float t = (1 - ni.Dot(FFaces[s].normal)) * 0.5f;
      FTerms[i * d + s] = t;
      FTerms[s * d + i] = t;
    }
  }
  FTermsReady = true;
}

float TCollapseCostEvaluator::CostTo(const TVertexPM* u, const TVertexPM* v, size_t j, bool& refused, float bound) {
  refused = true;
  if (!Permitted(u, v)) return RefusedCost;
  const size_t d = FFaceCount;

  // A free boundary vertex slides along the boundary at no cost, once it turns nothing over.
  float cost = 0.0f;
  if (!u->free) {
    TVector3d edge = v->position - u->position;
    float squared = edge.Dot(edge);
    float length = squared != 0 ? std::sqrt(squared) : 0.0f;

    // The triangles that vanish with the edge: the flatter the surface around u is across them,
    // the cheaper the move.
    if (!FTermsReady) FillTerms();
    float curvature = 0;
    const size_t sideCount = FSideCount[j];
    if (sideCount == 2) {
      const float* t0 = &FTerms[static_cast<size_t>(FSides[2 * j]) * d];
      const float* t1 = &FTerms[static_cast<size_t>(FSides[2 * j + 1]) * d];
      for (size_t i = 0; i < d; ++i) curvature = std::max(curvature, std::min(std::min(1.0f, t0[i]), t1[i]));
    } else if (sideCount == 1) {
      const float* t0 = &FTerms[static_cast<size_t>(FSides[2 * j]) * d];
      for (size_t i = 0; i < d; ++i) curvature = std::max(curvature, std::min(1.0f, t0[i]));
    } else if (sideCount == 0) {
      curvature = d > 0 ? 1.0f : 0.0f;
    } else {
      // More than two triangles on one edge: list them in triangle order.
      for (size_t i = 0; i < d; ++i) {
        float m = 1;
        for (size_t s = 0; s < d; ++s)
          if (FFaces[s].other[0] == v || FFaces[s].other[1] == v) m = std::min(m, FTerms[s * d + i]);
        curvature = std::max(curvature, m);
      }
    }
    cost = length * curvature;
    // A cost that is not a number would break the order of the list.
    if (std::isnan(cost)) return RefusedCost;
  }
  // Whether the move is refused matters only when its cost could still beat the bound.
  if (!(cost < bound) && !(RefusedCost < bound)) return cost;

  // A triangle that keeps u must not turn over: u and v have to lie on the same side of the
  // triangle's opposite edge, within its plane. v on that edge's line is refused too: the
  // triangle would keep three corners and lose its area, its normal would become zero and from
  // then on let any move of its corners through, turning triangles over.
  const TVector3d& p = v->position;
  for (size_t i = 0; i < d; ++i) {
    const TFace& a = FFaces[i];
    if (!a.opposite || a.other[0] == v || a.other[1] == v) continue;
    float dv = a.m.Dot(p) - a.mp;
    if (!(a.du * dv > 0)) return RefusedCost;
    // The test above holds each step against the triangle's current plane, so on steep ground a
    // triangle could still tilt step by step until it faces down: it must also keep facing the
    // way it faces over the ground plane. The y part of (c1 - c0) x (c2 - c1) with u's corner
    // at v.
    float e1x, e1z, e2x, e2z;
    switch (a.slot) {
      case 0: e1x = a.a.x - p.x, e1z = a.a.z - p.z, e2x = a.b.x, e2z = a.b.z; break;
      case 1: e1x = p.x - a.a.x, e1z = p.z - a.a.z, e2x = a.b.x - p.x, e2z = a.b.z - p.z; break;
      default: e1x = a.b.x, e1z = a.b.z, e2x = p.x - a.a.x, e2z = p.z - a.a.z; break;
    }
    float movedY = e1z * e2x - e1x * e2z;
    if (!(movedY * a.normal.y > 0)) return RefusedCost;
  }
  refused = false;
  return cost;
}

void TCollapseCostEvaluator::Evaluate(TVertexPM* v) {
  if (v->neighbours.empty()) {
    v->collapseTarget = nullptr;
    v->cost = -0.01f;
    v->refused = false;
    return;
  }
  Prepare(v);
  v->cost = NoCost;
  v->collapseTarget = nullptr;
  v->refused = true;
  TVertexPM* const* neighbours = v->neighbours.begin();
  const size_t count = v->neighbours.size();
  for (size_t j = 0; j < count; ++j) {
    bool refused;
    float c = CostTo(v, neighbours[j], j, refused, v->cost);
    if (c < v->cost) {
      v->collapseTarget = neighbours[j];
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
    v->cost = CostTo(v, v->collapseTarget, 0, refused, NoCost * 2);
    v->refused = refused;
  }
}

float TCollapseCostEvaluator::CostOf(const TVertexPM* u, const TVertexPM* v) {
  const auto it = std::find(u->neighbours.begin(), u->neighbours.end(), v);
  if (it == u->neighbours.end()) return RefusedCost;
  Prepare(u);
  bool refused;
  return CostTo(u, v, static_cast<size_t>(it - u->neighbours.begin()), refused, NoCost * 2);
}
