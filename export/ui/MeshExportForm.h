#pragma once
// "Mesh Exporter": sets up the export of the terrain as tiles of mesh files (tile counts, samples
// per tile, texture size and type, mesh type, folder and base name, normals, seamless and
// centring, and the options of the reduction) and writes every tile at full resolution on "OK".
//
// The caller's tile counts, samples, folder and base name are handed in by reference. On entry
// the two samples variables hold the heightmap's width and height in cells; construction turns
// them into samples per tile at once. The other four change only when an export succeeded.
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBitmap32;
class TBrowseFolderDlg;
class TFloatEdit;
class TIntegerEdit;
class THeightMapEditorSettings;
class TTerrainHeightMap;

class TMeshExportForm : public TTextureBasicForm {
  Q_OBJECT
public:
  static constexpr int kMinTiles = 1, kMaxTiles = 100;
  static constexpr int kMinSamples = 1, kMaxSamples = 10000;
  static constexpr int kMinTextureRes = 1, kMaxTextureRes = 100000;
  static constexpr int kMinEdgeSpacing = 0, kMaxEdgeSpacing = 100;
  static constexpr float kMinMeshWidth = 1.0f, kMaxMeshWidth = 100000.0f;
  static constexpr int kTextureTypeCount = 2;
  static constexpr int kMeshTypeCount = 4;

  // texture may be null (the tiles are then white); heightmap must not be. settings is handed on
  // to the optimise preview and may be null.
  TMeshExportForm(QWidget* owner, int32_t& samplesY, int32_t& samplesX, int32_t& tilesY, int32_t& tilesX,
                  std::string& folder, std::string& baseName, const TBitmap32* texture, TTerrainHeightMap* heightmap,
                  const THeightMapEditorSettings* settings);

  // Shows the window through the dialog service: OK after an export, else Cancel.
  int ShowModal();

  void ChangeDirClick();
  void NumberInXChange();
  void NumberInYChange();
  void NameChange();
  void DirectoryChange();
  void RetainEdgeVerticesClick();
  void OKBtnClick();
  void OptimiseBtnClick();
  // Enables OK only for a name and tiles the mesh type can hold (the folder is checked on OK);
  // shows the limit and the remedy when they cannot.
  void UpdateButtons();
  void SaveSettings();
  // Raises the tile counts until a full-resolution tile fits the mesh type (used at opening, so the
  // dialog's own choice always exports).
  void FitTilesToMeshType();

  // The files the last export could not write (empty after a complete one).
  const std::vector<std::string>& FailedFiles() const { return FFailed; }

  QLineEdit* Name = nullptr;
  QLineEdit* Directory = nullptr;
  QPushButton* ChangeDir = nullptr;
  TIntegerEdit* NumberInX = nullptr;
  TIntegerEdit* NumberInY = nullptr;
  TIntegerEdit* SamplesInX = nullptr;
  TIntegerEdit* SamplesInY = nullptr;
  TIntegerEdit* TextureResX = nullptr;
  TIntegerEdit* TextureResY = nullptr;
  QComboBox* TextureFileType = nullptr;
  QComboBox* MeshTypeCombo = nullptr;
  TFloatEdit* TotalMeshWidth = nullptr;
  QCheckBox* OutputNormals = nullptr;
  QCheckBox* IsSeamless = nullptr;
  QCheckBox* CentreOnOrigin = nullptr;
  QCheckBox* RetainEdgeVertices = nullptr;
  TIntegerEdit* EdgeSpacingX = nullptr;
  TIntegerEdit* EdgeSpacingY = nullptr;
  QLabel* EdgeSpacingXLabel = nullptr;
  QLabel* EdgeSpacingYLabel = nullptr;
  QLabel* TileLimitLabel = nullptr;
  QPushButton* OptimiseBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  TBrowseFolderDlg* BrowseFolderDlg1 = nullptr;

private:
  // Commits any pending correction of the number fields, so what is read is what is shown.
  void CommitEdits();
  // The values every export takes from the controls, each held inside its range.
  struct TChoice {
    int32_t TilesX, TilesY, SamplesX, SamplesY, TextureX, TextureY;
    uint8_t TextureType, MeshType;
    float Scale;
    bool Normals, Seamless, Centred, RetainEdges;
    int32_t EdgeSpacingX, EdgeSpacingY;
  };
  TChoice ReadChoice() const;
  // Writes tile counts, samples, name and folder back to the caller's variables.
  void WriteBack(const TChoice& choice);

  int32_t& FSamplesY;
  int32_t& FSamplesX;
  int32_t& FTilesY;
  int32_t& FTilesX;
  std::string& FFolder;
  std::string& FBaseName;
  const TBitmap32* FTexture;
  TTerrainHeightMap* FHeightMap;
  const THeightMapEditorSettings* FSettings;
  int32_t FMapWidth = 0;
  int32_t FMapHeight = 0;
  std::vector<std::string> FFailed;
  std::vector<int> FFailedErrors;  // the errno each failed write left
};
