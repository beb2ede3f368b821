#pragma once
// Small export grids and the meshes cut from a progressive order, for the mesher's tests.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "export/progmesh/ProgressiveMesher.h"

struct TGridShape {
  int32_t tilesX = 1, tilesY = 1, samplesX = 2, samplesY = 2;
  bool retainEdges = false;
  int32_t edgeSpacingX = 1, edgeSpacingY = 1;
  bool negateZ = false;
};

// Height at grid row j, column k.
using THeightFn = std::function<float(int32_t j, int32_t k)>;

// One built progressive order over a grid with unit cell spacing: x = column, z = row (or -row
// when z is negated).
struct TProgressiveRun {
  TGridShape shape;
  int32_t cols = 0, rows = 0;
  std::vector<TVector3d> positions;
  std::unique_ptr<TProgressiveMesher> mesher;
  TTemplateArray<int> collapseMap, vertexOrder, inverseOrder;
  bool ok = false;

  TProgressiveRun(const TGridShape& s, const THeightFn& height, TProgressiveCallback callback = nullptr,
                  void* context = nullptr);
  TProgressiveGrid Grid() const;
  int32_t N() const { return cols * rows; }
  // The grid vertex that position p shows as at n vertices.
  int32_t Resolve(int32_t p, int32_t n) const;
  int32_t ResolveGrid(int32_t g, int32_t n) const { return inverseOrder[Resolve(vertexOrder[g], n)]; }
  // The full-resolution triangles (grid indices) in the mesher's order.
  std::vector<std::array<int32_t, 3>> FullTriangles() const;
  // The triangles at n vertices: corners resolved, triangles with a repeated corner dropped.
  std::vector<std::array<int32_t, 3>> TrianglesAt(int32_t n) const;
};

float Flat(int32_t, int32_t);
