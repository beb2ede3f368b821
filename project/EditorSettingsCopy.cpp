#include "project/HeightMapEditorSettings.h"

void THeightMapEditorSettings::AssignEditorSettings(const THeightMapEditorSettings& o) {
  Text = o.Text;
  RepositoryName = o.RepositoryName;
  ObjectRepositoryName = o.ObjectRepositoryName;
  MarkerSize3D = o.MarkerSize3D;
  MarkerColour3D = o.MarkerColour3D;
  SelectAreaMarkerHeight = o.SelectAreaMarkerHeight;
  SelectAreaMarkerColour = o.SelectAreaMarkerColour;
  Show3dBrushWidth = o.Show3dBrushWidth;
  BackgroundColour = o.BackgroundColour;
  UndoLevels = o.UndoLevels;
  XSampleStep = o.XSampleStep;
  YSampleStep = o.YSampleStep;
  Compass = o.Compass;
  FillInbetweenPixels = o.FillInbetweenPixels;
  MouseInvert = o.MouseInvert;
  RotateSensitivity = o.RotateSensitivity;
  ZoomSensitivity = o.ZoomSensitivity;
  PanSensitivity = o.PanSensitivity;
  MouseWheelInvert = o.MouseWheelInvert;
  LeftMouseCamera = o.LeftMouseCamera;
  DrawTextLabels = o.DrawTextLabels;
  TextColour = o.TextColour;
  CameraHeightMode = o.CameraHeightMode;
  FixedCameraHeight = o.FixedCameraHeight;
  FieldOfView = o.FieldOfView;
  DetailTextureName = o.DetailTextureName;
  WaterTextureName = o.WaterTextureName;
  DetailTextureScale = o.DetailTextureScale;
  WaterTextureScale = o.WaterTextureScale;
  LimitViewDistance = o.LimitViewDistance;
  ViewDistance = o.ViewDistance;
  ViewDistanceFogging = o.ViewDistanceFogging;
}
