#pragma once
// Drawing on the mask editor's 32-bit pictures (words 0x00RRGGBB): the water tint over the
// terrain and wide pen lines for the drawn groups and the rubber line.
#include <cstdint>

#include "viewers/PixelCanvas.h"

class TDibBitmap;
class TTileHeightMap;

// Packed colour (red in the low byte) of the water tint.
constexpr uint32_t clWaterBlue = 0xFF0000;

// Paints the picture pixel of every cell blue whose height is at or below the level (below set),
// or above it (below clear). The picture has the map's size and 32 bits per pixel; anything else
// is left alone.
void PaintWater(TDibBitmap& picture, const TTileHeightMap& map, float level, bool below);

// A pen line of the given width from (x0, y0) to (x1, y1) on a 32-bit picture. Width 1 (or less)
// is the thin line of the pixel canvas (the end point left out); a wider pen covers every pixel
// whose centre lies within half the width of the segment, ends rounded. In exclusive-or mode each
// pixel is flipped once, so drawing the same line twice leaves the picture as it was. A line whose
// ends coincide draws nothing.
void DrawPenLine(TDibBitmap& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, uint32_t colour,
                 TPenMode mode);

// Fills the single pixel (x, y) with the colour when it lies in the picture.
void FillPicturePixel(TDibBitmap& picture, int32_t x, int32_t y, uint32_t colour);
