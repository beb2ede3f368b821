#pragma once
// The position, normal and texture-coordinate arrays of every mesh, with the geometry operations
// meshes need and their own stream record.
#include "engine/BoundingSphere.h"
#include "engine/TemplateArray.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TOStreamBase;
class TIStreamBase;

class TVertexArray : public TTemplateArray<TVector3d> {
public:
  TVertexArray() = default;
  TVertexArray(const TVertexArray& other) : TTemplateArray<TVector3d>(other) {}
  TVertexArray& operator=(const TVertexArray& other) {
    Assign(other);
    return *this;
  }

  TVector3d& AddToItem(int32_t i, const TVector3d& v) { return FItems[i] += v; }
  void Translate(const TVector3d& v);
  void Scale(float f);
  void Transform(const TMatrix& matrix);
  // Zero-length items stay as they are.
  void NormalizeAll();
  // Starts from the empty box; an empty array leaves it empty.
  void GetBoundingBox(TBoundingBox& box) const;
  // Merges the sphere of the items into `sphere`; an empty array leaves it untouched.
  void GetBoundingSphere(TBoundingSphere& sphere) const;
  // count = a.count; item i = a[i] + t (b[i] - a[i]). b holds at least a.count items.
  void Lerp(const TVertexArray& a, const TVertexArray& b, float t);
  void AddTriangle(const TVector3d& p, const TVector3d& q, const TVector3d& r);
  // Appends the strip's triangles as a plain list; returns count - 2. A strip of fewer than
  // three points leaves the destination as it was.
  int32_t StripToTriangles(TVertexArray& destination) const;
  int32_t IndexedStripToTriangles(const TTemplateArray<int>& indices, TVertexArray& destination) const;

  // int32 0, int32 count, count x three floats.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);
};

void LerpVector(TVector3d& out, const TVector3d& a, const TVector3d& b, float t);
void AddScaledVector(TVector3d& out, const TVector3d& a, const TVector3d& b, float s);
