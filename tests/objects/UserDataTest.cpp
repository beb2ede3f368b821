// User data: the list record byte for byte, lookups and comparisons, appending reads, and reads
// that fail cleanly on unknown item types and on every cut-short record.
#include <gtest/gtest.h>

#include "ObjectFixtures.h"
#include "objects/UserData.h"

namespace {

void AddPair(TUserDataList& list, const char* key, const char* value) {
  list.Add(std::make_unique<TUserString>(TSimpleString(key), TSimpleString(value)));
}

void ReadInto(TUserDataList& list, const std::vector<uint8_t>& bytes) {
  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  list.Read(in);
  if (in.ShortRead()) throw EStreamFormatError("short");
}

}  // namespace

TEST(UserData, RecordsByteForByte) {
  TUserDataList empty;
  EXPECT_EQ(Record(empty), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));

  TUserDataList one;
  AddPair(one, "abc", "xyz");
  std::vector<uint8_t> expected = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // version, count, type, version
                                   4, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0,        // key
                                   0, 0, 0, 0,                                      // value version
                                   4, 0, 0, 0, 'x', 0, 'y', 0, 'z', 0, 0, 0};       // value
  EXPECT_EQ(Record(one), expected);
}

TEST(UserData, LookupsComparisonsAndAppendingReads) {
  TUserDataList list;
  AddPair(list, "Colour", "red");
  AddPair(list, "colour", "green");
  AddPair(list, "colour", "blue");
  EXPECT_EQ(list.FindKey("colour")->GetValueText(), "green");  // exact case, first of two
  EXPECT_EQ(list.FindKey("COLOUR"), nullptr);

  TUserDataList copy(list);
  EXPECT_TRUE(copy.Equals(list));
  EXPECT_NE(copy.GetItem(0), list.GetItem(0));  // clones, not shared
  TUserDataList swapped;
  AddPair(swapped, "colour", "green");
  AddPair(swapped, "Colour", "red");
  AddPair(swapped, "colour", "blue");
  EXPECT_FALSE(swapped.Equals(list));

  // A read appends to what the list holds.
  TUserDataList target;
  AddPair(target, "first", "1");
  ReadInto(target, Record(list));
  ASSERT_EQ(target.Count(), 4);
  EXPECT_EQ(target.GetItem(0)->Key, "first");
  EXPECT_EQ(target.GetItem(3)->GetValueText(), "blue");

  target.Assign(swapped);
  EXPECT_TRUE(target.Equals(swapped));
  target.DeleteAt(0);
  EXPECT_EQ(target.Count(), 2);
  target.DeleteAll();
  EXPECT_EQ(target.Count(), 0);
}

TEST(UserData, EditingHelpersKeepARowAndDropEmptyOnes) {
  TUserDataList list;
  list.EnsureEditRow();
  ASSERT_EQ(list.Count(), 1);
  list.EnsureEditRow();
  EXPECT_EQ(list.Count(), 1);
  AddPair(list, "", "value only");
  AddPair(list, "key only", "");
  AddPair(list, "", "");
  list.RemoveEmptyItems();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->GetValueText(), "value only");
  EXPECT_EQ(list.GetItem(1)->Key, "key only");
}

TEST(UserData, UnknownTypesNewVersionsAndCutRecordsFailCleanly) {
  TUserDataList source;
  AddPair(source, "a", "1");
  AddPair(source, "b", "2");
  std::vector<uint8_t> bytes = Record(source);

  // The second item's type code (after version, count and the whole first item) becomes 3.
  std::vector<uint8_t> unknown = bytes;
  size_t secondType = 8 + (4 + 4 + 8 + 4 + 8);  // type, version, key, version, value
  ASSERT_EQ(unknown[secondType], 0);
  unknown[secondType] = 3;
  TUserDataList target;
  EXPECT_THROW(ReadInto(target, unknown), EStreamFormatError);
  EXPECT_EQ(target.Count(), 1);  // the item read before stays

  std::vector<uint8_t> newer = bytes;
  newer[8 + 4] = 1;  // the first item's version
  TUserDataList t2;
  EXPECT_THROW(ReadInto(t2, newer), EStreamVersionError);

  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    TUserDataList t;
    EXPECT_THROW(ReadInto(t, cut), EStreamError) << "prefix " << n;
  }
}
