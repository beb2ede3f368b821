#pragma once
// The GIS import's truncation sweep: for each driver the import offers that GDAL writes, a small
// raster GDAL writes (by hand, from text, for the text grids GDAL only reads), and the damages the
// sweep does to it. Shared by the sweep's test and the import's benchmark.
#include <gdal_priv.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugins/mapwell/RasterImport.h"

namespace lwgis {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

inline GDALDriver* Driver(const std::string& name) {
  GDALAllRegister();
  return GetGDALDriverManager()->GetDriverByName(name.c_str());
}

// The offered drivers GDAL can write here, asked at run time.
inline std::vector<std::string> WritableOfferedDrivers() {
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
inline const TStandIn kStandIns[] = {
    {"GRASSASCIIGrid", "text", "a GRASS ASCII grid written by the test"},
    {"ISG", "text", "an ISG geoid grid written by the test"},
    {"HDF5", "netCDF", "a netCDF-4 file, which is an HDF5 file"},
    {"HDF5Image", "netCDF", "a netCDF-4 file, which is an HDF5 file"},
    {"HDF4", "HDF4Image", "an HDF4 scientific data set written by the HDF4Image driver"},
    {"SDTS", "", "none: an SDTS transfer is a set of ISO 8211 modules that no tool here writes"},
    {"Leveller", "", "none: GDAL 3.6 writes a Leveller file it cannot open again (no heightfield breadth)"},
    {"BYN", "", "none: GDAL 3.6 writes a BYN grid it reads back a column wider, with a scale of 0"},
};

inline const TStandIn* StandInFor(const std::string& driver) {
  for (const TStandIn& s : kStandIns)
    if (driver == s.Driver) return &s;
  return nullptr;
}

// The drivers the sweep writes its rasters with: those GDAL writes, but for the stood-in ones.
inline std::vector<std::string> SweptDrivers() {
  std::vector<std::string> drivers;
  for (const std::string& d : WritableOfferedDrivers())
    if (!StandInFor(d)) drivers.push_back(d);
  return drivers;
}

inline constexpr int kWidth = 40, kHeight = 24;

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

inline TShape ShapeFor(const std::string& driver) {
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

inline std::string NameFor(const std::string& driver, GDALDriver& d) {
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
inline GDALDataType TypeFor(GDALDriver& d) {
  const char* types = d.GetMetadataItem(GDAL_DMD_CREATIONDATATYPES);
  if (!types) return GDT_Int16;
  const std::string list = std::string(" ") + types + " ";
  for (const char* t : {"Int16", "UInt16", "Byte", "Float32", "Int32"})
    if (list.find(std::string(" ") + t + " ") != std::string::npos) return GDALGetDataTypeByName(t);
  return GDT_Float32;
}

// Writes the raster of the driver into the folder: heights 1 to 200 in a pattern no row repeats.
// The path GDAL opens it by; empty when the driver refused.
inline std::string WriteRaster(const std::string& driverName, const std::string& folder) {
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
inline std::string WriteTextRaster(const std::string& driverName, const std::string& folder) {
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
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// The biggest of the files GDAL reads the raster from: its samples, where a header is apart.
inline std::string DataFile(const std::string& path) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  CPLPopErrorHandler();
  std::string biggest = path;
  if (!data) return biggest;
  char** files = data->GetFileList();
  for (char** f = files; f && *f; ++f)
    if (std::filesystem::is_regular_file(*f) && std::filesystem::file_size(*f) > std::filesystem::file_size(biggest)) biggest = *f;
  CSLDestroy(files);
  return biggest;
}

// The files beside the data file that GDAL reads the raster with (a header stating the data's
// layout, its own side-car of metadata): the sweep damages each of them too.
inline std::vector<std::string> SideFiles(const std::string& path) {
  const std::string data = DataFile(path);
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset opened(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  CPLPopErrorHandler();
  std::vector<std::string> sides;
  if (!opened) return sides;
  char** files = opened->GetFileList();
  for (char** f = files; f && *f; ++f)
    if (*f != data && std::filesystem::is_regular_file(*f)) sides.emplace_back(*f);
  CSLDestroy(files);
  return sides;
}

// The sweep's damages of a file's bytes: cut at every sixteenth of its length (the empty file
// first), one byte short, inside its last word (its last byte that is no space left out, with all
// after it: a text grid's last number cut short), inside the first word of the line kWidth lines
// before its end (an XYZ grid's last row begins there, a point a line: the file holds whole rows
// and a word of the next), and a bit of a byte three quarters in flipped, where every format here
// keeps samples.
struct TDamage {
  std::string What;
  std::vector<uint8_t> Bytes;
  bool Flipped;
};

inline std::vector<TDamage> SweepDamages(const std::vector<uint8_t>& bytes) {
  std::vector<TDamage> damages;
  for (size_t k = 0; k < 16; ++k)
    damages.push_back({"cut to " + std::to_string(k) + "/16", {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * k / 16)}, false});
  damages.push_back({"one byte short", {bytes.begin(), bytes.end() - 1}, false});
  size_t end = bytes.size();
  while (end > 1 && std::isspace(bytes[end - 1])) --end;
  damages.push_back({"cut inside its last word", {bytes.begin(), bytes.begin() + std::ptrdiff_t(end - 1)}, false});
  size_t lineStart = 0;
  for (size_t i = end, lines = 0; i > 0 && lineStart == 0; --i)
    if (bytes[i - 1] == '\n' && ++lines == size_t(kWidth)) lineStart = i;
  if (lineStart > 0 && lineStart + 1 < end)
    damages.push_back({"cut inside the first word of its last row of points",
                       {bytes.begin(), bytes.begin() + std::ptrdiff_t(lineStart + 1)}, false});
  std::vector<uint8_t> flipped = bytes;
  flipped[bytes.size() * 3 / 4] ^= 0x01;
  damages.push_back({"a byte flipped", flipped, true});
  return damages;
}

// A text header cut at every byte of its last line, from none of it to all but its line end: the
// line's key left without its value, or with part of it ("= 128" cut to "= 12").
inline std::vector<TDamage> LastLineCuts(const std::vector<uint8_t>& bytes) {
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
  size_t start = end;
  while (start > 0 && bytes[start - 1] != '\n') --start;
  std::vector<TDamage> damages;
  for (size_t at = start; at < end; ++at)
    damages.push_back({"cut at byte " + std::to_string(at - start) + " of its last line",
                       {bytes.begin(), bytes.begin() + std::ptrdiff_t(at)}, false});
  return damages;
}

// The sweep's raster of a driver, written into the folder: by GDAL, or by hand for a stand-in.
inline std::string WriteSweepRaster(const std::string& driver, const std::string& folder) {
  return StandInFor(driver) ? WriteTextRaster(driver, folder) : WriteRaster(driver, folder);
}

}  // namespace lwgis
