#pragma once
// The vertex-normal table of the MDL model format, shared by the formats of that family (HMP5
// terrain tiles store an index into it per vertex).
#include <cstdint>

constexpr int MdlVertexNormalCount = 162;
extern const float MdlVertexNormals[MdlVertexNormalCount][3];

// The entry closest in direction to n: the largest positive dot product, the first on ties; 0 when
// no entry points the same way as n (a zero vector, or one with NaNs).
uint8_t NearestNormalIndex(const float n[3]);
