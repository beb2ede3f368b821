#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/ImageFileIO.h"
#include "foundation/image/PngReader.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

namespace {

// The pattern that make_images.py draws; y = 0 is the top of the picture.
constexpr int W = 5, H = 3;
struct TRgba {
  int R, G, B, A;
};
TRgba Pattern(int x, int y) {
  return {(x * 37 + y * 11) & 255, (x * 5 + y * 71 + 9) & 255, (x * x + y * 3) & 255, (x * 13 + y * 29 + 7) & 255};
}
int Grey(int x, int y) { return (x * 40 + y * 90 + 10) & 255; }

// Fixtures made once per run: python3 writes the BMP, Targa and PNM files, ImageMagick the PNG
// and JPEG files from the same pattern.
class ImageFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TTempDir();
    std::string d = "'" + Dir->Path().string() + "'";
    ASSERT_EQ(RunCommand("python3 '" + TestSourceDir() + "/image/make_images.py' " + d), 0);
    const char* made[] = {
        "convert rgb.pam PNG8:pal.png",
        "convert grey.pgm -define png:color-type=0 grey.png",
        "convert greyalpha.pam -define png:color-type=4 ga.png",
        "convert rgb.pam PNG48:rgb16.png",
        "convert rgba.pam PNG32:rgba.png",
        "convert rgb.pam -quality 95 colour.jpg && convert colour.jpg -depth 8 rgb:colour.jpg.rgb",
        "convert grey.pgm -quality 95 grey.jpg && convert grey.jpg -depth 8 gray:grey.jpg.grey",
        "convert widergb.pam PNG48:wide16.png",
        "convert widergba.pam PNG32:widergba.png",
        "convert widergb.pam -interlace PNG PNG24:inter.png",
        "convert widergb.pam -quality 95 wide.jpg && convert wide.jpg -depth 8 rgb:wide.jpg.rgb",
        "convert big.ppm BMP3:big24.bmp",
        "for f in pal1 pal4 rle4 rgb555 bf565 bf32; do convert $f.bmp -depth 8 rgb:$f.bmp.rgb || exit 1; done",
    };
    for (const char* command : made) ASSERT_EQ(RunCommand("cd " + d + " && " + command), 0) << command;
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static std::string File(const std::string& name) { return Dir->File(name); }
  static TTempDir* Dir;
};
TTempDir* ImageFiles::Dir = nullptr;

using TLoader = std::function<bool(TBitmap32&, const std::string&)>;
const TLoader kTGA = [](TBitmap32& b, const std::string& p) { return b.LoadTGA(p); };
const TLoader kBMP = [](TBitmap32& b, const std::string& p) { return b.LoadBMP(p); };
const TLoader kPNG = [](TBitmap32& b, const std::string& p) { return b.LoadPNG(p); };
const TLoader kPPM = [](TBitmap32& b, const std::string& p) { return b.LoadPNM(p, false); };
const TLoader kPGM = [](TBitmap32& b, const std::string& p) { return b.LoadPNM(p, true); };
const TLoader kJPEG = [](TBitmap32& b, const std::string& p) { return b.LoadJPEG(p); };

enum class TExpect { Colour, ColourAlpha, Grey, GreyAlpha, Rle8, Bits16, Bits8Grey };

TRgba Expected(TExpect e, int x, int y) {
  TRgba p = Pattern(x, y);
  switch (e) {
    case TExpect::Colour: return {p.R, p.G, p.B, 255};
    case TExpect::ColourAlpha: return p;
    case TExpect::Grey: return {Grey(x, y), Grey(x, y), Grey(x, y), 255};
    case TExpect::GreyAlpha: return {Grey(x, y), Grey(x, y), Grey(x, y), p.A};
    case TExpect::Rle8: {
      int g = Grey(x < 2 ? 0 : x, y);
      return {g, g, g, 255};
    }
    case TExpect::Bits16: return {p.R & 0xF8, p.G & 0xF8, p.B & 0xF8, 255};
    case TExpect::Bits8Grey: {
      int g = (p.R + p.G + p.B) / 3;
      return {g, g, g, 255};
    }
  }
  return p;
}

// Buffer row of picture row y: readers keep the file's row order, and a file's rows run from the
// bottom unless it says otherwise; with BottomUp set the order is reversed.
struct TReadCase {
  const char* file;
  TLoader load;
  TExpect expect;
  bool bottomFirst;  // the picture comes out bottom row first while BottomUp is clear
  int runRow;  // picture row whose second pixel repeats the first (the run-length Targas), or -1
  int width = W, height = H;
};

// The wider pictures of make_images.py.
constexpr int WW = 21, WH = 4;

void ExpectPicture(const TBitmap32& b, const TReadCase& c, bool bottomUp, bool padded) {
  ASSERT_EQ(b.Width(), padded ? (c.width + 3) & ~3 : c.width) << c.file;
  ASSERT_EQ(b.Height(), c.height) << c.file;
  bool rowZeroIsBottom = c.bottomFirst != bottomUp;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint8_t* p = b.GetPixel(x, y);
      int py = rowZeroIsBottom ? c.height - 1 - y : y;
      TRgba e = x >= c.width ? TRgba{0, 0, 0, 255} : Expected(c.expect, x, py);
      if (x == 1 && py == c.runRow) e = Expected(c.expect, 0, py);
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{e.R, e.G, e.B, e.A}))
          << c.file << " pixel " << x << "," << y << (bottomUp ? " bottom-up" : "");
    }
}

const TReadCase kReadCases[] = {
    // Targa and BMP pictures come out bottom row first whichever way the file stores them.
    {"rgb24.bmp", kBMP, TExpect::Colour, true, -1},
    {"rgb32.bmp", kBMP, TExpect::Colour, true, -1},
    {"core24.bmp", kBMP, TExpect::Colour, true, -1},
    {"core32.bmp", kBMP, TExpect::Colour, true, -1},
    {"topdown24.bmp", kBMP, TExpect::Colour, true, -1},
    {"rle8.bmp", kBMP, TExpect::Rle8, true, -1},
    {"bottom24.tga", kTGA, TExpect::Colour, true, -1},
    {"top32.tga", kTGA, TExpect::ColourAlpha, true, -1},
    {"bottom16.tga", kTGA, TExpect::Bits16, true, -1},
    {"grey8.tga", kTGA, TExpect::Bits8Grey, true, -1},
    {"rle32.tga", kTGA, TExpect::ColourAlpha, true, H - 1},
    {"rle24top.tga", kTGA, TExpect::Colour, true, 0},
    {"pattern.ppm", kPPM, TExpect::Colour, false, -1},
    {"pal.png", kPNG, TExpect::Colour, false, -1},
    {"grey.png", kPNG, TExpect::Grey, false, -1},
    {"ga.png", kPNG, TExpect::GreyAlpha, false, -1},
    {"rgb16.png", kPNG, TExpect::Colour, false, -1},
    {"rgba.png", kPNG, TExpect::ColourAlpha, false, -1},
    {"paltrns.png", kPNG, TExpect::ColourAlpha, false, -1},
    // Wide enough for the several-pixel steps of the row conversions, with a tail.
    {"wide24.bmp", kBMP, TExpect::Colour, true, -1, WW, WH},
    {"wide32.bmp", kBMP, TExpect::Colour, true, -1, WW, WH},
    {"widecore24.bmp", kBMP, TExpect::Colour, true, -1, WW, WH},
    {"wide24.tga", kTGA, TExpect::Colour, true, -1, WW, WH},
    {"wide32top.tga", kTGA, TExpect::ColourAlpha, true, -1, WW, WH},
    {"widerle24.tga", kTGA, TExpect::Colour, true, WH - 1, WW, WH},
    {"wide.ppm", kPPM, TExpect::Colour, false, -1, WW, WH},
    {"wide16.png", kPNG, TExpect::Colour, false, -1, WW, WH},
    {"widergba.png", kPNG, TExpect::ColourAlpha, false, -1, WW, WH},
    {"inter.png", kPNG, TExpect::Colour, false, -1, WW, WH},
};

// The PNG layouts the fixtures must have for the cases above to mean what they say: bit depth,
// colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA) and interlacing.
struct TPngLayout {
  const char* file;
  int depth, colourType, interlace;
} const kPngLayouts[] = {{"pal.png", 8, 3, 0},      {"grey.png", 8, 0, 0},   {"ga.png", 8, 4, 0},
                         {"rgb16.png", 16, 2, 0},   {"rgba.png", 8, 6, 0},   {"paltrns.png", 8, 3, 0},
                         {"wide16.png", 16, 2, 0},  {"widergba.png", 8, 6, 0}, {"inter.png", 8, 2, 1}};

}  // namespace

TEST_F(ImageFiles, ReadersDecodeFilesOfAnIndependentWriter) {
  for (const TPngLayout& l : kPngLayouts) {
    std::vector<unsigned char> png = ReadFileBytes(File(l.file));
    ASSERT_GT(png.size(), 29u) << l.file;
    EXPECT_EQ((std::vector<int>{png[24], png[25], png[28]}), (std::vector<int>{l.depth, l.colourType, l.interlace}))
        << l.file;
  }
  for (const TReadCase& c : kReadCases) {
    for (bool bottomUp : {false, true}) {
      TBitmap32 b;
      b.SetBottomUp(bottomUp);
      ASSERT_TRUE(c.load(b, File(c.file))) << c.file;
      ExpectPicture(b, c, bottomUp, false);
    }
    TBitmap32 padded(true);
    ASSERT_TRUE(c.load(padded, File(c.file))) << c.file;
    ExpectPicture(padded, c, false, true);
  }
}

// The other BMP layouts (palettes of 2 and 16 colours, 4-bit run-length data, 16-bit pixels and
// bit fields) against the independent reader's decoding of the same files. Readers differ in how
// they widen 5- and 6-bit fields to bytes, so there only the field's own bits are compared.
TEST_F(ImageFiles, BmpLayoutsMatchTheIndependentReader) {
  struct Case {
    const char* file;
    int shift[3];  // low bits of red, green and blue that the file does not hold
  } cases[] = {{"pal1.bmp", {0, 0, 0}},   {"pal4.bmp", {0, 0, 0}},  {"rle4.bmp", {0, 0, 0}},
               {"bf32.bmp", {0, 0, 0}},   {"rgb555.bmp", {3, 3, 3}}, {"bf565.bmp", {3, 2, 3}}};
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetBottomUp(true);  // row 0 at the top, as the reference
    ASSERT_TRUE(b.LoadBMP(File(c.file))) << c.file;
    ASSERT_EQ(b.Width(), W);
    ASSERT_EQ(b.Height(), H);
    std::vector<unsigned char> ref = ReadFileBytes(File(std::string(c.file) + ".rgb"));
    ASSERT_EQ(ref.size(), size_t(3 * W * H)) << c.file;
    for (int i = 0; i < W * H; ++i) {
      const uint8_t* p = b.GetPixel(i % W, i / W);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k] >> c.shift[k], ref[3 * i + k] >> c.shift[k]) << c.file << " " << i << " " << k;
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(ImageFiles, LargePicturesMatchTheIndependentWriter) {
  const int w = 1501, h = 1500;
  std::vector<unsigned char> ppm = ReadFileBytes(File("big.ppm"));
  const std::string header = "P6\n1501 1500\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + size_t(3 * w * h));
  ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
  const unsigned char* rgb = ppm.data() + header.size();
  struct Case {
    const char* file;
    TLoader load;
    bool bottomFirst;
    bool greenAlpha;
  } cases[] = {{"big.ppm", kPPM, false, false}, {"big24.bmp", kBMP, true, false}, {"big24.tga", kTGA, true, false},
               {"big32.tga", kTGA, true, true}};
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetBottomUp(c.bottomFirst);  // row 0 at the top
    ASSERT_TRUE(c.load(b, File(c.file))) << c.file;
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = b.GetPixel(x, y);
        const unsigned char* e = rgb + 3 * (size_t(y) * w + x);
        wrong += p[0] != e[0] || p[1] != e[1] || p[2] != e[2] || p[3] != (c.greenAlpha ? e[1] : 255);
      }
    EXPECT_EQ(wrong, 0u) << c.file;
  }
}

// The PNG reader on its own: the header's facts, then the whole picture as one block of 8-bit
// rows of three channels, or four where the file has alpha or a transparency chunk.
TEST_F(ImageFiles, PngReaderGivesRowsOfThreeOrFourChannels) {
  struct Case {
    const char* file;
    int depth, colourType, channels;
    TExpect expect;
  } cases[] = {{"rgb16.png", 16, 2, 3, TExpect::Colour}, {"paltrns.png", 8, 3, 4, TExpect::ColourAlpha},
               {"ga.png", 8, 4, 4, TExpect::GreyAlpha}};
  for (const Case& c : cases) {
    TFilePtr file(std::fopen(File(c.file).c_str(), "rb"));
    TPngReader reader;
    int32_t w = 0, h = 0;
    ASSERT_EQ(reader.Open(file.get(), w, h), TPngReader::Ok) << c.file;
    EXPECT_EQ((std::vector<int>{w, h, reader.BitDepth(), reader.ColourType()}), (std::vector<int>{W, H, c.depth, c.colourType}));
    int channels = 0;
    size_t rowBytes = 0;
    const uint8_t* image = reader.ReadImage(TBitmap32::DisplayGamma, channels, rowBytes);
    ASSERT_NE(image, nullptr) << c.file;
    ASSERT_EQ(channels, c.channels) << c.file;
    ASSERT_EQ(rowBytes, size_t(W * channels));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        TRgba e = Expected(c.expect, x, y);
        const uint8_t* p = image + y * rowBytes + x * channels;
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], channels == 4 ? p[3] : 255}), (std::vector<int>{e.R, e.G, e.B, e.A}))
            << c.file << " " << x << "," << y;
      }
  }
  TFilePtr notPng(std::fopen(File("rgb24.bmp").c_str(), "rb"));
  TPngReader reader;
  int32_t w = 0, h = 0;
  EXPECT_EQ(reader.Open(notPng.get(), w, h), TPngReader::NotPng);
  std::vector<unsigned char> cut = ReadFileBytes(File("rgba.png"));
  cut.resize(cut.size() / 2);
  WriteFileBytes(File("half.png"), cut);
  TFilePtr half(std::fopen(File("half.png").c_str(), "rb"));
  ASSERT_EQ(reader.Open(half.get(), w, h), TPngReader::Ok);
  int channels = 0;
  size_t rowBytes = 0;
  EXPECT_EQ(reader.ReadImage(TBitmap32::DisplayGamma, channels, rowBytes), nullptr);
}

TEST_F(ImageFiles, GreyPnmSkipsCommentsAndTakesBlankLookingPixels) {
  TBitmap32 b;
  ASSERT_TRUE(b.LoadPNM(File("comment.pgm"), true));
  ASSERT_EQ(b.Width(), W);
  EXPECT_EQ(b.PixelWord(0, 0), 0xFF0A0A0Au);  // the byte 10, a line feed
  EXPECT_EQ(b.PixelWord(1, 0), 0xFF323232u);
  EXPECT_EQ(b.PixelWord(4, 2), uint32_t(0xFF000000u | Grey(4, 2) * 0x010101u));
}

TEST_F(ImageFiles, JpegMatchesTheIndependentDecoder) {
  struct Case {
    const char* file;
    const char* reference;
    int channels, width, height;
  } cases[] = {{"colour.jpg", "colour.jpg.rgb", 3, W, H}, {"grey.jpg", "grey.jpg.grey", 1, W, H},
               {"wide.jpg", "wide.jpg.rgb", 3, WW, WH}};
  for (const Case& c : cases) {
    TBitmap32 b;
    ASSERT_TRUE(b.LoadJPEG(File(c.file))) << c.file;
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    std::vector<unsigned char> ref = ReadFileBytes(File(c.reference));
    ASSERT_EQ(ref.size(), size_t(c.width * c.height * c.channels));
    for (int i = 0; i < c.width * c.height; ++i) {
      const uint8_t* p = b.GetPixel(i % c.width, i / c.width);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], ref[i * c.channels + (c.channels == 3 ? k : 0)], 2) << c.file << " " << i;
      EXPECT_EQ(p[3], 255);
    }
  }
}

// Every prefix of a valid file either fails, leaving the buffer as it was, or gives the picture
// of the whole file (a run-length file may lack only its end marker); nothing is read past the
// data (the sanitizer build checks that).
TEST_F(ImageFiles, TruncatedFilesFailCleanly) {
  std::vector<std::pair<std::string, TLoader>> files;
  for (const TReadCase& c : kReadCases) files.emplace_back(c.file, c.load);
  for (const char* f : {"pal1.bmp", "pal4.bmp", "rle4.bmp", "rgb555.bmp", "bf565.bmp", "bf32.bmp"}) files.emplace_back(f, kBMP);
  for (const char* f : {"comment.pgm", "colour.jpg", "grey.jpg", "wide.jpg"})
    files.emplace_back(f, std::string(f).ends_with(".jpg") ? kJPEG : kPGM);
  for (const auto& [name, load] : files) {
    std::vector<unsigned char> whole = ReadFileBytes(File(name));
    ASSERT_FALSE(whole.empty());
    TBitmap32 full;
    ASSERT_TRUE(load(full, File(name))) << name;
    std::vector<uint8_t> fullPixels(full.Pixels(), full.Pixels() + full.Size());
    std::string cut = File("cut.bin");
    for (size_t n = 0; n < whole.size(); ++n) {
      WriteFileBytes(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + n));
      TBitmap32 b;
      b.SetSize(2, 2);
      b.Fill(0x11223344);
      if (load(b, cut)) {
        ASSERT_EQ(b.Width(), full.Width()) << name << " cut at " << n;
        ASSERT_EQ(b.Height(), full.Height()) << name << " cut at " << n;
        EXPECT_EQ(std::vector<uint8_t>(b.Pixels(), b.Pixels() + b.Size()), fullPixels) << name << " cut at " << n;
      } else {
        ASSERT_EQ(b.Width(), 2) << name << " cut at " << n;
        EXPECT_EQ(b.PixelWord(1, 1), 0x11223344u) << name << " cut at " << n;
      }
    }
  }
  TBitmap32 b;
  EXPECT_FALSE(b.LoadBMP(File("no such file.bmp")));
}

TEST_F(ImageFiles, BadHeadersAreRefusedBeforeAnyAllocation) {
  auto patch = [](std::vector<unsigned char> v, size_t at, std::vector<unsigned char> bytes) {
    std::memcpy(v.data() + at, bytes.data(), bytes.size());
    return v;
  };
  auto le32 = [](int32_t v) {
    return std::vector<unsigned char>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  std::vector<unsigned char> bmp = ReadFileBytes(File("rgb24.bmp")), tga = ReadFileBytes(File("bottom24.tga"));
  std::vector<unsigned char> rle = ReadFileBytes(File("rle32.tga"));
  std::vector<unsigned char> rle8 = ReadFileBytes(File("rle8.bmp"));
  rle8.resize(rle8.size() - 2);  // without its end marker: the data ends after the third row
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    TLoader load;
  } cases[] = {
      {"bmp negative width", patch(bmp, 18, le32(-5)), kBMP},
      {"bmp zero height", patch(bmp, 22, le32(0)), kBMP},
      {"bmp lowest height", patch(bmp, 22, le32(INT32_MIN)), kBMP},
      {"bmp product overflow", patch(patch(bmp, 18, le32(0x10000)), 22, le32(0x10000)), kBMP},
      {"bmp huge height", patch(bmp, 22, le32(0x7FFFFFFF)), kBMP},
      {"bmp large but short", patch(patch(bmp, 18, le32(20000)), 22, le32(20000)), kBMP},
      {"bmp info size 56", patch(bmp, 14, le32(56)), kBMP},
      {"bmp 7 bits", patch(bmp, 28, {7, 0}), kBMP},
      {"bmp offset past the end", patch(bmp, 10, le32(0x7FFFFFF0)), kBMP},
      {"bmp offset inside header", patch(bmp, 10, le32(20)), kBMP},
      {"bmp jpeg compression", patch(bmp, 30, le32(4)), kBMP},
      {"bmp not BM", patch(bmp, 0, {'M', 'B'}), kBMP},
      {"bmp run-length rows missing", patch(patch(rle8, 18, le32(20000)), 22, le32(20000)), kBMP},
      {"tga 65535 square", patch(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF}), kTGA},
      {"tga 20000 square short", patch(tga, 12, {0x20, 0x4E, 0x20, 0x4E}), kTGA},
      {"tga rle 20000 square short", patch(rle, 12, {0x20, 0x4E, 0x20, 0x4E}), kTGA},
      {"tga zero width", patch(tga, 12, {0, 0}), kTGA},
      {"tga depth 15", patch(tga, 16, {15}), kTGA},
      {"tga colour mapped", patch(tga, 2, {1}), kTGA},
      {"tga colour map past the end", patch(tga, 1, {1, 2, 0, 0, 0xFF, 0xFF, 32}), kTGA},
  };
  for (const Case& c : cases) {
    WriteFileBytes(File("bad.bin"), c.bytes);
    TBitmap32 b;
    EXPECT_FALSE(c.load(b, File("bad.bin"))) << c.what;
    EXPECT_TRUE(b.IsEmpty()) << c.what;
  }
  const char* pnm[] = {"P6\n-3 2\n255\n", "P6\n3 -2\n255\n", "P6\n99999999999 1\n255\n", "P6\n3 2\n65535\n",
                       "P6\n40000 40000\n255\n", "P6\n0 2\n255\n", "P6\n3 2\n2550\n", "P6\n3 2\n255",
                       "P6\n#only a comment\n", "P6 3 2 255\n"};
  for (const char* text : pnm) {
    std::string s = std::string(text) + std::string(18, 'x');
    WriteFileBytes(File("bad.ppm"), std::vector<unsigned char>(s.begin(), s.end()));
    TBitmap32 b;
    EXPECT_FALSE(b.LoadPNM(File("bad.ppm"), false)) << text;
  }
  // PNG headers with their checksum mended, so that only the sizes are wrong. A size the
  // compressed data cannot hold is refused as well as one the buffer cannot take.
  std::vector<unsigned char> png = ReadFileBytes(File("rgba.png"));
  auto pngSized = [&](uint32_t w, uint32_t h, uint8_t colourType) {
    std::vector<unsigned char> v = png;
    for (int k = 0; k < 4; ++k) {
      v[16 + k] = uint8_t(w >> (24 - 8 * k));
      v[20 + k] = uint8_t(h >> (24 - 8 * k));
    }
    v[25] = colourType;
    uint32_t crc = uint32_t(crc32(0, v.data() + 12, 17));
    for (int k = 0; k < 4; ++k) v[29 + k] = uint8_t(crc >> (24 - 8 * k));
    return v;
  };
  struct PngCase {
    const char* what;
    uint32_t w, h;
    uint8_t colourType;
  } pngCases[] = {{"zero width", 0, 3, 6},         {"width 2^31 - 1", 0x7FFFFFFF, 3, 6},
                  {"product overflow", 65536, 65536, 6}, {"beyond the buffer", 30000, 30000, 0},
                  {"more than the data holds", 20000, 20000, 0}, {"bad colour type", 5, 3, 5}};
  for (const PngCase& c : pngCases) {
    WriteFileBytes(File("bad.png"), pngSized(c.w, c.h, c.colourType));
    TBitmap32 b;
    b.SetSize(1, 1);
    EXPECT_FALSE(b.LoadPNG(File("bad.png"))) << c.what;
    EXPECT_EQ(b.Width(), 1) << c.what;
  }
  WriteFileBytes(File("good.png"), pngSized(W, H, 6));  // the mended checksum itself is right
  TBitmap32 good;
  EXPECT_TRUE(good.LoadPNG(File("good.png")));
}

namespace {

void FillPattern(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TRgba p = Pattern(x, y);
      uint8_t* d = b.GetPixel(x, y);
      d[0] = uint8_t(p.R), d[1] = uint8_t(p.G), d[2] = uint8_t(p.B), d[3] = uint8_t(p.A);
    }
}

uint32_t U32(const std::vector<unsigned char>& v, size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}

}  // namespace

TEST_F(ImageFiles, WritersProduceTheirLayoutsAndTheIndependentReaderAgrees) {
  TBitmap32 one;
  one.SetSize(1, 1);
  one.Fill(0x80302010);
  ASSERT_TRUE(one.SaveBMP(File("one.bmp")));
  std::vector<unsigned char> bmp1 = ReadFileBytes(File("one.bmp"));
  ASSERT_EQ(bmp1.size(), 58u);
  EXPECT_EQ(std::vector<unsigned char>(bmp1.begin() + 54, bmp1.end()), (std::vector<unsigned char>{0x30, 0x20, 0x10, 0}));
  EXPECT_EQ(U32(bmp1, 2), 58u);
  EXPECT_EQ(U32(bmp1, 10), 54u);
  EXPECT_EQ(U32(bmp1, 14), 40u);

  TBitmap32 b;
  FillPattern(b, W, H);
  ASSERT_TRUE(b.SaveBMP(File("out.bmp")));
  ASSERT_TRUE(b.SaveTGA(File("out24.tga"), 24));
  ASSERT_TRUE(b.SaveTGA(File("out32.tga"), 32));
  std::vector<unsigned char> tga = ReadFileBytes(File("out32.tga"));
  ASSERT_EQ(tga.size(), size_t(18 + 1 + 4 * W * H + 26));
  EXPECT_EQ(std::vector<unsigned char>(tga.begin(), tga.begin() + 19),
            (std::vector<unsigned char>{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, W, 0, H, 0, 32, 0x20, 'A'}));
  EXPECT_EQ(std::string(tga.end() - 18, tga.end() - 1), "TRUEVISION-XFILE.");
  EXPECT_EQ(tga[19 + 3], Pattern(0, 0).A);  // blue, green, red, alpha of the top-left pixel
  EXPECT_EQ(ReadFileBytes(File("out24.tga")).size(), size_t(18 + 1 + 3 * W * H + 26));

  ASSERT_EQ(RunCommand("cd '" + Dir->Path().string() +
                       "' && for f in out.bmp out24.tga out32.tga; do convert $f -depth 8 rgb:$f.rgb || exit 1; done"),
            0);
  for (const char* f : {"out.bmp.rgb", "out24.tga.rgb", "out32.tga.rgb"}) {
    std::vector<unsigned char> rgb = ReadFileBytes(File(f));
    ASSERT_EQ(rgb.size(), size_t(3 * W * H)) << f;
    for (int i = 0; i < W * H; ++i) {
      TRgba p = Pattern(i % W, i / W);
      EXPECT_EQ((std::vector<int>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), (std::vector<int>{p.R, p.G, p.B})) << f << " " << i;
    }
  }

  // Our own top-left Targa and our BMP read back the right way up: row 0 on top while BottomUp
  // is set, as the image loaders ask.
  for (const char* f : {"out32.tga", "out.bmp"}) {
    TBitmap32 back;
    back.SetBottomUp(true);
    ASSERT_TRUE(std::string(f).ends_with(".tga") ? back.LoadTGA(File(f)) : back.LoadBMP(File(f))) << f;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t word = b.PixelWord(x, y);
        if (std::string(f).ends_with(".bmp")) word |= 0xFF000000u;
        EXPECT_EQ(back.PixelWord(x, y), word) << f << " " << x << "," << y;
      }
  }
}

TEST_F(ImageFiles, JpegWriterRoundTripsThroughTheIndependentDecoder) {
  TBitmap32 b;
  b.SetSize(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixelWord(x, y, 0x7F000000u | uint32_t(100 + x * 2) | uint32_t(90 + y * 3) << 8 | 0x80u << 16);
  ASSERT_TRUE(b.SaveJPEG(File("out.jpg")));
  ASSERT_EQ(RunCommand("cd '" + Dir->Path().string() + "' && convert out.jpg -depth 8 rgb:out.jpg.rgb"), 0);
  std::vector<unsigned char> rgb = ReadFileBytes(File("out.jpg.rgb"));
  ASSERT_EQ(rgb.size(), size_t(3 * 16 * 8));
  for (int i = 0; i < 16 * 8; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[3 * i + k], b.GetPixel(i % 16, i / 16)[k], 8) << i;

  std::vector<uint8_t> memory;
  ASSERT_TRUE(b.SaveJPEGToMemory(memory));
  TBitmap32 back;
  ASSERT_TRUE(back.LoadJPEGFromMemory(memory.data(), memory.size()));
  for (int i = 0; i < 16 * 8; ++i) {
    EXPECT_NEAR(back.GetPixel(i % 16, i / 16)[0], rgb[3 * i], 2);
    EXPECT_EQ(back.GetPixel(i % 16, i / 16)[3], 255);
  }
  EXPECT_FALSE(back.LoadJPEGFromMemory(memory.data(), memory.size() / 2));
  EXPECT_FALSE(TBitmap32().SaveJPEG(File("empty.jpg")));
}

TEST_F(ImageFiles, FailedSavesReportFailureAndKeepThePreviousFile) {
  TBitmap32 b;
  FillPattern(b, W, H);
  std::string missing = File("no folder/x.bmp");
  EXPECT_FALSE(b.SaveBMP(missing));
  EXPECT_FALSE(b.SaveTGA(File("no folder/x.tga"), 32));
  EXPECT_FALSE(b.SaveJPEG(File("no folder/x.jpg")));
  EXPECT_FALSE(b.SaveTGA(File("depth.tga"), 16));
  TBitmap32 wide;
  wide.SetSize(70000, 1);
  wide.Clear();
  WriteFileBytes(File("keep.tga"), {1, 2, 3});
  EXPECT_FALSE(wide.SaveTGA(File("keep.tga"), 24));  // the Targa sizes are 16-bit
  EXPECT_EQ(ReadFileBytes(File("keep.tga")), (std::vector<unsigned char>{1, 2, 3}));
}

// A write that fails part way (here: the file-size limit, as on a full disk) makes every writer
// report failure and leaves the previous file as it was, with no temporary file left behind.
TEST(ImageFileWrites, WritesFailingPartWayAreReported) {
  TTempDir dir;
  TBitmap32 picture;
  picture.SetSize(64, 64);
  TRandom random(7);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) picture.SetPixelWord(x, y, uint32_t(random.Next()) << 9 ^ uint32_t(random.Next()));
  TTileHeightMap map(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) map.SetValue(x, y, x * 100 - y * 50);
  map.RecalcMinMax();
  struct Case {
    const char* file;
    std::function<bool(const std::string&)> save;
  } cases[] = {
      {"p.bmp", [&](const std::string& p) { return picture.SaveBMP(p); }},
      {"p.tga", [&](const std::string& p) { return picture.SaveTGA(p, 32); }},
      {"p.jpg", [&](const std::string& p) { return picture.SaveJPEG(p); }},
      {"h.raw", [&](const std::string& p) { return map.SaveRaw(p); }},
      {"h.bmp", [&](const std::string& p) { return map.SaveBitmapFile(p); }},
  };
  const std::vector<unsigned char> previous = {1, 2, 3};
  for (const Case& c : cases) WriteFileBytes(dir.File(c.file), previous);

  // Nothing is printed while the limit holds: the test's own output may go to a file.
  std::vector<bool> saved;
  {
    const TFileSizeLimit limit(1000);
    for (const Case& c : cases) saved.push_back(c.save(dir.File(c.file)));
  }

  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_FALSE(saved[k]) << cases[k].file;
    EXPECT_EQ(ReadFileBytes(dir.File(cases[k].file)), previous) << cases[k].file;
  }
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, std::size(cases));
  // Without the limit the same saves succeed.
  for (const Case& c : cases) EXPECT_TRUE(c.save(dir.File(c.file))) << c.file;
}

// A large picture's writers and its resampling step the progress a band of rows at a time and
// write the same bytes with it as without; refused at a step, a writer stops, leaves no file and
// keeps the earlier one, and the resampling stops with a false result.
TEST(ImageFileWrites, LongPassesStepAndStopOnRequest) {
  struct TRecorder : TProgress {
    std::vector<int64_t> Counts;
    int64_t Maximum = 0;
    size_t StopAt;
    explicit TRecorder(size_t stopAt = 0) : StopAt(stopAt) {}
    bool Step(int64_t count, int64_t maximum) override {
      // A step at the same count (while the disk catches up) only lets the window repaint.
      if (!Counts.empty() && Counts.back() == count) return true;
      Counts.push_back(count);
      Maximum = maximum;
      return Counts.size() != StopAt;
    }
  };
  // Three bands of rows and a part of one more.
  const int32_t width = 2048, band = TBitmap32::ProgressBandRows(width), height = 3 * band + 7;
  TBitmap32 picture;
  picture.SetSize(width, height);
  TRandom random(3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture.SetPixelWord(x, y, uint32_t(x + y) * 0x010203u ^ (uint32_t(random.Next()) & 0x0F0F0Fu));
  const std::vector<int64_t> bands = {band, 2 * band, 3 * band};

  TTempDir dir;
  struct Case {
    const char* File;
    std::function<bool(const std::string&, TProgress*)> Save;
  } cases[] = {
      {"p.bmp", [&](const std::string& p, TProgress* progress) { return picture.SaveBMP(p, progress); }},
      {"p.jpg", [&](const std::string& p, TProgress* progress) { return picture.SaveJPEG(p, 100, progress); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.Save(dir.File(std::string("plain-") + c.File), nullptr)) << c.File;
    TRecorder steps;
    ASSERT_TRUE(c.Save(dir.File(c.File), &steps)) << c.File;
    EXPECT_EQ(steps.Counts, bands) << c.File;
    EXPECT_EQ(steps.Maximum, height) << c.File;
    EXPECT_EQ(ReadFileBytes(dir.File(c.File)), ReadFileBytes(dir.File(std::string("plain-") + c.File))) << c.File;

    TTempDir other;
    const std::vector<unsigned char> previous = {1, 2, 3};
    WriteFileBytes(other.File(c.File), previous);
    TRecorder stop(2);
    EXPECT_FALSE(c.Save(other.File(c.File), &stop)) << c.File;
    EXPECT_EQ(stop.Counts.size(), 2u) << c.File;
    EXPECT_EQ(ReadFileBytes(other.File(c.File)), previous) << c.File;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.Path()), {}), 1) << c.File;
  }

  // The resampling of a region: the same pixels with the steps as without.
  TBitmap32 plain, stepped, stopped;
  for (TBitmap32* b : {&plain, &stepped, &stopped}) b->SetSize(width, height);
  EXPECT_TRUE(picture.ResampleRegionTo(plain, 0.25f, 0.1f, 0.5f, 0.7f));
  TRecorder steps;
  EXPECT_TRUE(picture.ResampleRegionTo(stepped, 0.25f, 0.1f, 0.5f, 0.7f, &steps));
  EXPECT_EQ(steps.Counts, bands);
  EXPECT_EQ(std::memcmp(plain.Pixels(), stepped.Pixels(), size_t(plain.Size())), 0);
  TRecorder stop(1);
  EXPECT_FALSE(picture.ResampleRegionTo(stopped, 0.25f, 0.1f, 0.5f, 0.7f, &stop));
  EXPECT_EQ(stop.Counts.size(), 1u);
  // A picture of one band steps nothing.
  TBitmap32 small;
  small.SetSize(64, 64);
  TRecorder none;
  EXPECT_TRUE(picture.ResampleRegionTo(small, 0, 0, 1, 1, &none));
  EXPECT_TRUE(small.SaveJPEG(dir.File("small.jpg"), 100, &none));
  EXPECT_TRUE(none.Counts.empty());
}
