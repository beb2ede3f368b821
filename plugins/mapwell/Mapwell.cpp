// mapwell: imports raster elevation files (DEMs, binary terrains, pictures and every other format
// GDAL reads) into the heightmap. The file question is corekit's dialog, reached through its
// ShowGISPluginForm export; without corekit or that export the import does nothing.
#include <memory>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/corekit/GISPluginParams.h"
#include "plugins/mapwell/RasterImport.h"

namespace {

// corekit stays loaded once found: the host holds it too, and its dialog classes must outlive
// every call made into them.
TDynamicLibrary& Corekit() {
  static TDynamicLibrary library;
  return library;
}

TShowGISPluginFormFunc FindShowGISPluginForm() {
  TDynamicLibrary found;
  if (!found.Load("Plugins\\corekit.kpi")) return nullptr;
  auto show = found.Function<TShowGISPluginFormFunc>(kShowGISPluginFormName);
  if (!show) return nullptr;
  Corekit() = std::move(found);
  return show;
}

void ImportGISFile(TPluginHostTable* host) {
  std::vector<char> name(kGISFileNameSize, '\0');
  TGISPluginParams params{name.data(), 0, 0};
  TShowGISPluginFormFunc show = FindShowGISPluginForm();
  if (!show) return;
  if (show(host, &params) <= 0) return;
  name.back() = '\0';  // whatever the dialog wrote, the name ends inside the buffer
  ImportRaster(*host, name.data(), params.StartAtX, params.StartAtY);
}

// mapwell's entry names its author without the "Ltd" of the other modules.
const lwplugin::TEntryDef kEntries[] = {
    {"Import GIS File...", "Amberlode Works", "Imports from a series of standard formats", pkImporter, ImportGISFile},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
