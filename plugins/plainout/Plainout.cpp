// plainout: exports the heightmap as a headerless file of samples of one of seven types, the lowest
// height written as 0 and the highest as the type's largest value (1.0 for floats).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugins/common/ByteFile.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/plainout/RawExportForm.h"

namespace {

// The largest value of each integer sample type, which the highest height becomes.
constexpr double kMultiplier[] = {127.0, 255.0, 32767.0, 65535.0, 2147483647.0, 4294967295.0};
constexpr int kSampleBytes[] = {1, 1, 2, 2, 4, 4, 4};

// The heightmap as samples of the chosen type, row after row.
std::vector<uint8_t> HeightsAsRaw(TPluginHostTable* host, int format) {
  int32_t lo = 0, hi = 0;
  host->GetMinMaxHeight(&lo, &hi);
  const int64_t d = int64_t(hi) - lo;
  const int32_t w = host->GetHeightMapWidth();
  const int32_t h = host->GetHeightMapHeight();

  lwplugin::TByteWriter out;
  out.Bytes().reserve(size_t(w) * size_t(h) * kSampleBytes[format]);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int64_t above = int64_t(host->GetHeight(x, y)) - lo;
      if (format == rfFloat) {
        out.F32(d > 0 ? float(double(above) / double(d)) : 0.0f);
        continue;
      }
      // Scaled in one step: (above x multiplier) is exact in a double, so the highest height reaches
      // the multiplier itself instead of falling one short through a rounded 1 / d.
      const double v = d > 0 ? double(above) * kMultiplier[format] / double(d) : 0.0;
      const int64_t n = static_cast<int64_t>(v);
      switch (format) {
        case rfByte:
        case rfUnsignedByte: out.U8(uint8_t(n)); break;
        case rfShort:
        case rfUnsignedShort: out.U16(uint16_t(n)); break;
        default: out.U32(uint32_t(n)); break;
      }
    }
  }
  return std::move(out.Bytes());
}

void ExportRaw(TPluginHostTable* host) {
  std::string fileName, directory;
  int format = rfByte;
  TRawExportForm form(host, fileName, directory, format);
  // Written while the window is open: a file that cannot be written is named with the reason, and
  // the window stays with what was typed; nothing is left behind.
  form.Write = [&] {
    if (host->GetHeightMapWidth() <= 0 || host->GetHeightMapHeight() <= 0) return true;
    return lwplugin::SaveFilesOrSay({{directory + fileName + ".raw", HeightsAsRaw(host, format)}});
  };
  form.ShowModal();
}

const lwplugin::TEntryDef kEntries[] = {
    {"Raw Exporter", lwplugin::kAuthor, "Export heightmap as RAW file", pkExporter, ExportRaw},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
