#pragma once
// "Alpha Light Map Exporter": collects the settings of the alpha light-map export (base name,
// folder, blending, log, texture export and its file type, tiling). The caller's settings are
// handed in by reference; stored values replace them as the window opens, and "Ok" writes the
// window's values back to them and to the settings store; a folder that is not there is refused
// with its name and the window stays open. The caller's Write runs the export from "Ok", so a
// failure leaves the window open.
#include <functional>
#include <QWidget>
#include <string>

#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TBitmap32;
class TBrowseFolderDlg;
class TIntegerEdit;

class TAlphaLightMapExportForm : public TTextureBasicForm {
  Q_OBJECT
public:
  static constexpr int kMinTiles = 1;
  static constexpr int kMaxTiles = 100;

  // lightMap: the generated light map, or null when none exists; only its presence matters.
  TAlphaLightMapExportForm(QWidget* owner, int32_t& tileY, int32_t& tileX, int32_t& textureFileType,
                           bool& exportTextures, bool& createLog, bool& clearIntensity, bool& baseOnLightmap,
                           std::string& directory, std::string& baseName, const TBitmap32* lightMap);

  // Shows the window through the dialog service: 1 for "Ok", 2 for "Cancel".
  int ShowModal();

  void OkButtonClick();
  void Button1Click();
  void ExportTexturesClick();
  void BottomPanelResize();

  // Run at Ok once the settings are taken: the caller asks about the files already there and
  // writes the export while the window is open. False (refused or failed, and said) keeps the
  // window open with what was typed.
  std::function<bool()> Write;

  QLineEdit* BaseName = nullptr;
  QLineEdit* Directory = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* BaseOnLightmap = nullptr;
  QCheckBox* ClearIntensity = nullptr;
  QCheckBox* CreateLog = nullptr;
  QCheckBox* ExportTextures = nullptr;
  QComboBox* TextureFileType = nullptr;
  TIntegerEdit* TileX = nullptr;
  TIntegerEdit* TileY = nullptr;
  QWidget* BottomPanel = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TBrowseFolderDlg* BrowseFolderDlg1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int32_t& FTileY;
  int32_t& FTileX;
  int32_t& FTextureFileType;
  bool& FExportTextures;
  bool& FCreateLog;
  bool& FClearIntensity;
  bool& FBaseOnLightmap;
  std::string& FDirectory;
  std::string& FBaseName;
  const TBitmap32* FLightMap;
};
