// The image file readers and writers of the image buffer: Targa, BMP, PNG, binary PPM/PGM.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "foundation/CheckedSize.h"
#include "foundation/LargePages.h"
#include "foundation/Progress.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/ImageFileIO.h"
#include "foundation/image/PngReader.h"

namespace {

// Layouts of the pixels a file holds; every one becomes red, green, blue, alpha.
enum class TSourceLayout { Grey8, Bgr555, Bgr24, Bgra32, Bgrx32, Rgb24, Rgba32 };

int BytesPerPixel(TSourceLayout layout) {
  switch (layout) {
    case TSourceLayout::Grey8: return 1;
    case TSourceLayout::Bgr555: return 2;
    case TSourceLayout::Bgr24:
    case TSourceLayout::Rgb24: return 3;
    default: return 4;
  }
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

#if defined(__x86_64__) || defined(__i386__)
#define LW_IMAGE_SSSE3 1
// Four pixels per step with a byte shuffle; the 3-byte layouts load 16 bytes for 12, so a step
// is taken only while 4 more bytes follow. Returns the pixels done; the rest go the plain way.
// With stream set (d 16-byte aligned) the pixels bypass the cache: a large picture is written
// without reading its memory in first.
__attribute__((target("ssse3"))) int32_t ConvertRowSsse3(const uint8_t* s, uint8_t* d, int32_t width,
                                                         TSourceLayout layout, bool stream) {
  __m128i shuffle;
  int step;
  switch (layout) {
    case TSourceLayout::Bgr24: shuffle = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1), step = 12; break;
    case TSourceLayout::Rgb24: shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1), step = 12; break;
    case TSourceLayout::Bgra32:
    case TSourceLayout::Bgrx32: shuffle = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), step = 16; break;
    default: return 0;
  }
  const __m128i alpha = _mm_set1_epi32(layout == TSourceLayout::Bgra32 ? 0 : int32_t(0xFF000000u));
  const int32_t last = width - (step == 12 ? 5 : 3);  // a 16-byte load of pixel x needs x + 5 (or 3) < width
  int32_t x = 0;
  if (stream) {
    for (; x < last; x += 4, s += step, d += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha));
    }
  } else {
    for (; x < last; x += 4, s += step, d += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha));
    }
  }
  return x;
}
// Asked once; the CPU model is set up here too, as this may run before the runtime's own set-up.
const bool HasSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// Rows are converted a word per pixel: the loads of 3-byte pixels take 4 bytes, so the last pixel
// of a row is done byte by byte and no load reaches past the row.
void ConvertRowPlain(const uint8_t* s, uint8_t* d, int32_t width, TSourceLayout layout) {
  static_assert(std::endian::native == std::endian::little, "pixel words are little-endian");
  int32_t x = 0;
  switch (layout) {
    case TSourceLayout::Grey8:
      for (; x < width; ++x, d += 4) Store32(d, uint32_t(s[x]) * 0x010101u | 0xFF000000u);
      break;
    case TSourceLayout::Bgr555:
      for (; x < width; ++x, s += 2, d += 4) {
        unsigned v = s[0] | s[1] << 8;
        d[0] = uint8_t(((v >> 10) & 31) << 3);
        d[1] = uint8_t(((v >> 5) & 31) << 3);
        d[2] = uint8_t((v & 31) << 3);
        d[3] = 255;
      }
      break;
    case TSourceLayout::Bgr24:
      // Bytes blue, green, red, next: reversed and shifted they give red, green, blue.
      for (; x + 1 < width; ++x, s += 3, d += 4) Store32(d, (__builtin_bswap32(Load32(s)) >> 8) | 0xFF000000u);
      for (; x < width; ++x, s += 3, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 255;
      }
      break;
    case TSourceLayout::Bgra32:
      for (; x < width; ++x, s += 4, d += 4) {
        uint32_t v = Load32(s);
        Store32(d, (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
      }
      break;
    case TSourceLayout::Bgrx32:
      for (; x < width; ++x, s += 4, d += 4) {
        uint32_t v = Load32(s);
        Store32(d, (v & 0x0000FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | 0xFF000000u);
      }
      break;
    case TSourceLayout::Rgb24:
      for (; x + 1 < width; ++x, s += 3, d += 4) Store32(d, Load32(s) | 0xFF000000u);
      for (; x < width; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
      }
      break;
    case TSourceLayout::Rgba32: std::memcpy(d, s, static_cast<size_t>(width) * 4); break;
  }
}

// Pictures at least this large are written past the cache while they are read from a file.
constexpr int64_t StreamingBytes = int64_t(8) << 20;

void ConvertRow(const uint8_t* s, uint8_t* d, int32_t width, TSourceLayout layout, bool stream = false) {
#ifdef LW_IMAGE_SSSE3
  if (HasSsse3 && layout != TSourceLayout::Rgba32 && width >= 16) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(d) & 15;
    int32_t head = 0;
    if (stream && offset % 4 == 0)
      head = static_cast<int32_t>((16 - offset) & 15) / 4;  // pixels up to the next 16-byte boundary
    else
      stream = false;
    ConvertRowPlain(s, d, head, layout);
    int32_t done = head + ConvertRowSsse3(s + static_cast<size_t>(head) * BytesPerPixel(layout), d + head * 4,
                                          width - head, layout, stream);
    s += static_cast<size_t>(done) * BytesPerPixel(layout);
    d += static_cast<size_t>(done) * 4;
    width -= done;
  }
#endif
  ConvertRowPlain(s, d, width, layout);
}

// Makes the streamed pixels visible in order with everything written after.
inline void EndStreaming() {
#ifdef LW_IMAGE_SSSE3
  _mm_sfence();
#endif
}

inline uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// ---- shared reader steps ------------------------------------------------------------------

uint8_t* TBitmap32::FileRow(int32_t i, bool reverse) { return GetRow(reverse ? FHeight - 1 - i : i); }

void TBitmap32::PadRow(uint8_t* row, int32_t fileWidth) {
  for (uint8_t* p = row + static_cast<size_t>(fileWidth) * 4, *end = row + static_cast<size_t>(FWidth) * 4; p < end; p += 4) {
    p[0] = p[1] = p[2] = 0;
    p[3] = 255;
  }
}

void TBitmap32::Adopt(TBitmap32& other) {
  std::swap(FPixels, other.FPixels);
  std::swap(FWidth, other.FWidth);
  std::swap(FHeight, other.FHeight);
  std::swap(FSize, other.FSize);
  // The pixels this picture held wait for the next read of a picture of their size, which then
  // decodes into memory already there.
  if (other.FPixels) {
    ParkBlock(other.FPixels, size_t(other.FSize));
    other.FPixels = nullptr;
    other.FWidth = other.FHeight = other.FSize = 0;
  }
}

void TBitmap32::StoreRows(const uint8_t* data, int32_t width, int32_t height, int layout, size_t stride, bool reverse) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = FileRow(y, reverse);
    ConvertRow(data + stride * y, d, width, static_cast<TSourceLayout>(layout));
    PadRow(d, width);
  }
}

namespace {

// Reads exactly n bytes at the offset; a short read (a signal) goes on from where it stopped.
bool ReadAt(int fd, uint8_t* data, size_t n, off_t offset) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, data, n, offset);
    if (got <= 0) return false;
    data += got;
    n -= size_t(got);
    offset += got;
  }
  return true;
}

// File rows read per call: a few hundred kilobytes stay in the cache while they are converted.
constexpr size_t RowChunkBytes = size_t(256) << 10;
// A large picture's rows are read and converted by several threads, each its own band of rows:
// the copy out of the file's pages and the conversion then use more than one core's share of the
// memory's speed. At most this many bands, each of at least BandBytes of the file.
constexpr unsigned MaxBands = 4;
constexpr size_t BandBytes = size_t(8) << 20;

}  // namespace

// The caller has made sure the file holds every row, so only an I/O failure cuts them short.
bool TBitmap32::StoreFileRows(std::FILE* file, int32_t width, int32_t height, int layout, size_t stride, bool reverse) {
  const int fd = fileno(file);
  const off_t start = ftello(file);
  if (fd < 0 || start < 0) return false;
  const bool stream = FSize >= StreamingBytes;
  auto band = [&, this](int32_t first, int32_t last) {
    const size_t rowsPerChunk = std::clamp<size_t>(RowChunkBytes / std::max<size_t>(stride, 1), 1, size_t(last - first));
    std::vector<uint8_t> chunk(stride * rowsPerChunk);
    for (int32_t y = first; y < last;) {
      const size_t n = std::min<size_t>(rowsPerChunk, size_t(last - y));
      if (!ReadAt(fd, chunk.data(), stride * n, start + off_t(stride) * y)) return false;
      for (size_t k = 0; k < n; ++k, ++y) {
        uint8_t* d = FileRow(y, reverse);
        ConvertRow(chunk.data() + stride * k, d, width, static_cast<TSourceLayout>(layout), stream);
        PadRow(d, width);
      }
    }
    EndStreaming();
    return true;
  };
  const size_t fileBytes = stride * size_t(height);
  const unsigned bands = std::clamp<unsigned>(unsigned(fileBytes / BandBytes), 1,
                                              std::min(MaxBands, std::max(1u, std::thread::hardware_concurrency())));
  if (bands == 1 || height < int32_t(bands)) return band(0, height);
  std::vector<char> done(bands, 0);
  {
    std::vector<std::jthread> helpers;
    auto limit = [&](unsigned k) { return int32_t(int64_t(height) * k / bands); };
    try {
      for (unsigned k = 1; k < bands; ++k)
        helpers.emplace_back([&, k] { done[k] = band(limit(k), limit(k + 1)); });
    } catch (const std::system_error&) {
      // Fewer threads to be had: the bands without one are read here below.
    }
    done[0] = band(limit(0), limit(1));
    for (unsigned k = unsigned(helpers.size()) + 1; k < bands; ++k) done[k] = band(limit(k), limit(k + 1));
  }
  return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

// ---- Targa --------------------------------------------------------------------------------

bool TBitmap32::LoadTGA(const std::string& path) {
  TFilePtr file = OpenImageFile(path);
  if (!file) return false;
  int64_t fileSize = FileSizeOf(file.get());
  uint8_t h[18];
  if (fileSize < 18 || !ReadExact(file.get(), h, 18)) return false;
  int idLength = h[0], mapType = h[1], type = h[2];
  int32_t width = U16At(h + 12), height = U16At(h + 14);
  int depth = h[16];
  bool topLeft = (h[17] & 0x20) != 0;
  // Colour-mapped pictures are not supported; a colour map in front of true-colour pixels is
  // skipped.
  if (type == 0 || type == 1 || type == 9 || width == 0 || height == 0) return false;
  TSourceLayout layout;
  switch (depth) {
    case 8: layout = TSourceLayout::Grey8; break;
    case 16: layout = TSourceLayout::Bgr555; break;
    case 24: layout = TSourceLayout::Bgr24; break;
    case 32: layout = TSourceLayout::Bgra32; break;
    default: return false;
  }
  if (!PictureSizeAllowed(width, height) || !CanHold(width, height)) return false;
  int64_t offset = 18 + idLength;
  if (mapType != 0) offset += int64_t(U16At(h + 5)) * ((h[7] + 7) / 8);
  if (offset > fileSize || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
  int bpp = BytesPerPixel(layout);
  size_t stride = size_t(width) * bpp;
  // Rows are stored bottom first unless the descriptor says the origin is at the top.
  bool reverse = FBottomUp != topLeft;

  if (type != 10 && type != 11) {
    if (fileSize - offset < int64_t(stride) * height) return false;
    SetSize(width, height);
    return StoreFileRows(file.get(), width, height, static_cast<int>(layout), stride, reverse);
  }

  std::vector<uint8_t> packed;
  if (!ReadRest(file.get(), packed)) return false;
  // A packet of 1 + bpp bytes gives at most 128 pixels: data too short for the picture is
  // refused before the picture's memory is taken.
  if (uint64_t(width) * height > (packed.size() / (1 + bpp) + 1) * 128) return false;
  std::vector<uint8_t> raw(stride * height);
  size_t at = 0, out = 0, total = raw.size();
  while (out < total) {
    if (at >= packed.size()) return false;
    int header = packed[at++];
    size_t count = size_t(header & 0x7F) + 1;
    size_t bytes = std::min(count * bpp, total - out);  // a packet running past the end is cut there
    if (header & 0x80) {
      if (packed.size() - at < size_t(bpp)) return false;
      for (size_t k = 0; k < bytes; k += bpp) std::memcpy(raw.data() + out + k, packed.data() + at, bpp);
      at += bpp;
    } else {
      if (packed.size() - at < bytes) return false;
      std::memcpy(raw.data() + out, packed.data() + at, bytes);
      at += count * bpp;
    }
    out += bytes;
  }
  TBitmap32 decoded(FPadWidth);
  decoded.SetSize(width, height);
  decoded.StoreRows(raw.data(), width, height, static_cast<int>(layout), stride, reverse);
  Adopt(decoded);
  return true;
}

bool TBitmap32::SaveTGA(const std::string& path, int depth) const {
  if ((depth != 24 && depth != 32) || FWidth > 0xFFFF || FHeight > 0xFFFF) return false;
  TImageFileWriter w(path);
  if (!w.Ok()) return false;
  const uint8_t header[18] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              uint8_t(FWidth), uint8_t(FWidth >> 8), uint8_t(FHeight), uint8_t(FHeight >> 8),
                              uint8_t(depth), 0x20};
  w.Write(header, 18);
  w.Byte('A');
  int bpp = depth / 8;
  std::vector<uint8_t> row(static_cast<size_t>(FWidth) * bpp);
  for (int32_t y = 0; y < FHeight && w.Ok(); ++y) {
    const uint8_t* s = GetRow(y);
    uint8_t* d = row.data();
    for (int32_t x = 0; x < FWidth; ++x, s += 4, d += bpp) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      if (bpp == 4) d[3] = s[3];
    }
    w.Write(row.data(), row.size());
  }
  w.U32(0);
  w.U32(0);
  w.Write("TRUEVISION-XFILE.", 18);
  return w.Commit();
}

// ---- BMP ----------------------------------------------------------------------------------

namespace {

// Value of a bit field scaled to 0..255.
struct TBitField {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TBitField(uint32_t mask = 0) : Mask(mask) {
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  uint8_t operator()(uint32_t v) const { return Max ? uint8_t((uint64_t((v & Mask) >> Shift) * 255 + Max / 2) / Max) : 0; }
};

// The most pixels a byte of run-length data may stand for: a line end (two bytes) finishing a row
// of the widest picture. Files that leave rows unpainted with line ends still load; a few hundred
// bytes of moves no longer declare a picture of a gigabyte.
constexpr int64_t BmpRlePixelsPerByte = kMaxPictureSide / 2;

// Run-length data (4 or 8 bits per index) decoded into one index byte per pixel; pixels the
// data skips keep index 0. False when the data ends before the picture is complete, and when
// its "end of picture" code comes before the last row.
// Without indices the data is only checked, so that a file whose data is cut short is refused
// before the picture's memory is taken. Pixels past the end of a row are dropped.
bool DecodeBmpRle(const std::vector<uint8_t>& data, int bits, int32_t width, int32_t height, std::vector<uint8_t>* indices) {
  if (indices) indices->assign(size_t(width) * height, 0);
  size_t at = 0;
  int32_t x = 0, y = 0;
  auto put = [&](int value) {
    if (x >= width) return;
    if (indices && y < height) (*indices)[size_t(y) * width + x] = uint8_t(value);
    ++x;
  };
  while (y < height) {
    if (data.size() - at < 2) return false;
    int count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(bits == 8 ? value : (k & 1 ? value & 15 : value >> 4));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      // Only on the last row: earlier it would leave rows that no byte of the data paid for, so
      // a few bytes could declare a picture of any height. Such data counts as cut short.
      return y == height - 1;
    } else if (value == 2) {  // move right and up
      if (data.size() - at < 2) return false;
      x = std::min(x + data[at], width);
      y += data[at + 1];
      at += 2;
    } else {  // literal run, padded to an even byte count
      size_t bytes = bits == 8 ? size_t(value) : (size_t(value) + 1) / 2;
      if (data.size() - at < bytes) return false;
      for (int k = 0; k < value; ++k) {
        int byte = data[at + (bits == 8 ? k : k / 2)];
        put(bits == 8 ? byte : (k & 1 ? byte & 15 : byte >> 4));
      }
      at = std::min(at + ((bytes + 1) & ~size_t(1)), data.size());  // the pad byte may be missing at the end
    }
  }
  return true;
}

}  // namespace

bool TBitmap32::LoadBMP(const std::string& path) {
  TFilePtr file = OpenImageFile(path);
  if (!file) return false;
  int64_t fileSize = FileSizeOf(file.get());
  // File header, the largest information header and bit masks, and a full palette.
  uint8_t head[14 + 40 + 12 + 1024] = {};
  size_t headBytes = static_cast<size_t>(std::min<int64_t>(fileSize, sizeof head));
  if (fileSize < 14 + 12 || !ReadExact(file.get(), head, headBytes)) return false;
  if (head[0] != 'B' || head[1] != 'M') return false;
  uint32_t pixelOffset = U32At(head + 10);
  uint32_t infoSize = U32At(head + 14);
  const uint8_t* info = head + 14;
  int32_t width, height;
  int bits;
  uint32_t compression = 0, coloursUsed = 0;
  size_t paletteEntry;
  if (infoSize == 12) {
    width = U16At(info + 4);
    height = U16At(info + 6);
    bits = U16At(info + 10);
    paletteEntry = 3;
  } else if (infoSize == 40) {
    if (headBytes < 14 + 40) return false;
    width = int32_t(U32At(info + 4));
    height = int32_t(U32At(info + 8));
    bits = U16At(info + 14);
    compression = U32At(info + 16);
    coloursUsed = U32At(info + 32);
    paletteEntry = 4;
  } else {
    return false;
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  bool topDown = height < 0;
  height = topDown ? -height : height;
  if (!PictureSizeAllowed(width, height) || !CanHold(width, height)) return false;

  // What the pixels hold.
  bool paletted = bits == 1 || bits == 4 || bits == 8;
  bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
  bool fields = compression == 3 && (bits == 16 || bits == 32);
  if (!(compression == 0 && (paletted || bits == 16 || bits == 24 || bits == 32)) && !rle && !fields) return false;
  if (rle && topDown) return false;
  size_t infoEnd = 14 + infoSize;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32 && !fields) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (fields) {
    if (headBytes < infoEnd + 12) return false;
    for (int k = 0; k < 3; ++k) masks[k] = U32At(head + infoEnd + 4 * k);
    infoEnd += 12;
  }
  if (pixelOffset < infoEnd || pixelOffset > fileSize) return false;

  // Palette: the entries the header announces, as far as they lie before the pixels.
  uint8_t palette[256][3] = {};
  if (paletted) {
    size_t count = coloursUsed ? std::min<size_t>(coloursUsed, 256) : size_t(1) << bits;
    count = std::min(count, (std::min<size_t>(pixelOffset, headBytes) - infoEnd) / paletteEntry);
    for (size_t k = 0; k < count; ++k) {
      const uint8_t* e = head + infoEnd + k * paletteEntry;
      palette[k][0] = e[2];
      palette[k][1] = e[1];
      palette[k][2] = e[0];
    }
  }
  if (std::fseek(file.get(), static_cast<long>(pixelOffset), SEEK_SET) != 0) return false;
  bool reverse = FBottomUp != topDown;
  int64_t available = fileSize - pixelOffset;

  if (rle) {
    std::vector<uint8_t> packed, indices;
    if (!ReadRest(file.get(), packed)) return false;
    // Every row costs at least a two-byte line end, so data for the whole picture holds a byte for
    // every half row of the widest picture; moves can skip more, but without a bound a few
    // hundred bytes could declare a 16384 x 16384 picture (1 GB).
    int64_t pixels = 0, room = 0;
    if (!CheckedProduct({width, height}, pixels) ||
        !CheckedProduct({static_cast<int64_t>(packed.size()), BmpRlePixelsPerByte}, room) || pixels > room)
      return false;
    if (!DecodeBmpRle(packed, bits, width, height, nullptr)) return false;
    DecodeBmpRle(packed, bits, width, height, &indices);
    TBitmap32 decoded(FPadWidth);
    decoded.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* d = decoded.FileRow(y, reverse);
      const uint8_t* s = indices.data() + size_t(y) * width;
      for (int32_t x = 0; x < width; ++x, d += 4) {
        d[0] = palette[s[x]][0];
        d[1] = palette[s[x]][1];
        d[2] = palette[s[x]][2];
        d[3] = 255;
      }
      decoded.PadRow(decoded.FileRow(y, reverse), width);
    }
    Adopt(decoded);
    return true;
  }

  size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  if (available < int64_t(stride) * height) return false;
  SetSize(width, height);
  if (bits == 24) return StoreFileRows(file.get(), width, height, static_cast<int>(TSourceLayout::Bgr24), stride, reverse);
  if (bits == 32 && !fields)
    return StoreFileRows(file.get(), width, height, static_cast<int>(TSourceLayout::Bgrx32), stride, reverse);
  TBitField red(masks[0]), green(masks[1]), blue(masks[2]);
  std::vector<uint8_t> line(stride);
  for (int32_t y = 0; y < height; ++y) {
    if (!ReadExact(file.get(), line.data(), stride)) return false;
    uint8_t* d = FileRow(y, reverse);
    const uint8_t* s = line.data();
    for (int32_t x = 0; x < width; ++x, d += 4) {
      if (paletted) {
        int index = bits == 8 ? s[x] : bits == 4 ? (s[x / 2] >> (x & 1 ? 0 : 4)) & 15 : (s[x / 8] >> (7 - (x & 7))) & 1;
        d[0] = palette[index][0];
        d[1] = palette[index][1];
        d[2] = palette[index][2];
      } else {
        uint32_t v = bits == 16 ? U16At(s + 2 * x) : U32At(s + 4 * x);
        d[0] = red(v);
        d[1] = green(v);
        d[2] = blue(v);
      }
      d[3] = 255;
    }
    PadRow(FileRow(y, reverse), width);
  }
  return true;
}

bool TBitmap32::SaveBMP(const std::string& path, TProgress* progress) const {
  const size_t rowSize = Bmp24RowSize(FWidth);
  if (Bmp24FileSize(FWidth, FHeight) > UINT32_MAX) return false;
  TImageFileWriter w(path);
  if (!w.Ok()) return false;
  WriteBmp24Header(w, FWidth, FHeight);
  std::vector<uint8_t> row(rowSize, 0);
  const int32_t band = ProgressBandRows(FWidth);
  TImageWriteProgress stepping(w, progress);
  for (int32_t y = FHeight - 1; y >= 0 && w.Ok(); --y) {
    const uint8_t* s = GetRow(y);
    uint8_t* d = row.data();
    for (int32_t x = 0; x < FWidth; ++x, s += 4, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
    w.Write(row.data(), rowSize);
    // Stopped: the temporary file is dropped with the writer.
    const int32_t done = FHeight - y;
    if (progress && done % band == 0 && done < FHeight && !stepping.Step(done, FHeight)) return false;
  }
  return progress ? stepping.Commit() : w.Commit();
}

// ---- PNG ----------------------------------------------------------------------------------

bool TBitmap32::LoadPNG(const std::string& path) {
  TFilePtr file = OpenImageFile(path);
  if (!file) return false;
  int64_t fileSize = FileSizeOf(file.get());
  TPngReader reader;
  int32_t width = 0, height = 0;
  if (fileSize < 0 || reader.Open(file.get(), width, height) != TPngReader::Ok) return false;
  if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height) || !CanHold(width, height)) return false;
  // Deflate packs at most 1032 bytes into one: a header announcing more rows than the file's
  // size could hold is refused before the picture's memory is taken.
  if (reader.StoredBytes() > uint64_t(fileSize) * 1032 + 4096) return false;
  // Decoded straight into a new block, taken over only when the whole picture was read.
  TBitmap32 decoded(FPadWidth);
  decoded.SetSize(width, height);
  TBlockPrefault prefault(decoded.FPixels, static_cast<size_t>(decoded.FSize));
  if (reader.Interlaced()) {
    // The passes fill every row several times over: libpng adds the alpha byte itself.
    std::vector<uint8_t*> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) rows[y] = decoded.FileRow(y, FBottomUp);
    if (!reader.ReadRgbaRows(DisplayGamma, rows.data())) return false;
  } else {
    // Rows with alpha go straight into the picture; the others through one row in the cache,
    // converted here faster than libpng adds the fourth byte.
    int channels = reader.StartRows(DisplayGamma);
    if (channels != 3 && channels != 4) return false;
    std::vector<uint8_t> scratch(channels == 3 ? size_t(width) * 3 : 0);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* d = decoded.FileRow(y, FBottomUp);
      if (channels == 4) {
        if (!reader.ReadRow(d)) return false;
      } else {
        if (!reader.ReadRow(scratch.data())) return false;
        ConvertRow(scratch.data(), d, width, TSourceLayout::Rgb24);
      }
    }
    if (!reader.FinishRows()) return false;
  }
  if (decoded.FWidth != width)
    for (int32_t y = 0; y < height; ++y) decoded.PadRow(decoded.GetRow(y), width);
  Adopt(decoded);
  return true;
}

// ---- PPM / PGM ----------------------------------------------------------------------------

namespace {

// Reads a non-negative decimal number after optional blanks; false when none is there.
bool ReadNumber(std::FILE* f, int64_t& value) {
  int c;
  do c = std::fgetc(f);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f');
  if (c < '0' || c > '9') return false;
  value = 0;
  while (c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
    c = std::fgetc(f);
  }
  std::ungetc(c, f);
  return true;
}

}  // namespace

bool TBitmap32::LoadPNM(const std::string& path, bool grey) {
  TFilePtr file = OpenImageFile(path);
  if (!file) return false;
  std::FILE* f = file.get();
  int64_t fileSize = FileSizeOf(f);
  // The first line (the magic) and the comment lines after it are skipped.
  int c;
  while ((c = std::fgetc(f)) != '\n')
    if (c == EOF) return false;
  while ((c = std::fgetc(f)) == '#') {
    while ((c = std::fgetc(f)) != '\n')
      if (c == EOF) return false;
  }
  if (c == EOF) return false;
  std::ungetc(c, f);
  int64_t width = 0, height = 0, maximum = 0;
  if (!ReadNumber(f, width) || !ReadNumber(f, height) || !ReadNumber(f, maximum) || maximum != 255) return false;
  // Exactly one blank ends the header: the pixels may begin with bytes that look like blanks.
  c = std::fgetc(f);
  if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  if (width == 0 || height == 0 || !PictureSizeAllowed(width, height) || !CanHold(width, height)) return false;
  int bpp = grey ? 1 : 3;
  long at = std::ftell(f);
  if (at < 0 || fileSize - at < width * height * bpp) return false;
  SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
  return StoreFileRows(f, static_cast<int32_t>(width), static_cast<int32_t>(height),
                       static_cast<int>(grey ? TSourceLayout::Grey8 : TSourceLayout::Rgb24), size_t(width) * bpp, FBottomUp);
}
