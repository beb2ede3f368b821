#pragma once
// The light direction rows the texture windows' lighting pages share.
class QGridLayout;
class QScrollBar;
class QSlider;
class QWidget;
class TBitmapImage;
class TFloatEdit;

struct TLightDirectionRows {
  TFloatEdit* X = nullptr;
  TFloatEdit* Y = nullptr;
  TFloatEdit* Z = nullptr;
  TBitmapImage* Sun = nullptr;
  QScrollBar* Height = nullptr;
  QSlider* Influence = nullptr;
};

// In the group's grid: "Light Direction:" over labelSpan columns in row 0; the X, Y and Z fields
// ("Lightx", "Lighty", "Lightz", -1 to 1 by 0.1, with buttons) in rows 1 to 3 beside their
// letters; along them the 96 x 96 sun picture ("LightPosImage") in column 2 and the height bar
// ("LightHeight", 0 to 100) in column 3; "Light Influence:" and its bar ("LightInfluence", 0 to
// 100) in row 4.
TLightDirectionRows AddLightDirectionRows(QWidget* group, QGridLayout* grid, int labelSpan);
