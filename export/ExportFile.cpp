#include "export/ExportFile.h"


#include <algorithm>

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
      if (FWritten - FWriteBack.Started() >= kSyncBytes) SyncWritten();
      if (FStep && !FStep(FWritten)) FFailed = FStopped = true;
    }
  }
}

void TExportFileStream::SyncWritten() {
  if (std::fflush(FFile.get()) != 0) {
    FFailed = true;
    return;
  }
  FWriteBack.Advance(::fileno(FFile.get()), FWritten);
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
    FFailed = !FlushAside(::fileno(FFile.get()), [this] {
      if (!FStopped && !FStep(FWritten)) FStopped = true;
      return !FStopped;
    });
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
