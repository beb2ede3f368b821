#pragma once
// The rule a data file of the program's repository folder follows, so that nothing a user saved is
// lost without a word:
// - Reading takes the user's file when there is one, otherwise the copy the program ships (its
//   defaults). A file that is there but cannot be read (damaged, cut short, from a newer program,
//   not a file at all) is set aside as "<name>.damaged-<yyyymmdd>" ("-2", "-3", ... when that is
//   taken), a name no later write touches, and the defaults are read instead.
// - Writing goes to a temporary file beside the file, which takes the file's place only once it
//   was written whole; the previous file becomes the backup (when there is one) in the same step.
//   A failed write leaves the previous file and its backup as they were.
// Each problem comes back as one line naming the file, for the caller to show.
#include <functional>
#include <string>

class TGuardedDataFile {
public:
  // Reads or writes the whole file at the path given; true when all of it went well. A reader that
  // fails must leave the caller's data as it was.
  using TFileAction = std::function<bool(const std::string& path)>;

  // defaultsPath and backupPath may be empty: nothing shipped, no backup kept.
  explicit TGuardedDataFile(std::string path = {}, std::string defaultsPath = {}, std::string backupPath = {});

  // True when the user's file or the defaults were read.
  bool Load(const TFileAction& read);
  // False when the file could not be written (or a damaged file that could not be set aside is
  // still in its place); Problem() then says so.
  bool Save(const TFileAction& write);

  const std::string& Path() const { return FPath; }
  // The line about the last Load or Save; empty when there was nothing to say.
  const std::string& Problem() const { return FProblem; }
  // Where the last Load put a damaged file; empty when it set nothing aside.
  const std::string& SetAsideAs() const { return FSetAsideAs; }

private:
  std::string FPath, FDefaultsPath, FBackupPath;
  std::string FProblem, FSetAsideAs;
  bool FKeepDamaged = false;
};

// "<path>.damaged-<yyyymmdd>" for today's local date, with "-2", "-3", ... when that is taken.
std::string DamagedFileName(const std::string& path);
