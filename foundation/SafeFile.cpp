#include "foundation/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <cstdio>
#include <filesystem>

#include "foundation/Progress.h"

TSafeFileWriter::TSafeFileWriter(std::string targetPath) : FTargetPath(std::move(targetPath)) {
  static std::atomic<unsigned> counter{0};
  FTempPath = FTargetPath + ".~lw" + std::to_string(static_cast<long>(getpid())) + "_" +
              std::to_string(counter.fetch_add(1));
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!FCommitted) std::remove(FTempPath.c_str());
}

bool TSafeFileWriter::Sync(const std::function<bool()>& waiting) {
  if (FSynced) return true;
  int fd = ::open(FTempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  FSynced = waiting ? FlushAside(fd, waiting) : ::fsync(fd) == 0;
  ::close(fd);
  return FSynced;
}

bool TSafeFileWriter::Commit() {
  if (FCommitted) return true;
  // The new bytes reach the disk before the name moves over the old file, so a crash right
  // after the rename cannot leave an empty file where the previous one was.
  if (!Sync()) return false;
  if (std::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) return false;
  FCommitted = true;
  return true;
}

void TWriteBack::Advance(int fd, int64_t written) {
  ::sync_file_range(fd, FStarted, written - FStarted, SYNC_FILE_RANGE_WRITE);
  if (FStarted > FWaited)
    ::sync_file_range(fd, FWaited, FStarted - FWaited,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  FWaited = FStarted;
  FStarted = written;
}

bool FlushAside(int fd, const std::function<bool()>& waiting) {
  auto flushed = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0; });
  bool stopped = false;
  while (flushed.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    if (!stopped && !waiting()) stopped = true;
  return flushed.get() && !stopped;
}

TFilesSaved SaveFilesTogether(const std::vector<TFileBytes>& files, TProgress* progress) {
  TFilesSaved saved;
  std::vector<std::unique_ptr<TSafeFileWriter>> temps;
  // Writing and bringing to the disk are the long part, a step a file each; it may stop there,
  // before any file is put in place.
  const int64_t steps = 2 * int64_t(files.size());
  auto step = [&](int64_t done) {
    saved.Stopped = progress && !progress->Step(done, steps);
    return !saved.Stopped;
  };
  for (const TFileBytes& file : files) {
    // A folder of that name would refuse only the rename, once files before it were put in place.
    std::error_code ec;
    if (std::filesystem::is_directory(file.Path, ec)) {
      saved.Failed.push_back(file.Path);
      continue;
    }
    temps.push_back(std::make_unique<TSafeFileWriter>(file.Path));
    std::FILE* f = std::fopen(temps.back()->TempPath(), "wb");
    bool ok = f != nullptr;
    if (f) {
      ok = file.Bytes.empty() || std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), f) == file.Bytes.size();
      ok = std::fflush(f) == 0 && ok;
      ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) saved.Failed.push_back(file.Path);
    if (!step(int64_t(temps.size()))) return saved;
  }
  // The temporaries go with their writers unless all were written and put in place.
  if (!saved.Failed.empty()) return saved;
  for (size_t i = 0; i < files.size(); ++i) {
    const int64_t done = int64_t(files.size() + i);
    // A large file's flush keeps the steps coming.
    const bool synced = progress ? temps[i]->Sync([&] { return step(done); }) : temps[i]->Sync();
    if (saved.Stopped) return saved;
    if (!synced) saved.Failed.push_back(files[i].Path);
    if (!step(done + 1)) return saved;
  }
  if (!saved.Failed.empty()) return saved;
  for (size_t i = 0; i < files.size(); ++i)
    if (!temps[i]->Commit()) saved.Failed.push_back(files[i].Path);
  return saved;
}

TFilesKeptAside::TFilesKeptAside(const std::vector<std::string>& paths) {
  static std::atomic<unsigned> counter{0};
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const std::string aside = path + ".~lwkept" + std::to_string(static_cast<long>(getpid())) + "_" +
                              std::to_string(counter.fetch_add(1));
    // A file system without links gets a copy.
    std::filesystem::create_hard_link(path, aside, ec);
    if (ec) std::filesystem::copy_file(path, aside, ec);
    if (!ec) FKept.emplace_back(path, aside);
  }
}

TFilesKeptAside::~TFilesKeptAside() {
  for (const auto& [path, aside] : FKept) std::remove(aside.c_str());
}

void TFilesKeptAside::PutBack(const std::vector<std::string>& made) {
  std::error_code ignored;
  for (const std::string& file : made) std::filesystem::remove(file, ignored);
  // A file never replaced is still the kept one: the rename then does nothing, and the second
  // name goes with this.
  for (const auto& [path, aside] : FKept) std::rename(aside.c_str(), path.c_str());
}
