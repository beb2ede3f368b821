// The GIS import of floating-point rasters whose cells hold no number, an infinity or the band's
// no-data value: those cells are cells without data and the finite cells keep their heights, so
// one odd cell never flattens the map. Every offered format GDAL writes floats in is tried. And
// integer rasters of every integer type GDAL has, their values at the type's ends, keep their range.
#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "GISSweepFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;

namespace {

constexpr int kCols = 4, kRows = 3;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();

// Heights with fractions, well inside the map's range, none halfway between two whole numbers.
std::vector<double> Heights() {
  return {100.25, -50.75, 7.4, 3000.6, 12.0, -0.3, 250.8, 999.1, -1200.2, 40.0, 65.7, 1.9};
}

struct TCase {
  const char* What;
  std::vector<double> Cells;
  std::optional<double> NoData;
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  auto with = [](std::initializer_list<std::pair<size_t, double>> odd) {
    std::vector<double> cells = Heights();
    for (const auto& [at, v] : odd) cells[at] = v;
    return cells;
  };
  cases.push_back({"a cell without a number", with({{5, kNaN}}), std::nullopt});
  cases.push_back({"a cell of +infinity", with({{3, kInf}}), std::nullopt});
  cases.push_back({"a cell of -infinity", with({{0, -kInf}}), std::nullopt});
  cases.push_back({"both infinities and no number", with({{1, kInf}, {2, -kInf}, {11, kNaN}}), std::nullopt});
  cases.push_back({"no cell with a number", std::vector<double>(kCols * kRows, kNaN), std::nullopt});
  cases.push_back({"the lowest float as the no-data value", with({{7, -double(FLT_MAX)}}), -double(FLT_MAX)});
  cases.push_back({"no number as the no-data value", with({{4, kNaN}}), kNaN});
  return cases;
}

// The offered drivers the sweep writes that write floating-point bands, with each float type they
// list, the widest first.
std::vector<std::pair<std::string, GDALDataType>> FloatWriters() {
  std::vector<std::pair<std::string, GDALDataType>> writers;
  for (const std::string& name : lwgis::SweptDrivers()) {
    // Drivers of a fixed shape (several bands, a set size) keep to the truncation sweep.
    if (lwgis::ShapeFor(name).Bands != 1 || lwgis::ShapeFor(name).Width != lwgis::kWidth) continue;
    const char* types = lwgis::Driver(name)->GetMetadataItem(GDAL_DMD_CREATIONDATATYPES);
    const std::string list = std::string(" ") + (types ? types : "") + " ";
    for (GDALDataType t : {GDT_Float64, GDT_Float32})
      if (list.find(std::string(" ") + GDALGetDataTypeName(t) + " ") != std::string::npos) writers.emplace_back(name, t);
  }
  return writers;
}

// Writes the cells as a kCols x kRows raster of the driver; the path GDAL opens it by, empty when
// the driver refused.
std::string Write(const std::string& driverName, GDALDataType type, const TCase& c, const std::string& folder) {
  GDALDriver* driver = lwgis::Driver(driverName);
  lwgis::TDataset source(lwgis::Driver("MEM")->Create("", kCols, kRows, 1, type, nullptr));
  std::vector<double> cells = c.Cells;
  if (source->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kCols, kRows, cells.data(), kCols, kRows, GDT_Float64, 0, 0) !=
      CE_None)
    return {};
  if (c.NoData) source->GetRasterBand(1)->SetNoDataValue(*c.NoData);
  double transform[6] = {500000, 30, 0, 4000000, 0, -30};
  source->SetGeoTransform(transform);
  const std::string path = folder + "/" + lwgis::NameFor(driverName, *driver);
  CPLPushErrorHandler(CPLQuietErrorHandler);
  lwgis::TDataset written(driver->CreateCopy(path.c_str(), source.get(), FALSE, nullptr, nullptr, nullptr));
  CPLPopErrorHandler();
  return written ? path : std::string();
}

// What GDAL reads back of the cells, as doubles; empty when it cannot.
std::vector<double> ReadBack(const std::string& path) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  lwgis::TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  std::vector<double> cells(kCols * kRows);
  const bool read = data && data->GetRasterXSize() == kCols && data->GetRasterYSize() == kRows &&
                    data->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, kCols, kRows, cells.data(), kCols, kRows, GDT_Float64, 0, 0) == CE_None;
  data.reset();
  CPLPopErrorHandler();
  return read ? cells : std::vector<double>();
}

TEST(GISFloatCells, CellsWithoutANumberOrInfiniteAreCellsWithoutDataAndTheOthersKeepTheirHeights) {
  const auto writers = FloatWriters();
  ASSERT_FALSE(writers.empty());
  for (const auto& [driver, type] : writers) {
    for (const TCase& c : Cases()) {
      SCOPED_TRACE(driver + " " + GDALGetDataTypeName(type) + ", " + c.What);
      TTempDir dir("gis-float");
      const std::string path = Write(driver, type, c, dir.Path);
      if (path.empty()) continue;  // a driver that keeps no such value (or no such no-data value)
      const std::vector<double> held = ReadBack(path);
      TScopedScriptedDialogs dialogs;
      TFakeHost doc{6, 5};
      std::fill(doc.Heights.begin(), doc.Heights.end(), int16_t(-7));
      ImportRaster(doc.Table, path, 0, 0);
      if (held.empty()) {
        // GDAL cannot read back what it wrote (a text grid whose row begins with "nan"): refused.
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + path);
        EXPECT_EQ(doc.Heights, std::vector<int16_t>(30, -7));
        continue;
      }
      // The heights all fit the map: nothing is moved or spread, and nothing is said.
      EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x) {
          const size_t i = size_t(y) * kCols + size_t(x);
          const double written = c.Cells[i];
          const bool noData = !std::isfinite(written) || (c.NoData && written == *c.NoData);
          // A format may keep a cell otherwise than written (a blank value of its own for an odd
          // cell, heights quantized over the range the odd cells stretched): GDAL reads something
          // else there, and the cell is not asked about here.
          const bool kept = noData ? !std::isfinite(held[i]) || (c.NoData && float(held[i]) == float(*c.NoData))
                                   : float(held[i]) == float(written);
          if (!kept) continue;
          EXPECT_EQ(doc.At(x, y), noData ? 0 : int16_t(std::round(written))) << "cell " << x << ", " << y;
        }
      }
      EXPECT_EQ(doc.At(5, 4), -7) << "the map beyond the raster untouched";
    }
  }
}

// Every integer type GDAL has, its lowest and highest values and two between written in a GeoTIFF
// (which writes them all), imports with each value kept in its place: a span the map's 65535
// samples hold keeps its steps exactly (moved by a whole number), a wider one is spread over the
// whole range in proportion, its ends on the range's ends, never clamped at 32-bit integers.
TEST(GISFloatCells, IntegerRastersOfEveryIntegerTypeKeepTheirRange) {
  int tried = 0;
  for (int t = GDT_Byte; t < GDT_TypeCount; ++t) {
    const auto type = GDALDataType(t);
    if (GDALDataTypeIsFloating(type) || GDALDataTypeIsComplex(type) || !GDALDataTypeIsInteger(type)) continue;
    SCOPED_TRACE(GDALGetDataTypeName(type));
    const bool isSigned = GDALDataTypeIsSigned(type);
    const int bits = GDALGetDataTypeSizeBits(type);
    const double lowest = isSigned ? -std::ldexp(1.0, bits - 1) : 0;
    // The highest value a double holds exactly, the type's own up to 32 bits.
    const double top = std::ldexp(1.0, isSigned ? bits - 1 : bits);
    const double highest = bits <= 32 ? top - 1 : std::nextafter(top, 0.0);
    const std::vector<double> cells{lowest, lowest + (highest - lowest) / 4, lowest + (highest - lowest) * 3 / 4, highest};
    TTempDir dir("gis-integers");
    lwgis::TDataset source(lwgis::Driver("MEM")->Create("", 4, 1, 1, type, nullptr));
    std::vector<double> written = cells;
    ASSERT_EQ(source->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 4, 1, written.data(), 4, 1, GDT_Float64, 0, 0), CE_None);
    const std::string path = dir.File("wide.tif");
    lwgis::TDataset(lwgis::Driver("GTiff")->CreateCopy(path.c_str(), source.get(), FALSE, nullptr, nullptr, nullptr));
    // What the file holds, as GDAL reads it.
    std::vector<double> held(4);
    {
      lwgis::TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
      ASSERT_TRUE(data);
      ASSERT_EQ(data->GetRasterBand(1)->GetRasterDataType(), type);
      ASSERT_EQ(data->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 4, 1, held.data(), 4, 1, GDT_Float64, 0, 0), CE_None);
    }
    ++tried;
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    ImportRaster(doc.Table, path, 0, 0);
    for (const auto& m : dialogs.Messages) EXPECT_NE(m.Type, TMsgDlgType::Error) << m.Text;
    const double span = held[3] - held[0];
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(x);
      if (span <= 65534) {
        EXPECT_EQ(double(doc.At(x, 0) - doc.At(0, 0)), held[size_t(x)] - held[0]);
      } else {
        const double place = (held[size_t(x)] - held[0]) / span, sample = (doc.At(x, 0) + 32767) / 65534.0;
        EXPECT_NEAR(sample, place, 1.0 / 65534);
      }
    }
    if (span > 65534) {
      EXPECT_EQ(doc.At(0, 0), -32767);
      EXPECT_EQ(doc.At(3, 0), 32767);
    }
  }
  EXPECT_GE(tried, 6) << "GDAL's integer types";
}

}  // namespace
