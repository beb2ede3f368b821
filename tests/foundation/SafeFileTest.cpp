// The files of one export written together, stepped file by file: a full run reports every step
// up to its end, and a stop at any step leaves the folder exactly as it was (an older file kept, no
// new file, no temporary left).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileProbe.h"
#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "support/TestSupport.h"

namespace {

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.is_directory()) {
      files[e.path().filename().string()] = "a folder";
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Records the steps; answers false from step StopAt on (0: never).
struct TSteps : TProgress {
  int64_t StopAt = 0;
  std::vector<int64_t> Counts;
  int64_t Maximum = 0;
  bool Step(int64_t count, int64_t maximum) override {
    Counts.push_back(count);
    Maximum = maximum;
    return StopAt == 0 || count < StopAt;
  }
};

std::vector<TFileBytes> Export(const TTempDir& dir) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  return {{dir.File("a.bin"), bytes("new a")}, {dir.File("b.bin"), bytes("new b")}, {dir.File("c.bin"), bytes("")}};
}

}  // namespace

TEST(SaveFilesTogether, StepsEachFileWrittenThenFlushedAndAStopAtAnyStepChangesNothing) {
  TTempDir dir;
  std::ofstream(dir.File("a.bin")) << "old a";
  const auto before = FilesIn(dir.Path());

  // The whole run: every step in order, to twice the files.
  TSteps all;
  {
    TTempDir full;
    std::ofstream(full.File("a.bin")) << "old a";
    const TFilesSaved saved = SaveFilesTogether(Export(full), &all);
    EXPECT_TRUE(saved.AllWritten());
    // A long flush repeats its step while it waits.
    EXPECT_TRUE(std::is_sorted(all.Counts.begin(), all.Counts.end()));
    EXPECT_EQ(std::set<int64_t>(all.Counts.begin(), all.Counts.end()), (std::set<int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(all.Maximum, 6);
    EXPECT_EQ(FilesIn(full.Path()),
              (std::map<std::string, std::string>{{"a.bin", "new a"}, {"b.bin", "new b"}, {"c.bin", ""}}));
  }
  for (int64_t stopAt = 1; stopAt <= all.Maximum; ++stopAt) {
    SCOPED_TRACE(stopAt);
    TSteps steps;
    steps.StopAt = stopAt;
    const TFilesSaved saved = SaveFilesTogether(Export(dir), &steps);
    EXPECT_TRUE(saved.Stopped);
    EXPECT_TRUE(saved.Failed.empty());
    EXPECT_FALSE(saved.AllWritten());
    EXPECT_EQ(steps.Counts.back(), stopAt) << "no step after the stop";
    EXPECT_EQ(FilesIn(dir.Path()), before);
  }
}

// The files are put in place one by one, each file already there kept aside until all are in: when
// the system refuses one (here its name became a folder after it was written; a file of another
// user in a shared folder does the same), every file put in place before it is taken back, the
// files after it are not touched, no temporary or kept file is left, and the failure carries the
// system's own error for the message.
TEST(FilesTogether, ARefusalAtAnyFilePutsBackEveryFileBeforeIt) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a.bin", "old a"}, {"b.bin", ""}, {"c.bin", "old c"}, {"d.bin", ""}};
  for (size_t refused = 0; refused < names.size(); ++refused) {
    SCOPED_TRACE(refused);
    TTempDir dir;
    for (const auto& [name, old] : names)
      if (!old.empty()) std::ofstream(dir.File(name)) << old;
    TFilesTogether files;
    for (const auto& [name, old] : names) ASSERT_TRUE(files.Write({dir.File(name), {'n', 'e', 'w'}}));
    const std::string folder = dir.File(names[refused].first);
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder + "/inside");
    // The folder as it was before Write, the temporaries aside.
    auto before = FilesIn(dir.Path());
    std::erase_if(before, [](const auto& file) { return file.first.rfind(".~lw", 0) == 0; });

    const TFilesSaved saved = files.Finish();
    EXPECT_EQ(saved.Failed, std::vector<std::string>{folder});
    EXPECT_EQ(saved.Errors, std::vector<int>{EISDIR});
    EXPECT_EQ(FilesIn(dir.Path()), before);
  }
}

// A name near the file system's limit of 255 bytes is written, replacing a file of that name too:
// the temporaries and the kept files have short names of their own, and the probe that explains
// a failure finds a file can be made there.
TEST(FilesTogether, NamesNearTheLimitAreWritten) {
  TTempDir dir;
  const std::string kept = dir.File(std::string(250, 'k')), added = dir.File(std::string(255, 'a'));
  std::ofstream(kept) << "old";
  EXPECT_EQ(WhyNoFileCanBeMade(added), "");
  const TFilesSaved saved = SaveFilesTogether({{kept, {'n', 'e', 'w'}}, {added, {'a'}}});
  EXPECT_TRUE(saved.AllWritten()) << (saved.Failed.empty() ? "" : saved.Failed[0]);
  EXPECT_EQ(FilesIn(dir.Path()), (std::map<std::string, std::string>{{std::string(250, 'k'), "new"},
                                                                       {std::string(255, 'a'), "a"}}));
}
