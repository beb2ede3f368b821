#include "export/progmesh/MeshElementsPM.h"

#include <algorithm>

bool TVertexPM::HasNeighbour(const TVertexPM* n) const {
  return std::find(neighbours.begin(), neighbours.end(), n) != neighbours.end();
}

void TVertexPM::AddNeighbour(TVertexPM* n) {
  if (!HasNeighbour(n)) neighbours.push_back(n);
}

void TVertexPM::RemoveNeighbour(const TVertexPM* n) {
  auto it = std::find(neighbours.begin(), neighbours.end(), n);
  if (it != neighbours.end()) neighbours.erase(it);
}

bool TVertexPM::SharesFace(const TVertexPM* n) const {
  for (const TTrianglePM* f : faces)
    if (f->HasVertex(n)) return true;
  return false;
}

void TVertexPM::RemoveIfNonNeighbour(TVertexPM* n) {
  if (!HasNeighbour(n) || SharesFace(n)) return;
  RemoveNeighbour(n);
}

void TVertexPM::RemoveFace(const TTrianglePM* f) {
  auto it = std::find(faces.begin(), faces.end(), f);
  if (it != faces.end()) faces.erase(it);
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

void TTrianglePM::LinkNeighbours() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j) vertex[i]->AddNeighbour(vertex[j]);
}

void TTrianglePM::ReplaceVertex(TVertexPM* oldVertex, TVertexPM* newVertex) {
  for (TVertexPM*& v : vertex)
    if (v == oldVertex) {
      v = newVertex;
      break;
    }
  oldVertex->RemoveFace(this);
  newVertex->faces.push_back(this);
  for (TVertexPM* w : vertex) {
    oldVertex->RemoveIfNonNeighbour(w);
    w->RemoveIfNonNeighbour(oldVertex);
  }
  LinkNeighbours();
  ComputeNormal();
}

void TTrianglePM::Detach() {
  for (TVertexPM* v : vertex) v->RemoveFace(this);
  for (int i = 0; i < 3; ++i) {
    TVertexPM* a = vertex[i];
    TVertexPM* b = vertex[(i + 1) % 3];
    a->RemoveIfNonNeighbour(b);
    b->RemoveIfNonNeighbour(a);
  }
}
