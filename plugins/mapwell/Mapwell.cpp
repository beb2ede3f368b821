// mapwell: imports raster elevation files (DEMs, binary terrains, pictures and every other format
// GDAL reads) into the heightmap. The file question is corekit's dialog, reached through its
// ShowGISPluginForm export; without corekit or that export the import does nothing.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <chrono>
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

// The import's own progress window while its reader process reads the file: it shows once the read
// has lasted a moment, stands over the editor's windows (which take no input meanwhile), moves as
// rows arrive (a moving bar without an end while the file is opened), and lets the editor's events
// through, so the editor repaints and answers while it waits. Its Cancel (or Escape) ends the read.
class TReadProgress : public TRasterReadProgress {
public:
  explicit TReadProgress(const std::string& fileName) : FFileName(fileName) {}
  bool Step(int64_t count, int64_t maximum) override {
    const auto now = std::chrono::steady_clock::now();
    if (!FDialog) {
      if (now - FStart < std::chrono::milliseconds(300)) return true;
      FDialog = std::make_unique<QProgressDialog>(QApplication::activeWindow());
      FDialog->setWindowTitle("Progress");
      FDialog->setLabelText(QString::fromStdString("Reading " + FFileName));
      FDialog->setCancelButtonText("Cancel");
      if (auto* cancel = FDialog->findChild<QPushButton*>()) cancel->setObjectName("CancelButton");
      FDialog->setWindowModality(Qt::ApplicationModal);
      FDialog->setMinimumDuration(0);
      FDialog->setAutoReset(false);
      FDialog->setAutoClose(false);
      FDialog->show();
    } else if (now - FLastPump < std::chrono::milliseconds(40)) {
      return !FDialog->wasCanceled();
    }
    FLastPump = now;
    if (maximum <= 0) {
      FDialog->setRange(0, 0);
    } else {
      FDialog->setRange(0, 1000);
      FDialog->setValue(int(count * 1000 / maximum));
    }
    QCoreApplication::processEvents();
    return !FDialog->wasCanceled();
  }
  void Finished() override { FDialog.reset(); }

private:
  std::string FFileName;
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now(), FLastPump;
  std::unique_ptr<QProgressDialog> FDialog;
};

void ImportGISFile(TPluginHostTable* host) {
  std::vector<char> name(kGISFileNameSize, '\0');
  TGISPluginParams params{name.data(), 0, 0};
  TShowGISPluginFormFunc show = FindShowGISPluginForm();
  if (!show) return;
  if (show(host, &params) <= 0) return;
  name.back() = '\0';  // whatever the dialog wrote, the name ends inside the buffer
  TReadProgress progress(name.data());
  ImportRaster(*host, name.data(), params.StartAtX, params.StartAtY, &progress);
}

// mapwell's entry names its author without the "Ltd" of the other modules.
const lwplugin::TEntryDef kEntries[] = {
    {"Import GIS File...", "Amberlode Works", "Imports from a series of standard formats", pkImporter, ImportGISFile},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
