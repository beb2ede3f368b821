#pragma once
// The size rows the New File and Resize dialogs share: a square size from the list or a size typed
// in cells, the aspect lock that keeps the typed sides at the ratio of the current size, and the
// button that puts the current size back.
#include <cstdint>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TConvertEdit;
class TXPThemeSpeedButton;

struct THeightmapSizeRows {
  // The side of each entry of the size list.
  static constexpr int kPredefinedSizes[] = {32, 64, 128, 256, 512, 1024};

  // "HeightMapSize", one "NxN" entry a predefined size.
  static QComboBox* MakeSizeList(QWidget* parent);
  // A size in cells, 8 to 100000 (nominally up to 1024), with its buttons and value panel. A size
  // in cells has no length in metres until the map exists, so only cells are offered.
  static TConvertEdit* MakeSizeEdit(QWidget* parent, const char* name);
  // "Lock Aspect Ratio" ("AspectBtn"), a flat toggle.
  static TXPThemeSpeedButton* MakeAspectButton(QWidget* parent);
  // "Current" ("CurrentValuesBtn").
  static QPushButton* MakeCurrentButton(QWidget* parent);

  // The rows from row on: the two choices over span columns, each followed by its controls, and
  // the aspect lock beside the Current button (pushed left when packLeft). Returns the next row.
  int AddTo(QGridLayout* grid, int row, int span, bool packLeft) const;
  // The controls of the chosen way of giving the size are enabled, the others' not.
  void UpdateEnabling() const;
  // With the aspect lock down, the other side follows the typed one at the current size's ratio
  // (a current side of 0 has no ratio to keep). The other side's change handler does not run.
  void CustomXChanged() const;
  void CustomYChanged() const;
  void PutCurrentSize() const;

  QRadioButton* UsePredefined = nullptr;
  QLabel* SizeLabel = nullptr;
  QComboBox* SizeList = nullptr;
  QRadioButton* UseCustomSize = nullptr;
  QLabel* XLabel = nullptr;
  TConvertEdit* CustomX = nullptr;
  QLabel* YLabel = nullptr;
  TConvertEdit* CustomY = nullptr;
  TXPThemeSpeedButton* AspectBtn = nullptr;
  QPushButton* CurrentValuesBtn = nullptr;
  // The size the dialog was opened with.
  int32_t CurrentWidth = 0;
  int32_t CurrentHeight = 0;
};
