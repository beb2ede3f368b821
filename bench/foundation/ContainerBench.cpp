// Saving and loading a container with an 8 MB body (a 2049 x 2049 int16 map of smooth hills),
// beside raw zlib deflate and inflate of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileContainer.h"

namespace {

const std::vector<uint8_t>& HillsBody() {
  static std::vector<uint8_t> body = [] {
    const int n = 2049;
    std::vector<uint8_t> b(static_cast<size_t>(n) * n * 2);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        double h = 6000 * std::sin(x * 0.006) * std::cos(y * 0.0045) + 2500 * std::sin((x + y) * 0.013);
        int16_t v = static_cast<int16_t>(h);
        size_t i = (static_cast<size_t>(y) * n + x) * 2;
        b[i] = static_cast<uint8_t>(v & 0xFF);
        b[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
      }
    return b;
  }();
  return body;
}

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void WriteBody(TOStreamBase& s) {
  const auto& b = HillsBody();
  s.WriteData(b.data(), static_cast<int32_t>(b.size()));
}

void BM_ContainerSave(benchmark::State& state) {
  std::string path = TempFile("lwbench_save.kpj");
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  for (auto _ : state) benchmark::DoNotOptimize(SaveCompressedFile(path.c_str(), header, WriteBody));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HillsBody().size()));
  std::remove(path.c_str());
}

void BM_RawDeflate(benchmark::State& state) {
  const auto& b = HillsBody();
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(b.size())));
  for (auto _ : state) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    z.next_in = const_cast<uint8_t*>(b.data());
    z.avail_in = static_cast<uInt>(b.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

void BM_ContainerLoad(benchmark::State& state) {
  std::string path = TempFile("lwbench_load.kpj");
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  SaveCompressedFile(path.c_str(), header, WriteBody);
  std::vector<uint8_t> into(HillsBody().size());
  for (auto _ : state) {
    bool ok = LoadCompressedFile(path.c_str(), header, [&](TIStreamBase& s) {
      s.ReadData(into.data(), static_cast<int32_t>(into.size()));
    });
    if (!ok) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HillsBody().size()));
  std::remove(path.c_str());
}

void BM_RawInflate(benchmark::State& state) {
  const auto& b = HillsBody();
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(b.size())));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress2(packed.data(), &packedSize, b.data(), static_cast<uLong>(b.size()), Z_DEFAULT_COMPRESSION);
  std::vector<uint8_t> out(b.size());
  for (auto _ : state) {
    uLongf outSize = static_cast<uLongf>(out.size());
    uncompress(out.data(), &outSize, packed.data(), packedSize);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

}  // namespace

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);
