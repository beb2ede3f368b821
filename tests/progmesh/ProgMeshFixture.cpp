#include "ProgMeshFixture.h"

float Flat(int32_t, int32_t) { return 0.0f; }

TProgressiveRun::TProgressiveRun(const TGridShape& s, const THeightFn& height, TProgressiveCallback callback,
                                 void* context)
    : shape(s) {
  cols = s.tilesX * s.samplesX + 1;
  rows = s.tilesY * s.samplesY + 1;
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t k = 0; k < cols; ++k)
      positions.emplace_back(static_cast<float>(k), height(j, k), s.negateZ ? -static_cast<float>(j) : j);
  mesher = std::make_unique<TProgressiveMesher>();
  ok = mesher->Build(Grid(), collapseMap, vertexOrder, inverseOrder, callback, context);
}

TProgressiveGrid TProgressiveRun::Grid() const {
  TProgressiveGrid g;
  g.vertices = positions.data();
  g.tilesX = shape.tilesX;
  g.tilesY = shape.tilesY;
  g.samplesX = shape.samplesX;
  g.samplesY = shape.samplesY;
  g.retainEdges = shape.retainEdges;
  g.edgeSpacingX = shape.edgeSpacingX;
  g.edgeSpacingY = shape.edgeSpacingY;
  g.negateZ = shape.negateZ;
  g.rect.MinX = 0;
  g.rect.MaxX = static_cast<float>(cols - 1);
  g.rect.MinZ = shape.negateZ ? -static_cast<float>(rows - 1) : 0;
  g.rect.MaxZ = shape.negateZ ? 0 : static_cast<float>(rows - 1);
  g.rect.Set = true;
  return g;
}

int32_t TProgressiveRun::Resolve(int32_t p, int32_t n) const {
  if (n <= 0) return 0;
  while (p >= n) p = collapseMap[p];
  return p;
}

std::vector<std::array<int32_t, 3>> TProgressiveRun::FullTriangles() const {
  std::vector<std::array<int32_t, 3>> out;
  for (int32_t j = 0; j + 1 < rows; ++j)
    for (int32_t k = 0; k + 1 < cols; ++k) {
      int32_t a = j * cols + k, b = a + cols, c = a + 1, d = c + cols;
      if (shape.negateZ) {
        out.push_back({c, b, a});
        out.push_back({d, b, c});
      } else {
        out.push_back({a, b, c});
        out.push_back({c, b, d});
      }
    }
  return out;
}

std::vector<std::array<int32_t, 3>> TProgressiveRun::TrianglesAt(int32_t n) const {
  std::vector<std::array<int32_t, 3>> out;
  for (const auto& t : FullTriangles()) {
    std::array<int32_t, 3> r{ResolveGrid(t[0], n), ResolveGrid(t[1], n), ResolveGrid(t[2], n)};
    if (r[0] != r[1] && r[1] != r[2] && r[0] != r[2]) out.push_back(r);
  }
  return out;
}
