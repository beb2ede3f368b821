// Growable value arrays and the vertex array's geometry and record.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFakes.h"
#include "engine/Vector4d.h"
#include "engine/VertexArray.h"
#include "support/ReadFailure.h"

namespace {

TEST(TemplateArray, CapacityRules) {
  TTemplateArray<int> a;
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Add(7), 0);
  EXPECT_EQ(a.Capacity(), 10);
  for (int i = 1; i < 10; ++i) a.Add(i);
  EXPECT_EQ(a.Capacity(), 10);
  EXPECT_EQ(a.Add(99), 10);
  EXPECT_EQ(a.Capacity(), 20);

  a.SetCapacity(4);  // truncates
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_EQ(a[0], 7);
  a.Reverse();
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(a[3], 7);
  a.Swap(0, 3);
  EXPECT_EQ(a[0], 7);
  TTemplateArray<int> copy(a);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Capacity(), 4);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 4);
  a.SetCapacity(0);
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Data(), nullptr);

  // Adding an element of the array to itself while it grows.
  TTemplateArray<TVector4d> colours;
  colours.Add(TVector4d(1, 2, 3, 4));
  for (int i = 0; i < 20; ++i) colours.Add(colours[0]);
  EXPECT_EQ(colours[20], TVector4d(1, 2, 3, 4));
}

TEST(VertexArray, CountsNormalsAndIndexOf) {
  TVertexArray v;
  v.SetCount(5);
  EXPECT_EQ(v.Capacity(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], TVector3d(0, 0, 0));

  v[0] = TVector3d(3, 0, 4);
  v[1] = TVector3d(0, 0, 0);
  v.NormalizeAll();
  EXPECT_FLOAT_EQ(v[0].x, 0.6f);
  EXPECT_FLOAT_EQ(v[0].z, 0.8f);
  EXPECT_EQ(v[1], TVector3d(0, 0, 0));
  EXPECT_EQ(v.IndexOf(TVector3d(0, 0, 0)), 1);
  EXPECT_EQ(v.IndexOf(TVector3d(9, 9, 9)), -1);

  v.Translate(TVector3d(1, 1, 1));
  v.Scale(2);
  EXPECT_EQ(v[1], TVector3d(2, 2, 2));
  TMatrix m;
  m.Translate(0, 10, 0);
  v.Transform(m);
  EXPECT_EQ(v[1], TVector3d(2, 12, 2));
  TBoundingBox box;
  v.GetBoundingBox(box);
  EXPECT_EQ(box.Max.y, 12);
  TVertexArray empty;
  empty.GetBoundingBox(box);
  EXPECT_EQ(box.Min.x, 2147483648.0f);

  TVertexArray a, b, mix;
  a.Add(TVector3d(0, 0, 0));
  b.Add(TVector3d(10, 20, 30));
  mix.Lerp(a, b, 0.25f);
  EXPECT_EQ(mix[0], TVector3d(2.5f, 5, 7.5f));
}

TEST(VertexArray, BoundingSpheres) {
  struct TCase {
    std::vector<TVector3d> Points;
    TVector3d Centre;
    float Radius;
    bool Valid;
  };
  const TCase cases[] = {
      {{{1, 2, 3}}, {0, 0, 0}, 0, false},  // a sphere of radius 0 is not valid, so nothing merges
      {{{-1, 0, 0}, {1, 0, 0}}, {0, 0, 0}, 1, true},
      {{{0, -2, 0}, {0, 2, 0}, {1, 0, 0}}, {0, 0, 0}, 2, true},
  };
  for (const TCase& c : cases) {
    TVertexArray v;
    for (const TVector3d& p : c.Points) v.Add(p);
    TBoundingSphere sphere;
    v.GetBoundingSphere(sphere);
    EXPECT_EQ(sphere.Centre, c.Centre);
    EXPECT_FLOAT_EQ(sphere.Radius, c.Radius);
    EXPECT_EQ(sphere.Valid, c.Valid);
  }
  // Every point ends up inside, also one that the first pass does not pick.
  TVertexArray v;
  for (TVector3d p : {TVector3d(-5, 0, 0), TVector3d(5, 0, 0), TVector3d(0, 4.9f, 4.9f)}) v.Add(p);
  TBoundingSphere s;
  v.GetBoundingSphere(s);
  for (int i = 0; i < v.Count(); ++i) EXPECT_LE((v[i] - s.Centre).Length(), s.Radius + 1e-4f);
  // An empty array leaves the caller's sphere as it was.
  TBoundingSphere kept(TVector3d(1, 1, 1), 3);
  TVertexArray().GetBoundingSphere(kept);
  EXPECT_EQ(kept.Radius, 3);
}

TEST(VertexArray, StripsBecomeTriangleLists) {
  TVertexArray strip;
  for (int i = 0; i < 5; ++i) strip.Add(TVector3d(static_cast<float>(i), 0, 0));
  TVertexArray list;
  EXPECT_EQ(strip.StripToTriangles(list), 3);
  const int expected[9] = {0, 1, 2, 3, 2, 1, 2, 3, 4};
  ASSERT_EQ(list.Count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list[i].x, expected[i]);

  TTemplateArray<int> indices;
  for (int i : {4, 3, 2, 1}) indices.Add(i);
  TVertexArray indexed;
  EXPECT_EQ(strip.IndexedStripToTriangles(indices, indexed), 2);
  ASSERT_EQ(indexed.Count(), 6);
  EXPECT_EQ(indexed[3].x, 1);  // odd triangle reversed: (1, 2, 3)

  // Fewer than three points leave the destination as it was, capacity included.
  TVertexArray two, keep;
  two.Add(TVector3d());
  two.Add(TVector3d());
  keep.Add(TVector3d(7, 7, 7));
  two.StripToTriangles(keep);
  EXPECT_EQ(keep.Count(), 1);
  EXPECT_EQ(keep.Capacity(), 10);
}

TEST(VertexArray, RecordRoundTripAndBadRecords) {
  TVertexArray v;
  v.Add(TVector3d(1, -2, 3.5f));
  v.Add(TVector3d(0.25f, 1e6f, -7));
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  v.Write(out);
  ASSERT_EQ(bytes.Size, 8 + 24);
  TIMemStream in(bytes.Data, bytes.Size);
  TVertexArray back;
  back.Read(in);
  EXPECT_EQ(back.Capacity(), 3);
  TSimpleByteArray again;
  TOMemStream out2(again);
  back.Write(out2);
  EXPECT_EQ(Bytes(bytes), Bytes(again));

  const int32_t emptyRecord[2] = {0, 0};
  TIMemStream emptyIn(emptyRecord, sizeof emptyRecord);
  back.Read(emptyIn);
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(back.Capacity(), 1);

  struct TCase {
    int32_t Version;
    int32_t Count;
    bool VersionError;
  };
  for (const TCase& c : {TCase{1, 0, true}, TCase{0, -1, false}, TCase{0, 0x7FFFFFFF, false}, TCase{0, 3, false}}) {
    TSimpleByteArray bad;
    TOMemStream o(bad);
    o << c.Version << c.Count << 1.0f << 2.0f;
    TIMemStream i(bad.Data, bad.Size);
    TVertexArray target;
    if (c.VersionError)
      EXPECT_THROW(target.Read(i), EStreamVersionError);
    else
      EXPECT_THROW(target.Read(i), EStreamFormatError);
  }

  // Every cut-short prefix fails cleanly.
  for (int32_t n = 0; n < bytes.Size; ++n) {
    TIMemStream cut(bytes.Data, n);
    TVertexArray target;
    EXPECT_TRUE(ReadFails(target, cut)) << n;
  }
}

}  // namespace
