#include "platform/RepositoryDataFile.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "foundation/GuardedDataFile.h"
#include "foundation/Paths.h"
#include "platform/Dialogs.h"

namespace fs = std::filesystem;

namespace {

// A reader that throws counts as one that failed.
bool TryRead(const TRepositoryDataFile::TReader& read, const std::string& path) {
  try {
    return read(path);
  } catch (...) {
    return false;
  }
}

bool IsThere(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".~save" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(counter.fetch_add(1));
}

// The previous file becomes the backup in one step (a second name for the same bytes, moved over
// the old backup), so at no moment is there neither a backup nor a file.
bool KeepAsBackup(const std::string& file, const std::string& backup) {
  const std::string temp = TempNameBeside(backup);
  if (::link(file.c_str(), temp.c_str()) != 0) {
    std::error_code error;
    if (!fs::copy_file(file, temp, fs::copy_options::overwrite_existing, error)) {
      fs::remove(temp, error);
      return false;
    }
  }
  if (std::rename(temp.c_str(), backup.c_str()) != 0) {
    std::error_code error;
    fs::remove(temp, error);
    return false;
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace


TRepositoryDataFile::TRepositoryDataFile(std::string path, std::string defaultsPath, std::string backupPath)
    : FPath(std::move(path)), FDefaultsPath(std::move(defaultsPath)), FBackupPath(std::move(backupPath)) {}

TDataFileState TRepositoryDataFile::Load(const TReader& read) {
  FProblem.clear();
  FSetAsideAs.clear();
  TDataFileState state = TDataFileState::NoFile;
  if (IsThere(FPath)) {
    if (TryRead(read, FPath)) return TDataFileState::Loaded;
    const std::string aside = DamagedFileName(FPath);
    if (std::rename(FPath.c_str(), aside.c_str()) == 0) {
      FSetAsideAs = aside;
      FKeepDamaged = false;
      state = TDataFileState::SetAside;
      FProblem = "The file " + Quoted(FPath) + " is damaged or unreadable. It was set aside as " +
                 Quoted(BaseName(aside)) + " in the same folder, and the program goes on from the defaults.";
    } else {
      FKeepDamaged = true;
      state = TDataFileState::Damaged;
      FProblem = "The file " + Quoted(FPath) +
                 " is damaged or unreadable and could not be set aside. It is left as it is and will not be "
                 "overwritten; the program goes on from the defaults.";
    }
  }
  if (!FDefaultsPath.empty() && IsThere(FDefaultsPath)) {
    if (TryRead(read, FDefaultsPath)) return state == TDataFileState::NoFile ? TDataFileState::LoadedDefaults : state;
    if (state == TDataFileState::NoFile)
      FProblem = "The program's default file " + Quoted(FDefaultsPath) + " could not be read; it starts without it.";
  }
  return state;
}

bool TRepositoryDataFile::Save(const TWriter& write) {
  FProblem.clear();
  const std::string kept = " The previous file is kept as it was.";
  if (FKeepDamaged && IsThere(FPath)) {
    FProblem = "Could not save " + Quoted(FPath) + ": the damaged file there is not overwritten. Move it away to save.";
    return false;
  }
  const std::string temp = TempNameBeside(FPath);
  std::error_code error;
  const bool written = write(temp) && fs::is_regular_file(temp, error);
  if (!written) {
    fs::remove(temp, error);
    FProblem = "Could not save " + Quoted(FPath) + ": the folder " + Quoted(FolderOf(FPath)) +
               " cannot be written to or the disk is full." + kept;
    return false;
  }
  if (!FBackupPath.empty() && IsThere(FPath) && !KeepAsBackup(FPath, FBackupPath)) {
    fs::remove(temp, error);
    FProblem = "Could not save " + Quoted(FPath) + ": the backup " + Quoted(FBackupPath) + " could not be made." + kept;
    return false;
  }
  if (std::rename(temp.c_str(), FPath.c_str()) != 0) {
    fs::remove(temp, error);
    FProblem = "Could not save " + Quoted(FPath) + ": it could not replace the previous file." + kept;
    return false;
  }
  FKeepDamaged = false;
  return true;
}

void ReportDataFileProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& line : problems) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += line;
  }
  if (!text.empty()) MessageDlg(text, TMsgDlgType::Warning, mbOK, "Data Files");
}

std::string ShippedDefaultsPath(const std::string& name) { return JoinPath(JoinPath(ProgramFolder(), "defaults"), name); }
