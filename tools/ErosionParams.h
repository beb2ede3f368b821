#pragma once
// The choices of one erosion run: filled with the command's defaults, edited by the erosion
// dialog, then handed to the erosion.
#include <cstdint>

#include "foundation/SimpleString.h"

class THeightMapLayer;

struct TErosionParams {
  uint8_t ErosionType = 0;  // 0 fluvial, 1 thermal
  bool ErodeTerrain = true;
  bool CreateErosionMask = true;
  bool UseNewErosionLayer = true;
  TSimpleString NewErosionLayerName{"Erosion"};
  // The existing layer chosen, held as itself: a rename before the run changes nothing. Its name
  // is what the dialog remembers for its next opening.
  THeightMapLayer* ErosionLayer = nullptr;
  TSimpleString ErosionLayerName;
  bool CreateDepositMask = true;
  bool UseNewDepositLayer = true;
  TSimpleString NewDepositLayerName{"Deposit"};
  THeightMapLayer* DepositLayer = nullptr;
  TSimpleString DepositLayerName;
  int32_t Iterations = 4;
  float Probability = 0.25f;
  float Strength = 0.3f;
  float DepositAngle = 45.0f;  // the talus angle
  bool Smooth = false;
  float SmoothStrength = 0.1f;
  // The selection mask decides where erosion paths start (fluvial only).
  bool SelectionPathStart = true;
};
