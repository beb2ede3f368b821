#pragma once
// The one rule that every data file of the repository folder follows ("presetTextures.kpt",
// "autoTerrainSettings.ats", "textureSettings.tsf", "paintSettings.kbs", templates), so that
// nothing a user saved disappears without a message:
//
// - Reading: the user's file when there is one, otherwise the copy shipped with the program (the
//   defaults). A file that is there but cannot be read (damaged, cut short, from a newer program,
//   not a file at all) is set aside under "<name>.damaged-<yyyymmdd>" (made unique with "-2",
//   "-3", ... when that name is taken), a name no later write touches, and the program goes on
//   from the defaults. The problem comes back as one message line naming both files; the caller
//   shows it once (ReportDataFileProblems), at start-up where the file is read then.
// - Writing: the whole file goes to a temporary file in the same folder, which replaces the old
//   one only when every write succeeded. A failed write comes back as a message line and leaves
//   the previous file (and its backup) exactly as they were. Files that keep the previous version
//   as a backup (".old") get it in the same step.
//
// Usage:
//   TRepositoryDataFile file(folder + "presetTextures.kpt", defaults + "presetTextures.kpt",
//                            folder + "presetTextures.old");
//   file.Load([&](const std::string& p) { return ReadInto(fresh, p); });   // fresh copy, swap on true
//   ReportDataFileProblems({file.Problem()});
//   ...
//   if (!file.Save([&](const std::string& p) { return list.SaveToFile(p); }))
//     ReportDataFileProblems({file.Problem()});
#include <functional>
#include <string>
#include <vector>

enum class TDataFileState {
  Loaded,          // the user's file was read
  LoadedDefaults,  // there was no user's file; the defaults were read
  NoFile,          // neither file is there (or the defaults failed too): start empty
  SetAside,        // the user's file was damaged and set aside; the defaults (if any) were read
  Damaged,         // the user's file was damaged and could not be moved: it stays, and no save
                   // replaces it
};

class TRepositoryDataFile {
public:
  // Reads a file at the given path into the caller's data; true on success. On false the
  // caller's data must be as it was (read into a fresh object and swap it in on success).
  using TReader = std::function<bool(const std::string& path)>;
  // Writes the complete file at the given (temporary) path; true when every write succeeded.
  using TWriter = std::function<bool(const std::string& path)>;

  // `defaultsPath` and `backupPath` may be empty: no shipped defaults, no backup.
  explicit TRepositoryDataFile(std::string path, std::string defaultsPath = {}, std::string backupPath = {});

  TDataFileState Load(const TReader& read);
  // False when the file could not be written; Problem() then says so.
  bool Save(const TWriter& write);

  const std::string& Path() const { return FPath; }
  // The message line of the last Load or Save; empty when there was nothing to say.
  const std::string& Problem() const { return FProblem; }
  // Where the last Load put a damaged file; empty when it set nothing aside.
  const std::string& SetAsideAs() const { return FSetAsideAs; }

private:
  std::string FPath, FDefaultsPath, FBackupPath;
  std::string FProblem, FSetAsideAs;
  bool FKeepDamaged = false;  // a damaged file could not be set aside: never write over it
};


// Shows the non-empty lines in one message box titled "Data Files"; nothing when all are empty.
void ReportDataFileProblems(const std::vector<std::string>& problems);

// Where the program's own copy of a data file is installed: the "defaults" folder beside the
// program. The build makes these files; a user's file of the same name always comes first.
std::string ShippedDefaultsPath(const std::string& name);
