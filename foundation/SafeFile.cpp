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

namespace {

// The steps of Finish after those of the writing, in one count of both.
class TStepsAfter : public TProgress {
public:
  TStepsAfter(TProgress& whole, int64_t before) : FWhole(whole), FBefore(before) {}
  bool Step(int64_t count, int64_t maximum) override { return FWhole.Step(FBefore + count, FBefore + maximum); }

private:
  TProgress& FWhole;
  int64_t FBefore;
};

}  // namespace

TFilesTogether::TFilesTogether() = default;
TFilesTogether::~TFilesTogether() = default;

bool TFilesTogether::Write(const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
  // A folder of that name would refuse only the rename, once files before it were put in place.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    FFailed.push_back(path);
    return false;
  }
  FTemps.emplace_back(path, std::make_unique<TSafeFileWriter>(path));
  if (write(FTemps.back().second->TempPath())) return true;
  FFailed.push_back(path);
  return false;
}

bool TFilesTogether::Write(const TFileBytes& file) {
  return Write(file.Path, [&file](const std::string& temporary) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = file.Bytes.empty() || std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), f) == file.Bytes.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
  });
}

TFilesSaved TFilesTogether::Finish(TProgress* progress) {
  TFilesSaved saved;
  saved.Failed = FFailed;
  if (!saved.Failed.empty()) return saved;
  const int64_t count = int64_t(FTemps.size());
  auto step = [&](int64_t done) {
    saved.Stopped = progress && !progress->Step(done, count);
    return !saved.Stopped;
  };
  for (int64_t i = 0; i < count; ++i) {
    TSafeFileWriter& temp = *FTemps[size_t(i)].second;
    // A large file's flush keeps the steps coming.
    const bool synced = progress ? temp.Sync([&] { return step(i); }) : temp.Sync();
    if (saved.Stopped) return saved;
    if (!synced) saved.Failed.push_back(FTemps[size_t(i)].first);
    if (!step(i + 1)) return saved;
  }
  if (!saved.Failed.empty()) return saved;
  for (const auto& [path, temp] : FTemps)
    if (!temp->Commit()) saved.Failed.push_back(path);
  return saved;
}

TFilesSaved SaveFilesTogether(const std::vector<TFileBytes>& files, TProgress* progress) {
  // Writing and bringing to the disk are the long part, a step a file each; it may stop there,
  // before any file is put in place.
  const int64_t count = int64_t(files.size());
  TFilesTogether together;
  for (int64_t i = 0; i < count; ++i) {
    together.Write(files[size_t(i)]);
    if (progress && !progress->Step(i + 1, 2 * count)) {
      TFilesSaved stopped;
      stopped.Stopped = true;
      return stopped;
    }
  }
  if (!progress) return together.Finish();
  TStepsAfter afterWriting(*progress, count);
  return together.Finish(&afterWriting);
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
