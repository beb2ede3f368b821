#pragma once
// The collapse cost of a vertex: for every neighbour the cost of moving the vertex onto it, and
// the cheapest permitted one as the vertex's target. Every candidate reads the same triangles of
// the vertex, so they are worked out once per vertex into working arrays that the evaluator keeps
// from one vertex to the next: for each triangle its normal and the plane through the edge
// opposite the vertex (the turn-over test), for each neighbour the triangles on the edge to it,
// and, once a candidate needs them, the curvature terms between every pair of triangles.
//
// The cost of moving u onto v is the edge length times a curvature term, 10000 when the move is
// refused: tile corners and retained boundary vertices never move, tile-edge vertices move only
// along their own tile line, and a move that would turn a triangle over is refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/progmesh/MeshElementsPM.h"
#include "foundation/geometry/Vector.h"

class TCollapseCostEvaluator {
public:
  static constexpr float RefusedCost = 10000.0f;
  static constexpr float NoCost = 1000000.0f;

  // Sets v's cost, target and refused flag: the cheapest collapse (the first neighbour wins a tie);
  // no neighbours gives cost -0.01 and no target.
  void Evaluate(TVertexPM* v);
  // Cost of moving u onto its neighbour v; the refused cost when v is not a neighbour.
  float CostOf(const TVertexPM* u, const TVertexPM* v);

private:
  struct TFace {
    const TVertexPM* other[2];  // the corners other than the vertex, in corner order
    TVector3d normal;
    TVector3d m;   // normal of the plane through the opposite edge, across the triangle
    float mp = 0;  // m . (first opposite corner)
    float du = 0;  // signed distance of the vertex from that plane, times |m|
    // The parts of the triangle's edge vectors that do not move with the vertex, by its corner:
    // corner 0: a = c1, b = c2 - c1; corner 1: a = c0, b = c2; corner 2: a = c1, b = c1 - c0.
    TVector3d a, b;
    int8_t slot = 0;        // the vertex's corner
    bool opposite = false;  // two corners other than the vertex: the turn-over test applies
  };

  void Prepare(const TVertexPM* u);
  void FillTerms();
  // Cost of moving u onto v = u->neighbours[j]. When it cannot come below bound, whether the move
  // is refused is not worked out: a cost of at least bound comes back.
  float CostTo(const TVertexPM* u, const TVertexPM* v, size_t j, bool& refused, float bound);

  std::vector<TFace> FFaces;
  size_t FFaceCount = 0;
  // By neighbour: up to two triangles on the edge to it (FSideCount more than 2: look them up).
  std::vector<int32_t> FSides;
  std::vector<uint8_t> FSideCount;
  // Curvature terms (1 - n_i . n_s) / 2 by triangle pair, row i at i x FFaceCount.
  std::vector<float> FTerms;
  bool FTermsReady = false;
};
