#include "export/progmesh/MeshElementsPM.h"

#include <algorithm>

bool TVertexPM::SharesFace(const TVertexPM* n) const {
  for (const TTrianglePM* f : faces)
    if (f->HasVertex(n)) return true;
  return false;
}

void TVertexPM::RemoveIfNonNeighbour(TVertexPM* n) {
  if (!HasNeighbour(n) || SharesFace(n)) return;
  RemoveNeighbour(n);
}

TTrianglePM::TTrianglePM(TVertexPM* a, TVertexPM* b, TVertexPM* c) : vertex{a, b, c} {
  ComputeNormal();
  for (TVertexPM* v : vertex) v->faces.push_back(this);
  LinkNeighbours();
}

void TTrianglePM::ComputeNormal() {
  const TVector3d& a = vertex[0]->position;
  const TVector3d& b = vertex[1]->position;
  const TVector3d& c = vertex[2]->position;
  normal = (b - a).Cross(c - b);
  float length = normal.Length();
  if (length != 0) normal = normal / length;
}

void TTrianglePM::LinkNeighbours(const TVertexPM* newCorner) {
  // The other corners are neighbours already: only links with the new corner can be missing.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && (vertex[i] == newCorner || vertex[j] == newCorner)) vertex[i]->AddNeighbour(vertex[j]);
}

void TTrianglePM::LinkNeighbours() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j) vertex[i]->AddNeighbour(vertex[j]);
}

void TTrianglePM::MoveCorner(TVertexPM* oldVertex, TVertexPM* newVertex) {
  for (TVertexPM*& v : vertex)
    if (v == oldVertex) {
      v = newVertex;
      break;
    }
  newVertex->faces.push_back(this);
  LinkNeighbours(newVertex);
  ComputeNormal();
}

void TTrianglePM::Detach(const TVertexPM* leaving) {
  for (TVertexPM* v : vertex)
    if (v != leaving) v->RemoveFace(this);
  for (int i = 0; i < 3; ++i) {
    TVertexPM* a = vertex[i];
    TVertexPM* b = vertex[(i + 1) % 3];
    if (a == leaving || b == leaving) continue;
    a->RemoveIfNonNeighbour(b);
    b->RemoveIfNonNeighbour(a);
  }
}
