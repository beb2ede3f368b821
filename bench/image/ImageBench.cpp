// Reading 4096 x 4096 pictures and resampling them; each read beside a reference measured in the
// same run: PNG and JPEG against decoding the same file straight through libpng and libjpeg-turbo,
// BMP and Targa against a plain memcpy of the file's bytes. The pictures are made here, once per
// run, in a temporary folder that is removed at exit.
#include <benchmark/benchmark.h>

#include <png.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "foundation/image/Bitmap32.h"

namespace {

const int32_t Side = 4096;

// Smooth colour waves with a little noise, like a generated terrain texture: compressible, but
// not trivially so.
void Paint(TBitmap32& b) {
  b.SetSize(Side, Side);
  TRandom random(12345);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = b.GetRow(y);
    for (int32_t x = 0; x < Side; ++x, p += 4) {
      int n = random.Next() & 15;
      p[0] = uint8_t(110 + 80 * std::sin(x * 0.011) * std::cos(y * 0.007) + n);
      p[1] = uint8_t(120 + 70 * std::sin((x + y) * 0.004) + n);
      p[2] = uint8_t(90 + 60 * std::cos(x * 0.003 - y * 0.009) + n);
      p[3] = uint8_t(200 + (n << 2));
    }
  }
}

void WritePng(const TBitmap32& b, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
  png_init_io(png, f);
  png_set_IHDR(png, info, Side, Side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(Side) * 3);
  for (int32_t y = 0; y < Side; ++y) {
    const uint8_t* s = b.GetRow(y);
    for (int32_t x = 0; x < Side; ++x) std::memcpy(&row[size_t(x) * 3], s + size_t(x) * 4, 3);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

struct TFiles {
  std::filesystem::path Dir;
  std::string Png, Jpeg, Bmp, Tga24, Tga32;
  TFiles() {
    Dir = std::filesystem::temp_directory_path() / ("lw-image-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Png = (Dir / "p.png").string();
    Jpeg = (Dir / "p.jpg").string();
    Bmp = (Dir / "p.bmp").string();
    Tga24 = (Dir / "p24.tga").string();
    Tga32 = (Dir / "p32.tga").string();
    TBitmap32 b;
    Paint(b);
    WritePng(b, Png);
    if (!b.SaveJPEG(Jpeg) || !b.SaveBMP(Bmp) || !b.SaveTGA(Tga24, 24) || !b.SaveTGA(Tga32, 32))
      throw std::runtime_error("cannot write the pictures");
  }
  ~TFiles() {
    std::error_code e;
    std::filesystem::remove_all(Dir, e);
  }
};

const TFiles& Files() {
  static TFiles files;
  return files;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Report(benchmark::State& state, int64_t pixels, int64_t fileBytes) {
  state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
  state.SetBytesProcessed(int64_t(state.iterations()) * fileBytes);
  state.counters["MPixels/s"] = benchmark::Counter(double(state.iterations()) * double(pixels) / 1e6,
                                                   benchmark::Counter::kIsRate);
}

// ---- our readers beside their references -------------------------------------------------

enum TFormat { fPng, fJpeg, fBmp, fTga24, fTga32 };
const char* const FormatNames[] = {"PNG", "JPEG", "BMP 24", "Targa 24", "Targa 32"};

const std::string& PathOf(TFormat f) {
  const TFiles& files = Files();
  switch (f) {
    case fPng: return files.Png;
    case fJpeg: return files.Jpeg;
    case fBmp: return files.Bmp;
    case fTga24: return files.Tga24;
    default: return files.Tga32;
  }
}

bool ReadOurs(TBitmap32& b, TFormat format) {
  const std::string& path = PathOf(format);
  switch (format) {
    case fPng: return b.LoadPNG(path);
    case fJpeg: return b.LoadJPEG(path);
    case fBmp: return b.LoadBMP(path);
    default: return b.LoadTGA(path);
  }
}

// The same PNG decoded straight through libpng into a block of RGB rows. The block is made by
// the first decode and kept: the reference is the decoder's work alone, not the first writes to
// fresh memory.
bool ReferenceLibpng(std::unique_ptr<uint8_t[]>& image, std::vector<png_bytep>& rows) {
  std::FILE* f = std::fopen(Files().Png.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (!image) image.reset(new uint8_t[rowBytes * height]);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.get() + rowBytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  benchmark::DoNotOptimize(image.get());
  return true;
}

struct TJpegFail {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};
[[noreturn]] void JpegFail(j_common_ptr codec) { std::longjmp(reinterpret_cast<TJpegFail*>(codec->err)->Jump, 1); }

// The same JPEG decoded straight through libjpeg-turbo into a block of RGB rows, as many rows
// per call as the decoder takes; the block is kept from one decode to the next, as for PNG.
bool ReferenceLibjpeg(std::unique_ptr<uint8_t[]>& image, std::vector<JSAMPROW>& rows) {
  std::FILE* f = std::fopen(Files().Jpeg.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct codec{};
  TJpegFail error;
  codec.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&codec);
    std::fclose(f);
    return false;
  }
  jpeg_create_decompress(&codec);
  jpeg_stdio_src(&codec, f);
  jpeg_read_header(&codec, TRUE);
  jpeg_start_decompress(&codec);
  size_t rowBytes = size_t(codec.output_width) * codec.output_components;
  if (!image) image.reset(new uint8_t[rowBytes * codec.output_height]);
  rows.resize(codec.output_height);
  for (JDIMENSION y = 0; y < codec.output_height; ++y) rows[y] = image.get() + rowBytes * y;
  while (codec.output_scanline < codec.output_height)
    jpeg_read_scanlines(&codec, rows.data() + codec.output_scanline, codec.output_height - codec.output_scanline);
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  std::fclose(f);
  benchmark::DoNotOptimize(image.get());
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Our reader and its reference timed in turn within each iteration, the order changing every
// time, so that a machine whose speed changes from second to second weighs on both alike. Both
// are warm: the file is in the page cache and each has read it once before the timed runs. Our
// picture keeps its buffer between reads of BMP and Targa; PNG and JPEG decode into a new picture
// that replaces the old one only once the whole file was read. The references: BMP and
// Targa against a plain copy of the file's bytes (already in memory) into a block of the same
// size; PNG and JPEG against decoding the same file straight through libpng and libjpeg-turbo.
// The time shown is ours; "ratio" is the median of ours over the median of the reference's.
void BM_ReadOverReference(benchmark::State& state) {
  const TFormat format = TFormat(state.range(0));
  const std::vector<uint8_t> file = Bytes(PathOf(format));
  std::vector<uint8_t> copy(file.size());
  std::unique_ptr<uint8_t[]> image;
  std::vector<uint8_t*> rows;
  TBitmap32 b;
  b.SetBottomUp(format == fBmp || format == fTga24 || format == fTga32);
  auto reference = [&] {
    switch (format) {
      case fPng: return ReferenceLibpng(image, rows);
      case fJpeg: return ReferenceLibjpeg(image, rows);
      default:
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        return true;
    }
  };
  if (!ReadOurs(b, format) || b.Width() != Side || !reference()) {
    state.SkipWithError("read failed");
    return;
  }
  std::vector<double> ours, theirs;
  auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  int64_t k = 0;
  for (auto _ : state) {
    auto runOurs = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = ReadOurs(b, format);
      benchmark::DoNotOptimize(b.Pixels());
      const auto t1 = std::chrono::steady_clock::now();
      if (!ok || b.Width() != Side) state.SkipWithError("read failed");
      ours.push_back(seconds(t0, t1));
    };
    auto runReference = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = reference();
      const auto t1 = std::chrono::steady_clock::now();
      if (!ok) state.SkipWithError("reference failed");
      theirs.push_back(seconds(t0, t1));
    };
    if (k++ & 1) {
      runReference();
      runOurs();
    } else {
      runOurs();
      runReference();
    }
    state.SetIterationTime(ours.back());
  }
  state.counters["ours_ms"] = 1e3 * Median(ours);
  state.counters["reference_ms"] = 1e3 * Median(theirs);
  state.counters["ratio"] = Median(ours) / Median(theirs);
  Report(state, int64_t(Side) * Side, int64_t(file.size()));
  state.SetLabel(FormatNames[format]);
}
BENCHMARK(BM_ReadOverReference)->DenseRange(fPng, fTga32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// ---- resampling -----------------------------------------------------------------------------

void BM_Resample(benchmark::State& state) {
  static const std::unique_ptr<TBitmap32> source = [] {
    auto b = std::make_unique<TBitmap32>();
    Paint(*b);
    return b;
  }();
  const int32_t size = int32_t(state.range(0));
  TBitmap32 target;
  target.SetSize(size, size);
  for (auto _ : state) {
    source->ResampleTo(target);
    benchmark::DoNotOptimize(target.Pixels());
  }
  Report(state, int64_t(size) * size, int64_t(size) * size * 4);
}
BENCHMARK(BM_Resample)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
