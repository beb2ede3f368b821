#pragma once
// The normal-map exporter's dialog: the picture's file name, size and channel order. The order is
// stored under the editor's key + "Plugins\NormalMapExporter"; the position is kept on close.
#include <string>

#include "plugins/common/PluginForm.h"

class QComboBox;
class QLineEdit;
class TIntegerEdit;

class TNormalMapExportForm : public TPluginForm {
  Q_OBJECT
public:
  TNormalMapExportForm(const TPluginHostTable* host, std::string& fileName, int32_t& width, int32_t& height,
                       int32_t& encoding);

  QLineEdit* Filename = nullptr;
  QPushButton* Button1 = nullptr;
  TIntegerEdit* Width = nullptr;
  TIntegerEdit* Height = nullptr;
  QComboBox* PixelEncoding = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // OK needs a name whose folder exists, with a file part and the extension ".bmp" in any case.
  void FilenameChange();
  void Button1Click();
  void OKBtnClick();

private:
  std::string& FFileName;
  int32_t& FWidth;
  int32_t& FHeight;
  int32_t& FEncoding;
  // The name last chosen through the save dialog, which has asked about replacing that file.
  std::string FAskedName;
};
