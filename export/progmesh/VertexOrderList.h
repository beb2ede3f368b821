#pragma once
// The vertices not yet ordered, kept by cost in a square grid of buckets over the ground
// rectangle, so that finding the cheapest vertex visits one end per bucket instead of every
// vertex.
#include <cstddef>
#include <cstdint>
#include <vector>

class TVertexPM;

// The ground rectangle the buckets cover, in output units.
struct TProgressiveRect {
  float MinX = 0, MinZ = 0, MaxX = 0, MaxZ = 0;
  bool Set = false;
};

// One bucket: sorted by cost in descending order, the cheapest last; among equal costs the vertex
// added most recently comes last. Does not own its vertices.
class TSortedVertexList {
public:
  void Add(TVertexPM* v);
  // False when v is not in this bucket.
  bool Remove(TVertexPM* v);
  bool Empty() const { return FItems.empty(); }
  TVertexPM* Last() const { return FItems.back(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TVertexPM* operator[](int32_t i) const { return FItems[static_cast<size_t>(i)]; }

private:
  std::vector<TVertexPM*> FItems;
};

class TBestVertexOrderList {
public:
  // f x f empty buckets with f the integer part of sqrt(vertexCount / 1000), at least 1.
  void Init(const TProgressiveRect& rect, int32_t vertexCount);
  // A vertex's cost must not change while it is in a bucket.
  void Add(TVertexPM* v);
  void Remove(TVertexPM* v);
  // The cheapest vertex: the last of each non-empty bucket in bucket order, a later bucket
  // winning only with a strictly lower cost. Null when every bucket is empty.
  TVertexPM* Best() const;

  int32_t Count() const { return FCount; }
  int32_t BucketsX() const { return FBucketsX; }
  int32_t BucketsZ() const { return FBucketsZ; }
  int32_t BucketIndex(float x, float z) const;
  const TSortedVertexList& Bucket(int32_t i) const { return FBuckets[static_cast<size_t>(i)]; }

private:
  std::vector<TSortedVertexList> FBuckets;
  int32_t FCount = 0;
  TProgressiveRect FRect;
  int32_t FBucketsX = 0, FBucketsZ = 0;
  float FBucketWidth = 0, FBucketDepth = 0;
  uint64_t FSequence = 0;
};
