#pragma once
// The reader the GIS import's look at a file before GDAL opens it walks the file with
// (HeaderClaims.cpp, PictureStreams.cpp).
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Reads a file's header, or a picture's structure, through a buffer of its own (a header is walked
// in steps of a few bytes, a picture's long runs a buffer at a time) and fails, rather than
// inventing bytes, at the file's end.
class TFileWalker {
 public:
  TFileWalker(std::FILE* file, uint64_t size) : File(file), Size(size) {}
  uint64_t Left() const { return Size - At; }
  uint64_t FileSize() const { return Size; }
  bool Bytes(void* to, uint64_t n) {
    if (n > Left()) return false;
    if (n == 0) return true;  // an empty element: nothing to copy, and maybe nowhere to copy it
    if (At < Start || At + n > Start + Buffer.size()) {
      Buffer.resize(size_t(std::min<uint64_t>(std::max<uint64_t>(n, kChunk), Left())));
      if (fseeko(File, off_t(At), SEEK_SET) != 0 || std::fread(Buffer.data(), 1, Buffer.size(), File) != Buffer.size())
        return false;
      Start = At;
    }
    std::memcpy(to, Buffer.data() + (At - Start), size_t(n));
    At += n;
    return true;
  }
  bool Skip(uint64_t n) { return n <= Left() && Seek(At + n); }
  bool Seek(uint64_t to) {
    if (to > Size) return false;
    At = to;
    return true;
  }
  bool Byte(uint8_t& b) { return Bytes(&b, 1); }
  // The bytes buffered from the reading place on, at least one unless the file ended, for a walk
  // through a long run; Take(n) passes over n of them.
  bool Window(const uint8_t*& data, size_t& n) {
    if (Left() == 0) return false;
    if (At < Start || At >= Start + Buffer.size()) {
      Buffer.resize(size_t(std::min<uint64_t>(kChunk, Left())));
      if (fseeko(File, off_t(At), SEEK_SET) != 0 || std::fread(Buffer.data(), 1, Buffer.size(), File) != Buffer.size())
        return false;
      Start = At;
    }
    data = Buffer.data() + (At - Start);
    n = size_t(Start + Buffer.size() - At);
    return true;
  }
  void Take(size_t n) { At += n; }
  // An unsigned number of the given bytes, big-endian.
  bool Big(uint64_t& v, int bytes) {
    uint8_t b[8];
    if (!Bytes(b, uint64_t(bytes))) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[i];
    return true;
  }

 private:
  static constexpr uint64_t kChunk = 64 * 1024;
  std::FILE* File;
  uint64_t Size;
  uint64_t At = 0;
  std::vector<uint8_t> Buffer;
  uint64_t Start = 0;  // where in the file the buffer begins
};
