#pragma once
// The DarkBASIC export's dialog: output folder and file-name prefix (both kept between runs), and
// the tiling, which the dialog works out from the map's size and never shows. Ok is enabled only
// for an existing folder and a prefix; F1 anywhere in the dialog opens its help page when present.
#include <string>
#include <vector>

#include "plugins/common/PluginForm.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TIntegerEdit;

class TDBExportForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TDBExportForm(const TPluginHostTable* host);

  QLineEdit* FolderEdit;
  QPushButton* Button1;
  QLineEdit* PrefixEdit;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QGroupBox* MatrixOptions;
  TIntegerEdit* Mx;
  TIntegerEdit* My;
  TIntegerEdit* XRes;
  TIntegerEdit* YRes;

  // Tiles of at most 70 segments a side: Mx the fewest tiles with W div Mx <= 70, XRes the samples
  // of a tile (W div Mx, one more when the division leaves a remainder); the same along y.
  void SetDefaultTiling(int w, int h);
  void UpdateOkButton();
  void Button1Click();
  void OkBtnClick();
  void FolderEditChange() { UpdateOkButton(); }
  void PrefixEditChange() { UpdateOkButton(); }
  void FormKeyDown(int key);

  std::string Folder() const;
  std::string Prefix() const;
  // The folder with its "/" at the end, the files' names put right after it.
  std::string OutputFolder() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
