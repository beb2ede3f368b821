#include "plugins/corekit/GISPluginForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "plugins/corekit/HeightFormParts.h"

namespace {

TConvertEdit* AddGridEdit(QWidget* parent, const char* name, int x, int y) {
  auto* edit = new TConvertEdit(parent);
  edit->setObjectName(name);
  edit->SetFirstUnitName(QStringLiteral("grid units"));
  edit->SetFirstUnitAbbr(QStringLiteral("g"));
  edit->SetMaxValue(100000);
  edit->SetMinValue(0);
  edit->SetIntegerMode(true);
  edit->SetIncrement(1);
  edit->SetShowButtons(true);
  edit->SetShowValuePanel(true);
  edit->SetShowConvertButtons(false);
  edit->SetShowDropDown(false);
  edit->SetValue(0);
  edit->setGeometry(x, y, 180, edit->height());
  return edit;
}

}  // namespace

TGISPluginForm::TGISPluginForm(const TPluginHostTable* host)
    : TPluginForm(host, "GISPluginForm", "Plugins\\mapwells", true) {
  setWindowTitle(QStringLiteral("Select GIS File"));
  setFixedSize(360, 190);

  AddCaption(this, "Filename:", 8, 12, 70);
  FilenameEdit = new QLineEdit(this);
  FilenameEdit->setObjectName("FilenameEdit");
  FilenameEdit->setGeometry(80, 8, 238, 21);
  SelectFileBtn = new QPushButton(QStringLiteral("..."), this);
  SelectFileBtn->setObjectName("SelectFileBtn");
  SelectFileBtn->setGeometry(324, 8, 28, 21);
  AddCaption(this, "Import At:", 8, 44, 100);
  AddCaption(this, "X:", 24, 68, 20);
  StartAtX = AddGridEdit(this, "StartAtX", 48, 64);
  AddCaption(this, "Y:", 24, 100, 20);
  StartAtY = AddGridEdit(this, "StartAtY", 48, 96);
  AddButtonRow("Ok", "OkBtn", 150, OkBtn, CancelBtn);

  WithSettings([this](TRegistryFormSaver& s) {
    std::string name;
    int value = 0;
    if (s.ReadString("FileName", name)) FilenameEdit->setText(QText(name));
    if (s.ReadInteger("StartAtX", value)) StartAtX->SetValue(value);
    if (s.ReadInteger("StartAtY", value)) StartAtY->SetValue(value);
    if (s.ReadInteger("LastIndex", value) && value >= 1) FLastIndex = value;
  });
  WidenWithText(FilenameEdit);
  connect(FilenameEdit, &QLineEdit::textChanged, this, [this] { FilenameEditChange(); });
  connect(SelectFileBtn, &QPushButton::clicked, this, &TGISPluginForm::SelectFileBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, &TGISPluginForm::OkBtnClick);
  FilenameEditChange();
}

std::string TGISPluginForm::FileName() const { return StdText(FilenameEdit->text()); }
int32_t TGISPluginForm::StartX() const { return TruncToInt(StartAtX->GetValue()); }
int32_t TGISPluginForm::StartY() const { return TruncToInt(StartAtY->GetValue()); }

bool TGISPluginForm::HasValidFile() const {
  const std::string name = FileName();
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(NativePath(name), ec);
}

void TGISPluginForm::FilenameEditChange() { OkBtn->setEnabled(HasValidFile()); }

void TGISPluginForm::SelectFileBtnClick() {
  TFileRequest request;
  request.Caption = "Select GIS File";
  request.Filter = kGISFileFilter;
  request.FilterIndex = FLastIndex;
  int chosenIndex = FLastIndex;
  request.ChosenFilterIndex = &chosenIndex;
  const std::string folder = FolderOf(FileName());
  if (!FileName().empty() && FolderExists(folder)) request.InitialFolder = folder;
  if (auto chosen = Dialogs().AskOpenFile(request)) {
    FilenameEdit->setText(QText(*chosen));
    FLastIndex = chosenIndex;
    WithSettings([this](TRegistryFormSaver& s) { s.SaveInteger("LastIndex", FLastIndex); });
  }
}

void TGISPluginForm::OkBtnClick() {
  if (!HasValidFile()) return;
  StartAtX->Editor()->ForceUpdate();  // a number still being typed counts
  StartAtY->Editor()->ForceUpdate();
  WithSettings([this](TRegistryFormSaver& s) {
    s.SaveString("FileName", FileName());
    s.SaveInteger("StartAtX", StartX());
    s.SaveInteger("StartAtY", StartY());
    s.SaveInteger("LastIndex", FLastIndex);
  });
  Close(TModalResult::OK);
}

void TGISPluginForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpPage("Plugins\\mapwells.htm");
    return;
  }
  TPluginForm::keyPressEvent(event);
}

// The file question of the GIS import. A name that does not fit the caller's 260-byte buffer with
// its terminator is refused (the record is left as it was) rather than written past the buffer.
extern "C" LW_PLUGIN_EXPORT int32_t ShowGISPluginForm(TPluginHostTable* host, TGISPluginParams* params) {
  if (!host || !params || !params->FileName) return 0;
  std::string name;
  int32_t x = 0, y = 0;
  {
    TGISPluginForm form(host);
    if (form.ShowModal() != TModalResult::OK) return 0;
    name = form.FileName();
    x = form.StartX();
    y = form.StartY();
  }
  if (name.size() + 1 > size_t(kGISFileNameSize)) {
    MessageDlg("The file name is too long to import: " + name, TMsgDlgType::Error, mbOK);
    return 0;
  }
  std::memcpy(params->FileName, name.c_str(), name.size() + 1);
  params->StartAtX = x;
  params->StartAtY = y;
  return 1;
}
