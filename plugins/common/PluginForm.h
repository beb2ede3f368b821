#pragma once
// The base of every plug-in dialog: a fixed-border window named after its form, whose settings live
// under the editor's key + "Plugins\<name>" + "\Forms\<form name>". The stored position is
// restored as the dialog first shows; a dialog that keeps its position writes it back however it
// closes. The dialog is shown through the dialog service, so tests answer it with a script.
#include <QDialog>

#include <functional>
#include <string>

#include "components/FormSaver.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "plugin-api/PluginInterface.h"

class QLineEdit;
class QPushButton;
class QWidget;

class TPluginForm : public QDialog {
  Q_OBJECT
public:
  // keySuffix: "Plugins\plainout" and the like; storePositionOnClose: whether closing the dialog
  // writes its position.
  TPluginForm(const TPluginHostTable* host, const QString& formName, const char* keySuffix,
              bool storePositionOnClose, QWidget* parent = nullptr);

  TRegistryFormSaver RegistryFormSaver{this};

  // Shows the dialog modally; OK is TModalResult::OK.
  TModalResult ShowModal();
  // Closes with a modal result (OK 1, Cancel 2).
  void Close(TModalResult result) { done(static_cast<int>(result)); }
  void done(int result) override;

  // The export's writing, run by OK once the window's checks passed and before it closes, as the
  // window's work (platform/WindowWork.h). False (the failure said, or the work stopped) keeps the
  // window open with what was typed, so the person can mend the folder and press OK again.
  std::function<bool()> Write;
  // Asked by OK before the work begins (whether files already there may be replaced): false keeps
  // the window open, nothing built or written.
  std::function<bool()> MayWrite;
  void setVisible(bool visible) override;

protected:
  // Runs work(saver) with the form's key open; does nothing when it cannot be opened.
  template <class F>
  void WithSettings(F&& work) {
    if (!RegistryFormSaver.OpenRegistry()) return;
    struct TCloser {
      TRegistryFormSaver& Saver;
      ~TCloser() { Saver.CloseRegistry(); }
    } closer{RegistryFormSaver};
    work(RegistryFormSaver);
  }
  // The OK and Cancel buttons at the bottom: OK's right edge 4 pixels left of the centre, Cancel's
  // left edge 4 pixels right of it, there again whenever the dialog's width changes.
  void PlaceButtonRow(QPushButton* ok, QPushButton* cancel, int top);
  void resizeEvent(QResizeEvent* event) override;
  // A path field whose whole text shows (up to the screen's width): the dialog widens with it now,
  // and again whenever its text grows, what stands right of it moving along.
  void WidenWithText(QLineEdit* field);
  // Builds that row: OK captioned okText and named okName is the default button, Cancel (named
  // "CancelBtn") closes the dialog with TModalResult::Cancel. OK's click is the dialog's own.
  void AddButtonRow(const char* okText, const char* okName, int top, QPushButton*& ok, QPushButton*& cancel);
  const TPluginHostTable* Host() const { return FHost; }
  // The end of OK: asks (MayWrite, when set), writes (Write, when set) and closes with OK once
  // written. Only then are the window's settings remembered (remember, with the form's key open):
  // an export that did not go ahead (No to a question, a failed or stopped write) leaves the next
  // opening showing the last one that did.
  void WriteAndClose(const std::function<void(TRegistryFormSaver&)>& remember);

  // Called from the close handler of a dialog that stores something there.
  virtual void FormClose() {}

private:
  const TPluginHostTable* FHost;
  bool FStorePositionOnClose;
  bool FPlaceRestored = false;
  QPushButton* FRowOk = nullptr;
  QPushButton* FRowCancel = nullptr;
  void RestorePlace();
};

// Opens the help page at relativePath (backslashes allowed) under the running program's folder with
// the desktop's default viewer, only when the file exists. True when it was handed on.
bool OpenHelpPage(const std::string& relativePath);
