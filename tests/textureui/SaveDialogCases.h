#pragma once
// A texture window's save behind the save dialog, against each way the dialog's answer can be
// wrong: the file is written where the dialog says, or the refusal (or the failed write) is said
// and the dialog asked again holding the answer; nothing is written anywhere else, the current
// folder included.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "support/TestSupport.h"

namespace savecases {

inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

// save clicks the window's button; extension (".bmp") is what it writes; check looks into the
// file written.
inline void ExpectWrittenWhereTheDialogSaysOrAskedAgain(TScriptedDialogs& dialogs, const std::string& extension,
                                                        const std::function<void()>& save,
                                                        const std::function<void(const std::string&)>& check) {
  namespace fs = std::filesystem;
  TTempDir dir;
  const std::string out = dir.File("out"), readOnly = dir.File("read-only");
  fs::create_directory(out);
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  // A bare name would land in the current folder: it is the test's, to see that nothing does.
  TScopedCurrentFolder here(dir.Path());
  TFilePermissionsHold hold;
  struct TCase {
    const char* What;
    std::string Answer;
    std::string Said;  // part of what is said; empty when the file is written
  };
  const std::vector<TCase> cases = {
      {"bare name", "bare", "no folder is given"},
      {"missing folder", dir.File("missing/m" + extension), "the folder " + dir.File("missing") + " does not exist"},
      {"name with /", out + "/a/b" + extension, "the folder " + out + "/a does not exist"},
      {"name with \\", out + "/a\\b" + extension, "The name cannot hold \"\\\""},
      {"wrong extension", out + "/x.png", "this window saves " + extension + " files only"},
      {"read-only folder", readOnly + "/r" + extension, readOnly + "/r" + extension + ": " + std::strerror(EACCES)},
      {"written", out + "/w", ""},
      // The dialog asked about a name it was given whole; a name given an extension is asked here.
      {"existing file, No", out + "/w", "already exists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto before = FilesUnder(dir.Path());
    dialogs.Messages.clear();
    dialogs.FileRequests.clear();
    dialogs.FileAnswers = {c.Answer};  // the second question is cancelled
    dialogs.MessageAnswers = {TModalResult::No};
    save();
    const auto after = FilesUnder(dir.Path());
    std::string said;
    for (const TMessageRequest& m : dialogs.Messages) said += m.Text + "\n";
    if (c.Said.empty()) {
      EXPECT_EQ(dialogs.FileRequests.size(), 1u) << said;
      EXPECT_TRUE(said.empty()) << said;
      ASSERT_EQ(after.size(), before.size() + 1) << said;
      ASSERT_TRUE(after.count(out + "/w" + extension)) << "not written where the dialog says";
      check(out + "/w" + extension);
      continue;
    }
    ASSERT_EQ(dialogs.FileRequests.size(), 2u) << "the dialog was not asked again: " << said;
    EXPECT_EQ(dialogs.FileRequests[1].FileName, c.Answer) << "the dialog does not hold the answer";
    EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    EXPECT_TRUE(after == before) << "a refused answer wrote or changed files";
  }
  fs::permissions(readOnly, fs::perms::owner_all);
}

}  // namespace savecases
