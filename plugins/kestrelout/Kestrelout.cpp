// kestrelout: exports the heightmap as HMP5 terrain tiles for 3D GameStudio.
#include <string>

#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WindowWork.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/kestrelout/Hmp5ExportForm.h"
#include "plugins/kestrelout/Hmp5Writer.h"

namespace {

void ExportHmp5(TPluginHostTable* host) {
  THmp5ExportSettings settings;
  THmp5ExportForm form(host, settings);
  // Written while the window is open, all files or none: a failure names each file with the
  // system's reason and leaves the window with what was typed, as does Abort.
  form.Write = [&] {
    TWindowWorkSteps steps;
    return FilesSavedOrSay(ExportHmp5Tiles(*host, settings, &steps));
  };
  if (form.ShowModal() == TModalResult::OK) MessageDlg("Export Complete", TMsgDlgType::Information, mbOK);
}

const lwplugin::TEntryDef kEntries[] = {
    {"HMP5 Exporter", lwplugin::kAuthor, "Export HMP5 for GameStudio", pkExporter, ExportHmp5},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
