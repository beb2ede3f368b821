#pragma once
// A four-component float vector with its own stream record (texture planes, material offsets,
// colour arrays).
class TOStreamBase;
class TIStreamBase;

class TVector4d {
public:
  TVector4d() = default;
  TVector4d(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  TVector4d(const TVector4d&) = default;
  TVector4d& operator=(const TVector4d&) = default;
  virtual ~TVector4d() = default;

  TVector4d Assign(const TVector4d& other);
  TVector4d Scaled(float factor) const { return {x * factor, y * factor, z * factor, w * factor}; }
  float Length() const;
  // Cross product of the x, y, z parts; w is 0.
  static TVector4d Cross(const TVector4d& a, const TVector4d& b);
  // Divided by Length; the zero vector is returned unchanged.
  TVector4d Normalized() const;

  bool operator==(const TVector4d& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

  // int32 0, then x, y, z, w. The reader does not check the version.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
};
