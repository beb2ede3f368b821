#include "foundation/GuardedDataFile.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// A name beside the file that nothing else uses: the process and a counter.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".~writing" + std::to_string(long(getpid())) + "_" + std::to_string(counter.fetch_add(1));
}

}  // namespace

std::string DamagedFileName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[40];  // room for any three int fields, so the date is never cut short
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const std::string stem = path + ".damaged-" + date;
  std::error_code error;
  std::string name = stem;
  for (int n = 2; fs::exists(fs::symlink_status(name, error)); ++n) name = stem + "-" + std::to_string(n);
  return name;
}

TGuardedDataFile::TGuardedDataFile(std::string path, std::string defaultsPath, std::string backupPath)
    : FPath(std::move(path)), FDefaultsPath(std::move(defaultsPath)), FBackupPath(std::move(backupPath)) {}

bool TGuardedDataFile::Load(const TFileAction& read) {
  FProblem.clear();
  FSetAsideAs.clear();
  FKeepDamaged = false;
  std::error_code error;
  if (fs::exists(fs::symlink_status(FPath, error))) {
    if (read(FPath)) return true;
    const std::string aside = DamagedFileName(FPath);
    if (std::rename(FPath.c_str(), aside.c_str()) == 0) {
      FSetAsideAs = aside;
      FProblem = "The file " + Quoted(FPath) + " is damaged or cannot be read. It was set aside as " +
                 Quoted(fs::path(aside).filename().string()) + " in the same folder, and the program goes on " +
                 "without it.";
    } else {
      // It stays where it is, and no save may replace it.
      FKeepDamaged = true;
      FProblem = "The file " + Quoted(FPath) + " is damaged or cannot be read, and it could not be set aside. It "
                 "is left as it is and will not be written over; the program goes on without it.";
    }
  }
  if (FDefaultsPath.empty() || !fs::exists(fs::symlink_status(FDefaultsPath, error))) return false;
  if (read(FDefaultsPath)) return true;
  if (FProblem.empty()) FProblem = "The program's own file " + Quoted(FDefaultsPath) + " cannot be read; it starts without it.";
  return false;
}

bool TGuardedDataFile::Save(const TFileAction& write) {
  FProblem.clear();
  const std::string kept = " The previous file is kept as it was.";
  if (FKeepDamaged) {
    FProblem = "Could not save " + Quoted(FPath) + ": the damaged file there is not written over. Move it away to save.";
    return false;
  }
  std::error_code error;
  const std::string temporary = TemporaryBeside(FPath);
  if (!write(temporary) || !fs::is_regular_file(temporary, error)) {
    fs::remove(temporary, error);
    FProblem = "Could not save " + Quoted(FPath) + ": the folder " + Quoted(FolderOf(FPath)) +
               " cannot be written to, or the disk is full." + kept;
    return false;
  }
  // The previous file becomes the backup through a second name for the same bytes, moved over the
  // old backup: at no moment is there neither a file nor a backup.
  if (!FBackupPath.empty() && fs::is_regular_file(FPath, error)) {
    const std::string link = TemporaryBeside(FBackupPath);
    bool made = ::link(FPath.c_str(), link.c_str()) == 0 || fs::copy_file(FPath, link, error);
    if (made && std::rename(link.c_str(), FBackupPath.c_str()) != 0) made = false;
    if (!made) {
      fs::remove(link, error);
      fs::remove(temporary, error);
      FProblem = "Could not save " + Quoted(FPath) + ": its backup " + Quoted(FBackupPath) + " could not be made." + kept;
      return false;
    }
  }
  if (std::rename(temporary.c_str(), FPath.c_str()) != 0) {
    fs::remove(temporary, error);
    FProblem = "Could not save " + Quoted(FPath) + ": it could not take the place of the previous file." + kept;
    return false;
  }
  return true;
}
