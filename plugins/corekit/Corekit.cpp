// corekit: the standard tools module. Its entries: the heightmap tools (raise or lower, single
// point edit, scale, height-range selection), the normal-map export, the Terragen import and
// export, the hand-off to the tester program and the objects export.
#include <QGuiApplication>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/FileFormats.h"
#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WindowWork.h"
#include "plugins/common/PluginForm.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/corekit/HeightTools.h"
#include "plugins/corekit/NormalMapExport.h"
#include "plugins/corekit/NormalMapExportForm.h"
#include "plugins/corekit/ObjectsExport.h"
#include "plugins/corekit/RaiseForm.h"
#include "plugins/corekit/ScaleForm.h"
#include "plugins/corekit/SelectHeightRangeForm.h"
#include "plugins/corekit/SinglePointEditForm.h"
#include "plugins/corekit/TerragenTransfer.h"
#include "plugins/corekit/TesterFiles.h"
#include "plugins/corekit/TesterForm.h"
#include "plugins/corekit/TesterProcess.h"

namespace {

void RaiseHeightMap(TPluginHostTable* host) {
  int32_t amount = 0;
  {
    TRaiseForm form(host);
    if (form.ShowModal() != TModalResult::OK) return;
    amount = form.Amount();
  }
  RaiseHeights(*host, amount);
}

void EditSinglePoint(TPluginHostTable* host) {
  TSinglePointEditForm form(host);
  form.Setup(host);
  form.ShowModal();
}

void ScaleHeightMap(TPluginHostTable* host) {
  float factor = 1.0f;
  {
    TScaleForm form(host);
    if (form.ShowModal() != TModalResult::OK) return;
    factor = form.Factor();
  }
  ScaleHeights(*host, factor);
}

void SelectHeightRange(TPluginHostTable* host) {
  int32_t low = 0, high = 0;
  {
    TSelectHeightRangeForm form(host);
    if (form.ShowModal() != TModalResult::OK) return;
    low = form.Lowest();
    high = form.Highest();
  }
  SelectHeights(*host, low, high);
}

void ExportNormalMap(TPluginHostTable* host) {
  std::string name;
  int32_t w = host->GetHeightMapWidth();
  int32_t h = host->GetHeightMapHeight();
  int32_t encoding = kNormalEncodingRbg;
  TNormalMapExportForm form(host, name, w, h, encoding);
  // Written while the window is open, row by row as the window's work, so Abort stops it: a
  // picture that could not be written is named with the system's reason, and the window stays
  // with what was typed after a failure or an Abort, the file as it was.
  form.Write = [&] {
    TWindowWorkSteps steps;
    return FilesSavedOrSay(ExportNormalMapFile(*host, name, w, h, encoding, &steps));
  };
  form.ShowModal();
}

// Shift held while the entry was chosen, or held now.
bool ShiftDown() {
  return ((QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers()) & Qt::ShiftModifier) != 0;
}

void ViewInTester(TPluginHostTable* host) {
  if (host->GetHeightMapWidth() != host->GetHeightMapHeight()) {
    MessageDlg("Tester can only display square height maps at present.", TMsgDlgType::Error, mbOK);
    return;
  }
  TTesterForm form(host);
  if (!form.HasValidPath() || ShiftDown()) {
    if (form.ShowModal() != TModalResult::OK || !form.HasValidPath()) return;
  }
  if (TesterWindowExists()) {
    MessageDlg("Tester is already running.  Please close this instance before running this command again.",
               TMsgDlgType::Error, mbOK);
    return;
  }
  const std::string path = form.GetTesterPath();
  const std::string folder = FolderOf(path);
  const std::string settings = JoinPath(folder, kTesterSettingsFile);
  const std::string heights = JoinPath(folder, kTesterHeightMapFile);
  const std::string texture = JoinPath(folder, kTesterTextureFile);
  // The tester would show whatever an earlier hand-off left there: files that could not be
  // written are named, and the tester is not started on them.
  std::string failed;
  auto write = [&failed](const std::string& file, const std::function<bool()>& writeFile) {
    errno = 0;
    if (!writeFile()) failed += "\n" + file + ": " + WhyNotWritten(file, errno);
  };
  write(settings, [&] { return WriteTesterSettings(*host, settings); });
  write(heights, [&] { return WriteTesterHeightMap(*host, heights); });
  write(texture, [&] { return WriteTesterTexture(*host, texture); });
  if (!failed.empty()) {
    MessageDlg("The terrain could not be handed to the tester; these files could not be written:" + failed,
               TMsgDlgType::Error, mbOK);
    return;
  }
  StartTester(path, folder);
}

void ExportObjects(TPluginHostTable* host) {
  // The objects are written as a .mes file only. A file that cannot be written leaves nothing
  // behind, is named with the reason, and the save dialog comes back (the host shows the name
  // chosen last) to choose another.
  SaveAskingAgain(
      "objects", ".mes",
      [host](const std::string&) {
        return lwplugin::AskHostFile(host, true, kObjectsListFilter);
      },
      [host](const std::string& file) { return ExportObjectsFile(*host, file); });
}

const lwplugin::TEntryDef kEntries[] = {
    {"Raise / Lower Heightmap...", lwplugin::kAuthor, "Raise / Lower the heights in the terrain by specified value",
     pkHeightMapTool, RaiseHeightMap},
    {"Edit Single Point...", lwplugin::kAuthor, "Edit the height of single points on the terrain", pkHeightMapTool,
     EditSinglePoint},
    {"Scale Heightmap...", lwplugin::kAuthor, "Scale the heights in the terrain by specified value", pkHeightMapTool,
     ScaleHeightMap},
    {"Export Normal Map", lwplugin::kAuthor, "Export height map normals encoded into a bitmap", pkExporter,
     ExportNormalMap},
    {"Select Height Range", lwplugin::kAuthor, "Select height map pixels according to their height", pkHeightMapTool,
     SelectHeightRange},
    {"Import Terragen .ter file...", lwplugin::kAuthor, "Import a terrain directly from the Terragen .ter file format",
     pkImporter, ImportTerragen},
    {"Export Terragen .ter file...", lwplugin::kAuthor, "Export a terrain directly to the Terragen .ter file format",
     pkExporter, ExportTerragen},
    {"View terrain in Tester...", lwplugin::kAuthor, "View the terrain in a first person mode", pkHeightMapTool,
     ViewInTester},
    {"Export Objects", lwplugin::kAuthor, "Export marker/mesh information to a .mes file", pkExporter, ExportObjects},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
