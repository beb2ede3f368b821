#pragma once
// The GIS import's truncation sweep: for each driver the import offers that GDAL writes, a small
// raster GDAL writes (by hand, from text, for the text grids GDAL only reads), and the damages the
// sweep does to it. Shared by the sweep's test and the import's benchmark.
#include <gdal_priv.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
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
// sweep takes in its place, made by the test (from text, or as ISO 8211 modules) or by another
// driver; none where no tool here makes one.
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
    {"SDTS", "iso8211", "an SDTS raster transfer whose ISO 8211 modules the test writes"},
    {"Leveller", "", "none: GDAL 3.6 writes a Leveller file it cannot open again (no heightfield breadth)"},
    {"BYN", "", "none: GDAL 3.6 writes a BYN grid it reads back a column wider, with a scale of 0"},
    {"BIGGIF", "GIF", "a GIF written by the GIF driver: BIGGIF reads the same files, those over a hundred million pixels"},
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

// An SDTS raster transfer of the sweep's heights, its modules written record by record as ISO 8211
// files: the catalogue naming each module's file, the identification, the internal and external
// spatial references, the layer and raster definitions, the schema naming the cells' format, and
// the cell module, a row of 16-bit heights a record. The path of the catalogue, which GDAL opens.
class TIso8211Module {
 public:
  struct TField {
    std::string Tag, Name, Subfields, Formats;
  };
  // The descriptive record: the module's field control field, the record identifier, its fields.
  explicit TIso8211Module(const std::vector<TField>& fields) {
    std::vector<std::pair<std::string, std::string>> defs{{"0000", "0000;&   MODULE\x1e"},
                                                          {"0001", "0100;&DDF RECORD IDENTIFIER\x1f\x1f(I(6))\x1e"}};
    for (const TField& f : fields) defs.push_back({f.Tag, "1600;&" + f.Name + "\x1f" + f.Subfields + "\x1f" + f.Formats + "\x1e"});
    Record(defs, true);
  }
  // A data record: its identifier, then each field's bytes (subfields apart by unit terminators).
  void Add(const std::vector<std::pair<std::string, std::string>>& fields) {
    char id[16];
    std::snprintf(id, sizeof id, "%6d", ++Records);
    std::vector<std::pair<std::string, std::string>> all{{"0001", std::string(id) + "\x1e"}};
    for (const auto& [tag, data] : fields) all.push_back({tag, data + "\x1e"});
    Record(all, false);
  }
  bool Write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
    return std::fclose(f) == 0 && written;
  }
  // Subfields of variable length, each ended by a unit terminator but the last.
  static std::string Units(const std::vector<std::string>& values) {
    std::string s;
    for (const std::string& v : values) s += (s.empty() ? "" : "\x1f") + v;
    return s;
  }

 private:
  // The leader, the directory (each field's tag, length in 4 digits and place in 6), the fields.
  void Record(const std::vector<std::pair<std::string, std::string>>& fields, bool descriptive) {
    std::string directory, area;
    char entry[16];
    for (const auto& [tag, data] : fields) {
      std::snprintf(entry, sizeof entry, "%s%04zu%06zu", tag.c_str(), data.size(), area.size());
      directory += entry;
      area += data;
    }
    directory += "\x1e";
    const size_t base = 24 + directory.size();
    char leader[32];
    std::snprintf(leader, sizeof leader, descriptive ? "%05zu3LE1 06%05zu ! 4604" : "%05zu D     %05zu   4604",
                  base + area.size(), base);
    Bytes += std::string(leader) + directory + area;
  }
  std::string Bytes;
  int Records = 0;
};

inline std::string WriteSdtsTransfer(const std::string& folder) {
  const auto units = TIso8211Module::Units;
  const auto n = [](int v) { return std::to_string(v); };
  const std::string prefix = folder + "/TEST";
  const std::vector<std::pair<std::string, std::string>> modules = {
      {"CATD", "Catalog/Directory"}, {"IDEN", "Identification"}, {"IREF", "Internal Spatial Reference"},
      {"XREF", "External Spatial Reference"}, {"LDEF", "Layer Definition"}, {"RSDF", "Raster Definition"},
      {"DDSH", "Data Dictionary/Schema"}, {"CEL0", "Cell"}};
  TIso8211Module catalogue({{"CATD", "CATALOG/DIRECTORY", "MODN!RCID!NAME!TYPE!FILE", "(A,I,3A)"}});
  for (size_t i = 0; i < modules.size(); ++i)
    catalogue.Add({{"CATD", units({"CATD", n(int(i) + 1), modules[i].first, modules[i].second, "TEST" + modules[i].first + ".DDF"})}});
  TIso8211Module iden({{"IDEN", "IDENTIFICATION", "MODN!RCID!STID!STVS!DOCU!PRID!PRVS!PDOC!TITL!DAST!MPDT!DCDT!SCAL", "(A,I,11A)"}});
  iden.Add({{"IDEN", units({"IDEN", "1", "SPATIAL DATA TRANSFER STANDARD", "1994 JUNE 10", "FIPS 173", "SDTS RASTER PROFILE",
                            "VERSION 1.0", "RASTER PROFILE", "SWEEP DEM", "DEM", "2026", "2026", "24000"})}});
  // Spatial addresses as 32-bit integers of centimetres; cells of 30 m.
  TIso8211Module iref({{"IREF", "INTERNAL SPATIAL REFERENCE", "MODN!RCID!SATP!XLBL!YLBL!HFMT!SFAX!SFAY!XORG!YORG!XHRS!YHRS", "(A,I,4A,6R)"}});
  iref.Add({{"IREF", units({"IREF", "1", "2-TUPLE", "EASTING", "NORTHING", "BI32", "0.01", "0.01", "0.0", "0.0", "30.0", "30.0"})}});
  TIso8211Module xref({{"XREF", "EXTERNAL SPATIAL REFERENCE", "MODN!RCID!RSNM!ZONE!HDAT", "(A,I,3A)"}});
  xref.Add({{"XREF", units({"XREF", "1", "UTM", "13", "NAS"})}});
  TIso8211Module ldef({{"LDEF", "LAYER DEFINITION", "MODN!RCID!CMNM!LYID!RCTP!NROW!NCOL!SORI!SOCI!RWXT!CLXT!INTR", "(A,I,3A,6I,A)"}});
  ldef.Add({{"LDEF", units({"LDEF", "1", "CEL0", "CEL0", "G2", n(kHeight), n(kWidth), "1", "1", n(kHeight), n(kWidth), "TL"})}});
  TIso8211Module rsdf({{"RSDF", "RASTER DEFINITION", "MODN!RCID!OBRP!AREO!MTHD!NLIN!NPLN!CMTD!CMNM!SCOR", "(A,I,3A,2I,3A)"},
                       {"LYID", "LAYER ID", "MODN!RCID", "(A,I)"},
                       {"SADR", "SPATIAL ADDRESS", "X!Y", "(2B(32))"}});
  const auto big32 = [](int32_t v) {
    return std::string{char(uint32_t(v) >> 24), char(uint32_t(v) >> 16 & 0xFF), char(uint32_t(v) >> 8 & 0xFF), char(v & 0xFF)};
  };
  rsdf.Add({{"RSDF", units({"RSDF", "1", "G2", "TL", "ROW MAJOR", n(kHeight), n(kWidth), "NONE", "CEL0", "TL"})},
            {"LYID", units({"LDEF", "1"})},
            {"SADR", big32(50000000) + big32(400000000)}});
  TIso8211Module ddsh({{"DDSH", "DATA DICTIONARY/SCHEMA", "MODN!RCID!NAME!TYPE!ETLB!EUTH!ATLB!AUTH!FMT!UNIT!PREC!MXLN!KEY", "(A,I,9A,R,A)"}});
  ddsh.Add({{"DDSH", units({"DDSH", "1", "CEL0", "CELL", "ELEVATIONS", "", "ELEVATION", "", "BI16", "METERS", "1.0", "", ""})}});
  TIso8211Module cells({{"CELL", "CELL", "MODN!RCID!ROWI!COLI", "(A,3I)"}, {"CVLS", "CELL VALUES", "*ELEVATION", "(B(16))"}});
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) {
      const uint16_t v = uint16_t(1 + (x * 7 + y * 13) % 200);
      row += char(v >> 8), row += char(v & 0xFF);
    }
    cells.Add({{"CELL", units({"CEL0", n(y + 1), n(y + 1), "1"})}, {"CVLS", row}});
  }
  const TIso8211Module* written[] = {&catalogue, &iden, &iref, &xref, &ldef, &rsdf, &ddsh, &cells};
  for (size_t i = 0; i < modules.size(); ++i)
    if (!written[i]->Write(prefix + modules[i].first + ".DDF")) return {};
  return prefix + "CATD.DDF";
}

// The files GDAL reads a raster from: those it lists, and for an SDTS transfer, which it lists as
// its catalogue alone, every module the catalogue names (its files beside it, of the same prefix).
inline std::vector<std::string> RasterFiles(const std::string& path, GDALDataset& data) {
  std::vector<std::string> files;
  char** listed = data.GetFileList();
  for (char** f = listed; f && *f; ++f)
    if (std::filesystem::is_regular_file(*f)) files.emplace_back(*f);
  CSLDestroy(listed);
  if (data.GetDriver() && std::string(data.GetDriver()->GetDescription()) == "SDTS" && path.size() > 8) {
    const std::string prefix = std::filesystem::path(path.substr(0, path.size() - 8)).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
      const std::string name = entry.path().filename().string();
      if (entry.path().string() != path && name.rfind(prefix, 0) == 0 && name.ends_with(".DDF")) files.push_back(entry.path().string());
    }
  }
  return files;
}

// The biggest of the files GDAL reads the raster from: its samples, where a header is apart.
inline std::string DataFile(const std::string& path) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  CPLPopErrorHandler();
  std::string biggest = path;
  if (!data) return biggest;
  for (const std::string& f : RasterFiles(path, *data))
    if (std::filesystem::file_size(f) > std::filesystem::file_size(biggest)) biggest = f;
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
  for (const std::string& f : RasterFiles(path, *opened))
    if (f != data) sides.push_back(f);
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
  if (driver == "SDTS") return WriteSdtsTransfer(folder);
  return StandInFor(driver) ? WriteTextRaster(driver, folder) : WriteRaster(driver, folder);
}

}  // namespace lwgis
