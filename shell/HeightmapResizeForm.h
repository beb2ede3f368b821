#pragma once
// The Resize dialog: the heightmap's new size (one of the square sizes of the list, or any size
// typed in grid units) and the resampling method. It reads the caller's values when built and
// writes them back only when OK succeeds; the method, the typed sizes and the aspect lock are
// remembered in the settings store for the next use.
#include <cstdint>

#include "shell/HeightmapSizeRows.h"
#include "ui/BasicForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TConvertEdit;
class TXPThemeSpeedButton;

class THeightmapResizeForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // method: a TResampleMethod. The three values are the caller's; they must outlive the dialog.
  THeightmapResizeForm(QWidget* owner, uint8_t& method, int32_t& height, int32_t& width);

  void OkButtonClick();
  void HeightMapSizeChange();
  void UsePredefinedClick();
  void UseCustomSizeClick();
  void CurrentValuesBtnClick();
  void CustomXChange();
  void CustomYChange();

  // The side of each entry of the size list.
  static constexpr auto& kPredefinedSizes = THeightmapSizeRows::kPredefinedSizes;

  QLabel* CurrentSizeLabel = nullptr;
  QLabel* SizeLabel = nullptr;
  QLabel* XLabel = nullptr;
  QLabel* YLabel = nullptr;
  QRadioButton* UsePredefined = nullptr;
  QRadioButton* UseCustomSize = nullptr;
  QComboBox* HeightMapSize = nullptr;
  QComboBox* Method = nullptr;
  TConvertEdit* CustomX = nullptr;
  TConvertEdit* CustomY = nullptr;
  TXPThemeSpeedButton* AspectBtn = nullptr;
  QPushButton* CurrentValuesBtn = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  TConvertEdit* MakeSizeEdit(const char* name);
  int SelectedSize() const;

  uint8_t& FMethod;
  int32_t& FHeight;
  int32_t& FWidth;
  // The size rows' controls, and the size the dialog was opened with: the "Current" values and
  // the aspect lock's ratio.
  THeightmapSizeRows FSizeRows;
};
