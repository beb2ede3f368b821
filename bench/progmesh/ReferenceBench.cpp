// The progressive mesher beside two reference simplifiers on the 513 x 513 grid of
// ProgressiveMeshBench.cpp taken as one tile, in one run:
//   BM_OneTileProgressiveBuild  the whole progressive build (every level at once);
//   BM_MeshoptSimplify/P        meshoptimizer's meshopt_simplify to P per mille of the triangles;
//   BM_OpenMeshQuadric/P        OpenMesh's decimater with ModQuadricT to meshopt's vertex count;
// each in grid triangles per second ("tri/s"). At equal triangle counts the counters give the RMS
// and largest vertical distance of the grid vertices from each reduced surface ("rms", "max",
// grid vertices the reduced surface no longer covers in "uncovered"), the progressive mesh cut
// at the vertex count whose triangle count is nearest meshopt's ("BM_ProgressiveCut/P").
// The references are built only where their packages are (scripts/setup.sh --tests).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "export/progmesh/ProgressiveMesher.h"
#include "foundation/Random.h"

#ifdef LW_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif
#ifdef LW_HAVE_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#endif

namespace {

constexpr int32_t kSide = 513;

// The heights of ProgressiveMeshBench.cpp's grid, cell (row j, column k) at (k, h, j), as one tile.
struct TOneTile {
  std::vector<TVector3d> positions;
  std::vector<unsigned> triangles;  // grid indices, three a triangle, as the mesher splits cells
  TProgressiveGrid grid;

  TOneTile() {
    TRandom random(1234);
    for (int32_t j = 0; j < kSide; ++j)
      for (int32_t k = 0; k < kSide; ++k) {
        float h = 20.0f * std::sin(j * 0.031f) * std::cos(k * 0.027f) + 6.0f * std::sin((j + 2 * k) * 0.11f) +
                  static_cast<float>(random.Next() % 100) * 0.01f;
        positions.emplace_back(static_cast<float>(k), h, static_cast<float>(j));
      }
    grid.vertices = positions.data();
    grid.samplesX = grid.samplesY = kSide - 1;
    grid.tilesX = grid.tilesY = 1;
    grid.rect = TProgressiveRect{0, 0, static_cast<float>(kSide - 1), static_cast<float>(kSide - 1), true};
    TProgressiveMesher mesher;
    mesher.BuildGrid(grid);
    for (int32_t i = 0; i < mesher.TriangleCount(); ++i)
      for (TVertexPM* v : mesher.Triangle(i)->vertex) triangles.push_back(static_cast<unsigned>(v->id));
  }
  size_t TriangleCount() const { return triangles.size() / 3; }
};

const TOneTile& Tile() {
  static const TOneTile tile;
  return tile;
}

// Vertical distances of the grid's vertices from a surface of triangles (positions on the grid's
// axes): each grid point takes the height of the first triangle that covers it from above.
struct TDistance {
  double Rms = 0, Max = 0;
  int64_t Uncovered = 0;
};
TDistance VerticalDistance(const std::vector<TVector3d>& points, const std::vector<unsigned>& triangles) {
  const TOneTile& tile = Tile();
  std::vector<float> surface(tile.positions.size(), NAN);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const TVector3d& a = points[triangles[t]];
    const TVector3d& b = points[triangles[t + 1]];
    const TVector3d& c = points[triangles[t + 2]];
    const double d = double(b.x - a.x) * (c.z - a.z) - double(c.x - a.x) * (b.z - a.z);
    if (std::fabs(d) < 1e-12) continue;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(kSide - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int z0 = std::max(0, int(std::floor(std::min({a.z, b.z, c.z}))));
    const int z1 = std::min(kSide - 1, int(std::ceil(std::max({a.z, b.z, c.z}))));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const double u = (double(x - a.x) * (c.z - a.z) - double(c.x - a.x) * (z - a.z)) / d;
        const double v = (double(b.x - a.x) * (z - a.z) - double(x - a.x) * (b.z - a.z)) / d;
        if (u < -1e-6 || v < -1e-6 || u + v > 1 + 1e-6) continue;
        float& s = surface[size_t(z) * kSide + size_t(x)];
        if (std::isnan(s)) s = float(a.y + u * (b.y - a.y) + v * (c.y - a.y));
      }
  }
  TDistance r;
  double sum = 0;
  int64_t n = 0;
  for (size_t i = 0; i < surface.size(); ++i) {
    if (std::isnan(surface[i])) {
      ++r.Uncovered;
      continue;
    }
    const double e = std::fabs(double(surface[i]) - tile.positions[i].y);
    sum += e * e;
    r.Max = std::max(r.Max, e);
    ++n;
  }
  r.Rms = n ? std::sqrt(sum / double(n)) : 0;
  return r;
}

void Report(benchmark::State& state, const TDistance& d, size_t triangles, size_t vertices) {
  state.counters["rms"] = d.Rms;
  state.counters["max"] = d.Max;
  state.counters["uncovered"] = double(d.Uncovered);
  state.counters["triangles"] = double(triangles);
  state.counters["vertices"] = double(vertices);
}

// The triangle counts the references aim at: 10% and 1% of the grid's (per mille arguments).
size_t TargetTriangles(int64_t perMille) { return Tile().TriangleCount() * size_t(perMille) / 1000; }

// The progressive result kept from its benchmark for the cut.
struct TProgressive {
  TTemplateArray<int> collapseMap, vertexOrder, inverseOrder;
  int32_t minimum = 0;
};
const TProgressive& Progressive() {
  static const TProgressive p = [] {
    TProgressive r;
    TProgressiveMesher mesher;
    mesher.Build(Tile().grid, r.collapseMap, r.vertexOrder, r.inverseOrder);
    r.minimum = mesher.MinimumVertices();
    return r;
  }();
  return p;
}

// The triangles shown at n vertices, as grid indices: corners resolved through the collapse map,
// those collapsed to a line or a point left out.
std::vector<unsigned> CutAt(int32_t n) {
  const TProgressive& p = Progressive();
  const int32_t count = p.collapseMap.Count();
  std::vector<int32_t> resolved(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) resolved[size_t(i)] = i < n ? i : resolved[size_t(p.collapseMap[i])];
  std::vector<unsigned> out;
  const std::vector<unsigned>& t = Tile().triangles;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    int32_t a = resolved[size_t(p.vertexOrder[int32_t(t[i])])], b = resolved[size_t(p.vertexOrder[int32_t(t[i + 1])])],
            c = resolved[size_t(p.vertexOrder[int32_t(t[i + 2])])];
    if (a == b || b == c || a == c) continue;
    for (int32_t q : {a, b, c}) out.push_back(static_cast<unsigned>(p.inverseOrder[q]));
  }
  return out;
}

void BM_OneTileProgressiveBuild(benchmark::State& state) {
  const TOneTile& tile = Tile();
  for (auto _ : state) {
    TProgressiveMesher mesher;
    TTemplateArray<int> collapseMap, vertexOrder, inverseOrder;
    benchmark::DoNotOptimize(mesher.Build(tile.grid, collapseMap, vertexOrder, inverseOrder));
  }
  state.counters["tri/s"] =
      benchmark::Counter(double(tile.TriangleCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneTileProgressiveBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The progressive mesh at the vertex count whose triangle count is nearest the target.
void BM_ProgressiveCut(benchmark::State& state) {
  const size_t target = TargetTriangles(state.range(0));
  int32_t lo = std::max(Progressive().minimum, 3), hi = Progressive().collapseMap.Count();
  // Triangle counts grow with the vertex count.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (CutAt(mid).size() / 3 < target) lo = mid + 1;
    else hi = mid;
  }
  std::vector<unsigned> cut;
  for (auto _ : state) cut = CutAt(lo);
  Report(state, VerticalDistance(Tile().positions, cut), cut.size() / 3, size_t(lo));
}
BENCHMARK(BM_ProgressiveCut)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

#ifdef LW_HAVE_MESHOPT
struct TMeshoptResult {
  std::vector<unsigned> indices;
  size_t vertices = 0;
};
TMeshoptResult Meshopt(size_t target) {
  const TOneTile& tile = Tile();
  TMeshoptResult r;
  r.indices.resize(tile.triangles.size());
  const size_t n = meshopt_simplify(r.indices.data(), tile.triangles.data(), tile.triangles.size(),
                                    &tile.positions[0].x, tile.positions.size(), sizeof(TVector3d), target * 3, 1e9f,
                                    0, nullptr);
  r.indices.resize(n);
  std::vector<unsigned> used(r.indices);
  std::sort(used.begin(), used.end());
  r.vertices = size_t(std::unique(used.begin(), used.end()) - used.begin());
  return r;
}

void BM_MeshoptSimplify(benchmark::State& state) {
  const size_t target = TargetTriangles(state.range(0));
  TMeshoptResult r;
  for (auto _ : state) r = Meshopt(target);
  state.counters["tri/s"] =
      benchmark::Counter(double(Tile().TriangleCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
  Report(state, VerticalDistance(Tile().positions, r.indices), r.indices.size() / 3, r.vertices);
}
BENCHMARK(BM_MeshoptSimplify)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
#endif

#if defined(LW_HAVE_OPENMESH) && defined(LW_HAVE_MESHOPT)
using TOMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// The grid as an OpenMesh mesh decimated by quadrics to the vertex count meshopt reached.
void BM_OpenMeshQuadric(benchmark::State& state) {
  const TOneTile& tile = Tile();
  const size_t vertices = Meshopt(TargetTriangles(state.range(0))).vertices;
  std::vector<TVector3d> points;
  std::vector<unsigned> faces;
  for (auto _ : state) {
    TOMesh mesh;
    std::vector<TOMesh::VertexHandle> handles;
    handles.reserve(tile.positions.size());
    for (const TVector3d& p : tile.positions) handles.push_back(mesh.add_vertex(TOMesh::Point(p.x, p.y, p.z)));
    for (size_t i = 0; i + 2 < tile.triangles.size(); i += 3)
      mesh.add_face(handles[tile.triangles[i]], handles[tile.triangles[i + 1]], handles[tile.triangles[i + 2]]);
    OpenMesh::Decimater::DecimaterT<TOMesh> decimater(mesh);
    OpenMesh::Decimater::ModQuadricT<TOMesh>::Handle quadric;
    decimater.add(quadric);
    decimater.module(quadric).unset_max_err();
    decimater.initialize();
    decimater.decimate_to(vertices);
    mesh.garbage_collection();
    state.PauseTiming();
    points.clear();
    faces.clear();
    for (auto v : mesh.vertices()) {
      const auto& p = mesh.point(v);
      points.emplace_back(p[0], p[1], p[2]);
    }
    for (auto f : mesh.faces())
      for (auto v : mesh.fv_range(f)) faces.push_back(static_cast<unsigned>(v.idx()));
    state.ResumeTiming();
  }
  state.counters["tri/s"] =
      benchmark::Counter(double(tile.TriangleCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
  Report(state, VerticalDistance(points, faces), faces.size() / 3, points.size());
}
BENCHMARK(BM_OpenMeshQuadric)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace
