// The look at an HDF5 file's structure before GDAL opens it: the reader it walks the file with, the
// global heap collections its attributes name, and what it does with a collection's mark that
// nothing names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <hdf5.h>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "GISHdf5Fixtures.h"
#include "GISRefusal.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/FileWalker.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/RasterImport.h"

using namespace lwfmt;

namespace {

struct TCase {
  std::string What;
  std::vector<uint8_t> Bytes;
  bool Fits;
};

void ExpectVerdicts(const TTempDir& dir, const std::vector<TCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].What);
    const std::string file = dir.File("case" + std::to_string(i) + ".h5");
    WriteFile(file, cases[i].Bytes);
    if (cases[i].Fits)
      EXPECT_TRUE(HeaderClaimsFit(file));
    else
      ExpectRefusedBeforeItIsOpened(file);
  }
}

// Raster cells whose first row spells a global heap collection's header (its mark, version, size
// 4096, one object), the rest of the cells plain heights.
std::vector<int16_t> CellsSpellingACollection(int cols, int rows) {
  const std::vector<int> spelled = {17223, 19535, 1, 0, 4096, 0, 0, 0, 1, 0, 0, 0, 32767, 32767, 32767, 32767};
  std::vector<int16_t> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(int16_t(c < int(spelled.size()) ? spelled[size_t(c)] : r * 7 + c));
  return cells;
}

// The netCDF raster imports without a word, every cell as written.
void ExpectImportedWhole(const std::string& nc, int cols, int rows, const std::vector<int16_t>& cells) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{cols, rows};
  ImportRaster(doc.Table, nc, 0, 0, nullptr, TRasterReader::InProcess);
  EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
  // GDAL reads a netCDF raster without coordinates from its last row up.
  std::vector<int16_t> shown;
  for (int r = rows; r-- > 0;) shown.insert(shown.end(), cells.begin() + r * cols, cells.begin() + (r + 1) * cols);
  EXPECT_EQ(doc.Heights, shown);
}

// The file's bytes with one byte changed are refused before GDAL opens them.
void ExpectRefusedWithAByteChanged(const std::string& file, std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  WriteFile(file, bytes);
  ExpectRefusedBeforeItIsOpened(file);
}

// The file's bytes hold, well inside it, a global heap collection's header spelled by the cells
// (its mark, version, size 4096, one object): the mark search would take it for one.
constexpr uint8_t kSpelled[] = {'G', 'C', 'O', 'L', 1, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0x7f};
void ExpectCellsSpellACollection(const std::vector<uint8_t>& bytes) {
  const auto mark = std::search(bytes.begin(), bytes.end(), std::begin(kSpelled), std::end(kSpelled));
  ASSERT_NE(mark, bytes.end()) << "GDAL did not keep the cells as written";
  ASSERT_GE(uint64_t(bytes.end() - mark), 4096u) << "the spelled collection must lie inside the file";
}

}  // namespace

// The walker hands back the file's own bytes whatever its reads do: run on, jump back and forth
// between far places, straddle what it holds, pass a long run through its window, read more at
// once than it holds; and fails at the file's end rather than inventing bytes.
TEST(GISHdf5Walk, TheFileWalkerReadsTheFilesBytesWhereverItJumps) {
  TTempDir dir("gis-walker");
  std::vector<uint8_t> bytes(700 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 13);
  const std::string name = dir.File("bytes.bin");
  WriteFile(name, bytes);
  struct TRead {
    uint64_t At, Size;
  };
  std::vector<std::pair<std::string, std::vector<TRead>>> patterns;
  std::vector<TRead> on, alternating, straddling, spread;
  for (uint64_t i = 0; i < 5000; ++i) on.push_back({i * 24, 24});
  for (uint64_t i = 0; i < 5000; ++i) alternating.push_back({(i % 2 ? 400000 : 1000) + i / 2 * 24, 24});
  for (uint64_t i = 1; i < 12; ++i) straddling.push_back({i * 4096 - 3, 7 + i * 1000});
  for (uint64_t i = 0; i < 40; ++i) spread.push_back({(i * 7919 * 131) % (bytes.size() - 100), 1 + i});
  patterns = {{"running on", on},
              {"alternating between two far places", alternating},
              {"straddling what is held", straddling},
              {"spread over more places than are held", spread},
              {"more at once than is held", {{10, 300000}, {20, 64}, {5, 200000}}},
              {"up to the last byte", {{bytes.size() - 64, 64}, {0, 8}, {bytes.size() - 1, 1}}}};
  for (const auto& [what, reads] : patterns) {
    SCOPED_TRACE(what);
    std::FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TFileWalker h(f, bytes.size());
    for (const TRead& r : reads) {
      std::vector<uint8_t> got(r.Size);
      ASSERT_TRUE(h.Seek(r.At) && h.Bytes(got.data(), r.Size)) << r.At;
      ASSERT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + std::ptrdiff_t(r.At))) << r.At;
      EXPECT_EQ(h.Left(), bytes.size() - r.At - r.Size);
    }
    uint8_t end[3];
    EXPECT_TRUE(h.Seek(bytes.size() - 2));
    EXPECT_FALSE(h.Bytes(end, 3));
    EXPECT_FALSE(h.Seek(bytes.size() + 1));
    // Then through the whole file a window at a time, as a picture's long runs are walked.
    std::vector<uint8_t> walked;
    const uint8_t* data = nullptr;
    size_t n = 0;
    ASSERT_TRUE(h.Seek(0));
    while (h.Window(data, n)) {
      ASSERT_GT(n, 0u);
      const size_t taken = std::min<size_t>(n, 1000);
      walked.insert(walked.end(), data, data + taken);
      h.Take(taken);
    }
    EXPECT_EQ(walked, bytes);
    std::fclose(f);
  }
}

// An attribute of a compound type of 1,400 sequences at one place keeps one heap ID an element:
// each is looked up once, still against the collection it names. Reached again and again through
// continuations that overlap, each reading it from further back, the walk spends its budget on
// the same bytes (it once looked up 1,400 IDs an element each time, 38 s for a file of 90 kB) and
// the file is refused: past the budget, a collection the library reads would go unchecked.
TEST(GISHdf5Walk, IdsNamedOverAndOverAreLookedUpWithinTheWalksBudget) {
  TTempDir dir("gis-hdf5-lookups");
  ExpectVerdicts(dir, {
                          {"1,400 sequences at one place, read once", lwgis::Hdf5CompoundOfSequences(1400, false, 0), true},
                          {"the last element naming an object the collection lacks", lwgis::Hdf5CompoundOfSequences(1400, true, 0), false},
                          {"read again through 1,000 overlapping continuations", lwgis::Hdf5CompoundOfSequences(1400, false, 1000), false},
                      });
}

// A null heap ID (its collection's place 0) names nothing: the library passes over an unset
// region reference and a null sequence, and so does the walk; a reference naming an object its
// collection lacks, or a place that holds no collection, is still refused.
TEST(GISHdf5Walk, ANullReferenceNamesNothing) {
  TTempDir dir("gis-hdf5-null");
  auto region = [](uint64_t place, uint32_t index) {
    return lwgis::Hdf5FileWithAttribute([&](uint64_t) {
      lwgis::THdf5Bytes id;
      id.U64(place).U32(index);
      return lwgis::Hdf5Attribute(lwgis::Hdf5RegionReferenceType(), 1, true, id.Bytes);
    });
  };
  auto sequence = [](uint32_t length, bool null) {
    return lwgis::Hdf5FileWithAttribute([&](uint64_t collection) {
      return lwgis::Hdf5Attribute(lwgis::Hdf5ByteSequenceType(), 1, true, lwgis::Hdf5SequenceId(length, null ? 0 : collection, 1));
    });
  };
  const uint64_t heap = lwgis::kHdf5CollectionAt;
  ExpectVerdicts(dir, {
                          {"an unset region reference", region(0, 0), true},
                          {"an unset region reference of an index", region(0, 7), true},
                          {"a null sequence of a length", sequence(5, true), true},
                          {"a region reference naming the collection's object", region(heap, 1), true},
                          {"a sequence naming the collection's object", sequence(5, false), true},
                          {"a region reference naming an object the collection lacks", region(heap, 2), false},
                          {"a region reference naming a place holding no collection", region(64, 1), false},
                          // The library copies the object whole into room made for no element.
                          {"an empty sequence naming the collection's 5-byte object", sequence(0, false), false},
                      });
}

// A collection's mark and header that nothing names, whose object runs far past it, stands in a
// file whose every heap ID the walk followed: it is data, and the file is read. Where the walk
// could not follow all the library may (a dataset whose values are sequences, a group's tree it
// cannot read), every place reading as a collection is checked and this one refused.
TEST(GISHdf5Walk, ACollectionsMarkNothingNamesIsDataWhereTheWalkFollowedEverything) {
  TTempDir dir("gis-hdf5-marks");
  constexpr uint64_t kMarkAt = 8192;
  auto file = [&](const std::vector<std::vector<uint8_t>>& more) {
    lwgis::TOldHdf5 f(kMarkAt + 8192, 128);
    std::vector<std::vector<uint8_t>> messages{
        lwgis::Hdf5Attribute(lwgis::Hdf5ByteSequenceType(), 1, true, lwgis::Hdf5SequenceId(5, lwgis::kHdf5CollectionAt, 1))};
    messages.insert(messages.end(), more.begin(), more.end());
    f.Put(128, lwgis::Hdf5Header(messages));
    f.Put(lwgis::kHdf5CollectionAt, lwgis::Hdf5Collection(5));
    f.Put(kMarkAt, lwgis::Hdf5Collection(uint64_t(1) << 40));
    return f.Bytes;
  };
  lwgis::THdf5Bytes table;  // a symbol table: its tree, at a place holding none, and its local heap
  table.U64(512).U64(0);
  ExpectVerdicts(dir, {
                          {"every ID followed", file({}), true},
                          {"a dataset of sequences", file({lwgis::Hdf5Message(0x03, lwgis::Hdf5ByteSequenceType())}), false},
                          {"a group's tree that is none", file({lwgis::Hdf5Message(0x11, table.Bytes)}), false},
                      });
}

// A netCDF-4 raster whose cells spell a collection's mark, version and size (little-endian 16-bit
// cells, as the file keeps them) followed by an object claiming 2^63 bytes imports with every cell
// as it was: GDAL's file names no such collection, and the walk reaches all it names.
TEST(GISHdf5Walk, ANetcdf4RasterWhoseCellsSpellACollectionImports) {
  TTempDir dir("gis-hdf5-cells");
  constexpr int kCols = 64, kRows = 40;
  const std::vector<int> spelled = {17223, 19535, 1, 0, 4096, 0, 0, 0, 1, 0, 0, 0, 32767, 32767, 32767, 32767};
  std::vector<int16_t> cells;
  const std::string asc = dir.File("cells.asc");
  {
    std::ofstream out(asc);
    out << "ncols " << kCols << "\nnrows " << kRows << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const int v = c < int(spelled.size()) ? spelled[size_t(c)] : r * 7 + c;
        cells.push_back(int16_t(v));
        out << v << (c + 1 < kCols ? " " : "\n");
      }
    }
  }
  const std::string nc = dir.File("cells.nc");
  ShellOutput("gdal_translate -q -of netCDF -co FORMAT=NC4 -ot Int16 " + Quote(asc) + " " + Quote(nc) + " 2>&1");
  const std::vector<uint8_t> bytes = ReadFile(nc);
  ASSERT_NO_FATAL_FAILURE(ExpectCellsSpellACollection(bytes));
  EXPECT_TRUE(HeaderClaimsFit(nc));
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{kCols, kRows};
  ImportRaster(doc.Table, nc, 0, 0, nullptr, TRasterReader::InProcess);
  EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
  EXPECT_EQ(doc.Heights, cells);
}

// A root header going on through 36,000 chunks of one continuation each, alternating between two
// places 430 kB apart (once a 64 kB read at every jump, 5-8 s), is read to its last chunk: the
// attribute there naming an object its collection lacks is found and the file refused.
TEST(GISHdf5Walk, AHeaderContinuedBackAndForthIsReadToItsEnd) {
  TTempDir dir("gis-hdf5-continued");
  ExpectVerdicts(dir, {
                          {"naming the collection's object", lwgis::Hdf5AlternatingContinuations(36000, false), true},
                          {"naming an object the collection lacks", lwgis::Hdf5AlternatingContinuations(36000, true), false},
                      });
}

// Datatypes that build thousands of heap ID places before they turn out unreadable (a compound of
// two arrays of 8,192 sequences, more than an element of an attribute can hold) cost the walk what
// they took: read again and again through overlapping continuations, they spend its budget and the
// file is refused, where their cost once went uncounted and kept the import busy for a minute.
TEST(GISHdf5Walk, DatatypesThatFailLateSpendTheWalksBudget) {
  using lwgis::THdf5Bytes;
  THdf5Bytes array;  // version 3: its rank, one extent, a sequence of bytes
  array.U8(0x3A).U8(0).U8(0).U8(0).U32(8192 * 16).U8(1).U32(8192).Add(lwgis::Hdf5ByteSequenceType());
  THdf5Bytes compound;  // version 3: two members at 0 and 131,072, offsets in three bytes
  compound.U8(0x36).U8(2).U8(0).U8(0).U32(2 * 8192 * 16);
  compound.Raw("a", 2).U8(0).U8(0).U8(0).Add(array.Bytes);
  compound.Raw("b", 2).U8(0).U8(0).U8(2).Add(array.Bytes);
  const std::vector<uint8_t> message = lwgis::Hdf5Message(0x03, compound.Bytes);
  auto file = [&](int messages, int rereads) {
    THdf5Bytes chunkBytes;
    for (int i = 0; i < messages; ++i) chunkBytes.Add(message);
    const uint64_t root = 128, rootBytes = 16 + 24 * uint64_t(rereads + 1);
    const uint64_t chunk = (root + rootBytes + 7) / 8 * 8, nulls = 8 * uint64_t(rereads);
    std::vector<std::vector<uint8_t>> continuations;
    for (int k = 0; k <= rereads; ++k)
      continuations.push_back(lwgis::Hdf5Continuation(chunk + 8 * uint64_t(k), nulls - 8 * uint64_t(k) + chunkBytes.Bytes.size()));
    lwgis::TOldHdf5 f(chunk + nulls + chunkBytes.Bytes.size() + 8, root);
    f.Put(root, lwgis::Hdf5Header(continuations));
    f.Put(chunk + nulls, chunkBytes.Bytes);
    return f.Bytes;
  };
  TTempDir dir("gis-hdf5-late");
  ExpectVerdicts(dir, {
                          {"one such datatype", file(1, 0), true},
                          {"40 of them read through 20 continuations", file(40, 20), false},
                      });
}

namespace {

// A netCDF-4 file written by GDAL's netCDF driver: a 16-bit raster of the given cells and a
// variable of strings beside it, in one run or, given chunk, in chunks of that many strings; true
// when written.
bool WriteNetcdf4WithStrings(const std::string& path, int cols, int rows, const std::vector<int16_t>& cells,
                             const std::vector<std::string>& strings, int chunk) {
  GDALDriver* netcdf = GetGDALDriverManager()->GetDriverByName("netCDF");
  if (!netcdf) return false;
  const CPLStringList options(CSLSetNameValue(nullptr, "FORMAT", "NC4"));
  const std::unique_ptr<GDALDataset> file(netcdf->CreateMultiDimensional(path.c_str(), nullptr, options.List()));
  if (!file) return false;
  const std::shared_ptr<GDALGroup> root = file->GetRootGroup();
  const auto y = root->CreateDimension("y", "", "", uint64_t(rows)), x = root->CreateDimension("x", "", "", uint64_t(cols));
  const auto n = root->CreateDimension("n", "", "", strings.size());
  const auto heights = root->CreateMDArray("z", {y, x}, GDALExtendedDataType::Create(GDT_Int16));
  const CPLStringList chunked(chunk ? CSLSetNameValue(nullptr, "BLOCKSIZE", std::to_string(chunk).c_str()) : nullptr);
  const auto names = root->CreateMDArray("names", {n}, GDALExtendedDataType::CreateString(), chunked.List());
  if (!y || !x || !n || !heights || !names) return false;
  const GUInt64 origin[2] = {0, 0};
  const size_t extent[2] = {size_t(rows), size_t(cols)}, count[1] = {strings.size()};
  std::vector<const char*> texts;
  for (const std::string& s : strings) texts.push_back(s.c_str());
  return heights->Write(origin, extent, nullptr, nullptr, GDALExtendedDataType::Create(GDT_Int16), cells.data()) &&
         names->Write(origin, count, nullptr, nullptr, GDALExtendedDataType::CreateString(), texts.data());
}

}  // namespace

// A netCDF-4 raster whose cells spell a collection's mark, version and size followed by an object
// claiming 2^63 bytes, beside a variable of strings, whose values are heap IDs, kept in one run
// or in chunks: the walk follows those IDs to the collections holding the strings, so it reaches
// all the file names and the spelled collection is data; the raster imports with every cell as it
// was (it was refused, the strings' IDs left unread and the cells searched for marks). A string's
// ID claiming fewer bytes than its object holds is found and the file refused.
TEST(GISHdf5Walk, ANetcdf4RasterBesideStringsWhoseCellsSpellACollectionImports) {
  for (const int chunk : {0, 2}) {
    SCOPED_TRACE(chunk ? "strings in chunks" : "strings in one run");
    TTempDir dir("gis-hdf5-strings");
    constexpr int kCols = 64, kRows = 40;
    const std::vector<int16_t> cells = CellsSpellingACollection(kCols, kRows);
    const std::string nc = dir.File("strings.nc");
    ASSERT_TRUE(WriteNetcdf4WithStrings(nc, kCols, kRows, cells, {"alpha", "be", "gamma-ray"}, chunk));
    const std::vector<uint8_t> bytes = ReadFile(nc);
    ASSERT_NO_FATAL_FAILURE(ExpectCellsSpellACollection(bytes));
    EXPECT_TRUE(HeaderClaimsFit(nc));
    ExpectImportedWhole(nc, kCols, kRows, cells);
    // "alpha"'s ID: its length, 5, then the place of a collection.
    size_t id = 0;
    for (size_t i = 0; i + 12 <= bytes.size() && id == 0; ++i) {
      uint64_t place = 0;
      for (int b = 7; b >= 0; --b) place = place << 8 | bytes[i + 4 + size_t(b)];
      if (bytes[i] == 5 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0 && place + 5 <= bytes.size() &&
          std::equal(kSpelled, kSpelled + 4, bytes.begin() + std::ptrdiff_t(place)) && bytes[place + 4] == 1)
        id = i;
    }
    ASSERT_NE(id, 0u) << "no heap ID of the first string";
    ExpectRefusedWithAByteChanged(dir.File("shortened.nc"), bytes, id, 4);
  }
}

// A file of 270,000 groups, each a header its root group's symbol table names (some 300,000
// objects with the table's nodes), is walked whole and passes, where the walk once stopped at a
// quarter of a million objects and refused it without a word. A file whose tree names more places
// than its bytes could hold objects is refused, the message saying why.
TEST(GISHdf5Walk, AFileOfManyGroupsIsWalkedWholeAndAFileOfTooManyIsRefusedSayingWhy) {
  TTempDir dir("gis-hdf5-groups");
  const std::string groups = dir.File("groups.h5");
  WriteFile(groups, lwgis::Hdf5FileOfGroups(270000));
  std::string why;
  EXPECT_TRUE(HeaderClaimsFit(groups, &why)) << why;
  const std::string named = dir.File("named.h5");
  WriteFile(named, lwgis::Hdf5FileOfGroups(330000, true));
  EXPECT_FALSE(HeaderClaimsFit(named, &why));
  EXPECT_NE(why.find("its structure names more than 262144 objects"), std::string::npos) << why;
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  const std::vector<int16_t> before = doc.Heights;
  ImportRaster(doc.Table, named, 0, 0, nullptr, TRasterReader::InProcess);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + named + ": " + why + ".");
  EXPECT_EQ(doc.Heights, before);
}

namespace {

// How a variable of strings is compressed: deflated, shuffled first or not.
struct TStringFilters {
  std::string What;
  bool Shuffle;
};

// A netCDF-4 file as the HDF5 library writes it for an older netCDF writer (the one installed
// here refuses to compress strings, a newer reader still reads them): a 16-bit raster of the given
// cells and, beside it, a variable of strings in chunks of two, deflated (shuffled first, if
// asked); true when written.
bool WriteHdf5WithCompressedStrings(const std::string& path, int cols, int rows, const std::vector<int16_t>& cells,
                                    const std::vector<std::string>& strings, const TStringFilters& filters) {
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  if (file < 0) return false;
  const hsize_t extent[2] = {hsize_t(rows), hsize_t(cols)}, count = strings.size(), chunk = 2;
  const hid_t space = H5Screate_simple(2, extent, nullptr);
  const hid_t z = H5Dcreate2(file, "z", H5T_STD_I16LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  bool written = z >= 0 && H5Dwrite(z, H5T_NATIVE_SHORT, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()) >= 0;
  const hid_t text = H5Tcopy(H5T_C_S1), line = H5Screate_simple(1, &count, nullptr), made = H5Pcreate(H5P_DATASET_CREATE);
  written = written && H5Tset_size(text, H5T_VARIABLE) >= 0 && H5Pset_chunk(made, 1, &chunk) >= 0;
  if (filters.Shuffle) written = written && H5Pset_shuffle(made) >= 0;
  written = written && H5Pset_deflate(made, 6) >= 0;
  const hid_t names = H5Dcreate2(file, "names", text, line, H5P_DEFAULT, made, H5P_DEFAULT);
  std::vector<const char*> texts;
  for (const std::string& s : strings) texts.push_back(s.c_str());
  written = written && names >= 0 && H5Dwrite(names, text, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()) >= 0;
  if (names >= 0) H5Dclose(names);
  if (z >= 0) H5Dclose(z);
  H5Pclose(made);
  H5Sclose(line);
  H5Sclose(space);
  H5Tclose(text);
  return H5Fclose(file) >= 0 && written;
}

}  // namespace

// A netCDF-4 raster whose cells spell a collection's mark, version and size followed by an object
// claiming 2^63 bytes, beside a variable of strings kept compressed: the walk undoes each chunk's
// filters and follows the IDs inside to the collections holding the strings, so it reaches all the
// file names, the spelled collection is data and the raster imports with every cell as it was (it
// was refused, the compressed chunks left unread and the cells searched for marks). A string's
// object given an index its ID does not name is found, the ID read from inside the compressed
// chunk, and the file refused.
TEST(GISHdf5Walk, ANetcdf4RasterBesideCompressedStringsWhoseCellsSpellACollectionImports) {
  const std::vector<TStringFilters> pipelines = {
      {"deflated", false}, {"shuffled and deflated", true}};
  for (const TStringFilters& filters : pipelines) {
    SCOPED_TRACE(filters.What);
    TTempDir dir("gis-hdf5-compressed");
    constexpr int kCols = 64, kRows = 40;
    const std::vector<int16_t> cells = CellsSpellingACollection(kCols, kRows);
    const std::string nc = dir.File("compressed.nc");
    ASSERT_TRUE(WriteHdf5WithCompressedStrings(nc, kCols, kRows, cells, {"alpha", "be", "gamma-ray"}, filters));
    const std::vector<uint8_t> bytes = ReadFile(nc);
    ASSERT_NO_FATAL_FAILURE(ExpectCellsSpellACollection(bytes));
    std::string why;
    EXPECT_TRUE(HeaderClaimsFit(nc, &why)) << why;
    ExpectImportedWhole(nc, kCols, kRows, cells);
    // "alpha"'s object in its collection: an index, a reference count, four reserved bytes, its
    // size (5), then its bytes.
    const char alpha[] = "alpha";
    auto object = std::search(bytes.begin(), bytes.end(), alpha, alpha + 5);
    ASSERT_NE(object, bytes.end());
    ASSERT_GE(object - bytes.begin(), 16);
    ASSERT_EQ(object[-8], 5) << "no heap object of the first string";
    ExpectRefusedWithAByteChanged(dir.File("renumbered.nc"), bytes, size_t(object - bytes.begin()) - 16, 77);
  }
}

// GDAL goes through every group as it opens a file, in a time growing with the square of their
// number (minutes for 200,000) without a sign of life: a file of more groups than that (the root's
// and its 200,000 members', each keeping a symbol table) is refused at once, saying why, where a
// file of 300,000 groups was refused after a minute without a word. A file of no more passes.
TEST(GISHdf5Walk, AFileOfMoreGroupsThanGDALOpensInMinutesIsRefusedAtOnceSayingWhy) {
  TTempDir dir("gis-hdf5-tables");
  const std::string most = dir.File("most.h5");
  WriteFile(most, lwgis::Hdf5FileOfGroups(199999, false, true));
  std::string why;
  EXPECT_TRUE(HeaderClaimsFit(most, &why)) << why;
  const std::string more = dir.File("more.h5");
  WriteFile(more, lwgis::Hdf5FileOfGroups(200000, false, true));
  EXPECT_FALSE(HeaderClaimsFit(more, &why));
  EXPECT_NE(why.find("it holds more than 200000 groups"), std::string::npos) << why;
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  const std::vector<int16_t> before = doc.Heights;
  ImportRaster(doc.Table, more, 0, 0, nullptr, TRasterReader::InProcess);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + more + ": " + why + ".");
  EXPECT_EQ(doc.Heights, before);
}

// A reader silent past its limit as GDAL opens a file (30,000 groups written by the HDF5 library,
// which GDAL's netCDF driver takes seconds to open, against a limit of a second), or ended as it
// spends its processor time there, is refused saying so, the map unchanged: it was refused without
// a reason.
TEST(GISHdf5Walk, AReaderSilentWhileGDALOpensTheFileIsRefusedSayingSo) {
  TTempDir dir("gis-hdf5-silent");
  const std::string nc = dir.File("groups.nc");
  {
    const hid_t file = H5Fcreate(nc.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    for (int g = 0; g < 30000; ++g) {
      const hid_t group = H5Gcreate2(file, ("g" + std::to_string(g)).c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      ASSERT_GE(group, 0);
      H5Gclose(group);
    }
    ASSERT_GE(H5Fclose(file), 0);
  }
  std::string why;
  ASSERT_TRUE(HeaderClaimsFit(nc, &why)) << why;
  TReaderLimits impatient, frugal;
  impatient.IdleSeconds = 1;
  frugal.CpuSeconds = 1;
  const std::vector<std::pair<TReaderLimits, std::string>> cases = {
      {impatient, "the reader gave no sign of life for 1 s"}, {frugal, "the reader spent its 1 s of processor time"}};
  for (const auto& [limits, ended] : cases) {
    SCOPED_TRACE(ended);
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    const std::vector<int16_t> before = doc.Heights;
    ImportRaster(doc.Table, nc, 0, 0, nullptr, TRasterReader::Process, limits);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    // On a busy machine the reader's own check of the file's 30,000 groups may pass the limit first:
    // the message names that stage then, as truly.
    const std::string said = dialogs.Messages[0].Text, start = "The file could not be read: " + nc + ": " + ended;
    EXPECT_TRUE(said == start + " while GDAL opened the file." ||
                said == start + " while the file's structure was checked.")
        << said;
    EXPECT_EQ(doc.Heights, before);
  }
}

// Deflated string variables of empty strings undo to thousands of times their bytes, chunk by chunk
// of shrinking sizes, read before the raster: undoing them once spent the whole walk's budget on a
// file of 64 kB, and the valid file was refused without a reason. Undoing spends half the budget at
// most; what it cannot pay for is left to the search by mark, and the file passes.
TEST(GISHdf5Walk, StringsThatUndoToManyTimesTheirBytesLeaveTheWalkEnoughToFinish) {
  TTempDir dir("gis-hdf5-undoing");
  const std::string path = dir.File("undoing.nc");
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  const hid_t text = H5Tcopy(H5T_C_S1);
  H5Tset_size(text, H5T_VARIABLE);
  const std::vector<std::pair<hsize_t, hsize_t>> variables = {{2000000, 65536}, {65536, 1024}, {1024, 16}, {64, 1}};
  for (size_t v = 0; v < variables.size(); ++v) {
    const auto [count, chunk] = variables[v];
    const hid_t space = H5Screate_simple(1, &count, nullptr), properties = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(properties, 1, &chunk);
    H5Pset_deflate(properties, 9);
    const std::string name = "a" + std::to_string(v + 1);
    const hid_t set = H5Dcreate2(file, name.c_str(), text, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    const std::vector<const char*> empty(size_t(count), nullptr);
    EXPECT_GE(H5Dwrite(set, text, H5S_ALL, H5S_ALL, H5P_DEFAULT, empty.data()), 0);
    H5Dclose(set);
    H5Pclose(properties);
    H5Sclose(space);
  }
  const hsize_t extent[2] = {64, 64};
  std::vector<int16_t> cells(64 * 64);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(100 + i % 64 + 3 * (i / 64));
  const hid_t space = H5Screate_simple(2, extent, nullptr);
  const hid_t raster = H5Dcreate2(file, "z", H5T_STD_I16LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  EXPECT_GE(H5Dwrite(raster, H5T_NATIVE_SHORT, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
  H5Dclose(raster);
  H5Sclose(space);
  H5Tclose(text);
  H5Fclose(file);
  std::string why;
  EXPECT_TRUE(HeaderClaimsFit(path, &why)) << why;
}
