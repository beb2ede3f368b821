#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HeightMapTestSupport.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"

namespace {
std::vector<std::string> Names(const TNamedSavedPoints& set) {
  std::vector<std::string> v;
  for (int i = 0; i < set.Count(); ++i) v.push_back(set.Lists(i)->Name.str());
  return v;
}

THMPointGroupList* NamedList(const char* name, int w = 256, int h = 256) {
  auto* l = new THMPointGroupList(w, h);
  l->Name = name;
  auto* g = l->Add(new TPointGroup());
  g->Add(new TVector2d(1.5f, 2.5f));
  g->Add(new TVector2d(10, 20));
  return l;
}
}  // namespace

TEST(PointGroup, CloseLastAndCopies) {
  TPointGroup g;
  EXPECT_EQ(g.Last(), nullptr);
  g.Close();
  EXPECT_EQ(g.Count(), 0);
  g.Add(new TVector2d(0, 0));
  g.Add(new TVector2d(1, 0));
  g.Add(new TVector2d(1, 1));
  g.Close();
  ASSERT_EQ(g.Count(), 4);
  EXPECT_EQ(*g.Last(), TVector2d(0, 0));
  g.Close();
  EXPECT_EQ(g.Count(), 4);
  TPointGroup copy(g);
  EXPECT_NE(copy.Points(0), g.Points(0));
  EXPECT_EQ(*copy.Points(2), TVector2d(1, 1));

  TPointGroupList list;
  EXPECT_EQ(list.Last(), nullptr);
  list.Add(new TPointGroup(g));
  TMaskPointGroup mask(true);
  EXPECT_EQ(mask.LineThickness, 3);
  EXPECT_EQ(mask.Mode, 1);
  EXPECT_EQ(mask.AbsoluteHeight, 100);
  EXPECT_EQ(mask.Filled, 1);
}

TEST(PointGroup, NamedSetKeepsUniqueSortedNames) {
  TNamedSavedPoints set;
  set.Add(NamedList("Road"));
  set.Add(NamedList("Road"));
  set.Add(NamedList("Lake"));
  EXPECT_EQ(Names(set), (std::vector<std::string>{"Lake", "Road", "Road_1"}));
  set.Rename(set.Find("Lake"), "Road");
  EXPECT_EQ(Names(set), (std::vector<std::string>{"Road", "Road_1", "Road_2"}));
  EXPECT_EQ(set.Find("Lake"), nullptr);
  EXPECT_EQ(set.IndexOf(set.Find("Road_1")), 1);

  EXPECT_EQ(set.EndRecording("X"), -1);
  EXPECT_EQ(set.Count(), 3);
  TTileHeightMap map(64, 32);
  set.BeginRecording(map);
  ASSERT_TRUE(set.RecordingList());
  EXPECT_EQ(set.RecordingList()->Width, 64);
  EXPECT_EQ(set.RecordingList()->Height, 32);
  EXPECT_EQ(set.EndRecording("Path"), 0);
  EXPECT_FALSE(set.IsRecording());
  EXPECT_EQ(Names(set), (std::vector<std::string>{"Path", "Road", "Road_1", "Road_2"}));
  set.BeginRecording(map);
  set.CancelRecording();
  EXPECT_EQ(set.RecordingList(), nullptr);
  EXPECT_EQ(set.Count(), 4);

  TNamedSavedPoints copy(set);
  EXPECT_EQ(Names(copy), Names(set));
  EXPECT_NE(copy.Lists(0), set.Lists(0));
}

TEST(PointGroup, IteratorScalesOntoAnotherMap) {
  THMPointGroupList* l = NamedList("A", 256, 256);
  TTileHeightMap larger(512, 1024), same(256, 256);
  TPointGroupIterator it(l, &larger, TVector2d(0, 0));
  EXPECT_EQ(it.PointCount(), 0);
  EXPECT_EQ(it.GetPoint(0), TVector2d(0, 0));
  it.SelectGroup(0);
  EXPECT_EQ(it.PointCount(), 2);
  EXPECT_EQ(it.GetPoint(1), TVector2d(20, 80));
  TPointGroupIterator plain(l, &same, TVector2d(1, -1));
  plain.SelectGroup(0);
  EXPECT_FALSE(plain.Scaled());
  EXPECT_EQ(plain.GetPoint(0), TVector2d(2.5f, 1.5f));
  // A list that records no size is replayed unscaled, never divided by zero.
  THMPointGroupList* none = NamedList("B", 0, 0);
  TPointGroupIterator z(none, &larger, TVector2d(0, 0));
  z.SelectGroup(0);
  EXPECT_EQ(z.GetPoint(1), TVector2d(10, 20));
  delete l;
  delete none;
}

TEST(PointGroup, RecordsRoundTripAndFailCleanly) {
  TNamedSavedPoints set;
  set.Add(NamedList("Road"));
  set.Add(NamedList("Lake", 512, 128));
  set.CurrentIndex = 1;
  const std::vector<uint8_t> bytes = Record(set);
  TNamedSavedPoints back;
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  back.Read(in);
  EXPECT_EQ(Names(back), (std::vector<std::string>{"Lake", "Road"}));
  EXPECT_EQ(back.CurrentIndex, -1);
  EXPECT_EQ(back.Lists(0)->Width, 512);
  EXPECT_EQ(*back.Lists(1)->Groups(0)->Points(0), TVector2d(1.5f, 2.5f));
  EXPECT_EQ(Record(back), bytes);

  // The group record: version, count, then float pairs.
  const std::vector<uint8_t> group = Record(*back.Lists(0)->Groups(0));
  ASSERT_EQ(group.size(), 8u + 16u);
  float x;
  std::memcpy(&x, &group[8], 4);
  EXPECT_EQ(x, 1.5f);

  // Every prefix fails, and the set, list and group read into are left as they were.
  const std::vector<uint8_t> listBytes = Record(*back.Lists(0));
  const std::vector<uint8_t> groupBytes = Record(*back.Lists(1)->Groups(0));
  TNamedSavedPoints keep;
  keep.Add(NamedList("Keep"));
  THMPointGroupList* kept = NamedList("Kept", 8, 9);
  const std::vector<uint8_t> keepBytes = Record(keep), keptBytes = Record(*kept);
  const std::vector<uint8_t> keptGroupBytes = Record(*kept->Groups(0));
  for (size_t n = 0; n < bytes.size(); ++n) {
    TIMemStream cut(bytes.data(), int64_t(n));
    EXPECT_THROW(keep.Read(cut), EStreamError) << n;
    EXPECT_EQ(Record(keep), keepBytes) << n;
    if (n < listBytes.size()) {
      TIMemStream list(listBytes.data(), int64_t(n));
      EXPECT_THROW(kept->Read(list), EStreamError) << n;
      EXPECT_EQ(Record(*kept), keptBytes) << n;
    }
    if (n < groupBytes.size()) {
      TIMemStream group(groupBytes.data(), int64_t(n));
      EXPECT_THROW(kept->Groups(0)->Read(group), EStreamError) << n;
      EXPECT_EQ(Record(*kept->Groups(0)), keptGroupBytes) << n;
    }
  }
  delete kept;

  // Duplicate names in a record: the later one gets a suffix.
  TNamedSavedPoints dup;
  dup.Add(NamedList("Road"));
  dup.Add(NamedList("Lake"));
  std::vector<uint8_t> d = Record(dup);
  // Both names have four letters: turn "Lake" (the first list) into "Road".
  const char16_t road[] = u"Road";
  for (size_t i = 0; i + 8 <= d.size(); ++i)
    if (std::memcmp(&d[i], u"Lake", 8) == 0) std::memcpy(&d[i], road, 8);
  TNamedSavedPoints renamed;
  TIMemStream din(d.data(), int64_t(d.size()));
  renamed.Read(din);
  EXPECT_EQ(Names(renamed), (std::vector<std::string>{"Road", "Road_1"}));
  EXPECT_EQ(renamed.RenamedOnRead(), 1) << "the renaming is told, to be said";

  // Inconsistent records: a newer group version, a count beyond the data, a negative size.
  THMPointGroupList l(4, 4);
  l.Add(new TPointGroup())->Add(new TVector2d(1, 1));
  std::vector<uint8_t> lb = Record(l);
  struct Case {
    size_t offset;
    int32_t value;
    bool version;
  } cases[] = {{0, 1, true}, {8, 1, true}, {4, 1000, false}, {12, 100000000, false}, {lb.size() - 8, -4, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = lb;
    std::memcpy(&b[c.offset], &c.value, 4);
    TIMemStream s(b.data(), int64_t(b.size()));
    THMPointGroupList r;
    if (c.version)
      EXPECT_THROW(r.Read(s), EStreamVersionError) << c.offset;
    else
      EXPECT_THROW(r.Read(s), EStreamFormatError) << c.offset;
  }
}
