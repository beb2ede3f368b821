// The recent-file list: entries are absolute paths, so that they open their files from any folder,
// and a file is listed once however it was named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/MRUList.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(MRUList, EntriesAreAbsoluteAndEachFileIsListedOnce) {
  TTempDir dir;
  fs::create_directories(dir.Path() / "maps" / "old");
  for (const char* name : {"p1.kpj", "P1.kpj", "maps/p2.kpj"}) WriteFileBytes(dir.File(name), {1});
  fs::create_symlink(dir.Path() / "maps", dir.Path() / "linked");
  const TRestoreAtEnd folder([old = fs::current_path()] { fs::current_path(old); });
  fs::current_path(dir.Path());

  struct TCase {
    const char* What;
    std::vector<std::string> Added;    // in this order
    std::vector<std::string> Listed;   // under the folder, most recent first
  };
  const TCase cases[] = {
      {"a name relative to the working folder", {"p1.kpj"}, {"p1.kpj"}},
      {"names in a sub-folder", {"maps/p2.kpj", "p1.kpj"}, {"p1.kpj", "maps/p2.kpj"}},
      {"the same file named three ways", {"p1.kpj", "./p1.kpj", dir.File("maps/old/../../p1.kpj")}, {"p1.kpj"}},
      {"the same file through a linked folder", {"maps/p2.kpj", "linked/p2.kpj"}, {"linked/p2.kpj"}},
      {"a file opened again moves to the front", {"p1.kpj", "maps/p2.kpj", "p1.kpj"}, {"p1.kpj", "maps/p2.kpj"}},
      {"names differing in case are two files", {"p1.kpj", "P1.kpj"}, {"P1.kpj", "p1.kpj"}},
      {"an empty name is no file", {"p1.kpj", ""}, {"p1.kpj"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMRUList list(5);
    for (const std::string& name : c.Added) list.Add(name);
    ASSERT_EQ(list.Count(), int32_t(c.Listed.size()));
    for (size_t i = 0; i < c.Listed.size(); ++i) EXPECT_EQ(list.GetItem(int32_t(i)), dir.File(c.Listed[i]));
  }

  // An entry made in one folder still names its file after the working folder changed.
  TMRUList list(5);
  list.Add("p1.kpj");
  fs::current_path(dir.Path() / "maps");
  list.Add("p2.kpj");
  EXPECT_EQ(list.GetItem(1), dir.File("p1.kpj"));
  EXPECT_TRUE(fs::is_regular_file(list.GetItem(1)));
  EXPECT_EQ(list.GetItem(0), dir.File("maps/p2.kpj"));
}
