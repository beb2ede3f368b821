#pragma once
// The HMP5 exporter's dialog: output folder and prefix, the heightmap's size, the tile counts,
// mip levels and the skins' bit depth. Its values live under the editor's key + "Plugins\Hmp5Export".
#include <string>

#include "plugins/common/PluginForm.h"
#include "plugins/kestrelout/Hmp5Writer.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TIntegerEdit;

class THmp5ExportForm : public TPluginForm {
  Q_OBJECT
public:
  // Shows the stored values (or the defaults: no folder, no prefix, 1 x 1 tiles, no mip levels,
  // 24 bits); OK writes the chosen ones into settings.
  THmp5ExportForm(const TPluginHostTable* host, THmp5ExportSettings& settings);

  QLineEdit* FolderEdit = nullptr;
  QLineEdit* PrefixEdit = nullptr;
  QLineEdit* HmX = nullptr;
  QLineEdit* HmY = nullptr;
  TIntegerEdit* Mx = nullptr;
  TIntegerEdit* My = nullptr;
  QCheckBox* MipMaps = nullptr;
  QComboBox* TextureBitDepth = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Ok needs an existing folder and a prefix; mip levels need equal power-of-two tile counts.
  void UpdateControls();
  void Button1Click();
  void OkBtnClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  THmp5ExportSettings& FSettings;
  int32_t FW = 0, FH = 0;
};
