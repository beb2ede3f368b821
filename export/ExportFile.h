#pragma once
// Mesh files are written through a temporary file in the same folder, which replaces the target
// only after every byte was written and flushed.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/SafeFile.h"
#include "foundation/Streams.h"

// A mesh file written as it is made. Large blocks go out in slices, and the step (when given) is
// asked after each slice with the bytes written so far; every few slices the bytes written are
// sent to the disk, so that the flush before the file is put in place has little left to do. A
// file of hundreds of megabytes thus never stops the progress for long. Once the step answers
// false, or a write fails, every later write is ignored; dropped without a successful Commit,
// the stream leaves nothing behind and the target as it was.
class TExportFileStream : public TOStreamBase {
public:
  using TStep = std::function<bool(int64_t written)>;
  static constexpr int32_t kSliceBytes = 1 << 20;
  static constexpr int32_t kSyncBytes = 8 << 20;

  explicit TExportFileStream(const std::string& path, TStep step = nullptr);
  bool Fail() const override { return FFailed; }
  int32_t Write(const void* block, int32_t n) override;
  void WriteData(const void* block, int32_t n) override;
  void WriteChar(uint8_t byte) override;
  void Append(std::string_view text);
  // Flushes (a large file with steps while it waits for the disk), closes and puts the file in
  // place; false when anything failed or was stopped.
  bool Commit();

private:
  struct TClose {
    // A write that failed keeps its errno for the caller's message.
    void operator()(std::FILE* file) const {
      const int error = errno;
      std::fclose(file);
      errno = error;
    }
  };
  void Put(const char* data, size_t n);
  // Sends what was written since the last call to the disk and waits for what was sent before.
  void SyncWritten();

  TSafeFileWriter FSafe;
  std::unique_ptr<std::FILE, TClose> FFile;
  TStep FStep;
  int64_t FWritten = 0;
  int64_t FSliceStart = 0;
  TWriteBack FWriteBack;
  bool FFailed = false;
  bool FStopped = false;
};

// The whole file at once; false (and any earlier file of that name untouched) when it could not
// be written.
bool WriteExportFile(const std::string& path, const std::string& bytes);
