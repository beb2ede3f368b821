#include "texture/ui/LayerPreviewForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/KorTerrain.h"
#include "engine/World.h"
#include "engine/views/WorldPreviewForm.h"
#include "foundation/Paths.h"
#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/WidgetDialogs.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/BitmapImage.h"

namespace {
class TPreviewProgress : public TProgress {
public:
  explicit TPreviewProgress(std::function<bool()> step) : FStep(std::move(step)) {}
  bool Step(int64_t, int64_t) override { return FStep(); }

private:
  std::function<bool()> FStep;
};
}  // namespace

TLayerPreviewForm::TLayerPreviewForm(QWidget* owner, THeightMapEditorSettings* settings, THeightMapLayer*,
                                     THeightMapLayer* layer, TTerrainHeightMap* heightMap,
                                     std::vector<TTextureLayer*> layers)
    : TTextureBasicForm(QStringLiteral("LayerPreviewForm"), owner),
      FLayers(std::move(layers)),
      FLayer(layer),
      FHeightMap(heightMap),
      FSettings(settings) {
  setWindowTitle(QStringLiteral("Preview"));
  // No close button on the title bar: the window closes with "Close".
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  resize(489, 548);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  PreviewImage = new TBitmapImage(this);
  PreviewImage->setObjectName("PreviewImage");
  outer->addWidget(PreviewImage, 1);
  auto* strip = new QHBoxLayout;
  strip->addStretch(1);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName("CloseButton");
  View3DButton = new QPushButton(QStringLiteral("3d View..."), this);
  View3DButton->setObjectName("View3DButton");
  strip->addWidget(CloseButton);
  strip->addSpacing(8);
  strip->addWidget(View3DButton);
  strip->addStretch(1);
  outer->addLayout(strip);
  View3DButton->setEnabled(false);
  connect(CloseButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
  connect(View3DButton, &QPushButton::clicked, this, [this] { Button3DViewClick(); });
  Timer1.setInterval(100);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
}

int TLayerPreviewForm::ShowModal() { return int(ExecModal(*this)); }

void TLayerPreviewForm::Timer1Timer() {
  if (!Timer1.isActive() && FDone) return;
  Timer1.stop();
  TDibBitmap& picture = PreviewImage->Picture();
  picture.SetPixelFormat(TPixelFormat::pf24Bit);
  picture.SetSize(256, 256);
  TPreviewProgress progress([this] { return Progress(); });
  if (FLayer) FLayer->GeneratePreview(picture, FLayers.data(), int32_t(FLayers.size()), &progress);
  FDone = true;
  View3DButton->setEnabled(true);
  PreviewImage->update();
  if (FCloseRequested) done(int(TModalResult::Cancel));
}

bool TLayerPreviewForm::Progress() {
  PreviewImage->repaint();
  QApplication::processEvents();
  return !FCloseRequested;
}

void TLayerPreviewForm::StopButtonClick() {
  FCloseRequested = true;
  if (FDone) done(int(TModalResult::Cancel));
}

void TLayerPreviewForm::Button3DViewClick() {
  if (!FDone || !FLayer) return;
  // The picture is built from the layer's mask: it lies on that map, whole. The heightmap given
  // serves a layer without mask cells.
  const std::unique_ptr<TTerrainHeightMap> ground = FLayer->MakeGroundMap();
  TTerrainHeightMap* map = ground ? ground.get() : FHeightMap;
  if (!map) return;
  TBitmap32 texture;
  if (PreviewImage->Picture().Width() > 0 && PreviewImage->Picture().Height() > 0)
    texture.AssignFromBitmap(PreviewImage->Picture());
  auto world = std::make_unique<TWorld>();
  world->SetBasePath(TSimpleString((ProgramFolder() + "/").c_str()));
  world->Reset();
  if (!world->GetTerrain()) return;
  auto owned = std::make_unique<TKorTerrain>(world.get());
  TKorTerrain* terrain = owned.get();
  world->SetTerrain(std::move(owned));
  terrain->LoadDefaultTextures();
  terrain->SetWaterHeight(FLayer->WaterHeight);
  terrain->SetHeightMap(map, &texture);
  terrain->SetDrawMode(3);
  terrain->SetWaterHeight(FLayer->WaterHeight);
  terrain->SetSize(FLayer->TileSize);
  TPreviewCameraSettings camera;
  if (FSettings) {
    camera.MouseInvert = FSettings->MouseInvert;
    camera.RotateSensitivity = FSettings->RotateSensitivity;
    camera.ZoomSensitivity = FSettings->ZoomSensitivity;
    camera.PanSensitivity = FSettings->PanSensitivity;
    camera.MouseWheelInvert = FSettings->MouseWheelInvert;
  }
  TTerrainTexture3dPreviewForm preview(this, terrain->GetSizeZ(), terrain->GetSizeX(), camera, world.get());
  preview.ShowModal();
}
