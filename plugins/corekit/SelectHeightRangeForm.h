#pragma once
// The dialog of "Select Height Range": the lowest and highest height of the samples to select,
// kept in order with each other, beside the map's lowest and highest sample. Both are stored
// under the editor's key + "Plugins\SelectHeightRange" when the dialog closes with Ok; the position
// whenever it closes.
#include <cstdint>

#include "plugins/common/PluginForm.h"

class QLabel;
class TConvertEdit;

class TSelectHeightRangeForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TSelectHeightRangeForm(const TPluginHostTable* host);

  QLabel* Label7 = nullptr;
  TConvertEdit* SelectHighest = nullptr;
  TConvertEdit* SelectLowest = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The range in height units, each truncated toward zero.
  int32_t Lowest() const;
  int32_t Highest() const;
  // Highest never falls below Lowest, and Lowest never rises above Highest.
  void SelectHighestChange();
  void SelectLowestChange();
  void OkBtnClick();
};
