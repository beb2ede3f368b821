#pragma once
// "Preset Textures": edits one texture preset in place: its name and description, its tree of
// texture layers (add, change, delete, import and export as a ".kts" texture settings file), its
// lighting and shadows, and a test texture generated over the heightmap. OK or Cancel only tells
// the caller whether to keep the preset; the chooser restores its backup on its own Cancel.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TBitmapImage;
class TFloatEdit;
class THeightMapEditorSettings;
class THeightMapLayer;
class THeightMapLayerList;
class TTextureLayer;

class TPresetTextureLayerForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The texture layer dialog that "Add" and "Change" open on a layer of the preset (embedded
  // bitmaps, no repository folder); true on OK. Installed by the program; without one the two
  // buttons stay disabled.
  using TLayerEditor = std::function<bool(QWidget* owner, TTextureLayer& layer, THeightMapLayer& preset)>;
  static TLayerEditor LayerEditor;
  // The test texture's side in pixels; a heightmap given with more cells adds nothing to it.
  static constexpr int32_t OutputSize = 256;

  TPresetTextureLayerForm(QWidget* owner, THeightMapEditorSettings* project, THeightMapLayer* preset,
                          const TTerrainHeightMap* heightmap);
  ~TPresetTextureLayerForm() override;

  int ShowModal();
  const THeightMapLayer& Preset() const { return *FPreset; }
  // The category the preset is (or is to be) kept in: OK refuses a name another preset of it holds.
  void SetCategory(const THeightMapLayerList* category) { FCategory = category; }
  // OK: the name trimmed; refused, after saying so, while empty or held by another preset of the
  // category, since the chooser and the remembered choice find a preset by its name.
  void OkButtonClick();

  void FillTree(TTextureLayer* select = nullptr);
  void AddLayerButtonClick();
  void ChangeLayerButtonClick();
  void DeleteLayerButtonClick();
  void ImportButtonClick();
  void ExportButtonClick();
  void GenerateOutputButtonClick();
  // The selected layers that have a texture, drawn over the heightmap in the layer preview window.
  void TextureLayerPreviewButtonClick();
  void DrawLayerParams(const TTextureLayer* layer);
  // The generated test texture (an empty one before Generate) on the heightmap in a 3D window.
  void Button1Click();
  bool Generating() const { return FGenerating; }
  // Closing while Generate runs acts as Stop; the window closes once the build returned.
  void done(int result) override;
  void EnableLighting();
  void DrawSunPosition();

  QLineEdit* Name = nullptr;
  QLineEdit* Description = nullptr;
  QTreeWidget* TexLayerView = nullptr;
  QPushButton* AddLayerButton = nullptr;
  QPushButton* ChangeLayerButton = nullptr;
  QPushButton* DeleteLayerButton = nullptr;
  QPushButton* ImportButton = nullptr;
  QPushButton* ExportButton = nullptr;
  // Present for the layout, hidden and disabled: layers become children only by being copied from one.
  QPushButton* AddChildButton = nullptr;
  // The state picture a node shows: 1 disabled, 2 enabled, 3 and 4 the same under a disabled ancestor.
  static int NodeState(const QTreeWidgetItem* item);
  TBitmapImage* TextureLayerPreview = nullptr;
  TBitmapImage* LayerParamsImage = nullptr;
  QPushButton* TextureLayerPreviewButton = nullptr;
  QCheckBox* LightCheck = nullptr;
  QGroupBox* LightGroup = nullptr;
  TFloatEdit* Lightx = nullptr;
  TFloatEdit* Lighty = nullptr;
  TFloatEdit* Lightz = nullptr;
  QSlider* LightInfluence = nullptr;
  TBitmapImage* LightPosImage = nullptr;
  QScrollBar* LightHeight = nullptr;
  QCheckBox* LightShadows = nullptr;
  QSlider* LightShadowHardness = nullptr;
  QCheckBox* LightShadowsSoft = nullptr;
  QSlider* LightShadowsSoftTB = nullptr;
  TBitmapImage* OutputImage = nullptr;
  QPushButton* GenerateOutputButton = nullptr;
  QPushButton* StopButton = nullptr;
  QPushButton* Button1 = nullptr;  // "3d View"
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TTextureLayer* LayerOf(QTreeWidgetItem* item) const;
  std::vector<TTextureLayer*> SelectedLayers() const;
  void SelectionChanged();
  void DirectionChanged();

  THeightMapEditorSettings* FProject;
  THeightMapLayer* FPreset;
  const THeightMapLayerList* FCategory = nullptr;
  TTerrainHeightMap FHeightMap;
  bool FSetting = false;
  bool FGenerating = false;
  bool FStop = false;
  int FCloseAfter = -1;
};
