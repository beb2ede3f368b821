// The GIS import's reader as its callers other than the program use it: read in this process (the
// fuzzer's way), it gives what the reader process gives; and a cancel from the progress ends the
// read with the map as it was and nothing said.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "GISRefusal.h"
#include "GISClaimFixtures.h"
#include "GISPictureFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/RasterImport.h"
#include "plugins/mapwell/ReaderProcess.h"

using namespace lwfmt;

namespace {

// Answers every step with Going; counts the steps and whether it heard the end.
struct TScriptedProgress : TRasterReadProgress {
  bool Going = true;
  int Steps = 0;
  bool Over = false;
  bool Step(int64_t, int64_t) override {
    ++Steps;
    return Going;
  }
  void Finished() override { Over = true; }
};

TEST(RasterReader, InThisProcessItReadsAsTheReaderProcessDoes) {
  TTempDir dir("gis-reader");
  lwgis::TNetcdfDem dem;
  dem.Cols = 20;
  dem.Rows = 10;
  const lwgis::TStripTiff damaged = lwgis::TStripTiff::Deflated(64, 8);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"dem.nc", dem.Bytes()}, {"strips.tif", lwgis::TStripTiff{64}.Bytes()}, {"damaged.tif", damaged.DamagedLastStrip()}};
  // What an import into a document of its own leaves: its heights, its calls and the messages.
  // (One fake document at a time: the host table reaches the latest.)
  struct TResult {
    std::vector<int16_t> Heights;
    std::vector<std::string> Log, Said;
  };
  auto import = [](const std::string& file, TRasterReader reader) {
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    ImportRaster(doc.Table, file, 1, 2, nullptr, reader);
    TResult r{doc.Heights, doc.Log, {}};
    for (const auto& m : dialogs.Messages) r.Said.push_back(m.Text);
    return r;
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(name);
    WriteFile(file, bytes);
    const TResult process = import(file, TRasterReader::Process), here = import(file, TRasterReader::InProcess);
    EXPECT_EQ(here.Said, process.Said);
    EXPECT_EQ(here.Heights, process.Heights);
    EXPECT_EQ(here.Log, process.Log);
    EXPECT_EQ(process.Said.empty(), name != "damaged.tif");
  }
}

TEST(RasterReader, ACancelEndsTheReadAndKeepsNothing) {
  TTempDir dir("gis-cancel");
  const std::string file = dir.File("strips.tif");
  WriteFile(file, lwgis::TStripTiff{256}.Bytes());
  for (TRasterReader reader : {TRasterReader::Process, TRasterReader::InProcess}) {
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    const std::vector<int16_t> before = doc.Heights;
    TScriptedProgress progress;
    progress.Going = false;
    ImportRaster(doc.Table, file, 0, 0, &progress, reader);
    EXPECT_GE(progress.Steps, 1);
    EXPECT_TRUE(progress.Over);
    EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
    EXPECT_EQ(doc.Heights, before);
    EXPECT_TRUE(doc.Log.empty()) << doc.Log[0];
  }
}

// Has GDAL write a raster of the given options ("-of HFA -outsize 8 4 ...") to file; its bytes.
std::vector<uint8_t> WrittenByGdal(const std::string& file, const std::string& options) {
  ShellOutput("gdal_create -q " + options + " " + Quote(file) + " 2>&1");
  return ReadFile(file);
}

// A file GDAL wrote with every sample at height: it imports without a word.
void ExpectImportedWhole(const std::string& whole, int16_t height) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  ImportRaster(doc.Table, whole, 0, 0, nullptr, TRasterReader::InProcess);
  EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
  EXPECT_EQ(doc.Heights[0], height);
}

}  // namespace

// An HDF4 file whose vdata header claims a name longer than the header holds is refused before the
// HDF4 library opens it (the library copies such a name into a fixed buffer and crashed the
// reader); one the HDF4 writer of GDAL made is left to GDAL.
TEST(RasterReader, AnHdf4HeaderClaimingMoreThanItHoldsIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-hdf4");
  TPack p;
  const uint8_t head[] = {0x0e, 0x03, 0x13, 0x01,  // the mark
                          0x00, 0x01, 0, 0, 0, 0,  // one descriptor, no next block
                          0x07, 0xaa, 0x00, 0x01, 0, 0, 0, 22, 0, 0, 0, 16,  // a vdata header, 16 bytes at 22
                          0, 0, 0, 0, 0, 1, 0, 2, 0, 0,  // interlace, one record of 2 bytes, no fields
                          0x7f, 0xff, 0, 0, 0, 0};  // a name of 32767 bytes
  p.Raw(head, sizeof head);
  const std::string damaged = dir.File("claims.hdf");
  WriteFile(damaged, p.Bytes);
  const std::string whole = dir.File("whole.hdf");
  ShellOutput("gdal_create -q -of HDF4Image -outsize 8 4 -ot Int16 -burn 3 " + Quote(whole) + " 2>&1");
  ASSERT_GT(ReadFile(whole).size(), 100u);
  EXPECT_TRUE(HeaderClaimsFit(whole));
  ExpectRefusedBeforeItIsOpened(damaged);
}

// An HDF4 file whose dimension record names a number type the file does not hold, whose
// descriptor names bytes inside the descriptors themselves, whose vdata claims more records than
// the file holds, or whose vdata field claims more values than its place in the record, is refused
// before the HDF4 library opens it (on the first the library frees a buffer of its own that its
// next open, of whatever file, frees again; on the second GDAL read past the end of the text it
// took for an attribute; on the third the library asks for the records' bytes at once, terabytes
// for a count read as negative; on the fourth it read past the record's buffer), as is one whose
// first block holds no descriptor or names a tag and reference twice (the library kept the tables
// it built for each such open); the file GDAL wrote them from imports after them, in the same
// process.
TEST(RasterReader, AnHdf4FileNamingWhatItDoesNotHoldIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-hdf4-names");
  const std::string whole = dir.File("whole.hdf");
  const std::vector<uint8_t> written = WrittenByGdal(whole, "-of HDF4Image -outsize 8 4 -ot Int16 -burn 3");
  ASSERT_GT(written.size(), 100u);
  auto big = [](const std::vector<uint8_t>& b, size_t at, int n) {
    size_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + size_t(i));
    return v;
  };
  // The first block's descriptors: a count at byte 4, then from byte 10 each tag, reference,
  // offset and length in 12 bytes.
  auto descriptor = [&](size_t tag) {
    for (size_t i = 0, count = big(written, 4, 2); i < count; ++i)
      if (big(written, 10 + 12 * i, 2) == tag) return 10 + 12 * i;
    return size_t(0);
  };
  const size_t dimensions = descriptor(701), attribute = descriptor(1963), vdata = descriptor(1962);
  ASSERT_NE(dimensions, 0u);
  ASSERT_NE(attribute, 0u);
  ASSERT_NE(vdata, 0u);
  // The dimension record's data number type follows its rank and lengths, a tag and a reference.
  const size_t record = big(written, dimensions + 4, 4);
  const size_t reference = record + 2 + 4 * big(written, record, 2) + 2;
  ASSERT_EQ(big(written, reference - 2, 2), 106u);
  std::vector<uint8_t> missingType = written, insideTheDescriptors = written;
  missingType.at(reference) = 0x49, missingType.at(reference + 1) = 0x55;
  insideTheDescriptors.at(attribute + 4 + 2) = 0, insideTheDescriptors.at(attribute + 4 + 3) = 12;
  // A vdata header's record count follows its 2-byte interlace; a count read as negative, and one
  // of more records than the file's bytes.
  std::vector<uint8_t> negativeRecords = written, manyRecords = written;
  const size_t records = big(written, vdata + 4, 4) + 2;
  for (size_t i = 0; i < 4; ++i) {
    negativeRecords.at(records + i) = i == 0 ? 0x80 : i == 3 ? 0x01 : 0;
    manyRecords.at(records + i) = i == 0 ? 0x00 : 0xff;
  }
  // A vdata field whose order claims more values than its size in the record holds: the library
  // copied them all out of a buffer of the record's size. Its fields' types, sizes, places and
  // orders follow the header's interlace, record count, record size and field count.
  std::vector<uint8_t> longOrder = written;
  const size_t header = big(written, vdata + 4, 4), fields = big(written, header + 8, 2);
  ASSERT_GT(fields, 0u);
  longOrder.at(header + 10 + 6 * fields) = 0x20, longOrder.at(header + 10 + 6 * fields + 1) = 0x37;
  // A block without descriptors, and a descriptor naming the tag and reference of the one before
  // it, which the library refuses only after building the tables it then keeps for good.
  std::vector<uint8_t> noDescriptors = written, twice = written;
  noDescriptors.at(4) = 0, noDescriptors.at(5) = 0;
  std::copy_n(written.begin() + 10, 12, twice.begin() + 22);
  EXPECT_TRUE(HeaderClaimsFit(whole));
  for (const auto& [name, bytes] : {std::pair{"types.hdf", missingType}, std::pair{"inside.hdf", insideTheDescriptors},
                                    std::pair{"negative.hdf", negativeRecords}, std::pair{"records.hdf", manyRecords},
                                    std::pair{"order.hdf", longOrder}, std::pair{"empty-block.hdf", noDescriptors},
                                    std::pair{"named-twice.hdf", twice}}) {
    SCOPED_TRACE(name);
    const std::string damaged = dir.File(name);
    WriteFile(damaged, bytes);
    ExpectRefusedBeforeItIsOpened(damaged);
  }
  ExpectImportedWhole(whole, 3);
}

namespace {

// A little-endian number of a file's bytes.
uint64_t Little(const std::vector<uint8_t>& bytes, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n; i-- > 0;) v = v << 8 | bytes.at(at + size_t(i));
  return v;
}

// Where the value of a little-endian TIFF's first directory entry of the tag lies, 0 with none.
size_t TiffEntryValue(const std::vector<uint8_t>& bytes, uint64_t tag, bool bigTiff) {
  const int offsetBytes = bigTiff ? 8 : 4, countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12;
  const size_t directory = size_t(Little(bytes, bigTiff ? 8 : 4, offsetBytes));
  for (size_t i = 0, n = size_t(Little(bytes, directory, countBytes)); i < n; ++i) {
    const size_t entry = directory + size_t(countBytes) + i * size_t(entryBytes);
    if (Little(bytes, entry, 2) == tag) return entry + 4 + size_t(offsetBytes);
  }
  return 0;
}

}  // namespace

// A TIFF whose first directory claims tens of thousands of samples a pixel, in a file of a few
// hundred bytes, is refused before GDAL makes a band for each; the files GDAL wrote are left to it.
TEST(RasterReader, ATiffClaimingMoreSamplesThanItsBytesListIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-tiff-samples");
  for (const bool bigTiff : {false, true}) {
    SCOPED_TRACE(bigTiff ? "BigTIFF" : "TIFF");
    const std::string whole = dir.File(bigTiff ? "whole-big.tif" : "whole.tif");
    ShellOutput("gdal_create -q -of GTiff -outsize 4 3 -bands 3 -ot Int16 -burn 3 -co BIGTIFF=" +
                std::string(bigTiff ? "YES " : "NO ") + Quote(whole) + " 2>&1");
    std::vector<uint8_t> bytes = ReadFile(whole);
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(bytes[0], 'I');
    const size_t samples = TiffEntryValue(bytes, 277, bigTiff);
    ASSERT_NE(samples, 0u);
    ASSERT_EQ(Little(bytes, samples, 2), 3u);
    bytes.at(samples) = 0x01, bytes.at(samples + 1) = 0xaf;  // 44801
    const std::string damaged = dir.File(bigTiff ? "samples-big.tif" : "samples.tif");
    WriteFile(damaged, bytes);
    EXPECT_TRUE(HeaderClaimsFit(whole));
    ExpectRefusedBeforeItIsOpened(damaged);
  }
}

// A tiled TIFF cut inside its tiles' place or length list: GDAL reads the missing places as 0,
// takes every tile for a sparse one and gives a raster of zeros, so such a cut is refused before
// GDAL opens the file; the whole file imports whole.
TEST(RasterReader, ATiledTiffCutInsideItsTileListsIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-tiff-tiles");
  for (const char* compress : {"DEFLATE", "NONE"}) {
    SCOPED_TRACE(compress);
    const std::string whole = dir.File(std::string("tiled-") + compress + ".tif");
    ShellOutput("gdal_create -q -of GTiff -outsize 40 24 -ot Int16 -burn 3 -co TILED=YES -co BLOCKXSIZE=16 "
                "-co BLOCKYSIZE=16 -co COMPRESS=" + std::string(compress) + " " + Quote(whole) + " 2>&1");
    const std::vector<uint8_t> bytes = ReadFile(whole);
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(bytes[0], 'I');
    for (const uint64_t list : {324u, 325u}) {
      SCOPED_TRACE(list == 324 ? "places" : "lengths");
      const size_t value = TiffEntryValue(bytes, list, false);
      ASSERT_NE(value, 0u);
      const size_t at = size_t(Little(bytes, value, 4));
      ASSERT_GT(at, value) << "six tiles' list lies apart from its directory";
      const std::string cut = dir.File("cut.tif");
      WriteFile(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(at + 2)));
      ExpectRefusedBeforeItIsOpened(cut);
    }
    EXPECT_TRUE(HeaderClaimsFit(whole));
    ExpectImportedWhole(whole, 3);
  }
}

// An ERDAS Imagine file whose layer entry claims more data than the file holds, or whose block
// table names a block past its end (GDAL allocates an entry's whole data as it reads the entry, and
// a compressed block's whole length: a gigabyte for a file of kilobytes), is refused before GDAL
// opens it; the file GDAL wrote is left to it and imports whole.
TEST(RasterReader, AnImagineFileClaimingMoreThanItHoldsIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-hfa");
  const std::string whole = dir.File("whole.img");
  const std::vector<uint8_t> written = WrittenByGdal(whole, "-of HFA -outsize 8 4 -ot Int16 -burn 3");
  ASSERT_GT(written.size(), 200u);
  auto little = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 4; i-- > 0;) v = v << 8 | written.at(at + size_t(i));
    return size_t(v);
  };
  // The entries from the root (its place the third number of the file's header): each its next
  // sibling's and first child's places at 0 and 12, its data's place and length at 16 and 20 and
  // its type at 88.
  auto entry = [&](const std::string& type) {
    for (std::vector<size_t> toVisit{little(little(16) + 8)}; !toVisit.empty();) {
      const size_t at = toVisit.back();
      toVisit.pop_back();
      if (at == 0) continue;
      if (std::string(reinterpret_cast<const char*>(&written.at(at + 88))) == type) return at;
      toVisit.push_back(little(at));
      toVisit.push_back(little(at + 12));
    }
    return size_t(0);
  };
  const size_t layer = entry("Eimg_Layer"), table = entry("Edms_State");
  ASSERT_NE(layer, 0u);
  ASSERT_NE(table, 0u);
  // Over a gigabyte: the layer's data, and the first block's length (after the table's 22 bytes,
  // at 6 in the block's record).
  std::vector<uint8_t> layerClaim = written, blockClaim = written;
  layerClaim.at(layer + 20 + 3) = 0x45;
  blockClaim.at(little(table + 16) + 22 + 6 + 3) = 0x45;
  EXPECT_TRUE(HeaderClaimsFit(whole));
  for (const auto& [name, bytes] : {std::pair{"layer.img", layerClaim}, std::pair{"block.img", blockClaim}}) {
    SCOPED_TRACE(name);
    const std::string damaged = dir.File(name);
    WriteFile(damaged, bytes);
    ExpectRefusedBeforeItIsOpened(damaged);
  }
  ExpectImportedWhole(whole, 3);
}

namespace {

// A PNG's chunks, to be damaged one by one and written again with their CRCs.
struct TPngChunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

std::vector<TPngChunk> PngChunks(const std::vector<uint8_t>& png) {
  std::vector<TPngChunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    chunks.push_back({std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
                      std::vector<uint8_t>(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length))});
    at += 12 + length;
  }
  return chunks;
}

std::vector<uint8_t> PngOf(const std::vector<TPngChunk>& chunks) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const TPngChunk& c : chunks) {
    const size_t n = c.Data.size();
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(n >> shift));
    png.insert(png.end(), c.Type.begin(), c.Type.end());
    png.insert(png.end(), c.Data.begin(), c.Data.end());
    uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(c.Type.data()), 4);
    if (n > 0) crc = crc32(crc, c.Data.data(), uInt(n));  // zlib takes no data for a reset
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  }
  return png;
}

}  // namespace

// A PNG whose chunks show it cut short or damaged (its end missing, a chunk past the file's end, a
// critical chunk failing its CRC, its pixels' run split, or more pixels than its compressed bytes
// can hold) is refused before libpng inflates a pixel; the picture itself imports whole.
TEST(RasterReader, APngWhoseChunksShowItCutOrDamagedIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-png");
  const std::vector<uint8_t> whole = lwgis::SmoothPng16(300);
  const std::vector<TPngChunk> chunks = PngChunks(whole);
  ASSERT_EQ(PngOf(chunks), whole);
  ASSERT_EQ(chunks.back().Type, "IEND");
  {
    const std::string good = dir.File("whole.png");
    WriteFile(good, whole);
    EXPECT_TRUE(HeaderClaimsFit(good));
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    ImportRaster(doc.Table, good, 0, 0, nullptr, TRasterReader::InProcess);
    EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
    ASSERT_EQ(doc.Width, 300);
    EXPECT_EQ(doc.At(5, 299), 20) << "the slope of its rows";
  }
  // An ancillary chunk failing its CRC, which libpng passes over, is no reason to refuse.
  std::vector<TPngChunk> note = chunks;
  note.insert(note.begin() + 1, {"tEXt", {'a', 0, 'b'}});
  std::vector<uint8_t> badNote = PngOf(note);
  badNote[8 + 25 + 8 + 3] ^= 1;
  const std::string noted = dir.File("note.png");
  WriteFile(noted, badNote);
  EXPECT_TRUE(HeaderClaimsFit(noted));

  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  damaged.emplace_back("cut at 99 %", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 99 / 100)));
  damaged.emplace_back("cut inside its end", std::vector<uint8_t>(whole.begin(), whole.end() - 2));
  std::vector<TPngChunk> endless(chunks.begin(), chunks.end() - 1);
  damaged.emplace_back("without its end", PngOf(endless));
  std::vector<uint8_t> flipped = whole;
  flipped[8 + 25 + 8 + 10] ^= 1;  // inside the first IDAT's data
  damaged.emplace_back("a byte of its pixels flipped", flipped);
  std::vector<TPngChunk> split = chunks;
  const auto idat = std::find_if(split.begin(), split.end(), [](const TPngChunk& c) { return c.Type == "IDAT"; });
  ASSERT_NE(idat, split.end());
  TPngChunk second{"IDAT", std::vector<uint8_t>(idat->Data.begin() + std::ptrdiff_t(idat->Data.size() / 2), idat->Data.end())};
  idat->Data.resize(idat->Data.size() / 2);
  const std::ptrdiff_t at = idat - split.begin() + 1;
  split.insert(split.begin() + at, second);
  split.insert(split.begin() + at, {"tEXt", {'a', 0, 'b'}});
  damaged.emplace_back("its pixels' run split", PngOf(split));
  std::vector<TPngChunk> claiming = chunks;
  for (int i : {0, 4}) claiming[0].Data[size_t(i) + 1] = 0xea;  // a side of 15,335,724 pixels
  damaged.emplace_back("claiming more pixels than its bytes hold", PngOf(claiming));
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    const std::string file = dir.File("damaged.png");
    WriteFile(file, bytes);
    ExpectRefusedBeforeItIsOpened(file);
  }
}

namespace {

// A version 0 HDF5 superblock of 8-byte addresses and lengths, with the end of file and the root
// group's header given, in 128 bytes.
std::vector<uint8_t> OlderHdf5Superblock(uint64_t eof, uint64_t root) {
  TPack p;
  const uint8_t head[] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0, 0, 8, 8, 0, 4, 0, 16, 0, 0, 0, 0, 0};
  p.Raw(head, sizeof head);
  for (uint64_t a : {uint64_t(0), UINT64_MAX, eof, UINT64_MAX, uint64_t(0), root}) p.Raw(&a, 8);
  p.Bytes.resize(128, 0);
  return p.Bytes;
}

// A global heap collection of 4096 bytes (8-byte lengths) holding one object of index 1, whose
// size is given (its bytes, up to 8 of them, zero), then the free space.
std::vector<uint8_t> HeapCollection(uint64_t objectBytes) {
  TPack p;
  p.Raw("GCOL", 4).U8(1).U8(0).U16(0);
  const uint64_t size = 4096;
  p.Raw(&size, 8);
  p.U16(1).U16(1).I32(0).Raw(&objectBytes, 8);
  p.Bytes.resize(p.Bytes.size() + 8, 0);
  const uint64_t free = size - p.Bytes.size();  // the free space, the object of index 0
  p.U16(0).U16(0).I32(0).Raw(&free, 8);
  p.Bytes.resize(size, 0);
  return p.Bytes;
}

}  // namespace

// An HDF5 file's superblock, at the file's start or behind a user block, that the HDF5 library
// would refuse (an unknown version, address or length sizes it never writes, a wrong checksum, an
// end of file past the file's end or none, a root group past that end, a root group header whose
// checksum does not match) is refused before GDAL opens the file; the netCDF-4 file GDAL wrote imports whole, behind a user block too. The older
// superblock, which GDAL's writers no longer make, is written here byte by byte.
TEST(RasterReader, AnHdf5SuperblockTheLibraryWouldRefuseIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-hdf5");
  const std::vector<uint8_t> written = WrittenByGdal(dir.File("written.nc"), "-of netCDF -co FORMAT=NC4 -outsize 8 4 -ot Int16 -burn 3");
  ASSERT_GT(written.size(), 100u);
  ASSERT_EQ(written.at(8), 2) << "GDAL's netCDF-4 files keep a version 2 superblock";
  const auto older = OlderHdf5Superblock;
  auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
    b.at(at) = v;
    return b;
  };
  // The root group's header, whose place follows the base, extension and end-of-file addresses.
  const size_t root = size_t(Le<uint64_t>(written, 12 + 3 * 8));
  ASSERT_LT(root + 8, written.size());
  struct TCase {
    std::string What;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<TCase> damaged = {
      {"version 4", with(written, 8, 4)},
      {"addresses of 3 bytes", with(written, 9, 3)},
      {"lengths of 0 bytes", with(written, 10, 0)},
      {"a checksum one bit off", with(written, 12 + 4 * 8, written.at(12 + 4 * 8) ^ 1)},
      {"cut one byte short", {written.begin(), written.end() - 1}},
      {"its root group's header one bit off", with(written, root + 8, written.at(root + 8) ^ 1)},
      {"an older one's end of file past the file's end", older(129, 80)},
      {"an older one without an end of file", older(UINT64_MAX, 80)},
      {"an older one's root group past its end of file", older(128, 128)},
      {"an older one's free-space version 1", with(older(128, 80), 9, 1)},
  };
  const std::vector<uint8_t> userBlock(512, 0);
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind a user block" : "at the start");
    auto place = [&](const std::vector<uint8_t>& b) {
      std::vector<uint8_t> placed = behind ? userBlock : std::vector<uint8_t>{};
      placed.insert(placed.end(), b.begin(), b.end());
      return placed;
    };
    const std::string whole = dir.File(behind ? "user-block.nc" : "whole.nc"), plain = dir.File("older.h5");
    WriteFile(whole, place(written));
    WriteFile(plain, place(older(128, 80)));
    EXPECT_TRUE(HeaderClaimsFit(whole));
    EXPECT_TRUE(HeaderClaimsFit(plain));
    for (const TCase& c : damaged) {
      SCOPED_TRACE(c.What);
      const std::string file = dir.File("damaged.nc");
      WriteFile(file, place(c.Bytes));
      ExpectRefusedBeforeItIsOpened(file);
    }
    ExpectImportedWhole(whole, 3);
  }
}

// The search of an HDF5 file for its global heap collections holds nothing a mark: 32 MB of marks,
// none a collection, then a collection whose object runs past it, looked at in a reader process
// allowed 16 MB more than it was born with, is refused (it was once 8 bytes a mark, 64 MB here).
// A collection whose objects fit it is passed over whole, a damaged one's mark within it with it.
TEST(RasterReader, AnHdf5FileIsSearchedForItsHeapCollectionsInBoundedMemory) {
  TTempDir dir("gis-hdf5-marks");
  const std::vector<uint8_t> fitting = HeapCollection(8), overrunning = HeapCollection(5000);
  std::vector<uint8_t> holding = fitting;  // a damaged collection's mark among a fitting one's bytes
  std::copy(overrunning.begin(), overrunning.begin() + 40, holding.begin() + 64);
  auto file = [&](uint64_t marks, const std::vector<uint8_t>& last) {
    const uint64_t size = 128 + 4 * marks + holding.size() + last.size();
    std::vector<uint8_t> bytes = OlderHdf5Superblock(size, 80);
    for (uint64_t i = 0; i < marks; ++i) bytes.insert(bytes.end(), {'G', 'C', 'O', 'L'});
    bytes.insert(bytes.end(), holding.begin(), holding.end());
    bytes.insert(bytes.end(), last.begin(), last.end());
    const std::string name = dir.File("marks" + std::to_string(marks) + "-" + std::to_string(last[16 + 8]) + ".h5");
    WriteFile(name, bytes);
    return name;
  };
  EXPECT_TRUE(HeaderClaimsFit(file(3, fitting)));
  EXPECT_FALSE(HeaderClaimsFit(file(3, overrunning)));
  const std::string marks = file(8 << 20, overrunning);
  TReaderLimits limits;
  limits.AddressSpaceBytes = 16 << 20;
  uint8_t fits = 2;
  const bool answered = RunReaderProcess(
      [&](TReaderOutput& out) {
        const uint8_t answer = HeaderClaimsFit(marks) ? 1 : 0;
        out.Write(&answer, 1);
      },
      [&](TReaderInput& in) { return in.Read(&fits, 1); }, limits);
  ASSERT_TRUE(answered) << "the search did not end within its memory";
  EXPECT_EQ(fits, 0);
}

// An older HDF5 file (a version 0 superblock, version 1 object headers), as the HDF5 library still
// writes by default: its root group keeps its members in a symbol table (a tree node, "TREE", whose
// child, a symbol table node, "SNOD", names a dataset's object header), and the root group and the
// dataset each keep a variable-length string attribute, its bytes in a global heap collection of its
// own. Each collection is reached through that structure and checked as the library reads it: one
// smaller than the library makes (which the search by mark passes over as a raster's cells), one
// without the attribute's object, one holding the object longer than the string's length, is refused.
TEST(RasterReader, AnOlderHdf5FilesHeapCollectionsAreCheckedThroughItsGroups) {
  TTempDir dir("gis-hdf5-older");
  constexpr uint64_t kRoot = 128, kTree = 512, kNode = 640, kDataset = 768, kRootHeap = 4096, kDatasetHeap = 8192;
  // A version 1 object header: its version, message count, reference count and messages' size, then
  // each message's type, size, flags and bytes (sizes in eights).
  auto header = [](const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& messages) {
    TPack body;
    for (const auto& [type, bytes] : messages) {
      std::vector<uint8_t> padded = bytes;
      padded.resize((padded.size() + 7) / 8 * 8, 0);
      body.U16(type).U16(uint16_t(padded.size())).U8(0).U8(0).U16(0).Raw(padded.data(), padded.size());
    }
    TPack p;
    p.U8(1).U8(0).U16(uint16_t(messages.size())).I32(1).I32(int32_t(body.Bytes.size())).I32(0);
    p.Raw(body.Bytes.data(), body.Bytes.size());
    return p.Bytes;
  };
  // A version 1 attribute named "a", a scalar variable-length string of the given length whose
  // bytes are the object of the given index in the collection at the given place.
  auto attribute = [](uint32_t length, uint64_t collection, uint32_t index) {
    TPack p;
    p.U8(1).U8(0).U16(2).U16(20).U16(8).Raw("a\0\0\0\0\0\0\0", 8);
    // The string type (class 9, version 1, a string), 16 bytes an element, its base a byte.
    p.U8(0x19).U8(1).U8(0).U8(0).I32(16).U8(0x10).U8(0).U8(0).U8(0).I32(1).U16(0).U16(8).I32(0);
    p.U8(1).U8(0).U8(0).U8(0).I32(0);  // a scalar dataspace
    p.Raw(&length, 4).Raw(&collection, 8).Raw(&index, 4);
    return p.Bytes;
  };
  auto address = [](uint64_t a) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &a, 8);
    return b;
  };
  auto file = [&](uint64_t rootHeapSize, uint64_t datasetHeapSize, uint32_t datasetIndex, uint32_t datasetLength) {
    std::vector<uint8_t> bytes = OlderHdf5Superblock(kDatasetHeap + 4096, kRoot);
    bytes.resize(kDatasetHeap + 4096, 0);
    auto put = [&](uint64_t at, const std::vector<uint8_t>& b) { std::copy(b.begin(), b.end(), bytes.begin() + std::ptrdiff_t(at)); };
    std::vector<uint8_t> table = address(kTree);  // the symbol table: its tree, then its local heap (not read here)
    table.resize(16, 0);
    put(kRoot, header({{0x11, table}, {0x0C, attribute(5, kRootHeap, 1)}}));
    TPack tree;  // a group's leaf node: one child between two keys, no siblings
    tree.Raw("TREE", 4).U8(0).U8(0).U16(1).Raw(address(UINT64_MAX).data(), 8).Raw(address(UINT64_MAX).data(), 8);
    tree.Raw(address(0).data(), 8).Raw(address(kNode).data(), 8).Raw(address(8).data(), 8);
    put(kTree, tree.Bytes);
    TPack node;  // a symbol table node of one entry: a name's place, the dataset's header, no cache
    node.Raw("SNOD", 4).U8(1).U8(0).U16(1).Raw(address(8).data(), 8).Raw(address(kDataset).data(), 8);
    put(kNode, node.Bytes);
    put(kDataset, header({{0x0C, attribute(datasetLength, kDatasetHeap, datasetIndex)}}));
    for (const auto& [at, size] : {std::pair{kRootHeap, rootHeapSize}, std::pair{kDatasetHeap, datasetHeapSize}}) {
      std::vector<uint8_t> collection = HeapCollection(5);
      std::memcpy(collection.data() + 8, &size, 8);
      put(at, collection);
    }
    const std::string name = dir.File("older.h5");
    WriteFile(name, bytes);
    return name;
  };
  EXPECT_TRUE(HeaderClaimsFit(file(4096, 4096, 1, 5)));
  EXPECT_TRUE(HeaderClaimsFit(file(4096, 4096, 1, 8))) << "a string may be longer than its object";
  EXPECT_FALSE(HeaderClaimsFit(file(64, 4096, 1, 5))) << "the root group's collection smaller than the library makes";
  EXPECT_FALSE(HeaderClaimsFit(file(4096, 0, 1, 5))) << "the dataset's collection of no size";
  EXPECT_FALSE(HeaderClaimsFit(file(4096, 4096, 2, 5))) << "the dataset's object not in its collection";
  EXPECT_FALSE(HeaderClaimsFit(file(4096, 4096, 1, 4))) << "the dataset's object longer than its string";
}

namespace {

// The folders this process made for its readers' working files, directly in the folder under.
std::vector<std::string> ScratchFolders(const std::string& under) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(under, error))
    if (entry.path().filename().string().starts_with(TScratchFolder::NamePrefix())) found.push_back(entry.path().string());
  return found;
}

// Whether a working copy of BIGGIF's lies under the folder: anywhere in it, or, for a folder others
// use too (the system's temporary folder), in a folder this process made there.
bool WorkingCopyUnder(const std::string& under, bool anywhere) {
  std::vector<std::string> folders = anywhere ? std::vector<std::string>{under} : ScratchFolders(under);
  for (const std::string& folder : folders) {
    std::error_code error;
    for (auto i = std::filesystem::recursive_directory_iterator(folder, error); !error && i != std::filesystem::recursive_directory_iterator();
         i.increment(error))
      if (i->path().filename().string().starts_with("biggif")) return true;
  }
  return false;
}

}  // namespace

// A reader's working files (BIGGIF, going back over an interlaced GIF of more than a hundred million
// pixels, keeps a copy of the rows it decoded) live in a folder of the reader's own that nothing
// outlives: not a read cancelled while the copy is being written, its reader killed, nor a read to
// the end. With TMPDIR naming no folder the copy is made in the system's temporary folder instead
// (without it the driver decoded the picture again for every row read back).
TEST(RasterReader, AReaderLeavesNoWorkingFileHoweverItEnds) {
  constexpr uint16_t kWide = 65535, kHigh = 1526;
  TTempDir dir("gis-scratch");
  std::vector<uint8_t> gif = lwgis::Gif(kWide, kHigh, 8, {lwgis::FlatGifCodes(8, uint64_t(kWide) * kHigh)});
  // The image descriptor follows the screen's 13 bytes and its colour table of 256 entries; its
  // flags, after its place and size, say whether its rows are interlaced.
  constexpr size_t kImage = 13 + 3 * 256, kImageFlags = kImage + 9;
  ASSERT_EQ(gif.at(kImage), 0x2C);
  gif[kImageFlags] |= 0x40;
  const std::string file = dir.File("interlaced.gif");
  WriteFile(file, gif);
  const std::string own = dir.File("tmp");
  std::filesystem::create_directories(own);

  // Looks for the working copy at each step; cancels once it is there, when asked to.
  struct TWatch : TRasterReadProgress {
    std::string Under;
    bool Anywhere = true, Cancel = false, Seen = false;
    bool Step(int64_t, int64_t) override {
      Seen = Seen || WorkingCopyUnder(Under, Anywhere);
      return !(Cancel && Seen);
    }
    void Finished() override {}
  };
  struct TCase {
    const char* Why;
    std::string Tmpdir, Under;
    bool Cancel;
  };
  const std::vector<TCase> cases = {
      {"TMPDIR a folder, the read cancelled with the copy half written", own, own, true},
      {"TMPDIR a folder, the read to the end", own, own, false},
      {"TMPDIR a folder that is not there, the read cancelled", dir.File("missing"), "/tmp", true},
  };
  const char* const was = std::getenv("TMPDIR");
  const std::optional<std::string> kept = was ? std::optional<std::string>(was) : std::nullopt;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    setenv("TMPDIR", c.Tmpdir.c_str(), 1);
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    const std::vector<int16_t> before = doc.Heights;
    TWatch watch;
    watch.Under = c.Under;
    watch.Anywhere = c.Under == own;
    watch.Cancel = c.Cancel;
    ImportRaster(doc.Table, file, 0, 0, &watch);
    EXPECT_TRUE(watch.Seen) << "no working copy under " << c.Under;
    const std::vector<std::string> left = ScratchFolders(c.Under);
    EXPECT_TRUE(left.empty()) << left[0];
    EXPECT_TRUE(std::filesystem::is_empty(own));
    if (c.Cancel) {
      EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
      EXPECT_EQ(doc.Heights, before);
    } else {
      // Wider than a map may grow, the picture is clipped to the map, which says so, and read whole.
      ASSERT_EQ(dialogs.Messages.size(), 1u);
      EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Warning) << dialogs.Messages[0].Text;
      EXPECT_EQ(doc.Heights, std::vector<int16_t>(doc.Heights.size(), 0));
    }
  }
  if (kept)
    setenv("TMPDIR", kept->c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A program killed in the middle of an import leaves its reader's folder behind: the next import
// removes every such folder whose owning process no longer runs, and none of a process that runs
// (this test's own, another's of the same pid prefix form, a name that holds no pid).
TEST(RasterReader, AStaleReaderFolderGoesAtTheNextImport) {
  TTempDir dir("gis-stale");
  // The pid of a child that has ended and been waited for: no process has it (until reused).
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(dead, &status, 0), dead);
  const std::string pid = std::to_string(getpid()), parent = std::to_string(getppid());
  struct TFolder {
    std::string Name;
    bool Stays;
  };
  const std::vector<TFolder> folders = {
      {"landweaver-reader-" + std::to_string(dead) + "-Ab12Cd", false},
      {"landweaver-reader-" + pid + "-Ef34Gh", true},
      {"landweaver-reader-" + parent + "-Ij56Kl", true},
      {"landweaver-reader-x-Mn78Op", true},
      {"landweaver-reader-" + std::to_string(dead) + "Qr90", true},
      {"landweaver-reader-+" + std::to_string(dead) + "-St12", true},
      {"landweaver-reader- " + std::to_string(dead) + "-Uv34", true},
      {"other-" + std::to_string(dead) + "-St12Uv", true},
  };
  for (const TFolder& f : folders) {
    std::filesystem::create_directories(dir.File(f.Name + "/inner"));
    WriteFile(dir.File(f.Name + "/inner/copy.bin"), std::vector<uint8_t>(16, 7));
  }
  const char* const was = std::getenv("TMPDIR");
  const std::optional<std::string> kept = was ? std::optional<std::string>(was) : std::nullopt;
  setenv("TMPDIR", dir.Path.c_str(), 1);
  {
    const TScratchFolder scratch;
    EXPECT_EQ(std::filesystem::path(scratch.Path()).parent_path(), std::filesystem::path(dir.Path));
  }
  if (kept)
    setenv("TMPDIR", kept->c_str(), 1);
  else
    unsetenv("TMPDIR");
  for (const TFolder& f : folders) EXPECT_EQ(std::filesystem::exists(dir.File(f.Name)), f.Stays) << f.Name;
}
