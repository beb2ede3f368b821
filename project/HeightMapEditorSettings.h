#pragma once
// The project record: the terrain's scales and sizes, its heightmap layers and eight stored camera
// viewports, with the editor's display and input settings beside them (those live in the settings
// store, not in the project). While a save or load runs it also names the heightmap, texture and
// point groups to write or fill.
#include <array>
#include <cstdint>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Vector.h"
#include "texture/HeightMapLayerList.h"

class TIStreamBase;
class TOStreamBase;
class TTileHeightMap;
class TBitmap32;
class TNamedSavedPoints;
class TKorvalenWorld;

using TSettingsColour = std::array<float, 4>;

// One stored camera view: where the camera stood and where it looked.
class TViewport {
public:
  TViewport() = default;
  void Write(TOStreamBase& s) const;
  // Throws EStreamVersionError for a record newer than this program writes.
  void Read(TIStreamBase& s);

  TVector3d Position{0, 0, 0};
  TVector3d Direction{0, 0, 0};
  bool Valid = false;
};

class TViewportList : public TTemplateList<TViewport> {
public:
  void AddViewport(const TViewport& v) { Add(new TViewport(v)); }
  void Write(TOStreamBase& s) const;
  // Empties the list first; a damaged record throws with the list holding what was read so far.
  void Read(TIStreamBase& s);
};

class THeightMapEditorSettings {
public:
  static constexpr int32_t ViewportCount = 8;

  THeightMapEditorSettings();
  THeightMapEditorSettings(const THeightMapEditorSettings&) = delete;
  THeightMapEditorSettings& operator=(const THeightMapEditorSettings&) = delete;

  // Every value field and the layers; not the pointers, the edited layer index or the viewports.
  void Assign(const THeightMapEditorSettings& other);
  void ResetViewports();
  // The folders and the display and input settings alone: what a freshly read project keeps of the
  // editor's.
  void AssignEditorSettings(const THeightMapEditorSettings& other);

  float TileSize = 4000.0f;
  float WaterHeight = 10.0f;
  float HeightScale = 0.04f;
  int32_t GridSize = 512;
  uint8_t TextureSizeIndex = 3;
  THeightMapLayerList Layers;
  TTileHeightMap* HeightMap = nullptr;
  TKorvalenWorld* World = nullptr;
  TSimpleString Text;
  TSimpleString RepositoryName;
  TSimpleString ObjectRepositoryName;
  TBitmap32* Texture = nullptr;
  // While a save or load runs: the texture as it was made, before the main layer's painting was
  // laid (kept beside the texture only while that layer holds painting; left empty by a load of a
  // file that does not hold it).
  TBitmap32* UnpaintedTexture = nullptr;
  // Set once the project has a texture of its own (generated, taken from a picture or a plug-in,
  // or read with the project); until then its texture is only the white stand-in.
  bool TextureMade = false;
  // Counts the textures made while the project is open: what was taken from one (a paint stroke's
  // pixels) is put back into that one only, whatever the size of the next.
  uint32_t TextureSerial = 0;
  // A new texture replaces the project's: made, and another one than any before.
  void MarkTextureMade();
  // Whether the project's texture (given) is one to save: a made one, hand paint on the main layer,
  // or any pixel that is no longer the white stand-in's (paint cleared from the layer but left in
  // the texture). Only the untouched stand-in is no texture; the saves and exports all ask this.
  bool TextureExists(const TBitmap32* texture) const;
  int32_t EditedLayerIndex = 0;
  TNamedSavedPoints* PointGroups = nullptr;

  float MarkerSize3D = 10.0f;
  TSettingsColour MarkerColour3D{1, 1, 1, 1};
  float SelectAreaMarkerHeight = 10.0f;
  TSettingsColour SelectAreaMarkerColour{1, 0, 0, 1};
  bool Show3dBrushWidth = true;
  TSettingsColour BackgroundColour{0, 0, 0, 1};
  int32_t UndoLevels = 5;
  uint8_t XSampleStep = 0;
  uint8_t YSampleStep = 0;
  bool Compass = true;
  bool FillInbetweenPixels = false;
  bool MouseInvert = true;
  float RotateSensitivity = 50.0f;
  float ZoomSensitivity = 50.0f;
  float PanSensitivity = 50.0f;
  bool MouseWheelInvert = false;
  bool LeftMouseCamera = true;
  bool DrawTextLabels = true;
  TSettingsColour TextColour{0, 0, 0, 1};
  uint8_t CameraHeightMode = 0;
  float FixedCameraHeight = 20.0f;
  float FieldOfView = 45.0f;
  TSimpleString DetailTextureName{"textures\\Detail1.tga"};
  TSimpleString WaterTextureName{"textures\\water.tga"};
  float DetailTextureScale = 50.0f;
  float WaterTextureScale = 50.0f;
  bool LimitViewDistance = false;
  float ViewDistance = 2000.0f;
  bool ViewDistanceFogging = false;

  TViewportList Viewports;
};
