// JPEG reading and writing of the image buffer through libjpeg. The library reports errors by
// calling an exit routine that must not return; ours jumps back to the point saved in the frame
// that created the codec, so a bad file costs a false result and never ends the program.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/CheckedSize.h"
#include "foundation/LargePages.h"
#include "foundation/Progress.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/ImageFileIO.h"

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  bool Truncated;
  unsigned char* Memory = nullptr;
  unsigned long MemorySize = 0;
};

[[noreturn]] void JpegErrorExit(j_common_ptr codec) { std::longjmp(reinterpret_cast<TJpegError*>(codec->err)->Jump, 1); }

// Warnings are not printed. Scan data that ends early fails at once, whether the file ends
// (JWRN_JPEG_EOF) or a marker comes where data should be (JWRN_HIT_MARKER, also when the marker
// is the end of the picture): libjpeg only warns and makes up the rest of the picture, so a few
// bytes would otherwise cost the work and memory of a whole picture. A truncated JPEG thus fails
// like a truncated PNG.
bool TruncationWarning(int code) { return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER; }

void JpegMessage(j_common_ptr codec, int level) {
  auto* error = reinterpret_cast<TJpegError*>(codec->err);
  if (level < 0 && TruncationWarning(error->Manager.msg_code)) {
    error->Truncated = true;
    std::longjmp(error->Jump, 1);
  }
}

void InstallErrors(TJpegError& error) {
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.emit_message = JpegMessage;
  error.Truncated = false;
}

// Destroys the codec when the frame that made it ends, also after a jump back into it. The
// codec starts zeroed, and destroying one that was never created does nothing.
struct TDecompressGuard {
  jpeg_decompress_struct* Codec;
  ~TDecompressGuard() { jpeg_destroy_decompress(Codec); }
};
struct TCompressGuard {
  jpeg_compress_struct* Codec;
  ~TCompressGuard() { jpeg_destroy_compress(Codec); }
};

// The most pixels one byte of a JPEG file can describe: one bit for each 8 x 8 block.
constexpr int64_t JpegPixelsPerByte = 8 * 64;

}  // namespace

bool TBitmap32::ReadJPEG(jpeg_decompress_struct& codec, std::vector<uint8_t*>& rows,
                         std::optional<TBlockPrefault>& prefault) {
  // Colour and grey pictures come out as red, green, blue with alpha 255; four-component
  // (CMYK) pictures are not read.
  if (codec.jpeg_color_space != JCS_GRAYSCALE && codec.jpeg_color_space != JCS_YCbCr && codec.jpeg_color_space != JCS_RGB)
    return false;
  codec.out_color_space = JCS_EXT_RGBA;
  codec.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&codec);
  int32_t width = static_cast<int32_t>(codec.output_width), height = static_cast<int32_t>(codec.output_height);
  if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height) || !CanHold(width, height)) return false;
  // Every pixel is written below: a block of this size that an earlier read gave back is used as
  // it is, with its pages already there.
  const int64_t bytes = int64_t(PaddedWidth(width)) * height * 4;
  if (uint8_t* kept = FPixels ? nullptr : static_cast<uint8_t*>(TakeParkedBlock(size_t(bytes)))) {
    FPixels = kept;
    FWidth = PaddedWidth(width);
    FHeight = height;
    FSize = static_cast<int32_t>(bytes);
  } else {
    SetSize(width, height);
    prefault.emplace(FPixels, static_cast<size_t>(FSize));
  }
  // Every row's address at once, so the decoder writes as many rows per call as it likes (one
  // row at a time costs an extra copy of each row with subsampled colour).
  rows.resize(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) rows[y] = FileRow(y, FBottomUp);
  while (codec.output_scanline < codec.output_height) {
    JDIMENSION done = codec.output_scanline;
    if (jpeg_read_scanlines(&codec, rows.data() + done, codec.output_height - done) == 0) return false;
  }
  if (FWidth != width)
    for (int32_t y = 0; y < height; ++y) PadRow(GetRow(y), width);
  jpeg_finish_decompress(&codec);
  return true;
}

bool TBitmap32::DecodeJPEG(std::FILE* file, const uint8_t* data, size_t size) {
  // Everything with a destructor lives in this frame, which the error jump returns to.
  auto decoded = std::make_unique<TBitmap32>(FPadWidth);
  std::optional<TBlockPrefault> prefault;  // ends before the picture it fills
  std::vector<uint8_t*> rows;
  decoded->FBottomUp = FBottomUp;
  jpeg_decompress_struct codec{};
  TJpegError error;
  TDecompressGuard guard{&codec};
  codec.err = &error.Manager;
  InstallErrors(error);
  if (setjmp(error.Jump)) return false;
  jpeg_create_decompress(&codec);
  if (file)
    jpeg_stdio_src(&codec, file);
  else
    jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
  jpeg_read_header(&codec, TRUE);
  // However well a picture compresses, a Huffman-coded scan spends at least one bit on each
  // 8 x 8 block, so a file holds at most 512 pixels a byte (arithmetic-coded files, which hardly
  // any program writes, are held to the same bound). A header that promises more is refused
  // before the picture (or libjpeg's own buffer of a multi-scan file) is allocated: otherwise a
  // few hundred bytes would cost the memory of a 16384 x 16384 picture before its data ran out.
  const int64_t fileBytes = file ? FileSizeOf(file) : static_cast<int64_t>(size);
  int64_t pixels = 0, room = 0;
  if (fileBytes >= 0 && CheckedProduct({fileBytes, JpegPixelsPerByte}, room) &&
      (!CheckedProduct({codec.image_width, codec.image_height}, pixels) || pixels > room))
    return false;
  if (!decoded->ReadJPEG(codec, rows, prefault) || error.Truncated) return false;
  Adopt(*decoded);
  return true;
}

bool TBitmap32::LoadJPEG(const std::string& path) {
  TFilePtr file = OpenImageFile(path);
  return file && DecodeJPEG(file.get(), nullptr, 0);
}

bool TBitmap32::LoadJPEGFromMemory(const uint8_t* data, size_t size) {
  return data && size > 0 && DecodeJPEG(nullptr, data, size);
}

bool TBitmap32::EncodeJPEG(std::FILE* file, std::vector<uint8_t>* out, int quality, TProgress* progress) const {
  if (IsEmpty()) return false;
  jpeg_compress_struct codec{};
  TJpegError error;
  TCompressGuard guard{&codec};
  // Filled by the memory destination; kept in the error record, which outlives the jump.
  unsigned char*& memory = error.Memory;
  unsigned long& memorySize = error.MemorySize;
  codec.err = &error.Manager;
  InstallErrors(error);
  if (setjmp(error.Jump)) {
    std::free(memory);
    return false;
  }
  jpeg_create_compress(&codec);
  if (file)
    jpeg_stdio_dest(&codec, file);
  else
    jpeg_mem_dest(&codec, &memory, &memorySize);
  codec.image_width = static_cast<JDIMENSION>(FWidth);
  codec.image_height = static_cast<JDIMENSION>(FHeight);
  codec.input_components = 4;
  codec.in_color_space = JCS_EXT_RGBA;  // the alpha byte is ignored
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
  codec.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&codec, TRUE);
  const int32_t band = ProgressBandRows(FWidth);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(GetRow(static_cast<int32_t>(codec.next_scanline)));
    jpeg_write_scanlines(&codec, &row, 1);
    const int32_t done = static_cast<int32_t>(codec.next_scanline);
    // Stopped: the guard drops the codec, and the memory destination's block goes too.
    if (progress && done % band == 0 && done < FHeight && !progress->Step(done, FHeight)) {
      std::free(memory);
      return false;
    }
  }
  jpeg_finish_compress(&codec);
  if (out) out->assign(memory, memory + memorySize);
  std::free(memory);
  return true;
}

bool TBitmap32::SaveJPEG(const std::string& path, int quality, TProgress* progress) const {
  if (IsEmpty()) return false;
  TImageFileWriter writer(path);
  TImageWriteProgress stepping(writer, progress);
  if (!writer.Ok() || !EncodeJPEG(writer.File(), nullptr, quality, progress ? &stepping : nullptr)) return false;
  return progress ? stepping.Commit() : writer.Commit();
}

bool TBitmap32::SaveJPEGToMemory(std::vector<uint8_t>& out) const { return EncodeJPEG(nullptr, &out); }
