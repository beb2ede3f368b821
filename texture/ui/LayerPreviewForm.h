#pragma once
// "Preview": what a chosen set of texture layers of one heightmap layer looks like at 256 x 256
// pixels. The build starts once the window runs and shows the picture growing; "Close" stops it
// and closes the window; afterwards "3d View..." shows the picture on the terrain.
#include <QTimer>

#include <vector>

#include "ui/BasicForm.h"

class QPushButton;
class TBitmapImage;
class THeightMapEditorSettings;
class THeightMapLayer;
class TTerrainHeightMap;
class TTextureLayer;

class TLayerPreviewForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The base layer is not needed by the build; everything handed in belongs to the caller. "3d
  // View..." draws the picture on the layer's own whole mask; the heightmap (may be null) serves
  // only a layer without mask cells.
  TLayerPreviewForm(QWidget* owner, THeightMapEditorSettings* settings, THeightMapLayer* baseLayer,
                    THeightMapLayer* layer, TTerrainHeightMap* heightMap, std::vector<TTextureLayer*> layers);
  int ShowModal();

  void Timer1Timer();
  void StopButtonClick();
  void Button3DViewClick();
  bool Done() const { return FDone; }
  bool CloseRequested() const { return FCloseRequested; }

  TBitmapImage* PreviewImage = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* View3DButton = nullptr;
  QTimer Timer1;

protected:
  void reject() override { StopButtonClick(); }

private:
  bool Progress();

  std::vector<TTextureLayer*> FLayers;
  THeightMapLayer* FLayer;
  bool FCloseRequested = false;
  bool FDone = false;
  TTerrainHeightMap* FHeightMap;
  THeightMapEditorSettings* FSettings;
};
