#pragma once
// The dialog of "Raise / Lower Heightmap...": the amount to add to every sample, in height units
// or metres, beside the map's lowest and highest sample. The amount is stored under the editor's
// key + "Plugins\Raise" when the dialog closes with Ok; the position whenever it closes.
#include <cstdint>

#include "plugins/common/PluginForm.h"

class QLabel;
class TConvertEdit;

class TRaiseForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TRaiseForm(const TPluginHostTable* host);

  TConvertEdit* RaiseBy = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The amount in height units, truncated toward zero.
  int32_t Amount() const;
  // The metres unit's factor: the document's height scale.
  void RaiseByGetScale(QObject* sender, double& scale);
  void OkBtnClick();
};
