// Terragen files: exact bytes of an export, GDAL as the independent reader and writer, round
// trips, resizing, and damaged or foreign files refused without touching the document.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "tests/plugins/FormatReaders.h"
#include "platform/Dialogs.h"
#include "plugins/corekit/TerragenTransfer.h"

using namespace lwfmt;

namespace {

std::vector<double> ReadWithGdal(const std::string& path) { return lwreaders::GdalValues(path); }

struct TTerragen : ::testing::Test {
  TTerragen() : Doc(3, 3), Dir("ter") {
    Doc.SetAll({0, 64, 128,  //
                192, 256, 100,  //
                50, 25, 200});
    Doc.HeightScale = 0.25f;
    Doc.TerrainWidth = 3;
    Doc.TerrainDepth = 6;
  }
  // Everything the document holds, to show that a refused file changed nothing.
  std::string State() const {
    std::ostringstream s;
    s << Doc.Width << "x" << Doc.Height << " " << Doc.TerrainWidth << " " << Doc.HeightScale << " " << Doc.Log.size() << " " << Doc.SetHeightCalls;
    for (int16_t v : Doc.Heights) s << " " << v;
    return s.str();
  }
  TFakeHost Doc;
  TTempDir Dir;
};

TEST_F(TTerragen, ExportWritesExactBytes) {
  ASSERT_TRUE(ExportTerragenFile(Doc.Table, Dir.File("a.ter")));
  // Span 0..256, middle 128: base 128 x 0.25 = 32 terrain units, one step of 0.25 units (height
  // scale 16384) per height unit, so every elevation is the sample minus 128; rows from the last.
  TPack p;
  p.Str("TERRAGEN", 8).Str("TERRAIN ", 8);
  p.Str("SIZE", 4).I16(2).I16(0).Str("XPTS", 4).I16(3).I16(0).Str("YPTS", 4).I16(3).I16(0);
  p.Str("SCAL", 4).F32(1).F32(2).F32(1);
  p.Str("ALTW", 4).I16(16384).I16(32);
  for (int e : {-78, -103, 72, 64, 128, -28, -128, -64, 0}) p.I16(int16_t(e));
  p.I16(0).Str("EOF ", 4);
  EXPECT_EQ(ReadFile(Dir.File("a.ter")), p.Bytes);
}

TEST_F(TTerragen, SizeChunksAndPaddingFollowTheMapShape) {
  struct TCase {
    int32_t w, h, size;
    bool pad;
  };
  for (const TCase c : {TCase{4, 2, 1, false}, TCase{3, 3, 2, true}, TCase{2, 5, 1, false}, TCase{5, 3, 2, true}}) {
    TFakeHost doc(c.w, c.h);
    const std::vector<uint8_t> bytes = EncodeTerragen(BuildTerragenExport(doc.Table));
    EXPECT_EQ(Le<int16_t>(bytes, 20), c.size);
    EXPECT_EQ(Le<int16_t>(bytes, 28), c.w);
    EXPECT_EQ(Le<int16_t>(bytes, 36), c.h);
    EXPECT_EQ(bytes.size(), 16 + 3 * 8 + 16 + 8 + 2u * (c.w * c.h + (c.pad ? 1 : 0)) + 4) << c.w << "x" << c.h;
  }
}

TEST_F(TTerragen, MapsBeyondTheFormatsPointCountsAreNotWritten) {
  TFakeHost wide(32768, 2);
  EXPECT_FALSE(ExportTerragenFile(wide.Table, Dir.File("w.ter")));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("w.ter")));
  EXPECT_FALSE(ExportTerragenFile(Doc.Table, Dir.File("no/such/folder/x.ter")));
}

TEST_F(TTerragen, GdalReadsTheExportedAltitudes) {
  // GDAL takes SCAL's y as the spacing of both axes and as the vertical unit; Terragen itself
  // knows uniform scales only. A map with square cells writes all three alike.
  Doc.TerrainDepth = 3;
  ASSERT_TRUE(ExportTerragenFile(Doc.Table, Dir.File("g.ter")));
  const std::string info = lwreaders::GdalInfo(Dir.File("g.ter"));
  EXPECT_NE(info.find("Driver: Terragen"), std::string::npos) << info;
  EXPECT_NE(info.find("Size is 3, 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Pixel Size = (1.000000000000000,1.000000000000000)"), std::string::npos) << info;
  // GDAL's rows are the file's rows: the map's last row first. Every altitude is sample x scale.
  const std::vector<double> metres = ReadWithGdal(Dir.File("g.ter"));
  const std::vector<double> expected = {12.5, 6.25, 50, 48, 64, 25, 0, 16, 32};
  ASSERT_EQ(metres.size(), expected.size());
  for (size_t i = 0; i < metres.size(); ++i) EXPECT_NEAR(metres[i], expected[i], 1e-6) << i;
}

TEST_F(TTerragen, RoundTripsKeepHeightsOrAltitudes) {
  ASSERT_TRUE(ExportTerragenFile(Doc.Table, Dir.File("r.ter")));
  const std::vector<int16_t> heights = Doc.Heights;
  TFakeHost other(2, 2);
  ASSERT_TRUE(ImportTerragenFile(other.Table, Dir.File("r.ter")));
  EXPECT_EQ(other.Heights, heights);
  EXPECT_EQ(other.HeightScale, 0.25f);
  EXPECT_EQ(other.TerrainWidth, 3.0f);
  EXPECT_EQ(other.Log, (std::vector<std::string>{"ResizeHeightMap 3 3 0", "SetTileSize 3", "SetHeightScale 0.25"}));

  // Scales and spans that 16-bit steps cannot hold one for one: altitudes survive within one
  // step of the height scale (quantised once by the export and once by the import).
  struct TCase {
    float scale, width;
    int lo, hi;
  };
  for (const TCase c : {TCase{1, 4, -30000, 30000}, TCase{0.3f, 7, -5, 9000}, TCase{1, 100, 0, 0}, TCase{3, 1, -32767, 32767}}) {
    TFakeHost src(4, 3);
    src.HeightScale = c.scale, src.TerrainWidth = c.width, src.TerrainDepth = c.width * 3 / 4;
    for (size_t i = 0; i < src.Heights.size(); ++i) src.Heights[i] = int16_t(c.lo + (int64_t(c.hi) - c.lo) * int64_t(i) / 11);
    ASSERT_TRUE(ExportTerragenFile(src.Table, Dir.File("c.ter")));
    const std::vector<int16_t> original = src.Heights;
    const float scale = src.HeightScale;
    TFakeHost dst(4, 3);
    ASSERT_TRUE(ImportTerragenFile(dst.Table, Dir.File("c.ter")));
    // GDAL agrees where the vertical unit is the spacing; a range that needed a larger vertical
    // unit is for readers that take SCAL's z as the vertical unit.
    const TTerragenFile written = ReadTerragen(ReadFile(Dir.File("c.ter")));
    const bool uniform = written.Sz == written.Sy;
    const std::vector<double> metres = uniform ? ReadWithGdal(Dir.File("c.ter")) : std::vector<double>(12, 0.0);
    ASSERT_EQ(metres.size(), 12u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const double want = original[y * 4 + x] * double(scale);
        const double tolerance = std::max(1e-6, 1.01 * double(dst.HeightScale));
        EXPECT_NEAR(dst.At(x, y) * double(dst.HeightScale), want, tolerance) << c.scale << " " << x << "," << y;
        if (uniform) {
          EXPECT_NEAR(metres[(2 - y) * 4 + x], want, tolerance) << "GDAL " << c.scale << " " << x << "," << y;
        }
      }
  }
}

TEST_F(TTerragen, ImportsWhatGdalWrites) {
  WriteFile(Dir.File("a.asc"), [] {
    const std::string grid = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 10\n0 100 200\n300 400 -50.5\n";
    return std::vector<uint8_t>(grid.begin(), grid.end());
  }());
  ShellOutput("gdal_translate -q -of Terragen -co MINUSERPIXELVALUE=-50.5 -co MAXUSERPIXELVALUE=400 " +
              Quote(Dir.File("a.asc")) + " " + Quote(Dir.File("w.ter")) + " 2>&1");
  ASSERT_TRUE(ImportTerragenFile(Doc.Table, Dir.File("w.ter")));
  ASSERT_EQ(Doc.Width, 3);
  ASSERT_EQ(Doc.Height, 2);
  EXPECT_EQ(Doc.TerrainWidth, 30.0f);
  // GDAL writes the grid's last row first, which lands on the map's last row.
  const double expected[2][3] = {{0, 100, 200}, {300, 400, -50.5}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(Doc.At(x, y) * double(Doc.HeightScale), expected[y][x], 0.02) << x << "," << y;
}

TEST_F(TTerragen, FileScaleSetsTerrainWidthAndHeightScale) {
  // SCAL (10, 10, 2) on a 256-wide map with height scale 16384: tile size 2560, height scale 0.5.
  TTerragenFile f;
  f.Nx = f.Ny = 256;
  f.HasScale = true;
  f.Sx = f.Sy = 10, f.Sz = 2;
  f.HeightScale = 16384;
  f.Elevations.assign(256 * 256, 0);
  f.Elevations[0] = 1000;
  WriteFile(Dir.File("s.ter"), EncodeTerragen(f));
  TFakeHost doc(256, 256);
  ASSERT_TRUE(ImportTerragenFile(doc.Table, Dir.File("s.ter")));
  EXPECT_EQ(doc.Log, (std::vector<std::string>{"SetTileSize 2560", "SetHeightScale 0.5"}));
  EXPECT_EQ(doc.At(0, 255), 1000);

  // A 257 x 257 file on a 256 x 256 map: resized with nearest sampling, the first elevation lands
  // at (0, 256), and the width is the file's spacing times the new width.
  f.Nx = f.Ny = 257;
  f.Elevations.assign(257 * 257, 0);
  f.Elevations[0] = 7;
  WriteFile(Dir.File("t.ter"), EncodeTerragen(f));
  TFakeHost big(256, 256);
  ASSERT_TRUE(ImportTerragenFile(big.Table, Dir.File("t.ter")));
  EXPECT_EQ(big.Log.front(), "ResizeHeightMap 257 257 0");
  EXPECT_EQ(big.Log[1], "SetTileSize 2570");
  EXPECT_EQ(big.At(0, 256), 7);

  // The host refuses the resize: only the samples inside the map are written.
  TFakeHost fixed(256, 256);
  fixed.AllowResize = false;
  ASSERT_TRUE(ImportTerragenFile(fixed.Table, Dir.File("t.ter")));
  EXPECT_EQ(fixed.Width, 256);
  EXPECT_EQ(fixed.SetHeightCalls, 256 * 256);
  EXPECT_EQ(fixed.At(0, 255), 0) << "row 256 of the file has no place";
}

TEST_F(TTerragen, EveryTruncationIsRefusedWithoutTouchingTheMap) {
  ASSERT_TRUE(ExportTerragenFile(Doc.Table, Dir.File("v.ter")));
  const std::vector<uint8_t> whole = ReadFile(Dir.File("v.ter"));
  const size_t elevationsEnd = whole.size() - 4 - 2;  // before the padding and "EOF "
  const std::string before = State();
  for (size_t n = 0; n < elevationsEnd; ++n) {
    WriteFile(Dir.File("p.ter"), std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    EXPECT_THROW(ImportTerragenFile(Doc.Table, Dir.File("p.ter")), ETerragenError) << n;
    ASSERT_EQ(State(), before) << n;
  }
  // Padding and "EOF " may be missing, as some writers leave them out.
  for (size_t n = elevationsEnd; n <= whole.size(); ++n) {
    WriteFile(Dir.File("p.ter"), std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    TFakeHost doc(3, 3);
    EXPECT_TRUE(ImportTerragenFile(doc.Table, Dir.File("p.ter"))) << n;
    EXPECT_EQ(doc.At(1, 1), 256) << n;
  }
}

TEST_F(TTerragen, InconsistentAndForeignFilesAreRefused) {
  auto file = [](auto&& build) {
    TPack p;
    p.Str("TERRAGEN", 8).Str("TERRAIN ", 8);
    build(p);
    return p.Bytes;
  };
  auto altw = [](TPack& p, int count) {
    p.Str("ALTW", 4).I16(16384).I16(0);
    for (int i = 0; i < count; ++i) p.I16(int16_t(i));
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"magic", [] { TPack p; p.Str("TERRAGEM", 8).Str("TERRAIN ", 8).Str("EOF ", 4); return p.Bytes; }()},
      {"second word", [] { TPack p; p.Str("TERRAGEN", 8).Str("TERRAIN\0", 8).Str("EOF ", 4); return p.Bytes; }()},
      {"no elevations", file([](TPack& p) { p.Str("SIZE", 4).I16(2).I16(0).Str("EOF ", 4); })},
      {"elevations before size", file([&](TPack& p) { altw(p, 0); p.Str("EOF ", 4); })},
      {"one point wide", file([&](TPack& p) { p.Str("XPTS", 4).I16(1).I16(0).Str("YPTS", 4).I16(3).I16(0); altw(p, 3); })},
      {"negative size", file([&](TPack& p) { p.Str("SIZE", 4).I16(-5).I16(0); altw(p, 16); })},
      {"size beyond the data", file([&](TPack& p) { p.Str("SIZE", 4).I16(32767).I16(0); altw(p, 16); })},
      // Elevations all present, but more points a side than a heightmap may have.
      {"wider than a heightmap", file([&](TPack& p) {
         p.Str("XPTS", 4).I16(16385).I16(0).Str("YPTS", 4).I16(2).I16(0);
         altw(p, 2 * 16385);
       })},
      {"zero vertical scale", file([&](TPack& p) {
         p.Str("SIZE", 4).I16(1).I16(0).Str("SCAL", 4).F32(1).F32(1).F32(0);
         altw(p, 4);
       })},
      {"NaN scale", file([&](TPack& p) {
         p.Str("SIZE", 4).I16(1).I16(0).Str("SCAL", 4).F32(NAN).F32(1).F32(1);
         altw(p, 4);
       })},
      {"size changed after the elevations", file([&](TPack& p) {
         p.Str("SIZE", 4).I16(1).I16(0);
         altw(p, 4);
         p.Str("XPTS", 4).I16(3).I16(0);
       })},
  };
  const std::string before = State();
  for (const auto& [what, bytes] : cases) {
    WriteFile(Dir.File("bad.ter"), bytes);
    EXPECT_THROW(ImportTerragenFile(Doc.Table, Dir.File("bad.ter")), ETerragenError) << what;
    EXPECT_EQ(State(), before) << what;
  }
  EXPECT_FALSE(ImportTerragenFile(Doc.Table, Dir.File("missing.ter")));
  EXPECT_EQ(State(), before);
}

TEST_F(TTerragen, EntriesAskForTheNameAndReleaseIt) {
  // Cancelled: nothing asked of the document, nothing left allocated. The export asks the save
  // question, which takes a new name and asks before replacing a file.
  ImportTerragen(&Doc.Table);
  ExportTerragen(&Doc.Table);
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"OpenFileDialog Terragen .ter files(*.ter)|*.ter",
                                               "SaveFileDialog Terragen .ter files(*.ter)|*.ter"}));
  Doc.FileAnswers = {Dir.File("e.ter"), Dir.File("e.ter")};
  ExportTerragen(&Doc.Table);
  const std::vector<int16_t> heights = Doc.Heights;
  Doc.Heights.assign(9, 5);
  ImportTerragen(&Doc.Table);
  EXPECT_EQ(Doc.Heights, heights);
  // A damaged file through the entry: refused quietly, document unchanged.
  WriteFile(Dir.File("e.ter"), {'T', 'E', 'R'});
  Doc.Heights.assign(9, 5);
  ImportTerragen(&Doc.Table);
  EXPECT_EQ(Doc.Heights, std::vector<int16_t>(9, 5));
  // Another extension (a picture's) is refused with a message, the file left as it was, and the
  // save question comes back (cancelled here).
  TScopedScriptedDialogs dialogs;
  WriteFile(Dir.File("e.png"), {'P', 'N', 'G'});
  Doc.FileAnswers = {Dir.File("e.png")};
  Doc.Log.clear();
  ExportTerragen(&Doc.Table);
  EXPECT_EQ(Doc.Log, (std::vector<std::string>(2, "SaveFileDialog Terragen .ter files(*.ter)|*.ter")));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text,
            "The terrain could not be saved to " + Dir.File("e.png") + ": this window saves .ter files only.");
  EXPECT_EQ(ReadFile(Dir.File("e.png")), (std::vector<uint8_t>{'P', 'N', 'G'}));
  EXPECT_TRUE(Doc.Live.empty());
  EXPECT_EQ(Doc.ForeignFrees, 0);
}

}  // namespace
