#include "foundation/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdio>

TSafeFileWriter::TSafeFileWriter(std::string targetPath) : FTargetPath(std::move(targetPath)) {
  static std::atomic<unsigned> counter{0};
  FTempPath = FTargetPath + ".~lw" + std::to_string(static_cast<long>(getpid())) + "_" +
              std::to_string(counter.fetch_add(1));
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!FCommitted) std::remove(FTempPath.c_str());
}

bool TSafeFileWriter::Commit() {
  if (FCommitted) return true;
  // The new bytes reach the disk before the name moves over the old file, so a crash right
  // after the rename cannot leave an empty file where the previous one was.
  int fd = ::open(FTempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) return false;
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
