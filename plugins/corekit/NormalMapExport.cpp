#include "plugins/corekit/NormalMapExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/image/ImageFileIO.h"

uint8_t EncodeNormalComponent(float c) {
  const float v = c * 127.0f + 127.0f;
  if (!(v > 0)) return 0;  // also NaN
  return static_cast<uint8_t>(std::min(v, 254.0f));
}

namespace {

float Fraction(int32_t i, int32_t n) {
  return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
}

}  // namespace

bool ExportNormalMapFile(const TPluginHostTable& host, const std::string& path, int32_t w, int32_t h,
                         int32_t encoding) {
  if (w < 1 || h < 1 || w > kNormalMapMaxSize || h > kNormalMapMaxSize) return false;
  TImageFileWriter out(path);
  if (!out.Ok()) return false;
  WriteBmp24Header(out, w, h);
  // The file holds its rows bottom-up; each row is written as it is sampled, so the picture never
  // has to be held whole.
  std::vector<uint8_t> row(Bmp24RowSize(w), 0);
  for (int32_t y = h - 1; y >= 0 && out.Ok(); --y) {
    const float v = Fraction(y, h);
    for (int32_t x = 0; x < w; ++x) {
      float n[3] = {0, 0, 0};
      host.GetNormal(Fraction(x, w), v, n);
      const uint8_t r = EncodeNormalComponent(n[0]);
      const uint8_t g = EncodeNormalComponent(encoding == kNormalEncodingRgb ? n[1] : n[2]);
      const uint8_t b = EncodeNormalComponent(encoding == kNormalEncodingRgb ? n[2] : n[1]);
      uint8_t* p = row.data() + size_t(x) * 3;
      p[0] = b, p[1] = g, p[2] = r;
    }
    out.Write(row.data(), row.size());
  }
  return out.Commit();
}
