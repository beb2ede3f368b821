// The program's entry point.
#include <QLabel>
#include <QVBoxLayout>

#include <clocale>
#include <memory>
#include <string>

#include "components/Brackenkit.h"
#include "foundation/FileVersion.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "shell/Application.h"
#include "shell/BasicForm.h"
#include "shell/Product.h"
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

// Stands in for the main window until the editor's own is built.
class TPlaceholderMainForm : public TTextureBasicForm {
public:
  TPlaceholderMainForm() : TTextureBasicForm("HeightMapEditorForm") {
    setWindowTitle(ProductName);
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Landweaver %1").arg(BuildVersionText()), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    resize(800, 600);
  }
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  // Numbers as text always use "." whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  TComponentUnits units;
  TWidgetDialogs dialogs;
  SetDialogService(&dialogs);
  RunProgram(app, [] { return std::make_unique<TPlaceholderMainForm>(); });
  SetDialogService(nullptr);
  return 0;
}
