#pragma once
// The Settings dialog: edits a private copy of the project record's terrain scales, repository
// folders, detail and water textures and the program-wide display and input settings. OK writes
// the edited fields back into the caller's record; Cancel leaves the record as it was. Applying
// the new values to the document, the views and the settings store is the caller's business.
//
// Caller's use: construct with the record, show it modally (ExecModal), and on OK read the record.
#include <memory>
#include <string>

#include "ui/BasicForm.h"
#include "project/HeightMapEditorSettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class TBrowseFolderDlg;
class TConvertEdit;
class TFloatEdit;

class THeightMapEditorSettingsForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // record: the caller's; it must outlive the dialog and is written only by OkButtonClick.
  // cellsAcross: the map's width in cells, which the pixel width divides the tile size by (0:
  // the record's grid size).
  THeightMapEditorSettingsForm(QWidget* owner, THeightMapEditorSettings& record, int32_t cellsAcross = 0);
  ~THeightMapEditorSettingsForm() override;

  // The order of the texture-size list: index n is a square texture of side 32 << n.
  static constexpr int TextureSizeCount = 8;
  static constexpr int SampleStepCount = 4;

  void OkButtonClick();
  void Panel2Resize();

  void TexSizeComboChange();
  void UndoLevelsChange();
  void MarkerHeight3DChange();
  void XSampleStepChange();
  void YSampleStepChange();
  void CameraFreeClick();
  void CameraKeepAboveClick();
  void CameraFixedHeightAboveGroundClick();
  void CameraFixedHeightChange();
  void Show3dBrushWidthClick();
  void FillInbetweenPixelsClick();
  void MouseInvertClick();
  void RotateSensitivityChange();
  void ZoomSensitivityChange();
  void PanSensitivityChange();
  void InvertMouseWheelClick();
  void LeftMouseCameraClick();
  void LeftMouseToolClick();
  void WaterHeight1Change();
  void TileSize1Change();
  void HeightScale1Change();
  void DetailScaleChange();
  void WaterScaleChange();
  void LimitViewDistanceClick();
  void ViewDistanceChange();
  void ViewDistanceFoggingClick();
  void CameraFieldOfViewChange();
  void SelectionMarkerHeightChange();

  void ChangeColourClick();
  void ChangeBackgroundColourClick();
  void ChangeSelectColourClick();
  void Button1Click();
  void ChangeTexturePathClick();
  void Button2Click();
  void ChangeDetailClick();
  void ChangeWaterClick();

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* Mouse = nullptr;
  QWidget* TabSheet4 = nullptr;

  // Textures/Units.
  QLineEdit* TexturePath = nullptr;
  QPushButton* ChangeTexturePath = nullptr;
  QComboBox* TexSizeCombo = nullptr;
  TFloatEdit* HeightScale1 = nullptr;
  TFloatEdit* TileSize1 = nullptr;
  TFloatEdit* WaterHeight1 = nullptr;
  QPlainTextEdit* HeightDetails = nullptr;

  // Detail / Water Textures.
  QLabel* DetailPreview = nullptr;
  TFloatEdit* DetailScale = nullptr;
  QPushButton* ChangeDetail = nullptr;
  QLabel* WaterPreview = nullptr;
  TFloatEdit* WaterScale = nullptr;
  QPushButton* ChangeWater = nullptr;

  // User Interface.
  QLineEdit* UndoLevels = nullptr;
  QLineEdit* MarkerHeight3D = nullptr;
  QWidget* PaintBox1 = nullptr;
  QPushButton* ChangeColour = nullptr;
  QWidget* BackgroundColourPaintBox = nullptr;
  QPushButton* ChangeBackgroundColour = nullptr;
  QComboBox* XSampleStep = nullptr;
  QComboBox* YSampleStep = nullptr;
  QWidget* SelectionMarkerColour = nullptr;
  QPushButton* ChangeSelectColour = nullptr;
  TConvertEdit* SelectionMarkerHeight = nullptr;
  QCheckBox* Show3dBrushWidth = nullptr;
  QRadioButton* CameraFree = nullptr;
  QRadioButton* CameraKeepAbove = nullptr;
  QRadioButton* CameraFixedHeightAboveGround = nullptr;
  QLineEdit* CameraFixedHeight = nullptr;
  TConvertEdit* CameraFieldOfView = nullptr;
  QCheckBox* FillInbetweenPixels = nullptr;

  // Mouse.
  QSlider* RotateSensitivity = nullptr;
  QSlider* ZoomSensitivity = nullptr;
  QSlider* PanSensitivity = nullptr;
  QCheckBox* MouseInvert = nullptr;
  QCheckBox* InvertMouseWheel = nullptr;
  QRadioButton* LeftMouseCamera = nullptr;
  QRadioButton* LeftMouseTool = nullptr;

  // Objects.
  QLineEdit* ObjectPath = nullptr;
  QPushButton* Button2 = nullptr;
  QCheckBox* LimitViewDistance = nullptr;
  QGroupBox* ViewDistanceGroup = nullptr;
  TConvertEdit* ViewDistance = nullptr;
  QCheckBox* ViewDistanceFogging = nullptr;
  QWidget* PaintBox2 = nullptr;
  QPushButton* Button1 = nullptr;

  QWidget* Panel2 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TBrowseFolderDlg* BrowseFolderDlg = nullptr;

protected:
  // Remembers the page shown, however the dialog closes.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildTexturesPage();
  void BuildDetailWaterPage();
  void BuildUserInterfacePage();
  void BuildMousePage();
  void BuildObjectsPage();
  void FillControls();
  void ConnectHandlers();
  void RestorePage();
  void FocusFirstControl();
  void UpdateHeightDetails();
  void UpdateEnabling();
  void PickColour(TSettingsColour& colour, QWidget* box);
  // Asks for a folder starting at `start`; on OK shows it in `path` and returns it.
  bool BrowseFolder(const std::string& start, QLineEdit* path, TSimpleString& folder);
  void ChooseTexture(TSimpleString& name, QLabel* preview);

  THeightMapEditorSettings& FRecord;
  std::unique_ptr<THeightMapEditorSettings> FCopy;
};

// The fields the dialog edits, from one record to another: what it reads when it opens and what
// OK writes back. The layers, viewports, pointers and switches the dialog never shows stay.
void CopySettingsDialogFields(const THeightMapEditorSettings& from, THeightMapEditorSettings& to);

// A paint box's colour: red | green << 8 | blue << 16, each float component x 255 truncated.
uint32_t SettingsColourWord(const TSettingsColour& colour);
