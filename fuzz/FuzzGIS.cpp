// The GIS raster importer of the mapwell module (through GDAL), on a 64 x 64 map whose resizes are
// refused, so that what it reads is bounded by the importer's own limit and not by the map. The
// input is given the ".tif" extension; GDAL recognises every format by content first.
#include <cstdint>

#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScopedScriptedDialogs dialogs;
  static lwfuzz::TFuzzHost host(64, 64);
  dialogs.Messages.clear();
  ImportRaster(host.Table, lwfuzz::WriteInput(data, size, ".tif"), 0, 0);
  return 0;
}
