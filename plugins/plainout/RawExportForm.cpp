#include "plugins/plainout/RawExportForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

#include "components/BrowseFolderDlg.h"
#include "foundation/Paths.h"
#include "platform/Dialogs.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }
// A folder ends in "/", however it was chosen or stored, since the file's name is put right after
// it; no folder stays none.
std::string AsFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

TRawExportForm::TRawExportForm(const TPluginHostTable* host, std::string& fileName, std::string& directory,
                               int& format)
    : TPluginForm(host, "RawExportForm", "Plugins\\plainout", false),
      FFileName(fileName),
      FDirectory(directory),
      FFormat(format) {
  setWindowTitle(QStringLiteral("Raw Exporter"));
  setFixedSize(297, 160);

  auto* fileLabel = new QLabel(QStringLiteral("File Name"), this);
  fileLabel->setGeometry(8, 12, 70, 16);
  Filename = new QLineEdit(this);
  Filename->setObjectName("Filename");
  Filename->setGeometry(84, 8, 201, 21);

  auto* dirLabel = new QLabel(QStringLiteral("Directory"), this);
  dirLabel->setGeometry(8, 42, 70, 16);
  Directory = new QLineEdit(this);
  Directory->setObjectName("Directory");
  Directory->setReadOnly(true);
  Directory->setGeometry(84, 38, 169, 21);
  ChangeDirectory = new QPushButton(QStringLiteral("..."), this);
  ChangeDirectory->setObjectName("ChangeDirectory");
  ChangeDirectory->setGeometry(259, 38, 26, 21);

  auto* formatLabel = new QLabel(QStringLiteral("Raw Format"), this);
  formatLabel->setGeometry(8, 72, 74, 16);
  RawFormat = new QComboBox(this);
  RawFormat->setObjectName("RawFormat");
  RawFormat->addItems({"Byte", "Unsigned Byte", "Short", "Unsigned Short", "Long", "Unsigned Long", "Float"});
  RawFormat->setGeometry(84, 68, 201, 21);

  AddButtonRow("OK", "OKBtn", 124, OKBtn, CancelBtn);

  connect(OKBtn, &QPushButton::clicked, this, &TRawExportForm::OKBtnClick);
  connect(ChangeDirectory, &QPushButton::clicked, this, &TRawExportForm::ChangeDirectoryClick);

  WithSettings([this](TRegistryFormSaver& s) {
    s.ReadString("FileName", FFileName);
    s.ReadString("Directory", FDirectory);
    s.ReadInteger("RawFormat", FFormat);
  });
  // A stored index that names no sample type shows the first.
  if (FFormat < 0 || FFormat >= kRawFormatCount) FFormat = rfByte;
  Filename->setText(Q(FFileName));
  // Folders are shown with "/", however an older setting stored them.
  std::replace(FDirectory.begin(), FDirectory.end(), '\\', '/');
  FDirectory = AsFolder(FDirectory);
  Directory->setText(Q(FDirectory));
  WidenWithText(Directory);
  WidenWithText(Filename);
  RawFormat->setCurrentIndex(FFormat);
}

void TRawExportForm::OKBtnClick() {
  // The shared checks: no name, a separator ("/" or "\"), a control character, a name of dots or
  // ending in one, or another extension is refused; the folder is the one the window shows (chosen
  // with "..."), never wherever the program happens to run. The export puts ".raw" after the stored
  // name, which is kept without it, so that a name typed with it is not written "t.raw.raw"; an
  // earlier file is replaced only when the user says so.
  const std::string folder = AsFolder(S(Directory->text()));
  const std::optional<std::string> path = TypedFileOrSay("heightmap", folder, S(Filename->text()), ".raw");
  if (!path) {
    Filename->setFocus();
    return;
  }
  const std::string name = ChangeExtension(BaseName(*path), "");
  if (!MayReplaceOrAsk(folder + name + ".raw")) return;
  FFileName = name;
  FDirectory = folder;
  FFormat = RawFormat->currentIndex();
  WriteAndClose([this](TRegistryFormSaver& s) {
    s.SaveString("FileName", FFileName);
    s.SaveString("Directory", FDirectory);
    s.SaveInteger("RawFormat", FFormat);
  });
}

void TRawExportForm::ChangeDirectoryClick() {
  TBrowseFolderDlg browser(this);
  browser.FolderName = S(Directory->text());
  if (!browser.Execute()) return;
  std::string folder = browser.FolderName;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  Directory->setText(Q(AsFolder(folder)));
}
