#pragma once
// The vertices not yet ordered, kept by cost. The ground rectangle is cut into a square grid of
// buckets; the cheapest vertex is the one of lowest cost, among equal costs the one in the
// lowest-numbered bucket, and inside one bucket the one added most recently. Each bucket keeps
// its vertices in a heap of its own, and a small tournament tree over the buckets' cheapest
// entries gives the overall cheapest. A collapse re-costs vertices that lie close together, so
// its work stays inside one or two buckets' heaps, which stay in cache.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/progmesh/MeshElementsPM.h"

// The ground rectangle the buckets cover, in output units.
struct TProgressiveRect {
  float MinX = 0, MinZ = 0, MaxX = 0, MaxZ = 0;
  bool Set = false;
};

class TBestVertexOrderList {
public:
  // Vertex ids fit in this many bits.
  static constexpr int IdBits = 28;
  // f x f buckets with f the integer part of sqrt(vertexCount / 1000), at least 1; no vertices.
  // The vertices listed later are vertices[0..vertexCount-1], each with its index as its id.
  void Init(const TProgressiveRect& rect, TVertexPM* vertices, int32_t vertexCount);
  // A vertex's cost must not change while it is in the list, except through Update.
  void Add(TVertexPM* v);
  void Remove(TVertexPM* v);
  // Takes the vertex's new cost: the same as Remove then Add, in place (Add when v is not held).
  void Update(TVertexPM* v);
  // Asks the memory system for v's entry ahead of an Update.
  void Prefetch(const TVertexPM* v) const {
    const int32_t place = v->place;
    if (place >= 0 && v->bucket >= 0) __builtin_prefetch(&FHeaps[static_cast<size_t>(v->bucket)][static_cast<size_t>(place)]);
  }
  // The cheapest vertex; null when the list is empty.
  TVertexPM* Best() const { return FCount == 0 ? nullptr : FVertices + Id(FTree[1]); }

  int32_t Count() const { return FCount; }
  int32_t BucketsX() const { return FBucketsX; }
  int32_t BucketsZ() const { return FBucketsZ; }
  int32_t BucketIndex(float x, float z) const;

private:
  // The order's key: high holds the cost (as an ordered integer) and the bucket, low the inverted
  // insertion number and, in its lowest bits, the vertex's id. A smaller key comes first.
  struct TEntry {
    uint64_t high;
    uint64_t low;
    bool operator<(const TEntry& o) const { return high != o.high ? high < o.high : low < o.low; }
  };
  static constexpr uint64_t SequenceLimit = uint64_t(1) << (64 - IdBits);
  static constexpr TEntry Empty{~uint64_t(0), ~uint64_t(0)};
  static int32_t Id(const TEntry& e) { return static_cast<int32_t>(e.low & ((uint64_t(1) << IdBits) - 1)); }
  TEntry MakeEntry(TVertexPM* v);
  void Renumber();
  void Place(std::vector<TEntry>& heap, size_t i, const TEntry& e) {
    heap[i] = e;
    FVertices[Id(e)].place = static_cast<int32_t>(i);
  }
  void SiftUp(std::vector<TEntry>& heap, size_t i, TEntry e);
  void SiftDown(std::vector<TEntry>& heap, size_t i, TEntry e);
  // Carries bucket b's cheapest entry up the tournament tree.
  void Refresh(int32_t b);

  std::vector<std::vector<TEntry>> FHeaps;  // by bucket
  std::vector<TEntry> FTree;                // 1 is the root; leaves from FLeaves on, by bucket
  size_t FLeaves = 1;
  TVertexPM* FVertices = nullptr;
  int32_t FCount = 0;
  TProgressiveRect FRect;
  int32_t FBucketsX = 0, FBucketsZ = 0;
  float FBucketWidth = 0, FBucketDepth = 0;
  uint64_t FSequence = 0;
};
