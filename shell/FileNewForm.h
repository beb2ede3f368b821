#pragma once
// The "New File" dialog and the record it fills: the size of the fresh heightmap (one of the square
// sizes of the list, or any size typed in cells), the terrain's scales, the texture size, whether
// the world's objects go, and which automatic generation runs afterwards. The dialog reads the
// record when it is built and writes it back only on OK; its own last choices (the typed sizes,
// the aspect lock, the object and generation choices) are kept in the settings store.
#include <cstdint>

#include "shell/HeightmapSizeRows.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TConvertEdit;
class TFloatEdit;
class TXPThemeSpeedButton;
class THeightMapEditorSettings;

// What the New command asks for. It has no persistence of its own: the caller fills it from the
// project (and the live map's size) and reads it back after OK.
struct TFileNewSettings {
  // The values of AutoGeneration.
  static constexpr uint8_t AutoTerrainAndTexture = 0;
  static constexpr uint8_t AutoTexture = 1;
  static constexpr uint8_t NoAutoGeneration = 2;

  // Tile size, water height, height scale and texture size index, from and to the project.
  void LoadFromProject(const THeightMapEditorSettings& project);
  void StoreInProject(THeightMapEditorSettings& project) const;

  int32_t Width = 512;             // cells
  int32_t Height = 512;            // cells
  uint8_t TextureSizeIndex = 4;    // see THeightMapEditorForm::GetTextureSize
  float HeightScale = 0.4f;        // metres per height unit
  float TileSize = 4000.0f;        // metres covered by the map
  float WaterHeight = 10.0f;       // metres
  bool ClearObjects = true;        // delete the world's objects
  uint8_t AutoGeneration = AutoTerrainAndTexture;
};

class TFileNewForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The record must outlive the dialog. Its Width and Height at this moment are the "current"
  // size: what the Current button puts back and what the aspect lock keeps the ratio of.
  TFileNewForm(QWidget* owner, TFileNewSettings& settings);

  // Handlers of the controls; public so that the caller and tests can drive them as a user would.
  void OkButtonClick();
  void HeightMapSizeChange();
  void UsePredefinedClick();
  void UseCustomSizeClick();
  void CustomXChange();
  void CustomYChange();
  void CurrentValuesBtnClick();
  void HeightScale1Change() { UpdateDetails(); }
  void TileSize1Change() { UpdateDetails(); }
  void WaterHeight1Change() { UpdateDetails(); }

  // The side of each entry of the size list.
  static constexpr auto& kPredefinedSizes = THeightmapSizeRows::kPredefinedSizes;
  // The entry of a square predefined size, -1 for any other size.
  static int FindPredefinedSize(int32_t width, int32_t height);
  // The size of an entry into width and height; any other index leaves them as they are.
  static void GetPredefinedSize(int index, int32_t& width, int32_t& height);

  // 0 for "Auto Terrain and Texture", 1 for "Auto Texture", 2 for "None".
  uint8_t GetAutoGeneration() const;
  // Any value other than 0 and 1 chooses "None".
  void SetAutoGeneration(int value);

  QRadioButton* UsePredefined = nullptr;
  QLabel* Label11 = nullptr;
  QComboBox* HeightMapSize = nullptr;
  QRadioButton* UseCustomSize = nullptr;
  QLabel* xPrompt = nullptr;
  TConvertEdit* CustomX = nullptr;
  QLabel* yPrompt = nullptr;
  TConvertEdit* CustomY = nullptr;
  QPushButton* CurrentValuesBtn = nullptr;
  TXPThemeSpeedButton* AspectBtn = nullptr;
  TFloatEdit* HeightScale1 = nullptr;
  TFloatEdit* TileSize1 = nullptr;
  TFloatEdit* WaterHeight1 = nullptr;
  QComboBox* TexSizeCombo = nullptr;
  QCheckBox* ClearObjectsCB = nullptr;
  QGroupBox* AutoGenerationGroup = nullptr;
  QRadioButton* AutoTerrainCB = nullptr;
  QRadioButton* AutoTextureCB = nullptr;
  QRadioButton* NoAutoCB = nullptr;
  QPlainTextEdit* HeightDetails = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  TFloatEdit* MakeFloatEdit(const char* name, float min, float max, float step);
  void LoadSettings();
  void StoreSettings();
  void UpdateDetails();

  TFileNewSettings& FSettings;
  // The size rows' controls, and the size the dialog was opened with.
  THeightmapSizeRows FSizeRows;
};
