#include "plugins/quillgrid/DBExportForm.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "components/BrowseFolderDlg.h"
#include "components/NumberEdit.h"

namespace {

constexpr int kKeyF1 = 112;

TIntegerEdit* MakeTileEdit(QWidget* parent, const char* name, const char* caption, int top, int max, int value) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setGeometry(8, top + 4, 110, 16);
  auto* edit = new TIntegerEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(120, top, 73, 21);
  edit->SetShowButtons(true);
  edit->SetIntMin(1);
  edit->SetIntMax(max);
  edit->SetIntValue(value);
  return edit;
}

}  // namespace

TDBExportForm::TDBExportForm(const TPluginHostTable* host)
    : TPluginForm(host, "DBExportForm", "Plugins\\DarkBasic", false) {
  setWindowTitle(QStringLiteral("Export as Dark Basic Matrix"));
  setFixedSize(345, 148);

  auto* heading = new QLabel(QStringLiteral("Export"), this);
  heading->setObjectName("Label3");
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setGeometry(8, 6, heading->sizeHint().width(), 16);
  // The rule runs from just right of the heading to the window's right margin.
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  const int lineLeft = heading->geometry().right() + 5;
  line->setGeometry(lineLeft, 13, 337 - lineLeft, 2);

  auto* folderLabel = new QLabel(QStringLiteral("Output Folder:"), this);
  folderLabel->setGeometry(8, 34, 90, 16);
  FolderEdit = new QLineEdit(this);
  FolderEdit->setObjectName("FolderEdit");
  FolderEdit->setGeometry(100, 30, 205, 21);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(311, 30, 26, 21);

  auto* prefixLabel = new QLabel(QStringLiteral("Output Prefix:"), this);
  prefixLabel->setGeometry(8, 64, 90, 16);
  PrefixEdit = new QLineEdit(this);
  PrefixEdit->setObjectName("PrefixEdit");
  PrefixEdit->setGeometry(100, 60, 237, 21);

  AddButtonRow("Ok", "OkBtn", 110, OkBtn, CancelBtn);
  OkBtn->setEnabled(false);

  // The tiling lies below the dialog's own height and stays hidden: it always comes from
  // SetDefaultTiling.
  MatrixOptions = new QGroupBox(QStringLiteral("Matrix Options"), this);
  MatrixOptions->setObjectName("MatrixOptions");
  MatrixOptions->setGeometry(8, 152, 329, 130);
  Mx = MakeTileEdit(MatrixOptions, "Mx", "Number in X Axis:", 20, 100, 1);
  My = MakeTileEdit(MatrixOptions, "My", "Number in Y Axis:", 46, 100, 1);
  XRes = MakeTileEdit(MatrixOptions, "XRes", "Matrix X Size:", 72, 70, 50);
  YRes = MakeTileEdit(MatrixOptions, "YRes", "Matrix Y Size:", 98, 70, 50);
  MatrixOptions->hide();

  connect(FolderEdit, &QLineEdit::textChanged, this, &TDBExportForm::FolderEditChange);
  connect(PrefixEdit, &QLineEdit::textChanged, this, &TDBExportForm::PrefixEditChange);
  connect(Button1, &QPushButton::clicked, this, &TDBExportForm::Button1Click);
  connect(OkBtn, &QPushButton::clicked, this, &TDBExportForm::OkBtnClick);

  // Keys are previewed: F1 works whichever control has the focus.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  std::string path, prefix;
  WithSettings([&](TRegistryFormSaver& s) {
    s.ReadString("Path", path);
    s.ReadString("Prefix", prefix);
  });
  FolderEdit->setText(QString::fromStdString(path));
  WidenWithText(FolderEdit);
  PrefixEdit->setText(QString::fromStdString(prefix));
  UpdateOkButton();
}

std::string TDBExportForm::Folder() const { return FolderEdit->text().toUtf8().toStdString(); }
std::string TDBExportForm::Prefix() const { return PrefixEdit->text().toUtf8().toStdString(); }

std::string TDBExportForm::OutputFolder() const {
  std::string folder = Folder();
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

void TDBExportForm::SetDefaultTiling(int w, int h) {
  auto tiling = [](int samples, TIntegerEdit* count, TIntegerEdit* size) {
    const int n = std::max(samples, 1);
    int c = 1;
    while (n / c > 70) ++c;
    count->SetIntValue(c);
    size->SetIntValue(n / c + (n % c != 0 ? 1 : 0));
  };
  tiling(w, Mx, XRes);
  tiling(h, My, YRes);
}

void TDBExportForm::UpdateOkButton() {
  // A folder that does not exist is refused on OK with its name.
  OkBtn->setEnabled(!FolderEdit->text().isEmpty() && !PrefixEdit->text().isEmpty());
}

void TDBExportForm::Button1Click() {
  TBrowseFolderDlg browser(this);
  browser.WindowText = "Select Output folder";
  browser.FolderName = Folder();
  if (browser.Execute()) FolderEdit->setText(QString::fromStdString(browser.FolderName));
}

void TDBExportForm::OkBtnClick() {
  // The shared checks before anything is written: the prefix is part of every file's name and the
  // folder must be there. The files an earlier export left are asked about once, before anything
  // is built.
  if (!OkBtn->isEnabled() || !FolderExistsOrSay("terrain", Folder(), Folder())) return;
  if (!IsFileNameOrSay(Prefix())) {
    PrefixEdit->setFocus();
    return;
  }
  WriteAndClose([this](TRegistryFormSaver& s) {
    s.SaveString("Path", Folder());
    s.SaveString("Prefix", Prefix());
  });
}

void TDBExportForm::FormKeyDown(int key) {
  if (key == kKeyF1) OpenHelpPage("Plugins\\dbProExport.htm");
}

bool TDBExportForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    FormKeyDown(kKeyF1);
    return true;
  }
  return TPluginForm::eventFilter(watched, event);
}
