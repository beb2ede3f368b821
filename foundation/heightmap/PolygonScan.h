#pragma once
// The scan-line walk shared by the polygon fills of heightmaps and selection masks: the polygon
// through the points in order (the last joined to the first), coordinates truncated toward zero,
// edges bucketed by their upper row and walked from the largest row down. `span(y, xa, za, xb, zb)`
// receives each span to draw; heights (z) are interpolated along the edges.
#include <cmath>
#include <cstdint>
#include <vector>

struct TScanPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

namespace PolygonScanDetail {
struct TEdge {
  float X;
  float DX;
  float Z;
  float DZ;
  int32_t Rows;
};

// Before the first edge whose x is greater, or equal with a dx not smaller; after an equal edge
// whose dx is smaller. Only the first edge of equal x is compared.
inline void PlaceEdge(std::vector<TEdge>& list, const TEdge& e) {
  size_t i = 0;
  while (i < list.size() && list[i].X < e.X) ++i;
  if (i == list.size()) {
    list.push_back(e);
    return;
  }
  if (list[i].X > e.X || list[i].DX >= e.DX)
    list.insert(list.begin() + i, e);
  else
    list.insert(list.begin() + i + 1, e);
}
}  // namespace PolygonScanDetail

template <class SpanFn>
void ScanPolygon(const TScanPoint* points, int32_t count, SpanFn span) {
  using namespace PolygonScanDetail;
  if (count <= 0) return;
  struct TBucket {
    int32_t Key;
    std::vector<TEdge> Edges;
  };
  std::vector<TBucket> buckets;  // descending keys
  for (int32_t i = 0; i < count; ++i) {
    const TScanPoint& a = points[i];
    const TScanPoint& b = points[(i + 1) % count];
    const int32_t ax = int32_t(a.x), ay = int32_t(a.y), bx = int32_t(b.x), by = int32_t(b.y);
    const bool secondHigh = by >= ay;
    const int32_t hx = secondHigh ? bx : ax, hy = secondHigh ? by : ay, lx = secondHigh ? ax : bx,
                  ly = secondHigh ? ay : by;
    const float hz = secondHigh ? b.z : a.z, lz = secondHigh ? a.z : b.z;
    TEdge e{float(hx), float(lx - hx), hz, lz - hz, hy - ly};
    if (e.Rows != 0) {
      e.DX /= float(e.Rows);
      e.DZ /= float(e.Rows);
    }
    size_t at = 0;
    while (at < buckets.size() && buckets[at].Key > hy) ++at;
    if (at == buckets.size() || buckets[at].Key != hy) buckets.insert(buckets.begin() + at, TBucket{hy, {}});
    PlaceEdge(buckets[at].Edges, e);
  }

  std::vector<TEdge> active;
  size_t next = 0;
  int32_t y = buckets.front().Key;
  while (!active.empty() || next < buckets.size()) {
    if (next < buckets.size() && y == buckets[next].Key) {
      for (const TEdge& e : buckets[next].Edges) {
        if (e.Rows == 0)
          span(y, e.X, e.Z, e.X + e.DX, e.Z + e.DZ);
        else
          PlaceEdge(active, e);
      }
      ++next;
    } else if (active.empty()) {
      // Nothing active between buckets: go straight to the next one.
      y = buckets[next].Key;
      continue;
    }
    for (size_t i = 0; i + 1 < active.size(); i += 2)
      span(y, active[i].X, active[i].Z, active[i + 1].X, active[i + 1].Z);
    --y;
    std::vector<TEdge> kept;
    kept.reserve(active.size());
    for (size_t i = 0; i < active.size(); i += 2) {
      TEdge& a = active[i];
      a.X += a.DX;
      a.Z += a.DZ;
      --a.Rows;
      if (i + 1 == active.size()) {
        // An unpaired edge draws nothing; it is stepped so that the walk always ends.
        if (a.Rows > 0) kept.push_back(a);
        break;
      }
      TEdge& b = active[i + 1];
      b.X += b.DX;
      b.Z += b.DZ;
      --b.Rows;
      if (a.Rows > 0 && b.Rows > 0) {
        kept.push_back(a);
        kept.push_back(b);
        continue;
      }
      span(y, a.X, a.Z, b.X, b.Z);
      if (a.Rows > 0) kept.push_back(a);
      if (b.Rows > 0) kept.push_back(b);
    }
    active.swap(kept);
  }
}
