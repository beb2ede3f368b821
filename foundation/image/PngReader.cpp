#include "foundation/image/PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

// Called by libpng for the bytes it needs; a short read is an error that jumps back out.
void TPngReader::ReadData(png_structp png, png_bytep data, size_t length) {
  auto* self = static_cast<TPngReader*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, self->FFile) != length) png_error(png, "Read Error");
}

void TPngReader::Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void TPngReader::Warn(png_structp, png_const_charp) {}

int TPngReader::Open(std::FILE* file, int32_t& width, int32_t& height) {
  Close();
  png_byte signature[8];
  if (!file || std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return NotPng;
  FFile = file;
  FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &TPngReader::Fail, &TPngReader::Warn);
  if (!FPng) return NoMemory;
  FInfo = png_create_info_struct(FPng);
  if (!FInfo) {
    Close();
    return NoMemory;
  }
  // Nothing with a destructor lives in this frame, so the jump skips no clean-up.
  if (setjmp(png_jmpbuf(FPng))) {
    Close();
    return DecodeError;
  }
  png_set_read_fn(FPng, this, &TPngReader::ReadData);
  png_set_sig_bytes(FPng, 8);
  png_read_info(FPng, FInfo);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(FPng, FInfo, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  // libpng's own limits keep both within 2^31 - 1.
  FWidth = static_cast<int32_t>(w);
  FHeight = static_cast<int32_t>(h);
  FBitDepth = depth;
  FColourType = colourType;
  FInterlace = interlace;
  width = FWidth;
  height = FHeight;
  return Ok;
}

const uint8_t* TPngReader::ReadImage(double displayGamma, int& channels, size_t& rowBytes) {
  if (!FPng || !FInfo) return nullptr;
  std::free(FImage);
  FImage = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(FPng))) {
    std::free(rows);
    std::free(FImage);
    FImage = nullptr;
    return nullptr;
  }
  SetTransforms(displayGamma);
  png_read_update_info(FPng, FInfo);
  rowBytes = png_get_rowbytes(FPng, FInfo);
  channels = png_get_channels(FPng, FInfo);
  if ((channels != 3 && channels != 4) || rowBytes < size_t(FWidth) * channels || FHeight <= 0) return nullptr;
  size_t total = rowBytes * static_cast<size_t>(FHeight);
  if (total / static_cast<size_t>(FHeight) != rowBytes) return nullptr;
  FImage = static_cast<uint8_t*>(std::malloc(total));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(FHeight)));
  if (!FImage || !rows) png_error(FPng, "out of memory");
  for (int32_t y = 0; y < FHeight; ++y) rows[y] = FImage + rowBytes * static_cast<size_t>(y);
  png_read_image(FPng, rows);
  png_read_end(FPng, nullptr);
  std::free(rows);
  return FImage;
}

void TPngReader::SetTransforms(double displayGamma) {
  png_set_expand(FPng);
  png_set_strip_16(FPng);
  png_set_gray_to_rgb(FPng);
  double fileGamma = 0;
  if (png_get_gAMA(FPng, FInfo, &fileGamma)) png_set_gamma(FPng, displayGamma, fileGamma);
}

bool TPngReader::ReadRgbaRows(double displayGamma, uint8_t* const* rows) {
  if (!FPng || !FInfo || !rows) return false;
  if (setjmp(png_jmpbuf(FPng))) return false;
  SetTransforms(displayGamma);
  // Pictures without alpha (after the expansions) get an opaque fourth byte.
  png_set_filler(FPng, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(FPng, FInfo);
  if (png_get_channels(FPng, FInfo) != 4 || png_get_rowbytes(FPng, FInfo) != size_t(FWidth) * 4) return false;
  png_read_image(FPng, const_cast<png_bytepp>(rows));
  png_read_end(FPng, nullptr);
  return true;
}

int TPngReader::StartRows(double displayGamma) {
  if (!FPng || !FInfo || FInterlace != 0) return 0;
  if (setjmp(png_jmpbuf(FPng))) return 0;
  SetTransforms(displayGamma);
  png_read_update_info(FPng, FInfo);
  int channels = png_get_channels(FPng, FInfo);
  if ((channels != 3 && channels != 4) || png_get_rowbytes(FPng, FInfo) != size_t(FWidth) * channels) return 0;
  return channels;
}

bool TPngReader::ReadRow(uint8_t* row) {
  if (!FPng) return false;
  if (setjmp(png_jmpbuf(FPng))) return false;
  png_read_row(FPng, row, nullptr);
  return true;
}

bool TPngReader::FinishRows() {
  if (!FPng) return false;
  if (setjmp(png_jmpbuf(FPng))) return false;
  png_read_end(FPng, nullptr);
  return true;
}

uint64_t TPngReader::StoredBytes() const {
  int channels = 1;
  switch (FColourType) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: break;
  }
  uint64_t bits = uint64_t(FWidth) * uint64_t(FBitDepth) * channels;
  // An interlaced picture stores seven smaller passes, each row with its filter byte: at least
  // the plain layout's pixel bytes.
  uint64_t rows = FInterlace == PNG_INTERLACE_NONE ? uint64_t(FHeight) : 0;
  return uint64_t(FHeight) * ((bits + 7) / 8) + rows;
}

void TPngReader::Close() {
  std::free(FImage);
  FImage = nullptr;
  if (FPng) png_destroy_read_struct(&FPng, FInfo ? &FInfo : nullptr, nullptr);
  FPng = nullptr;
  FInfo = nullptr;
  FFile = nullptr;
}
