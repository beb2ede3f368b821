#pragma once
// The named number fields, track bars and buttons the texture windows make alike.
class QBoxLayout;
class QPushButton;
class QSlider;
class QWidget;
class TFloatEdit;

// A float field of the range and step with up and down buttons.
TFloatEdit* MakeFloatField(QWidget* parent, const char* name, float min, float max, float step);
// A horizontal track bar of the range.
QSlider* MakeTrackBar(QWidget* parent, const char* name, int min, int max);
// A named push button added to a column (or row) of buttons.
QPushButton* AddNamedButton(QBoxLayout* column, QWidget* parent, const char* caption, const char* name);

struct TOkCancelRow {
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
};
// "Ok" ("OkButton") and "Cancel" ("CancelButton") centred in a row of their own, 8 pixels apart,
// added to the bottom of the window's layout.
TOkCancelRow AddOkCancelRow(QBoxLayout* outer, QWidget* parent);
