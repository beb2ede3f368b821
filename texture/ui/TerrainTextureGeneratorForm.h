#pragma once
// The texture generator window: the heightmap layers with their masks and texture layer trees, the
// base layer's lighting and shadows, the output size, and the builds of one layer's texture and of
// the overall texture with a progress bar and Stop. The main window makes one at its set-up and,
// for each use, hands it the project's record (LoadEditorSettings), shows it and, after Ok, takes
// back the texture and scales (StoreEditorSettings) and the layers (Layers, OriginOf and
// RemovedOrigins, matched by identity). The window works on its own deep copy of the layers, so
// Cancel changes nothing.
//
// The window's code is split by concern:
//   TerrainTextureGeneratorForm.cpp   construction, the record hand-over, heightmap layers, options
//   TextureGeneration.cpp             the builds, progress and Stop, the lighting page
//   TextureFiles.cpp                  ".kts" export and import, texture saves, alpha maps, 3D view
//   TextureLayerTree.cpp              the texture layer tree of the "Layers" page
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SimpleString.h"
#include "ui/BasicForm.h"
#include "texture/HeightMapLayerList.h"
#include "texture/PaintGround.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TBitmap32;
class TBitmapImage;
class TDibBitmap;
class THeightMapEditorSettings;
class THeightMapLayer;
class TNamedSavedPoints;
class TTerrainHeightMap;
class TTextureLayer;
class TTileHeightMap;

class TTerrainTextureGeneratorForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TTerrainTextureGeneratorForm(QWidget* owner);
  ~TTerrainTextureGeneratorForm() override;

  // The mask editor the "Create Mask" and "Edit Mask" buttons open: it draws into mask (sized like
  // source) and answers true for Ok. Without one both buttons stay disabled.
  using TMaskEditor = std::function<bool(QWidget* owner, float waterLevel, TNamedSavedPoints* groups,
                                         TTileHeightMap& mask, const TTileHeightMap& source)>;
  static TMaskEditor MaskEditor;
  // The hand-paint view "View Paint..." opens on the selected layer: it answers true when it
  // deleted the layer's hand-paint bitmap. Without one the button stays disabled.
  using TPaintViewer = std::function<bool(QWidget* owner, THeightMapLayer& layer)>;
  static TPaintViewer PaintViewer;
  void ViewPaintClick();

  // The window's writers: the buttons that write files (the overall and the layer's texture, the
  // texture settings, the alpha maps). They are offered only while the window is idle.
  std::vector<QPushButton*> WriterButtons() const;

  // --- The hand-over ---
  // Takes copies of the record's layers, stepping the progress as they are made; false once the
  // progress asks to stop, the window then holding no layers and not to be shown.
  bool LoadEditorSettings(THeightMapEditorSettings* settings, TProgress* progress = nullptr);
  // Shows the window modally through the dialog service: 1 Ok, 2 Cancel.
  int ShowModal();
  // After Ok: the scales and the size index go into the record; the overall texture goes into
  // `texture` only when an overall generation ended while the window was shown, which is what the
  // answer says.
  bool StoreEditorSettings(TBitmap32& texture);
  THeightMapLayerList& Layers() { return FLayers; }
  // The project layer a layer of the window was copied from; null for a layer made in the window.
  THeightMapLayer* OriginOf(const THeightMapLayer* layer) const;
  // The project layers whose copies were deleted in the window, in the project's order.
  std::vector<THeightMapLayer*> RemovedOrigins() const;
  bool MaskChanged(const THeightMapLayer* layer) const;

  // --- State for the main window and tests ---
  THeightMapLayer* CurrentLayer() const { return FCurrent; }
  bool Busy() const { return FBusy; }
  bool TextureGenerated() const { return FTextureGenerated; }
  const TBitmap32* LightMap() const { return FLightMap.get(); }
  // What lies under the main layer's painting in the texture the window generated (null when it
  // generated none), handed over with that texture.
  std::unique_ptr<TPaintGround> TakeGround() { return FTextureGenerated ? std::move(FGround) : nullptr; }
  const TBitmap32* ShadowMap() const { return FShadowMap.get(); }
  // Passes run since the window was made: layer texture builds, light passes, combines.
  int LayerBuilds = 0;
  int LightPasses = 0;
  int Combines = 0;
  // Time spent in the progress reports (repaints, the bar, pending events), in seconds.
  double ReportSeconds = 0;
  // While a build runs, the image being built is repainted at most once per this many milliseconds.
  static constexpr int RepaintInterval = 40;
  // Pending events (Stop among them) are let through at least this often, in milliseconds.
  static constexpr int EventInterval = 10;

  // --- Handlers (the controls run them; tests call some directly) ---
  void OkButtonClick();
  // Cancel, Escape and the title bar's close: while a build runs they stop it instead.
  void reject() override;
  void HeightMapsTreeViewChange();
  void HeightMapsTreeViewDblClick();
  void DeleteHeightMapClick();
  void CreateMaskClick();
  void EditMaskClick();
  void ChangeHeightMapClick();
  void EmbedClick();
  void TexSizeComboChange();
  void HeightScaleChange();
  void TileSizeChange();
  void WaterHeightChange();
  void NormaliseToBiggestValClick();
  void NormaliseValChange();
  void FillHeightDetails();
  void New1Click();
  // Generation and lighting.
  void GenerateOutputButtonClick();
  void OverallTextureGenerateClick();
  void StopButtonClick();
  void LightCheckClick();
  void LightChange();
  void LightInfluenceChange();
  void LightPosImageMouseDown(int x, int y);
  void LightHeightChange();
  void LightShadowsClick();
  void LightShadowHardnessChange();
  void LightShadowsSoftClick();
  void LightShadowsSoftTBChange();
  // Files.
  void Save2Click();
  void LoadClick();
  void SaveTextureBtnClick();
  void LayerTextureSaveClick();
  void Button3DViewClick();
  void AlphaMapButtonClick();
  void CombineLightAndShadows(TBitmap32& out, const TBitmap32& lightMap, const TBitmap32* shadowMap) const;
  // Texture layer tree.
  void RebuildTextureLayerTree(const TTextureLayer* keep);
  void TexLayerViewChange();
  // A click on the state picture of a node switches its layer.
  void ToggleTextureLayer(QTreeWidgetItem* node);
  void DeleteLayerButtonClick();
  void TextureLayerPreviewButtonClick();
  // The state picture of a node: 1 off, 2 on, 3 and 4 the same under an ancestor that is off.
  static int StateOf(const QTreeWidgetItem* node);

  // --- Controls ---
  QPushButton* GenerateButton = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTabWidget* UpperPages = nullptr;
  QTabWidget* LowerPages = nullptr;
  QSplitter* Splitter = nullptr;
  QTreeWidget* HeightMapsTreeView = nullptr;
  TBitmapImage* MaskPreview = nullptr;
  QPushButton* CreateMaskButton = nullptr;
  QPushButton* EditMaskButton = nullptr;
  QPushButton* OptionsButton = nullptr;
  QPushButton* ViewPaintButton = nullptr;
  QPushButton* DeleteMaskButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* ImportButton = nullptr;
  QLineEdit* TexturePathEdit = nullptr;
  QPushButton* BrowseButton = nullptr;
  QComboBox* TexSizeCombo = nullptr;
  QCheckBox* EmbedCheck = nullptr;
  QCheckBox* ShowProgressCheck = nullptr;
  QCheckBox* LightingCheck = nullptr;
  QGroupBox* LightGroup = nullptr;
  QDoubleSpinBox* LightX = nullptr;
  QDoubleSpinBox* LightY = nullptr;
  QDoubleSpinBox* LightZ = nullptr;
  QSlider* LightInfluenceBar = nullptr;
  TBitmapImage* SunImage = nullptr;
  QScrollBar* LightHeightBar = nullptr;
  QCheckBox* ShadowsCheck = nullptr;
  QSlider* DarknessBar = nullptr;
  QCheckBox* SoftCheck = nullptr;
  QSlider* SoftnessBar = nullptr;
  std::vector<QWidget*> LightControls;  // enabled by "Lighting"
  std::vector<QWidget*> ShadowControls;  // and by "Shadows"
  std::vector<QWidget*> SoftControls;    // and by "Soft boundaries"
  TBitmapImage* OverallImage = nullptr;
  QPushButton* OverallStopButton = nullptr;
  QPushButton* SaveTextureButton = nullptr;
  QPushButton* View3DButton = nullptr;
  QPushButton* AlphaMapButton = nullptr;
  QTreeWidget* TexLayerView = nullptr;
  TBitmapImage* LayerParamsImage = nullptr;
  TBitmapImage* TexturePreviewImage = nullptr;
  QPushButton* AddLayerButton = nullptr;
  QPushButton* ChangeLayerButton = nullptr;
  QPushButton* DeleteLayerButton = nullptr;
  QPushButton* PreviewLayerButton = nullptr;
  QPushButton* AddChildButton = nullptr;
  QLineEdit* HeightScaleEdit = nullptr;
  QLineEdit* TileSizeEdit = nullptr;
  QLineEdit* WaterHeightEdit = nullptr;
  QPlainTextEdit* DetailsMemo = nullptr;
  QRadioButton* UseHighestRadio = nullptr;
  QRadioButton* UseExplicitRadio = nullptr;
  QLineEdit* NormaliseEdit = nullptr;
  TBitmapImage* LayerImage = nullptr;
  QPushButton* LayerGenerateButton = nullptr;
  QPushButton* LayerStopButton = nullptr;
  QPushButton* LayerSaveButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class TWindowProgress;
  friend class TWindowProgress;

  void BuildLayout();
  QWidget* BuildHeightMapsPage();
  QWidget* BuildOptionsPage();
  QWidget* BuildLightingPage();
  QWidget* BuildOverallPage();
  QWidget* BuildLayersPage();
  QWidget* BuildLayerOptionsPage();
  QWidget* BuildPreviewPage();
  void RebuildHeightMapTree();
  void ShowCurrentLayer();
  void UpdateMaskButtons();
  void SetBusy(bool busy);
  void FillLayerOptions();
  void WriteFormSettings();
  // A change of a layer's texture settings: the layer builds again, and a finished build no longer
  // counts as the texture for Ok.
  void MarkCurrentOutOfDate();
  void MarkOutOfDate(THeightMapLayer& layer);
  // Generation.
  void SizeBitmapToOutput(TDibBitmap& bitmap) const;
  void InitProgress();
  void InvalidateLightMaps();
  void DrawSunPosition();
  void UpdateLightingControls();
  void FillLightingPage();
  // The layer's texture at the output size; a stopped build leaves the layer's previous texture.
  bool BuildLayerTexture(THeightMapLayer& layer);
  bool Progress(bool overall);
  void DrawLayerParams(const TTextureLayer* layer);
  void ShowTexturePicture(const TBitmap32* picture, TBitmapImage& image);
  QTreeWidgetItem* AddChildLayerNodes(QTreeWidgetItem* parent, TTextureLayer& layer, bool parentOn,
                                      const TTextureLayer* keep, QTreeWidgetItem* pick);
  void PropagateCheckState(QTreeWidgetItem* node, bool on);
  THeightMapLayer* SelectedHeightMapLayer() const;

  bool FStop = false;
  bool FRebuilding = false;
  bool FBusy = false;
  bool FLoading = false;  // the lighting page is being filled: the direction edits act not
  THeightMapLayerList FLayers;
  THeightMapLayer* FCurrent = nullptr;
  std::unique_ptr<TBitmap32> FLightMap, FShadowMap;
  std::unique_ptr<TPaintGround> FGround;  // of the generated texture
  bool FShowProgress = true;
  THeightMapEditorSettings* FSettings = nullptr;
  // The copy of the layer the editor has current: the record's scales are that layer's.
  const THeightMapLayer* FRecordLayer = nullptr;
  TSimpleString FTexturePath;
  int32_t FProgressTotal = 0;
  float FProgressPosition = 0, FProgressStep = 0;
  // A build finished while the window is shown has made the overall picture a texture: Ok keeps
  // it, and without one asks whether to build it. A stopped build makes none.
  bool FTextureGenerated = false;
  // The "Overall Texture" page shows a whole texture (the project's or a finished build), not a
  // stand-in or a stopped build.
  bool FOverallShowsTexture = false;
  // The "Texture Preview" page shows a layer's texture, not the blank standing for none.
  bool FPreviewShowsTexture = false;
  qint64 FLastRepaint = 0, FLastEvents = 0;
  void StartReports();
  // Where each layer of the window came from; the project's layers in their order; the layers
  // whose masks the mask editor changed.
  struct TOrigin {
    const THeightMapLayer* Copy;
    THeightMapLayer* Project;
  };
  std::vector<TOrigin> FOrigins;
  std::vector<THeightMapLayer*> FProjectOrder;
  std::vector<const THeightMapLayer*> FEditedMasks;
};
