#include "foundation/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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
