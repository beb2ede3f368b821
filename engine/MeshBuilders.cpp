// The primitive builders of TMesh: a box between two corners, a capped cylinder, a cone and a
// sphere, each one indexed sub-mesh of immediate-mode triangle-list groups whose indices address
// separate position, normal and texture-coordinate arrays.
#include <cmath>

#include "engine/Mesh.h"

namespace {

constexpr float Pi = 3.141592654f;
constexpr float HalfPi = 1.570796327f;

TSubMesh* NewIndexedSubMesh(TSubMeshList& list) {
  auto* subMesh = new TSubMesh(&list);  // appended to the mesh's list, which owns it
  subMesh->Kind = SubMeshIndexed;
  subMesh->TexCoords.Add(TVector3d(0, 0, 0));
  subMesh->TexCoords.Add(TVector3d(1, 0, 0));
  subMesh->TexCoords.Add(TVector3d(1, 1, 0));
  subMesh->TexCoords.Add(TVector3d(0, 1, 0));
  return subMesh;
}

TMultiIndexGroup* NewGroup(TSubMesh* subMesh) {
  auto* group = new TMultiIndexGroup(&subMesh->Groups);  // appended to the sub-mesh's groups
  group->Kind = GroupTriangleList;
  return group;
}

int32_t LimitSegments(int32_t n) { return n > 255 ? 255 : n; }

// A disc closing a round shape: one triangle from the centre vertex to each pair of neighbouring
// ring vertices ringFirst..ringFirst + n - 1, all with one normal, wound to face down (a base) or
// up (a top).
void AddCap(TSubMesh* subMesh, int32_t centre, int32_t normal, int32_t ringFirst, int32_t n, bool facingDown) {
  TMultiIndexGroup* cap = NewGroup(subMesh);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t here = ringFirst + k, next = ringFirst + (k + 1) % n;
    cap->AddIndex(centre, normal, 0);
    cap->AddIndex(facingDown ? here : next, normal, 0);
    cap->AddIndex(facingDown ? next : here, normal, 0);
  }
}

}  // namespace

void TMesh::AddBox(const TVector3d& a, const TVector3d& b) {
  TSubMesh* sm = NewIndexedSubMesh(FSubMeshes);
  const TVector3d corners[8] = {{a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}};
  for (const TVector3d& c : corners) sm->Vertices.Add(c);
  static const int32_t faces[6][4] = {{0, 1, 2, 3}, {0, 3, 7, 4}, {3, 2, 6, 7},
                                      {2, 1, 5, 6}, {1, 0, 4, 5}, {7, 6, 5, 4}};
  TMultiIndexGroup* group = NewGroup(sm);
  for (int32_t f = 0; f < 6; ++f) {
    const int32_t* c = faces[f];
    int32_t normal = sm->Normals.Add(FaceNormal(corners[c[0]], corners[c[1]], corners[c[2]]));
    group->AddIndex(c[0], normal, 0);
    group->AddIndex(c[1], normal, 1);
    group->AddIndex(c[2], normal, 2);
    group->AddIndex(c[0], normal, 0);
    group->AddIndex(c[2], normal, 2);
    group->AddIndex(c[3], normal, 3);
  }
}

void TMesh::AddCylinder(const TVector3d& c, int32_t segments, float radius, float height) {
  if (segments <= 0 || radius <= 0 || height <= 0) return;
  int32_t n = LimitSegments(segments);
  TSubMesh* sm = NewIndexedSubMesh(FSubMeshes);
  float h = height / 2;
  TVector3d top(c.x, c.y + h, c.z);
  sm->Vertices.Add(top);
  sm->Vertices.Add(TVector3d(c.x, c.y - h, c.z));
  for (int32_t k = 0; k < n; ++k) {
    float theta = 2 * Pi * static_cast<float>(k) / static_cast<float>(n);
    sm->Vertices.Add(TVector3d(c.x + radius * std::cos(theta), c.y + h, c.z + radius * std::sin(theta)));
  }
  for (int32_t k = 0; k < n; ++k) {
    float theta = 2 * Pi * static_cast<float>(k) / static_cast<float>(n);
    sm->Vertices.Add(TVector3d(c.x + radius * std::cos(theta), c.y - h, c.z + radius * std::sin(theta)));
  }
  sm->Normals.Add(TVector3d(0, 1, 0));
  sm->Normals.Add(TVector3d(0, -1, 0));
  for (int32_t k = 0; k < n; ++k) sm->Normals.Add((sm->Vertices[2 + k] - top).Normalised());
  auto T = [&](int32_t k) { return 2 + k; };
  auto B = [&](int32_t k) { return 2 + n + k; };
  auto N = [&](int32_t k) { return 2 + k; };
  AddCap(sm, 0, 0, T(0), n, false);
  AddCap(sm, 1, 1, B(0), n, true);
  TMultiIndexGroup* side = NewGroup(sm);
  for (int32_t k = 0; k < n; ++k) {
    int32_t m = (k + 1) % n;
    side->AddIndex(T(k), N(k), 0);
    side->AddIndex(B(m), N(m), 0);
    side->AddIndex(B(k), N(k), 0);
    side->AddIndex(T(k), N(k), 0);
    side->AddIndex(T(m), N(m), 0);
    side->AddIndex(B(m), N(m), 0);
  }
}

void TMesh::AddCone(const TVector3d& c, int32_t segments, float radius, float height) {
  if (segments <= 0 || radius <= 0 || height <= 0) return;
  int32_t n = LimitSegments(segments);
  TSubMesh* sm = NewIndexedSubMesh(FSubMeshes);
  sm->Vertices.Add(c);
  TVector3d apex(c.x, c.y + height, c.z);
  for (int32_t k = 0; k < n; ++k) sm->Vertices.Add(apex);
  for (int32_t k = 0; k < n; ++k) {
    float theta = 2 * Pi * static_cast<float>(k) / static_cast<float>(n);
    sm->Vertices.Add(TVector3d(c.x + radius * std::cos(theta), c.y, c.z + radius * std::sin(theta)));
  }
  sm->Normals.Add(TVector3d(0, -1, 0));
  for (int32_t k = 0; k < n; ++k) {
    TVector3d raised = sm->Vertices[1 + n + k];
    raised.y = apex.y;
    sm->Normals.Add((raised - apex).Normalised());
  }
  auto A = [&](int32_t k) { return 1 + k; };
  auto R = [&](int32_t k) { return 1 + n + k; };
  AddCap(sm, 0, 0, R(0), n, true);
  TMultiIndexGroup* side = NewGroup(sm);
  for (int32_t k = 0; k < n; ++k) {
    int32_t m = (k + 1) % n;
    side->AddIndex(A(k), 1 + k, 0);
    side->AddIndex(R(m), 1 + m, 0);
    side->AddIndex(R(k), 1 + k, 0);
  }
}

void TMesh::AddSphere(const TVector3d& c, int32_t segments, int32_t rings, float radius) {
  TSubMesh* sm = NewIndexedSubMesh(FSubMeshes);
  if (segments <= 0 || rings <= 0) return;
  TMultiIndexGroup* group = NewGroup(sm);
  auto corner = [&](float theta, float phi) {
    TVector3d p(c.x + radius * std::cos(phi) * std::sin(theta), c.y + radius * std::sin(phi),
                c.z + radius * std::cos(phi) * std::cos(theta));
    int32_t index = sm->Vertices.IndexOf(p);
    if (index < 0) {
      index = sm->Vertices.Add(p);
      sm->Normals.Add((p - c).Normalised());
    }
    return index;
  };
  float s = static_cast<float>(segments), q = static_cast<float>(rings);
  for (int32_t i = 0; i < rings; ++i)
    for (int32_t j = 0; j < segments; ++j) {
      float theta1 = 2 * Pi * static_cast<float>(j) / s;
      float theta2 = 2 * Pi * static_cast<float>((j + 1) % segments) / s;
      float phi1 = Pi * static_cast<float>(i) / q - HalfPi;
      float phi2 = Pi * static_cast<float>(i + 1) / q - HalfPi;
      int32_t p0 = corner(theta1, phi1), p1 = corner(theta2, phi1), p2 = corner(theta2, phi2),
              p3 = corner(theta1, phi2);
      group->AddIndex(p0, p0, 0);
      group->AddIndex(p1, p1, 1);
      group->AddIndex(p2, p2, 2);
      group->AddIndex(p0, p0, 0);
      group->AddIndex(p2, p2, 2);
      group->AddIndex(p3, p3, 3);
    }
}
