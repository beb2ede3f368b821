// Collapse orders that the cost rules fix on tiny grids, and the boundary and tile rules.
#include <gtest/gtest.h>

#include <cmath>

#include "ProgMeshFixture.h"

namespace {

float Peak(int32_t j, int32_t k) { return (j == 3 && k == 3) ? 4.0f : 0.0f; }
float Ridge(int32_t j, int32_t k) { return 3.0f - std::fabs(static_cast<float>(k) - 4.0f) * 0.75f; }
float Hills(int32_t j, int32_t k) { return std::sin(j * 0.7f) * 2.0f + std::cos(k * 0.5f) * 1.5f; }

// The grid vertex that position p collapses into.
int32_t TargetOf(const TProgressiveRun& r, int32_t p) { return r.inverseOrder[r.collapseMap[p]]; }

TEST(ProgressiveOrder, TwoByTwoTileCollapsesItsCentreFirstAndNothingElseFreely) {
  for (bool negateZ : {false, true}) {
    SCOPED_TRACE(negateZ ? "z negated" : "z kept");
    TProgressiveRun r({1, 1, 2, 2, false, 1, 1, negateZ}, Flat);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.mesher->MinimumVertices(), 2);
    EXPECT_EQ(r.vertexOrder[4], 8);
    const int32_t target = TargetOf(r, 8);
    EXPECT_TRUE(target == 1 || target == 3 || target == 5 || target == 7) << target;
    // Only the centre had a permitted move; every count below 8 comes from refused ones.
    EXPECT_EQ(r.mesher->CleanVertexCount(), 8);

    // Initial costs: the centre is free to go (flat), every edge midpoint and corner is refused
    // everywhere and still has its first neighbour as target.
    TProgressiveMesher m;
    ASSERT_TRUE(m.BuildGrid(r.Grid()));
    for (int32_t g = 0; g < 9; ++g) {
      TVertexPM* v = m.Vertex(g);
      m.ComputeEdgeCostAtVertex(v);
      ASSERT_NE(v->collapseTarget, nullptr);
      if (g == 4) {
        EXPECT_EQ(v->cost, 0.0f);
        EXPECT_EQ(v->collapseTarget->kind, vkTileEdge);
      } else {
        EXPECT_EQ(v->cost, TProgressiveMesher::RefusedCost) << g;
        EXPECT_TRUE(v->refused);
        EXPECT_EQ(v->collapseTarget, v->neighbours.front()) << g;
      }
    }
  }
  // With z kept the centre's neighbours start 1, 3, 2, ...: it moves onto the first, vertex 1.
  // Its former neighbours are re-added last, the most recent of them, 7, goes next (all at the
  // refused cost) onto its own first neighbour, 6.
  TProgressiveRun r({1, 1, 2, 2}, Flat);
  EXPECT_EQ(TargetOf(r, 8), 1);
  EXPECT_EQ(r.inverseOrder[7], 7);
  EXPECT_EQ(TargetOf(r, 7), 6);
}

TEST(ProgressiveOrder, FlatTileStartsWithTheLastFreeVertexAndSkipsMovesThatFlattenATriangle) {
  // 3 x 3 cells, 16 vertices, one bucket. Every interior vertex and every edge vertex that can
  // slide along its edge costs 0; the most recently added of them goes first: (3,2) = 14 onto its
  // first permitted neighbour (3,1) = 13. Its former neighbours 10, 13, 11, 15 are re-added in
  // that order. 11 = (2,3) could slide up onto 7, but 7 lies on the line through 10 and 13, so
  // triangle (10, 13, 11) would lose its area: refused. So 10 = (2,2), cost 0, goes next, onto its
  // first neighbour 6 = (1,2).
  TProgressiveRun r({1, 1, 3, 3}, Flat);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.vertexOrder[14], 15);
  EXPECT_EQ(TargetOf(r, 15), 13);
  EXPECT_EQ(r.vertexOrder[10], 14);
  EXPECT_EQ(TargetOf(r, 14), 6);
}

TEST(ProgressiveOrder, SinglePeakOutlivesEveryOtherPermittedCollapse) {
  TProgressiveRun r({1, 1, 6, 6}, Peak);
  ASSERT_TRUE(r.ok);
  const int32_t peak = 3 * r.cols + 3;
  EXPECT_EQ(r.vertexOrder[peak], r.mesher->CleanVertexCount());
  // Until then the peak keeps its full height in the mesh.
  for (int32_t n = r.N(); n > r.mesher->CleanVertexCount(); --n) ASSERT_EQ(r.ResolveGrid(peak, n), peak);
}

TEST(ProgressiveOrder, RidgeLineStaysWhileCollapsesArePermitted) {
  // A straight ridge along column 4 between two planes: ridge vertices slide along the ridge for
  // nothing, moving one off it bends the surface, so the ridge survives as a line.
  TProgressiveRun r({1, 1, 8, 8}, Ridge);
  ASSERT_TRUE(r.ok);
  for (int32_t n = r.N(); n >= r.mesher->CleanVertexCount(); --n)
    for (int32_t j = 0; j < r.rows; ++j) ASSERT_EQ(r.ResolveGrid(j * r.cols + 4, n) % r.cols, 4) << "row " << j;
  // Permitted collapses end with the four corners, the ridge's two ends (the rest of the top and
  // bottom rows slid onto them for nothing) and one vertex on each side edge, which may not move
  // onto a corner.
  EXPECT_EQ(r.mesher->CleanVertexCount(), 8);
  EXPECT_LT(r.vertexOrder[4], 8);
  EXPECT_LT(r.vertexOrder[8 * r.cols + 4], 8);
}

TEST(ProgressiveOrder, RetainedBoundaryWithSpacingOneKeepsEveryBoundaryVertex) {
  TProgressiveRun r({2, 2, 4, 4, true, 1, 1}, Hills);
  ASSERT_TRUE(r.ok);
  int32_t boundary = 0;
  for (int32_t g = 0; g < r.N(); ++g) {
    const int32_t j = g / r.cols, k = g % r.cols;
    if (j != 0 && j != r.rows - 1 && k != 0 && k != r.cols - 1) continue;
    ++boundary;
    const TVertexPM* v = r.mesher->Vertex(g);
    EXPECT_TRUE(v->kind == vkRetained || v->kind == vkTileCorner) << g;
    EXPECT_EQ(v->free, 0) << g;
    EXPECT_LT(r.vertexOrder[g], r.mesher->CleanVertexCount()) << g;
  }
  EXPECT_GE(r.mesher->CleanVertexCount(), boundary);
}

TEST(ProgressiveOrder, FreeBoundaryVerticesBetweenRetainedOnesGoFirstAlongTheirSide) {
  // 8 x 8 cells, every 4th boundary vertex retained: 6 free vertices per side, 24 in all, which
  // cost nothing while the hills inside cost something.
  TProgressiveRun r({1, 1, 8, 8, true, 4, 4}, Hills);
  ASSERT_TRUE(r.ok);
  const int32_t n = r.N();
  int32_t freeCount = 0;
  for (int32_t g = 0; g < n; ++g) freeCount += r.mesher->Vertex(g)->free;
  ASSERT_EQ(freeCount, 24);
  for (int32_t p = n - 1; p >= n - freeCount; --p) {
    const int32_t g = r.inverseOrder[p], t = TargetOf(r, p);
    ASSERT_EQ(r.mesher->Vertex(g)->free, 1) << "position " << p;
    const int32_t j = g / r.cols, k = g % r.cols, tj = t / r.cols, tk = t % r.cols;
    if (j == 0 || j == r.rows - 1) {
      EXPECT_EQ(tj, j) << "position " << p;
    }
    else EXPECT_EQ(tk, k) << "position " << p;
  }
  // Retained vertices are kind 2 at multiples of the spacing only.
  EXPECT_EQ(r.mesher->Vertex(4)->kind, vkRetained);
  EXPECT_EQ(r.mesher->Vertex(4 * r.cols)->kind, vkRetained);
  EXPECT_EQ(r.mesher->Vertex(3)->kind, vkTileEdge);
}

TEST(ProgressiveOrder, EdgeSpacingZeroCountsAsOne) {
  TProgressiveRun zero({1, 1, 4, 4, true, 0, 0}, Hills);
  TProgressiveRun one({1, 1, 4, 4, true, 1, 1}, Hills);
  ASSERT_TRUE(zero.ok);
  ASSERT_TRUE(one.ok);
  for (int32_t p = 0; p < one.N(); ++p) {
    ASSERT_EQ(zero.inverseOrder[p], one.inverseOrder[p]);
    ASSERT_EQ(zero.collapseMap[p], one.collapseMap[p]);
  }
}

TEST(ProgressiveOrder, TileLinesAreKinds) {
  // 2 x 1 tiles of 3 x 2 cells: column 3 is the shared tile edge.
  TProgressiveRun r({2, 1, 3, 2}, Flat);
  const TVertexPM* shared = r.mesher->Vertex(1 * r.cols + 3);
  EXPECT_EQ(shared->kind, vkTileEdge);
  EXPECT_EQ(shared->tileColumn, 1);
  EXPECT_EQ(shared->tileRow, -1);
  EXPECT_EQ(r.mesher->Vertex(3)->kind, vkTileCorner);
  EXPECT_EQ(r.mesher->Vertex(1)->tileRow, 0);
  EXPECT_EQ(r.mesher->Vertex(r.cols + 1)->kind, vkInterior);
  EXPECT_EQ(r.mesher->MinimumVertices(), 4);
}

}  // namespace
