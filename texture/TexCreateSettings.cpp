#include "texture/TexCreateSettings.h"

void TTexCreateSettings::Read(TIStreamBase& s) {
  int32_t version = ReadVersion(s, Version);
  int16_t noiseType = 0, combineMode = 0;
  s >> Name >> noiseType >> combineMode;
  // The stored 16-bit values keep their low byte.
  NoiseType = static_cast<int8_t>(noiseType & 0xFF);
  CombineMode = static_cast<int8_t>(combineMode & 0xFF);
  s >> Range >> ScaleX >> ScaleY >> ShiftX >> ShiftY >> Seed >> Displacement >> Seamless;
  s >> Frequency >> Persistence >> Octaves >> Offset >> RidgeSize;
  ColourMap.Read(s);
  if (version >= 1) {
    int32_t unused = 0;
    s >> Lighting >> unused;
    for (float& c : LightColour) s >> c;
    for (float& c : LightVector) s >> c;
    s >> LightInfluence;
  }
  if (version >= 2) s >> BiasOn >> BiasValue >> GainOn >> GainValue;
  if (version >= 3) s >> Invert;
}

void TTexCreateSettings::Write(TOStreamBase& s) const {
  s << Version << Name << static_cast<int16_t>(NoiseType) << static_cast<int16_t>(CombineMode);
  s << Range << ScaleX << ScaleY << ShiftX << ShiftY << Seed << Displacement << Seamless;
  s << Frequency << Persistence << Octaves << Offset << RidgeSize;
  ColourMap.Write(s);
  s << Lighting << int32_t(0);
  for (float c : LightColour) s << c;
  for (float c : LightVector) s << c;
  s << LightInfluence << BiasOn << BiasValue << GainOn << GainValue << Invert;
}
