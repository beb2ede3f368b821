#include "export/MdlFormat.h"

#include <cmath>

#include "foundation/image/Bitmap32.h"

uint8_t NearestMdlNormal(const TVector3d& normal) {
  const float n[3] = {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)};
  return NearestNormalIndex(n);
}

uint16_t PackMdlCoordinate(float value) {
  if (!(value > 0)) return 0;
  if (value >= 65535.0f) return 65535;
  return uint16_t(value);
}

bool WriteMdlSkinLevel(std::string& out, const TBitmap32& bitmap, int32_t step,
                       const std::function<bool(int64_t pixels)>& progress) {
  if (step < 1) step = 1;
  const int32_t across = (bitmap.Width() + step - 1) / step;
  const int32_t band = TBitmap32::ProgressBandRows(across);
  int32_t rows = 0;
  for (int32_t y = 0; y < bitmap.Height(); y += step) {
    // A row at a time into its place, rather than a byte at a time onto the end.
    const size_t at = out.size();
    out.resize(at + size_t(across) * 3);
    char* d = out.data() + at;
    const uint8_t* row = bitmap.GetRow(y);
    for (int32_t i = 0; i < across; ++i, d += 3) {
      const uint8_t* p = row + size_t(i) * size_t(step) * 4;
      d[0] = char(p[2]);
      d[1] = char(p[1]);
      d[2] = char(p[0]);
    }
    if (progress && ++rows % band == 0 && !progress(int64_t(band) * across)) return false;
  }
  return true;
}
