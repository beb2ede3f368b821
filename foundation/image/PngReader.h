#pragma once
// Decoding state of one PNG image through libpng. libpng reports its errors by jumping back to
// the point its caller saved; every jump lands inside this class, which turns it into a result
// code or a null image.
#include <cstddef>
#include <cstdint>
#include <cstdio>

class TPngReader {
public:
  // Results of Open.
  enum : int { Ok = 0, NotPng = 1, DecodeError = 2, NoMemory = 4 };

  TPngReader() = default;
  ~TPngReader() { Close(); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  // Checks the signature, reads the header and gives the picture's size. The file stays open
  // under the caller, positioned wherever libpng left it.
  int Open(std::FILE* file, int32_t& width, int32_t& height);
  // Decodes the whole picture as 8-bit RGB or RGBA rows (palettes, low-depth grey and
  // transparency expanded, 16-bit samples stripped, grey made RGB, the file's gamma corrected
  // to displayGamma when it has one). The block belongs to the reader; null on failure.
  const uint8_t* ReadImage(double displayGamma, int& channels, size_t& rowBytes);
  // The same decoding straight into the caller's rows (one address per picture row, each with
  // room for width pixels), always as red, green, blue, alpha: pictures without alpha get 255.
  // False when libpng raises an error (the rows may then be partly written).
  bool ReadRgbaRows(double displayGamma, uint8_t* const* rows);
  // Row by row, for pictures that are not interlaced: StartRows sets the same expansions and
  // gives the channels each row then holds (3 or 4; 0 on an error), ReadRow decodes the next row
  // into room for width x channels bytes, FinishRows reads the end of the file. False when
  // libpng raises an error.
  int StartRows(double displayGamma);
  bool ReadRow(uint8_t* row);
  bool FinishRows();
  bool Interlaced() const { return FInterlace != 0; }
  // Frees the image block and the libpng structures.
  void Close();

  // The bytes of the picture's rows as the file stores them before compression (each row with
  // its filter byte): what the file's compressed data must inflate to.
  uint64_t StoredBytes() const;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int BitDepth() const { return FBitDepth; }
  int ColourType() const { return FColourType; }

private:
  static void ReadData(struct png_struct_def* png, uint8_t* data, size_t length);
  static void Fail(struct png_struct_def* png, const char* message);
  static void Warn(struct png_struct_def* png, const char* message);
  // The expansions every read asks for; channels is the count they give.
  void SetTransforms(double displayGamma);

  struct png_struct_def* FPng = nullptr;
  struct png_info_def* FInfo = nullptr;
  std::FILE* FFile = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int FBitDepth = 0;
  int FColourType = 0;
  int FInterlace = 0;
  uint8_t* FImage = nullptr;
};
