#pragma once
// The reader the GIS import's look at a file before GDAL opens it walks the file with
// (HeaderClaims.cpp, PictureStreams.cpp).
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Reads a file's header, or a picture's structure, through a few buffers of its own (a header is
// walked in steps of a few bytes, a picture's long runs a buffer at a time) and fails, rather than
// inventing bytes, at the file's end. A walk that hops between far places (an HDF5 header's
// continuations, a group and its members) finds each place's bytes still held, and a read at a new
// place starts small, growing only while the reads run on from it: what is read from the file stays
// in proportion to what the walk uses, however its places alternate.
class TFileWalker {
 public:
  TFileWalker(std::FILE* file, uint64_t size) : File(file), Size(size) {}
  uint64_t Left() const { return Size - At; }
  uint64_t FileSize() const { return Size; }
  bool Bytes(void* to, uint64_t n) {
    if (n > Left()) return false;
    if (n == 0) return true;  // an empty element: nothing to copy, and maybe nowhere to copy it
    if (n > kLargest) {
      // A long run goes straight to its place: held, it would crowd out every other.
      if (!ReadAt(At, to, n)) return false;
      At += n;
      return true;
    }
    const TBuffer* b = Holding(n);
    if (b == nullptr && (b = Load(n)) == nullptr) return false;
    std::memcpy(to, b->Bytes.data() + (At - b->Start), size_t(n));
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
  // through a long run; Take(n) passes over n of them. Valid until the next read.
  bool Window(const uint8_t*& data, size_t& n) {
    if (Left() == 0) return false;
    const TBuffer* b = Holding(1);
    if (b == nullptr && (b = Load(1)) == nullptr) return false;
    data = b->Bytes.data() + (At - b->Start);
    n = size_t(b->Start + b->Bytes.size() - At);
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
  // The bytes read from the file so far, for the benchmark to show the reads stay in proportion.
  uint64_t BytesRead() const { return Read; }

 private:
  static constexpr uint64_t kLargest = 64 * 1024;  // a buffer's most
  static constexpr uint64_t kFirst = 4 * 1024;     // a buffer's size at a new place
  static constexpr size_t kBuffers = 8;
  struct TBuffer {
    uint64_t Start = 0;  // where in the file the buffer begins
    std::vector<uint8_t> Bytes;
    uint64_t Used = 0;  // when it was last read from, for the least recently used to go first
  };

  bool ReadAt(uint64_t from, void* to, uint64_t n) {
    Read += n;
    return fseeko(File, off_t(from), SEEK_SET) == 0 && std::fread(to, 1, size_t(n), File) == n;
  }
  // The buffer holding n bytes from the reading place, the one reaching furthest if several do.
  TBuffer* Holding(uint64_t n) {
    TBuffer* best = nullptr;
    for (TBuffer& b : Buffers)
      if (!b.Bytes.empty() && b.Start <= At && At - b.Start + n <= b.Bytes.size() &&
          (best == nullptr || b.Start + b.Bytes.size() > best->Start + best->Bytes.size()))
        best = &b;
    if (best != nullptr) best->Used = ++Clock;
    return best;
  }
  // Reads at least n bytes from the reading place into the least recently used buffer: twice the
  // last buffer's size when the reading place lies in it or at its end (a run going on), else a
  // small one.
  TBuffer* Load(uint64_t n) {
    const bool runs = Last != nullptr && Last->Start <= At && At <= Last->Start + Last->Bytes.size();
    const uint64_t grown = runs ? std::min<uint64_t>(2 * Last->Bytes.size(), kLargest) : kFirst;
    const uint64_t size = std::min(std::max(grown, n), Left());
    TBuffer* b = &*std::min_element(Buffers.begin(), Buffers.end(), [](const TBuffer& x, const TBuffer& y) { return x.Used < y.Used; });
    b->Bytes.resize(size_t(size));
    b->Start = At;
    b->Used = ++Clock;
    Last = b;
    if (!ReadAt(At, b->Bytes.data(), size)) {
      b->Bytes.clear();
      Last = nullptr;
      return nullptr;
    }
    return b;
  }

  std::FILE* File;
  uint64_t Size;
  uint64_t At = 0;
  std::array<TBuffer, kBuffers> Buffers;
  TBuffer* Last = nullptr;  // the buffer read last
  uint64_t Clock = 0;
  uint64_t Read = 0;
};
