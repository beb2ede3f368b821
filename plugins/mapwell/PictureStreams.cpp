#include "plugins/mapwell/PictureStreams.h"

#include <cpl_vsi.h>
#include <gdal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "plugins/mapwell/FileWalker.h"

namespace {

// A PNG's rows as its stream holds them: each pass of the interlacing (one pass when none), as
// a count of rows and the bytes of each, its filter byte first.
struct TPass {
  uint64_t Rows, RowBytes;
};

std::vector<TPass> PngPasses(uint64_t width, uint64_t height, int bits, int colour, bool interlaced) {
  const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  auto pass = [&](uint64_t w, uint64_t h) { return TPass{w == 0 ? 0 : h, 1 + (w * uint64_t(channels * bits) + 7) / 8}; };
  if (!interlaced) return {pass(width, height)};
  // Adam7: each pass's first column and row, and its steps across and down.
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<TPass> passes;
  for (const auto& [x0, y0, dx, dy] : kAdam7) {
    const uint64_t w = width > uint64_t(x0) ? (width - uint64_t(x0) + uint64_t(dx) - 1) / uint64_t(dx) : 0;
    const uint64_t h = height > uint64_t(y0) ? (height - uint64_t(y0) + uint64_t(dy) - 1) / uint64_t(dy) : 0;
    passes.push_back(pass(w, h));
  }
  return passes;
}

// Follows the inflated bytes row by row: each row's filter byte must be one libpng knows (0 to 4).
class TPngRows {
 public:
  explicit TPngRows(std::vector<TPass> passes) : Passes(std::move(passes)) { NextRow(); }
  bool Done() const { return Pass == Passes.size(); }
  // False at a filter libpng refuses.
  bool Take(const uint8_t* data, size_t n) {
    while (n > 0 && !Done()) {
      if (LeftInRow == Passes[Pass].RowBytes && data[0] > 4) return false;
      const size_t k = size_t(std::min<uint64_t>(n, LeftInRow));
      data += k, n -= k, LeftInRow -= k;
      if (LeftInRow == 0) ++Row, NextRow();
    }
    return true;
  }

 private:
  void NextRow() {
    while (Pass < Passes.size() && Row == Passes[Pass].Rows) ++Pass, Row = 0;
    if (Pass < Passes.size()) LeftInRow = Passes[Pass].RowBytes;
  }
  std::vector<TPass> Passes;
  size_t Pass = 0;
  uint64_t Row = 0, LeftInRow = 0;
};

// An inflater of the zlib stream whole: zlib checks its two-byte header (deflate, a window of at
// most 32 kB, no preset dictionary) and reads its closing checksum, which TStreamChecksum sums
// instead of inflate, so the bytes are summed at the speed they repeat at.
struct TInflater {
  z_stream Z{};
  bool Ready = inflateInit(&Z) == Z_OK && inflateValidate(&Z, 0) == Z_OK;
  ~TInflater() { inflateEnd(&Z); }
  TInflater() = default;
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
};

// The Adler-32 checksum of a zlib stream's inflated bytes, summed through zlib's adler32 and
// adler32_combine. A picture of under a megabyte that inflates to hundreds is a flat one, most of
// its bytes one block repeated (a row of equal heights), and summing those bytes one by one costs
// a third of inflating them: a block equal to the one before it adds that block's checksum again,
// a run of them in as many steps as the run's length has bits, without its bytes being summed.
class TStreamChecksum {
 public:
  void Add(const uint8_t* data, size_t n) {
    if (Held > 0) {
      const size_t k = std::min(n, kBlock - Held);
      std::memcpy(Hold.data() + Held, data, k);
      data += k, n -= k, Held += k;
      if (Held < kBlock) return;
      Blocks(Hold.data(), 1);
      Held = 0;
    }
    const size_t whole = n / kBlock;
    Blocks(data, whole);
    Held = n - whole * kBlock;
    std::memcpy(Hold.data(), data + whole * kBlock, Held);
  }
  uLong Value() {
    AddRepeats();
    return adler32_z(Sum, Hold.data(), Held);
  }

 private:
  static constexpr size_t kBlock = 256;

  // Whole blocks, each compared with the one before it (the last of the previous call for the first).
  void Blocks(const uint8_t* data, size_t count) {
    size_t unsummed = 0;  // the first block not summed yet
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* block = data + i * kBlock;
      const uint8_t* before = i > 0 ? block - kBlock : HasLast ? Last.data() : nullptr;
      if (!before || std::memcmp(block, before, kBlock) != 0) {
        RepeatValid = false;
        continue;
      }
      if (unsummed < i) {
        AddRepeats();
        Sum = adler32_z(Sum, data + unsummed * kBlock, (i - unsummed) * kBlock);
      }
      if (!RepeatValid) RepeatSum = adler32_z(adler32_z(0, nullptr, 0), block, kBlock), RepeatValid = true;
      ++Repeats;
      unsummed = i + 1;
    }
    if (unsummed < count) {
      AddRepeats();
      Sum = adler32_z(Sum, data + unsummed * kBlock, (count - unsummed) * kBlock);
    }
    if (count > 0) std::memcpy(Last.data(), data + (count - 1) * kBlock, kBlock), HasLast = true;
  }
  // The repeated blocks not added yet: the checksum of 1, 2, 4 ... blocks, each added where the
  // count has that bit.
  void AddRepeats() {
    uLong run = RepeatSum;
    z_off64_t length = kBlock;
    for (uint64_t k = Repeats; k > 0; k >>= 1, run = adler32_combine64(run, run, length), length *= 2)
      if (k & 1) Sum = adler32_combine64(Sum, run, length);
    Repeats = 0;
  }

  uLong Sum = adler32_z(0, nullptr, 0);
  std::array<uint8_t, kBlock> Hold{}, Last{};  // bytes short of a whole block; the last whole block
  size_t Held = 0;
  bool HasLast = false;
  uLong RepeatSum = 0;  // of the block that repeats, while RepeatValid
  bool RepeatValid = false;
  uint64_t Repeats = 0;  // blocks repeated and not added yet
};

bool IsJpegFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Passes over a JPEG scan's entropy-coded bytes to the marker that ends them, leaving the reader
// at that marker's second byte: a 0xFF there is followed by 0 (a stuffed byte), a restart marker,
// or more 0xFF (fill) before the marker. False when the file ends first.
bool SkipEntropyData(TFileWalker& r, uint8_t& marker) {
  bool afterFF = false;
  for (;;) {
    const uint8_t* data = nullptr;
    size_t n = 0;
    if (!r.Window(data, n)) return false;
    size_t i = 0;
    while (i < n) {
      if (!afterFF) {
        const void* ff = std::memchr(data + i, 0xFF, n - i);
        if (!ff) {
          i = n;
          break;
        }
        i = size_t(static_cast<const uint8_t*>(ff) - data) + 1;
        afterFF = true;
        continue;
      }
      const uint8_t b = data[i++];
      if (b == 0xFF) continue;
      afterFF = false;
      if (b == 0 || (b >= 0xD0 && b <= 0xD7)) continue;
      r.Take(i);
      marker = b;
      return true;
    }
    r.Take(i);
  }
}

// Follows a GIF image's LZW codes as the GIF library below GDAL decodes them, without making a
// pixel: a code stands for as many pixels as its table entry's string is long, and the table keeps
// each entry's prefix and, once traced, its string's length, never its bytes. So a picture whose
// data ends, or whose codes name a string the library cannot trace, before its last pixel is
// refused for the cost of its codes, not of decoding every pixel before the fault.
class TLzwCodes {
 public:
  TLzwCodes(uint8_t minimumBits, uint64_t pixels)
      : Minimum(std::min<uint8_t>(minimumBits, 8)), Clear(1u << Minimum), Pixels(pixels) {
    std::fill(Prefix.begin(), Prefix.end(), uint16_t(kNone));
    Restart();
  }
  // The library takes a minimum code size of at most 8 bits.
  static bool Readable(uint8_t minimumBits) { return minimumBits <= 8; }
  // The bytes of one data sub-block: false at a code the library refuses.
  bool Take(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n && Pixels > 0; ++i) {
      Bits |= uint32_t(data[i]) << Held;
      Held += 8;
      while (Held >= Width && Pixels > 0) {
        // The code is taken at the width it was written with; the count of codes read widens the
        // next one as the library counts them (every code, the first after a clear too).
        const uint32_t code = Bits & ((1u << Width) - 1);
        Bits >>= Width;
        Held -= Width;
        if (Running < kCodes + 1 && ++Running > Top && Width < 12) Top <<= 1, ++Width;
        if (!Code(code)) return false;
      }
    }
    return true;
  }
  // The data ended: false when it ended before the image's last pixel.
  bool Ended() const { return Pixels == 0; }

 private:
  static constexpr uint32_t kCodes = 4096;
  static constexpr uint32_t kNone = 0xFFFF;  // no entry, or no code before this one
  static constexpr uint16_t kUntraced = 0;  // an entry whose string's length is not known yet

  void Restart() {
    // Only the entries made since the last clear were set.
    for (uint32_t e = Clear + 2; e < Made; ++e) Prefix[e] = kNone, Length[e] = kUntraced;
    Made = Clear + 2;
    Running = Clear + 2;
    Width = Minimum + 1u;
    Top = 1u << Width;
    Previous = kNone;
  }
  bool Code(uint32_t code) {
    if (code == Clear) return Restart(), true;
    if (code == Clear + 1) return false;  // the end of the data, before the last pixel
    uint32_t made = 1;
    if (code > Clear) {
      // A code without an entry (the one it makes, or one beyond: the library takes both alike)
      // stands for the string before it and one byte more; where that string cannot be traced
      // either (the code before had no entry too), the library finds no byte to add and refuses.
      if (Prefix[code] != kNone) {
        made = Traced(code);
      } else {
        const uint32_t before = Previous == kNone ? 0 : Traced(Previous);
        made = before == 0 ? 0 : before + 1;
      }
      if (made == 0 || made >= kCodes) return false;  // the library's "image defect"
    }
    if (made >= Pixels) return Pixels = 0, true;  // the last pixel came: the rest is not read
    Pixels -= made;
    // The entry this code makes grows from the code before it; a full table takes no more.
    const uint32_t entry = Running - 2;
    if (Previous != kNone && entry < kCodes && Prefix[entry] == kNone) {
      Prefix[entry] = uint16_t(Previous);
      Length[entry] = kUntraced;
      Made = std::max(Made, entry + 1);
    }
    Previous = code;
    return true;
  }
  // The length of an entry's string as the library traces it, from the entry through the prefixes
  // to a single byte; 0 where the trace reaches an entry not made yet. Each length found is kept:
  // an entry's prefixes are never changed until a clear, so no string is traced twice, and a
  // string of an entry grown from an unmade one is traced once that one is made. A string as
  // long as the library's stack (4095 bytes), or a trace that comes back to an entry on it, is as
  // long as kCodes: the library refuses it.
  uint32_t Traced(uint32_t code) {
    uint32_t count = 0, at = code;
    while (at > Clear && Length[at] == kUntraced) {
      if (count == kCodes || Prefix[at] == kNone) return count == kCodes ? kCodes : 0;
      Trace[count++] = uint16_t(at);
      at = Prefix[at];
    }
    uint32_t length = at > Clear ? Length[at] : 1;
    while (count > 0) length = std::min(length + 1, kCodes), Length[Trace[--count]] = uint16_t(length);
    return length;
  }

  const uint8_t Minimum;
  const uint32_t Clear;
  uint64_t Pixels;  // still to come
  std::array<uint16_t, kCodes> Prefix{}, Length{};  // each entry's: the entry it grew from, its string's length
  std::array<uint16_t, kCodes> Trace{};             // the entries of a string being traced
  uint32_t Made = 0;                                // past the last entry made since a clear
  uint32_t Running = 0, Width = 0, Top = 0;         // the library's count of codes, their width and its limit
  uint32_t Previous = kNone;
  uint32_t Bits = 0, Held = 0;  // read and not yet taken as codes
};

// A GIF's chain of data sub-blocks, each a length byte and its bytes, ended by an empty one; an
// image's are handed to its codes' follow.
bool SkipSubBlocks(TFileWalker& r, TLzwCodes* codes = nullptr) {
  for (;;) {
    uint8_t n = 0;
    if (!r.Byte(n)) return false;
    if (n == 0) return !codes || codes->Ended();
    if (!codes) {
      if (!r.Skip(n)) return false;
      continue;
    }
    uint8_t block[255];
    if (!r.Bytes(block, n) || !codes->Take(block, n)) return false;
  }
}

// A one-pixel 16-bit grey PNG, interlaced or not, of the sample 0x0102: its two bytes differ.
std::vector<uint8_t> OnePixelPng16(bool interlaced) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const uint8_t* data, size_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(n >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + n);
    uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), 4);
    if (n > 0) crc = crc32(crc, data, uInt(n));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  };
  const uint8_t header[13] = {0, 0, 0, 1, 0, 0, 0, 1, 16, 0, 0, 0, uint8_t(interlaced ? 1 : 0)};
  chunk("IHDR", header, sizeof header);
  const uint8_t row[3] = {0, 0x01, 0x02};  // filter "None", then the sample, most significant byte first
  std::array<uint8_t, 64> stream{};
  uLongf n = stream.size();
  compress(stream.data(), &n, row, sizeof row);
  chunk("IDAT", stream.data(), n);
  chunk("IEND", nullptr, 0);
  return png;
}

// How the installed GDAL reads the one-pixel picture: with its bytes swapped or not. A picture it
// cannot read at all is taken as read in order.
bool ReadsOnePixelSwapped(bool interlaced) {
  std::vector<uint8_t> png = OnePixelPng16(interlaced);
  const std::string name = "/vsimem/mapwell-sample-order-" + std::to_string(getpid()) + (interlaced ? "-i.png" : ".png");
  VSILFILE* file = VSIFileFromMemBuffer(name.c_str(), png.data(), vsi_l_offset(png.size()), FALSE);
  if (!file) return false;
  VSIFCloseL(file);
  uint16_t sample = 0;
  {
    static const char* const kPng[] = {"PNG", nullptr};
    const std::unique_ptr<void, void (*)(GDALDatasetH)> data(
        GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, kPng, nullptr, nullptr),
        [](GDALDatasetH d) { GDALClose(d); });
    if (data && GDALGetRasterCount(data.get()) == 1 &&
        GDALRasterIO(GDALGetRasterBand(data.get(), 1), GF_Read, 0, 0, 1, 1, &sample, 1, 1, GDT_UInt16, 0, 0) != CE_None)
      sample = 0;
  }
  VSIUnlink(name.c_str());
  return sample == 0x0201;
}

}  // namespace

bool PngStreamHoldsEveryRow(std::FILE* file, uint64_t size, uint64_t idatBytes) {
  TFileWalker r(file, size);
  if (!r.Skip(8)) return false;  // the signature
  TInflater inflater;
  if (!inflater.Ready) return false;
  std::unique_ptr<TPngRows> rows;
  uint64_t expected = 0, inflated = 0;
  uint64_t used = 0;  // of the IDAT bytes, before the piece being inflated
  TStreamChecksum checksum;
  // The last four bytes of the pieces inflated before, for a checksum that begins in one of them.
  std::array<uint8_t, 4> before{};
  auto keep = [&before](const uint8_t* data, size_t n) {
    for (size_t i = n - std::min<size_t>(n, 4); i < n; ++i) before = {before[1], before[2], before[3], data[i]};
  };
  // A larger buffer makes fewer calls, each of which copies inflate's window; this one stays in
  // the processor's cache.
  std::vector<uint8_t> out(256 * 1024);
  for (;;) {
    uint64_t length = 0;
    uint8_t type[4];
    if (!r.Big(length, 4) || !r.Bytes(type, 4)) return false;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      uint8_t h[13];
      if (length != sizeof h || !r.Bytes(h, sizeof h) || !r.Skip(4)) return false;
      auto big = [&](int at) { return uint64_t(h[at]) << 24 | uint64_t(h[at + 1]) << 16 | uint64_t(h[at + 2]) << 8 | h[at + 3]; };
      std::vector<TPass> passes = PngPasses(big(0), big(4), h[8], h[9], h[12] != 0);
      for (const TPass& p : passes) expected += p.Rows * p.RowBytes;
      rows = std::make_unique<TPngRows>(std::move(passes));
      continue;
    }
    // The stream runs through the IDAT chunks, one after the other (HeaderClaims.cpp proved them
    // a single run): any other chunk before every row came is a picture without them.
    if (std::memcmp(type, "IDAT", 4) != 0) {
      if (inflated > 0 || std::memcmp(type, "IEND", 4) == 0) return false;
      if (!r.Skip(length + 4)) return false;
      continue;
    }
    if (!rows) return false;
    uint64_t left = length;
    while (left > 0) {
      const uint8_t* data = nullptr;
      size_t n = 0;
      if (!r.Window(data, n)) return false;
      n = size_t(std::min<uint64_t>(n, left));
      inflater.Z.next_in = const_cast<Bytef*>(data);
      inflater.Z.avail_in = uInt(n);
      // Each piece is inflated into the one reused buffer, counted, its filter bytes looked at.
      do {
        inflater.Z.next_out = out.data();
        inflater.Z.avail_out = uInt(out.size());
        // A preset dictionary or a damaged block is an error here.
        const int status = inflate(&inflater.Z, Z_NO_FLUSH);
        const size_t made = out.size() - inflater.Z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
        inflated += made;
        if (!rows->Take(out.data(), made)) return false;
        checksum.Add(out.data(), made);
        // The stream ended with the four bytes of its checksum, most significant first: whole if
        // they are right and every row came before its end.
        if (status == Z_STREAM_END) {
          const size_t end = n - inflater.Z.avail_in;
          keep(data, end);
          const uLong stated = uLong(before[0]) << 24 | uLong(before[1]) << 16 | uLong(before[2]) << 8 | before[3];
          return stated == checksum.Value() && inflated >= expected;
        }
        // What is left of the stream cannot make the rows still missing (a few bytes more for
        // what inflate may hold back).
        const uint64_t unread = idatBytes - std::min(idatBytes, used + (n - inflater.Z.avail_in)) + 8;
        if (inflated < expected && double(expected - inflated) > kMostInflatedPerByte * double(unread) + 258)
          return false;
      } while (inflater.Z.avail_out == 0);
      keep(data, n - inflater.Z.avail_in);
      r.Take(n - inflater.Z.avail_in);
      used += n - inflater.Z.avail_in;
      left -= n - inflater.Z.avail_in;
      if (inflater.Z.avail_in != 0) return false;  // inflate took no more of a piece it was given
    }
    if (!r.Skip(4)) return false;  // the chunk's CRC, proved already
  }
}

bool JpegMarkersWhole(std::FILE* file, uint64_t size) {
  TFileWalker r(file, size);
  uint8_t soi[2];
  if (!r.Bytes(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
  std::vector<uint8_t> frameComponents;
  bool scanned = false;
  uint8_t marker = 0;
  bool atMarker = false;  // the marker after a scan is read already
  for (;;) {
    if (!atMarker) {
      // A marker is 0xFF, any fill of more 0xFF, then its code; anything else between segments
      // libjpeg warns of, which the import takes for a failed read.
      uint8_t b = 0;
      if (!r.Byte(b) || b != 0xFF) return false;
      do {
        if (!r.Byte(marker)) return false;
      } while (marker == 0xFF);
    }
    atMarker = false;
    if (marker == 0xD9) return scanned;
    if (marker == 0xD8 || marker == 0) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    uint64_t length = 0;
    if (!r.Big(length, 2) || length < 2 || length - 2 > r.Left()) return false;
    // Only a frame's and a scan's segments are looked into; the others are passed over.
    const bool kept = IsJpegFrame(marker) || marker == 0xDA;
    std::vector<uint8_t> segment(kept ? size_t(length - 2) : 0);
    if (!(kept ? r.Bytes(segment.data(), segment.size()) : r.Skip(length - 2))) return false;
    if (IsJpegFrame(marker)) {
      // One frame: precision, height, width, then each component's id, sampling and table.
      if (!frameComponents.empty() || segment.size() < 6) return false;
      const uint32_t height = uint32_t(segment[1]) << 8 | segment[2], width = uint32_t(segment[3]) << 8 | segment[4];
      const size_t components = segment[5];
      if (height == 0 || width == 0 || components == 0 || segment.size() != 6 + 3 * components) return false;
      for (size_t c = 0; c < components; ++c) frameComponents.push_back(segment[6 + 3 * c]);
    } else if (marker == 0xDA) {
      // A scan of some of the frame's components, then its entropy-coded data up to a marker.
      if (frameComponents.empty() || segment.empty()) return false;
      const size_t components = segment[0];
      if (components == 0 || segment.size() != 4 + 2 * components) return false;
      for (size_t c = 0; c < components; ++c)
        if (std::find(frameComponents.begin(), frameComponents.end(), segment[1 + 2 * c]) == frameComponents.end())
          return false;
      if (!SkipEntropyData(r, marker)) return false;
      scanned = true;
      atMarker = true;
    }
  }
}

namespace {

// What a walk of a GIF's blocks found: whether what its driver reads is whole, and whether BIGGIF
// is that driver.
struct TGifWalk {
  bool Whole = false;
  bool FirstImageAlone = false;
  int Transparent = -1;  // the first image's transparent colour index, or -1
};

// Walks the GIF's blocks to the end of what the driver that will open it reads, following the
// LZW codes of its first image where codes is set (a walk that only asks which driver reads the
// file passes over them).
TGifWalk WalkGif(std::FILE* file, uint64_t size, bool codes) {
  TFileWalker r(file, size);
  // The signature and version, then the logical screen: its width, height, flags (a global colour
  // table, and its size), background and aspect.
  uint8_t screen[13];
  if (!r.Bytes(screen, sizeof screen)) return {};
  if (screen[10] & 0x80 && !r.Skip(3u << ((screen[10] & 7) + 1))) return {};
  bool pictured = false;
  int transparent = -1;
  for (;;) {
    uint8_t block = 0;
    if (!r.Byte(block)) return {};
    if (block == 0x3B) return {pictured, false, transparent};
    if (block == 0x21) {
      uint8_t label = 0;
      if (!r.Byte(label)) return {};
      // A graphic control before the first image: its flags, delay and transparent colour index.
      uint8_t control[5];
      if (label == 0xF9 && !pictured) {
        if (!r.Bytes(control, 1)) return {};
        if (control[0] == 0) continue;  // the chain of sub-blocks ended at once
        if (control[0] >= 4) {
          if (!r.Bytes(control + 1, 4)) return {};
          transparent = control[1] & 1 ? control[4] : -1;
          if (!r.Skip(control[0] - 4u)) return {};
        } else if (!r.Skip(control[0])) {
          return {};
        }
      }
      if (!SkipSubBlocks(r)) return {};
    } else if (block == 0x2C) {
      // A second image: the file goes to BIGGIF, which reads the first alone and nothing after
      // it, where the GIF driver would decode every image as it opens the file, a byte a pixel
      // (ten flat images of 10000 x 10000 in 750 kB took its reader a gigabyte), though the map
      // takes the first image alone either way.
      if (pictured) return {true, true, transparent};
      // The image's place and size, its flags (a local colour table, and its size), then the
      // LZW code size and the LZW data in sub-blocks.
      uint8_t image[9];
      uint8_t codeSize = 0;
      if (!r.Bytes(image, sizeof image)) return {};
      if (image[8] & 0x80 && !r.Skip(3u << ((image[8] & 7) + 1))) return {};
      const uint32_t width = image[4] | uint32_t(image[5]) << 8, height = image[6] | uint32_t(image[7]) << 8;
      if (width == 0 || height == 0) return {};
      const uint64_t pixels = uint64_t(width) * height;
      if (!r.Byte(codeSize) || !TLzwCodes::Readable(codeSize)) return {};
      TLzwCodes lzw(codeSize, pixels);
      if (!SkipSubBlocks(r, codes ? &lzw : nullptr)) return {};
      // The GIF driver leaves a first image of more pixels than it decodes at open to BIGGIF.
      if (pixels > kGifDriverMostPixels) return {true, true, transparent};
      pictured = true;
    } else {
      return {};
    }
  }
}

}  // namespace

bool GifBlocksWhole(std::FILE* file, uint64_t size) { return WalkGif(file, size, true).Whole; }

bool GifLeftToBigGif(const char* fileName, int* transparent) {
  if (transparent) *transparent = -1;
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  char magic[6];
  if (std::fread(magic, 1, sizeof magic, file) != sizeof magic ||
      (std::memcmp(magic, "GIF87a", 6) != 0 && std::memcmp(magic, "GIF89a", 6) != 0) || fseeko(file, 0, SEEK_END) != 0)
    return false;
  const off_t size = ftello(file);
  if (size <= 0) return false;
  const TGifWalk walk = WalkGif(file, uint64_t(size), false);
  if (transparent && walk.FirstImageAlone) *transparent = walk.Transparent;
  return walk.FirstImageAlone;
}

bool GdalSwapsPngSamples(const char* fileName) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  // The mark, then IHDR: its length and type, width, height, bit depth, colour type, compression,
  // filter and interlace method.
  uint8_t head[29];
  if (std::fread(head, 1, sizeof head, file) != sizeof head || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0 || head[24] != 16)
    return false;
  static const std::array<bool, 2> swaps = {ReadsOnePixelSwapped(false), ReadsOnePixelSwapped(true)};
  return swaps[head[28] == 1 ? 1 : 0];
}

void SwapSampleBytes(int32_t* samples, size_t n) {
  for (size_t i = 0; i < n; ++i) samples[i] = (samples[i] & 0xFF) << 8 | (samples[i] >> 8 & 0xFF);
}
