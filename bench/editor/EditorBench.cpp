// The benchmark program: a QApplication set up as the editor's own start-up sets it (numbers in
// the C locale, worlds with a sky, the settings file in a temporary folder), then the benchmarks.
// Started with MemoryProbeFlag it runs the memory probe instead and ends.
#include "EditorBench.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/Skydome.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"

namespace fs = std::filesystem;

namespace {

std::string gFolder;

int64_t StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atoll(line.c_str() + n) * 1024;  // "  1234 kB"
  return 0;
}

}  // namespace

const std::string& BenchFolder() { return gFolder; }
std::string BenchFile(const std::string& name) { return (fs::path(gFolder) / name).string(); }

int64_t ResidentBytes() { return StatusField("VmRSS:"); }
int64_t PeakResidentBytes() { return StatusField("VmHWM:"); }
int64_t ResidentAnonBytes() { return StatusField("RssAnon:"); }
int64_t ResidentFileBytes() { return StatusField("RssFile:") + StatusField("RssShmem:"); }

void FillHills(TTerrainHeightMap& map) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  std::vector<double> cosY(size_t(h), 0.0);
  for (int32_t y = 0; y < h; ++y) cosY[size_t(y)] = std::cos(y * 0.00225);
  for (int32_t y = 0; y < h; ++y) {
    int16_t* row = map.Int16Row(y);
    for (int32_t x = 0; x < w; ++x)
      row[x] = int16_t(6000 * std::sin(x * 0.003) * cosY[size_t(y)] + 2500 * std::sin((x + y) * 0.0065));
  }
  map.FillBorder();
  map.RecalcMinMax();
}

TProjectFixture::TProjectFixture() : Map(ProjectCells, ProjectCells) {
  FillHills(Map);
  Map.SetExtents(Record.TileSize, Record.TileSize, Record.HeightScale);
  Texture.SetSize(64, 64);
  Texture.Fill(0xFFFFFFFFu);
  auto* layer = new THeightMapLayer();
  layer->SetMask(Map);
  layer->Name = TSimpleString("Main Heightmap");
  Record.Layers.Add(layer);
  Record.HeightMap = &Map;
  Record.Texture = &Texture;
  {
    TOMemStream s(Body);
    WriteProjectBody(Record, s);
  }
  ChunkedStream.resize(deflateBound(nullptr, uLong(Body.Size)) + 4096);
  ChunkedStream.resize(RawDeflateChunked(Body, ChunkedStream));
  OneGoStream.resize(deflateBound(nullptr, uLong(Body.Size)) + 4096);
  OneGoStream.resize(RawDeflateOneGo(Body, OneGoStream));
  Path = ProjectPath();
  std::error_code ec;
  FileBytes = int64_t(fs::file_size(Path, ec));
}

const TProjectFixture& ProjectFixture() {
  static TProjectFixture fixture;
  return fixture;
}

const std::string& ProjectPath() {
  static const std::string path = [] {
    std::string p = BenchFile("hills4097.kpj");
    // Made on its own, so that asking for the file does not keep the fixture in memory.
    TTerrainHeightMap map(ProjectCells, ProjectCells);
    FillHills(map);
    TBitmap32 texture(true);
    texture.SetSize(64, 64);
    texture.Fill(0xFFFFFFFFu);
    THeightMapEditorSettings record;
    map.SetExtents(record.TileSize, record.TileSize, record.HeightScale);
    auto* layer = new THeightMapLayer();
    layer->SetMask(map);
    layer->Name = TSimpleString("Main Heightmap");
    record.Layers.Add(layer);
    record.HeightMap = &map;
    record.Texture = &texture;
    if (!SaveProjectFile(record, p.c_str())) std::fprintf(stderr, "could not save %s\n", p.c_str());
    return p;
  }();
  return path;
}

size_t RawDeflateChunked(const TSimpleByteArray& body, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  constexpr size_t chunk = 32768;
  const size_t size = size_t(body.Size);
  for (size_t offset = 0; offset < size; offset += chunk) {
    z.next_in = body.Data + offset;
    z.avail_in = uInt(std::min(chunk, size - offset));
    deflate(&z, Z_SYNC_FLUSH);
  }
  size_t produced = out.size() - z.avail_out;
  deflateEnd(&z);
  benchmark::DoNotOptimize(out.data());
  return produced;
}

size_t RawDeflateOneGo(const TSimpleByteArray& body, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  z.next_in = body.Data;
  z.avail_in = uInt(body.Size);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  size_t produced = out.size() - z.avail_out;
  deflateEnd(&z);
  benchmark::DoNotOptimize(out.data());
  return produced;
}

size_t RawInflate(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = uInt(stream.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  inflate(&z, Z_SYNC_FLUSH);
  size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  benchmark::DoNotOptimize(out.data());
  return produced;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = TBenchClock::now() + std::chrono::milliseconds(timeoutMs);
  // Wakes the sleeping loop now and then, so that a deadline is noticed.
  QTimer tick;
  tick.start(100);
  while (!done()) {
    if (TBenchClock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

int main(int argc, char** argv) {
  {
    std::random_device rd;
    fs::path folder;
    do folder = fs::temp_directory_path() / ("lwbench-editor-" + std::to_string(rd()));
    while (fs::exists(folder));
    fs::create_directories(folder);
    gFolder = folder.string();
  }
  // A probe started by the benchmark keeps the settings file of its parent.
  if (!std::getenv("LANDWEAVER_SETTINGS") || argc < 2 || std::strcmp(argv[1], MemoryProbeFlag) != 0)
    setenv("LANDWEAVER_SETTINGS", BenchFile("settings.ini").c_str(), 1);
  // The main window reads a links file from the current folder: none is there.
  fs::current_path(gFolder);

  int result = 0;
  {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    InstallSkydomeType();
    if (argc >= 3 && std::strcmp(argv[1], MemoryProbeFlag) == 0) {
      result = RunMemoryProbe(argv[2]);
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(gFolder, ec);
  return result;
}
