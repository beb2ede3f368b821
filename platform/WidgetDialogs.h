#pragma once
// The dialog service shown with Qt widgets, installed by the program at start-up.
#include "platform/Dialogs.h"

class TWidgetDialogs : public TDialogService {
public:
  TModalResult ShowMessage(const TMessageRequest& request) override;
  std::optional<std::string> AskOpenFile(const TFileRequest& request) override;
  std::optional<std::string> AskSaveFile(const TFileRequest& request) override;
  std::optional<std::string> AskFolder(const std::string& caption, const std::string& initialFolder) override;
  std::optional<unsigned> AskColour(unsigned initial) override;
  TModalResult ShowModal(QObject& window, const std::function<TModalResult()>& show) override { return show(); }
};

class QDialog;
// Shows a dialog modally through the dialog service. Its exec() result is the modal result:
// QDialog::Accepted counts as OK, Rejected as Cancel, any other value as that TModalResult.
TModalResult ExecModal(QDialog& dialog);

// "Name (*.a)|*.a|All (*.*)|*.*" -> "Name (*.a);;All (*.*)".
std::string FilterToQt(const std::string& filter);
