// Saving and loading a container with an 8 MB body (a 2049 x 2049 int16 map of smooth hills),
// beside raw zlib deflate and inflate of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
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

bool SaveOnce(const std::string& path) {
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  return SaveCompressedFile(path.c_str(), header, WriteBody);
}

bool LoadOnce(const std::string& path, std::vector<uint8_t>& into) {
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  return LoadCompressedFile(path.c_str(), header, [&](TIStreamBase& s) {
    s.ReadData(into.data(), static_cast<int32_t>(into.size()));
  });
}

// Raw zlib deflate of the same bytes at the default level, in one call, into memory.
void RawDeflateOnce(std::vector<uint8_t>& out) {
  const auto& b = HillsBody();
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

const std::vector<uint8_t>& PackedHills() {
  static std::vector<uint8_t> packed = [] {
    const auto& b = HillsBody();
    std::vector<uint8_t> p(compressBound(static_cast<uLong>(b.size())));
    uLongf size = static_cast<uLongf>(p.size());
    compress2(p.data(), &size, b.data(), static_cast<uLong>(b.size()), Z_DEFAULT_COMPRESSION);
    p.resize(size);
    return p;
  }();
  return packed;
}

void RawInflateOnce(std::vector<uint8_t>& out) {
  const auto& packed = PackedHills();
  uLongf outSize = static_cast<uLongf>(out.size());
  uncompress(out.data(), &outSize, packed.data(), static_cast<uLong>(packed.size()));
  benchmark::DoNotOptimize(out.data());
}

void SetBodyBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HillsBody().size()));
}

void BM_ContainerSave(benchmark::State& state) {
  std::string path = TempFile("lwbench_save.kpj");
  for (auto _ : state) benchmark::DoNotOptimize(SaveOnce(path));
  SetBodyBytes(state);
  std::remove(path.c_str());
}

void BM_RawDeflate(benchmark::State& state) {
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(HillsBody().size())));
  for (auto _ : state) RawDeflateOnce(out);
  SetBodyBytes(state);
}

void BM_ContainerLoad(benchmark::State& state) {
  std::string path = TempFile("lwbench_load.kpj");
  SaveOnce(path);
  std::vector<uint8_t> into(HillsBody().size());
  for (auto _ : state)
    if (!LoadOnce(path, into)) state.SkipWithError("load failed");
  SetBodyBytes(state);
  std::remove(path.c_str());
}

void BM_RawInflate(benchmark::State& state) {
  std::vector<uint8_t> out(HillsBody().size());
  PackedHills();
  for (auto _ : state) RawInflateOnce(out);
  SetBodyBytes(state);
}

// Ours and the reference alternate inside one benchmark, so that a machine whose speed changes
// from second to second weighs on both alike; "ratio" is our time over the reference's.
using Clock = std::chrono::steady_clock;

void BM_SaveOverRawDeflate(benchmark::State& state) {
  std::string path = TempFile("lwbench_pair_save.kpj");
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(HillsBody().size())));
  double ours = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RawDeflateOnce(out);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(SaveOnce(path));
    auto t2 = Clock::now();
    reference += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
  std::remove(path.c_str());
}

void BM_LoadOverRawInflate(benchmark::State& state) {
  std::string path = TempFile("lwbench_pair_load.kpj");
  SaveOnce(path);
  std::vector<uint8_t> into(HillsBody().size()), out(HillsBody().size());
  PackedHills();
  double ours = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RawInflateOnce(out);
    auto t1 = Clock::now();
    if (!LoadOnce(path, into)) state.SkipWithError("load failed");
    auto t2 = Clock::now();
    reference += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverRawDeflate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadOverRawInflate)->Unit(benchmark::kMillisecond)->Iterations(30);
