// User-data templates: unique and sorted names, the template record byte for byte, and the
// templates file written, read back, read by an independent reader, and refused whole when cut
// short or altered.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "objects/UserDataTemplate.h"
#include "support/Records.h"
#include "support/TestSupport.h"

namespace {

TUserDataTemplate* MakeTemplate(const char* name, const char* description = "",
                                std::initializer_list<std::pair<const char*, const char*>> pairs = {}) {
  auto* t = new TUserDataTemplate();
  t->Name = name;
  t->Description = description;
  for (auto& [key, value] : pairs) t->Add(std::make_unique<TUserString>(TSimpleString(key), TSimpleString(value)));
  return t;
}

std::vector<std::string> Names(const TUserDataTemplateList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]->Name.c_str());
  return names;
}

void FillSmall(TUserDataTemplateList& list) {
  list.AddUnique(MakeTemplate("Tree", "d", {{"k", "v"}}));
  list.AddUnique(MakeTemplate("A"));
}

}  // namespace

TEST(UserDataTemplate, UniqueAndSortedNames) {
  TUserDataTemplateList list;
  for (int i = 0; i < 3; ++i) list.AddSorted(MakeTemplate("Trees"));
  list.AddSorted(MakeTemplate("rock"));
  list.AddSorted(MakeTemplate("Bush"));
  list.AddUnique(MakeTemplate("Bush"));  // appended at the end, renamed
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Bush", "Trees", "Trees_1", "Trees_2", "rock", "Bush_1"}));
  EXPECT_EQ(list.FindByName("Trees_1"), list[2]);
  EXPECT_EQ(list.FindByName("trees"), nullptr);

  // Taken out and put back under another template's name: a suffix and its sorted place.
  TUserDataTemplate* t = list.Extract(list[4]);
  t->Name = "Bush";
  list.AddSorted(t);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Bush", "Bush_2", "Trees", "Trees_1", "Trees_2", "Bush_1"}));
}

TEST(UserDataTemplate, RecordByteForByte) {
  std::unique_ptr<TUserDataTemplate> t(MakeTemplate("A", "b", {{"k", "v"}}));
  std::vector<uint8_t> expected = {0, 0, 0, 0, 1, 0, 0, 0,              // list version, count
                                   0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,  // type, item version, key
                                   'k', 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'v', 0, 0, 0,  // value
                                   0, 0, 0, 0,                                          // own version
                                   2, 0, 0, 0, 'A', 0, 0, 0, 2, 0, 0, 0, 'b', 0, 0, 0};
  EXPECT_EQ(Record(*t), expected);

  TUserDataTemplateList list;
  list.AddUnique(t.release());
  std::vector<uint8_t> listRecord = {0, 0, 0, 0, 1, 0, 0, 0};
  listRecord.insert(listRecord.end(), expected.begin(), expected.end());
  EXPECT_EQ(Record(list), listRecord);
}

TEST(UserDataTemplate, FileRoundTripAndIndependentReader) {
  TTempDir dir;
  const std::string path = dir.File("userDataTemplates.kdt");
  TUserDataTemplateList list;
  FillSmall(list);  // file keeps the list's order, not sorted
  ASSERT_TRUE(list.SaveToFile(path.c_str()));

  std::vector<unsigned char> bytes = ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 57u);
  std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 52);
  std::vector<unsigned char> expectedHeader(52, 0);
  const char name[] = "KVDataTemplates";
  std::copy(name, name + sizeof(name) - 1, expectedHeader.begin());
  expectedHeader[24] = 1;  // numbers 1 and 0 after the record version
  EXPECT_EQ(header, expectedHeader);
  EXPECT_EQ(bytes[56], 1);

  TUserDataTemplateList back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str()));
  ASSERT_EQ(Names(back), (std::vector<std::string>{"Tree", "A"}));
  EXPECT_EQ(back[0]->Description, "d");
  EXPECT_TRUE(back[0]->Equals(*list[0]));
  EXPECT_FALSE(back.Changed);

  const std::string listing = dir.File("listing.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/objects/templates_check.py " + path + " > " + listing), 0);
  std::ifstream in(listing);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Tree|d|k=v\nA||\n");

  // Loading into a list that holds a template of the same name appends with a suffix.
  TUserDataTemplateList held;
  held.AddUnique(MakeTemplate("A"));
  ASSERT_TRUE(held.LoadFromFile(path.c_str()));
  EXPECT_EQ(Names(held), (std::vector<std::string>{"A", "Tree", "A_1"}));
}

TEST(UserDataTemplate, FailedLoadsLeaveTheListAsItWas) {
  TTempDir dir;
  const std::string path = dir.File("t.kdt");
  TUserDataTemplateList list;
  FillSmall(list);
  ASSERT_TRUE(list.SaveToFile(path.c_str()));
  const std::vector<unsigned char> good = ReadFileBytes(path);

  auto loadLeavesAlone = [&](const std::vector<unsigned char>& bytes) {
    const std::string cut = dir.File("cut.kdt");
    WriteFileBytes(cut, bytes);
    TUserDataTemplateList target;
    target.AddUnique(MakeTemplate("Kept"));
    bool ok = target.LoadFromFile(cut.c_str());
    return !ok && Names(target) == std::vector<std::string>{"Kept"};
  };
  // The body ends in a sync flush whose empty stored block (at most 5 bytes) carries no data: a
  // file cut inside it still holds the whole body and loads it in full. Every shorter prefix is
  // refused and leaves the list alone.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<unsigned char> prefix(good.begin(), good.begin() + n);
    if (n + 5 >= good.size()) {
      const std::string cut = dir.File("tail.kdt");
      WriteFileBytes(cut, prefix);
      TUserDataTemplateList target;
      if (target.LoadFromFile(cut.c_str())) {
        EXPECT_EQ(Names(target), Names(list)) << "prefix " << n;
      }
      continue;
    }
    EXPECT_TRUE(loadLeavesAlone(prefix)) << "prefix " << n;
  }

  std::vector<unsigned char> altered = good;
  altered[60] ^= 0x10;  // body changed after writing
  EXPECT_TRUE(loadLeavesAlone(altered));
  std::vector<unsigned char> otherName = good;
  otherName[0] = 'X';
  EXPECT_TRUE(loadLeavesAlone(otherName));

  TUserDataTemplateList target;
  EXPECT_FALSE(target.LoadFromFile(dir.File("missing.kdt").c_str()));
  EXPECT_FALSE(list.SaveToFile(dir.File("no/such/folder/t.kdt").c_str()));
}

TEST(UserDataTemplate, BrokenRecordInsideAValidFileLoadsNothing) {
  // A body with a too new template version, wrapped in a correct container: the first template
  // would read, the second fails, and nothing of either is taken.
  TTempDir dir;
  TUserDataTemplateList list;
  FillSmall(list);
  TSimpleByteArray body;
  TOMemStream out(body);
  list.Write(out);
  std::vector<uint8_t> bytes = Bytes(body);
  // The second template's own version sits right before its name "A" (count 2, 'A', 0).
  const std::vector<uint8_t> tail = {0, 0, 0, 0, 2, 0, 0, 0, 'A', 0, 0, 0, 1, 0, 0, 0, 0, 0};
  ASSERT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));
  bytes[bytes.size() - tail.size()] = 1;
  const std::string path = dir.File("v.kdt");
  TUserDataTemplatesFileHeader header(&list);
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), header,
                                 [&](TOStreamBase& s) { s.WriteData(bytes.data(), int32_t(bytes.size())); }));
  TUserDataTemplateList target;
  EXPECT_FALSE(target.LoadFromFile(path.c_str()));
  EXPECT_EQ(target.Count(), 0);
}

TEST(UserDataTemplate, RenameFindsTemplatesByKeyAndLeavesOutWhatNoLongerHolds) {
  struct TCase {
    const char* Name;
    // Renames by the name of the template they reach (its key): from, to.
    std::vector<std::pair<const char*, const char*>> Renames;
    std::vector<std::string> After;
    std::vector<std::string> Holding;  // "from>to"
    bool Changed;
  };
  // The list: Bush, Rocks, Trees.
  const std::vector<TCase> cases = {
      {"one, to its sorted place", {{"Bush", "Woods"}}, {"Rocks", "Trees", "Woods"}, {"Bush>Woods"}, true},
      {"a trade of names at once", {{"Rocks", "Trees"}, {"Trees", "Rocks"}}, {"Bush", "Rocks", "Trees"},
       {"Rocks>Trees", "Trees>Rocks"}, true},
      {"already made (the window's Ok): held, nothing moves", {{"Bush", "Bush"}}, {"Bush", "Rocks", "Trees"},
       {"Bush>Bush"}, false},
      {"a name another keeps", {{"Bush", "Rocks"}}, {"Bush", "Rocks", "Trees"}, {}, false},
      // Bush cannot take Rocks, so Rocks keeps its name and Trees cannot take it either.
      {"held up in a chain", {{"Bush", "Rocks"}, {"Trees", "Bush"}}, {"Bush", "Rocks", "Trees"}, {}, false},
      {"a template under neither name", {{"Bush", "Moss"}}, {"Bush", "Rocks", "Trees"}, {}, false},
  };
  for (const TCase& c : cases) {
    TUserDataTemplateList list;
    for (const char* name : {"Bush", "Rocks", "Trees"}) list.AddSorted(MakeTemplate(name));
    std::vector<TTemplateRename> renames;
    for (const auto& [from, to] : c.Renames) {
      const TUserDataTemplate* t = list.FindByName(TSimpleString(from));
      // "neither name": the template is reached by key but holds another name now.
      const bool other = std::string(to) == "Moss";
      renames.push_back({TSimpleString(other ? "Fern" : from), TSimpleString(to), t->Key});
    }
    std::vector<std::string> holding;
    for (const TTemplateRename& r : list.Rename(renames)) holding.push_back(r.From.str() + ">" + r.To.str());
    EXPECT_EQ(Names(list), c.After) << c.Name;
    EXPECT_EQ(holding, c.Holding) << c.Name;
    EXPECT_EQ(list.Changed, c.Changed) << c.Name;
  }

  // A template gone (deleted since) is reached by no key: nothing moves.
  TUserDataTemplateList list;
  list.AddUnique(MakeTemplate("A"));
  const uint64_t gone = list[0]->Key;
  list.DeleteAll();
  list.AddUnique(MakeTemplate("A"));
  EXPECT_TRUE(list.Rename({{TSimpleString("A"), TSimpleString("B"), gone}}).empty());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A"}));
  // A copy is the same template; one assigned from it stays its own.
  TUserDataTemplate copy(*list[0]);
  TUserDataTemplate other;
  other = *list[0];
  EXPECT_EQ(copy.Key, list[0]->Key);
  EXPECT_NE(other.Key, list[0]->Key);
}
