// The GIS import's walk through a compressed picture before GDAL opens it: a PNG whose stream
// inflates to fewer rows than it claims, a JPEG without its end or with a segment running out of
// the file, a GIF whose blocks stop before its trailer, each refused by the walk itself (before
// any library decodes a row), the map as it was; whole pictures as GDAL's drivers and libpng write
// them (baseline and progressive JPEG, interlaced PNG) still import every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "FormatTestSupport.h"
#include "GISPictureFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/PictureStreams.h"
#include "plugins/mapwell/RasterImport.h"
#include "plugins/mapwell/ReaderProcess.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;

namespace {

constexpr int kSide = 37, kDown = 29;
constexpr int16_t kUntouched = -7;

uint8_t Slope(int x, int y) { return uint8_t(x * 3 + y * 2); }

struct TPicture {
  std::string Name;
  std::vector<uint8_t> Bytes;
  int Width, Height;
  int Tolerance;  // how far a pixel may read from what was written (a JPEG's loss)
  std::function<int(int, int)> Value;
};

// Each picture kind the import offers, written whole: PNGs by libpng's layout through zlib, JPEGs
// and GIFs by GDAL's own drivers.
std::vector<TPicture> WholePictures(const std::string& folder) {
  std::vector<TPicture> pictures;
  for (const bool interlaced : {false, true}) {
    const uint32_t side = kSide;
    pictures.push_back({interlaced ? "interlaced.png" : "plain.png",
                        lwgis::Png16(side, interlaced, lwgis::Png16Stream(side, interlaced)), kSide, kSide, 0,
                        [](int x, int y) { return int(int16_t(lwgis::PictureValue(uint32_t(x), uint32_t(y)))); }});
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> written = {
      {"baseline.jpg", {}}, {"progressive.jpg", {"PROGRESSIVE=ON"}}, {"picture.gif", {}}};
  for (const auto& [name, options] : written) {
    const std::string path = folder + "/written-" + name;
    const bool jpeg = name.ends_with(".jpg");
    EXPECT_TRUE(lwgis::WriteBytePicture(jpeg ? "JPEG" : "GIF", path, kSide, kDown, Slope, options)) << name;
    pictures.push_back({name, lwgis::ReadBytes(path), kSide, kDown, jpeg ? 16 : 0, [](int x, int y) { return int(Slope(x, y)); }});
  }
  return pictures;
}

struct TImported {
  std::vector<int16_t> Heights;
  int Width = 0;
  std::vector<std::string> Errors;
};

TImported Import(const std::string& path) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  std::fill(doc.Heights.begin(), doc.Heights.end(), kUntouched);
  ImportRaster(doc.Table, path, 0, 0);
  TImported o{doc.Heights, doc.Width, {}};
  for (const auto& m : dialogs.Messages)
    if (m.Type == TMsgDlgType::Error) o.Errors.push_back(m.Text);
  return o;
}

// The offset of a JPEG's first segment with the given marker code.
size_t JpegSegment(const std::vector<uint8_t>& b, uint8_t code) {
  for (size_t at = 2; at + 4 <= b.size(); at += 2 + (size_t(b[at + 2]) << 8 | b[at + 3]))
    if (b[at] == 0xFF && b[at + 1] == code) return at;
  return 0;
}

}  // namespace

TEST(GISPictureStreams, WholePicturesPassTheWalkAndImportEveryPixel) {
  TTempDir dir("gis-pictures");
  for (const TPicture& p : WholePictures(dir.Path)) {
    SCOPED_TRACE(p.Name);
    const std::string path = dir.Path + "/" + p.Name;
    WriteFile(path, p.Bytes);
    EXPECT_TRUE(HeaderClaimsFit(path));
    const TImported o = Import(path);
    ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
    const int width = p.Width, height = p.Height;
    ASSERT_EQ(o.Width, width);
    ASSERT_EQ(o.Heights.size(), size_t(width) * size_t(height));
    int worst = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) worst = std::max(worst, std::abs(o.Heights[size_t(y * width + x)] - p.Value(x, y)));
    EXPECT_LE(worst, p.Tolerance);
  }
}

// A 16-bit PNG of every colour type (grey, RGB, grey and alpha, RGBA), plain and interlaced, its
// last channel (the band whose heights the import keeps) holding values whose two bytes differ,
// the other channels other values: each imported with the values it holds, whichever order the
// installed GDAL reads an interlaced picture's bytes in. A grey picture naming a transparent grey
// (its no-data value) has those cells without data. The values span more than the map's range, so
// the import moves them by a whole number: their differences are what must stay, and a cell
// without data takes the lowest height, the first pixel's.
TEST(GISPictureStreams, SixteenBitPngsImportTheValuesTheyHold) {
  static constexpr uint16_t kValues[] = {1, 258, 65534, 0x1234, 0x00FF, 0xFF00, 0x7F80};
  constexpr uint32_t kWidth = 11, kHeight = 9;
  constexpr uint16_t kTransparent = 0x1234;
  struct TKind {
    uint8_t Colour;
    bool Transparent;
  };
  TTempDir dir("gis-png16");
  for (const TKind kind : {TKind{0, false}, TKind{0, true}, TKind{2, false}, TKind{4, false}, TKind{6, false}}) {
    const int last = lwgis::PngChannels(kind.Colour) - 1;
    const auto value = [last](uint32_t x, uint32_t y, int channel) {
      const uint16_t v = kValues[(x + 3 * y) % std::size(kValues)];
      return channel == last ? v : uint16_t(v ^ (0x0F0F * (channel + 1)));
    };
    const auto height = [&](uint32_t x, uint32_t y) {
      const uint16_t v = value(x, y, last);
      return kind.Transparent && v == kTransparent ? int(kValues[0]) : int(v);
    };
    for (const bool interlaced : {false, true}) {
      const std::string name = "colour" + std::to_string(kind.Colour) + (kind.Transparent ? "-transparent" : "") +
                               (interlaced ? "-interlaced.png" : ".png");
      SCOPED_TRACE(name);
      const std::string path = dir.Path + "/" + name;
      WriteFile(path, lwgis::Png16(kWidth, kHeight, kind.Colour, interlaced,
                                   lwgis::Png16Stream(kWidth, kHeight, kind.Colour, interlaced, value),
                                   kind.Transparent ? std::optional<uint16_t>(kTransparent) : std::nullopt));
      const TImported o = Import(path);
      ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
      ASSERT_EQ(o.Width, int(kWidth));
      ASSERT_EQ(o.Heights.size(), size_t(kWidth) * kHeight);
      int wrong = 0;
      for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
          wrong += o.Heights[y * kWidth + x] - o.Heights[0] != height(x, y) - height(0, 0);
      EXPECT_EQ(wrong, 0) << "of " << kWidth * kHeight << " pixels";
    }
  }
}

TEST(GISPictureStreams, PicturesCutOrRunningOutOfTheirFilesAreRefusedByTheWalk) {
  TTempDir dir("gis-pictures");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  for (const bool interlaced : {false, true}) {
    // Every chunk whole and every CRC right, the stream finished after 80 % of the rows' bytes.
    const uint32_t side = 300;
    const uint64_t kept = lwgis::Png16StreamBytes(side, interlaced) * 8 / 10;
    damaged.emplace_back(interlaced ? "short-interlaced.png" : "short.png",
                         lwgis::Png16(side, interlaced, lwgis::Png16Stream(side, interlaced, kept)));
    // Every row there, every CRC right, the stream's own checksum wrong.
    damaged.emplace_back(interlaced ? "wrong-checksum-interlaced.png" : "wrong-checksum.png",
                         lwgis::Png16(side, interlaced, lwgis::WithWrongChecksum(lwgis::Png16Stream(side, interlaced))));
  }
  {
    // A whole stream whose second row names filter 5, which libpng refuses.
    std::vector<uint8_t> rows(kSide * (1 + 2 * size_t(kSide)), 0);
    rows[1 + 2 * kSide] = 5;
    std::vector<uint8_t> stream(compressBound(uLong(rows.size())));
    uLongf n = uLongf(stream.size());
    compress(stream.data(), &n, rows.data(), uLong(rows.size()));
    stream.resize(n);
    damaged.emplace_back("unknown-filter.png", lwgis::Png16(kSide, false, stream));
  }
  for (const TPicture& p : WholePictures(dir.Path)) {
    if (p.Name.ends_with(".png")) continue;
    const std::vector<uint8_t>& b = p.Bytes;
    damaged.emplace_back("cut-" + p.Name, std::vector<uint8_t>(b.begin(), b.begin() + std::ptrdiff_t(b.size() * 7 / 10)));
    damaged.emplace_back("without-end-" + p.Name, std::vector<uint8_t>(b.begin(), b.end() - (p.Name.ends_with(".jpg") ? 2 : 1)));
    if (p.Name.ends_with(".jpg")) {
      // Its quantisation table's segment claiming to run past the file's end.
      std::vector<uint8_t> longer = b;
      const size_t at = JpegSegment(longer, 0xDB);
      ASSERT_GT(at, 0u);
      longer[at + 2] = 0xFF, longer[at + 3] = 0xF0;
      damaged.emplace_back("segment-past-end-" + p.Name, longer);
    }
  }
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path + "/" + name;
    WriteFile(path, bytes);
    EXPECT_FALSE(HeaderClaimsFit(path));
    const TImported o = Import(path);
    ASSERT_EQ(o.Errors.size(), 1u);
    EXPECT_EQ(o.Errors[0], "The file could not be read: " + path);
    EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
  }
}

// A picture whose rows inflate to many times the walk's buffer, flat bands of heights (rows whose
// blocks repeat) with values scattered over them and rows of an odd length: whole, it passes the
// walk however its stream is cut into chunks, also when its last chunk holds one or three bytes of
// the stream's closing checksum; with that checksum wrong it is refused, however cut.
TEST(GISPictureStreams, LongStreamsAreCheckedWhereverTheirChunksEnd) {
  constexpr uint32_t kWidth = 1000, kHeight = 1100;
  const auto value = [](uint32_t x, uint32_t y, int) { return uint16_t((y / 37) * 0x0101 + lwgis::PictureValue(x, y)); };
  TTempDir dir("gis-long-streams");
  for (const bool interlaced : {false, true}) {
    const std::vector<uint8_t> stream = lwgis::Png16Stream(kWidth, kHeight, 0, interlaced, value);
    for (const size_t chunk : {size_t(8192), size_t(100003), stream.size() - 1, stream.size() - 3}) {
      for (const bool wrong : {false, true}) {
        const std::string name = std::string(interlaced ? "interlaced" : "plain") + "-" + std::to_string(chunk) +
                                 (wrong ? "-wrong.png" : ".png");
        SCOPED_TRACE(name);
        const std::string path = dir.Path + "/" + name;
        WriteFile(path, lwgis::Png16(kWidth, kHeight, 0, interlaced, wrong ? lwgis::WithWrongChecksum(stream) : stream,
                                     std::nullopt, chunk));
        EXPECT_EQ(HeaderClaimsFit(path), !wrong);
      }
    }
  }
}

// Whether GDAL's driver (GIF unless named; the first of the import's offered drivers to take the
// file, given none) reads every sample of every band of the picture at path.
bool GdalReadsEveryRow(const std::string& path, const char* driver = "GIF") {
  const char* const named[] = {driver, nullptr};
  CPLPushErrorHandler(CPLQuietErrorHandler);
  lwgis::TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                         driver ? named : OfferedRasterDrivers()));
  bool read = data && data->GetRasterCount() >= 1;
  std::vector<uint8_t> band(read ? size_t(data->GetRasterXSize()) * size_t(data->GetRasterYSize()) : 0);
  for (int b = 1; read && b <= data->GetRasterCount(); ++b)
    read = data->GetRasterBand(b)->RasterIO(GF_Read, 0, 0, data->GetRasterXSize(), data->GetRasterYSize(), band.data(),
                                             data->GetRasterXSize(), data->GetRasterYSize(), GDT_Byte, 0, 0, nullptr) == CE_None;
  CPLPopErrorHandler();
  return read;
}

// The GDAL driver the import opens a GIF with.
const char* ImportsDriver(const std::string& path) { return GifLeftToBigGif(path.c_str()) ? "BIGGIF" : "GIF"; }

// Flat PNGs at libpng's own bound on a side (a million pixels) and one past it, wide and high:
// the walk passes exactly those GDAL reads, refusing the others before inflating a byte.
TEST(GISPictureStreams, PngWalkTakesTheSidesLibpngTakes) {
  TTempDir dir("gis-png-sides");
  for (const uint32_t side : {1000000u, 1000001u}) {
    for (const bool wide : {false, true}) {
      const uint32_t width = wide ? side : 1, height = wide ? 1 : side;
      const std::string path = dir.Path + "/" + std::to_string(width) + "x" + std::to_string(height) + ".png";
      WriteFile(path, lwgis::Png16(width, height, 0, false, lwgis::ZeroStream(uint64_t(height) * (1 + 2 * uint64_t(width)))));
      SCOPED_TRACE(path);
      EXPECT_EQ(HeaderClaimsFit(path), side == 1000000u);
      EXPECT_EQ(GdalReadsEveryRow(path, "PNG"), side == 1000000u);
    }
  }
}

// A GIF written by GDAL whose image data has one bit flipped, each bit of a byte at each eighth of
// the file: some flips leave codes the library decodes (other pixels,
// no fault), others make it fail, at once or only where the data runs out before the last pixel.
// The walk, following the codes, refuses exactly those GDAL cannot read, and the picture whole
// passes it.
TEST(GISPictureStreams, GifWalkRefusesExactlyTheDamagedCodesGdalCannotRead) {
  TTempDir dir("gis-gif-codes");
  const std::string whole = dir.Path + "/whole.gif";
  ASSERT_TRUE(lwgis::WriteBytePicture("GIF", whole, 1500, 1200, [](int x, int y) { return uint8_t((x / 9 + y / 7 * 3) % 251); }));
  EXPECT_TRUE(HeaderClaimsFit(whole));
  const std::vector<uint8_t> bytes = lwgis::ReadBytes(whole);
  int refused = 0, flips = 0;
  for (size_t eighth = 1; eighth < 8; ++eighth) {
    const size_t at = bytes.size() * eighth / 8;
    for (int bit = 0; bit < 8; ++bit, ++flips) {
      std::vector<uint8_t> damaged = bytes;
      damaged[at] ^= uint8_t(1 << bit);
      const std::string path = dir.Path + "/flip-" + std::to_string(at) + "-" + std::to_string(bit) + ".gif";
      WriteFile(path, damaged);
      SCOPED_TRACE(path);
      const bool readable = GdalReadsEveryRow(path);
      EXPECT_EQ(HeaderClaimsFit(path), readable);
      refused += !readable;
    }
  }
  EXPECT_GT(refused, 0) << "of " << flips << " flips";
}

// GIFs of two images each, at every minimum code size a byte can state up to 12: whole, the walk
// passes exactly those GDAL reads (the sizes the GIF library takes); for those, one bit flipped at
// each sixteenth of the images' data, in the first image or the second: the walk's verdict is
// that of the GDAL driver the import opens the file with (BIGGIF, for a file of two images, which
// reads the first alone).
TEST(GISPictureStreams, GifWalkFollowsEveryImageAtEveryCodeSize) {
  TTempDir dir("gis-gif-frames");
  for (int bits = 0; bits <= 12; ++bits) {
    const std::vector<uint8_t> whole = lwgis::GifOfFrames(300, 200, bits, 2, [](uint32_t x, uint32_t y, int f) {
      return x / 5 + y / 3 * 7 + uint32_t(f) * (x / 40);
    });
    const std::string path = dir.Path + "/bits-" + std::to_string(bits) + ".gif";
    WriteFile(path, whole);
    SCOPED_TRACE(path);
    const bool readable = GdalReadsEveryRow(path, ImportsDriver(path));
    EXPECT_EQ(HeaderClaimsFit(path), readable);
    if (!readable) continue;
    const size_t data = 13 + 3 * (size_t(2) << std::clamp(bits - 1, 0, 7));  // past the colour table
    for (size_t sixteenth = 0; sixteenth < 16; ++sixteenth) {
      const size_t at = data + (whole.size() - data) * sixteenth / 16;
      for (int bit = 0; bit < 8; ++bit) {
        std::vector<uint8_t> damaged = whole;
        damaged[at] ^= uint8_t(1 << bit);
        const std::string flipped = dir.Path + "/bits-" + std::to_string(bits) + "-flip-" + std::to_string(at) + "-" +
                                    std::to_string(bit) + ".gif";
        WriteFile(flipped, damaged);
        EXPECT_EQ(HeaderClaimsFit(flipped), GdalReadsEveryRow(flipped, ImportsDriver(flipped))) << flipped;
      }
    }
  }
}

// A flat 5000 x 4000 GIF whose table fills with ever longer strings and is never cleared, one
// early code naming an entry beyond the next (the library takes it as the string before it and a
// byte more), then the full table's longest string over and over: traced, its strings take far
// more steps than the picture has codes. Ending with its last pixel it passes the walk and GDAL
// reads it; its data ending a million pixels short, the walk refuses it as GDAL does.
TEST(GISPictureStreams, GifWalkTracesEveryCodeAfterOneBeyondTheTable) {
  constexpr uint16_t kWidth = 5000, kHeight = 4000;
  TTempDir dir("gis-gif-traces");
  for (const bool whole : {true, false}) {
    const std::string path = dir.Path + (whole ? "/whole.gif" : "/short.gif");
    WriteFile(path, lwgis::Gif(kWidth, kHeight, 8, {lwgis::FlatGifCodes(8, uint64_t(kWidth) * kHeight, true, whole ? 0 : 1000000)}));
    SCOPED_TRACE(path);
    EXPECT_EQ(GdalReadsEveryRow(path), whole);
    EXPECT_EQ(HeaderClaimsFit(path), whole);
  }
}

// A GIF of a 100 x 100 image, then flat images of 10000 x 10000 beyond the screen, more of them
// than the reader's memory holds a byte a pixel (the GIF driver decodes every image as it opens
// the file): the import takes it through BIGGIF, which reads the first image alone, and the map
// gets that image's every pixel; the walk never adds up the later ones.
TEST(GISPictureStreams, AGifOfManyLargeImagesImportsItsFirstImage) {
  constexpr uint16_t kSide = 10000, kFirst = 100;
  static_assert(uint64_t(kSide) * kSide <= kGifDriverMostPixels);
  const uint64_t beyond = TReaderLimits{}.AddressSpaceBytes / (uint64_t(kSide) * kSide) + 1;
  const auto pattern = [](uint64_t i) { return uint8_t(i / 7 % 5 + i / kFirst); };
  std::vector<uint8_t> pixels(size_t(kFirst) * kFirst);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pattern(i);
  // The small picture up to its trailer, then the large images' blocks.
  std::vector<uint8_t> gif = lwgis::Gif(kFirst, kFirst, 8, {lwgis::LzwCodes(pixels, 8)});
  gif.pop_back();
  const std::vector<uint8_t> large =
      lwgis::Gif(kFirst, kFirst, 8, std::vector<std::vector<uint32_t>>(beyond, lwgis::FlatGifCodes(8, uint64_t(kSide) * kSide)), kSide);
  gif.insert(gif.end(), large.begin() + 13 + 3 * 256, large.end());
  TTempDir dir("gis-gif-many");
  const std::string path = dir.Path + "/many.gif";
  WriteFile(path, gif);
  EXPECT_TRUE(GifLeftToBigGif(path.c_str()));
  EXPECT_TRUE(HeaderClaimsFit(path));
  const TImported o = Import(path);
  ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
  ASSERT_EQ(o.Width, kFirst);
  std::vector<int16_t> expected(pixels.begin(), pixels.end());
  EXPECT_EQ(o.Heights, expected);
}

// GDAL's GIF driver takes the first image's transparent colour as no data, BIGGIF names none: a
// GIF of two images, read through BIGGIF, leaves the same cells without a height as the first
// image alone read through the GIF driver.
TEST(GISPictureStreams, AGifOfSeveralImagesKeepsItsTransparentColourAsNoData) {
  constexpr uint16_t kW = 16, kH = 12;
  constexpr uint8_t kTransparent = 250;
  std::vector<uint8_t> pixels(size_t(kW) * kH);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 7 == 3 ? kTransparent : uint8_t(i % 50 + 10);
  const std::vector<uint32_t> codes = lwgis::LzwCodes(pixels, 8);
  // The graphic control (transparent colour set) before the first image, after the colour table.
  const std::vector<uint8_t> control = {0x21, 0xF9, 4, 0x01, 0, 0, kTransparent, 0};
  const auto withControl = [&](std::vector<uint8_t> gif) {
    gif.insert(gif.begin() + 13 + 3 * 256, control.begin(), control.end());
    return gif;
  };
  TTempDir dir("gis-gif-transparent");
  const std::string one = dir.Path + "/one.gif", two = dir.Path + "/two.gif";
  WriteFile(one, withControl(lwgis::Gif(kW, kH, 8, {codes})));
  WriteFile(two, withControl(lwgis::Gif(kW, kH, 8, {codes, codes})));
  int transparent = 0;
  ASSERT_FALSE(GifLeftToBigGif(one.c_str()));
  ASSERT_TRUE(GifLeftToBigGif(two.c_str(), &transparent));
  EXPECT_EQ(transparent, kTransparent);
  const TImported alone = Import(one), several = Import(two);
  ASSERT_TRUE(alone.Errors.empty()) << alone.Errors[0];
  ASSERT_TRUE(several.Errors.empty()) << several.Errors[0];
  ASSERT_EQ(several.Heights, alone.Heights);
  EXPECT_EQ(std::count(alone.Heights.begin(), alone.Heights.end(), int16_t(kTransparent)), 0)
      << "the transparent cells are no data, not heights of 250";
}

// A whole GIF of more than a hundred million pixels, which GDAL's GIF driver leaves to its driver
// for large pictures, imports: the walk and the reader's memory bound are the same whichever driver
// decodes it. Wider than the map can grow, it is clipped to the map, every cell it covers its own.
TEST(GISPictureStreams, AGifOverAHundredMillionPixelsImports) {
  constexpr uint16_t kWide = 65535, kHigh = 1526;
  static_assert(uint64_t(kWide) * kHigh > 100000000);
  TTempDir dir("gis-gif-big");
  const std::string path = dir.Path + "/big.gif";
  WriteFile(path, lwgis::Gif(kWide, kHigh, 8, {lwgis::FlatGifCodes(8, uint64_t(kWide) * kHigh)}));
  EXPECT_TRUE(HeaderClaimsFit(path));
  const TImported o = Import(path);
  ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
  EXPECT_EQ(o.Heights, std::vector<int16_t>(o.Heights.size(), 0));
}

// An image whose data, a few pixels before its last, clears the table and names two codes
// beyond it in a row: the second stands for the first's string, which has none, and the GIF
// library refuses it. The walk refuses it as GDAL does; the same file without that pair passes.
TEST(GISPictureStreams, GifWalkRefusesACodeBeyondTheTableAfterAnother) {
  constexpr uint16_t kSide = 300;
  constexpr uint64_t kPixels = uint64_t(kSide) * kSide, kTail = 40;
  TTempDir dir("gis-gif-beyond");
  const auto pattern = [](uint64_t count) {
    std::vector<uint8_t> pixels(count);
    for (uint64_t i = 0; i < count; ++i) pixels[i] = uint8_t(i / 7 % 5);
    return lwgis::LzwCodes(pixels, 8);
  };
  for (const bool damaged : {false, true}) {
    std::vector<uint32_t> last = pattern(kPixels - kTail);
    last.pop_back();  // its end code
    const std::vector<uint32_t> tail = damaged ? std::vector<uint32_t>{256, 0, 300, 301} : std::vector<uint32_t>{256, 0, 0, 0};
    last.insert(last.end(), tail.begin(), tail.end());
    last.insert(last.end(), kTail - 3, 0);
    last.push_back(257);
    const std::string path = dir.Path + (damaged ? "/damaged.gif" : "/whole.gif");
    WriteFile(path, lwgis::Gif(kSide, kSide, 8, {last}));
    SCOPED_TRACE(path);
    EXPECT_EQ(GdalReadsEveryRow(path), !damaged);
    EXPECT_EQ(HeaderClaimsFit(path), !damaged);
  }
}

namespace {

// The offered drivers that read GIFs, by the extension GDAL lists for each.
std::vector<std::string> OfferedGifDrivers() {
  std::vector<std::string> names;
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d)
    if (GDALDriver* driver = lwgis::Driver(*d); driver && driver->GetMetadataItem(GDAL_DMD_EXTENSION) &&
                                                EQUAL(driver->GetMetadataItem(GDAL_DMD_EXTENSION), "gif"))
      names.emplace_back(*d);
  return names;
}

// A GIF's bytes before its first image, and that image's block: its descriptor, colour table, code
// size and chain of sub-blocks to the empty one.
struct TGifParts {
  std::vector<uint8_t> Head, Image;
};
size_t PastChain(const std::vector<uint8_t>& b, size_t at) {
  while (b.at(at) != 0) at += 1 + b[at];
  return at + 1;
}
TGifParts SplitGif(const std::vector<uint8_t>& b) {
  size_t at = 13 + (b.at(10) & 0x80 ? size_t(3) << ((b[10] & 7) + 1) : 0);
  while (b.at(at) == 0x21) at = PastChain(b, at + 2);
  const size_t image = at;
  at += 10 + (b.at(image + 9) & 0x80 ? size_t(3) << ((b[image + 9] & 7) + 1) : 0);
  at = PastChain(b, at + 1);
  return {{b.begin(), b.begin() + std::ptrdiff_t(image)}, {b.begin() + std::ptrdiff_t(image), b.begin() + std::ptrdiff_t(at)}};
}
// The image block with its data ended after its first sub-block, long before its last pixel.
std::vector<uint8_t> EndedEarly(const std::vector<uint8_t>& image) {
  const size_t codeSize = 10 + (image[9] & 0x80 ? size_t(3) << ((image[9] & 7) + 1) : 0);
  std::vector<uint8_t> ended(image.begin(), image.begin() + std::ptrdiff_t(codeSize + 2 + image.at(codeSize + 1)));
  ended.push_back(0);
  return ended;
}
std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

// Each offered driver that reads GIFs, given a file whose first image it opens: GDAL's GIF driver
// a picture GDAL wrote, BIGGIF a flat one of more than a hundred million pixels, which the GIF
// driver leaves to it. After that first image come later ones, whole, ending early, as many as
// take more than the reader's memory decoded, or nothing, not even the trailer. The import opens
// every file of more than one image with BIGGIF, which reads the first image alone (the GIF
// driver would decode every image at open), so every such file imports; a file of one image
// stays with the driver that opens it, the GIF driver refusing it without its trailer. The walk's
// verdict is that of GDAL's driver the import picks, and a first image ending early is refused
// whoever reads it.
TEST(GISPictureStreams, EachGifDriverIsHeldToTheImagesItReads) {
  constexpr uint16_t kBigWide = 65535, kBigHigh = 1526;
  static_assert(uint64_t(kBigWide) * kBigHigh > kGifDriverMostPixels);
  constexpr int kWidth = 300, kHeight = 200;
  const auto pattern = [](int x, int y) { return uint8_t((x / 7 + y / 5 * 3) % 200); };
  TTempDir dir("gis-gif-drivers");
  const std::vector<std::string> drivers = OfferedGifDrivers();
  ASSERT_FALSE(drivers.empty());
  for (const std::string& driver : drivers) {
    SCOPED_TRACE(driver);
    const bool big = driver != "GIF";
    std::vector<uint8_t> written;
    if (big) {
      written = lwgis::Gif(kBigWide, kBigHigh, 8, {lwgis::FlatGifCodes(8, uint64_t(kBigWide) * kBigHigh)});
    } else {
      const std::string path = dir.Path + "/written.gif";
      ASSERT_TRUE(lwgis::WriteBytePicture("GIF", path, kWidth, kHeight, pattern));
      written = lwgis::ReadBytes(path);
    }
    const TGifParts parts = SplitGif(written);
    const uint64_t pixels = big ? uint64_t(kBigWide) * kBigHigh : uint64_t(kWidth) * kHeight;
    const size_t beyondMemory = size_t(TReaderLimits{}.AddressSpaceBytes / pixels + 1);
    const std::vector<uint8_t> trailer = {0x3B};
    const std::string own = big ? "BIGGIF" : "GIF";
    struct TCase {
      std::string What;
      std::vector<uint8_t> Bytes;
      bool Reads;
      std::string ReadBy;  // the driver the import opens it with
    };
    std::vector<TCase> cases = {
        {"one image", Joined({parts.Head, parts.Image, trailer}), true, own},
        {"a later image ending early", Joined({parts.Head, parts.Image, EndedEarly(parts.Image), trailer}), true, "BIGGIF"},
        {"a later image whole", Joined({parts.Head, parts.Image, parts.Image, trailer}), true, "BIGGIF"},
        {"no trailer", Joined({parts.Head, parts.Image}), big, own},
        {"its first image ending early", Joined({parts.Head, EndedEarly(parts.Image), trailer}), false, own},
    };
    // A few hundred kilobytes of the flat image, decoded a gigabyte and more; the GIF driver's
    // share of that stays its own test's.
    if (big) {
      std::vector<std::vector<uint8_t>> many = {parts.Head};
      many.insert(many.end(), beyondMemory, parts.Image);
      many.push_back(trailer);
      cases.push_back({"later images beyond the reader's memory", Joined(many), true, "BIGGIF"});
    }
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.What);
      const bool reads = c.Reads;
      const std::string path = dir.Path + "/" + driver + "-" + std::to_string(&c - cases.data()) + ".gif";
      WriteFile(path, c.Bytes);
      EXPECT_EQ(ImportsDriver(path), c.ReadBy);
      EXPECT_EQ(GdalReadsEveryRow(path, c.ReadBy.c_str()), reads);
      EXPECT_EQ(HeaderClaimsFit(path), reads);
      const TImported o = Import(path);
      if (!reads) {
        ASSERT_EQ(o.Errors.size(), 1u);
        EXPECT_EQ(o.Errors[0], "The file could not be read: " + path);
        EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
        continue;
      }
      ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
      // Wider than the map may grow, the big one is clipped to the map as it was.
      ASSERT_EQ(o.Width, big ? 6 : kWidth);
      int wrong = 0;
      for (size_t i = 0; i < o.Heights.size(); ++i)
        wrong += o.Heights[i] != (big ? 0 : pattern(int(i % size_t(kWidth)), int(i / size_t(kWidth))));
      EXPECT_EQ(wrong, 0) << "of " << o.Heights.size() << " cells";
    }
  }
}
