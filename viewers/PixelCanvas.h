#pragma once
// A pen on a 32-bit picture (words 0x00RRGGBB, as the 2D views keep their pictures): the drawing
// surface of the views' overlays and cursors. The pen either sets pixels (copy) or flips them with
// exclusive-or, so that drawing the same figure twice in that mode leaves the picture as it was.
// Lines follow the window system's rule: a line from a to b covers a but not b, so a closed figure
// drawn as lines touches each pixel once. Pixels outside the picture, or outside the clip rectangle
// while one is set, are skipped, and a figure costs in proportion to its part inside them.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

enum class TPenMode : uint8_t { pmCopy, pmXor };

// Colours are the class library's packed colour: red in the low byte, then green, then blue.
constexpr uint32_t clBlack = 0x000000;
constexpr uint32_t clWhite = 0xFFFFFF;
constexpr uint32_t clRed = 0x0000FF;
constexpr uint32_t clYellow = 0x00FFFF;

// The 32-bit picture word of a packed colour.
inline uint32_t ColourToPixel(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

class TPixelCanvas {
public:
  TPixelCanvas() = default;
  TPixelCanvas(const TPixelCanvas&) = delete;
  TPixelCanvas& operator=(const TPixelCanvas&) = delete;

  // The picture drawn on: `stride` words per line. Without one (null) nothing is drawn. The clip
  // becomes the whole picture.
  void Attach(uint32_t* pixels, int32_t stride, int32_t width, int32_t height);
  void Detach() { Attach(nullptr, 0, 0, 0); }
  bool HasSurface() const { return FPixels != nullptr; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  // Drawing touches only left <= x < right, top <= y < bottom of the picture until ResetClip: a
  // part of the picture drawn again gets its figures' pixels in that part, as drawing them whole
  // would put them there, without walking the rest of them.
  void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ResetClip() { SetClip(0, 0, FWidth, FHeight); }

  TPenMode GetPenMode() const { return FPenMode; }
  void SetPenMode(TPenMode mode) { FPenMode = mode; }
  uint32_t GetPenColour() const { return FPenColour; }
  void SetPenColour(uint32_t colour) { FPenColour = colour & 0xFFFFFF; }

  void MoveTo(int32_t x, int32_t y) {
    FPenX = x;
    FPenY = y;
  }
  // A line from the pen position to (x, y), that point excluded; the pen moves there.
  void LineTo(int32_t x, int32_t y);
  // The whole ellipse inscribed in the box left..right - 1, top..bottom - 1 (an arc whose start and
  // end points coincide). An empty box draws nothing.
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Fills left <= x < right, top <= y < bottom with the colour (always copied).
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);

  // Told the rectangle (right and bottom excluded) of every change, so that a window can show it.
  std::function<void(int32_t left, int32_t top, int32_t right, int32_t bottom)> OnChanged;

private:
  void Plot(int32_t x, int32_t y) {
    if (x < FClipLeft || x >= FClipRight || y < FClipTop || y >= FClipBottom) return;
    uint32_t& p = FPixels[size_t(y) * size_t(FStride) + size_t(x)];
    p = FPenMode == TPenMode::pmXor ? p ^ ColourToPixel(FPenColour) : ColourToPixel(FPenColour);
  }
  void Changed(int32_t left, int32_t top, int32_t right, int32_t bottom);

  uint32_t* FPixels = nullptr;
  int32_t FStride = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TPenMode FPenMode = TPenMode::pmCopy;
  uint32_t FPenColour = clBlack;
  int32_t FPenX = 0;
  int32_t FPenY = 0;
  int32_t FClipLeft = 0, FClipTop = 0, FClipRight = 0, FClipBottom = 0;
  // Samples the ring of an ellipse box of that size.
  void MakeRing(int32_t width, int32_t height);
  // The ring of the last ellipse's box size, each pixel once: the columns of row r (offsets from
  // the box's left, increasing) are FRingColumns[FRingRowStart[r] .. FRingRowStart[r + 1] - 1].
  // A cursor moved around redraws the same ring without sampling it again.
  std::vector<int32_t> FRingColumns;
  std::vector<int32_t> FRingRowStart;
  int32_t FRingWidth = -1, FRingHeight = -1;
};
