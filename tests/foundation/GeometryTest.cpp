#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/ProjMatrix.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Rect2d.h"

namespace {
const float Pi = 3.14159265358979f;

void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TVector3d Carry(const TMatrix& m, TVector3d p) {
  TVector3d r;
  m.TransformPoint(p, r);
  return r;
}
}  // namespace

TEST(Ray, DirectionIsUnitUnlessZero) {
  TRay zero(TVector3d(1, 2, 3), TVector3d(0, 0, 0));
  EXPECT_EQ(zero.Direction, TVector3d(0, 0, 0));
  TRay r(TVector3d(1, 2, 3), TVector3d(0, 3, 4));
  ExpectNear(r.Direction, TVector3d(0, 0.6f, 0.8f));
  EXPECT_EQ(r.Origin, TVector3d(1, 2, 3));
}

TEST(Ray, TransformDropsTranslationFromTheDirection) {
  TMatrix m;
  m.Scale(2, 2, 2);
  m.RotateZ(Pi / 2);
  m.Translate(10, 20, 30);
  TRay r = TRay(TVector3d(1, 0, 0), TVector3d(1, 0, 0)).Transform(m);
  ExpectNear(r.Origin, TVector3d(10, 22, 30));
  ExpectNear(r.Direction, TVector3d(0, 1, 0));
}

TEST(BoundingBox, EmptyBoxExtendAndTransform) {
  TBoundingBox zero;
  EXPECT_EQ(zero.Min, TVector3d(0, 0, 0));
  EXPECT_EQ(zero.Max, TVector3d(0, 0, 0));

  TBoundingBox b;
  b.SetEmpty();
  EXPECT_EQ(b.SizeX(), -4294967296.0f);
  b.Extend(TVector3d(1, 2, 3));
  EXPECT_EQ(b.Min, TVector3d(1, 2, 3));
  EXPECT_EQ(b.Max, TVector3d(1, 2, 3));
  b.Extend(TBoundingBox(TVector3d(-1, 5, 3), TVector3d(0, 6, 4)));
  EXPECT_EQ(b.Min, TVector3d(-1, 2, 3));
  EXPECT_EQ(b.Max, TVector3d(1, 6, 4));
  ExpectNear(b.Centre(), TVector3d(0, 4, 3.5f));

  // Not-a-number replaces the minimum but never the maximum.
  TBoundingBox n(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  n.Extend(TVector3d(NAN, 0.5f, 0.5f));
  EXPECT_TRUE(std::isnan(n.Min.x));
  EXPECT_EQ(n.Max.x, 1.0f);

  TMatrix m;
  m.RotateY(Pi / 2);
  m.Translate(5, 0, 0);
  TBoundingBox t = TBoundingBox(TVector3d(0, 0, 0), TVector3d(2, 1, 1)).Transform(m);
  ExpectNear(t.Min, TVector3d(5, 0, -2));
  ExpectNear(t.Max, TVector3d(6, 1, 0));
}

TEST(Clipping, OutCodes) {
  TRect2d r(0, 0, 10, 10);
  struct Case {
    TVector2d p;
    uint32_t code;
  } cases[] = {{{0, 10}, 0}, {{5, 5}, 0}, {{-1, 5}, 1}, {{11, 5}, 2}, {{5, -1}, 4}, {{5, 11}, 8}, {{-1, 11}, 9}, {{11, -1}, 6}};
  for (const Case& c : cases) EXPECT_EQ(RectOutCode(r, c.p), c.code) << c.p.x << "," << c.p.y;
}

TEST(Clipping, SegmentCases) {
  TRect2d r(0, 0, 10, 10);
  struct Case {
    TVector2d a, b;
    bool result;
    TVector2d a2, b2;
  } cases[] = {
      // Both ends left: unchanged.
      {{-5, 1}, {-2, 8}, false, {-5, 1}, {-2, 8}},
      {{-5, 5}, {5, 5}, true, {0, 5}, {5, 5}},
      {{5, 5}, {15, 5}, true, {5, 5}, {10, 5}},
      {{-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
      // Vertical segment through the left: y stays when x does not change along the segment.
      {{-2, 3}, {-2, 7}, false, {-2, 3}, {-2, 7}},
      // Corner miss: the first end moves and the result is still false.
      {{-5, 8}, {5, 18}, false, {0, 13}, {5, 18}},
      {{2, -4}, {2, 14}, true, {2, 0}, {2, 10}},
  };
  for (const Case& c : cases) {
    TVector2d a = c.a, b = c.b;
    EXPECT_EQ(ClipSegmentToRect(r, a, b), c.result) << c.a.x << "," << c.a.y;
    EXPECT_NEAR(a.x, c.a2.x, 1e-5);
    EXPECT_NEAR(a.y, c.a2.y, 1e-5);
    EXPECT_NEAR(b.x, c.b2.x, 1e-5);
    EXPECT_NEAR(b.y, c.b2.y, 1e-5);
  }
  // A vertical segment clipped onto the left edge keeps its y.
  TVector2d end(-2, 3);
  ClipSegmentEnd(r, end, TVector2d(-2, 7), RectOutCode(r, end));
  EXPECT_EQ(end, TVector2d(0, 3));
}

TEST(Clipping, ClassifySquare) {
  TRect2d r(0, 0, 10, 10);
  struct Case {
    TVector3d c;
    float h;
    int result;
  } cases[] = {{{0, 99, 0}, 1, 1}, {{100, 0, 100}, 1, 2}, {{5, 0, 5}, 1, 0}, {{5, 0, 5}, 5, 0}, {{5, 0, 5}, 50, 1}, {{-3, 0, 5}, 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(ClassifySquareInRect(r, c.c, c.h), c.result) << c.c.x << "," << c.c.z << " " << c.h;
}

TEST(Matrix, ModifiersApplyAfterTheCurrentTransform) {
  TMatrix m;
  EXPECT_TRUE(m.IsIdentity);
  m.Translate(1, 2, 3);
  m.Scale(2, 2, 2);
  EXPECT_FALSE(m.IsIdentity);
  EXPECT_EQ(m.GetTranslation(), TVector3d(2, 4, 6));

  TMatrix z;
  z.RotateZ(Pi / 2);
  ExpectNear(Carry(z, {1, 0, 0}), {0, 1, 0});
  TMatrix a;
  a.Rotate(TVector3d(0, 0, 1), Pi / 2);
  ExpectNear(Carry(a, {1, 0, 0}), {0, 1, 0});
  TMatrix x;
  x.RotateX(Pi / 2);
  ExpectNear(Carry(x, {0, 1, 0}), {0, 0, 1});
  TMatrix ax;
  ax.Rotate(TVector3d(1, 0, 0), Pi / 2);
  ExpectNear(Carry(ax, {0, 1, 0}), {0, 0, 1});
  TMatrix y;
  y.RotateY(Pi / 2);
  ExpectNear(Carry(y, {0, 0, 1}), {1, 0, 0});
  TMatrix ay;
  ay.Rotate(TVector3d(0, 1, 0), Pi / 2);
  ExpectNear(Carry(ay, {0, 0, 1}), {1, 0, 0});

  // Multiply: this first, then the other; SetProduct agrees on affine matrices.
  TMatrix t;
  t.Translate(1, 0, 0);
  TMatrix p = t;
  p.Multiply(z);
  ExpectNear(Carry(p, {0, 0, 0}), {0, 1, 0});
  TMatrix q;
  q.SetProduct(t, z);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(q.m[i], p.m[i], 1e-6) << i;
  TMatrix id;
  q.SetProduct(id, t);
  EXPECT_FALSE(q.IsIdentity);
  EXPECT_EQ(q.GetTranslation(), TVector3d(1, 0, 0));
  q.SetProduct(id, id);
  EXPECT_TRUE(q.IsIdentity);

  // SetRotation agrees with RotateX then RotateY then RotateZ and keeps the translation.
  TMatrix e;
  e.Translate(4, 5, 6);
  e.SetRotation(TVector3d(0.3f, -0.7f, 1.1f));
  TMatrix r;
  r.RotateX(0.3f);
  r.RotateY(-0.7f);
  r.RotateZ(1.1f);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(e.m[i], r.m[i], 1e-5) << i;
  EXPECT_EQ(e.GetTranslation(), TVector3d(4, 5, 6));
}

TEST(Matrix, IdentityFlagShortCutsTransforms) {
  TMatrix m;
  m.m[12] = 100;  // written directly: the flag still says identity
  EXPECT_EQ(Carry(m, {1, 2, 3}), TVector3d(1, 2, 3));
  m.Translate(0, 0, 0);
  EXPECT_EQ(Carry(m, {1, 2, 3}), TVector3d(101, 2, 3));
}

TEST(Matrix, InverseAndDerivedCopies) {
  TMatrix flat;
  flat.Scale(1, 0, 1);
  TMatrix inv = flat.Inverse();
  EXPECT_TRUE(inv.IsIdentity);

  TMatrix t;
  t.Translate(1, 2, 3);
  EXPECT_EQ(t.Inverse().GetTranslation(), TVector3d(-1, -2, -3));

  TMatrix g;
  g.Scale(2, 3, 4);
  g.RotateX(0.4f);
  g.RotateY(1.3f);
  g.Translate(7, -8, 9);
  TMatrix back = g;
  back.Multiply(g.Inverse());
  TMatrix id;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], id.m[i], 1e-5) << i;
  EXPECT_NEAR(g.Determinant(), 24, 1e-3);

  TMatrix s;
  s.Scale(2, 3, 4);
  s.RotateZ(0.5f);
  s.Translate(1, 1, 1);
  const float c = std::cos(0.5f), sn = std::sin(0.5f);
  ExpectNear(s.GetScale(), {std::sqrt(4 * c * c + 9 * sn * sn), std::sqrt(4 * sn * sn + 9 * c * c), 4});
  TMatrix ro = s.RotationOnly();
  EXPECT_EQ(ro.GetTranslation(), TVector3d(0, 0, 0));
  ExpectNear(ro.GetScale(), {1, 1, 1});
  EXPECT_EQ(s.WithoutTranslation().GetTranslation(), TVector3d(0, 0, 0));
  TMatrix o = s.Orthonormalised();
  TVector3d r0(o.m[0], o.m[1], o.m[2]), r1(o.m[4], o.m[5], o.m[6]), r2(o.m[8], o.m[9], o.m[10]);
  EXPECT_NEAR(r0.Dot(r1), 0, 1e-6);
  EXPECT_NEAR(r1.Dot(r2), 0, 1e-6);
  EXPECT_NEAR(r0.Length(), 1, 1e-6);
  EXPECT_NEAR(r2.Length(), 1, 1e-6);
  EXPECT_EQ(o.m[15], 1.0f);
  TMatrix tr = s.Transposed();
  EXPECT_EQ(tr.m[3], s.m[12]);
  EXPECT_EQ(tr.m[12], s.m[3]);
  TVector3d v(1, 0, 0);
  s.RotateVector(v);
  EXPECT_NEAR(v.x, s.m[0], 1e-6);
  EXPECT_NEAR(v.y, s.m[1], 1e-6);
}

TEST(Matrix, RecordRoundTripsAndRejectsBadInput) {
  TMatrix m;
  m.RotateX(0.7f);
  m.Translate(1, 2, 3);
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  m.Write(out);
  ASSERT_EQ(bytes.Size, 72);
  TMatrix r;
  TIMemStream in(bytes.Data, bytes.Size);
  r.Read(in);
  EXPECT_FALSE(r.IsIdentity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m[i], m.m[i]);

  TMatrix id;
  TSimpleByteArray idBytes;
  TOMemStream idOut(idBytes);
  id.Write(idOut);
  TIMemStream idIn(idBytes.Data, idBytes.Size);
  r.Read(idIn);
  EXPECT_FALSE(r.IsIdentity);  // read matrices never claim to be the identity

  for (int32_t n = 0; n < 72; ++n) {
    TIMemStream cut(bytes.Data, n);
    TMatrix c;
    EXPECT_THROW(c.Read(cut), EStreamError) << n;
  }
  bytes.Data[0] = 1;
  TIMemStream newer(bytes.Data, bytes.Size);
  EXPECT_THROW(r.Read(newer), EStreamVersionError);
}

TEST(ProjMatrix, PerspectiveAndOrthoElements) {
  TPerspectiveMatrix d;
  EXPECT_EQ(d.m[0], 2.0f);
  EXPECT_FLOAT_EQ(d.m[10], 1.0060180f);
  EXPECT_EQ(d.m[11], 1.0f);
  EXPECT_FLOAT_EQ(d.m[14], -59.820538f);
  EXPECT_EQ(d.m[15], 1.0f);
  EXPECT_TRUE(d.IsPerspective());

  TPerspectiveMatrix p(800, 600, 1, 100, Pi / 2);
  EXPECT_FLOAT_EQ(p.m[5], 1.0f);
  EXPECT_FLOAT_EQ(p.m[0], 0.75f);
  EXPECT_FLOAT_EQ(p.m[10], -101.0f / 99.0f);
  EXPECT_FLOAT_EQ(p.m[14], -200.0f / 101.0f);
  EXPECT_EQ(p.m[11], -1.0f);
  EXPECT_EQ(p.m[15], 0.0f);
  std::unique_ptr<TProjMatrix> c = p.Clone();
  EXPECT_TRUE(c->IsPerspective());
  EXPECT_EQ(c->m[14], p.m[14]);
  TVector3d out;
  c->TransformPoint(TVector3d(1, 1, -2), out);
  // w = 2: x = 0.75 / 2, y = 1 / 2.
  ExpectNear(out, {0.375f, 0.5f, (-2 * p.m[10] + p.m[14]) / 2});

  TOrthoMatrix o(10, 200, 100, 1, 101);
  EXPECT_FLOAT_EQ(o.m[0], 2.0f / 40);
  EXPECT_FLOAT_EQ(o.m[5], 2.0f / 20);
  EXPECT_FLOAT_EQ(o.m[10], 2.0f / 100);
  EXPECT_FLOAT_EQ(o.m[14], -102.0f / 100);
  EXPECT_FALSE(o.IsPerspective());
  TVector3d pts[2] = {{20, 10, 0}, {0, 0, 4}}, res[2];
  o.TransformPoints(2, pts, 1, res, 1);
  ExpectNear(res[0], {1, 1, 1});
  ExpectNear(res[1], {0, 0, 0.25f});
  TOrthoMatrix tall(10, 100, 200, 1, 101);
  EXPECT_FLOAT_EQ(tall.m[5], 2.0f / 40);
  EXPECT_TRUE(TOrthoMatrix().IsIdentity);
}

TEST(ProjMatrix, ViewsOfNoSizeStayFinite) {
  TPerspectiveMatrix p(0, 0, 1, 100, Pi / 2);
  TOrthoMatrix o(10, 0, 0, 1, 100);
  TOrthoMatrix none(0, 640, 480, 1, 100);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(std::isfinite(p.m[i])) << i;
    EXPECT_TRUE(std::isfinite(o.m[i])) << i;
    EXPECT_TRUE(std::isfinite(none.m[i])) << i;
  }
}
