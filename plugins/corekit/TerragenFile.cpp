#include "plugins/corekit/TerragenFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/CheckedSize.h"

namespace {

class TCursor {
public:
  explicit TCursor(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  size_t Remaining() const { return FBytes.size() - FPos; }
  bool Has(size_t n) const { return n <= Remaining(); }
  void Need(size_t n, const char* what) const {
    if (!Has(n)) throw ETerragenError(std::string("the file ends inside ") + what);
  }
  template <class T>
  T Get() {
    T v;
    std::memcpy(&v, FBytes.data() + FPos, sizeof v);
    FPos += sizeof v;
    return v;
  }
  std::string Text(size_t n) {
    std::string s(reinterpret_cast<const char*>(FBytes.data() + FPos), n);
    FPos += n;
    return s;
  }
  void Skip(size_t n) { FPos += n; }
  const uint8_t* Here() const { return FBytes.data() + FPos; }

private:
  const std::vector<uint8_t>& FBytes;
  size_t FPos = 0;
};

template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + std::strlen(tag)); }

}  // namespace

TTerragenFile ReadTerragen(const std::vector<uint8_t>& bytes) {
  TCursor in(bytes);
  if (!in.Has(16) || in.Text(8) != "TERRAGEN" || in.Text(8) != "TERRAIN ")
    throw ETerragenForeignFile();
  TTerragenFile file;
  bool haveElevations = false;
  while (in.Has(4)) {
    const std::string tag = in.Text(4);
    if (tag == "EOF ") break;
    if (tag == "SIZE" || tag == "XPTS" || tag == "YPTS") {
      in.Need(4, tag.c_str());
      const int32_t v = in.Get<int16_t>();
      in.Skip(2);
      if (tag == "SIZE")
        file.Nx = file.Ny = v + 1;
      else if (tag == "XPTS")
        file.Nx = v;
      else
        file.Ny = v;
    } else if (tag == "SCAL") {
      in.Need(12, "SCAL");
      file.Sx = in.Get<float>();
      file.Sy = in.Get<float>();
      file.Sz = in.Get<float>();
      file.HasScale = true;
      for (float s : {file.Sx, file.Sy, file.Sz})
        if (!std::isfinite(s) || s <= 0) throw ETerragenError("the file's scale is not a positive number");
    } else if (tag == "CRAD" || tag == "CRVM") {
      in.Need(4, tag.c_str());
      in.Skip(4);
    } else if (tag == "ALTW") {
      // The sizes must be known, sensible and covered by the bytes present before anything is
      // allocated.
      if (file.Nx < 2 || file.Ny < 2) throw ETerragenError("the elevations come without a size of two points or more");
      if (!MapSizeAllowed(file.Nx, file.Ny)) throw ETerragenError("the terrain is larger than a heightmap may be");
      const uint64_t count = uint64_t(file.Nx) * uint64_t(file.Ny);
      in.Need(4, "ALTW");
      file.HeightScale = in.Get<int16_t>();
      file.BaseHeight = in.Get<int16_t>();
      if (count > in.Remaining() / 2) throw ETerragenError("the file ends inside its elevations");
      file.Elevations.resize(count);
      std::memcpy(file.Elevations.data(), in.Here(), count * 2);
      in.Skip(count * 2);
      if (count % 2 != 0 && in.Has(2)) in.Skip(2);
      haveElevations = true;
    }
    // Any other tag: the next four bytes are read as the next tag.
  }
  if (!haveElevations) throw ETerragenError("the file has no elevations");
  if (file.Elevations.size() != uint64_t(file.Nx) * uint64_t(file.Ny))
    throw ETerragenError("the file's size chunks contradict its elevations");
  return file;
}

std::vector<uint8_t> EncodeTerragen(const TTerragenFile& file) {
  std::vector<uint8_t> out;
  out.reserve(64 + file.Elevations.size() * 2);
  PutTag(out, "TERRAGEN");
  PutTag(out, "TERRAIN ");
  PutTag(out, "SIZE");
  Put<int16_t>(out, static_cast<int16_t>(std::min(file.Nx, file.Ny) - 1));
  Put<int16_t>(out, 0);
  PutTag(out, "XPTS");
  Put<int16_t>(out, static_cast<int16_t>(file.Nx));
  Put<int16_t>(out, 0);
  PutTag(out, "YPTS");
  Put<int16_t>(out, static_cast<int16_t>(file.Ny));
  Put<int16_t>(out, 0);
  PutTag(out, "SCAL");
  Put(out, file.Sx);
  Put(out, file.Sy);
  Put(out, file.Sz);
  PutTag(out, "ALTW");
  Put(out, file.HeightScale);
  Put(out, file.BaseHeight);
  for (int16_t e : file.Elevations) Put(out, e);
  if (file.Elevations.size() % 2 != 0) Put<int16_t>(out, 0);
  PutTag(out, "EOF ");
  return out;
}
