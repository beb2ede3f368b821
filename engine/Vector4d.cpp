#include "engine/Vector4d.h"

#include <cmath>

#include "foundation/Streams.h"

TVector4d TVector4d::Assign(const TVector4d& other) {
  x = other.x;
  y = other.y;
  z = other.z;
  w = other.w;
  return *this;
}

float TVector4d::Length() const {
  float sum = x * x + y * y + z * z + w * w;
  return sum != 0 ? std::sqrt(sum) : 0.0f;
}

TVector4d TVector4d::Cross(const TVector4d& a, const TVector4d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

TVector4d TVector4d::Normalized() const {
  float length = Length();
  if (length == 0) return *this;
  return {x / length, y / length, z / length, w / length};
}

void TVector4d::Write(TOStreamBase& s) const { s << int32_t(0) << x << y << z << w; }

void TVector4d::Read(TIStreamBase& s) {
  int32_t version = 0;
  s >> version >> x >> y >> z >> w;
}
