#pragma once
// The settings of one noise generation: noise type and parameters, seed, the rectangle of noise
// space, height range and combine mode for heightmaps, gain and bias curves, colour stops and
// lighting for textures. A plain record, copied deeply, stored as record version 3.
#include <cstdint>

#include "foundation/SimpleString.h"
#include "foundation/Streams.h"
#include "texture/ColourMapList.h"
#include "texture/NoiseGenerators.h"

class TTexCreateSettings {
public:
  static constexpr int32_t Version = 3;

  TTexCreateSettings() = default;
  TTexCreateSettings(const TTexCreateSettings&) = default;
  TTexCreateSettings& operator=(const TTexCreateSettings&) = default;

  // Items an older record lacks keep the values this record already has.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;

  // Frequency, Persistence, Octaves, Offset and RidgeSize, as the generators take them.
  TNoiseParameters NoiseParameters() const { return {Frequency, Persistence, Octaves, Offset, RidgeSize}; }

  TSimpleString Name = "Saved Settings";
  int8_t NoiseType = 0;    // 0..4, see TNoiseType
  int8_t CombineMode = 0;  // 0 Replace, 1 Add, 2 Subtract, 3 Average
  float Range = 20000;
  float ScaleX = 1, ScaleY = 1;
  float ShiftX = 0, ShiftY = 0;  // in units of the scale
  float Seed = 0;                // truncated to an integer where it is used
  float Displacement = 0;        // 0 = none
  bool Seamless = false;
  bool Invert = false;
  float Frequency = 2.5f;
  float Persistence = 0.25f;
  float Octaves = 4;
  float Offset = 0;
  float RidgeSize = 0.4f;
  TColourMapList ColourMap;
  bool BiasOn = false;
  float BiasValue = 0.5f;
  bool GainOn = false;
  float GainValue = 0.5f;
  bool Lighting = false;
  float LightColour[4] = {1, 1, 1, 1};  // red, green, blue in 0..1; the fourth is only carried
  float LightVector[3] = {0, 1, 0};
  float LightInfluence = 1;  // percent of the lit image
};
