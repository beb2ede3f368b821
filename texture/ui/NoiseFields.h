#pragma once
// The noise fields that the Texture Creator and the Auto Terrain dialog both show: noise type,
// seed, scale, shift, displacement, seamless and the advanced parameters with their track bars.
// Both windows read and write them into a TTexCreateSettings record, and enable the advanced ones
// by noise type, through this one routine.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class TFloatEdit;
class TTexCreateSettings;

struct TNoiseFieldControls {
  QComboBox* NoiseType = nullptr;
  QLineEdit* Seed = nullptr;
  QCheckBox* Seamless = nullptr;
  TFloatEdit* ScaleX = nullptr;
  TFloatEdit* ScaleY = nullptr;
  TFloatEdit* ShiftX = nullptr;
  TFloatEdit* ShiftY = nullptr;
  TFloatEdit* Displacement = nullptr;
  TFloatEdit* Frequency = nullptr;
  TFloatEdit* Persistence = nullptr;
  TFloatEdit* Octaves = nullptr;
  TFloatEdit* Offset = nullptr;
  TFloatEdit* RidgeSize = nullptr;
  QSlider* FrequencyBar = nullptr;
  QSlider* PersistenceBar = nullptr;
  QSlider* OctavesBar = nullptr;
  QSlider* OffsetBar = nullptr;
  QSlider* RidgeSizeBar = nullptr;

  // The fields' values into s; a seed that is not a whole number counts as 0.
  void Read(TTexCreateSettings& s) const;
  // s's values into the fields. s is copied first: change handlers may write into the record the
  // caller passed while the fields are set.
  void Write(const TTexCreateSettings& s) const;
  // Frequency for the fractal types, offset for the multifractals, ridge size for the ridged one.
  void EnableForNoiseType() const;
};
