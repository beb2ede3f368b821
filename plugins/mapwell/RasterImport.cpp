#include "plugins/mapwell/RasterImport.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"

namespace {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

constexpr int32_t kLowestSample = -32767, kHighestSample = 32767;
constexpr int64_t kSampleSteps = int64_t(kHighestSample) - kLowestSample;  // 65534 steps, 65535 samples

// No format GDAL reads keeps a real raster in less than a byte per 4096 samples: a file claiming
// more is a sparse or cut-short file whose missing blocks the reader would invent.
constexpr double kMaxSamplesPerByte = 4096;
// GDAL reads whole native blocks and keeps them in its cache, so one block is what reading a single
// row costs, however small the window read: a whole raster for a USGS DEM, a whole column for a BT.
constexpr double kMaxBlockBytes = 64.0 * 1024 * 1024;
// GDAL's block cache is the process's; left alone it may grow to a twentieth of the machine.
constexpr int64_t kBlockCacheBytes = 64 * 1024 * 1024;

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
    if (std::isnan(sample)) return 0;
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

// The bytes the dataset's files hold together (the raster and the side-cars GDAL read with it).
double DatasetBytes(GDALDataset& data, const std::string& fileName) {
  double bytes = 0;
  VSIStatBufL stat;
  char** files = data.GetFileList();
  for (char** f = files; f && *f; ++f)
    if (VSIStatL(*f, &stat) == 0) bytes += double(stat.st_size);
  CSLDestroy(files);
  if (bytes == 0 && VSIStatL(fileName.c_str(), &stat) == 0) bytes = double(stat.st_size);
  return bytes;
}

// Whether what the file claims fits what its bytes can hold: the samples the import reads, the whole
// raster, and the native block GDAL reads for any row of the band (with every band, where the bands
// share their blocks), which is held to a fixed size as well.
bool ClaimsFitTheFile(GDALDataset& data, GDALRasterBand& band, const std::string& fileName, double windowSamples) {
  const double bytes = DatasetBytes(data, fileName);
  const double samples = double(data.GetRasterXSize()) * double(data.GetRasterYSize());
  int bx = 0, by = 0;
  band.GetBlockSize(&bx, &by);
  const double blockSamples = double(std::max(bx, 1)) * double(std::max(by, 1));
  const double blockBytes =
      blockSamples * std::max(1, GDALGetDataTypeSizeBytes(band.GetRasterDataType())) * data.GetRasterCount();
  return windowSamples <= kMaxSamplesPerByte * bytes && samples <= kMaxSamplesPerByte * bytes &&
         blockSamples <= kMaxSamplesPerByte * bytes &&
         blockBytes <= kMaxBlockBytes;
}

// A height the editor can hold: its heights and world are single floats.
bool FiniteHeight(double v) { return std::abs(v) <= double(FLT_MAX); }

// What the import takes from a raster: every row that can land inside the largest map the import
// may ask for, read whole, with what places them; or the message telling why it takes nothing.
struct TRasterRead {
  std::string Refusal;
  bool RefusedWithoutProjections = false;  // unopened, and the projection library missed its database
  int64_t Width = 0, Height = 0, Cols = 0, Rows = 0;
  std::vector<int32_t> Samples;  // Rows x Cols
  double Scale = 1, Offset = 0, NoData = 0;
  bool HasNoData = false;
  bool Placed = false;  // whether the raster has a pixel size
  double PixelWidth = 1;
  double Lowest = INFINITY, Highest = -INFINITY;  // of the heights read, the missing ones aside
  bool AnyMissing = false;
  bool Missing(int32_t raw) const { return HasNoData && double(raw) == NoData; }
  std::string BadHeights(const std::string& fileName) const {
    return "The heights of " + fileName + " cannot be imported: its scale " + Number(Scale) + " and offset " +
           Number(Offset) + " do not give finite heights and a positive height scale.";
  }
};

// Keeps GDAL quiet on this thread (its error handlers are each thread's own), noting whether the
// projection library asked for its database, whose messages GDAL passes on after "PROJ: ".
struct TQuietGDAL {
  bool ProjectionsMissed = false;
  TQuietGDAL() { CPLPushErrorHandlerEx(Note, this); }
  ~TQuietGDAL() { CPLPopErrorHandler(); }
  TQuietGDAL(const TQuietGDAL&) = delete;
  TQuietGDAL& operator=(const TQuietGDAL&) = delete;
  static void CPL_STDCALL Note(CPLErr, CPLErrorNum, const char* message) {
    if (std::strncmp(message, "PROJ: ", 6) == 0) static_cast<TQuietGDAL*>(CPLGetErrorHandlerUserData())->ProjectionsMissed = true;
  }
};

// Opens and reads the raster for a map of w x h at (startX, startY).
TRasterRead ReadRaster(const std::string& fileName, int64_t startX, int64_t startY, int64_t w, int64_t h) {
  TQuietGDAL quiet;
  TRasterRead read;
  TDataset data(GDALDataset::FromHandle(GDALOpen(fileName.c_str(), GA_ReadOnly)));
  if (!data) {
    read.RefusedWithoutProjections = quiet.ProjectionsMissed;
    read.Refusal = "File type not recognised";
    return read;
  }
  const int64_t rx = read.Width = data->GetRasterXSize(), ry = read.Height = data->GetRasterYSize();
  const int bands = data->GetRasterCount();
  if (rx < 1 || ry < 1 || bands < 1) {
    read.Refusal = "File type not recognised";
    return read;
  }
  const int64_t needW = rx + startX, needH = ry + startY;

  // Each band overwrites every sample the one before wrote, so the heights are the last band's.
  GDALRasterBand* band = data->GetRasterBand(bands);
  read.Offset = band->GetOffset();
  read.Scale = band->GetScale();
  int hasNoData = 0;
  read.NoData = band->GetNoDataValue(&hasNoData);
  read.HasNoData = hasNoData != 0;
  const int64_t cols = read.Cols =
      std::min(rx, std::max<int64_t>(0, std::max(w, std::min(needW, kMaxImportSide)) - startX));
  const int64_t rows = read.Rows =
      cols == 0 ? 0 : std::min(ry, std::max<int64_t>(0, std::max(h, std::min(needH, kMaxImportSide)) - startY));
  // Every sample read comes from the file's bytes: a claim beyond them is refused before any read,
  // which would cost time and memory far beyond what the file holds.
  const std::string unreadable = "The file could not be read: " + fileName;
  if (!ClaimsFitTheFile(*data, *band, fileName, double(cols) * double(rows))) {
    read.Refusal = unreadable;
    return read;
  }
  // The heights are value x scale + offset and the height scale is the scale's: each must be a
  // finite number, the scale a positive one. The map is left as it was otherwise.
  if (!(std::isfinite(read.Scale) && read.Scale > 0 && FiniteHeight(read.Offset))) {
    read.Refusal = read.BadHeights(fileName);
    return read;
  }
  // The extent the pixel size gives must be a finite, positive width.
  double transform[6] = {0, 1, 0, 0, 0, 1};
  read.Placed = data->GetGeoTransform(transform) == CE_None;
  read.PixelWidth = transform[1];
  const float tileSize = static_cast<float>(double(needW) * transform[1]);
  if (read.Placed && !(std::isfinite(transform[1]) && std::isfinite(tileSize) && tileSize > 0)) {
    read.Refusal = "The extent of " + fileName + " cannot be imported: its pixel size " + Number(transform[1]) +
                   " does not give a finite, positive terrain width.";
    return read;
  }
  // Rows are read as 32-bit integers, so a raster of fractional heights is cut toward zero before
  // its scale and offset apply. Every row is read once and kept, so the map changes only after the
  // whole raster was read, and the raster's own lowest and highest values choose the mapping.
  try {
    read.Samples.resize(size_t(cols) * size_t(rows));
  } catch (const std::bad_alloc&) {
    read.Refusal = "There is not enough memory to import " + fileName;
    return read;
  }
  for (int64_t r = 0; r < rows; ++r) {
    int32_t* row = read.Samples.data() + size_t(r) * size_t(cols);
    if (band->RasterIO(GF_Read, 0, int(r), int(cols), 1, row, int(cols), 1, GDT_Int32, 0, 0) != CE_None) {
      read.Refusal = unreadable;
      return read;
    }
    for (int64_t c = 0; c < cols; ++c) {
      if (read.Missing(row[c])) {
        read.AnyMissing = true;
        continue;
      }
      const double v = row[c] * read.Scale + read.Offset;
      if (!FiniteHeight(v)) {
        read.Refusal = read.BadHeights(fileName);
        return read;
      }
      read.Lowest = std::min(read.Lowest, v);
      read.Highest = std::max(read.Highest, v);
    }
  }
  return read;
}

// The import reads heights and extents, never a projection, yet drivers such as ENVI's search the
// whole projection database for the best match of a projection a header names, a third of a
// second for a name the database lacks. Files are opened with the database looked for where no
// file can be (under a device), so every such search ends at once and the projection stays empty.
// GDAL keeps a projection context for each thread, which keeps the database open once it found it:
// this thread's never does, while a thread of its own may (see ImportRaster).
// The paths are GDAL's, which outlive this module's statics when it is unloaded and loaded again,
// so the database is asked back by going back to the places PROJ looks by itself.
const char* const kNoProjectionDatabase[] = {"/dev/null", nullptr};

}  // namespace

void ImportRaster(TPluginHostTable& host, const std::string& fileName, int32_t startX, int32_t startY) {
  GDALAllRegister();
  static std::once_flag configured;
  std::call_once(configured, [] {
    GDALSetCacheMax64(kBlockCacheBytes);
    OSRSetPROJSearchPaths(kNoProjectionDatabase);
  });
  // Some drivers' libraries spend far beyond a file's bytes on its header's claims while GDAL opens
  // it, before anything here could look at what it opened.
  if (!HeaderClaimsFit(fileName)) {
    MessageDlg("The file could not be read: " + fileName, TMsgDlgType::Error, mbOK);
    return;
  }
  startX = std::max<int32_t>(startX, 0);
  startY = std::max<int32_t>(startY, 0);
  int64_t w = host.GetHeightMapWidth(), h = host.GetHeightMapHeight();
  TRasterRead read = ReadRaster(fileName, startX, startY, w, h);
  if (read.RefusedWithoutProjections) {
    // A driver may refuse a file whose projection it cannot look up (SIGDEM's needs the EPSG code a
    // file names): such a file is opened once more with the database, on a thread whose projection
    // context, and the database it opens, end with it.
    OSRSetPROJSearchPaths(nullptr);
    try {
      std::thread([&] { read = ReadRaster(fileName, startX, startY, w, h); }).join();
    } catch (const std::system_error&) {
      // No thread to spare: the file stays refused as it was.
    }
    OSRSetPROJSearchPaths(kNoProjectionDatabase);
  }
  if (!read.Refusal.empty()) {
    MessageDlg(read.Refusal, TMsgDlgType::Error, mbOK);
    return;
  }
  const int64_t needW = read.Width + startX, needH = read.Height + startY;
  const int64_t cols = read.Cols, rows = read.Rows;
  const TSampleMapping mapping = MappingFor(read.Lowest, read.Highest);
  // The height scale goes with the step, so a sample times the height scale stays what the band's
  // scale makes of the raster's values.
  const float heightScale = static_cast<float>(read.Scale * mapping.Step);
  if (!(std::isfinite(heightScale) && heightScale > 0)) {
    MessageDlg(read.BadHeights(fileName), TMsgDlgType::Error, mbOK);
    return;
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

  host.SetHeightScale(heightScale);
  // A missing value is 0 where the values keep their heights; where they were moved or spread,
  // 0 may stand for no height of the file, so it takes the lowest height the values were given
  // (sea and voids are most often what a raster leaves without data).
  const int32_t missingSample = mapping.Identity() ? 0 : mapping(read.Lowest);
  for (int64_t r = 0; r < rows && r + startY < h; ++r) {
    const int32_t* row = read.Samples.data() + size_t(r) * size_t(cols);
    for (int64_t c = 0; c < cols && c + startX < w; ++c)
      host.SetHeight(int32_t(c + startX), int32_t(r + startY),
                     read.Missing(row[c]) ? missingSample : mapping(row[c] * read.Scale + read.Offset));
  }

  if (read.Placed) host.SetTileSize(static_cast<float>(double(needW) * read.PixelWidth));
  if (!mapping.Identity())
    MessageDlg(MappingMessage(mapping, read.Lowest, read.Highest, read.AnyMissing, missingSample),
               TMsgDlgType::Information, mbOK, "Import");
}
