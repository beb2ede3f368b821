#include "components/BrowseFolderDlg.h"

#include "platform/Dialogs.h"

TBrowseFolderDlg::TBrowseFolderDlg(QObject* owner) : QObject(owner) {}

bool TBrowseFolderDlg::Execute() {
  // The whole name is handed over, however long: a cut name would preselect another folder.
  const std::optional<std::string> chosen = Dialogs().AskFolder(WindowText, FolderName);
  // An answer without a path counts as no choice.
  if (!chosen || chosen->empty()) return false;
  FolderName = *chosen;
  return true;
}
