#pragma once
// Pieces of the MDL model format (3D GameStudio MDL5): the 162-entry vertex normal table, the
// normal index, packed 16-bit coordinates and the mip levels of an embedded 24-bit skin.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/geometry/MdlVertexNormals.h"
#include "foundation/geometry/Vector.h"

class TBitmap32;

// The entry whose dot product with the normal is positive and closest to 1 (the first one on a
// tie); 0 when no entry has a positive dot product.
uint8_t NearestMdlNormal(const TVector3d& normal);
// Truncated toward zero and held to 0..65535; a value that is not a number gives 0.
uint16_t PackMdlCoordinate(float value);
// Appends one skin level: every step-th pixel of every step-th row from the first stored row,
// three bytes per pixel (blue, green, red). step (may be empty) is told the pixels appended after
// every band of rows (a large skin takes seconds); once it answers false the level stops there
// unfinished and the result is false.
bool WriteMdlSkinLevel(std::string& out, const TBitmap32& bitmap, int32_t step,
                       const std::function<bool(int64_t pixels)>& progress = nullptr);
