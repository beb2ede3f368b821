// The GIS import fed every offered format cut short and damaged, as a decoder is fed every prefix
// of a valid buffer: for each driver the import offers that GDAL can write, a small raster written
// by GDAL, cut at every sixteenth of its length, one byte short, and with a byte of its data flipped.
// Each is refused, the map as it was, or read whole with every sample the file holds, never with a
// row the file does not hold.
#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

GDALDriver* Driver(const std::string& name) {
  GDALAllRegister();
  return GetGDALDriverManager()->GetDriverByName(name.c_str());
}

// The offered drivers GDAL can write here, asked at run time.
std::vector<std::string> WritableOfferedDrivers() {
  std::vector<std::string> names;
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d)
    if (GDALDriver* driver = Driver(*d);
        driver && (driver->GetMetadataItem(GDAL_DCAP_CREATE) || driver->GetMetadataItem(GDAL_DCAP_CREATECOPY)))
      names.emplace_back(*d);
  return names;
}

// The offered drivers GDAL cannot write (or cannot read back what it wrote), each with the file the
// sweep takes in its place, made by the test from text or by another driver; none where no tool
// here makes one.
struct TStandIn {
  const char* Driver;
  const char* Fixture;  // the writable driver whose file this driver reads, or "text"
  const char* Why;
};
const TStandIn kStandIns[] = {
    {"GRASSASCIIGrid", "text", "a GRASS ASCII grid written by the test"},
    {"ISG", "text", "an ISG geoid grid written by the test"},
    {"HDF5", "netCDF", "a netCDF-4 file, which is an HDF5 file"},
    {"HDF5Image", "netCDF", "a netCDF-4 file, which is an HDF5 file"},
    {"HDF4", "HDF4Image", "an HDF4 scientific data set written by the HDF4Image driver"},
    {"SDTS", "", "none: an SDTS transfer is a set of ISO 8211 modules that no tool here writes"},
    {"Leveller", "", "none: GDAL 3.6 writes a Leveller file it cannot open again (no heightfield breadth)"},
    {"BYN", "", "none: GDAL 3.6 writes a BYN grid it reads back a column wider, with a scale of 0"},
};

const TStandIn* StandInFor(const std::string& driver) {
  for (const TStandIn& s : kStandIns)
    if (driver == s.Driver) return &s;
  return nullptr;
}

// The drivers the sweep writes its rasters with: those GDAL writes, but for the stood-in ones.
std::vector<std::string> SweptDrivers() {
  std::vector<std::string> drivers;
  for (const std::string& d : WritableOfferedDrivers())
    if (!StandInFor(d)) drivers.push_back(d);
  return drivers;
}

constexpr int kWidth = 40, kHeight = 24;

// A driver's own needs of the raster it writes: size, type and bands, a geographic placement (and
// its cell in degrees), the file's name and its creation options.
struct TShape {
  int Width = kWidth, Height = kHeight;
  bool Geographic = false;
  double Cell = 0;
  std::string Name;
  GDALDataType Type = GDT_Unknown;  // unknown: the driver's own choice (TypeFor)
  int Bands = 1;
  std::vector<std::string> Options;
};

TShape ShapeFor(const std::string& driver) {
  TShape s;
  if (driver == "DTED") s = {121, 121, true, 1.0 / 120, "cell.dt0", GDT_Unknown, 1, {}};
  if (driver == "SRTMHGT") s = {1201, 1201, true, 1.0 / 1200, "N10E020.hgt", GDT_Unknown, 1, {}};
  // Its header keeps whole arc-seconds.
  if (driver == "USGSDEM" || driver == "SIGDEM") s.Geographic = true, s.Cell = 1.0 / 120;
  if (driver == "Leveller" || driver == "Terragen") {
    s.Type = GDT_Float32;
    s.Options = {"MINUSERPIXELVALUE=0", "MAXUSERPIXELVALUE=256"};
  }
  if (driver == "CTable2") s.Type = GDT_Float32, s.Bands = 2;
  return s;
}

std::string NameFor(const std::string& driver, GDALDriver& d) {
  if (const std::string name = ShapeFor(driver).Name; !name.empty()) return name;
  if (driver == "ENVI") return "raster.img";
  if (driver == "CTable2") return "raster.ct2";
  if (driver == "HDF4Image") return "raster.hdf";
  if (driver == "netCDF") return "raster.nc";
  const char* extension = d.GetMetadataItem(GDAL_DMD_EXTENSION);
  if (!extension || !*extension) extension = d.GetMetadataItem(GDAL_DMD_EXTENSIONS);
  std::string e = extension ? extension : "";
  e = e.substr(0, e.find(' '));
  return "raster" + (e.empty() ? std::string() : "." + e);
}

// The type a driver writes heights in: Int16 where it can, else the first it names.
GDALDataType TypeFor(GDALDriver& d) {
  const char* types = d.GetMetadataItem(GDAL_DMD_CREATIONDATATYPES);
  if (!types) return GDT_Int16;
  const std::string list = std::string(" ") + types + " ";
  for (const char* t : {"Int16", "UInt16", "Byte", "Float32", "Int32"})
    if (list.find(std::string(" ") + t + " ") != std::string::npos) return GDALGetDataTypeByName(t);
  return GDT_Float32;
}

// Writes the raster of the driver into the folder: heights 1 to 200 in a pattern no row repeats.
// The path GDAL opens it by; empty when the driver refused.
std::string WriteRaster(const std::string& driverName, const std::string& folder) {
  GDALDriver* driver = Driver(driverName);
  const TShape shape = ShapeFor(driverName);
  GDALDriver* mem = Driver("MEM");
  TDataset source(mem->Create("", shape.Width, shape.Height, shape.Bands,
                              shape.Type == GDT_Unknown ? TypeFor(*driver) : shape.Type, nullptr));
  std::vector<int32_t> values(size_t(shape.Width) * size_t(shape.Height));
  for (int y = 0; y < shape.Height; ++y)
    for (int x = 0; x < shape.Width; ++x) values[size_t(y) * size_t(shape.Width) + size_t(x)] = 1 + (x * 7 + y * 13) % 200;
  for (int b = 1; b <= shape.Bands; ++b)
    if (source->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, shape.Width, shape.Height, values.data(), shape.Width,
                                           shape.Height, GDT_Int32, 0, 0) != CE_None)
      return {};
  if (shape.Geographic) {
    const double cell = shape.Cell;
    double transform[6] = {20 - cell / 2, cell, 0, 11 + cell / 2, 0, -cell};
    source->SetGeoTransform(transform);
    source->SetProjection("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
  } else {
    double transform[6] = {500000, 30, 0, 4000000, 0, -30};
    source->SetGeoTransform(transform);
  }
  const std::string path = folder + "/" + NameFor(driverName, *driver);
  CPLPushErrorHandler(CPLQuietErrorHandler);
  std::vector<char*> options;
  for (const std::string& o : shape.Options) options.push_back(const_cast<char*>(o.c_str()));
  options.push_back(nullptr);
  TDataset written(driver->CreateCopy(path.c_str(), source.get(), FALSE, options.data(), nullptr, nullptr));
  CPLPopErrorHandler();
  return written ? path : std::string();
}

// Text grids of the formats GDAL reads and does not write: the same heights as WriteRaster's.
std::string WriteTextRaster(const std::string& driverName, const std::string& folder) {
  std::string text, name;
  if (driverName == "GRASSASCIIGrid") {
    name = "raster.grass";
    text = "north: 4000000\nsouth: 3999280\neast: 501200\nwest: 500000\nrows: 24\ncols: 40\n";
  } else {
    name = "raster.isg";
    text = "begin_of_head ================================================\nmodel name     : sweep\n"
           "lat min        =   10.000000\nlat max        =   11.200000\nlon min        =   20.000000\n"
           "lon max        =   22.000000\ndelta lat      =    0.050000\ndelta lon      =    0.050000\n"
           "nrows          =         24\nncols          =         40\nnodata         = -9999.0000\n"
           "ISG format     =        1.01\nend_of_head ==================================================\n";
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) text += std::to_string(1 + (x * 7 + y * 13) % 200) + (x + 1 < kWidth ? " " : "\n");
  }
  const std::string path = folder + "/" + name;
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

// What GDAL itself reads of the file's last band, as the import makes heights of it (the value
// read as a 32-bit integer, times the scale, plus the offset, truncated); empty when GDAL fails.
std::vector<int16_t> GdalHeights(const std::string& path, int& width, int& height) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  std::vector<int16_t> heights;
  if (data && data->GetRasterCount() > 0) {
    width = data->GetRasterXSize(), height = data->GetRasterYSize();
    GDALRasterBand* band = data->GetRasterBand(data->GetRasterCount());
    std::vector<int32_t> values(size_t(width) * size_t(height));
    if (band->RasterIO(GF_Read, 0, 0, width, height, values.data(), width, height, GDT_Int32, 0, 0) == CE_None) {
      const double scale = band->GetScale(), offset = band->GetOffset();
      int hasNoData = 0;
      const double noData = band->GetNoDataValue(&hasNoData);
      for (int32_t v : values)
        heights.push_back(hasNoData && double(v) == noData ? int16_t(0) : int16_t(std::trunc(v * scale + offset)));
    }
  }
  CPLPopErrorHandler();
  return heights;
}

// The biggest of the files GDAL reads the raster from: its samples, where a header is apart.
std::string DataFile(const std::string& path) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  CPLPopErrorHandler();
  std::string biggest = path;
  if (!data) return biggest;
  char** files = data->GetFileList();
  for (char** f = files; f && *f; ++f)
    if (fs::is_regular_file(*f) && fs::file_size(*f) > fs::file_size(biggest)) biggest = *f;
  CSLDestroy(files);
  return biggest;
}

// What an import into a fresh 6 x 5 map leaves: the map, the error messages and whether anything
// else was said.
struct TOutcome {
  std::vector<int16_t> Heights;
  int Width = 0, Height = 0;
  std::vector<std::string> Errors;
  bool Informed = false;  // the heights were moved or spread, and the user told
  std::vector<std::string> Log;
};

constexpr int16_t kUntouched = -7;

TOutcome Import(const std::string& path) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  std::fill(doc.Heights.begin(), doc.Heights.end(), kUntouched);
  ImportRaster(doc.Table, path, 0, 0);
  TOutcome o{doc.Heights, doc.Width, doc.Height, {}, false, doc.Log};
  for (const auto& m : dialogs.Messages) {
    if (m.Type == TMsgDlgType::Error) o.Errors.push_back(m.Text);
    else o.Informed = true;
  }
  return o;
}

class TGISTruncationSweep : public ::testing::TestWithParam<std::string> {
protected:
  TTempDir Dir{"gis-sweep"};
};

TEST_P(TGISTruncationSweep, EveryCutAndDamageIsRefusedOrReadWhole) {
  const std::string driver = GetParam();
  const std::string path = StandInFor(driver) ? WriteTextRaster(driver, Dir.Path) : WriteRaster(driver, Dir.Path);
  ASSERT_FALSE(path.empty()) << driver << " wrote nothing";
  // The whole file: read whole, as GDAL reads it.
  int width = 0, height = 0;
  const std::vector<int16_t> source = GdalHeights(path, width, height);
  ASSERT_EQ(source.size(), size_t(width) * size_t(height)) << "GDAL reads its own file";
  const TOutcome whole = Import(path);
  ASSERT_TRUE(whole.Errors.empty()) << whole.Errors[0];
  ASSERT_EQ(whole.Width, width);
  ASSERT_EQ(whole.Height, height);
  ASSERT_EQ(whole.Heights, source);

  const std::string data = DataFile(path);
  const std::vector<uint8_t> bytes = ReadFile(data);
  ASSERT_GT(bytes.size(), 16u);
  struct TCase {
    std::string What;
    std::vector<uint8_t> Bytes;
    bool Flipped;
  };
  std::vector<TCase> cases;
  for (size_t k = 0; k < 16; ++k)
    cases.push_back({"cut to " + std::to_string(k) + "/16", {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * k / 16)}, false});
  cases.push_back({"one byte short", {bytes.begin(), bytes.end() - 1}, false});
  // A bit of a byte three quarters in, where every format here keeps samples.
  std::vector<uint8_t> flipped = bytes;
  flipped[bytes.size() * 3 / 4] ^= 0x01;
  cases.push_back({"a byte flipped", flipped, true});
  for (const TCase& c : cases) {
    SCOPED_TRACE(driver + ", " + data + " " + c.What);
    WriteFile(data, c.Bytes);
    const TOutcome o = Import(path);
    if (!o.Errors.empty()) {
      ASSERT_EQ(o.Errors.size(), 1u);
      EXPECT_TRUE(o.Errors[0] == "The file could not be read: " + path || o.Errors[0] == "File type not recognised")
          << o.Errors[0];
      EXPECT_FALSE(o.Informed);
      EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
      EXPECT_TRUE(o.Log.empty()) << o.Log[0];
      continue;
    }
    // Read whole: every row, each sample what the file holds.
    ASSERT_EQ(o.Width, width);
    ASSERT_EQ(o.Height, height);
    if (!c.Flipped) {
      EXPECT_EQ(o.Heights, source) << "a cut file read with samples it does not hold";
      continue;
    }
    int w = 0, h = 0;
    const std::vector<int16_t> held = GdalHeights(path, w, h);
    ASSERT_FALSE(held.empty()) << "imported what GDAL cannot read whole";
    if (!o.Informed) {
      EXPECT_EQ(o.Heights, held);
    }
  }
  WriteFile(data, bytes);
}

INSTANTIATE_TEST_SUITE_P(Offered, TGISTruncationSweep, ::testing::ValuesIn([] {
                           std::vector<std::string> drivers = SweptDrivers();
                           for (const TStandIn& s : kStandIns)
                             if (std::string(s.Fixture) == "text") drivers.emplace_back(s.Driver);
                           return drivers;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Every offered driver is swept, with a file GDAL writes or through its stand-in; each stand-in
// made by another driver is one the sweep writes.
TEST(GISTruncationSweep, EveryOfferedDriverIsSweptOrHasItsStandIn) {
  const std::vector<std::string> swept = SweptDrivers();
  auto isSwept = [&](const std::string& name) { return std::find(swept.begin(), swept.end(), name) != swept.end(); };
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d) {
    SCOPED_TRACE(*d);
    const TStandIn* standIn = StandInFor(*d);
    if (!standIn) {
      EXPECT_TRUE(isSwept(*d)) << "neither written by GDAL here nor given a stand-in";
      continue;
    }
    const std::string fixture = standIn->Fixture;
    if (!fixture.empty() && fixture != "text") {
      EXPECT_TRUE(isSwept(fixture)) << fixture;
    }
  }
}

}  // namespace
