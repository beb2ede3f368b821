#include "foundation/SafeFile.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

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
  if (std::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) return false;
  FCommitted = true;
  return true;
}
