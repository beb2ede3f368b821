#pragma once
// Asks the user for a folder with the desktop's folder chooser, starting at the folder it was
// given. The question goes through the dialog service, so tests answer it with a script.
#include <QObject>

#include <string>

class TBrowseFolderDlg : public QObject {
  Q_OBJECT
public:
  explicit TBrowseFolderDlg(QObject* owner = nullptr);

  // The folder preselected when the chooser opens, and the chosen folder after OK.
  std::string FolderName;
  // The instruction shown with the chooser.
  std::string WindowText;

  // Shows the chooser modally. True when a folder was chosen (FolderName then holds its path);
  // false on cancel, with FolderName unchanged.
  bool Execute();
};
