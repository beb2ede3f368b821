#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/Random.h"
#include "foundation/heightmap/TerrainHeightMap.h"

namespace {
// A flat map over a world twice as wide as its cells, height scale 0.5.
void MakeFlat(TTerrainHeightMap& m) { m.SetExtents(float(m.GetWidth()) * 2, float(m.GetHeight()) * 2, 0.5f); }
}  // namespace

TEST(RayPick, Cases) {
  TTerrainHeightMap m(20, 10);
  MakeFlat(m);  // k = 0.5 cells per world unit
  struct Case {
    const char* what;
    TVector3d origin, direction;
    bool hit;
    TVector2d at;
  } cases[] = {
      // (4, 10, 4) in world units is cell (2, 2); falling 1 per world unit is 2 per cell, so the
      // ray is first below the ground 6 cells on (at 5 it is level with it).
      {"45 degrees onto flat ground", {4, 10, 4}, {1, -1, 0}, true, {8, 2}},
      {"start below the terrain", {6, -1, 6}, {1, 0, 0}, true, {3, 3}},
      {"passes above every cell", {2, 5, 2}, {1, 0.01f, 1}, false, {}},
      {"outside, pointing away", {-10, -5, 4}, {-1, 0, 0}, false, {}},
      {"outside, pointing in: height taken at the edge", {-10, -1, 4}, {1, 0, 0}, true, {0, 2}},
      // Entering at the edge 3 above the ground, falling 2 per cell.
      {"outside, pointing in from above", {-10, 13, 4}, {1, -1, 0}, true, {2, 2}},
      {"vertical down over the map", {10, 50, 6}, {0, -1, 0}, true, {5, 3}},
      {"vertical up", {10, -50, 6}, {0, 1, 0}, false, {}},
      {"vertical down beside the map", {-10, 50, 6}, {0, -1, 0}, false, {}},
      {"misses past a corner", {-10, -1, -10}, {1, 0, -0.2f}, false, {}},
      // Beside the map, running along it: never over a cell, whatever its height.
      {"beside the map, parallel to its edge", {-10, -1, 4}, {0, -1, 1}, false, {}},
      {"beyond the far edge, parallel to it", {4, -1, 30}, {1, -1, 0}, false, {}},
      {"beside the map, parallel, below the ground", {50, -5, 2}, {0, 0, 1}, false, {}},
  };
  for (const Case& c : cases) {
    TVector2d p(-99, -99);
    const bool hit = m.IntersectRay(TRay(c.origin, c.direction), p);
    EXPECT_EQ(hit, c.hit) << c.what;
    if (c.hit) {
      EXPECT_NEAR(p.x, c.at.x, 1e-4) << c.what;
      EXPECT_NEAR(p.y, c.at.y, 1e-4) << c.what;
    } else {
      EXPECT_EQ(p, TVector2d(-99, -99)) << c.what;  // written only on a hit
    }
  }
}

namespace {
// An independent walk in double precision: the entry into the cell rectangle by slabs, then one
// sample per cell of horizontal travel. Reports `ambiguous` when a sample lies so close to a cell
// edge, the rectangle's edge or the ground that rounding may decide it.
bool BruteForce(const TTerrainHeightMap& m, const TRay& ray, double& hx, double& hz, bool& ambiguous) {
  ambiguous = false;
  const int w = m.GetWidth(), h = m.GetHeight();
  const double k = double(w) / m.WorldWidth;
  double ox = ray.Origin.x * k, oy = ray.Origin.y, oz = ray.Origin.z * k;
  double dx = ray.Direction.x * k, dy = ray.Direction.y, dz = ray.Direction.z * k;
  const double run = std::sqrt(dx * dx + dz * dz);
  const double sx = dx / run, sz = dz / run, rise = dy / run;
  // Parameter t counts cells of horizontal travel.
  double t0 = 0, t1 = 1e30;
  const double lo[2] = {0, 0}, hi[2] = {double(w - 1), double(h - 1)}, o[2] = {ox, oz}, d[2] = {sx, sz};
  for (int a = 0; a < 2; ++a) {
    if (std::fabs(d[a]) < 1e-12) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    double ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return false;
  const double margin = 1e-3;
  if (t1 - t0 < margin) ambiguous = true;
  for (int i = 0;; ++i) {
    const double t = t0 + i;
    if (t > t1 + margin) return false;
    if (t > t1 - margin) ambiguous = true;
    if (t > t1) return false;
    const double qx = ox + t * sx, qz = oz + t * sz, y = oy + t * rise;
    const double fx = qx - std::floor(qx), fz = qz - std::floor(qz);
    if (fx < margin || fx > 1 - margin || fz < margin || fz > 1 - margin) ambiguous = true;
    const double ground = m.GetValue(int(qx), int(qz)) * double(m.HeightScale);
    if (std::fabs(ground - y) < margin) ambiguous = true;
    if (ground > y) {
      hx = qx;
      hz = qz;
      return true;
    }
  }
}
}  // namespace

TEST(RayPick, AgreesWithABruteForceWalkOnRandomRays) {
  SRand(11);
  TTerrainHeightMap m(53, 37);
  m.SetExtents(530, 370, 0.01f);
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 53; ++x) m.SetValue(x, y, Rand() % 20000);
  m.FillBorder();
  auto uniform = [](double a, double b) { return a + (b - a) * Rand() / 32767.0; };
  int compared = 0, hits = 0;
  for (int n = 0; n < 3000; ++n) {
    TVector3d origin(float(uniform(-200, 730)), float(uniform(-50, 400)), float(uniform(-200, 570)));
    TVector3d direction(float(uniform(-1, 1)), float(uniform(-1, 0.3)), float(uniform(-1, 1)));
    // Some rays run along the columns or the rows, beside the map as often as over it.
    if (n % 5 == 0) direction.x = 0;
    if (n % 5 == 1) direction.z = 0;
    TRay ray(origin, direction);
    if (std::hypot(ray.Direction.x, ray.Direction.z) < 1e-3) continue;
    double bx = 0, bz = 0;
    bool ambiguous = false;
    const bool expected = BruteForce(m, ray, bx, bz, ambiguous);
    if (ambiguous) continue;
    ++compared;
    TVector2d p;
    const bool hit = m.IntersectRay(ray, p);
    ASSERT_EQ(hit, expected) << n;
    if (hit) {
      ++hits;
      EXPECT_NEAR(p.x, bx, 1e-3) << n;
      EXPECT_NEAR(p.y, bz, 1e-3) << n;
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(hits, 200);
}
