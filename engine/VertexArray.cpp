#include "engine/VertexArray.h"

#include <cmath>

#include "foundation/Streams.h"

void TVertexArray::Translate(const TVector3d& v) {
  for (int32_t i = 0; i < FCount; ++i) FItems[i] += v;
}

void TVertexArray::Scale(float f) {
  for (int32_t i = 0; i < FCount; ++i) FItems[i] *= f;
}

void TVertexArray::Transform(const TMatrix& matrix) {
  for (int32_t i = 0; i < FCount; ++i) {
    TVector3d out;
    matrix.TransformPoint(FItems[i], out);
    FItems[i] = out;
  }
}

void TVertexArray::NormalizeAll() {
  for (int32_t i = 0; i < FCount; ++i) {
    TVector3d& p = FItems[i];
    float s = p.x * p.x + p.y * p.y + p.z * p.z;
    float length = s != 0 ? std::sqrt(s) : 0.0f;
    if (length != 0) p *= 1.0f / length;
  }
}

void TVertexArray::GetBoundingBox(TBoundingBox& box) const {
  box.SetEmpty();
  for (int32_t i = 0; i < FCount; ++i) box.Extend(FItems[i]);
}

namespace {
float SquaredDistance(const TVector3d& a, const TVector3d& b) {
  TVector3d d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

void TVertexArray::GetBoundingSphere(TBoundingSphere& sphere) const {
  if (FCount == 0) return;
  TVector3d minX(1e8f, 1e8f, 1e8f), minY = minX, minZ = minX;
  TVector3d maxX(-1e8f, -1e8f, -1e8f), maxY = maxX, maxZ = maxX;
  for (int32_t i = 0; i < FCount; ++i) {
    const TVector3d& p = FItems[i];
    if (p.x < minX.x) minX = p;
    if (p.x > maxX.x) maxX = p;
    if (p.y < minY.y) minY = p;
    if (p.y > maxY.y) maxY = p;
    if (p.z < minZ.z) minZ = p;
    if (p.z > maxZ.z) maxZ = p;
  }
  float dx = SquaredDistance(maxX, minX);
  float dy = SquaredDistance(maxY, minY);
  float dz = SquaredDistance(maxZ, minZ);
  TVector3d a = minX, b = maxX;
  float chosen = dx;
  if (dy > chosen) {
    a = minY;
    b = maxY;
    chosen = dy;
  }
  if (dz > chosen) {
    a = minZ;
    b = maxZ;
  }
  TVector3d centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  float r2 = SquaredDistance(b, centre);
  float r = std::sqrt(r2);
  for (int32_t i = 0; i < FCount; ++i) {
    const TVector3d& p = FItems[i];
    float d2 = SquaredDistance(p, centre);
    if (d2 > r2) {
      float d = std::sqrt(d2);
      float grown = (r + d) * 0.5f;
      r = grown;
      r2 = grown * grown;
      float inv = 1.0f / d;
      float k = d - grown;
      centre = TVector3d((grown * centre.x + k * p.x) * inv, (grown * centre.y + k * p.y) * inv,
                         (grown * centre.z + k * p.z) * inv);
    }
  }
  TBoundingSphere result;
  result.Centre = centre;
  result.Radius = r;
  result.RadiusSquared = r2;
  result.Valid = r > 0;
  MergeBoundingSphere(sphere, result);
}

void TVertexArray::Lerp(const TVertexArray& a, const TVertexArray& b, float t) {
  SetCount(a.FCount);
  for (int32_t i = 0; i < a.FCount; ++i) LerpVector(FItems[i], a.FItems[i], b.FItems[i], t);
}

void TVertexArray::AddTriangle(const TVector3d& p, const TVector3d& q, const TVector3d& r) {
  if (FCapacity < FCount + 3) SetCapacity(FCount + 3);
  FItems[FCount++] = p;
  FItems[FCount++] = q;
  FItems[FCount++] = r;
}

int32_t TVertexArray::StripToTriangles(TVertexArray& destination) const {
  int32_t points = FCount;
  if (points < 3) return points - 2;
  destination.SetCapacity(destination.Count() + 3 * (points - 2));
  for (int32_t i = 0; i + 2 < points; ++i) {
    if (i % 2 == 0)
      destination.AddTriangle(FItems[i], FItems[i + 1], FItems[i + 2]);
    else
      destination.AddTriangle(FItems[i + 2], FItems[i + 1], FItems[i]);
  }
  return points - 2;
}

int32_t TVertexArray::IndexedStripToTriangles(const TTemplateArray<int>& indices, TVertexArray& destination) const {
  int32_t points = indices.Count();
  if (points < 3) return points - 2;
  destination.SetCapacity(destination.Count() + 3 * (points - 2));
  for (int32_t i = 0; i + 2 < points; ++i) {
    const TVector3d& p0 = FItems[indices[i]];
    const TVector3d& p1 = FItems[indices[i + 1]];
    const TVector3d& p2 = FItems[indices[i + 2]];
    if (i % 2 == 0)
      destination.AddTriangle(p0, p1, p2);
    else
      destination.AddTriangle(p2, p1, p0);
  }
  return points - 2;
}

void TVertexArray::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) s << FItems[i].x << FItems[i].y << FItems[i].z;
}

void TVertexArray::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  // The count comes from the file: it must fit in the bytes that are left.
  int32_t count = ReadCount(s, 12);
  SetCapacity(count + 1);
  for (int32_t i = 0; i < count; ++i) s >> FItems[i].x >> FItems[i].y >> FItems[i].z;
  FCount = count;
}

void LerpVector(TVector3d& out, const TVector3d& a, const TVector3d& b, float t) {
  out = TVector3d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

void AddScaledVector(TVector3d& out, const TVector3d& a, const TVector3d& b, float s) {
  out = TVector3d(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z);
}
