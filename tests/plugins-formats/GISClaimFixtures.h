#pragma once
// Raster files of about a kilobyte or less whose headers claim billions of samples, written byte by
// byte (no writer makes such a file), for the GIS import's tests and benchmarks.
#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace lwgis {

// A USGS ASCII DEM of 1036 bytes: its A record and the start of a first profile, nothing more. Its
// corners 30 m apart and a row spacing of 3e-7 claim 21 profiles of 100,000,002 samples, Float32
// (a vertical resolution below 1): 2.1 billion samples, which GDAL reads as a single block.
inline std::vector<uint8_t> ClaimingDem() {
  std::string d(1036, ' ');
  auto put = [&](size_t at, const std::string& s) { d.replace(at, s.size(), s); };
  auto field = [](const std::string& s, size_t width) { return std::string(width - s.size(), ' ') + s; };
  put(144, "     1     1     1    10");  // level 1, profiles, UTM zone 10
  put(528, "     2     2     4");        // metres across and up, four corners
  const char* corners[] = {"500015.0", "4000015.0", "500015.0", "4000045.0",
                           "500075.0", "4000045.0", "500075.0", "4000015.0"};
  for (size_t i = 0; i < 8; ++i) put(546 + 24 * i, field(corners[i], 24));
  put(816, "3.000000D+013.000000D-071.000000D-01");  // spacing across, along, vertical
  put(852, "     1    21");                          // one row of 21 profiles
  put(1024, "     1     1");                         // the first profile's place
  return std::vector<uint8_t>(d.begin(), d.end());
}

// A VTP binary terrain header of 256 bytes and no samples, claiming 6 columns of 1,291,855,104
// Int16 samples over 90 x 60 m; GDAL reads a whole column as one block.
inline std::vector<uint8_t> ClaimingBt() {
  std::vector<uint8_t> b(256, 0);
  auto put = [&](size_t at, const auto& v) { std::memcpy(b.data() + at, &v, sizeof v); };
  std::memcpy(b.data(), "binterr1.3", 10);
  put(10, int32_t(6));
  put(14, int32_t(1291855104));
  put(18, int16_t(2));   // bytes a sample
  put(20, int16_t(0));   // integers
  put(22, int16_t(1));   // metres
  put(26, int16_t(-2));  // no datum given
  put(28, 0.0), put(36, 90.0), put(44, 0.0), put(52, 60.0);  // left, right, bottom, top
  put(62, 1.0f);         // vertical scale
  return b;
}

// A vertical datum grid (.gtx) header of 40 bytes and no samples, big-endian, claiming 303,174,162
// rows of as many Float32 samples, or the rows and columns given; GDAL reserves a whole row's
// buffer (1.2 GB here) as it opens it.
inline std::vector<uint8_t> ClaimingGtx(int32_t rows = 303174162, int32_t columns = 303174162) {
  std::vector<uint8_t> g;
  auto put = [&](auto v) {
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (size_t i = sizeof v; i-- > 0;) g.push_back(bytes[i]);
  };
  put(4000015.0), put(500015.0), put(30.0), put(30.0);  // south-west corner, spacings
  put(rows), put(columns);
  return g;
}

}  // namespace lwgis

namespace lwgis {

// A classic netCDF DEM written byte by byte: Cols x Rows Int16 heights named "elevation" (100,
// 200, ... row by row, from the north) over coordinates "x" (15, 45, 75, ...) and "y" (..., 45,
// 15), 30 m apart, and one global attribute, Conventions = "CF-1.5". Version 1 is the classic
// format, 2 its 64-bit offset form, 5 its 64-bit data form. The counts below may be raised past
// what the bytes hold, which is what a damaged header claims.
struct TNetcdfDem {
  int Version = 1;
  uint64_t Dimensions = 2;           // entries the dimension list claims
  uint64_t AttributeNameLength = 11;  // "Conventions"
  uint64_t AttributeValues = 6;      // "CF-1.5"
  uint32_t Cols = 3, Rows = 2;
  // The rows as records (the "y" dimension the unlimited one): each record holds a row's "y" and
  // then its heights, the two record variables interleaved.
  bool RecordRows = false;
  uint32_t ClaimedRows = 0;  // the "y" dimension's length the header gives, when not 0 (the sizes stay)
  std::vector<uint8_t> Bytes() const {
    const int count = Version == 5 ? 8 : 4, offset = Version == 1 ? 4 : 8;
    std::vector<uint8_t> b;
    auto big = [&](uint64_t v, int bytes) {
      for (int i = bytes; i-- > 0;) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto pad = [&] {
      while (b.size() % 4) b.push_back(0);
    };
    auto name = [&](const std::string& s, uint64_t claimed) {
      big(claimed, count);
      b.insert(b.end(), s.begin(), s.end());
      pad();
    };
    auto header = [&](uint64_t dataStart) {
      b.assign({'C', 'D', 'F', uint8_t(Version)});
      big(RecordRows ? Rows : 0, count);     // records
      big(0x0A, 4), big(Dimensions, count);  // dimensions
      name("x", 1), big(Cols, count);
      name("y", 1), big(RecordRows ? 0 : ClaimedRows ? ClaimedRows : Rows, count);
      big(0x0C, 4), big(1, count);  // global attributes
      name("Conventions", AttributeNameLength);
      big(2, 4), big(AttributeValues, count);  // char
      const std::string cf = "CF-1.5";
      b.insert(b.end(), cf.begin(), cf.end());
      pad();
      big(0x0B, 4), big(3, count);  // variables: x, y, elevation
      // A variable with, when given, a standard name (a char attribute).
      auto variable = [&](const std::string& n, std::vector<uint64_t> dims, const std::string& standardName,
                          uint32_t type, uint64_t size, uint64_t begin) {
        name(n, n.size());
        big(dims.size(), count);
        for (uint64_t d : dims) big(d, count);
        if (standardName.empty()) {
          big(0, 4), big(0, count);
        } else {
          big(0x0C, 4), big(1, count);
          name("standard_name", 13);
          big(2, 4), big(standardName.size(), count);
          b.insert(b.end(), standardName.begin(), standardName.end());
          pad();
        }
        big(type, 4), big(size, count), big(begin, offset);
      };
      const uint64_t heights = 2 * uint64_t(Cols) * (RecordRows ? 1 : Rows), ys = 8 * (RecordRows ? 1 : Rows);
      variable("x", {0}, "projection_x_coordinate", 6, 8 * Cols, dataStart);
      variable("y", {1}, "projection_y_coordinate", 6, ys, dataStart + 8 * Cols);
      variable("elevation", {1, 0}, "", 3, heights + (4 - heights % 4) % 4, dataStart + 8 * Cols + ys);
    };
    header(0);
    header(b.size());
    auto coordinate = [&](double v) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof v);
      big(bits, 8);
    };
    auto heights = [&](uint64_t from, uint64_t to) {
      for (uint64_t i = from; i < to; ++i) big(uint16_t(100 * (i % 300 + 1)), 2);
      pad();
    };
    for (uint32_t i = 0; i < Cols; ++i) coordinate(15.0 + 30.0 * i);
    if (RecordRows) {
      for (uint32_t r = 0; r < Rows; ++r) {
        coordinate(15.0 + 30.0 * (Rows - 1 - r));
        heights(uint64_t(r) * Cols, uint64_t(r + 1) * Cols);
      }
      return b;
    }
    for (uint32_t i = Rows; i-- > 0;) coordinate(15.0 + 30.0 * i);
    heights(0, uint64_t(Cols) * Rows);
    return b;
  }
};

}  // namespace lwgis

namespace lwgis {

// The header of a 4 x 3 Int16 ENVI raster of 30 m pixels whose coordinate system string names a
// projected system the projection database lacks ("WGS_1983_UTM_Zone_10N", over WGS 84), with a
// broken flattening and unit: GDAL's ENVI driver searches the whole database for its best match.
inline std::string EnviHeaderNamingAnUnknownProjection() {
  return "ENVI\nsamples = 4\nlines   = 3\nbands   = 1\nheader offset = 0\nfile type = ENVI Standard\n"
         "data type = 2\ninterleave = bsq\nbyte order = 0\n"
         "map info = {UTM, 1, 1, 500000, 4000090, 30, 30, 10, North,WGS-84}\n"
         "coordinate system string = {PROJCS[\"WGS_1983_UTM_Zone_10N\",GEOGCS[\"GCS_WGS_1984\","
         "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,25.2829723563]],PRIMEM[\"Greenwich\",0.0],"
         "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
         "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
         "PARAMETER[\"Central_Meridian\",-123.0],PARAMETER[\"Scale_Factor\",0.9996],"
         "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",0.0]]}\n";
}

}  // namespace lwgis

namespace lwgis {

// An HF2 heightfield header of 28 bytes and no tiles, claiming 704,643,076 x 3 samples in tiles of
// 64: eleven million tiles, each of which GDAL's driver visits as it opens the file.
inline std::vector<uint8_t> ClaimingHf2() {
  std::vector<uint8_t> h(28, 0);
  auto put = [&](size_t at, const auto& v) { std::memcpy(h.data() + at, &v, sizeof v); };
  std::memcpy(h.data(), "HF2", 4);
  put(6, uint32_t(704643076));
  put(10, uint32_t(3));
  put(14, uint16_t(64));
  put(16, 0.01f);  // vertical precision
  put(20, 30.0f);  // metres a sample
  return h;
}

}  // namespace lwgis

namespace lwgis {

// The 50 bytes of a damaged file (the text "NDF_REVISION=2" and 36 bytes more) on which GDAL's NDF
// driver, probing it after the netCDF driver refused it as r.nc, read a list entry it never set.
inline std::vector<uint8_t> DamagedNdfBytes() {
  const char* hex = "4e44465f5245564953494f4e3d3200000000000000000010000000036c61ffffff000aff000010000000036c61ffffffff00";
  std::vector<uint8_t> b;
  for (const char* p = hex; p[0] && p[1]; p += 2) b.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
  return b;
}

}  // namespace lwgis

namespace lwgis {

// A GeoTIFF of Side x Side Int16 heights in strips of RowsPerStrip rows, written byte by byte: its
// header and strip tables first, then the strips, each strip's heights one value (100 + its
// number, modulo 50), DEFLATE-compressed or raw. The tables may be made to lie, as a damaged file's
// do.
struct TStripTiff {
  uint32_t Side = 256;
  uint32_t RowsPerStrip = 1;
  bool Deflate = false;
  bool SharedOffset = false;  // every strip named at the first strip's bytes (written once)
  bool Written = true;        // false: the strips named past the file's end, none written

  static TStripTiff Deflated(uint32_t side, uint32_t rowsPerStrip) {
    TStripTiff t;
    t.Side = side;
    t.RowsPerStrip = rowsPerStrip;
    t.Deflate = true;
    return t;
  }

  std::vector<uint8_t> Bytes() const {
    const uint32_t strips = (Side + RowsPerStrip - 1) / RowsPerStrip;
    std::vector<std::vector<uint8_t>> data;
    for (uint32_t s = 0; Written && s < (SharedOffset ? 1 : strips); ++s) {
      const uint32_t rows = std::min(RowsPerStrip, Side - s * RowsPerStrip);
      std::vector<uint8_t> raw(size_t(2) * Side * rows);
      const uint16_t v = uint16_t(100 + s % 50);
      for (size_t i = 0; i < raw.size(); i += 2) raw[i] = uint8_t(v), raw[i + 1] = uint8_t(v >> 8);
      if (Deflate) {
        uLongf packed = compressBound(uLong(raw.size()));
        std::vector<uint8_t> out(packed);
        compress2(out.data(), &packed, raw.data(), uLong(raw.size()), 9);
        out.resize(packed);
        raw.swap(out);
      }
      data.push_back(std::move(raw));
    }
    std::vector<uint8_t> t;
    auto u16 = [&](uint16_t v) { t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    const uint16_t entries = 10;
    const uint32_t offsets = 8 + 2 + entries * 12 + 4, counts = offsets + 4 * strips, first = counts + 4 * strips;
    t.assign({'I', 'I'});
    u16(42), u32(8);
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
      u16(tag), u16(type), u32(count), u32(value);
    };
    entry(256, 4, 1, Side);                // width
    entry(257, 4, 1, Side);                // length
    entry(258, 3, 1, 16);                  // bits a sample
    entry(259, 3, 1, Deflate ? 8 : 1);     // compression
    entry(262, 3, 1, 1);                   // black is zero
    entry(273, 4, strips, offsets);        // strip offsets
    entry(277, 3, 1, 1);                   // one sample a pixel
    entry(278, 4, 1, RowsPerStrip);        // rows a strip
    entry(279, 4, strips, counts);         // strip byte counts
    entry(339, 3, 1, 2);                   // signed integers
    u32(0);
    // Raw strips' bytes when none are written.
    auto bytes = [&](uint32_t s) {
      return Written ? uint32_t(data[SharedOffset ? 0 : s].size())
                     : 2 * Side * std::min(RowsPerStrip, Side - s * RowsPerStrip);
    };
    uint32_t at = Written ? first : first + 1024;
    for (uint32_t s = 0; s < strips; ++s) {
      u32(at);
      if (!SharedOffset) at += bytes(s);
    }
    for (uint32_t s = 0; s < strips; ++s) u32(bytes(s));
    for (const auto& d : data) t.insert(t.end(), d.begin(), d.end());
    return t;
  }
  // Bytes() with the given strip's bytes garbled (its table true): it reads well up to that strip.
  std::vector<uint8_t> DamagedStrip(uint32_t s) const {
    std::vector<uint8_t> t = Bytes();
    const uint32_t strips = (Side + RowsPerStrip - 1) / RowsPerStrip;
    auto u32 = [&](size_t at) {
      return size_t(t[at]) | size_t(t[at + 1]) << 8 | size_t(t[at + 2]) << 16 | size_t(t[at + 3]) << 24;
    };
    const size_t offsets = 8 + 2 + 10 * 12 + 4, at = u32(offsets + 4 * size_t(s));
    std::fill_n(t.begin() + std::ptrdiff_t(at), u32(offsets + 4 * (size_t(strips) + s)), uint8_t(0xA5));
    return t;
  }
  std::vector<uint8_t> DamagedLastStrip() const { return DamagedStrip((Side + RowsPerStrip - 1) / RowsPerStrip - 1); }
};

// A GeoTIFF of 128 kB cut short, as a download stopped early leaves it: its header claims 16000 x
// 16000 Int16 samples in one-row strips, and every strip lies past the file's end.
inline std::vector<uint8_t> CutShortGeoTiff() {
  TStripTiff t;
  t.Side = 16000;
  t.Written = false;
  return t.Bytes();
}

// A gzip-compressed HF2 heightfield (.hfz) of Width x Height samples in tiles of Tile, written
// byte by byte: a height a tile (its number), every line its first value and deltas of a byte.
// Short of the given bytes at its end, its last tile is damaged; the header claims it whole.
inline std::vector<uint8_t> Hfz(uint32_t width, uint32_t height, uint16_t tile, size_t shortBy = 0) {
  std::vector<uint8_t> h;
  auto raw = [&](const auto& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    h.insert(h.end(), p, p + sizeof v);
  };
  h.assign({'H', 'F', '2', 0});
  raw(uint16_t(0)), raw(width), raw(height), raw(tile), raw(0.01f), raw(30.0f), raw(uint32_t(0));
  const uint32_t across = (width + tile - 1) / tile, down = (height + tile - 1) / tile;
  for (uint32_t ty = 0; ty < down; ++ty) {
    for (uint32_t tx = 0; tx < across; ++tx) {
      raw(1.0f), raw(0.0f);  // scale, offset
      const uint32_t w = std::min<uint32_t>(tile, width - tx * tile), lines = std::min<uint32_t>(tile, height - ty * tile);
      for (uint32_t l = 0; l < lines; ++l) {
        raw(uint8_t(1)), raw(int32_t(ty * across + tx));
        h.insert(h.end(), w - 1, uint8_t(0));
      }
    }
  }
  h.resize(h.size() - std::min(shortBy, h.size()));
  std::vector<uint8_t> out(compressBound(uLong(h.size())) + 64);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  z.next_in = h.data();
  z.avail_in = uInt(h.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A 16-bit grey PNG of side x side pixels, written as libpng writes one (IDAT chunks of 8192
// bytes): its first row a slope, every other row the same, so each row after the first filters
// ("Up") to zeros and the whole picture, 512 MB of pixels at a side of 16000, deflates to a few
// hundred kilobytes; libpng decompresses every row of it to reach its end.
inline std::vector<uint8_t> SmoothPng16(uint32_t side) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const uint8_t* data, size_t n) {
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    png.insert(png.end(), length, length + 4);
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + n);
    uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), 4);
    if (n > 0) crc = crc32(crc, data, uInt(n));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  };
  const uint8_t header[13] = {uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side),
                              uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side),
                              16, 0, 0, 0, 0};
  chunk("IHDR", header, sizeof header);
  std::vector<uint8_t> row(1 + size_t(side) * 2, 0), idat;
  for (uint32_t x = 0; x < side; ++x) row[1 + 2 * size_t(x)] = uint8_t(x >> 6), row[2 + 2 * size_t(x)] = uint8_t(x << 2);
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  uint8_t out[1 << 16];
  for (uint32_t y = 0; y < side; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      deflate(&z, flush);
      idat.insert(idat.end(), out, out + (sizeof out - z.avail_out));
    } while (z.avail_out == 0);
    if (y == 0) row.assign(row.size(), 0), row[0] = 2;  // later rows: "Up", all zeros
  }
  deflateEnd(&z);
  for (size_t at = 0; at < idat.size(); at += 8192) chunk("IDAT", idat.data() + at, std::min<size_t>(8192, idat.size() - at));
  chunk("IEND", nullptr, 0);
  return png;
}

}  // namespace lwgis
