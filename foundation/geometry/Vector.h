#pragma once
// Plain points and directions of two and three 32-bit floats. In world space y is up and the
// terrain's ground plane is x, z; in heightmap space a TVector2d counts cells.
#include <cmath>

struct TVector2d {
  float x = 0;
  float y = 0;

  TVector2d() = default;
  TVector2d(float ax, float ay) : x(ax), y(ay) {}

  bool operator==(const TVector2d& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TVector2d& o) const { return !(*this == o); }
  TVector2d operator+(const TVector2d& o) const { return {x + o.x, y + o.y}; }
  TVector2d operator-(const TVector2d& o) const { return {x - o.x, y - o.y}; }
  TVector2d operator*(float f) const { return {x * f, y * f}; }
};

struct TVector3d {
  float x = 0;
  float y = 0;
  float z = 0;

  TVector3d() = default;
  TVector3d(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  bool operator==(const TVector3d& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const TVector3d& o) const { return !(*this == o); }
  TVector3d operator+(const TVector3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  TVector3d operator-(const TVector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  TVector3d operator-() const { return {-x, -y, -z}; }
  TVector3d operator*(float f) const { return {x * f, y * f, z * f}; }
  TVector3d operator/(float f) const { return {x / f, y / f, z / f}; }
  TVector3d& operator+=(const TVector3d& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  TVector3d& operator-=(const TVector3d& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  TVector3d& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }

  float Dot(const TVector3d& o) const { return x * o.x + y * o.y + z * o.z; }
  TVector3d Cross(const TVector3d& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Divided by its length; a zero vector stays as it is.
  TVector3d Normalised() const {
    float len = Length();
    return len != 0 ? TVector3d(x / len, y / len, z / len) : *this;
  }
  void Normalise() { *this = Normalised(); }
};

inline TVector3d operator*(float f, const TVector3d& v) { return v * f; }
