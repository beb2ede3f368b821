#pragma once
// Little-endian file bytes: a writer that builds a file in memory, a bounded reader that refuses to
// read past the end, and the safe save that never leaves a half-written file in place of the old.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/SafeFile.h"

class TProgress;

namespace lwplugin {

class TByteWriter {
public:
  void U8(uint8_t v) { FBytes.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void I32(int32_t v) { Raw(&v, 4); }
  void U64(uint64_t v) { Raw(&v, 8); }
  void F32(float v) { Raw(&v, 4); }
  // The text's bytes followed by a zero byte.
  void CString(const std::string& s) {
    Raw(s.data(), s.size());
    U8(0);
  }
  void Zeros(size_t n) { FBytes.insert(FBytes.end(), n, 0); }
  void Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    FBytes.insert(FBytes.end(), p, p + n);  // the targets are little-endian (plugin-api checks)
  }
  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  std::vector<uint8_t>& Bytes() { return FBytes; }

private:
  std::vector<uint8_t> FBytes;
};

// Thrown when a file ends before what its header promises, or its header contradicts itself.
class EDamagedFile : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TByteReader {
public:
  TByteReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  explicit TByteReader(const std::vector<uint8_t>& bytes) : TByteReader(bytes.data(), bytes.size()) {}
  size_t Remaining() const { return FSize - FPos; }
  size_t Position() const { return FPos; }
  void Seek(size_t pos) {
    if (pos > FSize) throw EDamagedFile("offset past the end of the file");
    FPos = pos;
  }
  void Need(size_t n) const {
    if (n > Remaining()) throw EDamagedFile("the file ends early");
  }
  template <class T>
  T Get() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, FData + FPos, sizeof(T));
    FPos += sizeof(T);
    return v;
  }
  const uint8_t* Take(size_t n) {
    Need(n);
    const uint8_t* p = FData + FPos;
    FPos += n;
    return p;
  }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Writes the bytes to a temporary file in the same folder and renames it over path only when every
// byte was written; false (and the old file untouched) otherwise. path may use backslashes.
bool SaveFileSafely(const std::string& path, const std::vector<uint8_t>& bytes);
// As SaveFileSafely, but a file that cannot be written ends the run with an error that names it,
// for the host to show: an export that wrote nothing must not look like one that succeeded.
void SaveFileOrThrow(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes the files of one export together (SaveFilesTogether: paths may use backslashes); when
// any cannot be written, none is changed and the user is told which, each with the system's
// reason. The writing steps progress, by default the work of the window under way (its Abort
// changes nothing); an export that built its files under the same work passes the rest of its bar.
// True when all were written.
bool SaveFilesOrSay(std::vector<TFileBytes> files, TProgress* progress = nullptr);
// The whole file, or false when it cannot be opened or read.
bool LoadFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace lwplugin
