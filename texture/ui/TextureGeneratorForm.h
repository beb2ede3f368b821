#pragma once
// "Texture Creator": makes a texture image from noise. A noise generator is evaluated over a grid of
// the chosen size, the values are mapped through a list of colour stops and, optionally, blended
// with a lit relief of the same values; the result shows in a zoomable view and can be exported as
// a 24-bit BMP. The settings are kept as named presets in "textureSettings.tsf" beside the program,
// which is written when the window goes, whatever its result.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/ui/NoisePresetFiles.h"
#include "texture/ui/NoisePresetOperations.h"

struct TNoiseFieldControls;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QLabel;
class TBitmapImage;
class TBitmapViewer;
struct TColourMapCell;
class TFloatEdit;

class TTextureGeneratorForm : public TTextureBasicForm {
  Q_OBJECT
public:
  static constexpr int MinSize = 2;
  static constexpr int MaxSize = 1280;

  explicit TTextureGeneratorForm(QWidget* owner);
  ~TTextureGeneratorForm() override;

  // Shows the window modally (through the dialog service), with the OK/Cancel panel when asked.
  int Execute(bool showButtons);

  // The last generation, 32-bit, at the size then chosen.
  const TDibBitmap& ResultImage() const { return FResult; }
  // The name of the preset selected in the list, or empty.
  QString SelectedPresetName() const;
  // The raw noise values of the last generation, column-major (x * H + y), and their extremes.
  const std::vector<float>& NoiseField() const { return FField; }
  int FieldWidth() const { return FFieldW; }
  int FieldHeight() const { return FFieldH; }
  float FieldMin() const { return FMin; }
  float FieldMax() const { return FMax; }
  int Generations() const { return FGenerations; }
  int FieldAllocations() const { return FAllocations; }

  // Where the presets live: the program's folder + "textureSettings.tsf", unless a test points
  // the window at a file of its own.
  static std::string PresetsPath();
  static inline std::string PresetsPathOverride;
  void LoadPresets();
  void SavePresets();
  TTexCreateSettingsList& Presets() { return FPresets; }

  void ControlsToSettings();
  void SettingsToControls();
  TNoiseFieldControls NoiseFields() const;
  void FillPresetsList();
  void FillColourList(TColourMapCell* cell = nullptr);
  void EnableNoiseParameters();
  void DrawLightPosition();
  // Generate: the typed sizes (held to 2..1280), the controls, the noise and the picture.
  void GenerateButtonClick();
  void GenerateNoise(int w, int h);
  void ColouriseAndLight(float max, float min);

  void LoadBtnClick();
  void SaveCurrentSettingsClick();
  void DeleteCurrentSettingsClick();
  void AddColourButtonClick();
  void ChangeColourButtonClick();
  void DeleteColourButtonClick();
  void MoveColour(bool up);
  void ChangeColourClick();
  void LightCheckClick();
  void ExportClick();
  void Panel1Resize();

  QTabWidget* PageControl = nullptr;
  QTreeWidget* PresetsList = nullptr;
  QPushButton* LoadBtn = nullptr;
  QPushButton* DeleteCurrentSettings = nullptr;
  QSpinBox* BitmapWidth = nullptr;
  QSpinBox* BitmapHeight = nullptr;
  QComboBox* NoiseType = nullptr;
  QLineEdit* SettingsName = nullptr;
  QPushButton* SaveCurrentSettings = nullptr;
  QLineEdit* Seed = nullptr;
  QPushButton* ReseedButton = nullptr;
  TFloatEdit* ScaleX = nullptr;
  TFloatEdit* ScaleY = nullptr;
  TFloatEdit* ShiftX = nullptr;
  TFloatEdit* ShiftY = nullptr;
  TFloatEdit* Displacement = nullptr;
  QCheckBox* Seamless = nullptr;
  QPushButton* AdvancedBtn = nullptr;
  TFloatEdit* Frequency = nullptr;
  TFloatEdit* Persistence = nullptr;
  TFloatEdit* Octaves = nullptr;
  TFloatEdit* Offset = nullptr;
  TFloatEdit* RidgeSize = nullptr;
  QSlider* FrequencyTB = nullptr;
  QSlider* PersistenceTB = nullptr;
  QSlider* OctavesTB = nullptr;
  QSlider* OffsetTB = nullptr;
  QSlider* RidgeSizeTB = nullptr;
  QListWidget* ColourMapList = nullptr;
  QPushButton* AddColourButton = nullptr;
  QPushButton* ChangeColourButton = nullptr;
  QPushButton* DeleteColourButton = nullptr;
  QToolButton* MoveColourUp = nullptr;
  QToolButton* MoveColourDown = nullptr;
  QCheckBox* LightCheck = nullptr;
  QWidget* LightGroup = nullptr;
  TFloatEdit* Lightx = nullptr;
  TFloatEdit* Lighty = nullptr;
  TFloatEdit* Lightz = nullptr;
  TBitmapImage* LightPosImage = nullptr;
  QScrollBar* LightHeight = nullptr;
  QSlider* LightInfluence = nullptr;
  QLabel* LightColour = nullptr;
  QPushButton* ChangeColour = nullptr;
  QPushButton* GenerateButton = nullptr;
  QToolButton* ZoomResetButton = nullptr;
  QToolButton* ExportButton = nullptr;
  TBitmapViewer* Viewer = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void PaintLightColour();
  TColourMapCell* SelectedCell() const;
  void TrackEditor(TFloatEdit* edit, QSlider* bar, float scale, bool integerPart);

  TTexCreateSettingsList FPresets;
  TNoisePresetsStore FPresetsFile;
  std::unique_ptr<TNoisePresetOperations> FPresetOperations;
  TDibBitmap FResult;
  TNoiseToHeightmap FNoise;  // the generator and the walk over noise space
  std::vector<float> FField;
  int FFieldW = 0, FFieldH = 0;
  float FMin = 0, FMax = 0;
  unsigned FLightRgb = 0xFFFFFF;  // the light colour dialog's colour
  bool FUpdating = false;
  int FGenerations = 0;
  int FAllocations = 0;
};
