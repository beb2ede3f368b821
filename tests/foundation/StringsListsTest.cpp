#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NamedItemList.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleStringList.h"
#include "foundation/SimpleString.h"
#include "foundation/UniqueNames.h"

TEST(SimpleString, LengthCountsTheTerminator) {
  EXPECT_EQ(TSimpleString().Length(), 1);
  EXPECT_EQ(TSimpleString("").Length(), 1);
  EXPECT_EQ(TSimpleString("ab").Length(), 3);
  EXPECT_EQ((TSimpleString() + TSimpleString()).Length(), 1);
  EXPECT_EQ((TSimpleString("ab") + TSimpleString()).Length(), 3);
  EXPECT_STREQ((TSimpleString("ab") + TSimpleString("cd")).c_str(), "abcd");
}

// Long paths are common on Linux: text of any length is kept.
TEST(SimpleString, KeepsLongText) {
  for (size_t n : {200u, 201u, 4096u}) {
    std::string text(n, 'x');
    EXPECT_EQ(TSimpleString(text.c_str()).Length(), static_cast<int32_t>(n + 1)) << n;
  }
}

TEST(SimpleString, NumbersAndBytes) {
  EXPECT_STREQ(TSimpleString(int32_t(-42)).c_str(), "-42");
  EXPECT_STREQ(TSimpleString(uint32_t(4000000000u)).c_str(), "4000000000");
  EXPECT_STREQ(TSimpleString(0.5).c_str(), "0.5");
  EXPECT_STREQ(TSimpleString(1e20).c_str(), "1e+20");
  EXPECT_STREQ(TSimpleString("abcdef", 3).c_str(), "abc");
  // A NUL inside a byte range ends the text: the string never holds one before its end.
  const char withNul[] = {'a', 0, 'b'};
  EXPECT_EQ(TSimpleString(withNul, 3).Length(), 2);
  EXPECT_EQ(TSimpleString("123").ToLong(), 123);
}

TEST(SimpleString, SubStringClipsToTheText) {
  struct Case {
    int pos, count;
    const char* expected;
  } cases[] = {{2, 10, "cdef"}, {6, 1, ""}, {2, 4, "cdef"}, {2, 3, "cde"}, {0, 0, ""}, {-1, 2, ""}};
  TSimpleString s("abcdef");
  for (const Case& c : cases) EXPECT_STREQ(s.SubString(c.pos, c.count).c_str(), c.expected) << c.pos << "," << c.count;
}

TEST(SimpleString, ComparesFindsAndStripsPrefixes) {
  TSimpleString accent("\xE9");
  EXPECT_EQ(accent.Compare("z"), 1);  // unsigned byte order
  EXPECT_EQ(TSimpleString("a").Compare("b"), -1);
  EXPECT_EQ(TSimpleString("a").Compare("a"), 0);
  EXPECT_TRUE(TSimpleString("a") < TSimpleString("b"));
  EXPECT_EQ(TSimpleString("hello world").Find(TSimpleString("world")), 6);
  EXPECT_EQ(TSimpleString("hello").Find(TSimpleString("x")), -1);

  TSimpleString path("C:\\Data\\x.bmp");
  EXPECT_TRUE(path.StartsWithNoCase(TSimpleString("c:\\data\\")));
  EXPECT_FALSE(path.StartsWithNoCase(path));  // equal length is not a prefix
  path.RemovePrefix(TSimpleString("c:\\data\\"));
  EXPECT_STREQ(path.c_str(), "x.bmp");
  TSimpleString other("abc");
  other.RemovePrefix(TSimpleString("x"));
  EXPECT_STREQ(other.c_str(), "abc");
}

TEST(SimpleString, WideConversionsRoundTrip) {
  const char* text = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8C\x8D";  // UTF-8 with a non-BMP character
  TSimpleString s(text);
  char16_t* wide = s.NewWideCopy();
  EXPECT_STREQ(TSimpleString(wide).c_str(), text);
  delete[] wide;
  char* copy = s.NewCharCopy();
  EXPECT_STREQ(copy, text);
  delete[] copy;
  // A lone surrogate still gives valid text.
  const char16_t bad[] = {u'a', 0xD800, u'b', 0};
  EXPECT_STREQ(TSimpleString(bad).c_str(), "a\xEF\xBF\xBD" "b");
}

TEST(SimpleString, CopyToIsBounded) {
  char buffer[4];
  TSimpleString("abcdef").CopyTo(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "abc");
}

TEST(SimpleList, GrowsInsertsRemovesAndPacks) {
  TSimpleList list;
  EXPECT_EQ(list.Capacity(), 0);
  int items[12];
  for (int i = 0; i < 10; ++i) list.Add(&items[i]);
  EXPECT_EQ(list.Capacity(), 10);
  list.Add(&items[10]);
  EXPECT_EQ(list.Capacity(), 20);

  list.Insert(list.Count(), &items[11]);
  EXPECT_EQ(list[11], &items[11]);
  list.Insert(list.Count() + 1, &items[0]);
  EXPECT_EQ(list.Count(), 12);
  list.Insert(0, &items[11]);
  EXPECT_EQ(list[0], &items[11]);
  EXPECT_EQ(list.IndexOf(&items[11]), 0);
  list.Remove(&items[11]);
  EXPECT_EQ(list[0], &items[0]);
  list.RemoveAt(100);
  EXPECT_EQ(list.Count(), 12);

  TSimpleList p;
  int a, b;
  p.Add(&a);
  p.Add(nullptr);
  p.Add(&b);
  p.Add(nullptr);
  p.Pack();
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p[0], &a);
  EXPECT_EQ(p[1], &b);
  EXPECT_EQ(p.Capacity(), 10);
}

namespace {
struct TCounted {
  explicit TCounted(int* deaths) : Deaths(deaths) {}
  ~TCounted() { ++*Deaths; }
  int* Deaths;
};
}  // namespace

TEST(TemplateList, OwnsItemsUnlessToldNot) {
  int deaths = 0;
  {
    TTemplateList<TCounted> owning;
    owning.Add(new TCounted(&deaths));
    owning.Add(new TCounted(&deaths));
    TCounted* kept = owning.Extract(0);
    EXPECT_EQ(owning.Items(5), nullptr);
    owning.Clear();
    EXPECT_EQ(deaths, 1);
    delete kept;
  }
  EXPECT_EQ(deaths, 2);
  TCounted survivor(&deaths);
  {
    TTemplateList<TCounted> borrowing;
    borrowing.Owns = false;
    borrowing.Add(&survivor);
  }
  EXPECT_EQ(deaths, 2);
}

TEST(SimpleStringList, KeepsItsOwnCopies) {
  TSimpleStringList list;
  TSimpleString name("GL_ARB_multitexture");
  TSimpleString* copy = list.Add(name);
  name = TSimpleString("changed");
  EXPECT_STREQ(copy->c_str(), "GL_ARB_multitexture");
  EXPECT_EQ(list.GetString(0), copy);
  EXPECT_EQ(list.GetString(1), nullptr);
  EXPECT_TRUE(list.Owns);
}

namespace {
struct TItem {
  TItem() = default;
  explicit TItem(const char* name) : Name(name) {}
  TSimpleString Name;
  void Write(TOStreamBase& s) const { s << int32_t(0) << Name; }
  void Read(TIStreamBase& s) {
    ReadVersion(s, 0);
    s >> Name;
  }
};
}  // namespace

TEST(NamedItemList, KeepsNamesUniqueOnAddAndLoad) {
  TNamedItemList<TItem> list;
  list.Add(new TItem("Rock"));
  list.Add(new TItem("Rock"));
  list.Add(new TItem("Rock"));
  EXPECT_STREQ(list[1]->Name.c_str(), "Rock_1");
  EXPECT_STREQ(list[2]->Name.c_str(), "Rock_2");
  EXPECT_EQ(list.Find(TSimpleString("rock")), nullptr);

  // A stream whose items carry duplicate names is renamed the same way on load.
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  out << int32_t(0) << int32_t(3);
  for (int i = 0; i < 3; ++i) TItem("Rock").Write(out);
  TNamedItemList<TItem> loaded;
  TIMemStream in(bytes.Data, bytes.Size);
  loaded.Read(in);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_STREQ(loaded[2]->Name.c_str(), "Rock_2");

  TNamedItemList<TItem> copy(list);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_NE(copy[0], list[0]);
}

TEST(NamedItemList, RejectsACountLargerThanTheStream) {
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  out << int32_t(0) << int32_t(1000000);
  TNamedItemList<TItem> list;
  TIMemStream in(bytes.Data, bytes.Size);
  EXPECT_THROW(list.Read(in), EStreamFormatError);
}

namespace {
// Items of these names as a file holds them.
void WriteItems(TSimpleByteArray& bytes, const std::vector<std::string>& names) {
  TOMemStream out(bytes);
  out << int32_t(0) << int32_t(names.size());
  for (const std::string& n : names) TItem(n.c_str()).Write(out);
}
}  // namespace

// Loading keeps the name of the first item of each name (without outer spaces) unless the list
// held it already, so an item the file names uniquely ("Rock_1" after two "Rock"s) is still the
// one found by that name; repeats and the nameless get the first counter that no name holds,
// neither held nor kept by the file, earlier or later. Only changed names are counted. The same
// rule names one list's own names (layers, presets in a category).
TEST(NamedItemList, LoadingKeepsEachFilesOwnNameAndRenamesRepeats) {
  using Names = std::vector<std::string>;
  struct TCase {
    bool HeldRock;  // the list held an item "Rock" before the read
    Names Read, Expected;
    int32_t Renamed;
  };
  const std::vector<TCase> cases = {
      {false, {"Rock", "Rock", "Rock_1"}, {"Rock", "Rock_2", "Rock_1"}, 1},
      {true,
       {"Rock", "Rock", "Rock_1", "Rock", "Rock_2_1", "Rock_2", "Rock_2"},
       {"Rock_3", "Rock_4", "Rock_1", "Rock_5", "Rock_2_1", "Rock_2", "Rock_2_2"},
       4},
      {true,
       {"Rock_1", "Rock", "Rock", "Rock", "", "", "_1", ""},
       {"Rock_1", "Rock_2", "Rock_3", "Rock_4", "Unnamed", "Unnamed_1", "_1", "Unnamed_2"},
       6},
      {true,
       {" Rock", "Rock ", "\tSand\r\n", "  ", "Unnamed", "Sand"},
       {"Rock_1", "Rock_2", "Sand", "Unnamed_1", "Unnamed", "Sand_1"},
       5},
      {false, {"", "Unnamed_1", "Unnamed"}, {"Unnamed_2", "Unnamed_1", "Unnamed"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Read.size());
    TSimpleByteArray bytes;
    WriteItems(bytes, c.Read);
    TNamedItemList<TItem> loaded;
    if (c.HeldRock) loaded.Add(new TItem("Rock"));
    TIMemStream in(bytes.Data, bytes.Size);
    loaded.Read(in);
    const int32_t offset = c.HeldRock ? 1 : 0;
    ASSERT_EQ(loaded.Count(), int32_t(c.Expected.size()) + offset);
    for (size_t i = 0; i < c.Expected.size(); ++i) EXPECT_EQ(loaded[int32_t(i) + offset]->Name.str(), c.Expected[i]) << i;
    EXPECT_EQ(loaded.RenamedOnRead(), c.Renamed);

    // One list's own names, with nothing held before: the same rule.
    if (c.HeldRock) continue;
    std::vector<TSimpleString> own;
    for (const std::string& n : c.Read) own.emplace_back(n.c_str());
    std::vector<TSimpleString*> pointers;
    for (TSimpleString& n : own) pointers.push_back(&n);
    EXPECT_EQ(MakeNamesUnique(pointers, TSimpleString("Unnamed")), c.Renamed);
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i].str(), c.Expected[i]) << i;
  }
}

// Many equal names are all named, each once (trying every counter against every name would take
// hours for these).
TEST(NamedItemList, ManyEqualNamesAreAllNamed) {
  TSimpleByteArray bytes;
  WriteItems(bytes, std::vector<std::string>(20000, "Rock"));
  TNamedItemList<TItem> many;
  TIMemStream in(bytes.Data, bytes.Size);
  many.Read(in);
  ASSERT_EQ(many.Count(), 20000);
  EXPECT_STREQ(many[19999]->Name.c_str(), "Rock_19999");
  EXPECT_EQ(many.RenamedOnRead(), 19999);

  std::vector<TSimpleString> own(20000, TSimpleString("Rock"));
  std::vector<TSimpleString*> pointers;
  for (TSimpleString& n : own) pointers.push_back(&n);
  EXPECT_EQ(MakeNamesUnique(pointers, TSimpleString("Layer")), 19999);
  EXPECT_EQ(own[19999].str(), "Rock_19999");
}

// Names read from a file joining a list that keeps its own: each name given is free in both, and
// each change is counted once, under the file's fault (a repeat within it, none, outer spaces) or
// under a name the list held. The last case, many repeats of a kept name, is named in one pass.
TEST(UniqueNames, JoiningNamesTakeFreeNamesAndCountEachCauseOnce) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Kept, Joining, Expected;
    int32_t InFile, Taken;
  };
  std::vector<TCase> cases = {
      {"nothing to change", {"Rock"}, {"Sand", "Snow"}, {"Sand", "Snow"}, 0, 0},
      {"a kept name", {"Rock", "Rock_1"}, {"Rock"}, {"Rock_2"}, 0, 1},
      {"a repeat within the file", {}, {"Rock", "Rock"}, {"Rock", "Rock_1"}, 1, 0},
      {"padded, empty and no-break spaced", {"Sand"}, {" Sand", "", "Snow\u00A0", "Snow"},
       {"Sand_1", "Layer", "Snow", "Snow_1"}, 4, 0},
      {"the file's own counter kept", {"Rock"}, {"Rock", "Rock_1"}, {"Rock_2", "Rock_1"}, 0, 1},
  };
  TCase many{"many repeats of a kept name", {"Rock"}, {}, {}, 9999, 1};
  for (int i = 0; i < 10000; ++i) {
    many.Joining.push_back("Rock");
    many.Expected.push_back("Rock_" + std::to_string(i + 1));
  }
  cases.push_back(many);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TSimpleString> kept, joining;
    for (const std::string& n : c.Kept) kept.emplace_back(n);
    for (const std::string& n : c.Joining) joining.emplace_back(n);
    std::vector<TSimpleString*> pointers;
    for (TSimpleString& n : joining) pointers.push_back(&n);
    int32_t inFile = 0, taken = 0;
    MakeJoiningNamesUnique(kept, pointers, TSimpleString("Layer"), inFile, taken);
    std::vector<std::string> names;
    for (const TSimpleString& n : joining) names.push_back(n.str());
    EXPECT_EQ(names, c.Expected);
    EXPECT_EQ(inFile, c.InFile);
    EXPECT_EQ(taken, c.Taken);
  }
}
