#include "plugins/quillgrid/DarkBasicMatrix.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/ByteFile.h"

void ReadDarkBasicMatrix(TPluginHostTable& host, const std::vector<uint8_t>& bytes) {
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  const float scale = host.GetHeightScale();
  lwplugin::TByteReader in(bytes);
  const int64_t nx = int64_t(in.Get<int32_t>()) + 1;
  const int64_t nz = int64_t(in.Get<int32_t>()) + 1;
  in.Get<float>();  // tile width and depth play no part
  in.Get<float>();
  if (nx < 1 || nz < 1) throw lwplugin::EDamagedFile("the matrix has a negative size");
  // A matrix larger than the heightmap is not imported; the heightmap is never resized.
  if (nx > w || nz > h) return;
  // Every height is present before the first one changes the map.
  in.Need(size_t(nx * nz) * 4);
  if (!std::isfinite(scale) || scale == 0.0f) return;
  for (int32_t r = 0; r < nz; ++r) {
    for (int32_t c = 0; c < nx; ++c) {
      const double v = double(in.Get<float>()) / scale;
      // The export stored height x scale as the nearest float, a little above or below: the
      // nearest whole height gives each sample back. Heights beyond the map's range are held at its
      // limits rather than wrapped.
      const double held = std::isnan(v) ? 0.0 : std::clamp(std::round(v), -32767.0, 32767.0);
      host.SetHeight(c, r, static_cast<int32_t>(held));
    }
  }
}
