#include "plugins/corekit/TerragenTransfer.h"

#include <stdexcept>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/FileFormats.h"
#include "foundation/image/ImageFileIO.h"
#include "platform/BitmapDialogs.h"
#include "platform/SaveContract.h"

namespace {

constexpr double kLimit = 32767;

int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L)); }

// A string or block the host handed out, released through its allocator.
class THostString {
public:
  explicit THostString(const TPluginHostTable& host) : FHost(host) {}
  ~THostString() {
    if (Text) FHost.HostFree(Text);
  }
  THostString(const THostString&) = delete;
  THostString& operator=(const THostString&) = delete;
  char* Text = nullptr;

private:
  const TPluginHostTable& FHost;
};

}  // namespace

TTerragenFile BuildTerragenExport(const TPluginHostTable& host) {
  TTerragenFile file;
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  const float tw = host.GetTerrainWidth();
  const float td = host.GetTerrainDepth();
  const double scale = host.GetHeightScale();
  file.Nx = w;
  file.Ny = h;
  file.HasScale = true;
  file.Sx = tw / static_cast<float>(w);
  file.Sy = td / static_cast<float>(h);
  file.Sz = file.Sx;
  if (!(file.Sz > 0) || !std::isfinite(file.Sz)) file.Sz = 1;

  int32_t lo = 0, hi = 0;
  host.GetMinMaxHeight(&lo, &hi);
  const int32_t mid = lo + (hi - lo) / 2;

  // Altitude in terrain units of a sample: sample x k, k = height scale / metres per unit. The
  // base holds the middle altitude and the elevations the rest, in steps of HeightScale / 65536
  // units: one step per height unit (HeightScale = 65536 k) when that fits, coarser steps when
  // the range needs them. A range beyond what 16-bit fields hold at this vertical unit gets a
  // larger unit.
  double k = 0, dev = 0;
  int16_t base = 0;
  int32_t heightScale = 1;
  for (int pass = 0; pass < 3; ++pass) {
    k = scale / file.Sz;
    base = Clamp16(mid * k);
    dev = std::max(std::fabs(lo * k - base), std::fabs(hi * k - base));
    const double need = std::ceil(dev * 65536.0 / kLimit);
    heightScale = static_cast<int32_t>(std::clamp(std::max(std::round(65536.0 * k), need), 1.0, kLimit));
    const double grow = std::max(need / kLimit, std::fabs(mid * k) / kLimit);
    if (grow <= 1.0) break;
    file.Sz = static_cast<float>(file.Sz * grow * 1.001);
  }
  file.HeightScale = static_cast<int16_t>(heightScale);
  file.BaseHeight = base;

  const double step = heightScale / 65536.0;
  file.Elevations.reserve(size_t(w) * size_t(h));
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) file.Elevations.push_back(Clamp16((host.GetHeight(x, y) * k - base) / step));
  return file;
}

bool ExportTerragenFile(const TPluginHostTable& host, const std::string& path) {
  // The point counts are 16-bit fields; a larger map cannot be written truthfully.
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return false;
  const std::vector<uint8_t> bytes = EncodeTerragen(BuildTerragenExport(host));
  TImageFileWriter out(path);
  if (!out.Ok()) return false;
  out.Write(bytes.data(), bytes.size());
  return out.Commit();
}

bool ImportTerragenFile(const TPluginHostTable& host, const std::string& path) {
  std::vector<uint8_t> bytes;
  {
    TFilePtr in = OpenImageFile(path);
    if (!in || !ReadRest(in.get(), bytes)) return false;
  }
  const TTerragenFile file = ReadTerragen(bytes);

  // The vertical unit: the file's SCAL, else the project's height scale.
  double unit = file.HasScale ? file.Sz : host.GetHeightScale();
  if (!(unit > 0) || !std::isfinite(unit)) unit = 1;

  // Height scale: one file step per height unit, so a file whose base sits on a step comes back
  // sample for sample; a range too wide for 16-bit samples at that scale gets a coarser one.
  double heightScale = file.HeightScale != 0 ? std::fabs(file.HeightScale) * unit / 65536.0 : unit;
  double highest = 0;
  for (size_t i = 0; i < file.Elevations.size(); ++i) highest = std::max(highest, std::fabs(file.Altitude(i) * unit));
  if (std::lround(highest / heightScale) > kLimit) heightScale = highest / kLimit;

  int32_t w = host.GetHeightMapWidth();
  int32_t h = host.GetHeightMapHeight();
  if ((file.Nx != w || file.Ny != h) && host.ResizeHeightMap(file.Nx, file.Ny, 0)) {
    w = host.GetHeightMapWidth();
    h = host.GetHeightMapHeight();
  }
  if (file.HasScale) host.SetTileSize(static_cast<float>(w) * file.Sx);
  host.SetHeightScale(static_cast<float>(heightScale));
  size_t i = 0;
  for (int32_t y = file.Ny - 1; y >= 0; --y)
    for (int32_t x = 0; x < file.Nx; ++x, ++i)
      if (x < w && y < h) host.SetHeight(x, y, Clamp16(file.Altitude(i) * unit / heightScale));
  return true;
}

void ImportTerragen(TPluginHostTable* host) {
  THostString name(*host);
  if (!host->OpenFileDialog(&name.Text, kTerragenFilter) || !name.Text) return;
  try {
    if (!ImportTerragenFile(*host, name.Text)) throw ETerragenError("the file could not be read");
  } catch (const ETerragenForeignFile&) {
    // A file of another kind changes nothing and shows nothing. A damaged Terragen file throws on
    // to the host, which reports it: silence would tell the user the import succeeded.
  }
}

void ExportTerragen(TPluginHostTable* host) {
  // Terragen bytes only: another name, a picture's, would have its file replaced by them. A file
  // that cannot be written leaves nothing behind, is named with the reason, and the save dialog
  // comes back to choose another.
  SaveAskingAgain(
      "terrain", ".ter",
      [host](const std::string&) -> std::optional<std::string> {
        THostString name(*host);
        if (!host->SaveFileDialog(&name.Text, kTerragenFilter) || !name.Text) return std::nullopt;
        return std::string(name.Text);
      },
      [host](const std::string& file) { return ExportTerragenFile(*host, file); });
}
