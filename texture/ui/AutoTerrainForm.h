#pragma once
// "Auto Terrain": the noise settings of automatic terrain with named presets kept in
// "autoTerrainSettings.ats" beside the program, a live 256 x 256 preview of the terrain they give
// (F5, wheel zoom, drag pan, Shift-drag zoom), and the choice of a texture preset to apply and
// build afterwards. The dialog never changes the document: the automatic terrain tool does that
// after OK with the settings the dialog copied into it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"
#include "texture/AutoTerrainTool.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/ui/NoisePresetFiles.h"
#include "texture/ui/NoisePresetOperations.h"

struct TNoiseFieldControls;
class TFloatEdit;
class TBitmapImage;
class TBitmapViewer;
class TTexturePresetsList;
class TTexturePresetCategory;
class THeightMapLayer;

class TAutoTerrainForm : public TTextureBasicForm {
  Q_OBJECT
public:
  static constexpr int PreviewSize = 256;
  static constexpr int TexturePreviewSize = 128;

  TAutoTerrainForm(QWidget* owner, TNoiseToHeightmap* tool, TTexturePresetsList* texturePresets,
                   TTexCreateSettings* destination);
  ~TAutoTerrainForm() override;

  // Shows the window modally (through the dialog service); after OK the controls are copied into
  // the settings and the presets file and the window's settings are written.
  int ShowModal();

  bool RegenerateTexture() const { return RegenTexture->isChecked(); }
  THeightMapLayer* SelectedTexturePreset() const;
  bool AddTexturesFlag() const { return FAddTextures; }

  void ControlsToSettings();
  void SettingsToControls();
  TNoiseFieldControls NoiseFields() const;
  void UpdatePreviewClick();
  // Where the presets file lives: the program's folder.
  static std::string PresetsPath();

  const TTerrainHeightMap& PreviewMap() const { return *FPreviewMap; }
  const TDibBitmap& PreviewBitmap() const { return FPreviewBitmap; }
  TTexCreateSettingsList& Presets() { return FPresets; }

  QTabWidget* PageControl;
  QWidget* PresetsPage;
  QWidget* TexturesPage;
  QWidget* BasicPage;
  QWidget* AdvancedPage;
  QTreeWidget* PresetsList;
  QPushButton* LoadBtn;
  QPushButton* DeleteCurrentSettings;
  QCheckBox* AddTextures;
  QComboBox* PresetCategories;
  QTreeWidget* PresetTexSettingsListView;
  QCheckBox* PreviewTexture;
  TBitmapImage* TextureLayerPreview;
  QComboBox* NoiseType;
  QLineEdit* SettingsName;
  QPushButton* SaveCurrentSettings;
  QLineEdit* Seed;
  QPushButton* ReseedButton;
  TFloatEdit* ScaleX;
  TFloatEdit* ScaleY;
  TFloatEdit* ShiftX;
  TFloatEdit* ShiftY;
  TFloatEdit* Displacement;
  QPushButton* Button1;  // "Advanced"
  QComboBox* CombineMode;
  TFloatEdit* OutputRange;
  QCheckBox* Tileable;
  QCheckBox* RegenTexture;
  TFloatEdit* Frequency;
  TFloatEdit* Persistence;
  TFloatEdit* Octaves;
  TFloatEdit* Offset;
  TFloatEdit* RidgeSize;
  QSlider* FrequencyTB;
  QSlider* PersistenceTB;
  QSlider* OctavesTB;
  QSlider* OffsetTB;
  QSlider* RidgeSizeTB;
  QWidget* PreviewPanel;
  TBitmapViewer* Viewer;
  QToolButton* ExtentsButton;  // "&Zoom Reset"
  QToolButton* LightButton;    // "&Light"
  QWidget* BottomPanel;
  QPushButton* UpdatePreview;
  QPushButton* OkButton;
  QPushButton* CancelButton;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LoadSettings();
  void SaveSettings();
  void EnableNoiseParameters();
  void FillPresetsList();
  void FillCategories();
  // The category's presets, the one of that name chosen, else (firstWhenAbsent) the first.
  void FillTexturePresets(const std::string& name, bool firstWhenAbsent);
  void ChooseRememberedTexturePreset();
  TTexturePresetCategory* SelectedCategory() const;
  void RenderTexturePreview(THeightMapLayer* layer);
  void RedrawPreviewBitmap();
  void GeneratePreviewMap();
  void SaveCurrentSettingsClick();
  void LoadBtnClick();
  void DeleteCurrentSettingsClick();
  void AddTexturesClick();
  void PreviewTextureClick();
  void PresetTexSettingsChanged();
  void BottomPanelResize();
  // Editor and track bar pairs keep each other in step.
  void Couple(TFloatEdit* edit, QSlider* bar, float factor);

  TNoiseToHeightmap* FTool;
  TTexCreateSettings* FDestination;
  TTexturePresetsList* FTexturePresets;
  TTexCreateSettingsList FPresets;
  TNoisePresetsStore FPresetsFile;
  std::unique_ptr<TNoisePresetOperations> FPresetOperations;
  std::unique_ptr<TTerrainHeightMap> FPreviewMap;
  TDibBitmap FPreviewBitmap;
  bool FUpdating = false;
  bool FLight = true;
  bool FAddTextures = false;
  std::string FTexturePresetName;
  // The category of the preset: a preset's name is its own only within its category.
  std::string FTexturePresetCategory;
  bool FTexturePresetRemembered = false;
};

// The tool's view of the dialog.
class TAutoTerrainDialogAdapter : public TAutoTerrainDialog {
public:
  explicit TAutoTerrainDialogAdapter(std::unique_ptr<TAutoTerrainForm> form) : FForm(std::move(form)) {}
  bool ShowModal() override;
  bool AddTexturesFlag() const override { return FForm->AddTexturesFlag(); }
  bool RegenerateTexture() const override { return FForm->RegenerateTexture(); }
  THeightMapLayer* SelectedTexturePreset() const override { return FForm->SelectedTexturePreset(); }
  TAutoTerrainForm& Form() { return *FForm; }

private:
  std::unique_ptr<TAutoTerrainForm> FForm;
};

// The factory the main window's Auto Terrain command uses.
std::unique_ptr<TAutoTerrainDialog> NewAutoTerrainForm(QWidget* owner, TNoiseToHeightmap* tool,
                                                       TTexturePresetsList* presets, TTexCreateSettings* destination);
