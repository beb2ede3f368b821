#pragma once
// The dialog of "Scale Heightmap...": the factor every sample is multiplied by. The factor is
// stored under the editor's key + "Plugins\Scale" when the dialog closes with OK; the position
// whenever it closes.
#include "plugins/common/PluginForm.h"

class TFloatEdit;

class TScaleForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TScaleForm(const TPluginHostTable* host);

  TFloatEdit* ScaleBy = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The factor as a 32-bit float; 1 (nothing to do) when the text is not a number.
  float Factor() const;
  void OKBtnClick();
};
