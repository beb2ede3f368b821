#pragma once
// The dialog of "Edit Single Point...": shows the height of the sample at X, Y and sets it to a
// new value at once, as often as the user likes, until Close. X and Y are stored under the
// editor's key + "Plugins\SinglePoint" when the dialog closes, with its position.
#include "plugins/common/PluginForm.h"

class QLabel;
class TIntegerEdit;

class TSinglePointEditForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TSinglePointEditForm(const TPluginHostTable* host);

  TIntegerEdit* XEdit = nullptr;
  TIntegerEdit* YEdit = nullptr;
  QLabel* ValueLabel = nullptr;
  TIntegerEdit* ValueEdit = nullptr;
  QPushButton* SetHeightBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  // Binds the dialog to the map: X and Y within its columns and rows, the stored X and Y, then
  // the height of that sample.
  void Setup(const TPluginHostTable* host);
  void XEditChange();
  void YEditChange();
  // Sets the sample, shows the height as stored and redraws the samples around it.
  void SetHeightBtnClick();

protected:
  void FormClose() override;

private:
  void ShowSample();
};
