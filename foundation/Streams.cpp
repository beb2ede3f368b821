#include "foundation/Streams.h"

#include "foundation/FileProbe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

TSimpleByteArray::~TSimpleByteArray() {
  if (Owns) std::free(Data);
}

void TSimpleByteArray::Reserve(int32_t capacity) {
  if (capacity <= FCapacity && Data) return;
  uint8_t* data = static_cast<uint8_t*>(std::realloc(Data, static_cast<size_t>(std::max(capacity, 1))));
  if (!data) throw std::bad_alloc();
  Data = data;
  FCapacity = capacity;
}

void TSimpleByteArray::Resize(int32_t newSize) {
  if (newSize < 0) newSize = 0;
  if (newSize > FCapacity || !Data) {
    int64_t grown = std::max<int64_t>(newSize, static_cast<int64_t>(FCapacity) * 2);
    grown = std::min<int64_t>(grown, INT32_MAX);
    Reserve(static_cast<int32_t>(std::max<int64_t>(grown, newSize)));
  }
  Size = newSize;
}

void TSimpleByteArray::Free() {
  if (Owns) std::free(Data);
  Data = nullptr;
  Size = 0;
  FCapacity = 0;
}

// ---- file streams -------------------------------------------------------------------------

TOFileStream::TOFileStream(const char* path, uint8_t byteOrder) : TOStreamBase(byteOrder) {
  FFile = path ? std::fopen(path, "wb") : nullptr;
  FFailed = FFile == nullptr;
}

TOFileStream::~TOFileStream() {
  if (FFile) std::fclose(FFile);
}

int32_t TOFileStream::Write(const void* block, int32_t n) {
  WriteData(block, n);
  return n;
}

void TOFileStream::WriteData(const void* block, int32_t n) {
  if (FFailed || n <= 0) return;
  if (std::fwrite(block, 1, static_cast<size_t>(n), FFile) != static_cast<size_t>(n)) FFailed = true;
}

void TOFileStream::WriteChar(uint8_t byte) { WriteData(&byte, 1); }

bool TOFileStream::WriteAt(int64_t offset, const void* block, int32_t n) {
  if (!FFile || FFailed || n < 0) return false;
  if (std::fflush(FFile) != 0 || fseeko(FFile, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fwrite(block, 1, static_cast<size_t>(n), FFile) != static_cast<size_t>(n) || fseeko(FFile, 0, SEEK_END) != 0)
    FFailed = true;
  return !FFailed;
}

bool TOFileStream::Close() {
  if (!FFile) return false;
  if (std::fflush(FFile) != 0) FFailed = true;
  if (std::ferror(FFile)) FFailed = true;
  if (std::fclose(FFile) != 0) FFailed = true;
  FFile = nullptr;
  return !FFailed;
}

TIFileStream::TIFileStream(const char* path, uint8_t byteOrder) : TIStreamBase(byteOrder) { Open(path, byteOrder); }

TIFileStream::~TIFileStream() { CloseFile(); }

void TIFileStream::CloseFile() {
  if (FFile) std::fclose(FFile);
  FFile = nullptr;
}

bool TIFileStream::Open(const char* path, uint8_t byteOrder) {
  CloseFile();
  StreamByteOrder = byteOrder;
  FFailed = false;
  FShortRead = false;
  FSize = 0;
  FPosition = 0;
  // Only a regular file is opened: a folder has no bytes to read, and opening a FIFO or reading a
  // device may wait for good.
  FFile = path && WhyNotAFileToRead(path).empty() ? std::fopen(path, "rb") : nullptr;
  if (!FFile) {
    FFailed = true;
    return false;
  }
  if (std::fseek(FFile, 0, SEEK_END) == 0) {
    long end = std::ftell(FFile);
    FSize = end < 0 ? 0 : end;
    std::fseek(FFile, 0, SEEK_SET);
  } else {
    FFailed = true;
  }
  return !FFailed;
}

int32_t TIFileStream::Read(void* block, int32_t n) {
  if (!FFile || FFailed || n <= 0) return 0;
  size_t want = static_cast<size_t>(std::min<int64_t>(n, Remaining()));
  if (want == 0) return 0;
  size_t got = std::fread(block, 1, want, FFile);
  FPosition += static_cast<int64_t>(got);
  if (got != want) FFailed = true;
  return static_cast<int32_t>(got);
}

void TIFileStream::ReadData(void* block, int32_t n) {
  if (n <= 0) return;
  if (!FFile || FFailed) {
    FShortRead = true;
    return;
  }
  int32_t got = Read(block, n);
  if (got != n) {
    FFailed = true;
    FShortRead = true;
  }
}

void TIFileStream::ReadChar(uint8_t& byte) { ReadData(&byte, 1); }

// ---- memory streams -----------------------------------------------------------------------

void TOMemStream::WriteData(const void* block, int32_t n) {
  if (n <= 0) return;
  int64_t end = static_cast<int64_t>(FOffset) + n;
  if (end > INT32_MAX) throw std::bad_alloc();
  if (FArray.Size < end) FArray.Resize(static_cast<int32_t>(end));
  std::memcpy(FArray.Data + FOffset, block, static_cast<size_t>(n));
  FOffset = static_cast<int32_t>(end);
}

void TOMemStream::WriteChar(uint8_t byte) {
  if (FOffset == FArray.Size) FArray.Resize(FArray.Size + 1);
  FArray.Data[FOffset++] = byte;
}

int32_t TIMemStream::Read(void* block, int32_t n) {
  if (n <= 0) return 0;
  int64_t count = std::min<int64_t>(n, Remaining());
  if (count <= 0) return 0;
  std::memcpy(block, FBuffer + FOffset, static_cast<size_t>(count));
  FOffset += count;
  return static_cast<int32_t>(count);
}

void TIMemStream::ReadData(void* block, int32_t n) {
  if (n <= 0) return;
  if (Read(block, n) != n) FShortRead = true;
}

void TIMemStream::ReadChar(uint8_t& byte) {
  if (FOffset < FSize)
    byte = FBuffer[FOffset++];
  else
    FShortRead = true;
}

// ---- operators ----------------------------------------------------------------------------

namespace {

template <class T>
TOStreamBase& WriteNumber(TOStreamBase& s, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (s.NeedsSwap()) std::reverse(bytes, bytes + sizeof(T));
  s.WriteData(bytes, sizeof(T));
  return s;
}

// Reads straight into the destination's bytes, so a short read leaves the rest as it was.
template <class T>
TIStreamBase& ReadNumber(TIStreamBase& s, T& value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (s.NeedsSwap()) std::reverse(bytes, bytes + sizeof(T));
  s.ReadData(bytes, sizeof(T));
  if (s.NeedsSwap()) std::reverse(bytes, bytes + sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
  return s;
}

}  // namespace

TOStreamBase& operator<<(TOStreamBase& s, bool value) {
  uint8_t b = value ? 1 : 0;
  s.WriteData(&b, 1);
  return s;
}
TOStreamBase& operator<<(TOStreamBase& s, char value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, unsigned char value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, signed char value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, int16_t value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, uint16_t value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, int32_t value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, uint32_t value) { return WriteNumber(s, value); }
TOStreamBase& operator<<(TOStreamBase& s, float value) { return WriteNumber(s, value); }

// The count is the number of UTF-16 units with the terminator; for ASCII text it equals the
// string's length.
TOStreamBase& operator<<(TOStreamBase& s, const TSimpleString& value) {
  std::u16string units = Utf8ToUtf16(value.view());
  units.push_back(0);
  int32_t count = static_cast<int32_t>(units.size());
  WriteNumber(s, count);
  std::string bytes(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  s.WriteData(bytes.data(), static_cast<int32_t>(bytes.size()));
  return s;
}

TOStreamBase& operator<<(TOStreamBase& s, const TBlock16& value) {
  s.WriteData(value.Bytes, 16);
  return s;
}

TIStreamBase& operator>>(TIStreamBase& s, bool& value) {
  uint8_t b = value ? 1 : 0;
  s.ReadData(&b, 1);
  value = b != 0;
  return s;
}
TIStreamBase& operator>>(TIStreamBase& s, char& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, unsigned char& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, signed char& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, int16_t& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, uint16_t& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, int32_t& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, uint32_t& value) { return ReadNumber(s, value); }
TIStreamBase& operator>>(TIStreamBase& s, float& value) { return ReadNumber(s, value); }

// The stored count is checked against the bytes left before anything is allocated.
TIStreamBase& operator>>(TIStreamBase& s, TSimpleString& value) {
  int32_t count = 0;
  ReadNumber(s, count);
  if (s.ShortRead()) return s;
  if (count < 0 || static_cast<int64_t>(count) * 2 > s.Remaining())
    throw EStreamFormatError("string length out of range");
  std::string bytes(static_cast<size_t>(count) * 2, '\0');
  s.ReadData(bytes.data(), count * 2);
  std::u16string units;
  units.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    char16_t u = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                       (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  std::string text = Utf16ToUtf8(units);
  value = TSimpleString(text);
  return s;
}

TIStreamBase& operator>>(TIStreamBase& s, TBlock16& value) {
  s.ReadData(value.Bytes, 16);
  return s;
}

int32_t ReadVersion(TIStreamBase& s, int32_t known) {
  int32_t version = 0;
  s >> version;
  if (version > known) throw EStreamVersionError();
  return version;
}

int32_t ReadCount(TIStreamBase& s, int64_t minItemBytes) {
  int32_t count = 0;
  s >> count;
  if (count < 0) throw EStreamFormatError("negative count");
  if (minItemBytes > 0 && static_cast<int64_t>(count) * minItemBytes > s.Remaining())
    throw EStreamFormatError("count larger than the data that follows");
  return count;
}

void CheckRemaining(TIStreamBase& s, int64_t bytes) {
  if (bytes < 0 || bytes > s.Remaining()) throw EStreamFormatError("data shorter than its size says");
}
