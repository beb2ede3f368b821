#pragma once
// Compressed pictures for the GIS import's tests and benchmark: PNGs written chunk by chunk with
// zlib (whole, or whole in their chunks with a stream that ends before the rows do), JPEGs and
// GIFs written by GDAL's own drivers, and GIFs of what GDAL's writer never writes (several images,
// code sizes other than 8, codes of our choosing), with the cuts and damages made to them.
#include <gdal_priv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <zlib.h>

#include "GISSweepFixtures.h"

namespace lwgis {

// A 16-bit grey picture's value at (x, y): 0 but for a scatter of other values, one pixel in
// about 4000, so that it deflates nearly as far as deflate goes, but not to nothing. The values lie
// within the map's heights, their two bytes apart (0x0101 to 0x7F01), so bytes read in the wrong
// order show.
inline uint16_t PictureValue(uint32_t x, uint32_t y) {
  const uint32_t h = (x * 73856093u) ^ (y * 19349663u);
  return h % 4099 == 0 ? uint16_t(((h >> 9 & 0x7F) | 1) << 8 | 1) : uint16_t(0);
}

// The Adam7 passes of an interlaced PNG: each one's first column and row, and its steps across
// and down; a picture without interlacing is a single pass of every pixel.
using TPngPass = std::array<uint32_t, 4>;
inline std::vector<TPngPass> PngPasses(bool interlaced) {
  if (!interlaced) return {{0, 0, 1, 1}};
  return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

// The channels of a pixel of each PNG colour type: grey, RGB, grey and alpha, RGBA.
inline int PngChannels(uint8_t colour) { return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1; }

// A 16-bit sample of a picture: its pixel's column and row, and the channel.
using TPngSample = std::function<uint16_t(uint32_t x, uint32_t y, int channel)>;

// The stream of a 16-bit PNG of width x height pixels of the colour type, each row filtered
// "None", finished after keptBytes of it (all of it when larger): a stream that ends, its checksum
// right, before the rows it claims.
inline std::vector<uint8_t> Png16Stream(uint32_t width, uint32_t height, uint8_t colour, bool interlaced,
                                        const TPngSample& value, uint64_t keptBytes = UINT64_MAX) {
  std::vector<uint8_t> out, piece(1 << 16), row;
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  uint64_t written = 0;
  auto put = [&](const uint8_t* data, size_t n, bool last) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(n);
    do {
      z.next_out = piece.data();
      z.avail_out = uInt(piece.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), piece.data(), piece.data() + (piece.size() - z.avail_out));
    } while (z.avail_out == 0);
  };
  for (const auto& [x0, y0, dx, dy] : PngPasses(interlaced)) {
    for (uint32_t y = y0; y < height && x0 < width && written < keptBytes; y += dy) {
      row.assign(1, 0);
      for (uint32_t x = x0; x < width; x += dx) {
        for (int channel = 0; channel < PngChannels(colour); ++channel) {
          const uint16_t v = value(x, y, channel);
          row.push_back(uint8_t(v >> 8)), row.push_back(uint8_t(v));
        }
      }
      const uint64_t n = std::min<uint64_t>(row.size(), keptBytes - written);
      written += n;
      put(row.data(), size_t(n), false);
    }
  }
  put(nullptr, 0, true);
  deflateEnd(&z);
  return out;
}

// The stream of a 16-bit grey PNG of side x side pixels, each PictureValue.
inline std::vector<uint8_t> Png16Stream(uint32_t side, bool interlaced, uint64_t keptBytes = UINT64_MAX) {
  return Png16Stream(side, side, 0, interlaced, [](uint32_t x, uint32_t y, int) { return PictureValue(x, y); },
                     keptBytes);
}

// The stream of bytes zeros, as deflate makes it from a flat picture's rows (every sample 0, every
// filter "None"): about a thousand bytes to one of the stream, as far as deflate goes.
inline std::vector<uint8_t> ZeroStream(uint64_t bytes) {
  std::vector<uint8_t> out, piece(1 << 16);
  const std::vector<uint8_t> zeros(1 << 20, 0);
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  for (uint64_t left = bytes;;) {
    const size_t n = size_t(std::min<uint64_t>(left, zeros.size()));
    left -= n;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(n);
    do {
      z.next_out = piece.data();
      z.avail_out = uInt(piece.size());
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), piece.data(), piece.data() + (piece.size() - z.avail_out));
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

// The stream with its closing checksum (Adler-32, its last four bytes) wrong: every block
// inflates, only its end fails.
inline std::vector<uint8_t> WithWrongChecksum(std::vector<uint8_t> stream) {
  stream.back() ^= 0x01;
  return stream;
}

// A PNG around a stream: its header (16-bit, of the colour type, interlaced or not), for a grey
// picture the grey value that is transparent when one is given, the stream in IDAT chunks of 8192
// bytes as libpng writes them (or of chunkBytes), and its end, every CRC right.
inline std::vector<uint8_t> Png16(uint32_t width, uint32_t height, uint8_t colour, bool interlaced,
                                  const std::vector<uint8_t>& stream, std::optional<uint16_t> transparent = {},
                                  size_t chunkBytes = 8192) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const uint8_t* data, size_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(n >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + n);
    uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), 4);
    if (n > 0) crc = crc32(crc, data, uInt(n));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  };
  const uint8_t header[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                              uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                              16, colour, 0, 0, uint8_t(interlaced ? 1 : 0)};
  chunk("IHDR", header, sizeof header);
  if (transparent) {
    const uint8_t grey[2] = {uint8_t(*transparent >> 8), uint8_t(*transparent)};
    chunk("tRNS", grey, sizeof grey);
  }
  for (size_t at = 0; at < stream.size(); at += chunkBytes)
    chunk("IDAT", stream.data() + at, std::min<size_t>(chunkBytes, stream.size() - at));
  chunk("IEND", nullptr, 0);
  return png;
}

inline std::vector<uint8_t> Png16(uint32_t side, bool interlaced, const std::vector<uint8_t>& stream,
                                  size_t chunkBytes = 8192) {
  return Png16(side, side, 0, interlaced, stream, std::nullopt, chunkBytes);
}

// The bytes a PNG's rows take in its stream, every row with its filter byte.
inline uint64_t Png16StreamBytes(uint32_t side, bool interlaced) {
  uint64_t bytes = 0;
  for (const auto& [x0, y0, dx, dy] : PngPasses(interlaced)) {
    const uint64_t w = side > x0 ? (side - x0 + dx - 1) / dx : 0, h = side > y0 ? (side - y0 + dy - 1) / dy : 0;
    if (w > 0) bytes += h * (1 + 2 * w);
  }
  return bytes;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A byte picture of width x height written by GDAL's driver (JPEG or GIF) at path with the given
// creation options, each pixel value(x, y); false when GDAL fails.
template <typename TValue>
bool WriteBytePicture(const std::string& driver, const std::string& path, int width, int height, TValue value,
                      const std::vector<std::string>& options = {}) {
  TDataset source(Driver("MEM")->Create("", width, height, 1, GDT_Byte, nullptr));
  std::vector<uint8_t> row(static_cast<size_t>(width), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = value(x, y);
    if (source->GetRasterBand(1)->RasterIO(GF_Write, 0, y, width, 1, row.data(), width, 1, GDT_Byte, 0, 0) != CE_None)
      return false;
  }
  std::vector<char*> list;
  for (const std::string& o : options) list.push_back(const_cast<char*>(o.c_str()));
  list.push_back(nullptr);
  return TDataset(Driver(driver)->CreateCopy(path.c_str(), source.get(), FALSE, list.data(), nullptr, nullptr)) != nullptr;
}

// Packs a GIF image's LZW codes at the widths the GIF library reads them at: one bit more than
// the minimum code size after a clear, and one more each time its count of codes read (every code,
// the clear and the first after it too) passes the next power of two, up to 12 bits.
class TGifCodePacker {
 public:
  explicit TGifCodePacker(int minimumBits) : Minimum(uint32_t(minimumBits)) { Restart(); }
  void Put(uint32_t code) {
    Bits |= uint64_t(code) << Held;
    for (Held += Width; Held >= 8; Held -= 8, Bits >>= 8) Bytes.push_back(uint8_t(Bits));
    if (Running < 4097 && ++Running > Top && Width < 12) Top <<= 1, ++Width;
    if (code == 1u << Minimum) Restart();
  }
  std::vector<uint8_t> Finish() {
    if (Held > 0) Bytes.push_back(uint8_t(Bits));
    Held = 0, Bits = 0;
    return std::move(Bytes);
  }

 private:
  void Restart() { Running = (1u << Minimum) + 2, Width = Minimum + 1, Top = 1u << Width; }
  const uint32_t Minimum;
  uint32_t Running = 0, Width = 0, Top = 0;
  uint64_t Bits = 0;
  uint32_t Held = 0;
  std::vector<uint8_t> Bytes;
};

// The LZW codes of pixels (each below the clear code) as a GIF encoder writes them: a clear
// first and again whenever the table is full, the end code last.
inline std::vector<uint32_t> LzwCodes(const std::vector<uint8_t>& pixels, int minimumBits) {
  const uint32_t clear = 1u << minimumBits;
  std::unordered_map<uint32_t, uint32_t> table;  // (entry, next pixel) to the entry it grows into
  std::vector<uint32_t> codes = {clear};
  uint32_t next = clear + 2, string = pixels.at(0);
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = string << 8 | pixels[i];
    if (const auto found = table.find(key); found != table.end()) {
      string = found->second;
      continue;
    }
    codes.push_back(string);
    if (next < 4096) {
      table[key] = next++;
    } else {
      codes.push_back(clear);
      table.clear();
      next = clear + 2;
    }
    string = pixels[i];
  }
  codes.push_back(string);
  codes.push_back(clear + 1);
  return codes;
}

// A GIF89a of width x height with a grey global colour table, holding one image of the screen's
// size (or, given imageSide, a square image of that side) for each list of LZW codes, at the given
// minimum code size, in sub-blocks of 255 bytes.
inline std::vector<uint8_t> Gif(uint16_t width, uint16_t height, int minimumBits,
                                const std::vector<std::vector<uint32_t>>& images, uint16_t imageSide = 0) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  const auto put16 = [&gif](uint16_t v) { gif.push_back(uint8_t(v)), gif.push_back(uint8_t(v >> 8)); };
  put16(width), put16(height);
  const int tableBits = std::clamp(minimumBits, 1, 8);
  gif.insert(gif.end(), {uint8_t(0x80 | (tableBits - 1)), 0, 0});
  for (int i = 0; i < 1 << tableBits; ++i) gif.insert(gif.end(), 3, uint8_t(i * 255 / ((1 << tableBits) - 1)));
  for (const std::vector<uint32_t>& codes : images) {
    gif.push_back(0x2C);
    put16(0), put16(0), put16(imageSide ? imageSide : width), put16(imageSide ? imageSide : height);
    gif.insert(gif.end(), {0, uint8_t(minimumBits)});
    TGifCodePacker packer(minimumBits);
    for (const uint32_t code : codes) packer.Put(code);
    const std::vector<uint8_t> data = packer.Finish();
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = std::min<size_t>(255, data.size() - at);
      gif.push_back(uint8_t(n));
      gif.insert(gif.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    gif.push_back(0);
  }
  gif.push_back(0x3B);
  return gif;
}

// A GIF of frames images of width x height, the pixels of frame f at (x, y) value(x, y, f), each
// kept below the clear code of the minimum code size.
template <typename TValue>
std::vector<uint8_t> GifOfFrames(uint16_t width, uint16_t height, int minimumBits, int frames, TValue value) {
  std::vector<std::vector<uint32_t>> images;
  const uint32_t values = 1u << std::min(minimumBits, 8);
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) pixels[y * width + x] = uint8_t(uint32_t(value(x, y, f)) % values);
    images.push_back(LzwCodes(pixels, minimumBits));
  }
  return Gif(width, height, minimumBits, images);
}

// The LZW codes of a flat picture of pixels zeros as a table that is never cleared holds it: each
// entry as it is made, one zero longer than the one before, then the full table's longest string
// over and over, the end code after the last pixel. With beyond (minimum code size 1, or 3 to 8),
// the third code names an entry beyond the next, which the GIF library takes as the string before
// it and a byte more; with missing, the codes stop that many pixels short, without the end code.
inline std::vector<uint32_t> FlatGifCodes(int minimumBits, uint64_t pixels, bool beyond = false, uint64_t missing = 0) {
  const uint32_t clear = 1u << minimumBits;
  std::vector<uint32_t> codes = {clear, 0, clear + 2};
  uint64_t made = 1 + 2, length = 2;  // pixels so far; the last code's
  uint32_t entry = clear + 3;
  if (beyond) codes.insert(codes.end(), {clear + 4, clear + 3}), made += 3 + 3, length = 3, entry = clear + 5;
  for (; entry < 4096; ++entry) codes.push_back(entry), made += ++length;
  for (; made + missing < pixels; made += length) codes.push_back(4095);
  if (missing == 0) codes.push_back(clear + 1);
  return codes;
}

}  // namespace lwgis
