#pragma once
// "Preset Terrain Textures": the texture presets of one category with a rendered preview. In edit
// mode presets are added, changed and deleted (through the preset editor) and categories edited
// through "..."; in choose-only mode only "Create" and "Cancel" are offered. Every edit goes into
// the repository's list at once; any close but "Ok" or "Create" puts back the copy taken when the
// window opened.
#include <memory>
#include <string>
#include <vector>

#include "ui/BasicForm.h"
#include "ui/NameRules.h"
#include "texture/TexturePresets.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TBitmapImage;
class THeightMapEditorSettings;
class THeightMapLayer;
class TPresetPreviewGround;
class TTerrainHeightMap;

// The windows that offer the texture preset chosen last, by the values they keep its name and its
// category in: a preset's name is its own only within its category.
const std::vector<TRememberedName>& RememberedPresetPlaces();

class TPresetTextureSettingsForm : public TTextureBasicForm {
  Q_OBJECT
public:
  static constexpr int PreviewSize = 128;

  TPresetTextureSettingsForm(QWidget* owner, bool chooseOnly, THeightMapEditorSettings* project,
                             const std::string& repository, TTexturePresetsList* list, TTerrainHeightMap* heightmap);
  ~TPresetTextureSettingsForm() override;

  int ShowModal();
  // Set by "Create"; the preset then chosen.
  bool CreateFlag() const { return FCreate; }
  THeightMapLayer* ChosenPreset() const { return FChosen; }
  TTexturePresetCategory* CurrentCategory() const;

  void FillCategories(TTexturePresetCategory* select = nullptr);
  void FillPresets(THeightMapLayer* select = nullptr);
  void AddClick();
  void ChangeButtonClick();
  void DeleteButtonClick();
  void ChangeBrushGroupButtonClick();
  void CreateClick();
  void RenderPreview();
  // Edit mode: "Ok" centred, "Create" 8 pixels left of it, "Cancel" 8 right; choose-only mode:
  // "Create" ends 4 pixels left of the centre and "Cancel" starts 4 right of it.
  void Panel1Resize();

  QComboBox* PresetCategories = nullptr;
  QToolButton* ChangeBrushGroupButton = nullptr;
  QTreeWidget* SettingsListView = nullptr;
  QPushButton* Add = nullptr;
  QPushButton* ChangeButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QCheckBox* Preview = nullptr;
  TBitmapImage* TextureLayerPreview = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* Create = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SelectionChanged();
  // The ground the preset editor of Add and Change works on: the map brought down to the editor's
  // test texture, made at the first use and kept.
  const TPresetPreviewGround* EditorGround();
  THeightMapLayer* SelectedPreset() const;

  bool FChooseOnly;
  THeightMapEditorSettings* FProject;
  std::string FRepository;
  TTexturePresetsList* FList;
  TTexturePresetsList FBackup;
  TTerrainHeightMap* FHeightMap;
  std::unique_ptr<TPresetPreviewGround> FPreviewGround;
  std::unique_ptr<TPresetPreviewGround> FEditorGround;
  bool FCreate = false;
  THeightMapLayer* FChosen = nullptr;
  // The presets renamed (or deleted: an empty new name) since the window opened, step by step;
  // they reach the windows remembering a preset only when this window's edits are kept.
  std::vector<std::vector<TNameChange>> FNameChanges;
};
