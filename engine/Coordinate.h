#pragma once
// A pair of four-component vectors with a kind: textures keep their coordinate-generation planes
// in the first vector, materials their texture offset and scale.
#include <cstdint>

#include "engine/Vector4d.h"

class TOStreamBase;
class TIStreamBase;

class TCoordinate {
public:
  TCoordinate() = default;
  explicit TCoordinate(const TVector4d& first) : First(first) {}
  TCoordinate(const TCoordinate& other) : First(other.First) {}
  // Copies the first vector only.
  TCoordinate& operator=(const TCoordinate& other) {
    First = other.First;
    return *this;
  }

  // int32 0, int32 kind, the first and the second vector's records.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  int8_t Kind = 0;
  TVector4d First;
  TVector4d Second;
};
