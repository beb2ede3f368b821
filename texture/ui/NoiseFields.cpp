#include "texture/ui/NoiseFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <algorithm>

#include "components/NumberEdit.h"
#include "texture/TexCreateSettings.h"

void TNoiseFieldControls::Read(TTexCreateSettings& s) const {
  s.NoiseType = static_cast<int8_t>(std::max(0, NoiseType->currentIndex()));
  s.ScaleX = ScaleX->GetValue();
  s.ScaleY = ScaleY->GetValue();
  s.ShiftX = ShiftX->GetValue();
  s.ShiftY = ShiftY->GetValue();
  bool ok = false;
  const int seed = Seed->text().trimmed().toInt(&ok, 10);
  s.Seed = ok ? float(seed) : 0.0f;
  s.Displacement = Displacement->GetValue();
  s.Seamless = Seamless->isChecked();
  s.Frequency = Frequency->GetValue();
  s.Persistence = Persistence->GetValue();
  s.Octaves = Octaves->GetValue();
  s.Offset = Offset->GetValue();
  s.RidgeSize = RidgeSize->GetValue();
}

void TNoiseFieldControls::Write(const TTexCreateSettings& settings) const {
  const TTexCreateSettings s = settings;
  NoiseType->setCurrentIndex(std::clamp<int>(s.NoiseType, 0, 4));
  ScaleX->SetValue(s.ScaleX);
  ScaleY->SetValue(s.ScaleY);
  ShiftX->SetValue(s.ShiftX);
  ShiftY->SetValue(s.ShiftY);
  // Ten digits, so that every whole seed the field accepts reads back as itself.
  Seed->setText(QLocale::c().toString(double(s.Seed), 'g', 10));
  Displacement->SetValue(s.Displacement);
  Seamless->setChecked(s.Seamless);
  Frequency->SetValue(s.Frequency);
  Persistence->SetValue(s.Persistence);
  Octaves->SetValue(s.Octaves);
  Offset->SetValue(s.Offset);
  RidgeSize->SetValue(s.RidgeSize);
}

void TNoiseFieldControls::EnableForNoiseType() const {
  const int type = NoiseType->currentIndex();
  const auto pair = [](TFloatEdit* edit, QSlider* bar, bool on) {
    edit->SetEnabled(on);
    bar->setEnabled(on);
  };
  pair(Persistence, PersistenceBar, true);
  pair(Octaves, OctavesBar, true);
  pair(Frequency, FrequencyBar, type >= 1 && type <= 4);
  pair(Offset, OffsetBar, type == 1 || type == 3);
  pair(RidgeSize, RidgeSizeBar, type == 3);
}
