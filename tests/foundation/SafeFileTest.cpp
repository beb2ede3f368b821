// The files of one export written together, stepped file by file: a full run reports every step
// up to its end, and a stop at any step leaves the folder exactly as it was (an older file kept, no
// new file, no temporary left).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "support/TestSupport.h"

namespace {

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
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
