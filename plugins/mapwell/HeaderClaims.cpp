#include "plugins/mapwell/HeaderClaims.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include <zlib.h>

#include "plugins/mapwell/FileWalker.h"
#include "plugins/mapwell/PictureStreams.h"

namespace {

// netCDF's own limits on what its writers make: longer names, and more dimensions, attributes or
// variables than these, come from a damaged header, never from a file netCDF wrote.
constexpr uint64_t kMaxName = 256;
constexpr uint64_t kMaxDimensions = 1024;
constexpr uint64_t kMaxAttributes = 8192;
constexpr uint64_t kMaxVariables = 8192;
constexpr uint64_t kMaxVariableDimensions = 1024;

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

uint64_t Padded(uint64_t n) { return n + (4 - n % 4) % 4; }

// The header of a classic netCDF file: its dimensions, global attributes and variables, each list
// a tag and a count, each entry named. Version 1 keeps counts and sizes in 4 bytes and data offsets
// in 4; version 2 its data offsets in 8; version 5 everything in 8. Each variable's data must lie
// inside the file: netCDF's library hands back fill values for whatever lies past a classic file's
// end, so a file cut short would read well, its missing rows made up. A variable's size is what
// the library reads: its dimensions' lengths (a record's worth for a record variable) times its
// type's bytes, whatever size the header writes, which a damaged header leaves behind when it
// raises a dimension. Padded to 4 it spaces the data; only that padding may be missing at the
// file's end. A record variable (its first dimension the unlimited one, of length 0) holds a record's worth at its offset in every record, and the
// records hold every record variable in turn: its last record begins (records - 1) x the record's
// size past its offset. A record is its variables' sizes together, a lone one's unpadded.
bool ClassicNetcdfFits(TFileWalker& h, int version) {
  // byte, char, short, int, float, double, ubyte, ushort, uint, int64, uint64
  static constexpr uint64_t kTypeBytes[12] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
  const int countBytes = version == 5 ? 8 : 4;
  const int offsetBytes = version == 1 ? 4 : 8;
  const uint32_t maxType = version == 5 ? 11 : 6;
  uint64_t dimensions = 0;
  auto count = [&](uint64_t& n) { return h.Big(n, countBytes); };
  // A list is absent (two zeros) or its tag and a count within the limit.
  auto list = [&](uint64_t tag, uint64_t limit, uint64_t& n) {
    uint64_t t = 0;
    if (!h.Big(t, 4) || !count(n)) return false;
    return t == 0 ? n == 0 : t == tag && n <= limit;
  };
  auto name = [&] {
    uint64_t length = 0;
    return count(length) && length <= kMaxName && h.Skip(Padded(length));
  };
  auto attributes = [&] {
    uint64_t n = 0;
    if (!list(0x0C, kMaxAttributes, n)) return false;
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t type = 0, values = 0;
      if (!name() || !h.Big(type, 4) || !count(values) || type < 1 || type > maxType) return false;
      if (values > h.Left() / kTypeBytes[type] || !h.Skip(Padded(values * kTypeBytes[type]))) return false;
    }
    return true;
  };
  uint64_t records = 0, n = 0;
  if (!count(records) || !list(0x0A, kMaxDimensions, dimensions)) return false;
  // The record count of a file still being written; its records are not counted.
  const uint64_t streaming = countBytes == 8 ? UINT64_MAX : 0xFFFFFFFFu;
  std::vector<uint64_t> lengths;
  for (uint64_t i = 0; i < dimensions; ++i) {
    uint64_t length = 0;
    if (!name() || !count(length)) return false;
    lengths.push_back(length);
  }
  if (!attributes() || !list(0x0B, kMaxVariables, n)) return false;
  struct TVariable {
    bool Record;
    double Begin;
    double Size;  // the bytes of a record's worth (the whole, if no record variable), unpadded
  };
  std::vector<TVariable> variables;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t rank = 0, type = 0, written = 0, begin = 0;
    bool record = false;
    double values = 1;
    if (!name() || !count(rank) || rank > kMaxVariableDimensions) return false;
    for (uint64_t d = 0; d < rank; ++d) {
      uint64_t id = 0;
      if (!count(id) || id >= dimensions) return false;
      if (d == 0 && lengths[size_t(id)] == 0)
        record = true;
      else
        values *= double(lengths[size_t(id)]);
    }
    if (!attributes() || !h.Big(type, 4) || type < 1 || type > maxType || !count(written) || !h.Big(begin, offsetBytes))
      return false;
    variables.push_back({record, double(begin), values * double(kTypeBytes[type])});
  }
  double recordSize = 0;
  int recordVariables = 0;
  for (const TVariable& v : variables)
    if (v.Record) recordSize += v.Size + std::fmod(4 - std::fmod(v.Size, 4), 4), ++recordVariables;
  if (recordVariables == 1)
    for (const TVariable& v : variables)
      if (v.Record) recordSize = v.Size;
  const double held = records == streaming ? 0 : double(records);
  for (const TVariable& v : variables) {
    const double end = !v.Record ? v.Begin + v.Size
                       : held == 0 ? v.Begin
                                   : v.Begin + (held - 1) * recordSize + v.Size;
    if (!(end <= double(h.FileSize()))) return false;  // NaN: lengths beyond any file's
  }
  return true;
}

// An HDF5 file (netCDF-4 keeps its files in HDF5) begins with its superblock, at the file's start
// or after a user block (at 512, 1024, 2048, ... bytes), where the HDF5 library looks for it. The
// library refuses a superblock of a version it does not know, of address or length sizes it does
// not write, one whose end-of-file address lies past the file's end (a file cut short), one whose
// root group lies past that end, and one of version 2 or 3 whose checksum does not match; all that
// after it has set itself up for the file, which is most of what a small damaged file costs.
constexpr uint8_t kHdf5Mark[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

// Where the superblock is, as the HDF5 library looks for it; false when the file has none.
bool FindHdf5Superblock(TFileWalker& h, uint64_t& at) {
  for (uint64_t a = 0; a <= h.FileSize() && h.FileSize() - a >= sizeof kHdf5Mark; a = a == 0 ? 512 : 2 * a) {
    uint8_t mark[sizeof kHdf5Mark];
    if (!h.Seek(a) || !h.Bytes(mark, sizeof mark)) return false;
    if (std::memcmp(mark, kHdf5Mark, sizeof mark) == 0) {
      at = a;
      return true;
    }
  }
  return false;
}

// Bob Jenkins' lookup3 hash of the bytes, with an initial value of 0: the checksum HDF5 keeps at
// the end of its newer superblocks.
uint32_t Lookup3(const uint8_t* k, size_t length) {
  auto rot = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
  uint32_t a = 0xdeadbeef + uint32_t(length), b = a, c = a;
  auto word = [&](size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n && i < 4; ++i) v |= uint32_t(k[at + i]) << (8 * i);
    return v;
  };
  for (; length > 12; length -= 12, k += 12) {
    a += word(0, 4), b += word(4, 4), c += word(8, 4);
    a -= c, a ^= rot(c, 4), c += b;
    b -= a, b ^= rot(a, 6), a += c;
    c -= b, c ^= rot(b, 8), b += a;
    a -= c, a ^= rot(c, 16), c += b;
    b -= a, b ^= rot(a, 19), a += c;
    c -= b, c ^= rot(b, 4), b += a;
  }
  if (length == 0) return c;
  a += word(0, std::min<size_t>(length, 4));
  if (length > 4) b += word(4, std::min<size_t>(length - 4, 4));
  if (length > 8) c += word(8, length - 8);
  c ^= b, c -= rot(b, 14);
  a ^= c, a -= rot(c, 11);
  b ^= a, b -= rot(a, 25);
  c ^= b, c -= rot(b, 16);
  a ^= c, a -= rot(c, 4);
  b ^= a, b -= rot(a, 14);
  c ^= b, c -= rot(b, 24);
  return c;
}

// A little-endian number of n bytes (at most 8 kept).
uint64_t Little(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int j = std::min(n, 8); j-- > 0;) v = v << 8 | p[j];
  return v;
}

// What the walk of an HDF5 file's structure may still spend, and what it could not do. The budget
// counts bytes read and look-ups made alike, so a file whose structure overlaps itself, naming the
// same bytes over and over, costs no more than a file of its size read a few times. Spent is set
// once a read or a look-up was refused for want of budget: something the library would read went
// unchecked, and the file is refused rather than passed. Whole stays set while the walk met nothing
// it could not follow (a damaged or unknown header, a shared datatype, a dataset whose values or a
// heap object that names a collection of its own): only then are the collections it reached all
// the library reads, and a collection's mark elsewhere is no more than bytes of data.
// A limit the walk holds a file to (its memory, or how much of one structure it follows) spends it
// too, with a reason a person can be told, since a valid file may pass it.
struct THdf5Walk {
  uint64_t Budget = UINT64_MAX;
  // What undoing filtered chunks may spend of the budget, in all: half of it, so that chunks that
  // undo to many times their bytes never leave the rest of the walk too little to finish.
  uint64_t Undoing = UINT64_MAX;
  bool Spent = false;
  bool Whole = true;
  std::string Why;
  // Spends the walk for a limit the file passed: false, as a refused Take.
  bool Stop(const std::string& why) {
    if (Why.empty()) Why = why;
    return Take(UINT64_MAX);
  }
  bool Take(uint64_t n) {
    if (n > Budget) {
      Budget = 0;
      Spent = true;
      return false;
    }
    Budget -= n;
    return true;
  }
};

// An object header's messages, each its type, flags, bytes and size, to a visitor.
using THdf5Visit = std::function<void(int type, int flags, const uint8_t* body, uint64_t size)>;

// Reads the object header at the given place (from the base) and hands each message of it to visit,
// the continuation messages (type 16: a place and a length, each naming a further chunk) followed,
// each chunk's bytes taken from the walk's budget (false once it is spent).
// A version 1 header is its version, a count, a reference count and its first chunk's size in 16
// bytes, then messages of an 8-byte head (a 2-byte type, a 2-byte size, flags); its chunks keep no
// checksum. A version 2 header ("OHDR") keeps its first chunk's size after its flags (and times and
// attribute limits, where its flags say), then messages of a 4-byte head (6 with their creation
// order) and the checksum of all before it; a further chunk is "OCHK", messages, checksum. False
// for a header that is neither, a version 2 chunk that does not match its checksum, and a message
// that runs past its chunk.
bool Hdf5HeaderMessages(TFileWalker& h, uint64_t at, uint64_t ownEnd, uint64_t header, int offsetBytes, int lengthBytes,
                        const THdf5Visit& visit, THdf5Walk& walk) {
  uint8_t prefix[40];
  if (!h.Seek(at + header) || !h.Bytes(prefix, 6)) return false;
  const bool second = std::memcmp(prefix, "OHDR", 4) == 0;
  uint64_t messages = 0, size = 0, messageHeader = 8;
  if (second) {
    const int flags = prefix[5];
    if (prefix[4] != 2 || (flags & ~0x3f) != 0) return false;
    const uint64_t sizeAt = 6 + ((flags & 0x20) ? 16 : 0) + ((flags & 0x10) ? 4 : 0), sizeBytes = uint64_t(1) << (flags & 3);
    if (!h.Bytes(prefix + 6, sizeAt + sizeBytes - 6)) return false;
    messages = header + sizeAt + sizeBytes, size = Little(prefix + sizeAt, int(sizeBytes));
    messageHeader = (flags & 0x04) ? 6 : 4;
  } else {
    if (prefix[0] != 1 || !h.Bytes(prefix + 6, 10)) return false;
    messages = header + 16, size = Little(prefix + 8, 4);
  }
  const uint64_t tail = second ? 4 : 0;  // a chunk's checksum
  struct TChunk {
    uint64_t Start, Messages, End;  // from the base: the chunk, its messages, their end
  };
  if (size > ownEnd - std::min(ownEnd, messages)) return false;
  std::vector<TChunk> toRead{{header, messages, messages + size}};
  std::set<uint64_t> seen;
  std::vector<uint8_t> chunk;
  while (!toRead.empty()) {
    const TChunk c = toRead.back();
    toRead.pop_back();
    if (!seen.insert(c.Start).second) continue;
    if (c.End < c.Messages || c.End > ownEnd || ownEnd - c.End < tail || !walk.Take(c.End + tail - c.Start)) return false;
    chunk.resize(size_t(c.End + tail - c.Start));
    if (!h.Seek(at + c.Start) || !h.Bytes(chunk.data(), chunk.size())) return false;
    if (second && c.Start != header && std::memcmp(chunk.data(), "OCHK", 4) != 0) return false;
    if (second && Lookup3(chunk.data(), chunk.size() - 4) != uint32_t(Little(chunk.data() + chunk.size() - 4, 4))) return false;
    for (uint64_t m = c.Messages - c.Start, end = c.End - c.Start; end - m >= messageHeader;) {
      const int type = second ? chunk[m] : int(Little(&chunk[m], 2));
      const uint64_t bytes = Little(&chunk[m + (second ? 1 : 2)], 2);
      const int flags = chunk[m + (second ? 3 : 4)];
      m += messageHeader;
      if (bytes > end - m) return false;
      if (type == 0x10) {
        if (bytes < uint64_t(offsetBytes + lengthBytes)) return false;
        const uint64_t place = Little(&chunk[m], offsetBytes), length = Little(&chunk[m + uint64_t(offsetBytes)], lengthBytes);
        if (length < 8 || place >= ownEnd || length > ownEnd - place) return false;
        toRead.push_back({place, place + (second ? 4 : 0), place + length - tail});
      } else {
        // A spent walk refuses the file: what is left of its messages need not be read.
        if (walk.Spent) return false;
        visit(type, flags, &chunk[m], bytes);
      }
      m += bytes;
    }
  }
  return true;
}

// The root group's object header, which every reader of the file opens first. The HDF5 library
// refuses a header that is neither a version 1 nor a version 2 header, a version 2 one whose chunk
// does not match its checksum, or one whose message runs past its chunk; a failed read of the root
// group's header left the library holding the file's metadata for good (half a megabyte a file). A
// version 1 header keeps no checksums and is left to the library.
bool Hdf5RootHeaderFits(TFileWalker& h, uint64_t at, uint64_t ownEnd, uint64_t root, int offsetBytes, int lengthBytes) {
  uint8_t prefix[4];
  if (!h.Seek(at + root) || !h.Bytes(prefix, 4)) return false;
  if (std::memcmp(prefix, "OHDR", 4) != 0) return prefix[0] == 1;
  THdf5Walk walk;
  return Hdf5HeaderMessages(h, at, ownEnd, root, offsetBytes, lengthBytes, [](int, int, const uint8_t*, uint64_t) {}, walk);
}

// A global heap collection of an HDF5 file is "GCOL", version 1, three reserved bytes and its size
// (of the superblock's length size), then its objects, each an index, a reference count, four
// reserved bytes, its size and its bytes padded to 8, the one of index 0 the free space left. The
// library takes every object's size as the collection says it, and copies an object as long as its
// size from wherever it lies (a variable-length attribute, which netCDF reads as it opens a file,
// from a damaged size far past the collection).
constexpr uint8_t kHeapMark[4] = {'G', 'C', 'O', 'L'};
constexpr uint64_t kLeastCollection = 4096;  // the library never makes a smaller one

// A size of the superblock's length size, little-endian; beyond 64 bits as large as can be.
uint64_t HeapLength(const uint8_t* b, int lengthBytes) {
  uint64_t v = 0;
  // One load where the machine keeps numbers as the file does: a search meets millions of these.
  if (std::endian::native == std::endian::little && lengthBytes == 8) {
    std::memcpy(&v, b, 8);
    return v;
  }
  for (int i = lengthBytes; i-- > 0;) {
    if (i >= 8 && b[i] != 0) return UINT64_MAX;
    if (i < 8) v = v << 8 | b[i];
  }
  return v;
}

// Whether a collection's header (its mark, version and size) is one the library writes, inside the
// file from the given place.
bool HeapHeaderWritten(const uint8_t* b, int lengthBytes, uint64_t at, uint64_t fileSize) {
  if (std::memcmp(b, kHeapMark, 4) != 0 || b[4] != 1) return false;
  const uint64_t size = HeapLength(b + 8, lengthBytes);
  return size >= kLeastCollection && size <= fileSize - at;
}

// Walks the objects of the collection whose header, written as the library writes it, is at the
// given place: false when one runs past the collection. Each object's index and size are added to
// objects, if given, ordered by index, one for each index (the last of an index, as the library keeps).
bool HeapObjectsFit(TFileWalker& h, uint64_t at, int lengthBytes, std::vector<std::pair<uint64_t, uint64_t>>* objects = nullptr) {
  std::vector<std::pair<uint64_t, uint64_t>> met;  // each object's index and size, in the collection's order
  // Ordered by index, the last of an index kept: its cost that of the objects met, not of every
  // index there could be, and its memory that of the 65,536 indexes at most, however many repeat.
  auto keepLast = [&met] {
    std::stable_sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < met.size(); ++i)
      if (i + 1 == met.size() || met[i + 1].first != met[i].first) met[kept++] = met[i];
    met.resize(kept);
  };
  const uint64_t header = 8 + uint64_t(lengthBytes);  // a collection's, and an object's
  uint8_t b[8 + 32];
  if (!h.Seek(at) || !h.Bytes(b, header)) return false;
  const uint64_t end = at + HeapLength(b + 8, lengthBytes);
  for (uint64_t p = at + header; end - p >= header;) {
    if (!h.Seek(p) || !h.Bytes(b, header)) return false;
    const uint64_t index = b[0] | uint64_t(b[1]) << 8, bytes = HeapLength(b + 8, lengthBytes);
    if (bytes > end - p) return false;
    const uint64_t need = index == 0 ? bytes : header + (bytes + 7) / 8 * 8;
    if (need == 0 || need > end - p) return false;
    if (objects != nullptr && index != 0) met.emplace_back(index, bytes);
    if (met.size() > 2 * 65536) keepLast();
    p += need;
  }
  if (objects == nullptr) return true;
  keepLast();
  *objects = std::move(met);
  return true;
}

// The first place from p on that may begin a collection, or null: a mark whose header the
// collection's own test (which is given the place) finds as the library writes it, or whose header
// runs past end. The C library's search finds a mark; the bytes after it, where a file of marks
// would have that search set itself up again at each, are looked at eight places at a time, where a
// mark's first and last letters and its version stand (a word's bytes that equal a byte, found as
// in "bit twiddling hacks": a place is wrongly taken only next to a true one), each such place then
// tested whole.
template <class TWritten>
const uint8_t* NextHeapCollection(const uint8_t* p, const uint8_t* end, uint64_t header, const TWritten& written) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  constexpr ptrdiff_t kRun = 256;
  auto equal = [](uint64_t word, uint8_t byte) {
    const uint64_t v = word ^ (kOnes * byte);
    return (v - kOnes) & ~v & kHighs;
  };
  auto taken = [&](const uint8_t* at) { return uint64_t(end - at) < header ? std::memcmp(at, kHeapMark, 4) == 0 : written(at); };
  while (end - p >= 4) {
    p = static_cast<const uint8_t*>(memmem(p, size_t(end - p), kHeapMark, 4));
    if (p == nullptr) return nullptr;
    const uint8_t* const stop = end - p > kRun ? p + kRun : end;
    for (; stop - p >= 8 && end - p >= 12; p += 8) {
      uint64_t first = 0, last = 0, version = 0;
      std::memcpy(&first, p, 8);
      std::memcpy(&last, p + 3, 8);
      std::memcpy(&version, p + 4, 8);
      for (uint64_t places = equal(first, kHeapMark[0]) & equal(last, kHeapMark[3]) & equal(version, 1); places != 0; places &= places - 1)
        if (const uint8_t* at = p + std::countr_zero(places) / 8; taken(at)) return at;
    }
    for (; p < stop && end - p >= 4; ++p)
      if (taken(p)) return p;
  }
  return nullptr;
}

// Every collection in the file must hold its objects. Collections the file's structure names are
// checked as the walk meets them (Hdf5NamedCollectionsFit); where the walk could not follow all the
// library may, the rest are found by their mark, the whole file over, checked as the search meets
// each one, the marks inside a collection checked passed over. The mark may stand in a raster's
// own cells too: only a place that reads as a collection the library writes (version 1, at least
// its least size, inside the file) is taken as one, and only such a collection whose objects run
// past it is refused.
bool Hdf5HeapCollectionsFit(TFileWalker& h, uint64_t from, int lengthBytes) {
  const uint64_t header = 8 + uint64_t(lengthBytes);
  for (uint64_t at = from;;) {
    // The buffer is made to hold at least a mark's length from the search's place.
    uint8_t probe[4];
    const uint8_t* data = nullptr;
    size_t n = 0;
    if (!h.Seek(at) || !h.Bytes(probe, sizeof probe) || !h.Seek(at) || !h.Window(data, n)) return true;
    const auto written = [&](const uint8_t* p) { return HeapHeaderWritten(p, lengthBytes, at + uint64_t(p - data), h.FileSize()); };
    const uint8_t* p = NextHeapCollection(data, data + n, header, written);
    if (p == nullptr) {
      at += n - 3;  // the last three bytes again with the next window, for a mark across
      continue;
    }
    // A place found at the window's end is read whole.
    const uint64_t mark = at + uint64_t(p - data);
    uint8_t b[8 + 32];
    if (!h.Seek(mark) || !h.Bytes(b, header) || !HeapHeaderWritten(b, lengthBytes, mark, h.FileSize())) {
      at = mark + 1;
      continue;
    }
    if (!HeapObjectsFit(h, mark, lengthBytes)) return false;
    at = mark + HeapLength(b + 8, lengthBytes);
  }
}

// Where an element of a datatype keeps a global heap ID: a variable-length sequence or string keeps
// its length (4 bytes), then the ID, a collection's place and an object's index (4 bytes), the
// object being the sequence's bytes, its length times its base type's size; a reference to a
// dataset region keeps the ID alone. A sequence whose own elements keep heap IDs (a sequence of
// strings) names collections from inside its object, which the walk does not read.
struct THeapSlot {
  uint64_t Offset;
  bool Sequence;
  uint64_t BaseBytes;
  bool Nested = false;
};

// An attribute message is at most 64 kB: an element of more heap IDs than its bytes hold is not
// one the library wrote.
constexpr uint64_t kMostHeapSlots = 65536 / 8;

// A datatype message's element size and the heap IDs in it (found in compound and array members
// too); false for a datatype not read here. A datatype is its class and version, three bytes of the
// class's bits and its size, then its class's properties: a compound's members (a name, an offset
// and a datatype each, version 1 with a fixed array description), an array's dimensions and base
// type, a variable-length type's base type.
// work counts the slots made on the way, kept or not: a datatype whose nested arrays build
// thousands of slots before it fails still costs the walk what it took.
bool Hdf5HeapSlots(const uint8_t* t, uint64_t n, int depth, std::vector<THeapSlot>& idSlots,
                   uint64_t& elementBytes, uint64_t& read, uint64_t& work) {
  ++work;
  if (n < 8 || depth > 8) return false;
  const int type = t[0] & 0x0f, version = t[0] >> 4;
  const uint64_t bits = Little(t + 1, 3);
  elementBytes = Little(t + 4, 4);
  read = 8;
  uint64_t ignored = 0, used = 0;
  switch (type) {
    case 6: {  // compound
      const uint64_t members = bits & 0xffff;
      const uint64_t offsetSize = elementBytes < 256 ? 1 : elementBytes < 65536 ? 2 : elementBytes < (1u << 24) ? 3 : 4;
      for (uint64_t i = 0; i < members; ++i) {
        const uint8_t* name = t + read;
        const auto* nul = read < n ? static_cast<const uint8_t*>(std::memchr(name, 0, size_t(n - read))) : nullptr;
        if (nul == nullptr) return false;
        const uint64_t nameBytes = uint64_t(nul - name) + 1;
        read += version == 3 ? nameBytes : (nameBytes + 7) / 8 * 8;
        const uint64_t offsetBytesHere = version == 3 ? offsetSize : 4;
        if (n - std::min(n, read) < offsetBytesHere) return false;
        const uint64_t offset = Little(t + read, int(offsetBytesHere));
        read += offsetBytesHere + (version == 1 ? 28 : 0);
        if (read > n) return false;
        std::vector<THeapSlot> inner;
        if (!Hdf5HeapSlots(t + read, n - read, depth + 1, inner, ignored, used, work)) return false;
        read += used;
        if (idSlots.size() + inner.size() > kMostHeapSlots) return false;
        work += inner.size();
        for (const THeapSlot& slot : inner) idSlots.push_back({offset + slot.Offset, slot.Sequence, slot.BaseBytes, slot.Nested});
      }
      return true;
    }
    case 7:  // reference: a dataset region's keeps a heap ID
      if ((bits & 0x0f) == 1) idSlots.push_back({0, false, 0});
      return true;
    case 9: {  // variable-length sequence or string
      uint64_t baseBytes = 0;
      std::vector<THeapSlot> inner;
      if (!Hdf5HeapSlots(t + read, n - read, depth + 1, inner, baseBytes, used, work)) return false;
      read += used;
      idSlots.push_back({0, true, baseBytes, !inner.empty()});
      return true;
    }
    case 10: {  // array
      if (n - read < 4) return false;
      const uint64_t rank = t[read];
      read += version == 2 ? 4 : 1;
      uint64_t count = 1;
      for (uint64_t d = 0; d < rank; ++d, read += 4) {
        if (n - std::min(n, read) < 4) return false;
        count *= std::max<uint64_t>(Little(t + read, 4), 1);
        if (count > kMostHeapSlots) return false;
      }
      if (version == 2) read += 4 * rank;  // the dimensions' permutation
      if (read > n) return false;
      uint64_t memberBytes = 0;
      std::vector<THeapSlot> inner;
      if (!Hdf5HeapSlots(t + read, n - read, depth + 1, inner, memberBytes, used, work)) return false;
      read += used;
      if (!inner.empty() && (memberBytes == 0 || count > elementBytes / memberBytes)) return false;
      if (count * inner.size() > kMostHeapSlots) return false;
      work += count * inner.size();
      for (uint64_t i = 0; i < count && !inner.empty(); ++i)
        for (const THeapSlot& slot : inner) idSlots.push_back({i * memberBytes + slot.Offset, slot.Sequence, slot.BaseBytes, slot.Nested});
      return true;
    }
    case 8: {  // enumeration: its base type, then names and values, none of them heap IDs
      uint64_t baseBytes = 0;
      std::vector<THeapSlot> inner;
      if (!Hdf5HeapSlots(t + read, n - read, depth + 1, inner, baseBytes, used, work)) return false;
      read += used;
      const uint64_t members = bits & 0xffff;
      for (uint64_t i = 0; i < members; ++i) {
        const auto* nul = read < n ? static_cast<const uint8_t*>(std::memchr(t + read, 0, size_t(n - read))) : nullptr;
        if (nul == nullptr) return false;
        const uint64_t nameBytes = uint64_t(nul - (t + read)) + 1;
        read += version == 3 ? nameBytes : (nameBytes + 7) / 8 * 8;
      }
      if (baseBytes != 0 && members > (n - std::min(n, read)) / baseBytes) return false;
      read += members * baseBytes;
      return read <= n;
    }
    // Numbers, times, strings, bit fields, opaque data: no heap IDs, properties of a known length.
    case 0: read += 4; return read <= n;
    case 1: read += 12; return read <= n;
    case 2: read += 2; return read <= n;
    case 3: return true;
    case 4: read += 4; return read <= n;
    case 5: read += bits & 0xff; return read <= n;
    default: return false;
  }
}

// The bytes needed for a number up to n, as the HDF5 library sizes its counts; and log2 of a power
// of two.
int Hdf5CountBytes(uint64_t n) { return n == 0 ? 1 : int(std::bit_width(n) - 1) / 8 + 1; }
int Log2(uint64_t n) { return n == 0 ? 0 : int(std::bit_width(n) - 1); }

// A group of many links, or an object of many attributes, keeps each link or attribute message as
// an object of a fractal heap ("FRHP"), found by its heap ID in a version 2 B-tree ("BTHD": its
// records in leaves, "BTLF", under internal nodes, "BTIN", each pointing to its children with their
// record counts). Hands every such message (of the given type: a link's or an attribute's) to
// visit. A heap's managed objects lie in direct blocks ("FHDB", each giving its offset in the heap)
// that its root names, itself a direct block or an indirect one ("FHIB") of rows of blocks
// doubling in size from its second row, indirect ones past the largest direct size. Heaps whose
// blocks are filtered (compressed), objects kept outside the blocks (huge) or in their IDs (tiny),
// and shared messages are not read: false when the walk met one, or anything it could not follow.
// Every read is taken from the walk's budget; more blocks, nodes or records than a file of the
// library's holds spend it.
bool Hdf5DenseMessages(TFileWalker& h, uint64_t at, uint64_t ownEnd, uint64_t heap, uint64_t tree, int offsetBytes,
                       int lengthBytes, int type, const THdf5Visit& visit, THdf5Walk& walk) {
  const uint64_t O = uint64_t(offsetBytes), L = uint64_t(lengthBytes);
  auto read = [&](uint64_t place, std::vector<uint8_t>& b, uint64_t n) {
    if (place >= ownEnd || n > ownEnd - place || !walk.Take(n)) return false;
    b.resize(size_t(n));
    return h.Seek(at + place) && h.Bytes(b.data(), n);
  };
  std::vector<uint8_t> b;
  // The heap's header: its ID length, filters' length, flags, largest managed object, then (past
  // ten addresses and counts) its table's width, first block size, largest direct block size, the
  // heap's size in bits, rows at first, its root block and the root's rows now.
  const uint64_t tableAt = 14 + 10 * L + 2 * O;
  if (!read(heap, b, tableAt + 2 + 2 * L + 4 + O + 2) || std::memcmp(b.data(), "FRHP", 4) != 0 || b[4] != 0) return false;
  const uint64_t filters = Little(&b[7], 2), largestObject = Little(&b[10], 4);
  const uint64_t width = Little(&b[tableAt], 2), first = Little(&b[tableAt + 2], lengthBytes);
  const uint64_t largestDirect = Little(&b[tableAt + 2 + L], lengthBytes), heapBits = Little(&b[tableAt + 2 + 2 * L], 2);
  const uint64_t root = Little(&b[tableAt + 2 + 2 * L + 4], offsetBytes), rootRows = Little(&b[tableAt + 2 + 2 * L + 4 + O], 2);
  if (filters != 0 || !std::has_single_bit(width) || !std::has_single_bit(first) || !std::has_single_bit(largestDirect) ||
      largestDirect < first || heapBits == 0 || heapBits > 64)
    return false;
  const int offsetSize = int(heapBits + 7) / 8, lengthSize = std::min(int(Log2(largestDirect) + 7) / 8, Hdf5CountBytes(largestObject));
  const uint64_t directRows = uint64_t(Log2(largestDirect) - Log2(first)) + 2;
  auto rowSize = [&](uint64_t row) { return row == 0 ? first : first << std::min<uint64_t>(row - 1, 63); };
  // The direct blocks: their offset in the heap, their place and their size.
  struct TBlock {
    uint64_t Offset, Place, Size;
  };
  std::vector<TBlock> blocks;
  bool whole = true;
  auto direct = [&](uint64_t place, uint64_t size) {
    std::vector<uint8_t> d;
    if (blocks.size() >= 4096) walk.Stop("a heap of its links or attributes has more than 4096 blocks, the most the import follows");
    else if (read(place, d, 5 + O + uint64_t(offsetSize)) && std::memcmp(d.data(), "FHDB", 4) == 0)
      blocks.push_back({Little(&d[5 + O], offsetSize), place, size});
    else
      whole = false;
  };
  std::function<void(uint64_t, uint64_t, int)> indirect = [&](uint64_t place, uint64_t rows, int depth) {
    std::vector<uint8_t> d;
    const uint64_t entries = rows * width, headAt = 5 + O + uint64_t(offsetSize);
    if (depth > 8 || rows > 64 || entries > 65536 || !read(place, d, headAt + entries * O) || std::memcmp(d.data(), "FHIB", 4) != 0) {
      whole = false;
      return;
    }
    for (uint64_t e = 0; e < entries; ++e) {
      const uint64_t row = e / width, child = Little(&d[headAt + e * O], offsetBytes);
      if (child == 0 || child >= ownEnd) continue;  // a block not made yet
      if (row < directRows) direct(child, rowSize(row));
      else indirect(child, uint64_t(Log2(rowSize(row)) - Log2(first * width)) + 1, depth + 1);
    }
  };
  // A heap of no objects yet has no root block.
  const uint64_t none = O >= 8 ? UINT64_MAX : (uint64_t(1) << (8 * O)) - 1;
  if (root != none && rootRows == 0) direct(root, first);
  if (root != none && rootRows != 0) indirect(root, rootRows, 0);
  std::sort(blocks.begin(), blocks.end(), [](const TBlock& a, const TBlock& b) { return a.Offset < b.Offset; });
  // The B-tree's header: its record type, node size, record size, depth, root and the root's records.
  if (!read(tree, b, 16 + O + 2) || std::memcmp(b.data(), "BTHD", 4) != 0 || b[4] != 0) return false;
  const int recordType = b[5];
  const uint64_t nodeSize = Little(&b[6], 4), recordSize = Little(&b[10], 2), treeDepth = Little(&b[12], 2);
  const uint64_t idAt = recordType == 5 ? 4 : 0;  // a link name's record: its hash, then the ID
  // The library's nodes are a few kilobytes; a tree claiming nodes of more is not walked.
  if ((recordType != 5 && recordType != 8) || recordSize < std::max<uint64_t>(idAt + 1 + uint64_t(offsetSize + lengthSize), 9) ||
      nodeSize < 16 || nodeSize > (uint64_t(1) << 20) || treeDepth > 16)
    return false;
  // The sizes of an internal node's child pointers at each depth, as the library counts them.
  std::vector<uint64_t> most{(nodeSize - 10) / recordSize}, total{most[0]};
  std::vector<uint64_t> pointer{0};
  for (uint64_t d = 1; d <= treeDepth; ++d) {
    pointer.push_back(O + uint64_t(Hdf5CountBytes(most[d - 1])) + (d > 1 ? uint64_t(Hdf5CountBytes(total[d - 1])) : 0));
    if (nodeSize < 10 + pointer[d]) return false;
    most.push_back((nodeSize - 10 - pointer[d]) / (recordSize + pointer[d]));
    total.push_back(total[d - 1] > UINT64_MAX / (most[d] + 2) ? UINT64_MAX : (most[d] + 1) * total[d - 1] + most[d]);
  }
  std::vector<uint8_t> object;
  auto record = [&](const uint8_t* r) {
    const uint8_t* id = r + idAt;
    if ((id[0] >> 4 & 3) != 0 || (recordType == 8 && (r[8] & 1) != 0)) {  // not managed, or shared
      whole = false;
      return;
    }
    const uint64_t offset = Little(id + 1, offsetSize), length = Little(id + 1 + offsetSize, lengthSize);
    auto block = std::upper_bound(blocks.begin(), blocks.end(), offset, [](uint64_t o, const TBlock& b) { return o < b.Offset; });
    if (block == blocks.begin()) {
      whole = false;
      return;
    }
    --block;
    if (offset - block->Offset < block->Size && length <= block->Size - (offset - block->Offset) &&
        read(block->Place + (offset - block->Offset), object, length))
      visit(type, 0, object.data(), length);
    else
      whole = false;
  };
  struct TNode {
    uint64_t Place, Records, Depth;
  };
  std::vector<TNode> toRead{{Little(&b[16], offsetBytes), Little(&b[16 + O], 2), treeDepth}};
  std::set<uint64_t> seen;
  std::vector<uint8_t> n;
  uint64_t records = 0;
  while (!toRead.empty() && !walk.Spent) {
    const TNode node = toRead.back();
    toRead.pop_back();
    if (!seen.insert(node.Place).second) continue;
    // More nodes or records than the walk follows: what lies past them would go unchecked.
    if (seen.size() > 65536 || (records += node.Records) > (uint64_t(1) << 20))
      return walk.Stop("an index of its links or attributes has more than 65536 nodes or 1048576 entries, the most the import follows");
    const uint64_t children = node.Depth == 0 ? 0 : node.Records + 1;
    if (node.Records > most[node.Depth] || !read(node.Place, n, 6 + node.Records * recordSize + children * pointer[node.Depth]) ||
        std::memcmp(n.data(), node.Depth == 0 ? "BTLF" : "BTIN", 4) != 0) {
      whole = false;
      continue;
    }
    for (uint64_t r = 0; r < node.Records; ++r) record(&n[6 + r * recordSize]);
    const int countSize = node.Depth == 0 ? 0 : Hdf5CountBytes(most[node.Depth - 1]);
    for (uint64_t c = 0; c < children; ++c) {
      const uint8_t* p = &n[6 + node.Records * recordSize + c * pointer[node.Depth]];
      toRead.push_back({Little(p, offsetBytes), Little(p + O, countSize), node.Depth - 1});
    }
  }
  return whole;
}

// A filter of a dataset's pipeline: its number and the values its writer gave it.
struct THdf5Filter {
  uint64_t Id;
  std::vector<uint32_t> Values;
};

// The filters a pipeline message lists, in the order they were applied as the chunks were written;
// false for a message not read here. Version 1 is its version, the count and six reserved bytes,
// then each filter's number, name length, flags and count of values (2 bytes each), its name
// padded to 8 and its values (4 bytes each) padded to an even count. Version 2 keeps a name length
// (and a name, unpadded) only for a filter numbered 256 or more, and pads nothing.
bool Hdf5Filters(const std::vector<uint8_t>& m, std::vector<THdf5Filter>& filters) {
  const uint64_t n = m.size();
  if (n < 2 || (m[0] != 1 && m[0] != 2)) return false;
  const bool first = m[0] == 1;
  uint64_t p = first ? 8 : 2;
  for (int f = 0; f < m[1]; ++f) {
    if (n - std::min(n, p) < 2) return false;
    THdf5Filter filter{Little(&m[p], 2), {}};
    p += 2;
    uint64_t nameBytes = 0;
    if (first || filter.Id >= 256) {
      if (n - std::min(n, p) < 2) return false;
      nameBytes = Little(&m[p], 2);
      p += 2;
    }
    if (n - std::min(n, p) < 4) return false;
    const uint64_t values = Little(&m[p + 2], 2);
    p += 4 + (first ? (nameBytes + 7) / 8 * 8 : nameBytes);
    if (p > n || (n - p) / 4 < values) return false;
    for (uint64_t v = 0; v < values; ++v) filter.Values.push_back(uint32_t(Little(&m[p + 4 * v], 4)));
    p += 4 * (values + (first && values % 2 != 0 ? 1 : 0));
    filters.push_back(std::move(filter));
  }
  return true;
}

// Undoes what the filters did to a chunk, the last applied first, passing over those the chunk's
// mask says were skipped for it: deflate (1) inflates a zlib stream, shuffle (2) gathers each
// element's bytes back from the planes it was spread over (its first value the element's size).
// These are the filters the library lets variable-length data through (it refuses a checksum on
// them). The chunk must come out as the given size; false for a filter not known here, or a chunk
// that does not undo to that size.
bool Hdf5Unfilter(const std::vector<THdf5Filter>& filters, uint64_t mask, std::vector<uint8_t>& data, uint64_t size) {
  std::vector<uint8_t> out;
  for (size_t f = filters.size(); f-- > 0;) {
    if (f < 32 && (mask >> f & 1) != 0) continue;
    const THdf5Filter& filter = filters[f];
    if (filter.Id == 1) {
      out.resize(size_t(size) + 1);
      z_stream z{};
      if (inflateInit(&z) != Z_OK) return false;
      z.next_in = data.data();
      z.next_out = out.data();
      int status = Z_OK;
      // zlib counts in 32 bits: a chunk's bytes are fed and taken in pieces.
      while (status == Z_OK) {
        const uint64_t in = data.size() - z.total_in, room = out.size() - z.total_out;
        z.avail_in = uInt(std::min<uint64_t>(in, 1u << 30));
        z.avail_out = uInt(std::min<uint64_t>(room, 1u << 30));
        if (z.avail_out == 0) break;
        status = inflate(&z, Z_NO_FLUSH);
      }
      const uint64_t made = z.total_out;
      inflateEnd(&z);
      if (status != Z_STREAM_END || made == out.size()) return false;
      out.resize(size_t(made));
      data.swap(out);
    } else if (filter.Id == 2) {
      const uint64_t element = filter.Values.empty() ? 0 : filter.Values[0];
      if (element == 0) return false;
      if (element == 1) continue;
      const uint64_t count = data.size() / element;
      out.assign(data.begin(), data.end());
      for (uint64_t b = 0; b < element; ++b)
        for (uint64_t e = 0; e < count; ++e) out[e * element + b] = data[b * count + e];
      data.swap(out);
    } else {
      return false;
    }
  }
  return data.size() == size;
}

// The global heap collections an HDF5 file's structure names, each checked as the walk from the
// root group meets it: the groups' links (a version 2 group's link messages, or those its fractal
// heap keeps when they are many; an older group's symbol table: a tree of nodes, "TREE", whose
// leaves are symbol table nodes, "SNOD", naming object headers) are followed to every object
// header, and every attribute message there (or in its fractal heap) whose datatype holds heap IDs
// (a variable-length string or sequence, as netCDF keeps its dimension lists; a dataset region
// reference) is read. The library reads a collection such an ID names however it was written: one
// that is not a collection of the library's own (version 1, at least its least size, inside the
// file), whose objects run past it, that does not hold the ID's object or holds it longer than the
// ID's length gives, makes it copy from past what it allocated. A null ID (place 0) names nothing,
// and the library passes over it. What is not walked (a dataset's own variable-length values,
// shared or filtered messages, heap IDs inside heap objects) clears the walk's Whole, leaving it to
// the search by mark.
bool Hdf5NamedCollectionsFit(TFileWalker& h, uint64_t at, uint64_t ownEnd, uint64_t root, int offsetBytes, int lengthBytes,
                             THdf5Walk& walk) {
  const uint64_t header = 8 + uint64_t(lengthBytes);
  // Each checked collection's objects, by index; let go once they hold more than a few megabytes.
  std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> collections;
  size_t kept = 0;
  // A look-up costs what reading an ID's bytes does, a few times over: however often the file's
  // structure names the same IDs, the walk's time stays within its budget.
  constexpr uint64_t kLookupCost = 16;
  bool fits = true;
  auto collectionHolds = [&](uint64_t place, uint64_t index, uint64_t most) {
    auto known = collections.find(place);
    if (known == collections.end()) {
      uint8_t b[8 + 32];
      std::vector<std::pair<uint64_t, uint64_t>> objects;
      if (place >= h.FileSize() - at || !h.Seek(at + place) || !h.Bytes(b, header) ||
          !HeapHeaderWritten(b, lengthBytes, at + place, h.FileSize()))
        return false;
      // Past the budget the collection goes unchecked: the walk is spent, and the file refused.
      if (!walk.Take(HeapLength(b + 8, lengthBytes))) return true;
      if (!HeapObjectsFit(h, at + place, lengthBytes, &objects)) return false;
      if ((kept += objects.size()) > (size_t(1) << 18)) collections.clear(), kept = objects.size();
      known = collections.emplace(place, std::move(objects)).first;
    }
    const auto object = std::lower_bound(known->second.begin(), known->second.end(), std::pair{index, uint64_t(0)});
    return object != known->second.end() && object->first == index && object->second <= most;
  };
  // The datatype of an attribute's or a dataset's elements: where they keep heap IDs, false when it
  // is not one read here. A sequence naming collections from inside its object clears Whole.
  auto slotsOf = [&](const uint8_t* type, uint64_t typeBytes, std::vector<THeapSlot>& idSlots, uint64_t& elementBytes) {
    if (walk.Spent) return false;
    uint64_t used = 0, work = 0;
    const bool parsed = Hdf5HeapSlots(type, typeBytes, 0, idSlots, elementBytes, used, work);
    if (!walk.Take(4 * work) || !parsed) return false;
    if (std::any_of(idSlots.begin(), idSlots.end(), [](const THeapSlot& slot) { return slot.Nested; })) walk.Whole = false;
    return true;
  };
  // An address of all ones: none.
  const uint64_t none = offsetBytes >= 8 ? UINT64_MAX : (uint64_t(1) << (8 * offsetBytes)) - 1;
  // The heap ID places of an element, ready to look up: members at one place keep one ID, looked
  // up once against the shortest length any of them gives. False when an ID runs past the element.
  auto placesOf = [&](std::vector<THeapSlot>& idSlots, uint64_t elementBytes) {
    std::sort(idSlots.begin(), idSlots.end(), [](const THeapSlot& x, const THeapSlot& y) {
      return std::tie(x.Offset, x.Sequence, x.BaseBytes) < std::tie(y.Offset, y.Sequence, y.BaseBytes);
    });
    idSlots.erase(std::unique(idSlots.begin(), idSlots.end(),
                              [](const THeapSlot& x, const THeapSlot& y) { return x.Offset == y.Offset && x.Sequence == y.Sequence; }),
                  idSlots.end());
    for (const THeapSlot& slot : idSlots)
      if (slot.Offset > elementBytes || elementBytes - slot.Offset < (slot.Sequence ? 8 : 4) + uint64_t(offsetBytes)) return false;
    return true;
  };
  // Looks up each heap ID of the count elements laid out from data; a spent walk stops there (the
  // file is refused), an ID naming what its collection does not hold clears fits.
  auto lookUp = [&](const uint8_t* data, uint64_t count, uint64_t elementBytes, const std::vector<THeapSlot>& idSlots) {
    for (uint64_t e = 0; e < count && fits; ++e)
      for (const THeapSlot& slot : idSlots) {
        if (!walk.Take(kLookupCost)) return;
        const uint64_t id = e * elementBytes + slot.Offset, idBytes = (slot.Sequence ? 8 : 4) + uint64_t(offsetBytes);
        const uint64_t length = slot.Sequence ? Little(data + id, 4) : 0, place = Little(data + id + (slot.Sequence ? 4 : 0), offsetBytes);
        const uint64_t index = Little(data + id + idBytes - 4, 4);
        // A null reference or sequence names nothing. An empty sequence that names a collection
        // does not: the library copies that object whole into room made for none.
        if (place == 0) continue;
        const uint64_t most = slot.Sequence ? length * slot.BaseBytes : UINT64_MAX;
        if (!collectionHolds(place, index, most)) fits = false;
      }
  };
  // The elements a dataspace message gives: its version, rank, flags, then (version 1 after five
  // more bytes, version 2 after its kind, 2 for none) each dimension's size. False when it is not
  // one read here.
  auto elementsOf = [&](const uint8_t* space, uint64_t spaceBytes, uint64_t& elements) {
    if (spaceBytes < 4 || space[0] < 1 || space[0] > 2) return false;
    const int rank = space[1];
    const uint64_t dims = space[0] == 1 ? 8 : 4;
    elements = 1;
    if (space[0] == 2 && space[3] == 2) return elements = 0, true;  // no elements
    for (int d = 0; d < rank; ++d) {
      if (dims + uint64_t(d + 1) * uint64_t(lengthBytes) > spaceBytes) return false;
      const uint64_t extent = Little(space + dims + uint64_t(d) * uint64_t(lengthBytes), lengthBytes);
      if (extent != 0 && elements > UINT64_MAX / extent) return false;
      elements *= extent;
    }
    return true;
  };
  // An attribute's heap IDs, each looked up: false when they could not all be found.
  auto attribute = [&](const uint8_t* a, uint64_t n) {
    if (n < 8) return false;
    const int version = a[0], flags = a[1];
    const uint64_t nameBytes = Little(a + 2, 2), typeBytes = Little(a + 4, 2), spaceBytes = Little(a + 6, 2);
    // A shared datatype or dataspace names another object's: not read here.
    if (version < 1 || version > 3 || (version > 1 && (flags & 3) != 0)) return false;
    auto padded = [&](uint64_t v) { return version == 1 ? (v + 7) / 8 * 8 : v; };
    uint64_t p = version == 3 ? 9 : 8;
    p += padded(nameBytes);
    if (p > n || n - p < padded(typeBytes)) return false;
    const uint8_t* type = a + p;
    p += padded(typeBytes);
    if (p > n || n - p < padded(spaceBytes) || spaceBytes < 4) return false;
    const uint8_t* space = a + p;
    p += padded(spaceBytes);
    std::vector<THeapSlot> idSlots;
    uint64_t elementBytes = 0, elements = 0;
    if (!slotsOf(type, typeBytes, idSlots, elementBytes)) return false;
    if (idSlots.empty()) return true;
    if (elementBytes == 0 || !elementsOf(space, spaceBytes, elements)) return false;
    if (elements > (n - p) / elementBytes) return false;  // the data is not all here: the library refuses it
    if (!placesOf(idSlots, elementBytes)) return false;
    lookUp(a + p, elements, elementBytes, idSlots);
    return true;
  };
  // A dataset's messages that say where its values lie, kept as its header is read (its chunks
  // come in any order): its datatype, dataspace, layout and fill value, and whether it filters.
  // The datatype is read as it is met, each time, its cost taken from the budget then.
  struct TDatasetMessages {
    std::vector<uint8_t> Space, Layout, Fill, Pipeline;
    int Types = 0, FillType = 0;
    bool TypeRead = false, Filtered = false;
    std::vector<THeapSlot> Slots;
    uint64_t ElementBytes = 0;
  } dataset;
  // A dataset whose values keep heap IDs (netCDF's string variables): every ID in its fill value
  // and in its values, where they lie in its header (compact) or in one run of the file
  // (contiguous), or in chunks, filtered (compressed) or not, is looked up as an attribute's are.
  // Values the walk cannot read (a filter it does not know, chunks it cannot afford) clear Whole.
  auto datasetValues = [&](const TDatasetMessages& d) {
    std::vector<THeapSlot> idSlots = d.Slots;
    const uint64_t elementBytes = d.ElementBytes;
    uint64_t elements = 0;
    if (d.Types == 0) return;
    if (d.Types > 1 || !d.TypeRead) {
      walk.Whole = false;
      return;
    }
    if (idSlots.empty()) return;
    std::vector<THdf5Filter> filters;
    if (elementBytes == 0 || !placesOf(idSlots, elementBytes) || (d.Filtered && !Hdf5Filters(d.Pipeline, filters))) {
      walk.Whole = false;
      return;
    }
    // The fill value, which the library reads back as the dataset's type when the dataset opens:
    // the old message keeps its size at once; the new one its version, then (version 1 after
    // three bytes, version 2 after three more where it defines one, version 3 after its flags
    // where they define one) the size, then the value.
    if (!d.Fill.empty()) {
      const uint8_t* f = d.Fill.data();
      const uint64_t n = d.Fill.size(), undefined = UINT64_MAX - 1;
      uint64_t sizeAt = UINT64_MAX;
      if (d.FillType == 0x04) sizeAt = 0;
      else if (f[0] == 1) sizeAt = 4;
      else if (f[0] == 2 && n >= 4) sizeAt = f[3] != 0 ? 4 : undefined;
      else if (f[0] == 3 && n >= 2) sizeAt = (f[1] & 0x20) != 0 ? 2 : undefined;
      const bool sized = sizeAt < n && n - sizeAt >= 4 && Little(f + sizeAt, 4) <= n - sizeAt - 4;
      if (sizeAt != undefined && !sized) {
        walk.Whole = false;
      } else if (sized) {
        const uint64_t bytes = Little(f + sizeAt, 4);
        if (bytes == elementBytes) lookUp(f + sizeAt + 4, 1, elementBytes, idSlots);
        else if (bytes != 0) walk.Whole = false;
      }
    }
    if (d.Layout.size() < 2 || d.Space.empty() || !elementsOf(d.Space.data(), d.Space.size(), elements)) {
      walk.Whole = false;
      return;
    }
    // The elements of a run of the file, a piece at a time, each piece's bytes taken from the
    // budget, their IDs looked up; false when the run is not all in the file.
    std::vector<uint8_t> piece;
    auto runHolds = [&](uint64_t place, uint64_t count) {
      if (place >= ownEnd || count > (ownEnd - place) / elementBytes) return false;
      const uint64_t perPiece = std::max<uint64_t>(1, (uint64_t(1) << 16) / elementBytes);
      for (uint64_t e = 0; e < count && fits && !walk.Spent; e += perPiece) {
        const uint64_t some = std::min(perPiece, count - e);
        if (!walk.Take(some * elementBytes)) return true;
        piece.resize(size_t(some * elementBytes));
        if (!h.Seek(at + place + e * elementBytes) || !h.Bytes(piece.data(), piece.size())) return false;
        lookUp(piece.data(), some, elementBytes, idSlots);
      }
      return true;
    };
    // The layout (version 3 or 4): its class, then a compact one's size and values, a contiguous
    // one's place (all ones: none written yet, its values the fill value) and size, or (version 3)
    // a chunked one's rank plus one, its chunks' tree and each chunk's extents, the last the
    // element's size.
    const uint8_t* l = d.Layout.data();
    const uint64_t n = d.Layout.size(), O = uint64_t(offsetBytes);
    if ((l[0] != 3 && l[0] != 4) || l[1] > 2 || (l[1] == 2 && l[0] != 3) || (d.Filtered && l[1] != 2) ||
        elements > UINT64_MAX / elementBytes) {
      walk.Whole = false;
      return;
    }
    const uint64_t bytes = elements * elementBytes;
    if (l[1] == 0) {
      if (n < 4 || Little(l + 2, 2) > n - 4 || Little(l + 2, 2) < bytes) walk.Whole = false;
      else lookUp(l + 4, elements, elementBytes, idSlots);
      return;
    }
    if (l[1] == 1) {
      if (n < 2 + O + uint64_t(lengthBytes)) {
        walk.Whole = false;
        return;
      }
      const uint64_t place = Little(l + 2, offsetBytes), size = Little(l + 2 + O, lengthBytes);
      if (place != none && (size < bytes || !runHolds(place, elements))) walk.Whole = false;
      return;
    }
    const uint64_t ranks = n >= 3 ? l[2] : 0;
    if (ranks < 2 || n < 3 + O + 4 * ranks || Little(l + 3 + O + 4 * (ranks - 1), 4) != elementBytes) {
      walk.Whole = false;
      return;
    }
    uint64_t chunkElements = 1;
    for (uint64_t r = 0; r + 1 < ranks; ++r) {
      const uint64_t extent = Little(l + 3 + O + 4 * r, 4);
      if (extent == 0 || chunkElements > (uint64_t(1) << 32) / extent) {
        walk.Whole = false;
        return;
      }
      chunkElements *= extent;
    }
    // The chunks' tree: nodes ("TREE", kind 1) of a level, entries and siblings, then keys and
    // children in turn, a key being a chunk's stored size, its filters' mask and its place in each
    // rank; a leaf's children are the chunks, each holding its whole extent's elements.
    std::vector<uint64_t> treeNodes{Little(l + 3, offsetBytes)};
    std::set<uint64_t> treeSeen;
    const uint64_t keyBytes = 8 + 8 * ranks;
    std::vector<uint8_t> node, chunk;
    // A filtered chunk, undone whole in memory, its IDs looked up: false when it cannot be. One the
    // walk's budget for undoing cannot pay for (its stored and undone bytes, and its look-ups) is
    // left to the search by mark without spending the budget: a valid file of many compressed
    // strings is then searched as it was before its chunks could be read, never refused for them.
    constexpr uint64_t kMostUndoneChunk = uint64_t(64) << 20;
    const uint64_t chunkBytes = chunkElements * elementBytes;
    auto filteredChunkHolds = [&](uint64_t place, uint64_t stored, uint64_t mask) {
      if (place >= ownEnd || stored > ownEnd - place || chunkBytes > kMostUndoneChunk || stored > kMostUndoneChunk) return false;
      const uint64_t cost = stored + chunkBytes + chunkElements * idSlots.size() * kLookupCost;
      if (cost > walk.Undoing || cost > walk.Budget || !walk.Take(stored + chunkBytes)) return false;
      walk.Undoing -= cost;
      chunk.resize(size_t(stored));
      if (!h.Seek(at + place) || !h.Bytes(chunk.data(), chunk.size()) || !Hdf5Unfilter(filters, mask, chunk, chunkBytes))
        return false;
      lookUp(chunk.data(), chunkElements, elementBytes, idSlots);
      return true;
    };
    if (treeNodes[0] == none) return;
    while (!treeNodes.empty() && fits && !walk.Spent) {
      const uint64_t place = treeNodes.back();
      treeNodes.pop_back();
      if (!treeSeen.insert(place).second) continue;
      if (treeSeen.size() > (uint64_t(1) << 20)) {
        walk.Stop("a data set of strings or sequences keeps its values in more than 1048576 tree nodes, the most the import follows");
        return;
      }
      uint8_t head[8];
      if (place >= ownEnd || !h.Seek(at + place) || !h.Bytes(head, 8) || std::memcmp(head, "TREE", 4) != 0 || head[4] != 1) {
        walk.Whole = false;
        return;
      }
      const uint64_t entries = Little(head + 6, 2), nodeBytes = entries * (keyBytes + O) + keyBytes;
      if (!h.Skip(2 * O) || nodeBytes > h.Left() || !walk.Take(nodeBytes)) {
        if (!walk.Spent) walk.Whole = false;
        return;
      }
      node.resize(size_t(nodeBytes));
      if (!h.Bytes(node.data(), node.size())) {
        walk.Whole = false;
        return;
      }
      for (uint64_t e = 0; e < entries; ++e) {
        const uint8_t* key = &node[e * (keyBytes + O)];
        const uint64_t child = Little(key + keyBytes, offsetBytes);
        if (head[5] != 0) treeNodes.push_back(child);
        else if (!filters.empty() ? !filteredChunkHolds(child, Little(key, 4), Little(key + 4, 4))
                                  : Little(key, 4) < chunkBytes || !runHolds(child, chunkElements))
          walk.Whole = false;
      }
    }
  };
  // The object headers to read, and the group trees' nodes; each is read once.
  std::vector<uint64_t> headers{root}, nodes;
  std::set<uint64_t> seen{root};
  // The walk keeps every object it met (some 60 bytes each), as many as the file's bytes could
  // hold (a valid file's object header or tree node takes over 32 bytes), so a valid file of
  // hundreds of thousands of groups is walked whole; the walk's memory stays at most a few hundred
  // megabytes whatever the file. What lies past the limit would go unchecked: the file is
  // refused, saying so.
  const size_t mostObjects = size_t(std::clamp<uint64_t>(h.FileSize() / 32, uint64_t(1) << 18, uint64_t(1) << 22));
  auto follow = [&](std::vector<uint64_t>& to, uint64_t place) {
    if (place >= ownEnd) {
      walk.Whole = false;
    } else if (seen.count(place) != 0) {
      return;
    } else if (seen.size() >= mostObjects) {
      walk.Stop("its structure names more than " + std::to_string(mostObjects) +
                " objects (groups, data sets and the nodes listing them), the most the import follows in a file of its size");
    } else {
      seen.insert(place);
      to.push_back(place);
    }
  };
  // GDAL's drivers go through every group as they open a file, in a time growing with the square
  // of their number (40 s for 100,000 groups, minutes for 200,000), all the while giving no sign of
  // life, so the reader would be ended as stuck after its minute of silence. A file of more groups
  // than that is refused at once, saying why. A group is a header keeping a symbol table (0x11) or
  // its links' information (0x02).
  constexpr uint64_t kMostGroups = 200000;
  uint64_t groups = 0;
  struct TDense {
    uint64_t Heap, Tree;
    int Type;
  };
  std::vector<TDense> dense;  // each met once: an object header is read once
  auto visit = [&](int type, int flags, const uint8_t* m, uint64_t n) {
    if ((flags & 0x02) != 0) {  // a shared message: kept elsewhere
      if (type == 0x03 || type == 0x0C || type == 0x0B) walk.Whole = false;
      return;
    }
    if (type == 0x0C && !attribute(m, n)) walk.Whole = false;
    auto keep = [&](std::vector<uint8_t>& to) {
      if (!to.empty()) walk.Whole = false;  // a second one: not a dataset read here
      to.assign(m, m + n);
    };
    if (type == 0x03) {
      ++dataset.Types;
      dataset.Slots.clear();
      dataset.TypeRead = slotsOf(m, n, dataset.Slots, dataset.ElementBytes);
    }
    if (type == 0x01) keep(dataset.Space);
    if (type == 0x08) keep(dataset.Layout);
    if (type == 0x04 || type == 0x05) keep(dataset.Fill), dataset.FillType = type;
    if (type == 0x0B) dataset.Filtered = true, keep(dataset.Pipeline);
    if (type == 0x06 && n >= 2 && m[0] == 1) {  // a link: its flags, kind, creation order, character set, name, target
      const int f = m[1];
      uint64_t p = 2;
      int kind = 0;  // hard
      if ((f & 0x08) != 0) {
        if (p >= n) return;
        kind = m[p++];
      }
      p += ((f & 0x04) ? 8 : 0) + ((f & 0x10) ? 1 : 0);
      const uint64_t lengthSize = uint64_t(1) << (f & 3);
      if (p + lengthSize > n) return;
      p += lengthSize + Little(m + p, int(lengthSize));
      if (kind == 0 && p + uint64_t(offsetBytes) <= n) follow(headers, Little(m + p, offsetBytes));
    }
    if ((type == 0x11 || type == 0x02) && ++groups > kMostGroups)
      walk.Stop("it holds more than " + std::to_string(kMostGroups) +
                " groups; opening so many takes GDAL several minutes, past the minute the import waits for a sign of life");
    if (type == 0x11 && n >= uint64_t(offsetBytes)) follow(nodes, Little(m, offsetBytes));  // the symbol table's tree
    // Many links (0x02) or attributes (0x15): their version and flags, a creation index where the
    // flags track one (links 8 bytes, attributes 2), then the fractal heap (none while the messages
    // are few) and its name index.
    if ((type == 0x02 || type == 0x15) && n >= 2 && m[0] == 0) {
      const uint64_t p = 2 + ((m[1] & 1) != 0 ? (type == 0x02 ? 8 : 2) : 0);
      if (p + 2 * uint64_t(offsetBytes) <= n && Little(m + p, offsetBytes) != none)
        dense.push_back({Little(m + p, offsetBytes), Little(m + p + uint64_t(offsetBytes), offsetBytes), type == 0x02 ? 0x06 : 0x0C});
    }
  };
  const uint64_t entryBytes = 2 * uint64_t(offsetBytes) + 24;
  std::vector<uint8_t> node;
  while (fits && !walk.Spent && (!headers.empty() || !nodes.empty() || !dense.empty())) {
    if (!dense.empty()) {
      const TDense d = dense.back();
      dense.pop_back();
      if (!Hdf5DenseMessages(h, at, ownEnd, d.Heap, d.Tree, offsetBytes, lengthBytes, d.Type, visit, walk)) walk.Whole = false;
      continue;
    }
    if (!headers.empty()) {
      const uint64_t place = headers.back();
      headers.pop_back();
      // A damaged one is the library's to refuse; what it would have named goes unchecked here.
      dataset = {};
      if (!Hdf5HeaderMessages(h, at, ownEnd, place, offsetBytes, lengthBytes, visit, walk)) walk.Whole = false;
      else if (!walk.Spent) datasetValues(dataset);
      continue;
    }
    const uint64_t place = nodes.back();
    nodes.pop_back();
    // Until the node reads as one, what it names goes unchecked.
    bool read = false;
    uint8_t head[8];
    const bool headed = h.Seek(at + place) && h.Bytes(head, 8);
    if (headed && std::memcmp(head, "TREE", 4) == 0 && head[4] == 0) {
      // A group's tree node: its level, entries, siblings, then keys (heap offsets) and children.
      const uint64_t entries = Little(head + 6, 2), step = uint64_t(lengthBytes) + uint64_t(offsetBytes);
      read = h.Skip(2 * uint64_t(offsetBytes) + uint64_t(lengthBytes)) && entries <= h.Left() / step && walk.Take(entries * step);
      node.resize(read ? size_t(entries * step) : 0);
      read = read && h.Bytes(node.data(), node.size());
      // Pushed last first, the children are read in the order the file keeps them (each node
      // after the one before it, where the walker holds its bytes), not each further back.
      for (uint64_t i = entries; read && i-- > 0;) follow(nodes, Little(&node[i * step], offsetBytes));
    } else if (headed && std::memcmp(head, "SNOD", 4) == 0) {
      // A symbol table node: its entries, each a name's place and an object header's.
      const uint64_t entries = Little(head + 6, 2);
      read = entries <= h.Left() / entryBytes && walk.Take(entries * entryBytes);
      node.resize(read ? size_t(entries * entryBytes) : 0);
      read = read && h.Bytes(node.data(), node.size());
      for (uint64_t i = entries; read && i-- > 0;) follow(headers, Little(&node[i * entryBytes + uint64_t(offsetBytes)], offsetBytes));
    }
    if (!read) walk.Whole = false;
  }
  return fits;
}

// The superblock at the given place. Versions 0 and 1 keep their sizes at bytes 13 and 14, the
// versions of their parts (each 0) at 9, 10 and 12, two non-zero tree ranks at 16 and 18 (version 1
// a third at 24), then from byte 24 (version 1: 28) four addresses (base, free space, end of file,
// driver block) and the root group's entry (its name's offset, then its object header's address).
// Versions 2 and 3 keep their sizes at 9 and 10, then from byte 12 four addresses (base, extension,
// end of file, root group) and the checksum of all before it. Addresses are little-endian of the
// superblock's size, all ones meaning none; what they name is counted from the base, which the
// library moves to where it found the superblock (the end of the file moving with it).
bool Hdf5SuperblockFits(TFileWalker& h, uint64_t at, std::string* why) {
  uint8_t s[256];
  if (!h.Seek(at) || !h.Bytes(s, 16)) return false;
  const int version = s[8];
  if (version > 3) return false;
  const bool old = version < 2;
  const int offsetBytes = old ? s[13] : s[9], lengthBytes = old ? s[14] : s[10];
  auto written = [](int n) { return n == 2 || n == 4 || n == 8 || n == 16 || n == 32; };
  if (!written(offsetBytes) || !written(lengthBytes)) return false;
  const uint64_t first = version == 0 ? 24 : version == 1 ? 28 : 12;
  const uint64_t end = first + uint64_t(offsetBytes) * (old ? 6 : 4) + (old ? 0 : 4);
  if (!h.Bytes(s + 16, end - 16)) return false;
  if (old) {
    auto rank = [&](int i) { return s[i] | s[i + 1] << 8; };
    if (s[9] != 0 || s[10] != 0 || s[12] != 0 || rank(16) == 0 || rank(18) == 0 || (version == 1 && rank(24) == 0))
      return false;
  } else {
    const uint64_t summed = end - 4;
    const uint32_t stored = uint32_t(s[summed]) | uint32_t(s[summed + 1]) << 8 | uint32_t(s[summed + 2]) << 16 |
                            uint32_t(s[summed + 3]) << 24;
    if (Lookup3(s, size_t(summed)) != stored) return false;
  }
  // The i-th address; bytes beyond eight are not kept by the library.
  auto address = [&](int i) {
    const uint8_t* a = s + first + uint64_t(i) * uint64_t(offsetBytes);
    if (std::all_of(a, a + offsetBytes, [](uint8_t b) { return b == 0xff; })) return UINT64_MAX;
    uint64_t v = 0;
    for (int j = std::min(offsetBytes, 8); j-- > 0;) v = v << 8 | a[j];
    return v;
  };
  const uint64_t base = address(0), eof = address(2), root = address(old ? 5 : 3);
  // The end of the file from the base (modulo 2^64, as the library counts), which must lie in the
  // bytes from the superblock on; the root group's header starts before it.
  const uint64_t ownEnd = eof - base;
  if (!(eof != UINT64_MAX && ownEnd <= h.FileSize() - at && root != UINT64_MAX && root < ownEnd)) return false;
  if (!old && !Hdf5RootHeaderFits(h, at, ownEnd, root, offsetBytes, lengthBytes)) return false;
  // The walk reads no more than a few times the file's bytes (and a few megabytes) in all, however
  // its headers, trees and collections overlap and its IDs repeat: its time stays that of reading
  // the file. A walk that spent it leaves what it did not reach unchecked, and the file is refused.
  THdf5Walk walk;
  walk.Budget = 4 * h.FileSize() + (uint64_t(16) << 20);
  walk.Undoing = walk.Budget / 2;
  if (!Hdf5NamedCollectionsFit(h, at, ownEnd, root, offsetBytes, lengthBytes, walk) || walk.Spent) {
    if (why && walk.Spent) *why = walk.Why;
    return false;
  }
  // Where the walk reached everything the library follows, the collections it checked are all the
  // library reads: a mark anywhere else is data, a raster's cells among them. Else every place
  // that reads as a collection is checked.
  return walk.Whole || Hdf5HeapCollectionsFit(h, at, lengthBytes);
}

// An HF2 heightfield keeps its samples in square tiles of the side its header gives, each tile its
// 4-byte scale and offset, then each of its lines a byte naming its delta size, a 4-byte first
// value and a delta of at least a byte for every further sample: at least 8 bytes a tile and 4 a
// line beyond a byte a sample. GDAL's driver walks every tile the header claims as it opens the
// file, millions of them for a header of a few dozen bytes.
// The bytes the header claims at the least, from its first 28 bytes; 0 when it is no HF2 header.
double Hf2LeastBytes(const uint8_t (&s)[28]) {
  if (std::memcmp(s, "HF2\0", 4) != 0) return 0;
  auto little = [&](int at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;) v = v << 8 | s[at + i];
    return v;
  };
  const uint64_t width = little(6, 4), height = little(10, 4), tile = little(14, 2), extended = little(24, 4);
  if (tile == 0) return INFINITY;
  const double across = double((width + tile - 1) / tile), down = double((height + tile - 1) / tile);
  return double(sizeof s) + double(extended) + 8 * across * down + 4 * double(height) * across +
         double(width) * double(height);
}

bool Hf2Fits(TFileWalker& h) {
  uint8_t s[28];
  if (!h.Bytes(s, sizeof s)) return false;
  return Hf2LeastBytes(s) <= double(h.Left() + sizeof s);
}

// A gzip-compressed HF2 heightfield (.hfz, .hf2.gz), which GDAL's driver opens through its gzip
// reader, walking the claimed tiles through a stream it must inflate again and again. Deflate makes
// at most kMostInflatedPerByte bytes of a byte, so the header, the first bytes inflated, may claim
// no more than that of the file's bytes; only the header is inflated here, and a stream that holds
// less than its header claims fails in GDAL's read.

bool GzipHf2Fits(std::FILE* file, uint64_t size) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  uint8_t in[4096];
  uint8_t head[28];
  z.next_out = head;
  z.avail_out = sizeof head;
  int status = Z_OK;
  while (status == Z_OK && z.avail_out > 0) {
    if (z.avail_in == 0) {
      z.avail_in = uInt(std::fread(in, 1, sizeof in, file));
      z.next_in = in;
      if (z.avail_in == 0) break;
    }
    status = inflate(&z, Z_NO_FLUSH);
  }
  const bool whole = z.avail_out == 0;
  inflateEnd(&z);
  if (!whole) return false;
  const double least = Hf2LeastBytes(head);
  // Not an HF2 file inside: GDAL will not take it as one.
  return least == 0 || least <= kMostInflatedPerByte * double(size);
}

// A PNG picture is its mark, then chunks, each a 4-byte big-endian length, a 4-byte type, its data
// and a CRC of type and data, from the header (IHDR) to the end (IEND); its pixels are one deflate
// stream split over a run of IDAT chunks, none apart from the others. libpng decompresses the
// whole stream before it finds a picture cut short (no IEND) or damaged (a critical chunk's CRC),
// seconds for a large picture of a few hundred kilobytes, so the chunks are walked first, their
// CRCs summed without inflating anything, and the pixels the header claims must fit what the
// IDAT bytes can inflate to. A damaged CRC of an ancillary chunk (a lower-case first letter) libpng
// passes over, and so does this.
bool PngChunksFit(TFileWalker& h, uint64_t& idatBytes) {
  uint8_t head[13] = {};
  idatBytes = 0;
  bool sawHeader = false, inIdat = false, idatEnded = false;
  uint8_t piece[16 * 1024];
  for (;;) {
    uint64_t length = 0;
    uint8_t type[4];
    if (!h.Big(length, 4) || length > 0x7fffffffu || !h.Bytes(type, 4) || length + 4 > h.Left()) return false;
    const bool isHeader = std::memcmp(type, "IHDR", 4) == 0, isIdat = std::memcmp(type, "IDAT", 4) == 0;
    if (sawHeader == isHeader) return false;  // the header first, and only there
    if (isIdat && idatEnded) return false;
    if (inIdat && !isIdat) idatEnded = true;
    inIdat = isIdat;
    if (isIdat) idatBytes += length;
    const bool critical = (type[0] & 0x20) == 0;
    if (!critical) {
      if (!h.Skip(length + 4)) return false;
      continue;
    }
    uLong crc = crc32(crc32(0, nullptr, 0), type, 4);
    for (uint64_t left = length; left > 0;) {
      const uint64_t n = std::min<uint64_t>(left, sizeof piece);
      if (!h.Bytes(piece, n)) return false;
      if (isHeader && length - left < sizeof head)
        std::memcpy(head + (length - left), piece, size_t(std::min<uint64_t>(n, sizeof head - (length - left))));
      crc = crc32(crc, piece, uInt(n));
      left -= n;
    }
    uint64_t stored = 0;
    if (!h.Big(stored, 4) || stored != crc) return false;
    if (isHeader) {
      if (length != sizeof head) return false;
      sawHeader = true;
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  auto big = [&](int at) { return double(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]); };
  // libpng refuses a picture without pixels, or wider or higher than its own limit of a million,
  // as it reads the header; inflating its stream first could cost seconds.
  constexpr double kLibpngMostPixels = 1000000;
  if (big(0) == 0 || big(4) == 0 || big(0) > kLibpngMostPixels || big(4) > kLibpngMostPixels) return false;
  const int bits = head[8], colour = head[9];
  const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  // The pixels' own bits, without the filter byte of each row: the least the stream inflates to.
  const double pixelBytes = big(0) * big(4) * channels * bits / 8;
  return pixelBytes <= kMostInflatedPerByte * double(idatBytes);
}

// A vertical datum grid (.gtx) is a 40-byte big-endian header, whose last two numbers are its rows
// and columns, and then every sample, in at least 4 bytes. GDAL's driver reserves a whole row as
// it opens the file.
bool GtxFits(TFileWalker& h) {
  uint64_t rows = 0, columns = 0;
  if (!h.Seek(32) || !h.Big(rows, 4) || !h.Big(columns, 4)) return true;
  if (rows >= 0x80000000u || columns >= 0x80000000u) return true;  // negative: GDAL refuses them itself
  return 4 * double(rows) * double(columns) <= double(h.Left());
}

// A datum shift grid (CTable2) is a 160-byte header, whose width and height are little-endian
// at byte 128, and two 4-byte floats a cell. GDAL's driver reserves a whole row as it opens the
// file.
bool CTable2Fits(TFileWalker& h) {
  uint8_t size[8];
  if (!h.Seek(128) || !h.Bytes(size, sizeof size)) return true;  // too short: GDAL refuses it itself
  auto little = [&](int at) {
    return int32_t(uint32_t(size[at]) | uint32_t(size[at + 1]) << 8 | uint32_t(size[at + 2]) << 16 |
                   uint32_t(size[at + 3]) << 24);
  };
  const int32_t width = little(0), height = little(4);
  if (width <= 0 || height <= 0) return true;
  return 8 * double(width) * double(height) <= double(h.FileSize()) - 160;
}

// An HDF4 file is a chain of blocks of data descriptors (a count, the next block's offset, then a
// tag, reference, offset and length each), which name the file's elements. The HDF4 library reads
// the header of every vdata and vgroup as it opens a file and walks its counts and name lengths
// without looking at the element's length, copying the names into fixed buffers, so a damaged
// header reads past its element or writes past a buffer: each descriptor must lie inside the file,
// and each vdata and vgroup header must hold what its counts claim.
constexpr uint64_t kHdf4VdataHeader = 1962, kHdf4Vgroup = 1965;
constexpr uint64_t kHdf4MaxFields = 256, kHdf4MaxName = 64;

// The bytes of an HDF4 number type in a file (the flags of its byte order and of native types
// aside); 0 for a type the library does not know, which it refuses itself.
constexpr uint64_t kHdf4LittleEndian = 0x4000, kHdf4Native = 0x1000;
uint64_t Hdf4TypeBytes(uint64_t type) {
  switch (type) {
    case 3: case 4: case 20: case 21: return 1;   // characters, 8-bit integers
    case 22: case 23: return 2;                   // 16-bit integers
    case 5: case 24: case 25: return 4;           // 32-bit floats and integers
    case 6: case 26: case 27: return 8;           // 64-bit floats and integers
    default: return 0;
  }
}

// Walks a vdata (vdata true) or vgroup header of the given bytes, in a file of fileBytes. A vdata's
// records, its count times its record size, lie in the file: the library allocates them whole as it
// reads an attribute, and a count read as negative made that a claim of terabytes.
bool Hdf4HeaderHolds(const std::vector<uint8_t>& e, bool vdata, uint64_t fileBytes) {
  size_t at = 0;
  auto take = [&](size_t n, uint64_t& v) {
    if (n > e.size() - at) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | e[at + i];
    at += n;
    return true;
  };
  auto skip = [&](uint64_t n) { return n <= e.size() - at && (at += size_t(n), true); };
  auto name = [&](uint64_t limit) {
    uint64_t length = 0;
    return take(2, length) && length <= limit && skip(length);
  };
  uint64_t n = 0, ignored = 0;
  if (vdata) {
    // interlace, records (a signed count), record size, fields; each field's type, size, offset
    // and order, then its name; the vdata's name and class; its extension's tag and reference.
    uint64_t records = 0, recordBytes = 0;
    if (!skip(2) || !take(4, records) || !take(2, recordBytes) || records >= uint64_t(1) << 31 ||
        records * recordBytes > fileBytes)
      return false;
    if (!take(2, n) || n > kHdf4MaxFields || 8 * n > e.size() - at) return false;
    // Each field's type, its size in the record and its order (the values it holds): the library
    // copies order x the type's bytes of each record's field, and a record holds its fields.
    uint64_t fieldBytes = 0;
    for (uint64_t f = 0; f < n; ++f) {
      auto at16 = [&](uint64_t list) { return uint64_t(e[at + 2 * (list * n + f)]) << 8 | e[at + 2 * (list * n + f) + 1]; };
      const uint64_t type = at16(0) & ~uint64_t(kHdf4LittleEndian | kHdf4Native), size = at16(1), order = at16(3);
      const uint64_t bytes = Hdf4TypeBytes(type);
      if (bytes != 0 && order * bytes != size) return false;
      fieldBytes += size;
    }
    if (fieldBytes > recordBytes || !skip(8 * n)) return false;
    for (uint64_t f = 0; f < n; ++f)
      if (!name(UINT16_MAX)) return false;
  } else {
    // elements, each one's tag and reference.
    if (!take(2, n) || !skip(4 * n)) return false;
  }
  return name(kHdf4MaxName) && name(kHdf4MaxName) && take(2, ignored) && take(2, ignored);
}

// A dimension record of a scientific data set: its rank, each dimension's length, then the number
// type of its data and of each dimension's scale, each a tag and a reference. The HDF4 library
// reads each number type as it opens the file, and one it cannot read leaves a buffer of the
// library's own freed but still held, which its next open frees again: each must be a number type
// element the file holds.
constexpr uint64_t kHdf4NumberType = 106, kHdf4Dimensions = 701;

bool Hdf4DimensionsNameNumberTypes(const std::vector<uint8_t>& e, const std::vector<uint64_t>& numberTypes) {
  auto big = [&](size_t at, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | e[at + i];
    return v;
  };
  if (e.size() < 2) return false;
  const uint64_t rank = big(0, 2);
  const uint64_t types = 4 * rank + 2;
  if ((e.size() - 2) / 8 < rank || e.size() < types + 4 * (rank + 1)) return false;
  for (uint64_t i = 0; i <= rank; ++i) {
    const size_t at = size_t(types + 4 * i);
    if (big(at, 2) != kHdf4NumberType ||
        !std::binary_search(numberTypes.begin(), numberTypes.end(), big(at + 2, 2)))
      return false;
  }
  return true;
}

bool Hdf4Fits(TFileWalker& h) {
  std::vector<uint64_t> numberTypes;                            // the references of the number types
  std::vector<std::pair<uint64_t, uint64_t>> dimensionRecords;  // the offset and length of each
  std::vector<std::pair<uint64_t, uint64_t>> spans;             // of every element and block, start and end
  std::set<uint64_t> named;                                     // each descriptor's tag and reference
  uint64_t block = 4;
  // Every block takes 6 bytes at the least, so a chain longer than that loops.
  for (uint64_t blocks = 0; block != 0; ++blocks) {
    uint64_t count = 0, next = 0;
    if (blocks > h.FileSize() / 6 || !h.Seek(block) || !h.Big(count, 2) || !h.Big(next, 4)) return false;
    // The HDF4 library refuses a block without descriptors, and one naming a tag and reference a
    // descriptor named before, only after it built its tables for the file, which it then keeps
    // for good: each such open cost the process memory.
    if (count == 0 || count > h.Left() / 12) return false;
    spans.emplace_back(block, block + 6 + 12 * count);
    std::vector<std::pair<uint64_t, uint64_t>> headers;  // offset and length, each with vdata or not
    std::vector<bool> isVdata;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t tag = 0, ref = 0, offset = 0, length = 0;
      if (!h.Big(tag, 2) || !h.Big(ref, 2) || !h.Big(offset, 4) || !h.Big(length, 4)) return false;
      // The library knows a special element's descriptor by its tag without the special mark.
      const uint64_t baseTag = (tag & 0x8000) == 0 ? tag & ~uint64_t(0x4000) : tag;
      if (tag != 1 && !named.insert(baseTag << 16 | ref).second) return false;
      if (tag == 1 || offset == 0xFFFFFFFFu || length == 0xFFFFFFFFu) continue;  // empty or without data
      if (offset + length > h.FileSize()) return false;
      if (length > 0) spans.emplace_back(offset, offset + length);
      if (tag == kHdf4VdataHeader || tag == kHdf4Vgroup) {
        headers.emplace_back(offset, length);
        isVdata.push_back(tag == kHdf4VdataHeader);
      }
      if (tag == kHdf4NumberType) numberTypes.push_back(ref);
      if (tag == kHdf4Dimensions) dimensionRecords.emplace_back(offset, length);
    }
    for (size_t i = 0; i < headers.size(); ++i) {
      std::vector<uint8_t> element(size_t(headers[i].second));
      if (!h.Seek(headers[i].first) || !h.Bytes(element.data(), element.size()) || !Hdf4HeaderHolds(element, isVdata[i], h.FileSize()))
        return false;
    }
    block = next;
  }
  // Elements lie apart, from each other and from the descriptor blocks, but where two descriptors
  // name the same bytes (the library's aliases for old readers): one named inside another's bytes
  // (the descriptors themselves, or another element's) gives its reader bytes that are not its own,
  // which GDAL reads past the end of as an attribute's text.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i] != spans[i - 1] && spans[i].first < spans[i - 1].second) return false;
  std::sort(numberTypes.begin(), numberTypes.end());
  for (const auto& [offset, length] : dimensionRecords) {
    std::vector<uint8_t> element(static_cast<size_t>(length));
    if (!h.Seek(offset) || !h.Bytes(element.data(), element.size()) ||
        !Hdf4DimensionsNameNumberTypes(element, numberTypes))
      return false;
  }
  return true;
}

// A TIFF (or BigTIFF) keeps the samples of each pixel of its first image in its first directory
// (tag 277). GDAL makes a band for every sample as it opens the file, over a second for the tens
// of thousands a damaged directory may claim; a TIFF writer lists each sample's bits (tag 258) in
// 2 bytes, so a file holding fewer than 2 bytes a sample was never written with that many.
bool TiffSamplesFit(TFileWalker& h, bool little, bool bigTiff) {
  auto number = [&](uint64_t& v, int bytes) {
    uint8_t b[8];
    if (!h.Bytes(b, uint64_t(bytes))) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[little ? bytes - 1 - i : i];
    return true;
  };
  const int offsetBytes = bigTiff ? 8 : 4, countBytes = bigTiff ? 8 : 2;
  uint64_t directory = 0, entries = 0;
  if (!h.Seek(bigTiff ? 8 : 4) || !number(directory, offsetBytes) || !h.Seek(directory) || !number(entries, countBytes))
    return true;  // no first directory: GDAL refuses the file itself
  // A strip's or tile's place and length lists: where one lies past the file's end (a file cut
  // before them), GDAL reads each block's place as 0, takes every block for a sparse one and
  // gives a raster of zeros.
  auto isBlockList = [](uint64_t tag) { return tag == 273 || tag == 279 || tag == 324 || tag == 325; };
  auto typeBytes = [](uint64_t type) -> uint64_t {
    switch (type) {
      case 3: case 8: return 2;
      case 4: case 9: case 11: case 13: return 4;
      case 16: case 17: case 18: return 8;
      default: return 0;
    }
  };
  for (uint64_t i = 0; i < entries; ++i) {
    uint64_t tag = 0, type = 0, count = 0, value = 0;
    if (!number(tag, 2) || !number(type, 2) || !number(count, offsetBytes)) return true;
    if (tag == 277 && type == 3) {
      if (!number(value, 2)) return true;
      if (value > 2 && 2 * value > h.FileSize()) return false;
      if (!h.Skip(uint64_t(offsetBytes - 2))) return true;
      continue;
    }
    if (isBlockList(tag) && typeBytes(type) != 0 && count > 0) {
      if (!number(value, offsetBytes)) return true;
      const uint64_t size = typeBytes(type), bytes = count * size;
      if (count > h.FileSize() / size) return false;
      if (bytes > uint64_t(offsetBytes) && (value > h.FileSize() || bytes > h.FileSize() - value)) return false;
      continue;
    }
    if (!h.Skip(uint64_t(offsetBytes))) return true;
  }
  return true;
}

// An ERDAS Imagine file keeps a tree of entries, each its next sibling's, its first child's and
// its data's place and its data's length (little-endian, after its previous and parent entries'
// places), then its name and type. GDAL allocates an entry's whole data as it reads the entry, so
// each entry's data must lie inside the file; an entry that cannot be read, or one met again, ends
// its branch and is left to GDAL. A layer's block table (an Edms_State entry: three counts and its
// compression, then the number of blocks, a place and each block's file code, place, length, whether
// it holds data and its compression) names where each block lies: GDAL allocates a compressed
// block's whole length as it reads it, so each block that holds data must lie inside the file.
bool HfaBlocksFit(TFileWalker& h, uint64_t data, uint64_t length) {
  constexpr uint64_t kTable = 22, kBlock = 14;
  if (length < kTable || !h.Seek(data + 14)) return true;
  uint8_t b[kBlock];
  auto little = [&](int at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;) v = v << 8 | b[at + i];
    return v;
  };
  if (!h.Bytes(b, 4)) return true;
  const uint64_t blocks = std::min(little(0, 4), (length - kTable) / kBlock);
  if (!h.Seek(data + kTable)) return true;
  for (uint64_t i = 0; i < blocks; ++i) {
    if (!h.Bytes(b, kBlock)) return true;
    const uint64_t at = little(2, 4), bytes = little(6, 4), holdsData = little(10, 2);
    if (holdsData != 0 && bytes > 0 && at + bytes > h.FileSize()) return false;
  }
  return true;
}

bool HfaEntriesFit(TFileWalker& h) {
  auto little = [&](uint64_t& v, int bytes) {
    uint8_t b[4];
    if (!h.Bytes(b, uint64_t(bytes))) return false;
    v = 0;
    for (int i = bytes; i-- > 0;) v = v << 8 | b[i];
    return true;
  };
  uint64_t header = 0, root = 0;
  if (!h.Seek(16) || !little(header, 4) || !h.Seek(header) || !h.Skip(8) || !little(root, 4)) return true;
  std::vector<uint64_t> toVisit{root};
  std::set<uint64_t> seen;
  while (!toVisit.empty()) {
    const uint64_t at = toVisit.back();
    toVisit.pop_back();
    if (at == 0 || !seen.insert(at).second) continue;
    uint64_t next = 0, child = 0, data = 0, length = 0;
    char type[33] = {};
    if (!h.Seek(at) || !little(next, 4) || !h.Skip(8) || !little(child, 4) || !little(data, 4) || !little(length, 4) ||
        !h.Skip(64) || !h.Bytes(type, 32))
      continue;
    if (length > 0 && data + length > h.FileSize()) return false;
    if (std::strcmp(type, "Edms_State") == 0 && !HfaBlocksFit(h, data, length)) return false;
    toVisit.push_back(next);
    toVisit.push_back(child);
  }
  return true;
}

bool EndsWith(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

bool HeaderClaimsFit(const std::string& fileName, std::string* why) {
  const TFile file(std::fopen(fileName.c_str(), "rb"));
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return true;
  const off_t end = ftello(file.get());
  if (end < 8 || fseeko(file.get(), 0, SEEK_SET) != 0) return true;
  const uint64_t size = uint64_t(end);
  TFileWalker h(file.get(), size);
  // GDAL knows a vertical datum grid by its name alone, whatever its bytes begin with.
  if (EndsWith(fileName, ".gtx") && !GtxFits(h)) return false;
  uint8_t magic[8];
  if (!h.Seek(0) || !h.Bytes(magic, 8)) return true;
  if (std::memcmp(magic, "CDF", 3) == 0 && (magic[3] == 1 || magic[3] == 2 || magic[3] == 5))
    return h.Seek(4) && ClassicNetcdfFits(h, magic[3]);
  if (std::memcmp(magic, "HF2\0", 4) == 0) return h.Seek(0) && Hf2Fits(h);
  // GDAL takes Imagine's mark in any case too.
  uint8_t mark[15];
  if (std::toupper(magic[0]) == 'E' && h.Seek(0) && h.Bytes(mark, sizeof mark) &&
      std::equal(mark, mark + sizeof mark, "EHFA_HEADER_TAG", [](uint8_t a, char b) { return std::toupper(a) == b; }))
    return HfaEntriesFit(h);
  if (std::memcmp(magic, "\x0e\x03\x13\x01", 4) == 0) return Hdf4Fits(h);
  if (uint64_t idatBytes = 0; std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
    return PngChunksFit(h, idatBytes) && PngStreamHoldsEveryRow(file.get(), size, idatBytes);
  if (std::memcmp(magic, "\xff\xd8\xff", 3) == 0) return JpegMarkersWhole(file.get(), size);
  if (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0) return GifBlocksWhole(file.get(), size);
  for (const bool little : {true, false})
    for (const bool bigTiff : {false, true})
      if (std::memcmp(magic, little ? (bigTiff ? "II+\0" : "II*\0") : (bigTiff ? "MM\0+" : "MM\0*"), 4) == 0)
        return TiffSamplesFit(h, little, bigTiff);
  // GDAL takes the datum shift grid's mark in any case.
  if (std::equal(magic, magic + 8, "CTABLE V", [](uint8_t a, char b) { return std::toupper(a) == b; }))
    return CTable2Fits(h);
  if (magic[0] == 0x1f && magic[1] == 0x8b && (EndsWith(fileName, ".hfz") || EndsWith(fileName, ".hf2.gz")))
    return GzipHf2Fits(file.get(), size);
  // The HDF5 library finds a superblock behind a user block too, whatever the file begins with.
  if (uint64_t at = 0; FindHdf5Superblock(h, at)) return Hdf5SuperblockFits(h, at, why);
  return true;
}
