#pragma once
// Rotation of a texture layer's picture: a new picture just large enough for the turned
// rectangle, each pixel taken from the nearest source pixel, positions that fall outside the
// picture wrapped to the opposite edge so that a tiling texture fills the corners from itself.
#include <memory>

class TDibBitmap;

// The source turned counter-clockwise by the angle (radians) in the picture's bottom-up frame
// (x to the right, y upwards from the bottom-left pixel), as a new 24-bit picture. Every pixel of
// the result is written.
std::unique_ptr<TDibBitmap> RotateBitmap(const TDibBitmap& source, float angle);

float Min4(float a, float b, float c, float d);
float Max4(float a, float b, float c, float d);
