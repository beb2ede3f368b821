// The GIS raster importer of the mapwell module (through GDAL), on a 64 x 64 map whose resizes are
// refused, so that what it reads is bounded by the importer's own limit and not by the map. The
// reader runs here, in this process, not in the reader process the program uses, so the fuzzer's
// coverage and the sanitizers see every line of it. The
// input is a raster with its side-car files (.aux.xml, world files, headers), unpacked into files
// beside it as FuzzSupport.h describes, named with the extension the input's first byte picks from
// every name the import offers a driver for: GDAL recognises most formats by content first, but
// some only by their names (.gtx, .hfz), and a damaged file may reach other drivers under one name
// than under another.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "plugins/mapwell/ReaderProcess.h"

#include <gdal.h>

// The sanitizer's quarantine of freed blocks is kept small: at its default of 256 MB it fills over
// thousands of inputs, so a run's memory grew for minutes, and every leak check scanned all of it.
// Each allocation keeps only the place it was made from: GDAL and the libraries below it keep no
// frame pointers, so the callers the sanitizer found beyond it were whatever the stack held, a new
// stack to keep for nearly every allocation, and the run's memory grew by 14 MB each 100,000
// inputs. A finding is reproduced with its whole allocation stacks by running its input with
// ASAN_OPTIONS=malloc_context_size=30 (which this yields to).
// Allocations are never made to fail quietly: the importer's own bound decides (below).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=1"; }

namespace {

// The projection database opens on the first file whose driver needs it, which under the
// sanitizers on a loaded machine takes longer than an input may: a SIGDEM raster naming an EPSG
// code (whose driver looks the code up), written here by GDAL, is imported once before the first
// input, so that cost is charged to none.
void OpenTheProjectionDatabase() {
  const std::string path = lwfuzz::WriteInput(nullptr, 0, ".sigdem");
  // GDAL's writer looks the code up as it reads its file back, which opens the database for the
  // thread's projection context for good: it writes on a thread of its own, so the importer's
  // thread here keeps the database closed, as the importer wants it.
  std::thread([&] {
    GDALDriverH mem = GDALGetDriverByName("MEM"), sigdem = GDALGetDriverByName("SIGDEM");
    if (!mem || !sigdem) return;
    GDALDatasetH source = GDALCreate(mem, "", 2, 2, 1, GDT_Int16, nullptr);
    double transform[6] = {500000, 30, 0, 4000000, 0, -30};
    GDALSetGeoTransform(source, transform);
    GDALSetProjection(source,
                      "PROJCS[\"UTM 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                      "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
                      "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                      "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],"
                      "AUTHORITY[\"EPSG\",\"32633\"]]");
    if (GDALDatasetH copy = GDALCreateCopy(sigdem, path.c_str(), source, FALSE, nullptr, nullptr, nullptr)) GDALClose(copy);
    GDALClose(source);
  }).join();
  TScopedScriptedDialogs dialogs;
  lwfuzz::TFuzzHost host(4, 4);
  ImportRaster(host.Table, path, 0, 0, nullptr, TRasterReader::InProcess);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

// GDAL's drivers register once a process, which takes seconds under the sanitizers on a loaded
// machine: done here, before the first input, it is charged to none, as is the opening of the
// projection database (above).
// A single allocation larger than the reader process may map, the importer's bound on what a file
// may cost, stops the run as a finding (libFuzzer's -malloc_limit_mb, added to the flags here
// unless given): in the program such a file ends its reader, which must never be what refuses it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  GDALAllRegister();
  OpenTheProjectionDatabase();
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static std::string limit = "-malloc_limit_mb=" + std::to_string(TReaderLimits{}.AddressSpaceBytes >> 20);
  bool given = false;
  for (char* a : arguments) given = given || std::string_view(a).rfind("-malloc_limit_mb=", 0) == 0;
  if (!given) {
    arguments.insert(arguments.begin() + 1, limit.data());
    *argc = int(arguments.size());
    arguments.push_back(nullptr);
    *argv = arguments.data();
  }
  return 0;
}

namespace {

struct TSideCar {
  std::string Name;
  std::string_view Bytes;
};

// A name that stays a file beside the raster: a suffix of letters, digits, dots and underscores.
bool SafeName(std::string_view name) {
  if (name == "-") return true;
  if (name.size() < 2 || name.size() > 24) return false;
  for (char c : name.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScopedScriptedDialogs dialogs;
  static lwfuzz::TFuzzHost host(64, 64);
  host.Reset();
  if (size == 0) return 0;
  const std::string extension = lwfuzz::kGisExtensions[data[0] % lwfuzz::kGisExtensionCount];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view mark(lwfuzz::kSideCarMark);
  size_t at = input.find(mark);
  const std::string_view raster = input.substr(0, at);
  std::vector<TSideCar> sideCars;
  while (at != std::string_view::npos) {
    const size_t nameStart = at + mark.size();
    const size_t lineEnd = input.find('\n', nameStart);
    if (lineEnd == std::string_view::npos) break;
    at = input.find(mark, lineEnd);
    const std::string_view name = input.substr(nameStart, lineEnd - nameStart);
    const std::string_view bytes = input.substr(lineEnd + 1, at == std::string_view::npos ? std::string_view::npos : at - lineEnd - 1);
    if (!SafeName(name)) continue;
    if (name == "-" || name[0] == '.' || (name[0] == '+' && name[1] == '.')) sideCars.push_back({std::string(name), bytes});
  }
  const std::string path = lwfuzz::WriteInput(reinterpret_cast<const uint8_t*>(raster.data()), raster.size(), extension);
  const std::string base = path.substr(0, path.size() - extension.size());
  std::vector<std::string> written;
  for (const TSideCar& s : sideCars) {
    const std::string file = s.Name == "-" ? base : s.Name[0] == '+' ? path + s.Name.substr(1) : base + s.Name;
    if (file == path) continue;
    if (lwfuzz::WriteFile(file, s.Bytes.data(), s.Bytes.size())) written.push_back(file);
  }
  ImportRaster(host.Table, path, 0, 0, nullptr, TRasterReader::InProcess);
  // Whatever the file, the map's height scale and width stay finite and positive; a file refused
  // leaves the map exactly as it was.
  const float scale = host.Table.GetHeightScale(), width = host.TileSize();
  if (!(std::isfinite(scale) && scale > 0 && std::isfinite(width) && width > 0)) std::abort();
  bool refused = false;
  for (const auto& m : dialogs.Messages) refused = refused || m.Type == TMsgDlgType::Error;
  if (refused && !host.AsReset()) std::abort();
  // The next input starts from its own files alone. Its messages go now, not as it starts: what an
  // input allocates it frees, so the fuzzer's leak check runs only where something was kept.
  for (const std::string& file : written) ::unlink(file.c_str());
  ::unlink(path.c_str());
  dialogs.Messages.clear();
  return 0;
}
