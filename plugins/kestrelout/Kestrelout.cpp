// kestrelout: exports the heightmap as HMP5 terrain tiles for 3D GameStudio.
#include <string>

#include "platform/Dialogs.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/kestrelout/Hmp5ExportForm.h"
#include "plugins/kestrelout/Hmp5Writer.h"

namespace {

void ExportHmp5(TPluginHostTable* host) {
  THmp5ExportSettings settings;
  {
    THmp5ExportForm form(host, settings);
    if (form.ShowModal() != TModalResult::OK) return;
  }
  const THmp5ExportResult result = ExportHmp5Tiles(*host, settings);
  if (result.Failed.empty()) {
    MessageDlg("Export Complete", TMsgDlgType::Information, mbOK);
    return;
  }
  // Files that could not be written are named rather than passed over as a success.
  std::string text = "The export could not write these files:";
  for (const std::string& path : result.Failed) text += "\n" + path;
  MessageDlg(text, TMsgDlgType::Warning, mbOK);
}

const lwplugin::TEntryDef kEntries[] = {
    {"HMP5 Exporter", lwplugin::kAuthor, "Export HMP5 for GameStudio", pkExporter, ExportHmp5},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
