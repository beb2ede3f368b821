#pragma once
// The named number fields and track bars the texture windows make alike.
class QSlider;
class QWidget;
class TFloatEdit;

// A float field of the range and step with up and down buttons.
TFloatEdit* MakeFloatField(QWidget* parent, const char* name, float min, float max, float step);
// A horizontal track bar of the range.
QSlider* MakeTrackBar(QWidget* parent, const char* name, int min, int max);
