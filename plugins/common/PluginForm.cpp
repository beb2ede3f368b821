#include "plugins/common/PluginForm.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "platform/FieldFit.h"
#include "platform/WidgetDialogs.h"
#include "platform/WindowWork.h"
#include "plugins/common/PluginFrame.h"

TPluginForm::TPluginForm(const TPluginHostTable* host, const QString& formName, const char* keySuffix,
                         bool storePositionOnClose, QWidget* parent)
    : QDialog(parent), FHost(host), FStorePositionOnClose(storePositionOnClose) {
  setObjectName(formName);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  RegistryFormSaver.setObjectName("RegistryFormSaver");
  RegistryFormSaver.SaveSize = false;
  RegistryFormSaver.SetRegistryKey(lwplugin::SettingsKey(host, keySuffix));
}

void TPluginForm::RestorePlace() {
  if (FPlaceRestored) return;
  FPlaceRestored = true;
  RegistryFormSaver.Load();
}

void TPluginForm::setVisible(bool visible) {
  // The stored place is given as the dialog first shows: by then it has its own size, which keeps a
  // dialog left at the screen's right or bottom edge there (the size a dialog has while it is being
  // built is a default one), and the window does not exist yet, so the place is taken as the
  // frame's, as it was stored.
  if (visible) RestorePlace();
  QDialog::setVisible(visible);
}

TModalResult TPluginForm::ShowModal() { return ExecModal(*this); }

void TPluginForm::WriteAndClose(const std::function<void(TRegistryFormSaver&)>& remember) {
  if (MayWrite && !MayWrite()) return;
  if (Write) {
    // The window waits on its work, not on its user: the host's progress stands over it once the
    // writing lasts, and the program keeps answering.
    TWindowWork work;
    if (!Write()) return;
  }
  WithSettings(remember);
  Close(TModalResult::OK);
}

void TPluginForm::done(int result) {
  FormClose();
  if (FStorePositionOnClose) {
    // A dialog closed without being shown keeps the place it had.
    RestorePlace();
    try {
      RegistryFormSaver.Save();
    } catch (...) {
      // A dialog that cannot store its position still closes.
    }
  }
  QDialog::done(result);
}

void TPluginForm::PlaceButtonRow(QPushButton* ok, QPushButton* cancel, int top) {
  const int centre = width() / 2;
  ok->setGeometry(centre - 4 - 75, top, 75, 25);
  cancel->setGeometry(centre + 4, top, 75, 25);
  FRowOk = ok;
  FRowCancel = cancel;
}

void TPluginForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (FRowOk && FRowCancel) PlaceButtonRow(FRowOk, FRowCancel, FRowOk->y());
}

void TPluginForm::WidenWithText(QLineEdit* field) {
  FitFieldToScreen(field);
  connect(field, &QLineEdit::textChanged, this, [field] { FitFieldToScreen(field); });
}

void TPluginForm::AddButtonRow(const char* okText, const char* okName, int top, QPushButton*& ok,
                               QPushButton*& cancel) {
  ok = new QPushButton(QString::fromLatin1(okText), this);
  ok->setObjectName(okName);
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("CancelBtn");
  PlaceButtonRow(ok, cancel, top);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(TModalResult::Cancel); });
}

bool OpenHelpPage(const std::string& relativePath) {
  const std::string page = NativePath(JoinPath(ProgramFolder(), relativePath));
  if (!FileExists(page)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
}
