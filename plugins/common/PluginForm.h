#pragma once
// The base of every plug-in dialog: a fixed-border window named after its form, whose settings live
// under the editor's key + "Plugins\<name>" + "\Forms\<form name>". The stored position is
// restored as the dialog first shows; a dialog that keeps its position writes it back however it
// closes. The dialog is shown through the dialog service, so tests answer it with a script.
#include <QDialog>

#include <string>

#include "components/FormSaver.h"
#include "platform/Dialogs.h"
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

// Whether folder (backslashes allowed) names an existing directory; "" names none.
bool FolderExists(const std::string& folder);
// For OK of a window that writes into a folder the user typed: true when it exists; otherwise says
// that the kind ("normal map", "terrain") could not be saved to path and names the folder.
bool FolderExistsOrSay(const std::string& kind, const std::string& folder, const std::string& path);
// For a name the user typed (no save dialog has asked about it): true when no file has that name or
// the user says it may be replaced.
bool MayReplaceOrAsk(const std::string& path);
