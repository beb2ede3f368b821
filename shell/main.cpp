// The program's entry point.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "components/Brackenkit.h"
#include "foundation/FileVersion.h"
#include "platform/Dialogs.h"
#include "platform/NameComposition.h"
#include "platform/SanitizerSupport.h"
#include "platform/WidgetDialogs.h"
#include "ui/Application.h"
#include "engine/Skydome.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "ui/Product.h"
#include "shell/StartUp.h"

namespace {

// The component units the program uses, started for its lifetime.
struct TComponentUnits {
  TComponentUnits() {
    Formsaver1::Initialize();
    Numberedit::Initialize();
    Valuepanel::Initialize();
    Dropdownfrm::Initialize();
    Formdropdown::Initialize();
    Themes::Initialize();
    Themecontrols::Initialize();
    Convertedit::Initialize();
    Angleedit::Initialize();
    Browsefolderdlg::Initialize();
    Dragfromshell::initialization();
    Brushbuttons::Initialize();
    Xpmainmenu::Initialize();
  }
  ~TComponentUnits() {
    Xpmainmenu::Finalize();
    Brushbuttons::Finalize();
    Dragfromshell::Finalization();
    Browsefolderdlg::Finalize();
    Angleedit::Finalize();
    Convertedit::Finalize();
    Themecontrols::Finalize();
    Themes::Finalize();
    Formdropdown::Finalize();
    Dropdownfrm::Finalize();
    Valuepanel::Finalize();
    Numberedit::Finalize();
    Formsaver1::Finalize();
  }
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  // Numbers as text always use "." whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // Names are held composed before the first one is read.
  InstallNameComposition();
  TComponentUnits units;
  TWidgetDialogs dialogs;
  SetDialogService(&dialogs);
  // The program's worlds hold a sky.
  InstallSkydomeType();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  RunProgram(app, [&arguments] { return std::make_unique<THeightMapEditorForm>(arguments); });
  SetDialogService(nullptr);
  KeepGLDriversLoaded();
  return 0;
}
