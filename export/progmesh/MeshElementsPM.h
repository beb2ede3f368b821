#pragma once
// The linked vertices and triangles the progressive mesher collapses. A vertex knows its
// neighbours (vertices sharing a triangle with it, each once) and the triangles using it; both
// lists keep their order, since the first neighbour wins a tie between equal collapse costs.
#include <cstdint>
#include <vector>

#include "foundation/geometry/Vector.h"

class TTrianglePM;

// Vertex kinds: where a grid vertex lies relative to the tile lines and the retained boundary.
enum TVertexKindPM : uint8_t { vkInterior = 0, vkTileEdge = 1, vkRetained = 2, vkTileCorner = 3 };

class TVertexPM {
public:
  TVertexPM(const TVector3d& aPosition, int32_t aId, uint8_t aKind, bool aFree)
      : position(aPosition), id(aId), free(aFree ? 1 : 0), kind(aKind) {}

  bool HasNeighbour(const TVertexPM* n) const;
  void AddNeighbour(TVertexPM* n);  // appended when absent
  void RemoveNeighbour(const TVertexPM* n);
  // Whether one of this vertex's triangles also uses n.
  bool SharesFace(const TVertexPM* n) const;
  // Drops n from the neighbours when it is there and no triangle of this vertex uses it.
  void RemoveIfNonNeighbour(TVertexPM* n);
  void RemoveFace(const TTrianglePM* f);

  TVector3d position;
  int32_t id;
  std::vector<TVertexPM*> neighbours;
  std::vector<TTrianglePM*> faces;
  float cost = 0;
  TVertexPM* collapseTarget = nullptr;
  // Set when the collapse onto collapseTarget breaks a rule (its cost is then the refused cost).
  bool refused = false;
  uint8_t free;
  uint8_t kind;
  int32_t tileColumn = -1;
  int32_t tileRow = -1;
  // Bucket bookkeeping: the bucket holding the vertex (-1 when none) and the running number of
  // its last insertion, which orders vertices of equal cost inside a bucket.
  int32_t bucket = -1;
  uint64_t sequence = 0;
};

class TTrianglePM {
public:
  // Links the triangle into its vertices' face lists and makes its vertices neighbours.
  TTrianglePM(TVertexPM* a, TVertexPM* b, TVertexPM* c);

  bool HasVertex(const TVertexPM* v) const { return vertex[0] == v || vertex[1] == v || vertex[2] == v; }
  // (b - a) x (c - b), unit length unless the triangle is degenerate.
  void ComputeNormal();
  // Moves the corner holding oldVertex to newVertex and fixes both vertices' lists.
  void ReplaceVertex(TVertexPM* oldVertex, TVertexPM* newVertex);
  // Takes the triangle out of its vertices' face lists; ends that no longer share a triangle stop
  // being neighbours. The corners stay as they were.
  void Detach();

  TVertexPM* vertex[3];
  TVector3d normal;

private:
  void LinkNeighbours();
};
