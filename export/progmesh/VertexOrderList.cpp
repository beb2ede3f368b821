#include "export/progmesh/VertexOrderList.h"

#include <algorithm>
#include <cmath>

#include "export/progmesh/MeshElementsPM.h"

namespace {

// Order inside a bucket: higher cost first, then earlier insertion first. A new vertex carries
// the highest insertion number, so it goes after every vertex of greater or equal cost; the same
// key finds a vertex again by binary search.
bool Before(const TVertexPM* a, const TVertexPM* b) {
  if (a->cost != b->cost) return a->cost > b->cost;
  return a->sequence < b->sequence;
}

}  // namespace

void TSortedVertexList::Add(TVertexPM* v) {
  FItems.insert(std::upper_bound(FItems.begin(), FItems.end(), v, Before), v);
}

bool TSortedVertexList::Remove(TVertexPM* v) {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), v, Before);
  if (it == FItems.end() || *it != v) return false;
  FItems.erase(it);
  return true;
}

void TBestVertexOrderList::Init(const TProgressiveRect& rect, int32_t vertexCount) {
  int32_t f = static_cast<int32_t>(std::sqrt(static_cast<double>(vertexCount) / 1000.0));
  if (f < 1) f = 1;
  FRect = rect;
  FBucketsX = FBucketsZ = f;
  FBucketWidth = (rect.MaxX - rect.MinX) / static_cast<float>(f);
  FBucketDepth = (rect.MaxZ - rect.MinZ) / static_cast<float>(f);
  FBuckets.assign(static_cast<size_t>(f) * static_cast<size_t>(f), TSortedVertexList());
  FCount = 0;
}

int32_t TBestVertexOrderList::BucketIndex(float x, float z) const {
  // A vertex outside the rectangle, or a rectangle of no width, lands in the nearest bucket.
  auto cell = [](float offset, float size, int32_t f) {
    if (!(size > 0)) return 0;
    float q = offset / size;
    if (!(q >= 0)) return 0;  // also NaN
    if (q >= static_cast<float>(f)) return f - 1;
    return std::min(static_cast<int32_t>(q), f - 1);
  };
  int32_t bx = cell(x - FRect.MinX, FBucketWidth, FBucketsX);
  int32_t bz = cell(z - FRect.MinZ, FBucketDepth, FBucketsZ);
  return bx + FBucketsX * bz;
}

void TBestVertexOrderList::Add(TVertexPM* v) {
  v->bucket = BucketIndex(v->position.x, v->position.z);
  v->sequence = ++FSequence;
  FBuckets[static_cast<size_t>(v->bucket)].Add(v);
  ++FCount;
}

void TBestVertexOrderList::Remove(TVertexPM* v) {
  if (v->bucket < 0) return;
  if (FBuckets[static_cast<size_t>(v->bucket)].Remove(v)) --FCount;
  v->bucket = -1;
}

TVertexPM* TBestVertexOrderList::Best() const {
  TVertexPM* best = nullptr;
  for (const TSortedVertexList& b : FBuckets) {
    if (b.Empty()) continue;
    TVertexPM* candidate = b.Last();
    if (!best || candidate->cost < best->cost) best = candidate;
  }
  return best;
}
