#pragma once
// The image buffer of the whole system: textures, masks, brush images, previews and the texture
// generator's layers. Four bytes per pixel in the order red, green, blue, alpha (a little-endian
// word with red in the low byte), rows one after another without gaps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "foundation/AreaRect.h"

class TDibBitmap;
class TIStreamBase;
class TProgress;
class TOStreamBase;
class TSelectionMask;
struct jpeg_decompress_struct;
class TBlockPrefault;

class TBitmap32 {
public:
  // With padWidth set, every width given to SetWidth is rounded up to a multiple of 4.
  explicit TBitmap32(bool padWidth = false);
  ~TBitmap32();
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  // Largest pixel block a buffer holds: its byte count must fit a signed 32-bit size.
  static constexpr int64_t MaxBytes = INT32_MAX;
  // True when width x height pixels (after the pad rule of this buffer) are a size the buffer
  // can take: both non-negative and the byte count within MaxBytes. Readers test it before
  // touching the buffer.
  bool CanHold(int64_t width, int64_t height) const;

  // Size changes reallocate the block without arranging its contents: after a change the pixels
  // are undefined until written. A negative size counts as 0; a size beyond MaxBytes throws
  // std::bad_alloc and changes nothing.
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  // Both at once, checked as one size (width first, so the pad rule applies).
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t Size() const { return FSize; }
  bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
  bool PadWidth() const { return FPadWidth; }
  bool BottomUp() const { return FBottomUp; }

  // Unchecked addresses.
  uint8_t* GetRow(int32_t y) { return FPixels + static_cast<size_t>(y) * FWidth * 4; }
  const uint8_t* GetRow(int32_t y) const { return FPixels + static_cast<size_t>(y) * FWidth * 4; }
  uint8_t* GetPixel(int32_t x, int32_t y) { return GetRow(y) + static_cast<size_t>(x) * 4; }
  const uint8_t* GetPixel(int32_t x, int32_t y) const { return GetRow(y) + static_cast<size_t>(x) * 4; }
  uint8_t* Pixels() { return FPixels; }
  const uint8_t* Pixels() const { return FPixels; }
  // The pixel as a colour word (red in the low byte).
  uint32_t PixelWord(int32_t x, int32_t y) const;
  void SetPixelWord(int32_t x, int32_t y, uint32_t colour);

  // Copies size and pixels; the bottom-up and pad flags of this buffer stay.
  void Assign(const TBitmap32& other);
  // A copy of the pixel block for the caller to release with std::free; null when empty.
  uint8_t* CopyPixels() const;
  void Clear();
  void Fill(uint32_t colour);
  // Reverses the rows when the flag changes on a buffer holding pixels, then keeps the flag.
  void SetBottomUp(bool flag);
  // Takes 4-byte source pixels of which the first three are red, green, blue (or blue, green,
  // red with swapRedBlue); alpha becomes 255, padded pixels (0, 0, 0, 255).
  void SetPixels(int32_t width, int32_t height, const uint32_t* words, bool swapRedBlue);

  // The window system's bitmaps. A 24-bit picture becomes red, green, blue, 255; a 32-bit one is
  // copied byte for byte, as the callers expect.
  void AssignFromBitmap(const TDibBitmap& bitmap);
  // Only the rectangle, clipped to the picture; nothing happens for a rectangle that is not set.
  void AssignFromBitmapRect(const TDibBitmap& bitmap, const TAreaRect& rect);
  // Makes the picture 24-bit at the buffer's size and writes every pixel without its alpha.
  void AssignToBitmap(TDibBitmap& bitmap) const;

  // Alpha operations over every pixel.
  void AlphaFromGrey();
  void SetColourKey(uint32_t colour);
  void SetConstantAlpha(uint8_t value);
  const uint8_t* GetAlphaCurve();
  void AlphaFromGreyCurve();
  void CopyAlphaTo(TBitmap32& other) const;

  // A new buffer (pad clear) holding the rectangle; null when it does not lie inside this one.
  // The caller owns the result.
  std::unique_ptr<TBitmap32> CopyRect(int32_t x, int32_t y, int32_t width, int32_t height) const;
  std::unique_ptr<TBitmap32> CopyRect(const TAreaRect& rect) const;
  // Copies the other buffer in with its top-left pixel at (x, y); the part that falls outside
  // this buffer is left out.
  void PasteBitmap(int32_t x, int32_t y, const TBitmap32& other);
  // Copies the rectangle into the same place of a buffer of the same size; otherwise nothing.
  void CopyRectTo(TBitmap32& other, const TAreaRect& rect) const;

  // Sampling. Channels are combined in floats, truncated and clamped to 0..255.
  // Weighted mean over the (2 radius + 1) squared kernel (row by row) of the pixels inside the
  // picture, divided by the weights used.
  uint32_t FilterPixel(const float* kernel, int32_t radius, int32_t x, int32_t y) const;
  // The pixel inside the picture; outside, each channel continued linearly from the nearest edge
  // pixel and its inward neighbour (beyond a corner, along both axes).
  uint32_t GetPixelExtrapolated(int32_t x, int32_t y) const;
  // Bilinear sample; u and v from 0 to 1 span the picture.
  uint32_t SampleBilinear(float u, float v) const;
  // Fills the other buffer (at its own size) with this picture, or with the region starting at
  // the fractions (originU, originV) and spanning (extentU, extentV). A target size of 1 takes
  // the sample at the region's start. The region's resampling steps progress (may be null) after
  // every band of rows inside the picture (none on a small one); when it answers false the work
  // stops there with the rows below undefined, and the result is false.
  void ResampleTo(TBitmap32& other) const;
  void ResampleToWithGreyAlpha(TBitmap32& other) const;
  bool ResampleRegionTo(TBitmap32& other, float originU, float originV, float extentU, float extentV,
                        TProgress* progress = nullptr) const;
  // Rows in a band between two steps of a long pass over pixels this wide: about a million pixels,
  // a few milliseconds of the slowest pass (a JPEG at quality 100), so a step comes often enough
  // for the window to stay live and seldom enough to cost nothing.
  static int32_t ProgressBandRows(int32_t width);
  // Draws the whole source into the region of this buffer given in fractions; the part of the
  // region outside the buffer is left out.
  void StretchDraw(const TBitmap32& source, float originU, float originV, float extentU, float extentV);
  // Fills the other buffer with this picture repeated, scaled and shifted.
  void TileInto(TBitmap32& other, float scale, float offsetX, float offsetY) const;
  // The paint stroke: the brush image centred on (x, y) blended into this buffer by its alpha
  // times the opacity, inside the selection when one is given; the results also go to a second
  // buffer of this buffer's size. BlendBrushOver reads the old colours from a source buffer of
  // this size instead.
  void BlendBrush(const TBitmap32& brush, TBitmap32* second, const TSelectionMask* selection, int32_t x, int32_t y,
                  float opacity);
  void BlendBrushOver(const TBitmap32& brush, const TBitmap32& source, const TSelectionMask* selection, int32_t x,
                      int32_t y, float opacity);

  // Changed region waiting for the texture upload: the rectangle, clipped to the buffer, with a
  // copy of its pixels taken now (row by row, 4 bytes per pixel). A rectangle that is not set or
  // lies wholly outside leaves nothing pending, so the next upload is a whole one.
  void SetDirtyRect(const TAreaRect& rect);
  bool PendingUpload() const { return FPendingUpload; }
  const TAreaRect& PendingRect() const { return FPendingRect; }
  const uint8_t* PendingImage() const { return FPendingImage; }
  // Called by the upload once it sent the pending rectangle (or the whole buffer).
  void ClearPendingUpload();

  // Texture upload into the texture bound on `target` of the current OpenGL context (target and
  // formats are OpenGL enums). The pending rectangle alone goes up when the bound texture holds
  // this buffer's size at level 0 and no mipmap of it can go stale; otherwise the whole buffer
  // goes up, scaled to powers of two within the implementation's limit, as level 0 for the
  // minification filters 0 and 1 (nearest, linear) or with every mipmap level for 2 and above.
  // The size sent is reported through width and height on a whole upload only. An empty buffer
  // uploads nothing.
  void UploadTexture(uint32_t target, int32_t minFilter, int32_t internalFormat, int32_t& width, int32_t& height);
  // The smallest power of two not below n (1 for n of 1 or less).
  static int32_t NextPowerOfTwo(int32_t n);
  // The texture size of a whole upload: each side's next power of two, lowered to maxSize.
  static void TextureUploadSize(int32_t width, int32_t height, int32_t maxSize, int32_t& outWidth,
                                int32_t& outHeight);

  // Image files. Every reader returns false and leaves the buffer as it was when the file cannot
  // be opened or is not a picture it reads: sizes are checked before anything is allocated, and
  // a file shorter than its pixels is refused. On success the buffer takes the picture's size
  // (the pad rule applies; padded pixels are (0, 0, 0, 255)), pixels without alpha get 255, and
  // rows go in the order the file holds them, reversed while BottomUp is set. Targa and BMP
  // files whose rows run from the top count as holding them reversed, so they come out the same
  // way round as the usual bottom-first files.
  bool LoadTGA(const std::string& path);
  bool LoadBMP(const std::string& path);
  bool LoadPNG(const std::string& path);
  // Binary PPM, or PGM with grey; the caller chooses by extension.
  bool LoadPNM(const std::string& path, bool grey);
  bool LoadJPEG(const std::string& path);
  bool LoadJPEGFromMemory(const uint8_t* data, size_t size);
  // Writers put the file in place only when every write succeeded; false otherwise. A BMP is
  // 24-bit with the buffer's row 0 at the top; a Targa is 24- or 32-bit, top-left origin, and
  // takes sizes up to 65535; a JPEG is 24-bit baseline at the given quality (1..100).
  // The BMP and JPEG writers step progress (may be null) after every band of rows inside the
  // picture; when it answers false they stop, leave no file (an earlier one stays as it was) and
  // return false. The bytes written do not depend on the progress.
  bool SaveBMP(const std::string& path, TProgress* progress = nullptr) const;
  bool SaveTGA(const std::string& path, int depth) const;
  bool SaveJPEG(const std::string& path, int quality = JpegQuality, TProgress* progress = nullptr) const;
  bool SaveJPEGToMemory(std::vector<uint8_t>& out) const;

  static constexpr int JpegQuality = 90;
  // The display a PNG's own gamma is corrected to: a file that declares the usual 1/2.2 is
  // taken as it is.
  static constexpr double DisplayGamma = 2.2;

  // Record: int32 version 0, int32 bottom-up, int32 width, int32 height, int32 size, pixels.
  void Write(TOStreamBase& s) const;
  // Throws EStreamVersionError for a newer record and EStreamFormatError for sizes that do not
  // match (negative, a byte count other than width x height x 4 after this buffer's pad rule,
  // more than the stream holds); the buffer is unchanged then.
  void Read(TIStreamBase& s);

private:
  int32_t PaddedWidth(int32_t width) const;
  // Takes a block of the new size, keeping the first oldSize bytes of the old one.
  void Reallocate(int32_t oldSize);
  // Size without the pad rule (the window system's bitmaps keep their width).
  void SetExactSize(int32_t width, int32_t height);
  void CopyBitmapRows(const TDibBitmap& bitmap, int32_t left, int32_t top);
  // Reader steps: the buffer row that the file's row i goes to, the padding after a row of
  // fileWidth pixels, the pixel block of a fully decoded picture taken over.
  uint8_t* FileRow(int32_t i, bool reverse);
  void PadRow(uint8_t* row, int32_t fileWidth);
  void Adopt(TBitmap32& decoded);
  void StoreRows(const uint8_t* data, int32_t width, int32_t height, int layout, size_t stride, bool reverse);
  bool StoreFileRows(std::FILE* file, int32_t width, int32_t height, int layout, size_t stride, bool reverse);
  bool DecodeJPEG(std::FILE* file, const uint8_t* data, size_t size);
  // Decodes into this buffer; rows is scratch owned by the caller's frame, since a decoder
  // error jumps out of this one.
  bool ReadJPEG(jpeg_decompress_struct& codec, std::vector<uint8_t*>& rows, std::optional<TBlockPrefault>& prefault);
  bool EncodeJPEG(std::FILE* file, std::vector<uint8_t>* out, int quality = JpegQuality,
                  TProgress* progress = nullptr) const;
  void ExtrapolatedChannels(int32_t x, int32_t y, float out[4]) const;
  void SampleChannels(float u, float v, float out[4]) const;
  // The sample between pixel columns ix, ix + 1 (weight s on the second) and rows iy, iy + 1.
  void SampleTaps(int32_t ix, float s, int32_t iy, float t, float out[4]) const;
  void BlendBrushPixels(const TBitmap32& brush, const TBitmap32& oldColours, TBitmap32* second,
                        const TSelectionMask* selection, int32_t x, int32_t y, float opacity);

  uint8_t FAlphaCurve[256];
  uint8_t* FPixels = nullptr;
  uint8_t* FPendingImage = nullptr;
  TAreaRect FPendingRect;
  bool FPendingUpload = false;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FSize = 0;
  bool FBottomUp = false;
  bool FPadWidth = false;
};
