#pragma once
// The bitmap export's dialog: the file to write (typed, or chosen through the host's save dialog),
// the pixel depth and whether to add the seamless row and column. It keeps the depth and the
// seamless choice between runs and its position whenever it closes.
#include <string>

#include "plugins/common/PluginForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TBitmapExporterForm : public TPluginForm {
  Q_OBJECT
public:
  // depthIndex: 0 for 8 bits per pixel, 1 for 24.
  TBitmapExporterForm(const TPluginHostTable* host, std::string& fileName, int& depthIndex, bool& seamless);

  QLineEdit* Filename;
  QPushButton* Button1;
  QComboBox* PixelDepth;
  QCheckBox* Seamless;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void OKBtnClick();
  void Button1Click();

private:
  std::string& FFileName;
  int& FDepthIndex;
  bool& FSeamless;
  // The name last chosen through the save dialog, which has asked about replacing that file.
  std::string FAskedName;
};
