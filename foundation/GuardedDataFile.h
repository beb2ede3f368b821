#pragma once
// The one rule that every data file of the program's repository folder follows ("presetTextures.kpt",
// "autoTerrainSettings.ats", "textureSettings.tsf", "paintSettings.kbs", templates), so that nothing
// a user saved disappears without a message:
//
// - Reading takes the user's file when there is one, otherwise the copy the program ships (its
//   defaults). A file that is there but cannot be read (damaged, cut short, from a newer program,
//   not a file at all) is set aside as "<name>.damaged-<yyyymmdd>" ("-2", "-3", ... when that is
//   taken), a name no later write touches, and the defaults are read instead.
// - Writing goes to a temporary file beside the file, which takes the file's place only once it
//   was written whole; the previous file becomes the backup (".old", when there is one) in the
//   same step. A failed write leaves the previous file and its backup as they were.
// Each problem comes back as one line naming the file, for the caller to show once (at start-up
// for the files read then).
//
// Usage:
//   TGuardedDataFile file(folder + "presetTextures.kpt", ShippedDefaultsPath("presetTextures.kpt"),
//                         folder + "presetTextures.old");
//   file.Load([&](const std::string& p) { return ReadInto(fresh, p); });   // fresh copy, swap on true
//   ...
//   if (!file.Save([&](const std::string& p) { return list.SaveToFile(p); })) Show(file.Problem());
#include <functional>
#include <string>

enum class TDataFileState {
  Loaded,          // the user's file was read
  LoadedDefaults,  // there was no user's file; the defaults were read
  NoFile,          // neither file is there (or the defaults failed too): start empty
  SetAside,        // the user's file was damaged and set aside; the defaults (if any) were read
  Damaged,         // the user's file was damaged and could not be moved: it stays, and no save
                   // replaces it while it is there
};

class TGuardedDataFile {
public:
  // Reads or writes the whole file at the path given; true when all of it went well. A reader that
  // fails (or throws) must leave the caller's data as it was: read into a fresh object and swap it
  // in on success. A writer gets a temporary path beside the file.
  using TFileAction = std::function<bool(const std::string& path)>;

  // defaultsPath and backupPath may be empty: nothing shipped, no backup kept.
  explicit TGuardedDataFile(std::string path = {}, std::string defaultsPath = {}, std::string backupPath = {});

  TDataFileState Load(const TFileAction& read);
  // False when the file could not be written (or a damaged file that could not be set aside is
  // still in its place); Problem() then says so.
  bool Save(const TFileAction& write);

  const std::string& Path() const { return FPath; }
  // The line about the last Load or Save; empty when there was nothing to say.
  const std::string& Problem() const { return FProblem; }
  // Why the last Save failed, in the system's words where it has them ("Read-only file system");
  // empty after a Save that went well.
  const std::string& Reason() const { return FReason; }
  // Where the last Load put a damaged file; empty when it set nothing aside.
  const std::string& SetAsideAs() const { return FSetAsideAs; }

private:
  std::string FPath, FDefaultsPath, FBackupPath;
  std::string FProblem, FReason, FSetAsideAs;
  bool FKeepDamaged = false;  // a damaged file could not be set aside: never write over it
};

// "<path>.damaged-<yyyymmdd>" for today's local date, with "-2", "-3", ... when that is taken.
std::string DamagedFileName(const std::string& path);

// Where the program's own copy of a data file is installed: the "defaults" folder beside the
// program. The build makes these files; a user's file of the same name always comes first.
std::string ShippedDefaultsPath(const std::string& name);
