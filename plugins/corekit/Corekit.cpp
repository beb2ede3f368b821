// corekit: the standard tools module. Its entry table lists every tool; the entries built here are
// the normal-map export and the Terragen import and export.
#include <string>

#include "platform/Dialogs.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/corekit/NormalMapExport.h"
#include "plugins/corekit/NormalMapExportForm.h"
#include "plugins/corekit/TerragenTransfer.h"

namespace {

void ExportNormalMap(TPluginHostTable* host) {
  std::string name;
  int32_t w = host->GetHeightMapWidth();
  int32_t h = host->GetHeightMapHeight();
  int32_t encoding = kNormalEncodingRbg;
  {
    TNormalMapExportForm form(host, name, w, h, encoding);
    if (form.ShowModal() != TModalResult::OK) return;
  }
  // A picture that could not be written is said so rather than passed over.
  if (!ExportNormalMapFile(*host, name, w, h, encoding))
    MessageDlg("The normal map could not be written to " + name, TMsgDlgType::Error, mbOK);
}

const lwplugin::TEntryDef kEntries[] = {
    {"Raise / Lower Heightmap...", lwplugin::kAuthor, "Raise / Lower the heights in the terrain by specified value",
     pkHeightMapTool, nullptr},
    {"Edit Single Point...", lwplugin::kAuthor, "Edit the height of single points on the terrain", pkHeightMapTool,
     nullptr},
    {"Scale Heightmap...", lwplugin::kAuthor, "Scale the heights in the terrain by specified value", pkHeightMapTool,
     nullptr},
    {"Export Normal Map", lwplugin::kAuthor, "Export height map normals encoded into a bitmap", pkExporter,
     ExportNormalMap},
    {"Select Height Range", lwplugin::kAuthor, "Select height map pixels according to their height", pkHeightMapTool,
     nullptr},
    {"Import Terragen .ter file...", lwplugin::kAuthor, "Import a terrain directly from the Terragen .ter file format",
     pkImporter, ImportTerragen},
    {"Export Terragen .ter file...", lwplugin::kAuthor, "Export a terrain directly to the Terragen .ter file format",
     pkExporter, ExportTerragen},
    {"View terrain in Tester...", lwplugin::kAuthor, "View the terrain in a first person mode", pkHeightMapTool,
     nullptr},
    {"Export Objects", lwplugin::kAuthor, "Export marker/mesh information to a .mes file", pkExporter, nullptr},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
