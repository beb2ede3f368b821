#pragma once
// The linked vertices and triangles the progressive mesher collapses. A vertex knows its
// neighbours (vertices sharing a triangle with it, each once) and the triangles using it; both
// lists keep their order, since the first neighbour wins a tie between equal collapse costs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/geometry/Vector.h"

class TTrianglePM;

// A list of links that keeps up to N entries in place, inside its owner, so that a vertex and its
// usual six or so neighbours and triangles lie in a few adjacent cache lines; a longer list moves
// to the heap, its pointer taking the place of the entries. Keeps its order; erase closes the gap.
template <class T, uint32_t N>
class TLinkList {
public:
  TLinkList() = default;
  TLinkList(const TLinkList& o) { assign(o.begin(), o.end()); }
  TLinkList& operator=(const TLinkList& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  ~TLinkList() {
    if (FCapacity > N) delete[] FHeap;
  }

  T* begin() { return data(); }
  T* end() { return data() + FSize; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + FSize; }
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }

  void push_back(T v) {
    if (FSize == FCapacity) Grow(FCapacity * 2);
    data()[FSize++] = v;
  }
  T* erase(T* it) {
    std::copy(it + 1, end(), it);
    --FSize;
    return it;
  }
  void clear() { FSize = 0; }
  void assign(const T* first, const T* last) {
    const size_t n = static_cast<size_t>(last - first);
    FSize = 0;
    if (n > FCapacity) Grow(static_cast<uint32_t>(n));
    std::copy(first, last, data());
    FSize = static_cast<uint32_t>(n);
  }

private:
  T* data() { return FCapacity > N ? FHeap : FInline; }
  const T* data() const { return FCapacity > N ? FHeap : FInline; }
  void Grow(uint32_t capacity) {
    std::unique_ptr<T[]> bigger(new T[capacity]);
    std::copy(begin(), end(), bigger.get());
    if (FCapacity > N) delete[] FHeap;
    FHeap = bigger.release();
    FCapacity = capacity;
  }

  uint32_t FSize = 0;
  uint32_t FCapacity = N;
  union {
    T FInline[N];
    T* FHeap;  // owned while FCapacity > N
  };
};

// Vertex kinds: where a grid vertex lies relative to the tile lines and the retained boundary.
enum TVertexKindPM : uint8_t { vkInterior = 0, vkTileEdge = 1, vkRetained = 2, vkTileCorner = 3 };

class alignas(64) TVertexPM {
public:
  TVertexPM(const TVector3d& aPosition, int32_t aId, uint8_t aKind, bool aFree)
      : position(aPosition), id(aId), free(aFree ? 1 : 0), kind(aKind) {}

  bool HasNeighbour(const TVertexPM* n) const {
    return std::find(neighbours.begin(), neighbours.end(), n) != neighbours.end();
  }
  // Appended when absent.
  void AddNeighbour(TVertexPM* n) {
    if (!HasNeighbour(n)) neighbours.push_back(n);
  }
  void RemoveNeighbour(const TVertexPM* n) {
    auto it = std::find(neighbours.begin(), neighbours.end(), n);
    if (it != neighbours.end()) neighbours.erase(it);
  }
  // Whether one of this vertex's triangles also uses n.
  bool SharesFace(const TVertexPM* n) const;
  // Drops n from the neighbours when it is there and no triangle of this vertex uses it.
  void RemoveIfNonNeighbour(TVertexPM* n);
  void RemoveFace(const TTrianglePM* f) {
    auto it = std::find(faces.begin(), faces.end(), f);
    if (it != faces.end()) faces.erase(it);
  }

  // What every candidate collapse reads of a vertex comes first, in the vertex's first cache line.
  TVector3d position;
  int32_t id;
  float cost = 0;
  TVertexPM* collapseTarget = nullptr;
  // Set when the collapse onto collapseTarget breaks a rule (its cost is then the refused cost).
  bool refused = false;
  uint8_t free;
  uint8_t kind;
  int32_t tileColumn = -1;
  int32_t tileRow = -1;
  // Order-list bookkeeping: the vertex's bucket (-1 when not listed) and the running number of
  // its last insertion, which orders vertices of equal cost inside a bucket.
  int32_t bucket = -1;
  uint64_t sequence = 0;
  // Scratch for whoever is working on one of the vertex's neighbours at the moment.
  int32_t mark = -1;
  int32_t place = -1;
  // Then one cache line for each list.
  TLinkList<TVertexPM*, 7> neighbours;
  TLinkList<TTrianglePM*, 7> faces;
};

class TTrianglePM {
public:
  // Links the triangle into its vertices' face lists and makes its vertices neighbours.
  TTrianglePM(TVertexPM* a, TVertexPM* b, TVertexPM* c);

  bool HasVertex(const TVertexPM* v) const { return vertex[0] == v || vertex[1] == v || vertex[2] == v; }
  // (b - a) x (c - b), unit length unless the triangle is degenerate.
  void ComputeNormal();
  // Moves the corner holding oldVertex to newVertex, which takes the triangle into its face list
  // and becomes a neighbour of the other corners. oldVertex's own lists are left alone: the
  // collapse that calls this empties them afterwards.
  void MoveCorner(TVertexPM* oldVertex, TVertexPM* newVertex);
  // Takes the triangle out of its corners' face lists, leaving's excepted; ends that no longer
  // share a triangle stop being neighbours, except towards leaving, whose lists the collapse
  // empties as a whole. The corners stay as they were.
  void Detach(const TVertexPM* leaving);

  TVertexPM* vertex[3];
  TVector3d normal;

private:
  void LinkNeighbours();
  void LinkNeighbours(const TVertexPM* newCorner);
};
