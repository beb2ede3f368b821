#pragma once
// Terragen .ter terrain files: "TERRAGEN", "TERRAIN ", then tagged chunks (SIZE, XPTS, YPTS, SCAL,
// CRAD, CRVM, ALTW, "EOF "). An elevation e stands for the altitude BaseHeight + e x HeightScale /
// 65536 in terrain units, and a terrain unit is SCAL's z in metres. Elevations run row after row,
// the file's first row being the southern edge, each row west to east.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A file that ends early or contradicts itself.
class ETerragenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file that is no Terragen terrain at all (its first sixteen bytes say something else), as
// opposed to a Terragen file that is damaged.
class ETerragenForeignFile : public ETerragenError {
public:
  ETerragenForeignFile() : ETerragenError("not a Terragen terrain file") {}
};

struct TTerragenFile {
  int32_t Nx = 0, Ny = 0;  // points along x and y
  bool HasScale = false;
  float Sx = 30, Sy = 30, Sz = 30;  // metres per point and per terrain unit
  int16_t HeightScale = 0;
  int16_t BaseHeight = 0;
  std::vector<int16_t> Elevations;  // Nx x Ny, the file's order

  // The altitude of elevation i in terrain units.
  double Altitude(size_t i) const { return BaseHeight + Elevations[i] * (HeightScale / 65536.0); }
};

// Reads a whole file's bytes. Throws ETerragenError for a file that does not start with the two
// magic words, has no complete elevation chunk, gives fewer than two points along an axis, a
// non-positive or non-finite scale, or ends inside a chunk before the elevations are complete.
// Chunks after the elevations and "EOF " are optional (some writers leave "EOF " out); unknown
// tags are passed over four bytes at a time.
TTerragenFile ReadTerragen(const std::vector<uint8_t>& bytes);

// The file's bytes: header, SIZE (min(Nx, Ny) - 1), XPTS, YPTS, SCAL, ALTW with a padding
// elevation when the count is odd, "EOF ".
std::vector<uint8_t> EncodeTerragen(const TTerragenFile& file);
