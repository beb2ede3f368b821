#include "plugins/corekit/NormalMapExport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "foundation/Progress.h"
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

// Passes the steps on (to nobody when null) and keeps that the work was asked to stop.
class TStopSeen : public TProgress {
public:
  explicit TStopSeen(TProgress* whole) : FWhole(whole) {}
  bool Step(int64_t count, int64_t maximum) override {
    if (FWhole && !FStopped && !FWhole->Step(count, maximum)) FStopped = true;
    return !FStopped;
  }
  bool Stopped() const { return FStopped; }

private:
  TProgress* FWhole;
  bool FStopped = false;
};

}  // namespace

TFilesSaved ExportNormalMapFile(const TPluginHostTable& host, const std::string& path, int32_t w, int32_t h,
                                int32_t encoding, TProgress* progress) {
  TFilesSaved result;
  if (w < 1 || h < 1 || w > kNormalMapMaxSize || h > kNormalMapMaxSize) {
    result.Failed = {path};
    return result;
  }
  TImageFileWriter out(path);
  if (!out.Ok()) {
    result.Failed = {path};
    result.Errors = {errno};
    return result;
  }
  WriteBmp24Header(out, w, h);
  // Stopped anywhere, the temporary file goes with the writer and path is untouched.
  TStopSeen stop(progress);
  TImageWriteProgress steps(out, &stop);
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
    if (!steps.Step(h - y, h)) break;
  }
  const bool written = !stop.Stopped() && steps.Commit();
  const int error = errno;  // the failed call's reason (a full disk)
  result.Stopped = stop.Stopped();
  if (!written && !result.Stopped) {
    result.Failed = {path};
    result.Errors = {error};
  }
  return result;
}
