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

void WriteMdlSkinLevel(std::string& out, const TBitmap32& bitmap, int32_t step) {
  if (step < 1) step = 1;
  for (int32_t y = 0; y < bitmap.Height(); y += step)
    for (int32_t x = 0; x < bitmap.Width(); x += step) {
      const uint8_t* p = bitmap.GetPixel(x, y);
      out += char(p[2]);
      out += char(p[1]);
      out += char(p[0]);
    }
}
