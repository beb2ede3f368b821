#pragma once
// "Optimise Mesh": the reduced terrain in a 3D view of its own at a chosen vertex count, whole or
// one tile at a time, textured or as a wireframe, with view buttons and a mouse camera; "Export"
// writes the tiles at the chosen count. Closing gives OK once something was exported (the export
// dialog then closes too), Cancel otherwise.
//
// The lowest count offered is the one the progressive mesher reached while every collapse was
// permitted: below it tile corners and tile lines move, and tiles get holes.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WorldRenderer.h"
#include "foundation/geometry/Vector.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TBitmap32;
class TBrowseFolderDlg;
class THeightMapEditorSettings;
class TIntegerEdit;
class TKorLodTerrain;
class TTerrainXFileExporter;
class TWorld;
class TWorldCanvasComponent;

class TMeshOptimiseForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // Above this many grid vertices only one tile is shown at a time.
  static constexpr int32_t kSingleTileForcedAbove = 200000;

  // The choices of an export: what the window starts with and what the last export used.
  struct TExportChoice {
    std::string Name, Folder;
    bool Normals = false;
    int32_t TextureX = 1, TextureY = 1;
    uint8_t TextureType = 0, MeshType = 0;
    int32_t VertexCount = 0;
  };

  // The exporter should hold a progressive order; without its mesher only the full count is
  // offered. texture: the picture the tiles are cut from (copied; none shows white). settings
  // gives the mouse settings and may be null (the defaults then). start: the name, folder and
  // texture size to begin with; normals, texture type and mesh type come from the exporter.
  TMeshOptimiseForm(QWidget* owner, TTerrainXFileExporter& exporter, const THeightMapEditorSettings* settings,
                    const TBitmap32* texture, const TExportChoice& start);
  ~TMeshOptimiseForm() override;

  int ShowModal();

  void TrackBar1Change();
  void NumberVertsChange();
  void WireframeClick();
  void AllTilesClick();
  void SingleTileClick();
  void TileXChange();
  void AboveClick();
  void NorthClick();
  void SouthClick();
  void EastClick();
  void WestClick();
  void CameraFreeLookClick();
  void ChangeDirClick();
  void ExportButtonClick();
  void OkButtonClick();
  void FormMouseWheel(Qt::KeyboardModifiers modifiers, int delta);
  void Panel1Resize();
  void UpdateButtons();

  int32_t GetMinimumVertices() const { return FMinimum; }
  int32_t GetTotalVertices() const { return FTotal; }
  bool Exported() const { return FExported; }
  bool FreeLook() const { return FFreeLook; }
  // The choices of the last export that was written (valid once Exported()).
  const TExportChoice& LastExport() const { return FLastExport; }

  TWorld& GetWorld() const { return *FWorld; }
  TKorLodTerrain& GetTerrain() const { return *FTerrain; }
  TWorldCanvasComponent* GetComponent() const { return FComponent; }
  TWorldRenderer* GetRenderer() const { return FRenderer.get(); }

  QWidget* Panel1 = nullptr;  // the bottom bar of Export and Close
  QWidget* Panel2 = nullptr;  // the 3D view's panel
  QSlider* TrackBar1 = nullptr;
  TIntegerEdit* NumberVerts = nullptr;
  QCheckBox* Wireframe = nullptr;
  QGroupBox* ViewMode = nullptr;
  QRadioButton* AllTiles = nullptr;
  QRadioButton* SingleTile = nullptr;
  TIntegerEdit* TileX = nullptr;
  TIntegerEdit* TileY = nullptr;
  QLineEdit* Name = nullptr;
  QLineEdit* Directory = nullptr;
  QPushButton* ChangeDir = nullptr;
  QCheckBox* OutputNormals = nullptr;
  TIntegerEdit* TextureResX = nullptr;
  TIntegerEdit* TextureResY = nullptr;
  QComboBox* TextureFileType = nullptr;
  QComboBox* MeshTypeCombo = nullptr;
  QToolButton* Above = nullptr;
  QToolButton* North = nullptr;
  QToolButton* East = nullptr;
  QToolButton* South = nullptr;
  QToolButton* West = nullptr;
  QToolButton* CameraFreeLook = nullptr;
  QToolButton* CameraFixedRotate = nullptr;
  QToolButton* PinButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* OkButton = nullptr;
  TBrowseFolderDlg* BrowseFolderDlg1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Escape and the close box close like "Close": OK once something was exported.
  void reject() override;

private:
  void CanvasMouseDown(QMouseEvent& event);
  void CanvasMouseUp(QMouseEvent& event);
  void CanvasMouseMove(QMouseEvent& event);
  void Redraw();
  // Moves the camera by an offset given in the camera's own axes.
  void MoveCamera(const TVector3d& offset);
  // Places the camera and aims it at the centre of the ground.
  void ViewFrom(const TVector3d& position);
  void SaveSettings();
  int32_t ClampCount(int32_t n) const;

  TTerrainXFileExporter& FExporter;
  struct TMouseSettings {
    bool MouseInvert = true, MouseWheelInvert = false;
    float RotateSensitivity = 50, ZoomSensitivity = 50, PanSensitivity = 50;
  } FMouse;
  std::unique_ptr<TBitmap32> FTexture;
  std::unique_ptr<TWorld> FWorld;
  TKorLodTerrain* FTerrain = nullptr;  // owned by the world
  TWorldCanvasComponent* FComponent = nullptr;
  std::unique_ptr<TWorldRenderer> FRenderer;
  int32_t FTotal = 0;
  int32_t FMinimum = 0;
  bool FExported = false;
  bool FDragging = false;
  int FLastX = 0, FLastY = 0;
  bool FFreeLook = false;
  bool FSyncing = false;
  TExportChoice FLastExport;
};

// Inside a catch block of a std::exception that stopped an export: tells the person why, with
// `tooLarge` for a request too large to be made (what to lower differs between the dialogs).
void ShowExportFailure(const std::string& tooLarge);
// The name a mesh export's files start with, from the name typed and the folder the window shows,
// through the checks every writer shares (a name with the mesh type's extension or none, an
// existing folder, no file's name held by a folder or too long), and with the question asked once
// when any of the export's files exists. Nothing, the reason said, when the export must not run.
std::optional<std::string> MeshExportNameOrSay(const std::string& typed, const std::string& folder, int32_t tilesX,
                                               int32_t tilesY, uint8_t meshType, uint8_t textureType);
// The same checks, without the question (asked when the result is exported), and a folder that
// takes no files tried: for the long work (a reduction) that comes before an export.
std::optional<std::string> MeshExportTargetOrSay(const std::string& typed, const std::string& folder, int32_t tilesX,
                                                 int32_t tilesY, uint8_t meshType, uint8_t textureType);
