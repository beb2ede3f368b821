#pragma once
// The raw export's dialog: the file's base name, its folder (chosen with the folder browser only)
// and the sample type. It works on the run's three variables: shows the stored values in their
// place and, on OK, copies the controls back into them and stores them.
#include <string>

#include "plugins/common/PluginForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The sample types, in the order of the drop-down and of the stored "RawFormat".
enum TRawFormat : int { rfByte, rfUnsignedByte, rfShort, rfUnsignedShort, rfLong, rfUnsignedLong, rfFloat };
inline constexpr int kRawFormatCount = 7;

class TRawExportForm : public TPluginForm {
  Q_OBJECT
public:
  TRawExportForm(const TPluginHostTable* host, std::string& fileName, std::string& directory, int& format);

  QLineEdit* Filename;
  QLineEdit* Directory;
  QPushButton* ChangeDirectory;
  QComboBox* RawFormat;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void OKBtnClick();
  void ChangeDirectoryClick();

private:
  std::string& FFileName;
  std::string& FDirectory;
  int& FFormat;
};
