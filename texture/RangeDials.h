#pragma once
// Three small drawings of a texture layer's ranges: the altitude range as a bar on a vertical
// scale, the slope range as a thick arc on a quarter dial and the aspect range as a pie segment
// on a compass. Each paints over what the picture already holds (callers clear it to white) in
// red while the range is on and in grey while it is off. Coordinates are picture pixels, x to
// the right and y downwards; computed coordinates are truncated toward zero.
#include <cstdint>

class TBitmap32;
class TTextureLayer;

// Colours as the layer dialogs give them: red in the low byte, then green, then blue.
constexpr uint32_t DialRed = 255;
constexpr uint32_t DialGrey = 8421504;
constexpr uint32_t DialWhite = 16777215;
constexpr uint32_t DialBlack = 0;

// The scale runs from 1 at the top of the rectangle to -1 at its bottom; values outside are
// drawn at the ends.
void DrawAltitudeRange(TBitmap32& image, bool on, float min, float max, int32_t left, int32_t top, int32_t width,
                       int32_t height);
// The lower right quarter of the ellipse around the centre: 0 degrees straight down, 90 right.
void DrawSlopeRange(TBitmap32& image, bool on, float minDegrees, float maxDegrees, int32_t centreX, int32_t centreY,
                    int32_t radiusX, int32_t radiusY);
// North up, east right: the sector swept clockwise from the minimum to the maximum direction,
// or the whole compass when both are equal, with a line towards the middle direction.
void DrawAspectRange(TBitmap32& image, bool on, float minDegrees, float maxDegrees, int32_t left, int32_t top,
                     int32_t width, int32_t height);
// The picture cleared to white with the layer's three ranges side by side in thirds of its width
// (altitude, slope, aspect); only white without a layer.
void DrawLayerRanges(TBitmap32& image, const TTextureLayer* layer);
