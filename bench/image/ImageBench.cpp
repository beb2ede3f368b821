// Reading 4096 x 4096 pictures and resampling them, each beside a reference measured in the same
// run: PNG and JPEG against decoding the same file straight through libpng and libjpeg-turbo,
// BMP and Targa against a plain memcpy of the file's bytes. The pictures are made here, once per
// run, in a temporary folder that is removed at exit.
#include <benchmark/benchmark.h>

#include <png.h>
#include <jpeglib.h>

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

// ---- our readers ----------------------------------------------------------------------------

enum TFormat { fPng, fJpeg, fBmp, fTga24, fTga32 };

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

void BM_Read(benchmark::State& state) {
  const TFormat format = TFormat(state.range(0));
  const std::string& path = PathOf(format);
  TBitmap32 b;
  b.SetBottomUp(format == fBmp || format == fTga24 || format == fTga32);
  for (auto _ : state) {
    bool ok = false;
    switch (format) {
      case fPng: ok = b.LoadPNG(path); break;
      case fJpeg: ok = b.LoadJPEG(path); break;
      case fBmp: ok = b.LoadBMP(path); break;
      default: ok = b.LoadTGA(path); break;
    }
    if (!ok || b.Width() != Side) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(b.Pixels());
  }
  Report(state, int64_t(Side) * Side, int64_t(std::filesystem::file_size(path)));
  static const char* const names[] = {"PNG", "JPEG", "BMP 24", "Targa 24", "Targa 32"};
  state.SetLabel(names[format]);
}
BENCHMARK(BM_Read)->DenseRange(fPng, fTga32)->Unit(benchmark::kMillisecond);

// ---- references -----------------------------------------------------------------------------

// The same PNG decoded straight through libpng into a new block of RGB rows (a reader makes a
// new picture, as ours does; the block is not cleared first).
void BM_ReferenceLibpng(benchmark::State& state) {
  const std::string& path = Files().Png;
  std::unique_ptr<uint8_t[]> image;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    image.reset();
    image.reset(new uint8_t[rowBytes * height]);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.get() + rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    benchmark::DoNotOptimize(image.get());
  }
  Report(state, int64_t(Side) * Side, int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReferenceLibpng)->Unit(benchmark::kMillisecond);

struct TJpegFail {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};
[[noreturn]] void JpegFail(j_common_ptr codec) { std::longjmp(reinterpret_cast<TJpegFail*>(codec->err)->Jump, 1); }

// The same JPEG decoded straight through libjpeg-turbo into a new block of RGB rows, as many
// rows per call as the decoder takes.
void BM_ReferenceLibjpeg(benchmark::State& state) {
  const std::string& path = Files().Jpeg;
  std::unique_ptr<uint8_t[]> image;
  std::vector<JSAMPROW> rows;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct codec{};
    TJpegFail error;
    codec.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFail;
    if (setjmp(error.Jump)) {
      state.SkipWithError("libjpeg failed");
      break;
    }
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, f);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    size_t rowBytes = size_t(codec.output_width) * codec.output_components;
    image.reset();
    image.reset(new uint8_t[rowBytes * codec.output_height]);
    rows.resize(codec.output_height);
    for (JDIMENSION y = 0; y < codec.output_height; ++y) rows[y] = image.get() + rowBytes * y;
    while (codec.output_scanline < codec.output_height)
      jpeg_read_scanlines(&codec, rows.data() + codec.output_scanline, codec.output_height - codec.output_scanline);
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(f);
    benchmark::DoNotOptimize(image.get());
  }
  Report(state, int64_t(Side) * Side, int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReferenceLibjpeg)->Unit(benchmark::kMillisecond);

// A plain copy of the file's bytes, already in memory, into a block of the same size.
void BM_ReferenceMemcpy(benchmark::State& state) {
  const TFormat format = TFormat(state.range(0));
  const std::vector<uint8_t> file = Bytes(PathOf(format));
  std::vector<uint8_t> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  Report(state, int64_t(Side) * Side, int64_t(file.size()));
  static const char* const names[] = {"PNG", "JPEG", "BMP 24", "Targa 24", "Targa 32"};
  state.SetLabel(names[format]);
}
BENCHMARK(BM_ReferenceMemcpy)->DenseRange(fBmp, fTga32)->Unit(benchmark::kMillisecond);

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
