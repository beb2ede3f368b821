#pragma once
// The dialog that asks the GIS import for a raster file and the heightmap sample where its first
// column and row land. Its values are stored under the editor's key + "Plugins\mapwells" when it
// closes with Ok; the file dialog's filter choice whenever one is made; the position however it
// closes. Ok is enabled only while the name names an existing file.
#include <cstdint>
#include <string>

#include "foundation/FileFormats.h"
#include "plugins/common/PluginForm.h"
#include "plugins/corekit/GISPluginParams.h"

class QLabel;
class QLineEdit;
class TConvertEdit;


class TGISPluginForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TGISPluginForm(const TPluginHostTable* host);

  QLineEdit* FilenameEdit = nullptr;
  QPushButton* SelectFileBtn = nullptr;
  TConvertEdit* StartAtX = nullptr;
  TConvertEdit* StartAtY = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  std::string FileName() const;
  int32_t StartX() const;
  int32_t StartY() const;
  bool HasValidFile() const;
  void FilenameEditChange();
  void SelectFileBtnClick();
  void OkBtnClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  int FLastIndex = 1;
};
