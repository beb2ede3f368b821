#include "plugins/corekit/TesterFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plugins/common/BmpFile.h"
#include "plugins/common/ByteFile.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/corekit/HeightTools.h"
#include "plugins/corekit/IniFile.h"

bool WriteTesterSettings(const TPluginHostTable& host, const std::string& path) {
  const float width = host.GetTerrainWidth();
  const double tile = std::isfinite(width) ? std::trunc(double(width)) : 0.0;
  const long long tileSize = static_cast<long long>(
      std::clamp(tile, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
  return WriteIniValues(path, "Settings",
                        {{"textureName", kTesterTextureFile},
                         {"heightMapName", kTesterHeightMapFile},
                         {"heightMapSize", std::to_string(host.GetHeightMapWidth())},
                         {"tileSize", std::to_string(tileSize)},
                         {"heightScale", GeneralText(host.GetHeightScale())},
                         {"sampleStep", "4"}});
}

bool WriteTesterHeightMap(const TPluginHostTable& host, const std::string& path) {
  const int32_t w = std::max(host.GetHeightMapWidth(), 0);
  const int32_t h = std::max(host.GetHeightMapHeight(), 0);
  lwplugin::TByteWriter out;
  out.Bytes().reserve(size_t(w) * size_t(h) * 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out.U16(static_cast<uint16_t>(host.GetHeight(x, y)));
  return lwplugin::SaveFileSafely(path, out.Bytes());
}

bool WriteTesterTexture(const TPluginHostTable& host, const std::string& path) {
  int32_t w = 0, h = 0;
  lwplugin::THostBlock pixels(&host);
  host.GetTexture(&w, &h, pixels.BlockSlot());
  if (!pixels.Get() || w < 1 || h < 1) return true;
  lwplugin::TBmpImage picture = lwplugin::MakeBmp(w, h, 24);
  const auto* source = static_cast<const uint8_t*>(pixels.Get());
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = picture.Row(y);
    const uint8_t* from = source + size_t(y) * size_t(w) * 4;
    for (int32_t x = 0; x < w; ++x, row += 3, from += 4) {
      row[0] = from[2];
      row[1] = from[1];
      row[2] = from[0];
    }
  }
  pixels.Release();
  return lwplugin::SaveFileSafely(path, lwplugin::EncodeBmp(picture));
}
