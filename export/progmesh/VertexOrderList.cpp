#include "export/progmesh/VertexOrderList.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "export/progmesh/MeshElementsPM.h"

namespace {

// Children per heap node: a flatter heap touches fewer cache lines on the way down.
constexpr size_t Arity = 4;

// An integer that orders as the cost does; both zeros give the same integer, as they compare equal.
uint32_t OrderedCost(float cost) {
  if (cost == 0) cost = 0.0f;
  const uint32_t bits = std::bit_cast<uint32_t>(cost);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

}  // namespace

void TBestVertexOrderList::Init(const TProgressiveRect& rect, TVertexPM* vertices, int32_t vertexCount) {
  int32_t f = static_cast<int32_t>(std::sqrt(static_cast<double>(vertexCount) / 1000.0));
  if (f < 1) f = 1;
  FRect = rect;
  FBucketsX = FBucketsZ = f;
  FBucketWidth = (rect.MaxX - rect.MinX) / static_cast<float>(f);
  FBucketDepth = (rect.MaxZ - rect.MinZ) / static_cast<float>(f);
  const size_t buckets = static_cast<size_t>(f) * static_cast<size_t>(f);
  FHeaps.assign(buckets, {});
  FLeaves = 1;
  while (FLeaves < buckets) FLeaves *= 2;
  FTree.assign(2 * FLeaves, Empty);
  FVertices = vertices;
  for (int32_t i = 0; i < vertexCount; ++i) vertices[i].place = -1;
  FCount = 0;
  FSequence = 0;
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

TBestVertexOrderList::TEntry TBestVertexOrderList::MakeEntry(TVertexPM* v) {
  // The bucket follows from the position, which never changes while the vertex is listed.
  if (v->bucket < 0) v->bucket = BucketIndex(v->position.x, v->position.z);
  if (FSequence + 1 >= SequenceLimit) Renumber();
  v->sequence = ++FSequence;
  return TEntry{(uint64_t(OrderedCost(v->cost)) << 32) | uint32_t(v->bucket),
                ((SequenceLimit - 1 - v->sequence) << IdBits) | uint32_t(v->id)};
}

// Gives the listed vertices insertion numbers 1, 2, ... in their present order, so that the
// numbers never run out however long the list lives.
void TBestVertexOrderList::Renumber() {
  std::vector<TVertexPM*> listed;
  listed.reserve(static_cast<size_t>(FCount));
  for (const std::vector<TEntry>& heap : FHeaps)
    for (const TEntry& e : heap) listed.push_back(FVertices + Id(e));
  std::sort(listed.begin(), listed.end(), [](const TVertexPM* a, const TVertexPM* b) { return a->sequence < b->sequence; });
  for (size_t i = 0; i < listed.size(); ++i) listed[i]->sequence = i + 1;
  for (size_t b = 0; b < FHeaps.size(); ++b) {
    for (TEntry& e : FHeaps[b]) {
      const TVertexPM* v = FVertices + Id(e);
      e.low = ((SequenceLimit - 1 - v->sequence) << IdBits) | uint32_t(v->id);
    }
    Refresh(static_cast<int32_t>(b));
  }
  FSequence = listed.size();
}

void TBestVertexOrderList::SiftUp(std::vector<TEntry>& heap, size_t i, TEntry e) {
  while (i > 0) {
    const size_t parent = (i - 1) / Arity;
    if (!(e < heap[parent])) break;
    Place(heap, i, heap[parent]);
    i = parent;
  }
  Place(heap, i, e);
}

void TBestVertexOrderList::SiftDown(std::vector<TEntry>& heap, size_t i, TEntry e) {
  const size_t n = heap.size();
  for (;;) {
    const size_t first = i * Arity + 1;
    if (first >= n) break;
    const size_t last = std::min(first + Arity, n);
    size_t best = first;
    for (size_t c = first + 1; c < last; ++c)
      if (heap[c] < heap[best]) best = c;
    if (!(heap[best] < e)) break;
    Place(heap, i, heap[best]);
    i = best;
  }
  Place(heap, i, e);
}

void TBestVertexOrderList::Refresh(int32_t b) {
  const std::vector<TEntry>& heap = FHeaps[static_cast<size_t>(b)];
  size_t node = FLeaves + static_cast<size_t>(b);
  const TEntry top = heap.empty() ? Empty : heap.front();
  if (FTree[node].high == top.high && FTree[node].low == top.low) return;
  FTree[node] = top;
  for (node /= 2; node >= 1; node /= 2) {
    const TEntry& l = FTree[2 * node];
    const TEntry& r = FTree[2 * node + 1];
    FTree[node] = r < l ? r : l;
  }
}

void TBestVertexOrderList::Add(TVertexPM* v) {
  v->bucket = -1;
  const TEntry e = MakeEntry(v);
  std::vector<TEntry>& heap = FHeaps[static_cast<size_t>(v->bucket)];
  heap.push_back(e);
  SiftUp(heap, heap.size() - 1, e);
  ++FCount;
  Refresh(v->bucket);
}

void TBestVertexOrderList::Remove(TVertexPM* v) {
  int32_t& place = v->place;
  if (place < 0) return;
  const size_t i = static_cast<size_t>(place);
  place = -1;
  const int32_t b = v->bucket;
  v->bucket = -1;
  --FCount;
  std::vector<TEntry>& heap = FHeaps[static_cast<size_t>(b)];
  const TEntry last = heap.back();
  heap.pop_back();
  if (i < heap.size()) {
    // The last entry fills the hole and moves whichever way its key asks.
    if (i > 0 && last < heap[(i - 1) / Arity]) SiftUp(heap, i, last);
    else SiftDown(heap, i, last);
  }
  Refresh(b);
}

void TBestVertexOrderList::Update(TVertexPM* v) {
  const int32_t place = v->place;
  if (place < 0) {
    Add(v);
    return;
  }
  std::vector<TEntry>& heap = FHeaps[static_cast<size_t>(v->bucket)];
  const size_t i = static_cast<size_t>(place);
  const TEntry old = heap[i];
  const TEntry e = MakeEntry(v);
  if (e < old) SiftUp(heap, i, e);
  else SiftDown(heap, i, e);
  Refresh(v->bucket);
}
