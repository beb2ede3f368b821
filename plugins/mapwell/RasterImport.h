#pragma once
// Reads a raster elevation file through GDAL into the host's heightmap, its first column and row at
// sample (startX, startY), growing the heightmap when the raster does not fit.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "plugin-api/PluginInterface.h"
#include "plugins/mapwell/ReaderProcess.h"

// The largest heightmap side the import asks the host for; a larger need is treated as a refused
// resize, so a size read from a file never drives an unbounded allocation.
inline constexpr int64_t kMaxImportSide = 16384;

// Shows its own messages. The heightmap, its height scale and its extent change only once the raster
// has been read whole and its heights, height scale and extent are finite (the scale and extent
// positive); a file whose size, or native block, is out of proportion with its bytes is never read,
// one whose header claims more than its bytes hold is never opened, and one cut short or damaged is
// refused before any row reaches the map (a raw layout's samples must lie inside its file, as long
// as it is read, and a header beside them must state the layout in full, a text grid must hold a
// whole word for each sample and end its last with a line end, a PNG's chunks must be whole, and
// any other layout's native blocks must each read). Every refusal names the file. Cells without a
// number or infinite are cells without data, as the band's no-data value is; values beyond 32-bit
// integers keep their range. No projection is looked up.
// The file is read in a reader process of its own; progress, when given, hears how far the read
// is (rows received of the rows to read; a maximum of 0 while the file is being opened) every few
// hundredths of a second, and that the read is over before anything else is shown or changed. A
// Step answering false (a cancel) ends the reader at once and leaves everything as it was, unsaid.
class TRasterReadProgress : public TProgress {
public:
  virtual void Finished() = 0;
};
// Where GDAL reads the file: in a reader process, as the program does, or in this process, for a
// caller that must see the reader's own code run (a fuzzer). A reader process runs within the
// limits given (a test makes them small); one ended for saying nothing too long is refused saying
// what it was doing.
enum class TRasterReader { Process, InProcess };
void ImportRaster(TPluginHostTable& host, const std::string& fileName, int32_t startX, int32_t startY,
                  TRasterReadProgress* progress = nullptr, TRasterReader reader = TRasterReader::Process,
                  const TReaderLimits& limits = TReaderLimits{});

// The GDAL drivers the import opens files with, by GDAL's names, the list ending in a null.
const char* const* OfferedRasterDrivers();

// The names under which the rasters a file holds (by the names GDAL gives them) are suggested to be
// saved as GeoTIFFs of their own: each raster's own name with letters of any script kept, only what
// a file name cannot hold replaced, at most 255 bytes with ".tif", none starting with "-" (which a
// command takes for an option), and no two alike.
std::vector<std::string> SuggestedFileNames(const std::vector<std::string>& rasterNames);
