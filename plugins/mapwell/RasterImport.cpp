#include "plugins/mapwell/RasterImport.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Dialogs.h"

namespace {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

// A stored sample: the low 16 bits would turn 40000 into a deep hole, so heights beyond the
// map's range -32767..32767 are held at its ends.
int32_t ToSample(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  return static_cast<int32_t>(std::clamp(v, -32767.0, 32767.0));
}

}  // namespace

void ImportRaster(TPluginHostTable& host, const std::string& fileName, int32_t startX, int32_t startY) {
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  struct TPop {
    ~TPop() { CPLPopErrorHandler(); }
  } pop;
  TDataset data(GDALDataset::FromHandle(GDALOpen(fileName.c_str(), GA_ReadOnly)));
  if (!data) {
    MessageDlg("File type not recognised", TMsgDlgType::Error, mbOK);
    return;
  }
  const int64_t rx = data->GetRasterXSize(), ry = data->GetRasterYSize();
  const int bands = data->GetRasterCount();
  if (rx < 1 || ry < 1 || bands < 1) {
    MessageDlg("File type not recognised", TMsgDlgType::Error, mbOK);
    return;
  }
  startX = std::max<int32_t>(startX, 0);
  startY = std::max<int32_t>(startY, 0);
  int64_t w = host.GetHeightMapWidth(), h = host.GetHeightMapHeight();
  const int64_t needW = rx + startX, needH = ry + startY;

  // Each band overwrites every sample the one before wrote, so the heights are the last band's.
  // Every row that can land inside the largest map the import may ask for is read once before
  // anything changes, so a damaged file leaves the map as it was; only one row is held at a time.
  GDALRasterBand* band = data->GetRasterBand(bands);
  const double offset = band->GetOffset();
  const double scale = band->GetScale();
  int hasNoData = 0;
  const double noData = band->GetNoDataValue(&hasNoData);
  const int64_t cols = std::min(rx, std::max<int64_t>(0, std::max(w, std::min(needW, kMaxImportSide)) - startX));
  const int64_t rows = cols == 0 ? 0 : std::min(ry, std::max<int64_t>(0, std::max(h, std::min(needH, kMaxImportSide)) - startY));
  // Every sample read comes from the file's bytes: no format GDAL reads keeps a real raster in less
  // than a byte per 4096 samples, so a raster claiming more is a sparse or cut-short file whose
  // missing blocks the reader would invent (a 160-byte grid-shift header names 16384 x 16384
  // samples), and reading it would cost time and a map far beyond what the file holds.
  VSIStatBufL stat;
  if (VSIStatL(fileName.c_str(), &stat) != 0 || double(cols) * double(rows) > 4096.0 * double(stat.st_size)) {
    MessageDlg("The file could not be read: " + fileName, TMsgDlgType::Error, mbOK);
    return;
  }
  // Rows are read as 32-bit integers, so a raster of fractional heights is cut toward zero before
  // its scale and offset apply.
  std::vector<int32_t> row(size_t(std::max<int64_t>(cols, 1)));
  auto readRow = [&](int64_t r) {
    return band->RasterIO(GF_Read, 0, int(r), int(cols), 1, row.data(), int(cols), 1, GDT_Int32, 0, 0) == CE_None;
  };
  auto refuse = [&] { MessageDlg("The file could not be read: " + fileName, TMsgDlgType::Error, mbOK); };
  for (int64_t r = 0; r < rows; ++r) {
    if (!readRow(r)) {
      refuse();
      return;
    }
  }

  if (needW > w || needH > h) {
    // The map takes the size the raster needs in both directions, even where that is smaller
    // than the map was (a crop keeps the cells that stay).
    if (needW <= kMaxImportSide && needH <= kMaxImportSide && host.ResizeHeightMap(int32_t(needW), int32_t(needH), 3)) {
      w = needW;
      h = needH;
    } else {
      MessageDlg("Could not resize heightmap. Clipping will occur.", TMsgDlgType::Warning, mbOK, "Import");
    }
  }

  host.SetHeightScale(static_cast<float>(scale));
  for (int64_t r = 0; r < rows && r + startY < h; ++r) {
    if (!readRow(r)) {  // read a moment ago; only a file changed since then fails here
      refuse();
      return;
    }
    for (int64_t c = 0; c < cols && c + startX < w; ++c) {
      const double v = row[size_t(c)];
      const bool missing = hasNoData && v == noData;
      host.SetHeight(int32_t(c + startX), int32_t(r + startY), missing ? 0 : ToSample(v * scale + offset));
    }
  }

  double transform[6] = {0, 1, 0, 0, 0, 1};
  if (data->GetGeoTransform(transform) == CE_None && std::isfinite(transform[1]) && transform[1] > 0)
    host.SetTileSize(static_cast<float>(double(needW) * transform[1]));
}
