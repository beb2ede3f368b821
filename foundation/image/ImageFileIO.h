#pragma once
// Small file helpers shared by the image readers and writers.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/SafeFile.h"

struct TFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// Opens a stored path (backslashes and case resolved) for binary reading; null when it cannot.
TFilePtr OpenImageFile(const std::string& path);
// The file's size in bytes, -1 when unknown.
int64_t FileSizeOf(std::FILE* file);
// Reads exactly n bytes; false on a short read.
bool ReadExact(std::FILE* file, void* data, size_t n);
// The rest of the file from the current position; false on a read error.
bool ReadRest(std::FILE* file, std::vector<uint8_t>& out);

// Writes a whole file through a temporary that replaces the target only when every write
// succeeded; the previous file survives a failed save.
class TImageFileWriter {
public:
  explicit TImageFileWriter(const std::string& path);
  ~TImageFileWriter();
  TImageFileWriter(const TImageFileWriter&) = delete;
  TImageFileWriter& operator=(const TImageFileWriter&) = delete;

  bool Ok() const { return FFile && !FFailed; }
  std::FILE* File() { return FFile; }
  void Write(const void* data, size_t n);
  void Byte(uint8_t b) { Write(&b, 1); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Fail() { FFailed = true; }
  // Once some megabytes were written since the last time, starts them for the disk and waits for
  // those started the time before (mostly there by then): the flush before a large picture is
  // put in place then finds little left to do. Only a head start; Commit still checks it all.
  void SendToDisk();
  // Flushes, closes and puts the file in place; false when anything failed. With waiting given,
  // the flush to the disk runs aside and waiting is called every few tens of milliseconds until
  // it is done; once waiting answered false the file is dropped and the result is false.
  bool Commit(const std::function<bool()>& waiting = nullptr);

private:
  TSafeFileWriter FSafe;
  std::FILE* FFile = nullptr;
  bool FFailed = false;
  TWriteBack FWriteBack;
};

// A picture writer's steps: each also sends the bytes written so far on to the disk.
class TImageWriteProgress : public TProgress {
public:
  TImageWriteProgress(TImageFileWriter& writer, TProgress* whole) : FWriter(writer), FWhole(whole) {}
  bool Step(int64_t count, int64_t maximum) override {
    FWriter.SendToDisk();
    FCount = count;
    FMaximum = maximum;
    return FWhole->Step(count, maximum);
  }
  // Puts the file in place, stepping again at the last count while the disk catches up.
  bool Commit() {
    return FWriter.Commit([this] { return FWhole->Step(FCount, FMaximum); });
  }

private:
  TImageFileWriter& FWriter;
  TProgress* FWhole;
  int64_t FCount = 0;
  int64_t FMaximum = 1;
};

// A bottom-up 24-bit BMP: each row padded to four bytes, behind a 54-byte header.
size_t Bmp24RowSize(int32_t width);
uint64_t Bmp24FileSize(int32_t width, int32_t height);
// Writes the file and information headers (no palette, no compression).
void WriteBmp24Header(TImageFileWriter& w, int32_t width, int32_t height);
