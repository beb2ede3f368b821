#include "foundation/GuardedDataFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool IsThere(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// A reader that throws counts as one that failed.
bool TryRead(const TGuardedDataFile::TFileAction& read, const std::string& path) {
  try {
    return read(path);
  } catch (...) {
    return false;
  }
}

// A name beside the file that nothing else uses: the process and a counter.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".~writing" + std::to_string(long(getpid())) + "_" + std::to_string(counter.fetch_add(1));
}

// The previous file becomes the backup through a second name for the same bytes, moved over the
// old backup: at no moment is there neither a file nor a backup.
bool KeepAsBackup(const std::string& file, const std::string& backup) {
  std::error_code error;
  const std::string link = TemporaryBeside(backup);
  bool made = ::link(file.c_str(), link.c_str()) == 0 || fs::copy_file(file, link, error);
  if (made && std::rename(link.c_str(), backup.c_str()) != 0) made = false;
  if (!made) fs::remove(link, error);
  return made;
}

}  // namespace

std::string DamagedFileName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[40];  // room for any three int fields, so the date is never cut short
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const std::string stem = path + ".damaged-" + date;
  std::string name = stem;
  for (int n = 2; IsThere(name); ++n) name = stem + "-" + std::to_string(n);
  return name;
}

std::string ShippedDefaultsPath(const std::string& name) { return JoinPath(JoinPath(ProgramFolder(), "defaults"), name); }

TGuardedDataFile::TGuardedDataFile(std::string path, std::string defaultsPath, std::string backupPath)
    : FPath(std::move(path)), FDefaultsPath(std::move(defaultsPath)), FBackupPath(std::move(backupPath)) {}

TDataFileState TGuardedDataFile::Load(const TFileAction& read) {
  FProblem.clear();
  FSetAsideAs.clear();
  FKeepDamaged = false;
  TDataFileState state = TDataFileState::NoFile;
  if (IsThere(FPath)) {
    if (TryRead(read, FPath)) return TDataFileState::Loaded;
    const std::string aside = DamagedFileName(FPath);
    if (std::rename(FPath.c_str(), aside.c_str()) == 0) {
      FSetAsideAs = aside;
      state = TDataFileState::SetAside;
      FProblem = "The file " + Quoted(FPath) + " is damaged or unreadable. It was set aside as " +
                 Quoted(BaseName(aside)) + " in the same folder, and the program goes on from the defaults.";
    } else {
      // It stays where it is, and no save may replace it.
      FKeepDamaged = true;
      state = TDataFileState::Damaged;
      FProblem = "The file " + Quoted(FPath) +
                 " is damaged or unreadable and could not be set aside. It is left as it is and will not be "
                 "overwritten; the program goes on from the defaults.";
    }
  }
  if (FDefaultsPath.empty() || !IsThere(FDefaultsPath)) return state;
  if (TryRead(read, FDefaultsPath)) return state == TDataFileState::NoFile ? TDataFileState::LoadedDefaults : state;
  if (FProblem.empty()) FProblem = "The program's default file " + Quoted(FDefaultsPath) + " could not be read; it starts without it.";
  return state;
}

bool TGuardedDataFile::Save(const TFileAction& write) {
  FProblem.clear();
  FReason.clear();
  const auto fail = [this](std::string reason, const std::string& more) {
    FReason = std::move(reason);
    FProblem = "Could not save " + Quoted(FPath) + ": " + FReason + "." + more;
    return false;
  };
  const std::string kept = " The previous file is kept as it was.";
  // Once the user moved the damaged file away, saving may go on.
  if (FKeepDamaged && IsThere(FPath))
    return fail("the damaged file there is not overwritten", " Move it away to save.");
  std::error_code error;
  const std::string temporary = TemporaryBeside(FPath);
  // What the writer's own failed call leaves in errno is its reason (a full disk); a stale value
  // would mislead.
  errno = 0;
  if (!write(temporary) || !fs::is_regular_file(temporary, error)) {
    const int written = errno;
    fs::remove(temporary, error);
    return fail(WhyNotWritten(FPath, written), kept);
  }
  if (!FBackupPath.empty() && fs::is_regular_file(FPath, error) && !KeepAsBackup(FPath, FBackupPath)) {
    fs::remove(temporary, error);
    return fail("the backup " + Quoted(FBackupPath) + " could not be made", kept);
  }
  if (std::rename(temporary.c_str(), FPath.c_str()) != 0) {
    const int renamed = errno;
    fs::remove(temporary, error);
    return fail("it could not replace the previous file (" + std::string(std::strerror(renamed)) + ")", kept);
  }
  FKeepDamaged = false;
  return true;
}
