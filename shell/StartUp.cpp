#include "shell/StartUp.h"

#include <string>

#include "foundation/FileVersion.h"
#include "ui/Application.h"
#include "shell/HelpViewer.h"
#include "ui/Product.h"
#include "ui/SplashForm.h"

namespace {
// Holds the splash window in the program-wide variable for as long as it lives.
class TSplashHolder {
public:
  TSplashHolder() : FSplash(std::make_unique<TSplashForm>()) { SplashForm = FSplash.get(); }
  ~TSplashHolder() { Close(); }
  TSplashHolder(const TSplashHolder&) = delete;
  TSplashHolder& operator=(const TSplashHolder&) = delete;
  TSplashForm& Form() { return *FSplash; }
  void Close() {
    SplashForm = nullptr;
    FSplash.reset();
  }

private:
  std::unique_ptr<TSplashForm> FSplash;
};
}  // namespace

int RunProgram(TApplication& app, const TMainWindowFactory& createMainWindow) {
  std::shared_ptr<THtmlHelpViewer> helpViewer;
  try {
    TSplashHolder splash;
    splash.Form().show();
    splash.Form().SetSplashText(QStringLiteral("Initialising..."));
    app.SetHelpFile(std::string(ProductName) + ".chm");
    helpViewer = THtmlHelpViewer::Create();
    GetHelpSystem()->InstallHelpKey();
    TApplication::setApplicationName(ProductName);
    TApplication::setApplicationVersion(BuildVersionText());
    std::unique_ptr<QWidget> mainWindow = createMainWindow();
    splash.Close();
    if (mainWindow) {
      mainWindow->show();
      app.exec();
    }
  } catch (...) {
    TApplication::ShowCurrentException();
  }
  if (helpViewer) helpViewer->Disconnect();
  return 0;
}
