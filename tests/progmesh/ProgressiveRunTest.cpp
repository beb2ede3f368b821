// The build as a whole: stopping through the callback, determinism, input that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProgMeshFixture.h"

namespace {

float Hills(int32_t j, int32_t k) { return std::sin(j * 0.7f) * 2.0f + std::cos(k * 0.5f) * 1.5f; }

struct TStopper {
  TProgressiveMesher* mesher = nullptr;
  int64_t calls = 0;
  int64_t stopAt = -1;  // the call that answers false
  int32_t builtCalls = 0;
  std::vector<int32_t> left;  // vertices left, seen once the reduction runs
};

bool StopCallback(void* context) {
  auto* s = static_cast<TStopper*>(context);
  ++s->calls;
  if (s->mesher && s->mesher->Built()) s->left.push_back(s->mesher->VerticesLeft());
  return s->calls != s->stopAt;
}

void ExpectValidOrder(const TTemplateArray<int>& collapseMap, const TTemplateArray<int>& vertexOrder,
                      const TTemplateArray<int>& inverseOrder, int32_t n) {
  ASSERT_EQ(vertexOrder.Count(), n);
  ASSERT_EQ(inverseOrder.Count(), n);
  for (int32_t g = 0; g < n; ++g) ASSERT_EQ(inverseOrder[vertexOrder[g]], g);
  for (int32_t p = 1; p < n; ++p) ASSERT_TRUE(collapseMap[p] >= 0 && collapseMap[p] < p);
}

TEST(ProgressiveRun, CallbackIsCalledPerRowPerVertexAndPerCollapseAndSeesTheCountFall) {
  TProgressiveRun reference({2, 1, 4, 4}, Hills);
  TStopper s;
  TProgressiveMesher mesher;
  s.mesher = &mesher;
  TTemplateArray<int> cm, vo, io;
  ASSERT_TRUE(mesher.Build(reference.Grid(), cm, vo, io, StopCallback, &s));
  const int32_t n = reference.N(), rows = reference.rows;
  EXPECT_EQ(s.calls, rows + (rows - 1) + n + (n - mesher.MinimumVertices()));
  ASSERT_EQ(static_cast<int32_t>(s.left.size()), n - mesher.MinimumVertices());
  for (size_t i = 0; i < s.left.size(); ++i) EXPECT_EQ(s.left[i], n - 1 - static_cast<int32_t>(i));
  EXPECT_EQ(mesher.VerticesLeft(), 0);
  EXPECT_EQ(mesher.VertexCount(), n);
}

TEST(ProgressiveRun, StopDuringTheCostPassKeepsNothing) {
  TProgressiveRun reference({1, 1, 4, 4}, Hills);
  TStopper s;
  s.stopAt = 5 + 4 + 3;  // in the initial cost pass, after the grid's 9 rows
  TProgressiveMesher mesher;
  TTemplateArray<int> cm, vo, io;
  EXPECT_FALSE(mesher.Build(reference.Grid(), cm, vo, io, StopCallback, &s));
  EXPECT_EQ(cm.Count(), 0);
  EXPECT_EQ(vo.Count(), 0);
  EXPECT_EQ(io.Count(), 0);
  // Stopping is asked for only through the answer: the row calls of the grid build are not
  // stops.
  s = TStopper();
  s.stopAt = 2;
  EXPECT_TRUE(mesher.Build(reference.Grid(), cm, vo, io, StopCallback, &s));
}

TEST(ProgressiveRun, StopDuringTheReductionGivesAValidOrderWithAHigherMinimum) {
  TProgressiveRun full({2, 2, 4, 4}, Hills);
  const int32_t n = full.N(), rows = full.rows;
  const int32_t collapses = 10;
  TStopper s;
  s.stopAt = rows + (rows - 1) + n + collapses;
  TProgressiveMesher mesher;
  TTemplateArray<int> cm, vo, io;
  ASSERT_TRUE(mesher.Build(full.Grid(), cm, vo, io, StopCallback, &s));
  EXPECT_EQ(mesher.MinimumVertices(), n - collapses);
  EXPECT_GT(mesher.MinimumVertices(), 2 * 2 * 2);
  ExpectValidOrder(cm, vo, io, n);
  // The collapses made are those of the run that went on.
  for (int32_t p = n - 1; p >= n - collapses; --p) {
    EXPECT_EQ(io[p], full.inverseOrder[p]);
    EXPECT_EQ(io[cm[p]], full.inverseOrder[full.collapseMap[p]]);
  }
  // The rest are ordered by cost, all collapsing into position 0.
  for (int32_t p = 0; p < n - collapses; ++p) EXPECT_EQ(cm[p], 0);
}

TEST(ProgressiveRun, SameInputSameOrderAlsoWithManyBucketsAndAReusedMesher) {
  // 65 x 65 = 4225 vertices: a 2 x 2 grid of buckets.
  TProgressiveRun a({4, 4, 16, 16}, Hills);
  TProgressiveRun b({4, 4, 16, 16}, Hills);
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.mesher->Buckets().BucketsX(), 2);
  TTemplateArray<int> cm, vo, io;
  ASSERT_TRUE(a.mesher->Build(a.Grid(), cm, vo, io));  // the same mesher again
  for (int32_t p = 0; p < a.N(); ++p) {
    ASSERT_EQ(a.collapseMap[p], b.collapseMap[p]);
    ASSERT_EQ(a.inverseOrder[p], b.inverseOrder[p]);
    ASSERT_EQ(cm[p], b.collapseMap[p]);
    ASSERT_EQ(io[p], b.inverseOrder[p]);
  }
  // Without a rectangle the grid's own extent is used: the same buckets, the same order.
  TProgressiveGrid grid = a.Grid();
  grid.rect = TProgressiveRect();
  TProgressiveMesher m;
  ASSERT_TRUE(m.Build(grid, cm, vo, io));
  for (int32_t p = 0; p < a.N(); ++p) ASSERT_EQ(io[p], b.inverseOrder[p]);
}

TEST(ProgressiveRun, UnusableGridsAreRefusedWithEmptyArrays) {
  TProgressiveRun r({1, 1, 2, 2}, Hills);
  struct TBad {
    const char* what;
    TProgressiveGrid grid;
  };
  std::vector<TBad> bad;
  TProgressiveGrid g = r.Grid();
  g.vertices = nullptr;
  bad.push_back({"no vertices", g});
  for (int field = 0; field < 4; ++field) {
    g = r.Grid();
    (field == 0 ? g.tilesX : field == 1 ? g.tilesY : field == 2 ? g.samplesX : g.samplesY) = 0;
    bad.push_back({"a zero count", g});
  }
  g = r.Grid();
  g.tilesX = g.tilesY = 100;
  g.samplesX = g.samplesY = 10000;  // 10^12 vertices: refused before anything is read
  bad.push_back({"too large", g});
  for (const TBad& b : bad) {
    TProgressiveMesher m;
    TTemplateArray<int> cm, vo, io;
    cm.Add(1);
    EXPECT_FALSE(m.Build(b.grid, cm, vo, io)) << b.what;
    EXPECT_EQ(cm.Count(), 0) << b.what;
    EXPECT_EQ(m.VertexCount(), -1) << b.what;
  }
}

TEST(ProgressiveRun, OddGeometryStillGivesAValidOrder) {
  struct TOdd {
    const char* what;
    TGridShape shape;
    THeightFn height;
    float scale;
    bool degenerateRect;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<TOdd> cases = {
      // Costs far above the starting cost of the search: every vertex still gets a target.
      {"huge scale", {2, 2, 4, 4}, Hills, 1e8f, false},
      // A cost that is not a number counts as refused and keeps the buckets sorted.
      {"not a number", {1, 1, 4, 4}, [nan](int32_t j, int32_t k) { return j == 2 && k == 2 ? nan : 0.0f; }, 1, false},
      // A rectangle of no size (or one the vertices lie outside): every vertex in a bucket.
      {"empty rectangle", {4, 4, 16, 16}, Hills, 1, true},
  };
  for (const TOdd& c : cases) {
    SCOPED_TRACE(c.what);
    TProgressiveRun r(c.shape, c.height);
    for (TVector3d& p : r.positions) p = p * c.scale;
    TProgressiveGrid grid = r.Grid();
    if (c.degenerateRect) grid.rect = TProgressiveRect{5, 5, 5, 5, true};
    else {
      grid.rect.MaxX *= c.scale;
      grid.rect.MinZ *= c.scale;
      grid.rect.MaxZ *= c.scale;
    }
    if (c.scale > 1) {
      TProgressiveMesher costs;
      ASSERT_TRUE(costs.BuildGrid(grid));
      int32_t dear = 0;
      for (int32_t g = 0; g < r.N(); ++g) {
        TVertexPM* v = costs.Vertex(g);
        costs.ComputeEdgeCostAtVertex(v);
        EXPECT_NE(v->collapseTarget, nullptr);
        dear += v->cost >= TProgressiveMesher::NoCost;
      }
      EXPECT_GT(dear, 0);
    }
    TProgressiveMesher m;
    TTemplateArray<int> cm, vo, io;
    ASSERT_TRUE(m.Build(grid, cm, vo, io));
    ExpectValidOrder(cm, vo, io, r.N());
    EXPECT_EQ(m.MinimumVertices(), 2 * c.shape.tilesX * c.shape.tilesY);
  }
}

// The order and collapse map of two fixed terrains, pinned by a checksum: how the mesher keeps its
// vertices, triangles and costs may change for speed, the order it hands back may not (exported
// files and stored vertex counts follow from it).
TEST(ProgressiveRun, TheOrderOfAFixedTerrainDoesNotChange) {
  struct TCase {
    int32_t side, tiles;
    bool retain, negate, flatTies;
    uint64_t checksum;
  };
  const TCase cases[] = {
      {129, 2, true, false, true, 0x69d452d46e5b1553ull},
      {65, 1, false, true, false, 0xf4bc6213bb62d2cfull},
  };
  for (const TCase& c : cases) {
    std::vector<TVector3d> positions;
    uint32_t seed = 1234;
    for (int32_t j = 0; j < c.side; ++j)
      for (int32_t k = 0; k < c.side; ++k) {
        seed = seed * 1664525u + 1013904223u;
        float h = 20.0f * std::sin(j * 0.031f) * std::cos(k * 0.027f) + 6.0f * std::sin((j + 2 * k) * 0.11f) +
                  static_cast<float>((seed >> 16) % 100) * 0.01f;
        // Stretches of equal height, where ties between equal costs decide the order.
        if (c.flatTies && (j + k) % 7 == 0) h = 5.0f;
        positions.emplace_back(static_cast<float>(k), h, static_cast<float>(j));
      }
    TProgressiveGrid grid;
    grid.vertices = positions.data();
    grid.tilesX = grid.tilesY = c.tiles;
    grid.samplesX = grid.samplesY = (c.side - 1) / c.tiles;
    grid.retainEdges = c.retain;
    grid.negateZ = c.negate;
    TProgressiveMesher mesher;
    TTemplateArray<int> cm, vo, io;
    ASSERT_TRUE(mesher.Build(grid, cm, vo, io));
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int32_t v) {
      h ^= static_cast<uint32_t>(v);
      h *= 1099511628211ull;
    };
    for (int32_t i = 0; i < cm.Count(); ++i) {
      mix(cm[i]);
      mix(io[i]);
    }
    EXPECT_EQ(h, c.checksum) << c.side;
  }
}

}  // namespace
