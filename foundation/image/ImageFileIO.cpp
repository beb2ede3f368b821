#include "foundation/image/ImageFileIO.h"

#include <cerrno>

#include <sys/stat.h>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"

TFilePtr OpenImageFile(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::string native = NativePath(path);
  if (!WhyNotAFileToRead(native).empty()) return nullptr;
  return TFilePtr(std::fopen(native.c_str(), "rb"));
}

int64_t FileSizeOf(std::FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadExact(std::FILE* file, void* data, size_t n) { return n == 0 || std::fread(data, 1, n, file) == n; }

bool ReadRest(std::FILE* file, std::vector<uint8_t>& out) {
  out.clear();
  int64_t size = FileSizeOf(file);
  long at = std::ftell(file);
  if (size < 0 || at < 0 || at > size) return false;
  out.resize(static_cast<size_t>(size - at));
  return ReadExact(file, out.data(), out.size());
}

TImageFileWriter::TImageFileWriter(const std::string& path) : FSafe(NativePath(path)) {
  FFile = path.empty() ? nullptr : std::fopen(FSafe.TempPath(), "wb");
}

TImageFileWriter::~TImageFileWriter() {
  // A write that failed keeps its errno for the caller's message.
  const int error = errno;
  if (FFile) std::fclose(FFile);
  errno = error;
}

void TImageFileWriter::Write(const void* data, size_t n) {
  if (!Ok() || n == 0) return;
  if (std::fwrite(data, 1, n, FFile) != n) FFailed = true;
}

void TImageFileWriter::U16(uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Write(b, 2);
}

void TImageFileWriter::U32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Write(b, 4);
}

namespace {
// What a flush to the disk may take a while over: several megabytes.
constexpr int64_t kSendBytes = int64_t(8) << 20;
}  // namespace

void TImageFileWriter::SendToDisk() {
  if (!Ok()) return;
  const long at = std::ftell(FFile);
  if (at < 0 || at - FWriteBack.Started() < kSendBytes) return;
  if (std::fflush(FFile) != 0) {
    FFailed = true;
    return;
  }
  FWriteBack.Advance(::fileno(FFile), at);
}

bool TImageFileWriter::Commit(const std::function<bool()>& waiting) {
  if (!FFile) return false;
  if (std::fflush(FFile) != 0 || std::ferror(FFile)) FFailed = true;
  if (waiting && !FFailed && std::ftell(FFile) >= kSendBytes) {
    // The last bytes of a large picture can take a while to reach a busy disk: the flush runs
    // aside while the steps go on, and the one that puts the file in place finds nothing left.
    if (!FlushAside(::fileno(FFile), waiting)) FFailed = true;
  }
  if (std::fclose(FFile) != 0) FFailed = true;
  FFile = nullptr;
  return !FFailed && FSafe.Commit();
}

size_t Bmp24RowSize(int32_t width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

uint64_t Bmp24FileSize(int32_t width, int32_t height) { return 54 + uint64_t(Bmp24RowSize(width)) * height; }

void WriteBmp24Header(TImageFileWriter& w, int32_t width, int32_t height) {
  w.Write("BM", 2);
  w.U32(static_cast<uint32_t>(Bmp24FileSize(width, height)));
  w.U16(0);
  w.U16(0);
  w.U32(54);
  w.U32(40);
  w.U32(static_cast<uint32_t>(width));
  w.U32(static_cast<uint32_t>(height));
  w.U16(1);
  w.U16(24);
  for (int k = 0; k < 6; ++k) w.U32(0);
}
