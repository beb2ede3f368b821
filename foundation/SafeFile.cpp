#include "foundation/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>

#include "foundation/Progress.h"

std::string NameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string name =
      ".~lw" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(counter.fetch_add(1));
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? name : (folder / name).string();
}

TSafeFileWriter::TSafeFileWriter(std::string targetPath)
    : FTargetPath(std::move(targetPath)), FTempPath(NameBeside(FTargetPath)) {}

TSafeFileWriter::~TSafeFileWriter() {
  // The errno of the write that failed is the reason its caller gives; removing what it left
  // (or finding nothing to remove) must not replace it.
  const int error = errno;
  if (!FCommitted) std::remove(FTempPath.c_str());
  errno = error;
}

bool TSafeFileWriter::Sync(const std::function<bool()>& waiting) {
  if (FSynced) return true;
  int fd = ::open(FTempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FError = errno;
    return false;
  }
  errno = 0;
  FSynced = waiting ? FlushAside(fd, waiting) : ::fsync(fd) == 0;
  if (!FSynced) FError = errno;
  ::close(fd);
  return FSynced;
}

bool TSafeFileWriter::Commit() {
  if (FCommitted) return true;
  // The new bytes reach the disk before the name moves over the old file, so a crash right
  // after the rename cannot leave an empty file where the previous one was.
  if (!Sync()) return false;
  if (std::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) {
    FError = errno;
    return false;
  }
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
    FFailed.Failed.push_back(path);
    FFailed.Errors.push_back(EISDIR);
    return false;
  }
  FTemps.emplace_back(path, std::make_unique<TSafeFileWriter>(path));
  // What the writer's own calls leave in errno is their reason (a stale value would mislead).
  errno = 0;
  if (write(FTemps.back().second->TempPath())) return true;
  FFailed.Failed.push_back(path);
  FFailed.Errors.push_back(errno);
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
  // Every temporary goes when this returns, whatever happened.
  struct TDropTemps {
    decltype(FTemps)& Temps;
    ~TDropTemps() { Temps.clear(); }
  } drop{FTemps};
  TFilesSaved saved = FFailed;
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
    if (!synced) {
      saved.Failed.push_back(FTemps[size_t(i)].first);
      saved.Errors.push_back(temp.Error());
    }
    if (!step(i + 1)) return saved;
  }
  if (!saved.Failed.empty()) return saved;
  // The files already there stay under a second name until every new one is in place: any one
  // refused (a file of another user in a shared folder) takes back those put before it.
  std::vector<std::string> paths;
  for (const auto& each : FTemps) paths.push_back(each.first);
  TFilesKeptAside kept(paths);
  if (!kept.NotKept().Path.empty()) {
    saved.Failed.push_back(kept.NotKept().Path);
    saved.Errors.push_back(kept.NotKept().Error);
    return saved;
  }
  std::vector<std::string> placed;
  for (const auto& [path, temp] : FTemps) {
    if (!temp->Commit()) {
      saved.Failed.push_back(path);
      saved.Errors.push_back(temp->Error());
      kept.PutBack(placed);
      return saved;
    }
    placed.push_back(path);
  }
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
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const std::string aside = NameBeside(path);
    // A file system without links, or a file the link is refused for, gets a copy.
    std::filesystem::create_hard_link(path, aside, ec);
    if (ec) std::filesystem::copy_file(path, aside, ec);
    if (!ec) {
      FKept.emplace_back(path, aside);
    } else if (FNotKept.Path.empty()) {
      FNotKept = {path, ec.value()};
      std::filesystem::remove(aside, ec);  // a copy cut short
    }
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
