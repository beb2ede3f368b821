#include "platform/WidgetDialogs.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QCompleter>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SaveContract.h"

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }

struct TButtonMap {
  unsigned Ours;
  QMessageBox::StandardButton Qt;
  TModalResult Result;
};

const TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, TModalResult::Yes},       {mbNo, QMessageBox::No, TModalResult::No},
    {mbOK, QMessageBox::Ok, TModalResult::OK},          {mbCancel, QMessageBox::Cancel, TModalResult::Cancel},
    {mbAbort, QMessageBox::Abort, TModalResult::Abort}, {mbRetry, QMessageBox::Retry, TModalResult::Retry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::Ignore},
};

// Filter indexes count from 1; one out of range shows the first filter.
QString FilterAt(const QStringList& filters, int index) {
  return index >= 1 && index <= filters.size() ? filters[index - 1] : filters.value(0);
}

void StoreFilterIndex(const QStringList& filters, const QString& selected, const TFileRequest& request) {
  int index = filters.indexOf(selected);
  if (request.ChosenFilterIndex && index >= 0) *request.ChosenFilterIndex = index + 1;
}

// A path of hundreds of characters may hold a run with nowhere to wrap (a folder's name of a
// hundred letters), and its message box grew wider than the screen, or cut the run off. Only a run
// longer than a line of the box can be, between the places the text already wraps at (spaces, after
// a "/"), is given invisible places to break (zero-width spaces) every few dozen characters; every
// shorter run, and so any name or command of ordinary length a person may copy out of the box, is
// left exactly as it is. A command the message gives in full belongs in its details, never altered.
QString WithBreakChances(const QString& text) {
  constexpr qsizetype kLongestUnbroken = 64;
  constexpr QChar kBreakChance(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / kLongestUnbroken);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  for (qsizetype end = breaks.toNextBoundary(); end > 0; start = end, end = breaks.toNextBoundary()) {
    const QStringView run = QStringView(text).mid(start, end - start);
    if (run.size() <= kLongestUnbroken) {
      out += run;
      continue;
    }
    qsizetype count = 0;
    for (qsizetype i = 0; i < run.size(); ++i) {
      const QChar c = run[i];
      out += c;
      if (c.isHighSurrogate()) continue;
      if (++count < kLongestUnbroken || c.isSpace() || i + 1 == run.size() || run[i + 1].isSpace()) continue;
      out += kBreakChance;
      count = 0;
    }
  }
  return out;
}

}  // namespace

std::string FilterToQt(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  std::string result;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!result.empty()) result += ";;";
    std::string patterns = parts[i + 1];
    for (char& c : patterns)
      if (c == ';') c = ' ';
    // Keep the caption and make sure Qt sees the patterns in parentheses.
    result += parts[i].find('(') == std::string::npos ? parts[i] + " (" + patterns + ")" : parts[i];
  }
  return result;
}

TModalResult TWidgetDialogs::ShowMessage(const TMessageRequest& request) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (request.Type) {
    case TMsgDlgType::Warning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::Error: icon = QMessageBox::Critical; break;
    case TMsgDlgType::Confirmation: icon = QMessageBox::Question; break;
    default: break;
  }
  QString caption = request.Caption.empty() ? QApplication::applicationName() : Q(request.Caption);
  QMessageBox box(icon, caption, WithBreakChances(Q(request.Text)), QMessageBox::NoButton, QApplication::activeWindow());
  if (!request.Details.empty()) box.setDetailedText(Q(request.Details));
  for (const TButtonMap& b : kButtons)
    if (request.Buttons & b.Ours) box.addButton(b.Qt);
  for (const TButtonMap& b : kButtons)
    if (request.DefaultButton == b.Ours && (request.Buttons & b.Ours)) box.setDefaultButton(b.Qt);
  box.exec();
  QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
  for (const TButtonMap& b : kButtons)
    if (b.Qt == chosen) return b.Result;
  return (request.Buttons & mbCancel) ? TModalResult::Cancel : TModalResult::None;
}

namespace {

// Types and icons of listed files from their names only. Qt's own provider reads each file's first
// bytes to guess its type, and a file whose read blocks (/proc/kmsg for root, a FIFO, a stalled
// mount) then froze the dialog and, once the dialog waited for its lister, the whole program.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    return FNames.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }

private:
  QMimeDatabase FNames;
};

// A folder typed into the file name field and entered with Return is gone to, but Qt leaves the
// folder's path in the field and the field's completion list standing over the dialog, where it
// takes the next Escape or click (Cancel looked dead). Whenever the dialog goes to another folder
// the list goes, and a field naming that folder is emptied for the file's name.
void CloseCompletionOnEnteringAFolder(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  if (!model || !name) return;
  QObject::connect(model, &QFileSystemModel::rootPathChanged, name, [name](const QString& folder) {
    if (QCompleter* completion = name->completer(); completion && completion->popup()) completion->popup()->hide();
    const QString typed = QDir::cleanPath(name->text());
    if (!typed.isEmpty() && (folder == typed || folder.endsWith('/' + typed))) name->clear();
  });
}

// Qt greys its accept button while the typed name is longer than a file's name can be, and Return
// then does nothing: the person is never told why. Return on such a name says so, in the system's
// words, and leaves the name typed for shortening.
class TSayNameTooLong : public QObject {
public:
  explicit TSayNameTooLong(QFileDialog& dialog) : QObject(&dialog), FDialog(dialog) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    const QStringList chosen = FDialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    const QFileInfo file(chosen.first());
    const size_t bytes = size_t(file.fileName().toUtf8().size());
    if (bytes <= kLongestFileName || file.exists()) return false;
    MessageDlg("The file " + file.filePath().toUtf8().toStdString() + " cannot be made: " +
                   std::strerror(ENAMETOOLONG) + " (a file's name holds at most " + std::to_string(kLongestFileName) +
                   " bytes, this one " + std::to_string(bytes) + "). Type a shorter name.",
               TMsgDlgType::Error, mbOK);
    return true;
  }

private:
  QFileDialog& FDialog;
};

// Every file dialog of the program: Qt's own widgets (a desktop's native dialog would list with its
// own) listing through the name-only provider.
void SetUpFileDialog(QFileDialog& dialog, QFileIconProvider& names) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&names);
  CloseCompletionOnEnteringAFolder(dialog);
  if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->installEventFilter(new TSayNameTooLong(dialog));
}

// Qt cannot show a folder that is not there: selectFile() then makes the name relative to the
// folder shown, so a name refused for its missing folder came back changed and drifted each time
// it was asked again. Such a name opens in its nearest existing folder and stands in the name field
// exactly as it was given.
void PutFileName(QFileDialog& dialog, const QString& name, const QString& initialFolder) {
  const QString whole = QDir(initialFolder.isEmpty() ? QDir::currentPath() : initialFolder).absoluteFilePath(name);
  QString folder = QFileInfo(whole).path();
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  if (QDir(folder).exists() || !edit) {
    dialog.selectFile(name);
    return;
  }
  while (!QDir(folder).exists() && QFileInfo(folder).path() != folder) folder = QFileInfo(folder).path();
  dialog.setDirectory(folder);
  edit->setText(name);
}

// One file dialog for every file question. The default extension goes to the dialog itself, so a
// typed name gets it exactly once and before the dialog asks whether to replace an existing file.
std::optional<std::string> RunFileDialog(const TFileRequest& request, QFileDialog::AcceptMode mode,
                                         QFileDialog::FileMode fileMode) {
  QStringList filters = Q(FilterToQt(request.Filter)).split(";;");
  QWidget* owner = QApplication::activeWindow();
  TNameOnlyIconProvider names;
  QFileDialog dialog(owner, Q(request.Caption));
  SetUpFileDialog(dialog, names);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(fileMode);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(FilterAt(filters, request.FilterIndex));
  std::string extension = request.DefaultExtension;
  while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  dialog.setDefaultSuffix(Q(extension));
  if (!request.InitialFolder.empty()) dialog.setDirectory(Q(request.InitialFolder));
  if (!request.FileName.empty()) PutFileName(dialog, Q(request.FileName), Q(request.InitialFolder));
  const int result = dialog.exec();
  // The dialog's own question (replace a file?) and the dialog close one right after the other; a
  // window manager may then leave no window with the focus. The window that asked takes it back.
  if (owner) owner->activateWindow();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  StoreFilterIndex(filters, dialog.selectedNameFilter(), request);
  return chosen.first().toStdString();
}

}  // namespace

std::optional<std::string> TWidgetDialogs::AskOpenFile(const TFileRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen,
                       request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
}

std::optional<std::string> TWidgetDialogs::AskSaveFile(const TFileRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

std::optional<std::string> TWidgetDialogs::AskFolder(const std::string& caption, const std::string& initialFolder) {
  TNameOnlyIconProvider names;
  QFileDialog dialog(QApplication::activeWindow(), Q(caption), Q(initialFolder));
  SetUpFileDialog(dialog, names);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first().toStdString();
}

std::optional<unsigned> TWidgetDialogs::AskColour(unsigned initial) {
  QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
  QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return unsigned(chosen.red()) | unsigned(chosen.green()) << 8 | unsigned(chosen.blue()) << 16;
}

TModalResult ExecModal(QDialog& dialog) {
  return Dialogs().ShowModal(dialog, [&dialog] {
    int result = dialog.exec();
    if (result == QDialog::Accepted) return TModalResult::OK;
    if (result == QDialog::Rejected) return TModalResult::Cancel;
    return static_cast<TModalResult>(result);
  });
}
