// What the GIS import spends on a file it refuses: the wall time of each import (the benchmark's
// own time), the processor time of the editor and its reader together (cpu_ms, the most of any
// import), how far the process's peak memory grew over all of them (peak_rss_growth_MB) and how
// far the reader process, the copy of this process that GDAL reads the file in, grew beyond what
// it was born with (reader_growth_MB, the largest of any reader so far). Every file is under 1 MB;
// the target for each is at most 1 s and 100 MB more than an import that reads nothing
// (BM_ImportReadingNothing, a 1 x 1 grid).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/Dialogs.h"
#include "plugins/mapwell/FileWalker.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins-formats/GISClaimFixtures.h"
#include "tests/plugins-formats/GISHdf5Fixtures.h"
#include "tests/plugins-formats/GISPictureFixtures.h"
#include "tests/plugins-formats/GISSweepFixtures.h"

namespace {

namespace fs = std::filesystem;

// A 64 x 64 map that takes any size asked, so nothing but the importer's own checks stands
// between a file's claims and the memory they would cost.
struct TBenchHost {
  TPluginHostTable Table{};
  TBenchHost() {
    Table.GetHeightMapWidth = [] { return int32_t(64); };
    Table.GetHeightMapHeight = [] { return int32_t(64); };
    Table.SetHeightScale = [](float) {};
    Table.SetTileSize = [](float) {};
    Table.SetHeight = [](int32_t, int32_t, int32_t) {};
    Table.ResizeHeightMap = [](int32_t, int32_t, int32_t) { return int32_t(1); };
  }
};

// The files' folder, removed when the program ends.
struct TFolder {
  fs::path Path = fs::temp_directory_path() / ("lw-gis-bench-" + std::to_string(getpid()));
  TFolder() { fs::create_directories(Path); }
  ~TFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

const fs::path& Folder() {
  static const TFolder folder;
  return folder.Path;
}

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = (Folder() / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

long PeakRssKb(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

// The memory this process holds now, in kB: a reader process is born holding as much.
long CurrentRssKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The processor time this process and its ended children have spent, in milliseconds.
double CpuMs() {
  double ms = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    ms += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  return ms;
}

// What the import that reads nothing cost (BM_ImportReadingNothing, run first), and the costliest
// refusal so far, which BM_LongestRefusal shows against it.
struct TCosts {
  double NothingCpuMs = -1, NothingReaderMB = -1;
  double LongestCpuMs = -1, LongestReaderMB = -1;
  std::string Longest, Largest;
};
TCosts& Costs() {
  static TCosts costs;
  return costs;
}

// Imports the file each iteration: refused says whether it must be refused (one error message) or
// imported (no error message); either way the peak memory's growth is counted, and the processor time of
// an import, the editor's and its reader's together (cpu_ms, the most of any iteration).
void TimedImport(benchmark::State& state, const std::string& file, bool refused) {
  TScopedScriptedDialogs dialogs;
  TBenchHost host;
  const long before = PeakRssKb(), childrenBefore = PeakRssKb(RUSAGE_CHILDREN);
  long readerGrowth = 0;
  double cpu = 0;
  for (auto _ : state) {
    const long born = CurrentRssKb();
    dialogs.Messages.clear();
    const double start = CpuMs();
    ImportRaster(host.Table, file, 0, 0);
    cpu = std::max(cpu, CpuMs() - start);
    if (refused && (dialogs.Messages.size() != 1 || dialogs.Messages[0].Type != TMsgDlgType::Error)) {
      state.SkipWithError("the file was not refused");
      break;
    }
    // An accepted file may be told about (its heights moved into the map's range), never refused.
    if (!refused && std::any_of(dialogs.Messages.begin(), dialogs.Messages.end(),
                                [](const auto& m) { return m.Type == TMsgDlgType::Error; })) {
      state.SkipWithError(dialogs.Messages[0].Text.c_str());
      break;
    }
    readerGrowth = std::max(readerGrowth, PeakRssKb(RUSAGE_CHILDREN) - born);
  }
  const double readerMB = double(std::max(readerGrowth, 0L)) / 1024.0;
  state.counters["cpu_ms"] = cpu;
  state.counters["peak_rss_growth_MB"] = double(PeakRssKb() - before) / 1024.0;
  state.counters["reader_growth_MB"] = readerMB;
  state.counters["file_bytes"] = double(fs::file_size(file));
  TCosts& costs = Costs();
  // The children's peak is the largest any reader so far reached: only a reader that rose above
  // it shows its own growth.
  const bool ownPeak = PeakRssKb(RUSAGE_CHILDREN) > childrenBefore;
  if (refused && fs::file_size(file) < (1u << 20)) {
    if (cpu > costs.LongestCpuMs) costs.LongestCpuMs = cpu, costs.Longest = fs::path(file).filename().string();
    if (ownPeak && readerMB > costs.LongestReaderMB)
      costs.LongestReaderMB = readerMB, costs.Largest = fs::path(file).filename().string();
  }
}

void Refusal(benchmark::State& state, const std::string& file) { TimedImport(state, file, true); }

// What importing an accepted file costs, for files whose cost GDAL's drivers might make out of
// proportion to their bytes.
void Import(benchmark::State& state, const std::string& file) { TimedImport(state, file, false); }

// A USGS DEM of 1036 bytes claiming 21 x 100,000,002 Float32 samples in a single block.
void BM_RefusedDemClaimingBillions(benchmark::State& state) {
  Refusal(state, Write("claims.dem", lwgis::ClaimingDem()));
}
// A BT header of 256 bytes claiming 6 columns of 1,291,855,104 Int16 samples, a column a block.
void BM_RefusedBtClaimingBillions(benchmark::State& state) {
  Refusal(state, Write("claims.bt", lwgis::ClaimingBt()));
}
// A vertical datum grid header of 40 bytes claiming 303,174,162 x 303,174,162 Float32 samples, a
// row a block, whose row buffer GDAL reserves as it opens the file.
void BM_RefusedGtxClaimingBillions(benchmark::State& state) {
  Refusal(state, Write("claims.gtx", lwgis::ClaimingGtx()));
}
// An ASCII grid whose .aux.xml gives an offset of infinity: refused once its rows are read.
void BM_RefusedInfiniteOffset(benchmark::State& state) {
  const std::string grid = Write("grid.asc", Text("ncols 9\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3 4 5 6 7 8 9\n"));
  Write("grid.asc.aux.xml", Text("<PAMDataset><PAMRasterBand band=\"1\"><Offset>inf</Offset></PAMRasterBand></PAMDataset>"));
  Refusal(state, grid);
}
// A picture whose world file gives pixels of 1e38.
void BM_RefusedWorldFilePixelSize(benchmark::State& state) {
  const std::string picture = Write("picture.pgm", Text(std::string("P5\n4 1\n255\n") + "\x01\x02\x03\x04"));
  Write("picture.wld", Text("1e38\n0\n0\n-1e38\n0\n0\n"));
  Refusal(state, picture);
}

// netCDF headers of 364 bytes claiming an attribute of 100 million characters, and 50 million
// dimensions, which netCDF's library reads as zeros past the file's end.
void BM_RefusedNetcdfClaimingALongAttribute(benchmark::State& state) {
  lwgis::TNetcdfDem dem;
  dem.AttributeValues = 100000000;
  Refusal(state, Write("attribute.nc", dem.Bytes()));
}
void BM_RefusedNetcdfClaimingDimensions(benchmark::State& state) {
  lwgis::TNetcdfDem dem;
  dem.Dimensions = 50000000;
  Refusal(state, Write("dimensions.nc", dem.Bytes()));
}
// A vertical datum grid header of 40 bytes claiming 3 rows of 117,440,767 Float32 samples, a
// 470 MB row that GDAL reserves as it opens the file.
void BM_RefusedGtxClaimingALongRow(benchmark::State& state) {
  Refusal(state, Write("row.gtx", lwgis::ClaimingGtx(3, 117440767)));
}
// An HF2 header of 28 bytes claiming eleven million tiles, which GDAL's driver walks as it opens.
void BM_RefusedHf2ClaimingTiles(benchmark::State& state) {
  Refusal(state, Write("claims.hf2", lwgis::ClaimingHf2()));
}
// A 4 x 3 ENVI raster whose header names a projection the projection database lacks, whose best
// match GDAL's ENVI driver would search the database for.
void BM_EnviNamingAnUnknownProjection(benchmark::State& state) {
  const std::string header = lwgis::EnviHeaderNamingAnUnknownProjection();
  Write("envi.hdr", Text(header));
  Import(state, Write("envi.img", std::vector<uint8_t>(24, 1)));
}

// A 128 kB GeoTIFF cut short: 16000 x 16000 Int16 claimed in one-row strips, all past its end.
void BM_RefusedCutShortGeoTiff(benchmark::State& state) {
  Refusal(state, Write("cut-short.tif", lwgis::CutShortGeoTiff()));
}
// A gzip-compressed HF2 (.hfz) whose header claims eleven million tiles.
void BM_RefusedGzipHf2ClaimingTiles(benchmark::State& state) {
  const std::string plain = Write("for-gzip.hf2", lwgis::ClaimingHf2());
  const std::string packed = (Folder() / "claims.hfz").string();
  if (std::system(("gzip -9 -c '" + plain + "' > '" + packed + "'").c_str()) != 0) state.SkipWithError("no gzip");
  Refusal(state, packed);
}
// The 50 bytes that crashed GDAL's NDF driver when a file named .nc was probed by every driver.
void BM_RefusedDamagedNc(benchmark::State& state) {
  Refusal(state, Write("r.nc", lwgis::DamagedNdfBytes()));
}
// Files that read well and fail before their end, each refused before a row is kept.
// A classic netCDF DEM of 120 x 60 Int16 heights (14,837 bytes whole) cut to a half and to three
// quarters, whose missing rows netCDF's library would make up as fill values.
void BM_RefusedNetcdfCutShort(benchmark::State& state) {
  lwgis::TNetcdfDem dem;
  dem.Cols = 120;
  dem.Rows = 60;
  std::vector<uint8_t> bytes = dem.Bytes();
  bytes.resize(bytes.size() * size_t(state.range(0)) / 4);
  Refusal(state, Write("cut-" + std::to_string(state.range(0)) + ".nc", bytes));
}
// The 16000 x 16000 DEFLATE GeoTIFF in strips of 16 rows (about 600 kB whole), cut to 60%.
lwgis::TStripTiff BigDeflateTiff() { return lwgis::TStripTiff::Deflated(16000, 16); }
void BM_RefusedCutShortDeflateGeoTiff(benchmark::State& state) {
  std::vector<uint8_t> bytes = BigDeflateTiff().Bytes();
  bytes.resize(bytes.size() * 6 / 10);
  Refusal(state, Write("cut-short-deflate.tif", bytes));
}
// The same file whole but for its last strip, whose bytes are damaged: it reads well to its end.
void BM_RefusedGeoTiffDamagedLastStrip(benchmark::State& state) {
  Refusal(state, Write("damaged-last-strip.tif", BigDeflateTiff().DamagedLastStrip()));
}
// The same file whole but for a strip three quarters down: its rows before it read well.
void BM_RefusedGeoTiffDamagedAtThreeQuarters(benchmark::State& state) {
  Refusal(state, Write("damaged-strip.tif", BigDeflateTiff().DamagedStrip(16000 / 16 * 3 / 4)));
}
// A good compressed GeoTIFF whose rows (256 MB as the editor keeps them) are read once before
// they are sent: what proving a large file costs.
void BM_ImportLargeDeflateGeoTiff(benchmark::State& state) {
  Import(state, Write("large.tif", lwgis::TStripTiff::Deflated(8192, 16).Bytes()));
}
// A 160 kB GeoTIFF of 16000 x 16000 Int16 in one-row strips, every strip at the first's 32,000
// bytes: each row reads well, a gigabyte of heights from 32 kB.
void BM_RefusedGeoTiffStripsSharingAnOffset(benchmark::State& state) {
  lwgis::TStripTiff t;
  t.Side = 16000;
  t.SharedOffset = true;
  Refusal(state, Write("shared-strips.tif", t.Bytes()));
}
// A compressed HF2 (.hfz) of 4096 x 4096 samples in tiles of 64 whose last tile is short.
void BM_RefusedHfzDamagedLastTile(benchmark::State& state) {
  Refusal(state, Write("damaged-last-tile.hfz", lwgis::Hfz(4096, 4096, 64, 20)));
}

// 60 bytes named .gtx that begin as a classic netCDF header: GDAL's vertical datum grid driver,
// which knows its files by name, takes them for a grid of 1,128,547,845 rows of 444 samples.
void BM_RefusedGtxBeginningAsNetcdf(benchmark::State& state) {
  std::vector<uint8_t> bytes = {'C', 'D', 'F', 1, 0, 0, 0x2c, 0};
  bytes.resize(32, 0);
  for (uint8_t b : {0x43, 0x44, 0x46, 0x05, 0x00, 0x00, 0x01, 0xbc}) bytes.push_back(b);
  bytes.resize(60, 0);
  Refusal(state, Write("netcdf-like.gtx", bytes));
}

// The three compressed files under 1 MB that once took seconds to refuse, each damaged late, after
// every block before the damage had been decompressed: a DEFLATE GeoTIFF of 16000 one-row strips
// (976 kB) damaged at row 15998, a 4000 x 4000 one (144 kB) damaged at row 3998, and a 16-bit PNG
// written by GDAL cut at 90 %.
void BM_RefusedDeflateGeoTiffDamagedAtRow15998(benchmark::State& state) {
  Refusal(state, Write("damaged-15998.tif", lwgis::TStripTiff::Deflated(16000, 1).DamagedStrip(15998)));
}
void BM_RefusedDeflateGeoTiff4000DamagedAtRow3998(benchmark::State& state) {
  Refusal(state, Write("damaged-3998.tif", lwgis::TStripTiff::Deflated(4000, 1).DamagedStrip(3998)));
}
// A 16-bit grey PNG of side x side pixels written by GDAL's driver: a slope with a little noise,
// which its filters take most of; empty when GDAL fails.
std::vector<uint8_t> GdalPng16(int side) {
  GDALAllRegister();
  lwgis::TDataset picture(lwgis::Driver("MEM")->Create("", side, side, 1, GDT_UInt16, nullptr));
  std::vector<uint16_t> values(size_t(side) * size_t(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) values[size_t(y) * size_t(side) + size_t(x)] = uint16_t(x * 37 + y * 11 + ((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) >> 7) % 13);
  if (picture->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, side, side, values.data(), side, side, GDT_UInt16, 0, 0) !=
      CE_None)
    return {};
  const std::string whole = (Folder() / ("whole16-" + std::to_string(side) + ".png")).string();
  lwgis::TDataset(lwgis::Driver("PNG")->CreateCopy(whole.c_str(), picture.get(), FALSE, nullptr, nullptr, nullptr));
  std::ifstream in(whole, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_RefusedPng16CutAt90Percent(benchmark::State& state) {
  std::vector<uint8_t> bytes = GdalPng16(1000);
  if (bytes.empty()) state.SkipWithError("no picture");
  bytes.resize(bytes.size() * 9 / 10);
  Refusal(state, Write("cut-at-90.png", bytes));
}

// A whole 4000 x 4000 16-bit PNG (32 MB of pixels) imported: what its walk, GDAL's reading and
// the import's own passes cost a good picture.
void BM_ImportLargePng16(benchmark::State& state) {
  const std::vector<uint8_t> bytes = GdalPng16(4000);
  if (bytes.empty()) state.SkipWithError("no picture");
  Import(state, Write("large16.png", bytes));
}

// A 16000 x 16000 16-bit PNG of a few hundred kilobytes (512 MB of pixels) cut at 99 %: refused
// from its chunks, before libpng inflates the pixels it still holds.
void BM_RefusedPng16000CutAt99Percent(benchmark::State& state) {
  std::vector<uint8_t> bytes = lwgis::SmoothPng16(16000);
  bytes.resize(bytes.size() * 99 / 100);
  Refusal(state, Write("cut-at-99.png", bytes));
}

// Every file of the truncation sweep that the import refuses (each offered driver's raster cut and
// damaged), each imported once; then the one whose refusal took the most processor time is timed,
// with its name. refused_files counts them, reader_growth_MB is the most any reader grew.
struct TSweepRefusals {
  std::string Longest;
  double LongestMs = -1, Files = 0;
  long ReaderGrowthKb = 0;
};

const TSweepRefusals& SweepRefusals() {
  static const TSweepRefusals found = [] {
    GDALAllRegister();
    TScopedScriptedDialogs dialogs;
    TBenchHost host;
    TSweepRefusals r;
    for (const std::string& driver : lwgis::SweptDrivers()) {
      const fs::path folder = Folder() / ("sweep-" + driver);
      fs::create_directories(folder);
      const std::string path = lwgis::WriteSweepRaster(driver, folder.string());
      if (path.empty()) continue;
      const std::string data = lwgis::DataFile(path);
      std::vector<uint8_t> bytes;
      {
        std::ifstream in(data, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      int n = 0;
      for (const lwgis::TDamage& d : lwgis::SweepDamages(bytes)) {
        // Each damaged file kept under a folder of its own, beside its side-cars.
        const fs::path damaged = Folder() / ("sweep-" + driver + "-damaged-" + std::to_string(n++));
        fs::copy(folder, damaged, fs::copy_options::recursive);
        const fs::path target = damaged / fs::path(data).filename();
        std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(d.Bytes.data()), std::streamsize(d.Bytes.size()));
        const std::string opened = (damaged / fs::path(path).filename()).string();
        dialogs.Messages.clear();
        const long born = CurrentRssKb();
        const double start = CpuMs();
        ImportRaster(host.Table, opened, 0, 0);
        const double ms = CpuMs() - start;
        if (dialogs.Messages.empty() || dialogs.Messages[0].Type != TMsgDlgType::Error) continue;
        ++r.Files;
        r.ReaderGrowthKb = std::max(r.ReaderGrowthKb, PeakRssKb(RUSAGE_CHILDREN) - born);
        if (ms > r.LongestMs) r.LongestMs = ms, r.Longest = opened;
      }
    }
    return r;
  }();
  return found;
}

void BM_LongestSweepRefusal(benchmark::State& state) {
  const TSweepRefusals& r = SweepRefusals();
  if (r.Longest.empty()) {
    state.SkipWithError("nothing refused");
    return;
  }
  state.SetLabel(r.Longest.substr(Folder().string().size() + 1));
  Refusal(state, r.Longest);
  state.counters["first_cpu_ms"] = r.LongestMs;
  state.counters["refused_files"] = r.Files;
  state.counters["sweep_reader_growth_MB"] = double(std::max(r.ReaderGrowthKb, 0L)) / 1024.0;
}

// The reference: an import of a 1 x 1 grid, which reads next to nothing.
void BM_ImportReadingNothing(benchmark::State& state) {
  Import(state, Write("one.asc", Text("ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n7\n")));
  Costs().NothingCpuMs = state.counters["cpu_ms"];
  Costs().NothingReaderMB = state.counters["reader_growth_MB"];
}

// The costliest refusal of a file under 1 MB among every case before it (its name the label), in
// processor time and in the reader's growth, each over what the import reading nothing cost: the
// bound is 1,000 ms and 100 MB. A reader's growth is seen only when it rises above every reader's
// before it (reader_growth_MB of a later case may show an earlier, larger one's): run a case on
// its own (--benchmark_filter) for its reader's own figure.
void BM_LongestRefusal(benchmark::State& state) {
  const TCosts& c = Costs();
  for (auto _ : state) benchmark::DoNotOptimize(c.LongestCpuMs);
  if (c.NothingCpuMs < 0 || c.LongestCpuMs < 0) {
    state.SkipWithError("run with the reference and the refusals");
    return;
  }
  state.SetLabel(c.Longest + ", most memory: " + (c.Largest.empty() ? "none" : c.Largest));
  state.counters["cpu_ms"] = c.LongestCpuMs;
  state.counters["cpu_over_nothing_ms"] = c.LongestCpuMs - c.NothingCpuMs;
  state.counters["reader_MB"] = std::max(c.LongestReaderMB, 0.0);
  state.counters["reader_over_nothing_MB"] = std::max(c.LongestReaderMB, 0.0) - c.NothingReaderMB;
}

// Compressed pictures under 1 MB whose libraries found them cut only at their end, after decoding
// every row before it. A 16384 x 16384 16-bit PNG whose chunks are whole (IDAT run, IEND, every
// CRC) but whose stream is finished after 80 % of its rows' bytes, as written and interlaced.
void BM_RefusedPng16384ShortStream(benchmark::State& state) {
  const bool interlaced = state.range(0) != 0;
  const uint32_t side = 16384;
  const std::vector<uint8_t> stream = lwgis::Png16Stream(side, interlaced, lwgis::Png16StreamBytes(side, interlaced) * 8 / 10);
  Refusal(state, Write(interlaced ? "short-interlaced.png" : "short.png", lwgis::Png16(side, interlaced, stream)));
}
// The same picture's stream whole, every CRC right but the stream's own checksum (Adler-32): its
// walk finds it at the stream's end, before libpng decodes a row.
void BM_RefusedPng16384WrongChecksum(benchmark::State& state) {
  const bool interlaced = state.range(0) != 0;
  const std::vector<uint8_t> stream = lwgis::WithWrongChecksum(lwgis::Png16Stream(16384, interlaced));
  Refusal(state, Write(interlaced ? "wrong-checksum-interlaced.png" : "wrong-checksum.png", lwgis::Png16(16384, interlaced, stream)));
}
// The costliest PNG under 1 MB to prove whole: a flat 16-bit grey picture, all of its stream one
// run of zeros deflate packs a thousand to a byte, every CRC right but the stream's own checksum,
// so the walk inflates about a gigabyte before it finds the fault: 0, a 22580 x 22580 picture;
// 1, the same interlaced; 2, 510 pixels wide and a million rows high (the most rows libpng takes,
// each row's own work the most it can be). Its reference, inflate_ms, is zlib's inflate alone of the same
// stream, without its checksum, in this process: the least any reader can spend to find the
// fault; ratio is the import's processor time over it.
void BM_RefusedFlatPngUnder1MBWrongChecksum(benchmark::State& state) {
  const int kind = int(state.range(0));
  const uint32_t width = kind == 2 ? 510 : 22580, height = kind == 2 ? 1000000 : 22580;
  const bool interlaced = kind == 1;
  const uint64_t rowBytes = kind == 2 ? uint64_t(height) * (1 + 2 * width) : lwgis::Png16StreamBytes(width, interlaced);
  const std::vector<uint8_t> stream = lwgis::WithWrongChecksum(lwgis::ZeroStream(rowBytes));
  const std::vector<uint8_t> png = lwgis::Png16(width, height, 0, interlaced, stream);
  if (png.size() >= 1000000) state.SkipWithError("the picture is not under 1 MB");
  double inflateMs = 1e300;
  for (int round = 0; round < 3; ++round) {
    z_stream z{};
    inflateInit(&z);
    inflateValidate(&z, 0);
    std::vector<uint8_t> out(256 * 1024);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    const double start = CpuMs();
    int status = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      status = inflate(&z, Z_NO_FLUSH);
    } while (status == Z_OK);
    inflateMs = std::min(inflateMs, CpuMs() - start);
    inflateEnd(&z);
    if (status != Z_STREAM_END || z.total_out != rowBytes) state.SkipWithError("inflate did not make the rows");
  }
  Refusal(state, Write("flat-" + std::to_string(kind) + ".png", png));
  state.counters["inflate_ms"] = inflateMs;
  state.counters["ratio"] = state.counters["cpu_ms"] / inflateMs;
}
// A progressive JPEG of 14000 x 14000 (a gentle slope) written by GDAL, cut at 70 %.
void BM_RefusedProgressiveJpegCut(benchmark::State& state) {
  const std::string whole = (Folder() / "progressive.jpg").string();
  const auto slope = [](int x, int y) { return uint8_t((x + y) / 64); };
  if (!lwgis::WriteBytePicture("JPEG", whole, 14000, 14000, slope, {"PROGRESSIVE=ON"})) state.SkipWithError("no JPEG");
  std::vector<uint8_t> bytes = lwgis::ReadBytes(whole);
  bytes.resize(bytes.size() * 7 / 10);
  Refusal(state, Write("cut-progressive.jpg", bytes));
}
// A GIF of 10000 x 10000 (bands of 64 rows) written by GDAL, cut at 60 %.
void BM_RefusedGifCut(benchmark::State& state) {
  const std::string whole = (Folder() / "whole.gif").string();
  const auto bands = [](int, int y) { return uint8_t(y / 64); };
  if (!lwgis::WriteBytePicture("GIF", whole, 10000, 10000, bands)) state.SkipWithError("no GIF");
  std::vector<uint8_t> bytes = lwgis::ReadBytes(whole);
  bytes.resize(bytes.size() * 6 / 10);
  Refusal(state, Write("cut.gif", bytes));
}

// The same GIF whole but for a bit of its image data flipped at 97 %: its codes read well to
// there, and past it name strings the GIF library cannot trace.
void BM_RefusedGifDamagedAt97Percent(benchmark::State& state) {
  const std::string whole = (Folder() / "whole.gif").string();
  const auto bands = [](int, int y) { return uint8_t(y / 64); };
  if (!lwgis::WriteBytePicture("GIF", whole, 10000, 10000, bands)) state.SkipWithError("no GIF");
  std::vector<uint8_t> bytes = lwgis::ReadBytes(whole);
  bytes[bytes.size() * 97 / 100] ^= 0x01;
  Refusal(state, Write("damaged-at-97.gif", bytes));
}

// Flat GIFs of 9000 x 9000 whose codes stop a million pixels short, each a case the walk once let
// through to GDAL, which decodes the image before it finds the fault: 0, the first of four images
// (the rest BIGGIF never reads); 1, one image whose third code names an entry beyond the table's
// next, its strings then traced through a full table; 2, one image of minimum code size 1.
void BM_RefusedGifShortOfItsLastPixel(benchmark::State& state) {
  constexpr uint16_t kSide = 9000;
  constexpr uint64_t kPixels = uint64_t(kSide) * kSide, kMissing = 1000000;
  const int kind = int(state.range(0));
  std::vector<std::vector<uint32_t>> images;
  images.push_back(lwgis::FlatGifCodes(kind == 2 ? 1 : 8, kPixels, kind == 1, kMissing));
  if (kind == 0) images.resize(4, lwgis::FlatGifCodes(8, kPixels));
  Refusal(state, Write("short-" + std::to_string(kind) + ".gif", lwgis::Gif(kSide, kSide, kind == 2 ? 1 : 8, images)));
}

// A GIF of 483 kB: a 2000 x 2000 screen and its flat image, then three flat images of 20000 x
// 20000 beyond it, which GDAL's GIF driver would decode at open, a byte a pixel, beyond the
// reader's memory; the import gives it to BIGGIF, which reads the first image alone.
void BM_ImportGifImagesBeyondTheReadersMemory(benchmark::State& state) {
  std::vector<std::vector<uint32_t>> images(3, lwgis::FlatGifCodes(8, uint64_t(20000) * 20000));
  std::vector<uint8_t> gif = lwgis::Gif(2000, 2000, 8, images, 20000);
  const std::vector<uint8_t> screen = lwgis::Gif(2000, 2000, 8, {lwgis::FlatGifCodes(8, uint64_t(2000) * 2000)});
  // The screen's own image first: its file up to the trailer, then the large images' blocks.
  const size_t head = 13 + 3 * 256;
  std::vector<uint8_t> file(screen.begin(), screen.end() - 1);
  file.insert(file.end(), gif.begin() + std::ptrdiff_t(head), gif.end());
  Import(state, Write("beyond-memory.gif", file));
}

// A GIF of 419 kB: ten flat images of 10000 x 10000, which GDAL's GIF driver decoded at open, its
// reader growing by a gigabyte; reader_growth_MB shows the reader holding what one image takes.
void BM_ImportGifOfTenLargeImages(benchmark::State& state) {
  std::vector<std::vector<uint32_t>> images(10, lwgis::FlatGifCodes(8, uint64_t(10000) * 10000));
  Import(state, Write("ten-images.gif", lwgis::Gif(100, 100, 8, images, 10000)));
}

// An HDF5 file of 256 MB behind a version 0 superblock: 0, global heap marks ("GCOL") one after
// another, none a collection; 1, "GCO" over and over, the library search's slowest text; 2, marks
// of version 1 one after another, each the start of a collection's header whose size is no
// collection's. The look at the
// header searches the whole file for collections; peak_rss_growth_MB shows what that search holds,
// and ratio its time against a bare search of the file for the mark.
void BM_Hdf5HeapMarksSearched(benchmark::State& state) {
  constexpr uint64_t kBytes = uint64_t(256) << 20;
  const std::string file = (Folder() / ("marks-" + std::to_string(state.range(0)) + ".h5")).string();
  {
    std::vector<uint8_t> superblock = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0, 0, 8, 8, 0, 4, 0, 16, 0, 0, 0, 0, 0};
    auto address = [&](uint64_t a) {
      for (int i = 0; i < 8; ++i) superblock.push_back(uint8_t(a >> (8 * i)));
    };
    address(0), address(UINT64_MAX), address(kBytes), address(UINT64_MAX), address(0), address(96);
    superblock.resize(128);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(superblock.data()), std::streamsize(superblock.size()));
    const std::string unit = state.range(0) == 0 ? "GCOL" : state.range(0) == 1 ? "GCO" : std::string("GCOL\x01", 5);
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    for (uint64_t written = superblock.size(); written < kBytes;) {
      const uint64_t n = std::min<uint64_t>(block.size(), kBytes - written);
      out.write(block.data(), std::streamsize(n));
      written += n;
    }
  }
  // The reference, timed beside each look: the file read through in the look's 64 kB steps and
  // searched for the mark with the C library's search, the least a search of every byte costs.
  auto searched = [&file] {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::vector<uint8_t> buffer(64 * 1024);
    size_t marks = 0;
    for (size_t n = 0; f != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
      for (const uint8_t* p = buffer.data(); (p = static_cast<const uint8_t*>(memmem(p, size_t(buffer.data() + n - p), "GCOL", 4))) != nullptr; p += 4)
        ++marks;
    if (f != nullptr) std::fclose(f);
    return marks;
  };
  const long before = PeakRssKb();
  double looked = 0, reference = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(HeaderClaimsFit(file));
    const auto middle = std::chrono::steady_clock::now();
    state.PauseTiming();
    benchmark::DoNotOptimize(searched());
    reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
    state.ResumeTiming();
    looked += std::chrono::duration<double>(middle - start).count();
  }
  state.counters["ratio"] = looked / reference;
  state.counters["peak_rss_growth_MB"] = double(PeakRssKb() - before) / 1024.0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  std::error_code ignored;
  fs::remove(file, ignored);
}

// HDF5 files whose structure the look walks before GDAL opens them. A root attribute of a
// compound of 1,400 sequences at one place, reached again through 1,000 overlapping continuations
// (108 kB; 38 s when every member's ID was looked up at each reading), refused once the walk spent
// its budget; a root header going on through 36,000 chunks alternating between two places 430 kB
// apart (870 kB; 5-8 s when each jump read 64 kB), its last naming an object its collection lacks.
void BM_RefusedHdf5SequencesNamedOverAndOver(benchmark::State& state) {
  Refusal(state, Write("sequences.h5", lwgis::Hdf5CompoundOfSequences(1400, false, 1000)));
}
void BM_RefusedHdf5ContinuedBackAndForth(benchmark::State& state) {
  Refusal(state, Write("continued.h5", lwgis::Hdf5AlternatingContinuations(36000, true)));
}

// A netCDF-4 raster of 64 x 40 16-bit cells, written by GDAL, whose every row begins with a
// collection's mark, version and size and an object claiming 2^63 bytes: imported whole, the
// walk having reached every collection GDAL's file names.
void BM_ImportNetcdf4CellsSpellingACollection(benchmark::State& state) {
  constexpr int kCols = 64, kRows = 40;
  const std::string file = (Folder() / "cells.nc").string();
  const int16_t spelled[] = {17223, 19535, 1, 0, 4096, 0, 0, 0, 1, 0, 0, 0, 32767, 32767, 32767, 32767};
  lwgis::TDataset source(lwgis::Driver("MEM")->Create("", kCols, kRows, 1, GDT_Int16, nullptr));
  std::vector<int16_t> row(kCols, 3);
  std::copy(std::begin(spelled), std::end(spelled), row.begin());
  for (int y = 0; y < kRows; ++y)
    if (source->GetRasterBand(1)->RasterIO(GF_Write, 0, y, kCols, 1, row.data(), kCols, 1, GDT_Int16, 0, 0) != CE_None)
      return state.SkipWithError("no raster");
  const char* options[] = {"FORMAT=NC4", nullptr};
  if (lwgis::TDataset(lwgis::Driver("netCDF")->CreateCopy(file.c_str(), source.get(), FALSE, const_cast<char**>(options), nullptr,
                                                          nullptr)) == nullptr)
    return state.SkipWithError("no netCDF-4");
  Import(state, file);
}

// The reader the look walks a file with, reading 24 bytes at a time alternately from two places
// 430 kB apart through 870 kB, as the continued header above: read_over_used is the bytes it read
// from the file over the bytes handed back (it was 64 kB a read, a ratio of 2,700).
void BM_FileWalkerAlternatingReads(benchmark::State& state) {
  const std::vector<uint8_t> bytes(870 * 1024, 7);
  const std::string file = Write("alternating.bin", bytes);
  double ratio = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    TFileWalker h(f, bytes.size());
    uint8_t b[24];
    uint64_t used = 0;
    for (uint64_t i = 0; i < 36000; ++i, used += sizeof b)
      if (!h.Seek((i % 2 ? 440 * 1024 : 0) + i / 2 * 24) || !h.Bytes(b, sizeof b)) state.SkipWithError("a read failed");
    ratio = double(h.BytesRead()) / double(used);
    std::fclose(f);
  }
  state.counters["read_over_used"] = ratio;
  state.SetBytesProcessed(int64_t(state.iterations()) * 36000 * 24);
}

// The claims first: the process's peak only grows, so a costly refusal shows in its own line.
BENCHMARK(BM_ImportReadingNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestSweepRefusal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedCutShortGeoTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedNetcdfCutShort)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedCutShortDeflateGeoTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGeoTiffDamagedLastStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGeoTiffDamagedAtThreeQuarters)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportLargeDeflateGeoTiff)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportLargePng16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefusedGeoTiffStripsSharingAnOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedHfzDamagedLastTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGtxBeginningAsNetcdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGzipHf2ClaimingTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedDamagedNc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedDemClaimingBillions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedBtClaimingBillions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGtxClaimingBillions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedNetcdfClaimingALongAttribute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedNetcdfClaimingDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGtxClaimingALongRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedHf2ClaimingTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnviNamingAnUnknownProjection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedInfiniteOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedWorldFilePixelSize)->Unit(benchmark::kMillisecond);
// Last: their files are made large in this process, and every reader born after is as large.
BENCHMARK(BM_RefusedPng16CutAt90Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedPng16000CutAt99Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedDeflateGeoTiff4000DamagedAtRow3998)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedDeflateGeoTiffDamagedAtRow15998)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedPng16384ShortStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedPng16384WrongChecksum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedFlatPngUnder1MBWrongChecksum)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedProgressiveJpegCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGifCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedGifDamagedAt97Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGifImagesBeyondTheReadersMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGifOfTenLargeImages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedGifShortOfItsLastPixel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hdf5HeapMarksSearched)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedHdf5SequencesNamedOverAndOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedHdf5ContinuedBackAndForth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNetcdf4CellsSpellingACollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileWalkerAlternatingReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestRefusal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
