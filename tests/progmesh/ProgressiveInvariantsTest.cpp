// Every vertex count from the full grid down to the minimum gives a sound mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ProgMeshFixture.h"
#include "foundation/Random.h"

namespace {

struct TCase {
  const char* name;
  TGridShape shape;
  THeightFn height;
};

float Peak(int32_t j, int32_t k) { return (j == 3 && k == 3) ? 4.0f : 0.0f; }
float Ridge(int32_t j, int32_t k) { return 3.0f - std::fabs(static_cast<float>(k) - 4.0f) * 0.75f; }
float Hills(int32_t j, int32_t k) { return std::sin(j * 0.7f) * 2.0f + std::cos(k * 0.5f) * 1.5f; }
THeightFn Bumpy(uint32_t seed, int32_t cols) {
  auto table = std::make_shared<std::vector<float>>();
  TRandom random(seed);
  for (int i = 0; i < 4096; ++i) table->push_back(static_cast<float>(random.Next() % 1000) / 250.0f);
  return [table, cols](int32_t j, int32_t k) { return (*table)[static_cast<size_t>(j * cols + k) % 4096]; };
}

std::vector<TCase> Cases() {
  return {
      {"flat_1x1_s4", {1, 1, 4, 4}, Flat},
      {"flat_2x2_s3_negz", {2, 2, 3, 3, false, 1, 1, true}, Flat},
      {"peak_1x1_s6", {1, 1, 6, 6}, Peak},
      {"ridge_1x1_s8", {1, 1, 8, 8}, Ridge},
      {"ridge_2x1_s4x8", {2, 1, 4, 8}, Ridge},
      {"hills_2x2_s4", {2, 2, 4, 4}, Hills},
      {"hills_3x2_s5x3_negz", {3, 2, 5, 3, false, 1, 1, true}, Hills},
      {"bumpy_2x2_s5", {2, 2, 5, 5}, Bumpy(7, 11)},
      {"bumpy_1x1_s12_negz", {1, 1, 12, 12, false, 1, 1, true}, Bumpy(99, 13)},
      {"retain1_hills_2x2_s4", {2, 2, 4, 4, true, 1, 1}, Hills},
      {"retain4_flat_1x1_s8", {1, 1, 8, 8, true, 4, 4}, Flat},
      {"retain3_bumpy_2x1_s6", {2, 1, 6, 6, true, 3, 2}, Bumpy(5, 13)},
      {"retain2_hills_1x2_s1x4", {1, 2, 1, 4, true, 2, 2}, Hills},
      {"thin_1x1_s1", {1, 1, 1, 1}, Flat},
      {"strip_4x1_s1x3", {4, 1, 1, 3}, Hills},
  };
}

float SignedArea(const TProgressiveRun& r, const std::array<int32_t, 3>& t) {
  const TVector3d& a = r.positions[t[0]];
  const TVector3d& b = r.positions[t[1]];
  const TVector3d& c = r.positions[t[2]];
  return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
}

class ProgressiveInvariants : public ::testing::TestWithParam<TCase> {};

TEST_P(ProgressiveInvariants, EveryCountGivesASoundMesh) {
  const TCase& tc = GetParam();
  TProgressiveRun r(tc.shape, tc.height);
  ASSERT_TRUE(r.ok);
  const int32_t n = r.N();
  const TGridShape& s = r.shape;
  ASSERT_EQ(r.collapseMap.Count(), n);
  ASSERT_EQ(r.vertexOrder.Count(), n);
  ASSERT_EQ(r.inverseOrder.Count(), n);

  // The order is a permutation, the inverse its inverse, and every collapse points lower.
  std::vector<bool> seen(static_cast<size_t>(n), false);
  for (int32_t g = 0; g < n; ++g) {
    int32_t p = r.vertexOrder[g];
    ASSERT_TRUE(p >= 0 && p < n);
    ASSERT_FALSE(seen[p]);
    seen[p] = true;
    ASSERT_EQ(r.inverseOrder[p], g);
  }
  EXPECT_EQ(r.collapseMap[0], 0);
  for (int32_t p = 1; p < n; ++p) ASSERT_TRUE(r.collapseMap[p] >= 0 && r.collapseMap[p] < p) << p;

  const int32_t minimum = r.mesher->MinimumVertices();
  const int32_t clean = r.mesher->CleanVertexCount();
  EXPECT_GE(minimum, 2 * s.tilesX * s.tilesY);
  EXPECT_LE(minimum, n);
  EXPECT_GE(clean, minimum);
  EXPECT_LE(clean, n);

  // Reference signs of the full-resolution triangles in the ground plane.
  const auto full = r.FullTriangles();
  const float sign = SignedArea(r, full[0]) > 0 ? 1.0f : -1.0f;
  for (const auto& t : full) ASSERT_GT(SignedArea(r, t) * sign, 0);

  int32_t previous = static_cast<int32_t>(full.size()) + 1;
  for (int32_t count = n; count >= minimum; --count) {
    const auto tris = r.TrianglesAt(count);
    ASSERT_LE(static_cast<int32_t>(tris.size()), previous) << "count " << count;
    previous = static_cast<int32_t>(tris.size());
    if (count < clean) continue;
    SCOPED_TRACE("count " + std::to_string(count));

    // Tile corners and retained boundary vertices are all still there.
    for (int32_t g = 0; g < n; ++g) {
      const TVertexPM* v = r.mesher->Vertex(g);
      if (v->kind == vkTileCorner || v->kind == vkRetained) {
        ASSERT_LT(r.vertexOrder[g], count) << "vertex " << g;
      }
    }
    // Vertices on a tile line (the outer boundary among them) stay on it.
    for (int32_t g = 0; g < n; ++g) {
      const int32_t j = g / r.cols, k = g % r.cols;
      const int32_t to = r.ResolveGrid(g, count);
      if (k % s.samplesX == 0) {
        ASSERT_EQ(to % r.cols, k) << "vertex " << g;
      }
      if (j % s.samplesY == 0) {
        ASSERT_EQ(to / r.cols, j) << "vertex " << g;
      }
    }
    std::set<std::array<int32_t, 3>> distinct;
    std::set<int32_t> used;
    for (const auto& t : tris) {
      // Every triangle lies within one tile.
      int32_t minC = r.cols, maxC = -1, minR = r.rows, maxR = -1;
      for (int32_t g : t) {
        minC = std::min(minC, g % r.cols), maxC = std::max(maxC, g % r.cols);
        minR = std::min(minR, g / r.cols), maxR = std::max(maxR, g / r.cols);
        used.insert(g);
      }
      const int32_t tx = std::min(minC / s.samplesX, s.tilesX - 1), ty = std::min(minR / s.samplesY, s.tilesY - 1);
      ASSERT_LE(maxC, (tx + 1) * s.samplesX);
      ASSERT_LE(maxR, (ty + 1) * s.samplesY);
      // Neither turned over nor flattened onto a line.
      ASSERT_GT(SignedArea(r, t) * sign, 0) << t[0] << " " << t[1] << " " << t[2];
      auto key = t;
      std::sort(key.begin(), key.end());
      ASSERT_TRUE(distinct.insert(key).second) << "triangle twice";
    }
    // Still one triangulated disc over the whole rectangle: triangles = 2V - B - 2.
    int32_t boundary = 0;
    for (int32_t g : used) {
      const int32_t j = g / r.cols, k = g % r.cols;
      if (j == 0 || j == r.rows - 1 || k == 0 || k == r.cols - 1) ++boundary;
    }
    ASSERT_EQ(static_cast<int32_t>(tris.size()), 2 * static_cast<int32_t>(used.size()) - boundary - 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, ProgressiveInvariants, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

}  // namespace
