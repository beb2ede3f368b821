#include "export/ExportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>

TExportFileStream::TExportFileStream(const std::string& path, TStep step)
    : FSafe(path), FFile(std::fopen(FSafe.TempPath(), "wb")), FStep(std::move(step)) {
  FFailed = !FFile;
}

int32_t TExportFileStream::Write(const void* block, int32_t n) {
  WriteData(block, n);
  return FFailed ? 0 : n;
}

void TExportFileStream::WriteData(const void* block, int32_t n) {
  if (n > 0) Put(static_cast<const char*>(block), size_t(n));
}

void TExportFileStream::WriteChar(uint8_t byte) { Put(reinterpret_cast<const char*>(&byte), 1); }

void TExportFileStream::Append(std::string_view text) { Put(text.data(), text.size()); }

void TExportFileStream::Put(const char* data, size_t n) {
  while (n > 0 && !FFailed) {
    // Up to the end of the current slice, so that the step comes every slice however the bytes
    // arrive (many small pieces or one large block).
    const size_t part = std::min(n, size_t(FSliceStart + kSliceBytes - FWritten));
    if (std::fwrite(data, 1, part, FFile.get()) != part) {
      FFailed = true;
      return;
    }
    data += part;
    n -= part;
    FWritten += int64_t(part);
    if (FWritten - FSliceStart >= kSliceBytes) {
      FSliceStart = FWritten;
      if (FWritten - FSynced >= kSyncBytes) SyncWritten();
      if (FStep && !FStep(FWritten)) FFailed = FStopped = true;
    }
  }
}

void TExportFileStream::SyncWritten() {
  if (std::fflush(FFile.get()) != 0) {
    FFailed = true;
    return;
  }
  // The new bytes start for the disk at once; the wait is for those started a round earlier,
  // which are mostly there by now. Only a head start for the final flush, which still checks
  // everything, so a failure here is left to it.
  const int fd = ::fileno(FFile.get());
  ::sync_file_range(fd, FSynced, FWritten - FSynced, SYNC_FILE_RANGE_WRITE);
  if (FSynced > FWaited)
    ::sync_file_range(fd, FWaited, FSynced - FWaited,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  FWaited = FSynced;
  FSynced = FWritten;
}

bool TExportFileStream::Commit() {
  if (FFailed || !FFile) return false;
  if (std::fflush(FFile.get()) != 0) {
    FFailed = true;
    return false;
  }
  if (FStep && FWritten >= kSliceBytes) {
    // The final flush of a large file can take a while on a busy disk: it runs aside while the
    // steps go on, and the flush that puts the file in place then finds nothing left to do.
    const int fd = ::fileno(FFile.get());
    auto flushed = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0; });
    while (flushed.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (!FStopped && !FStep(FWritten)) FStopped = true;
    FFailed = !flushed.get() || FStopped;
    if (FFailed) return false;
  }
  const bool ok = !std::ferror(FFile.get()) && std::fclose(FFile.release()) == 0;
  FFailed = !ok;
  return ok && FSafe.Commit();
}

bool WriteExportFile(const std::string& path, const std::string& bytes) {
  TExportFileStream stream(path);
  stream.Append(bytes);
  return stream.Commit();
}
