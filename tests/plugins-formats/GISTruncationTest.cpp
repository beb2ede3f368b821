// The GIS import fed every offered format cut short and damaged, as a decoder is fed every prefix
// of a valid buffer: for each driver the import offers that GDAL can write, a small raster written
// by GDAL, its data file and each file beside it (a header stating the data's layout) cut at every
// sixteenth of its length, one byte short, and with a byte flipped.
// Each is refused, the map as it was, or read whole with every sample the file holds, never with a
// row the file does not hold.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <rawdataset.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "GISSweepFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

using namespace lwgis;

// What GDAL itself reads of the file's last band, as the import makes heights of it (the value
// read as a 32-bit integer, times the scale, plus the offset, truncated); empty when GDAL fails.
std::vector<int16_t> GdalHeights(const std::string& path, int& width, int& height) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  std::vector<int16_t> heights;
  if (data && data->GetRasterCount() > 0) {
    width = data->GetRasterXSize(), height = data->GetRasterYSize();
    GDALRasterBand* band = data->GetRasterBand(data->GetRasterCount());
    std::vector<int32_t> values(size_t(width) * size_t(height));
    if (band->RasterIO(GF_Read, 0, 0, width, height, values.data(), width, height, GDT_Int32, 0, 0) == CE_None) {
      const double scale = band->GetScale(), offset = band->GetOffset();
      int hasNoData = 0;
      const double noData = band->GetNoDataValue(&hasNoData);
      for (int32_t v : values)
        heights.push_back(hasNoData && double(v) == noData ? int16_t(0) : int16_t(std::trunc(v * scale + offset)));
    }
  }
  CPLPopErrorHandler();
  return heights;
}

// What an import into a fresh 6 x 5 map leaves: the map, the error messages and whether anything
// else was said.
struct TOutcome {
  std::vector<int16_t> Heights;
  int Width = 0, Height = 0;
  std::vector<std::string> Errors;
  bool Informed = false;  // the heights were moved or spread, and the user told
  std::vector<std::string> Log;
};

constexpr int16_t kUntouched = -7;

TOutcome Import(const std::string& path) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  std::fill(doc.Heights.begin(), doc.Heights.end(), kUntouched);
  ImportRaster(doc.Table, path, 0, 0);
  TOutcome o{doc.Heights, doc.Width, doc.Height, {}, false, doc.Log};
  for (const auto& m : dialogs.Messages) {
    if (m.Type == TMsgDlgType::Error) o.Errors.push_back(m.Text);
    else o.Informed = true;
  }
  return o;
}

class TGISTruncationSweep : public ::testing::TestWithParam<std::string> {
protected:
  TTempDir Dir{"gis-sweep"};
};

TEST_P(TGISTruncationSweep, EveryCutAndDamageIsRefusedOrReadWhole) {
  const std::string driver = GetParam();
  const std::string path = WriteSweepRaster(driver, Dir.Path);
  ASSERT_FALSE(path.empty()) << driver << " wrote nothing";
  // The whole file: read whole, as GDAL reads it.
  int width = 0, height = 0;
  const std::vector<int16_t> source = GdalHeights(path, width, height);
  ASSERT_EQ(source.size(), size_t(width) * size_t(height)) << "GDAL reads its own file";
  const TOutcome whole = Import(path);
  ASSERT_TRUE(whole.Errors.empty()) << whole.Errors[0];
  ASSERT_EQ(whole.Width, width);
  ASSERT_EQ(whole.Height, height);
  ASSERT_EQ(whole.Heights, source);

  GDALDriver* format = Driver(driver);
  const bool namedByGdal = format->GetMetadataItem(GDAL_DMD_EXTENSIONS) || format->GetMetadataItem(GDAL_DMD_EXTENSION);
  // The data file, then each file beside it (a header stating the data's layout among them).
  std::vector<std::string> files{DataFile(path)};
  for (const std::string& side : SideFiles(path)) files.push_back(side);
  for (const std::string& file : files) {
    const std::vector<uint8_t> bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 16u) << file;
    std::vector<TDamage> damages = SweepDamages(bytes);
    // A header beside the data, cut inside the line that states its last key.
    if (file != files.front())
      for (TDamage& cut : LastLineCuts(bytes)) damages.push_back(std::move(cut));
    for (const TDamage& c : damages) {
      SCOPED_TRACE(driver + ", " + file + " " + c.What);
      WriteFile(file, c.Bytes);
      const TOutcome o = Import(path);
      if (!o.Errors.empty()) {
        ASSERT_EQ(o.Errors.size(), 1u);
        // A refusal names the file: a file that could not be read, for a format GDAL names files
        // of; a type not recognised may be said only of a file of one whose names it lists none of.
        EXPECT_TRUE(o.Errors[0] == "The file could not be read: " + path ||
                    o.Errors[0].rfind("The file could not be read: " + path + ": ", 0) == 0 ||
                    (!namedByGdal && o.Errors[0] == "File type not recognised: " + path))
            << o.Errors[0];
        EXPECT_FALSE(o.Informed);
        EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
        EXPECT_TRUE(o.Log.empty()) << o.Log[0];
        continue;
      }
      // Read whole: every row, each sample what the file holds.
      ASSERT_EQ(o.Width, width);
      ASSERT_EQ(o.Height, height);
      if (!c.Flipped) {
        EXPECT_EQ(o.Heights, source) << "a cut file read with samples it does not hold";
        continue;
      }
      int w = 0, h = 0;
      const std::vector<int16_t> held = GdalHeights(path, w, h);
      ASSERT_FALSE(held.empty()) << "imported what GDAL cannot read whole";
      if (!o.Informed) {
        EXPECT_EQ(o.Heights, held);
      }
    }
    WriteFile(file, bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Offered, TGISTruncationSweep, ::testing::ValuesIn([] {
                           std::vector<std::string> drivers = SweptDrivers();
                           for (const TStandIn& s : kStandIns)
                             if (std::string(s.Fixture) == "text" || std::string(s.Fixture) == "iso8211") drivers.emplace_back(s.Driver);
                           return drivers;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A raw raster whose header beside it ends with a key its driver would otherwise default (a byte
// order other than the driver's default, a no-data value) imports whole; its header cut just before that
// key, whole lines left, which GDAL reads as other heights, is refused.
TEST(GISTruncationSweep, AHeaderCutBeforeAKeyItsDriverWouldDefaultIsRefused) {
  auto bigEndian = [](std::initializer_list<int16_t> values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) bytes.push_back(uint8_t(uint16_t(v) >> 8)), bytes.push_back(uint8_t(v & 0xFF));
    return bytes;
  };
  auto littleEndian = [](std::initializer_list<int16_t> values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) bytes.push_back(uint8_t(v & 0xFF)), bytes.push_back(uint8_t(uint16_t(v) >> 8));
    return bytes;
  };
  struct TCase {
    const char* What;
    std::string Data, Header, Text, LastLine;
    std::vector<uint8_t> Bytes;
  };
  const TCase cases[] = {
      {"ENVI, big-endian", "r.img", "r.hdr",
       "ENVI\nsamples = 3\nlines = 2\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\n"
       "interleave = bsq\n",
       "byte order = 1\n", bigEndian({100, 200, 300, -400, 500, 600})},
      {"ESRI, little-endian", "r.bil", "r.hdr", "NROWS 2\nNCOLS 3\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\nLAYOUT BIL\n",
       "BYTEORDER I\n", littleEndian({100, 200, 300, -400, 500, 600})},
      {"SAGA, a no-data value", "r.sdat", "r.sgrd",
       "NAME = r\nDATAFILE_OFFSET = 0\nDATAFORMAT = SHORTINT\nBYTEORDER_BIG = FALSE\nPOSITION_XMIN = 0\n"
       "POSITION_YMIN = 0\nCELLCOUNT_X = 3\nCELLCOUNT_Y = 2\nCELLSIZE = 1\nZ_FACTOR = 1\nTOPTOBOTTOM = FALSE\n",
       "NODATA_VALUE = 300\n", littleEndian({100, 200, 300, -400, 500, 600})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir("gis-header-key");
    const std::string path = dir.File(c.Data);
    WriteFile(path, c.Bytes);
    const std::string whole = c.Text + c.LastLine;
    WriteFile(dir.File(c.Header), std::vector<uint8_t>(whole.begin(), whole.end()));
    int width = 0, height = 0;
    const std::vector<int16_t> held = GdalHeights(path, width, height);
    ASSERT_EQ(held.size(), 6u);
    const TOutcome o = Import(path);
    ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
    EXPECT_EQ(std::vector<int16_t>(o.Heights.begin(), o.Heights.begin() + 3), std::vector<int16_t>(held.begin(), held.begin() + 3));
    EXPECT_EQ(std::vector<int16_t>(o.Heights.begin() + 6, o.Heights.begin() + 9), std::vector<int16_t>(held.begin() + 3, held.end()));
    WriteFile(dir.File(c.Header), std::vector<uint8_t>(c.Text.begin(), c.Text.end()));
    ASSERT_NE(GdalHeights(path, width, height), held) << "GDAL reads the cut header's layout as the same heights";
    const TOutcome cut = Import(path);
    ASSERT_EQ(cut.Errors, std::vector<std::string>{"The file could not be read: " + path});
    EXPECT_EQ(cut.Heights, std::vector<int16_t>(30, kUntouched));
  }
}

// A raw raster beside a hand-written header, stating a layout other than its driver's defaults
// (big-endian samples, an offset, floats) or leaving out keys its layout does not need (a byte
// order for bytes, an interleave for one band, a zero offset), imports whole. Each key the import
// requires (and ENVI's offset) put last in turn, as a writer might order them, and the header cut
// at every byte of that line: each cut is refused, or read whole with the heights the whole
// header gives.
TEST(GISTruncationSweep, AHeaderImportsWholeAndCutInsideItsLastLineIsRefusedOrReadWhole) {
  auto bytesOf = [](std::initializer_list<int16_t> values, bool big, size_t offset) {
    std::vector<uint8_t> bytes(offset, 0);
    for (int16_t v : values) {
      const uint8_t hi = uint8_t(uint16_t(v) >> 8), lo = uint8_t(v & 0xFF);
      bytes.push_back(big ? hi : lo), bytes.push_back(big ? lo : hi);
    }
    return bytes;
  };
  std::vector<uint8_t> floats;
  for (float f : {100.f, 200.f, 300.f, -400.f, 500.f, 600.f}) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);  // little-endian, as the header says ("I")
    floats.insert(floats.end(), b, b + 4);
  }
  struct TCase {
    const char* What;
    std::string Data, Header;
    std::vector<std::string> Lines, Keys;  // the header's other lines, then its keys, each put last in turn
    std::vector<uint8_t> Bytes;
  };
  const TCase cases[] = {
      {"ENVI, big-endian after an offset", "r.img", "r.hdr",
       {"ENVI", "samples = 3", "lines = 2", "file type = ENVI Standard", "interleave = bsq"},
       {"bands = 1", "header offset = 128", "data type = 2", "byte order = 1"},
       bytesOf({100, 200, 300, -400, 500, 600}, true, 128)},
      {"ENVI of bytes, without a byte order, an interleave or an offset", "r.img", "r.hdr",
       {"ENVI", "samples = 3", "lines = 2"}, {"bands = 1", "data type = 1"}, {100, 200, 44, 156, 244, 88}},
      {"ENVI, one band without an interleave or an offset", "r.img", "r.hdr",
       {"ENVI", "samples = 3", "lines = 2"}, {"bands = 1", "data type = 2", "byte order = 1"},
       bytesOf({100, 200, 300, -400, 500, 600}, true, 0)},
      {"ESRI, little-endian floats", "r.bil", "r.hdr",
       {"NROWS 2", "NCOLS 3", "NBANDS 1", "NBITS 32", "PIXELTYPE FLOAT", "LAYOUT BIL"}, {"BYTEORDER I"}, floats},
      {"SAGA, big-endian", "r.sdat", "r.sgrd",
       {"NAME = r", "POSITION_XMIN = 0", "POSITION_YMIN = 0", "CELLCOUNT_X = 3", "CELLCOUNT_Y = 2"},
       {"DATAFILE_OFFSET = 0", "DATAFORMAT = SHORTINT", "BYTEORDER_BIG = TRUE", "CELLSIZE = 1", "Z_FACTOR = 1",
        "NODATA_VALUE = 300", "TOPTOBOTTOM = FALSE"},
       bytesOf({100, 200, 300, -400, 500, 600}, true, 0)},
  };
  for (const TCase& c : cases) {
    TTempDir dir("gis-header-last-line");
    const std::string path = dir.File(c.Data);
    WriteFile(path, c.Bytes);
    for (size_t last = 0; last < c.Keys.size(); ++last) {
      std::string text;
      for (const std::string& line : c.Lines) text += line + "\n";
      for (size_t i = 0; i < c.Keys.size(); ++i)
        if (i != last) text += c.Keys[i] + "\n";
      text += c.Keys[last] + "\n";
      const std::vector<uint8_t> header(text.begin(), text.end());
      WriteFile(dir.File(c.Header), header);
      int width = 0, height = 0;
      const std::vector<int16_t> held = GdalHeights(path, width, height);
      ASSERT_EQ(held.size(), 6u) << c.What;
      const TOutcome whole = Import(path);
      ASSERT_TRUE(whole.Errors.empty()) << c.What << ": " << whole.Errors[0];
      const std::vector<int16_t> source = whole.Heights;
      EXPECT_EQ(std::vector<int16_t>(source.begin(), source.begin() + 3), std::vector<int16_t>(held.begin(), held.begin() + 3)) << c.What;
      EXPECT_EQ(std::vector<int16_t>(source.begin() + 6, source.begin() + 9), std::vector<int16_t>(held.begin() + 3, held.end())) << c.What;
      for (const TDamage& cut : LastLineCuts(header)) {
        SCOPED_TRACE(std::string(c.What) + ", " + c.Keys[last] + " last, " + cut.What);
        WriteFile(dir.File(c.Header), cut.Bytes);
        const TOutcome o = Import(path);
        if (!o.Errors.empty()) {
          ASSERT_EQ(o.Errors.size(), 1u);
          EXPECT_EQ(o.Errors[0].rfind("The file could not be read: " + path, 0), 0u) << o.Errors[0];
          EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
          continue;
        }
        EXPECT_EQ(o.Informed, whole.Informed);
        EXPECT_EQ(o.Heights, source) << "a cut header read as another layout";
      }
    }
  }
}

// A header is read as far as its driver reads it: a key after 64 kB of other lines, or after
// lines ended by "\r" alone, is found, and a header ending in spaces, an end-of-file mark or a
// NUL after its last line end is whole, and so is one whose last value an end-of-file mark ends
// (GDAL reads the value before it), however far into a long line the mark stands (a line longer
// than the part kept of it once ended the reader with an uncaught exception); a key past the lines the driver reads (SAGA's first 50,
// ENVI's lines before one of 10,000 characters) is not stated, and refused saying so, and a header
// whose last value has no line end after it is refused, saying why. Whatever is imported has the
// heights GDAL reads.
TEST(GISTruncationSweep, AHeaderIsReadAsFarAsItsDriverReadsIt) {
  std::vector<uint8_t> big;
  for (int16_t v : {100, 200, 300, -400, 500, 600}) big.push_back(uint8_t(uint16_t(v) >> 8)), big.push_back(uint8_t(v & 0xFF));
  const std::string envi =
      "ENVI\nsamples = 3\nlines = 2\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\ninterleave = bsq\n";
  const std::string esri = "NROWS 2\nNCOLS 3\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\nLAYOUT BIL\n";
  const std::string saga =
      "NAME = r\nDATAFILE_OFFSET = 0\nDATAFORMAT = SHORTINT\nPOSITION_XMIN = 0\nPOSITION_YMIN = 0\nCELLCOUNT_X = 3\n"
      "CELLCOUNT_Y = 2\nCELLSIZE = 1\nZ_FACTOR = 1\nNODATA_VALUE = 300\nTOPTOBOTTOM = FALSE\n";
  // No cell without data, so every value read shows the byte order.
  std::string sagaAllData = saga;
  sagaAllData.replace(sagaAllData.find("= 300"), 5, "= -9999");
  auto lines = [](const std::string& line, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
  };
  std::string mac = envi + "byte order = 1\n";
  std::replace(mac.begin(), mac.end(), '\n', '\r');
  struct TCase {
    const char* What;
    std::string Data, Header, Text;
    std::string Refusal;  // empty: read whole
  };
  const TCase cases[] = {
      {"ENVI, its byte order after 70 kB", "r.img", "r.hdr", envi + lines("x_pad = 1\n", 7000) + "byte order = 1\n", ""},
      {"ESRI, its byte order after 70 kB", "r.bil", "r.hdr", esri + lines("PAD 1\n", 12000) + "BYTEORDER M\n", ""},
      {"ENVI with \\r line ends", "r.img", "r.hdr", mac, ""},
      {"ENVI ending in spaces", "r.img", "r.hdr", envi + "byte order = 1\n  ", ""},
      {"SAGA, its byte order past its 50th line", "r.sdat", "r.sgrd", saga + lines("PAD = 1\n", 40) + "BYTEORDER_BIG = TRUE\n",
       "The file could not be read: %: its header states BYTEORDER_BIG only past where GDAL's reader of it stops (its first 50 "
       "lines, no line after one longer than 1000 characters)."},
      {"ENVI ending in an end-of-file mark", "r.img", "r.hdr", envi + "byte order = 1\n\x1a", ""},
      {"ENVI ending in a NUL", "r.img", "r.hdr", envi + "byte order = 1\n" + std::string(1, '\0'), ""},
      {"ENVI, its byte order after a line of 10,000 characters", "r.img", "r.hdr",
       envi + "description = {" + std::string(9985, 'a') + "}\nbyte order = 1\n",
       "The file could not be read: %: its header states byte order only past where GDAL's reader of it stops (no line "
       "after one longer than 9999 characters)."},
      {"ENVI, its last value without a line end", "r.img", "r.hdr", envi + "byte order = 1",
       "The file could not be read: %: its header ends inside its last line, with no line end after it, as a header cut short does."},
      {"ENVI, its last value ended by an end-of-file mark", "r.img", "r.hdr", envi + "byte order = 1\x1a", ""},
      {"ENVI, its last value ended by end-of-file marks and a NUL", "r.img", "r.hdr", envi + "byte order = 1\x1a\x1a" + std::string(1, '\0'), ""},
      {"ENVI, its last value ended by an end-of-file mark past the line's first kilobyte", "r.img", "r.hdr",
       envi + "byte order = 1\ndescription = " + std::string(1100, 'a') + "\x1a", ""},
      {"ESRI, its last value ended by an end-of-file mark", "r.bil", "r.hdr", esri + "BYTEORDER M\x1a", ""},
      {"SAGA, its last value ended by an end-of-file mark", "r.sdat", "r.sgrd", sagaAllData + "BYTEORDER_BIG = TRUE\x1a", ""},
      {"ENVI, its last key's value an end-of-file mark alone", "r.img", "r.hdr", envi + "byte order = \x1a", "The file could not be read: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir("gis-header-read");
    const std::string path = dir.File(c.Data);
    WriteFile(path, big);
    WriteFile(dir.File(c.Header), std::vector<uint8_t>(c.Text.begin(), c.Text.end()));
    const TOutcome o = Import(path);
    if (!c.Refusal.empty()) {
      std::string refusal = c.Refusal;
      if (const size_t at = refusal.find('%'); at != std::string::npos) refusal.replace(at, 1, path);
      else refusal += path;
      EXPECT_EQ(o.Errors, std::vector<std::string>{refusal});
      EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
      continue;
    }
    ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
    int width = 0, height = 0;
    const std::vector<int16_t> held = GdalHeights(path, width, height);
    std::vector<int16_t> values = held;  // SAGA's rows run from the bottom
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values, (std::vector<int16_t>{-400, 100, 200, 300, 500, 600})) << "GDAL reads the header's byte order";
    EXPECT_EQ(std::vector<int16_t>(o.Heights.begin(), o.Heights.begin() + 3), std::vector<int16_t>(held.begin(), held.begin() + 3));
    EXPECT_EQ(std::vector<int16_t>(o.Heights.begin() + 6, o.Heights.begin() + 9), std::vector<int16_t>(held.begin() + 3, held.end()));
  }
}

// A text grid's file that ends right after its last number, with no line end or space after it,
// cannot be told from one cut inside that number, whatever the number ("100" cut to "10" beside
// "99", or a whole "0" after "14"): it is refused, saying so. Every writer ends a grid with a line
// end, and a grid that has one, or a space, after its last number imports whole.
TEST(GISTruncationSweep, ATextGridEndingInsideItsLastNumberIsRefusedAndOneEndingInALineEndImportsWhole) {
  const std::string ascii = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  const std::string grass = "north: 2\nsouth: 0\neast: 3\nwest: 0\nrows: 2\ncols: 3\n";
  struct TCase {
    const char* What;
    std::string Name, Text;
    std::vector<int16_t> Heights;  // empty: refused
  };
  const TCase cases[] = {
      {"an ASCII grid", "whole.asc", ascii + "13 14 15\n16 14 0\n", {13, 14, 15, 16, 14, 0}},
      {"an ASCII grid ending in a space", "space.asc", ascii + "13 14 15\n16 14 0 ", {13, 14, 15, 16, 14, 0}},
      {"an ASCII grid ending in a Windows line end", "crlf.asc", ascii + "120 95 130\r\n110 99 100\r\n",
       {120, 95, 130, 110, 99, 100}},
      {"an ASCII grid whose last number is shorter, without a line end", "short.asc", ascii + "13 14 15\n16 14 0", {}},
      {"an ASCII grid, its last number cut as long as its neighbours", "cut.asc", ascii + "120 95 130\n110 99 10", {}},
      {"an ASCII grid, its last number longer, without a line end", "longer.asc", ascii + "1 2 3\n4 5 600", {}},
      {"an ASCII grid ending in a sign", "minus.asc", ascii + "1 2 3\n4 5 -", {}},
      {"a GRASS grid", "whole.grass", grass + "-10 -12 -13\n-11 -14 -1\n", {-10, -12, -13, -11, -14, -1}},
      {"a GRASS grid without a line end", "cut.grass", grass + "-10 -12 -13\n-11 -14 -1", {}},
      {"an XYZ grid", "whole.xyz", "0.5 1.5 10\n1.5 1.5 20\n0.5 0.5 30\n1.5 0.5 40\n", {10, 20, 30, 40}},
      {"an XYZ grid of four words a point", "four.xyz", "0.5 1.5 10 7\n1.5 1.5 20 7\n0.5 0.5 30 7\n1.5 0.5 40 7\n",
       {10, 20, 30, 40}},
      {"an XYZ grid under a quoted header line", "quoted.xyz",
       "\"x\",\"y\",\"z\"\n0.5,1.5,10\n1.5,1.5,20\n0.5,0.5,30\n1.5,0.5,40\n", {10, 20, 30, 40}},
      {"an XYZ grid without a line end", "cut.xyz", "0.5 1.5 10\n1.5 1.5 20\n0.5 0.5 30\n1.5 0.5 4", {}},
  };
  TTempDir dir("gis-text-end");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = dir.File(c.Name);
    WriteFile(path, std::vector<uint8_t>(c.Text.begin(), c.Text.end()));
    const TOutcome o = Import(path);
    if (c.Heights.empty()) {
      ASSERT_EQ(o.Errors, std::vector<std::string>{"The file could not be read: " + path +
                                                   ": it ends inside its last number, with no line end after it, as a "
                                                   "file cut short does."});
      EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched));
      continue;
    }
    ASSERT_TRUE(o.Errors.empty()) << o.Errors[0];
    const int cols = int(c.Heights.size()) / 2;
    for (int i = 0; i < int(c.Heights.size()); ++i) EXPECT_EQ(o.Heights[size_t(i / cols * 6 + i % cols)], c.Heights[size_t(i)]) << i;
  }
}

// A file that no offered driver opens is refused naming it: one named as an offered format names
// its files (every extension GDAL lists for an offered driver) as a file that could not be read,
// for it was that format's, damaged; any other as a type not recognised.
TEST(GISTruncationSweep, AFileNoDriverOpensIsRefusedByItsName) {
  TTempDir dir("gis-unopened");
  const std::vector<uint8_t> junk(64, 'x');
  int named = 0;
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d) {
    GDALDriver* driver = Driver(*d);
    if (!driver) continue;
    const char* listed = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
    if (!listed) listed = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
    const CPLStringList extensions(CSLTokenizeString(listed ? listed : ""));
    for (int i = 0; i < extensions.size(); ++i) {
      SCOPED_TRACE(std::string(*d) + " ." + extensions[i]);
      const std::string path = dir.File(std::string("junk.") + extensions[i]);
      WriteFile(path, junk);
      EXPECT_EQ(Import(path).Errors, std::vector<std::string>{"The file could not be read: " + path});
      ++named;
    }
  }
  EXPECT_GT(named, 0);
  for (const char* name : {"junk.txt", "junk"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    WriteFile(path, junk);
    EXPECT_EQ(Import(path).Errors, std::vector<std::string>{"File type not recognised: " + path});
  }
}

// Cuts the raster's data file to a quarter once the editor has received the rows given, while the
// reader process reads on.
struct TShrinkingFile : TRasterReadProgress {
  std::string Data;
  int64_t AtRow;
  bool Shrunk = false;
  TShrinkingFile(std::string data, int64_t atRow) : Data(std::move(data)), AtRow(atRow) {}
  bool Step(int64_t received, int64_t) override {
    if (!Shrunk && received >= AtRow) {
      fs::resize_file(Data, fs::file_size(Data) / 4);
      Shrunk = true;
    }
    return true;
  }
  void Finished() override {}
};

// A raster laid out raw in its file (each sample at an offset of its own) whose file shrinks while
// it is being read, its size already checked, is refused with the map as it was: the rows past
// the file's new end are never read as zeros. Each swept driver GDAL reads as a raw layout.
TEST(GISTruncationSweep, ARawRasterWhoseFileShrinksWhileItIsReadIsRefused) {
  constexpr int kSide = 512;  // rows far beyond what the reader's pipe holds ahead of the editor
  int tried = 0;
  for (const std::string& driver : SweptDrivers()) {
    const TShape shape = ShapeFor(driver);
    if (shape.Bands != 1 || !shape.Name.empty() || shape.Geographic) continue;
    SCOPED_TRACE(driver);
    TTempDir dir("gis-shrink");
    GDALDriver* writer = Driver(driver);
    TDataset source(Driver("MEM")->Create("", kSide, kSide, 1, shape.Type == GDT_Unknown ? TypeFor(*writer) : shape.Type, nullptr));
    std::vector<int32_t> values(size_t(kSide) * kSide);
    for (size_t i = 0; i < values.size(); ++i) values[i] = 1 + int32_t(i % 251);
    ASSERT_EQ(source->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kSide, kSide, values.data(), kSide, kSide, GDT_Int32, 0, 0), CE_None);
    double transform[6] = {500000, 30, 0, 4000000, 0, -30};
    source->SetGeoTransform(transform);
    const std::string path = dir.File(NameFor(driver, *writer));
    CPLPushErrorHandler(CPLQuietErrorHandler);
    TDataset(writer->CreateCopy(path.c_str(), source.get(), FALSE, nullptr, nullptr, nullptr));
    bool raw = false;
    {
      TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
      raw = data && data->GetRasterXSize() == kSide && dynamic_cast<RawRasterBand*>(data->GetRasterBand(1));
    }
    CPLPopErrorHandler();
    if (!raw) continue;
    ++tried;
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    const std::vector<int16_t> before = doc.Heights;
    TShrinkingFile shrinking(DataFile(path), 2);
    ImportRaster(doc.Table, path, 0, 0, &shrinking);
    EXPECT_TRUE(shrinking.Shrunk);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + path);
    EXPECT_EQ(doc.Heights, before);
    EXPECT_TRUE(doc.Log.empty()) << doc.Log[0];
  }
  EXPECT_GT(tried, 0) << "no swept driver reads a raw layout";
}

// Every offered driver is swept, with a file GDAL writes or through its stand-in; each stand-in
// made by another driver is one the sweep writes.
TEST(GISTruncationSweep, EveryOfferedDriverIsSweptOrHasItsStandIn) {
  const std::vector<std::string> swept = SweptDrivers();
  auto isSwept = [&](const std::string& name) { return std::find(swept.begin(), swept.end(), name) != swept.end(); };
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d) {
    SCOPED_TRACE(*d);
    const TStandIn* standIn = StandInFor(*d);
    if (!standIn) {
      EXPECT_TRUE(isSwept(*d)) << "neither written by GDAL here nor given a stand-in";
      continue;
    }
    const std::string fixture = standIn->Fixture;
    if (!fixture.empty() && fixture != "text" && fixture != "iso8211") {
      EXPECT_TRUE(isSwept(fixture)) << fixture;
    }
  }
}

}  // namespace
