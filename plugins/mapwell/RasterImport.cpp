#include "plugins/mapwell/RasterImport.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Dialogs.h"

namespace {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

constexpr int32_t kLowestSample = -32767, kHighestSample = 32767;
constexpr int64_t kSampleSteps = int64_t(kHighestSample) - kLowestSample;  // 65534 steps, 65535 samples

// How raster values become samples. A value is first truncated toward zero, as ever; values that
// fit the map's range are kept as they are. A span that fits the map's 65535 samples is moved onto
// the map's centre by a whole number, so every value keeps a sample of its own and a metre stays a
// metre; only a wider span is spread over the whole range, its ends on the range's ends.
struct TSampleMapping {
  double Lowest = 0;  // the lowest truncated value (when Spread)
  double Shift = 0;   // a whole number: sample = value - Shift
  double Step = 1;     // values a sample stands for (when Spread)
  bool Spread = false;
  int32_t operator()(double v) const {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    const double sample = Spread ? kLowestSample + std::round((t - Lowest) / Step) : t - Shift;
    return static_cast<int32_t>(std::clamp(sample, double(kLowestSample), double(kHighestSample)));
  }
  bool Identity() const { return !Spread && Shift == 0; }
};

TSampleMapping MappingFor(double lowest, double highest) {
  TSampleMapping m;
  if (!(lowest <= highest)) return m;
  const double low = std::trunc(lowest), high = std::trunc(highest);
  if (low >= kLowestSample && high <= kHighestSample) return m;
  const double span = high - low;
  // Whole numbers stay exact in a double up to 2^53; farther out only spreading is exact enough.
  if (span <= double(kSampleSteps) && std::abs(low) < 0x1p52) {
    m.Shift = low + std::floor(span / 2);
    return m;
  }
  m.Spread = true;
  m.Lowest = low;
  // Never below one: values so far out that they are no longer whole numbers are not spread apart.
  m.Step = std::max(1.0, span / double(kSampleSteps));
  return m;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// One line telling what the import did to the heights, shown only when it moved or spread them.
std::string MappingMessage(const TSampleMapping& m, double lowest, double highest, bool anyMissing,
                           int32_t missingSample) {
  std::string text;
  if (m.Spread) {
    text = "The heights " + Number(std::trunc(lowest)) + " to " + Number(std::trunc(highest)) +
           " were spread over the heightmap's range of -32767 to 32767, one step for every " + Number(m.Step) +
           "; the height scale was multiplied by " + Number(m.Step) + " to match.";
  } else {
    text = std::string("The heights were ") + (m.Shift > 0 ? "lowered" : "raised") + " by " +
           Number(std::abs(m.Shift)) + " to fit the heightmap's range of -32767 to 32767.";
  }
  if (anyMissing) text += " Cells without data were set to " + std::to_string(missingSample) + ".";
  return text;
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
  // anything changes, so a damaged file leaves the map as it was.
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
  // its scale and offset apply. Every row is read once and kept, so the map changes only after the
  // whole raster was read, and the raster's own lowest and highest values choose the mapping.
  std::vector<int32_t> raster;
  try {
    raster.resize(size_t(cols) * size_t(rows));
  } catch (const std::bad_alloc&) {
    MessageDlg("There is not enough memory to import " + fileName, TMsgDlgType::Error, mbOK);
    return;
  }
  auto missing = [&](int32_t raw) { return hasNoData && double(raw) == noData; };
  double lowest = INFINITY, highest = -INFINITY;
  bool anyMissing = false;
  for (int64_t r = 0; r < rows; ++r) {
    int32_t* row = raster.data() + size_t(r) * size_t(cols);
    if (band->RasterIO(GF_Read, 0, int(r), int(cols), 1, row, int(cols), 1, GDT_Int32, 0, 0) != CE_None) {
      MessageDlg("The file could not be read: " + fileName, TMsgDlgType::Error, mbOK);
      return;
    }
    for (int64_t c = 0; c < cols; ++c) {
      if (missing(row[c])) {
        anyMissing = true;
        continue;
      }
      const double v = row[c] * scale + offset;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  const TSampleMapping mapping = MappingFor(lowest, highest);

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

  // The height scale goes with the step, so a sample times the height scale stays what the band's
  // scale makes of the raster's values.
  host.SetHeightScale(static_cast<float>(scale * mapping.Step));
  // A missing value is 0 where the values keep their heights; where they were moved or spread,
  // 0 may stand for no height of the file, so it takes the lowest height the values were given
  // (sea and voids are most often what a raster leaves without data).
  const int32_t missingSample = mapping.Identity() ? 0 : mapping(lowest);
  for (int64_t r = 0; r < rows && r + startY < h; ++r) {
    const int32_t* row = raster.data() + size_t(r) * size_t(cols);
    for (int64_t c = 0; c < cols && c + startX < w; ++c)
      host.SetHeight(int32_t(c + startX), int32_t(r + startY),
                     missing(row[c]) ? missingSample : mapping(row[c] * scale + offset));
  }

  double transform[6] = {0, 1, 0, 0, 0, 1};
  if (data->GetGeoTransform(transform) == CE_None && std::isfinite(transform[1]) && transform[1] > 0)
    host.SetTileSize(static_cast<float>(double(needW) * transform[1]));
  if (!mapping.Identity())
    MessageDlg(MappingMessage(mapping, lowest, highest, anyMissing, missingSample), TMsgDlgType::Information, mbOK,
               "Import");
}
