// The builds of the texture generator window: one layer's texture, the overall texture with the
// light pass and the combine, the progress bar and Stop, and the "Lighting" page. The rows of each
// pass run on the texture build's worker threads; the progress reports, repaints and Stop are
// handled here, on the user-interface thread, between bands of rows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "foundation/Progress.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"

class TTerrainTextureGeneratorForm::TWindowProgress : public TProgress {
public:
  TWindowProgress(TTerrainTextureGeneratorForm& form, bool overall) : FForm(form), FOverall(overall) {}
  bool Step(int64_t, int64_t) override { return FForm.Progress(FOverall); }

private:
  TTerrainTextureGeneratorForm& FForm;
  bool FOverall;
};

namespace {

QSlider* Bar(QWidget* parent, const char* name, int low, int high, int tick) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(low, high);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(tick);
  return bar;
}

QDoubleSpinBox* DirectionEdit(QWidget* parent, const char* name, double low) {
  auto* edit = new QDoubleSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(low, 1.0);
  edit->setSingleStep(0.1);
  edit->setDecimals(3);
  edit->setSuffix(QStringLiteral(" g"));
  return edit;
}

}  // namespace

QWidget* TTerrainTextureGeneratorForm::BuildLightingPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  LightingCheck = new QCheckBox(QStringLiteral("Lighting"), page);
  LightingCheck->setObjectName("LightingCheck");
  outer->addWidget(LightingCheck);
  LightGroup = new QGroupBox(page);
  LightGroup->setObjectName("LightGroup");
  outer->addWidget(LightGroup, 1);
  auto* grid = new QGridLayout(LightGroup);
  auto* directionLabel = new QLabel(QStringLiteral("Light Direction:"), LightGroup);
  grid->addWidget(directionLabel, 0, 0);
  LightX = DirectionEdit(LightGroup, "LightX", -1);
  LightY = DirectionEdit(LightGroup, "LightY", 0);
  LightZ = DirectionEdit(LightGroup, "LightZ", -1);
  grid->addWidget(LightX, 0, 1);
  grid->addWidget(LightY, 0, 2);
  grid->addWidget(LightZ, 0, 3);
  auto* influenceLabel = new QLabel(QStringLiteral("Light Influence:"), LightGroup);
  grid->addWidget(influenceLabel, 1, 0);
  LightInfluenceBar = Bar(LightGroup, "LightInfluenceBar", 0, 100, 10);
  grid->addWidget(LightInfluenceBar, 1, 1, 1, 3);
  ShadowsCheck = new QCheckBox(QStringLiteral("Shadows"), LightGroup);
  ShadowsCheck->setObjectName("ShadowsCheck");
  grid->addWidget(ShadowsCheck, 2, 0);
  auto* darknessLabel = new QLabel(QStringLiteral("Darkness"), LightGroup);
  auto* lightLabel = new QLabel(QStringLiteral("Light"), LightGroup);
  auto* darkLabel = new QLabel(QStringLiteral("Dark"), LightGroup);
  DarknessBar = Bar(LightGroup, "DarknessBar", 0, 100, 10);
  grid->addWidget(darknessLabel, 3, 0);
  grid->addWidget(lightLabel, 3, 1);
  grid->addWidget(DarknessBar, 3, 2);
  grid->addWidget(darkLabel, 3, 3);
  SoftCheck = new QCheckBox(QStringLiteral("Soft boundaries"), LightGroup);
  SoftCheck->setObjectName("SoftCheck");
  grid->addWidget(SoftCheck, 4, 0);
  auto* softLabel = new QLabel(QStringLiteral("Soft"), LightGroup);
  auto* verySoftLabel = new QLabel(QStringLiteral("Very Soft"), LightGroup);
  SoftnessBar = Bar(LightGroup, "SoftnessBar", 1, 5, 1);
  grid->addWidget(softLabel, 5, 1);
  grid->addWidget(SoftnessBar, 5, 2);
  grid->addWidget(verySoftLabel, 5, 3);
  auto* sun = new QGroupBox(QStringLiteral(" Sun Position"), LightGroup);
  auto* sunGrid = new QGridLayout(sun);
  auto* xLabel = new QLabel(QStringLiteral("X"), sun);
  auto* yLabel = new QLabel(QStringLiteral("Y"), sun);
  auto* zLabel = new QLabel(QStringLiteral("Z"), sun);
  SunImage = new TBitmapImage(sun);
  SunImage->setObjectName("SunImage");
  SunImage->setFixedSize(100, 100);
  LightHeightBar = new QScrollBar(Qt::Vertical, sun);
  LightHeightBar->setObjectName("LightHeightBar");
  LightHeightBar->setRange(0, 100);
  sunGrid->addWidget(zLabel, 0, 0);
  sunGrid->addWidget(SunImage, 0, 1);
  sunGrid->addWidget(LightHeightBar, 0, 2);
  sunGrid->addWidget(xLabel, 1, 1);
  sunGrid->addWidget(yLabel, 1, 2);
  grid->addWidget(sun, 0, 4, 6, 1);
  LightControls = {directionLabel, LightX, LightY, LightZ, influenceLabel, LightInfluenceBar, ShadowsCheck, sun,
                   xLabel, yLabel, zLabel};
  ShadowControls = {darknessLabel, DarknessBar, lightLabel, darkLabel, SoftCheck};
  SoftControls = {SoftnessBar, softLabel, verySoftLabel};

  connect(LightingCheck, &QCheckBox::toggled, this, [this] { LightCheckClick(); });
  for (QDoubleSpinBox* edit : {LightX, LightY, LightZ})
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this] {
      if (!FLoading) LightChange();
    });
  connect(LightInfluenceBar, &QSlider::valueChanged, this, [this] { LightInfluenceChange(); });
  SunImage->OnMouseDown = [this](int x, int y) {
    if (SunImage->isEnabled()) LightPosImageMouseDown(x, y);
  };
  connect(LightHeightBar, &QScrollBar::valueChanged, this, [this] { LightHeightChange(); });
  connect(ShadowsCheck, &QCheckBox::toggled, this, [this] { LightShadowsClick(); });
  connect(DarknessBar, &QSlider::valueChanged, this, [this] { LightShadowHardnessChange(); });
  connect(SoftCheck, &QCheckBox::toggled, this, [this] { LightShadowsSoftClick(); });
  connect(SoftnessBar, &QSlider::valueChanged, this, [this] { LightShadowsSoftTBChange(); });
  return page;
}

// --- Builds ----------------------------------------------------------------------------------------

void TTerrainTextureGeneratorForm::SizeBitmapToOutput(TDibBitmap& bitmap) const {
  const int index = TexSizeCombo->currentIndex();
  const int32_t side = index >= 0 && index <= 7 ? 32 << index : 256;
  bitmap.SetPixelFormat(TPixelFormat::pf24Bit);
  bitmap.SetSize(side, side);
}

void TTerrainTextureGeneratorForm::InitProgress() {
  FProgressTotal = int32_t(int64_t(FLayers.CountProgressSteps(false)) * OverallImage->Picture().Height() / 10);
  FProgressPosition = 0;
  FProgressStep = FProgressTotal > 0 ? 100.0f / float(FProgressTotal) : 100.0f;
}

void TTerrainTextureGeneratorForm::StartReports() {
  // The first report of a build repaints and lets the events through.
  FLastRepaint = FLastEvents = QDateTime::currentMSecsSinceEpoch() - 1000;
}

bool TTerrainTextureGeneratorForm::Progress(bool overall) {
  const auto start = std::chrono::steady_clock::now();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (FShowProgress && now - FLastRepaint >= RepaintInterval) {
    (overall ? OverallImage : LayerImage)->repaint();
    FLastRepaint = now;
  }
  FProgressPosition += FProgressStep;
  ProgressBar->setValue(std::clamp(int(FProgressPosition), 0, 100));
  // The worker threads wait while a report runs, so the event loop is visited at most once per
  // EventInterval: a Stop is still seen within a few milliseconds.
  if (now - FLastEvents >= EventInterval) {
    QApplication::processEvents();
    FLastEvents = QDateTime::currentMSecsSinceEpoch();
  }
  ReportSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return !FStop;
}

bool TTerrainTextureGeneratorForm::BuildLayerTexture(THeightMapLayer& layer) {
  // A layer without mask cells has nothing to build; it takes no part in the combine either.
  if (!layer.HasMaskCells()) return true;
  TDibBitmap& preview = LayerImage->Picture();
  SizeBitmapToOutput(preview);
  TBitmap32 output;
  output.SetSize(preview.Width(), preview.Height());
  layer.LightDirection = FLayers.GetLayer(0)->LightDirection;
  // A stopped build keeps the layer's previous texture, still out of date.
  std::unique_ptr<TBitmap32> previous;
  if (layer.Texture) {
    previous = std::make_unique<TBitmap32>();
    previous->Assign(*layer.Texture);
  }
  ++LayerBuilds;
  TWindowProgress progress(*this, false);
  const bool done = layer.GenerateTexture(output, &preview, FShowProgress, &progress);
  // A stopped build leaves a half-drawn preview: no texture to save.
  FPreviewShowsTexture = done;
  if (!done) {
    layer.Texture = std::move(previous);
    layer.TextureUpToDate = false;
  } else if (!FShowProgress) {
    output.AssignToBitmap(preview);
    preview.SetPixelFormat(TPixelFormat::pf24Bit);
  }
  LayerImage->update();
  return done;
}

void TTerrainTextureGeneratorForm::GenerateOutputButtonClick() {
  if (!FCurrent || FBusy) return;
  SetBusy(true);
  LayerStopButton->setEnabled(true);
  FStop = false;
  StartReports();
  const bool done = BuildLayerTexture(*FCurrent);
  if (done && FLayers.Count() == 1) {
    // The only layer's texture is the whole texture: the overall page now shows a finished build.
    OverallImage->Picture() = LayerImage->Picture();
    // The layer's own texture, without light or painting, is the whole texture.
    FGround = std::make_unique<TPaintGround>();
    TBitmap32 texture;
    texture.AssignFromBitmap(OverallImage->Picture());
    FGround->TakeTexture(texture);
    FTextureGenerated = true;
    FOverallShowsTexture = true;
    OverallImage->update();
  }
  SetBusy(false);
  LayerStopButton->setEnabled(false);
  FStop = false;
}

void TTerrainTextureGeneratorForm::OverallTextureGenerateClick() {
  if (FBusy || FLayers.Count() == 0) return;
  OverallStopButton->setEnabled(true);
  SetBusy(true);
  FStop = false;
  StartReports();
  UpperPages->setCurrentIndex(3);
  LowerPages->setCurrentIndex(2);
  TDibBitmap& overall = OverallImage->Picture();
  SizeBitmapToOutput(overall);
  InitProgress();

  bool complete = true;
  for (int32_t i = 0; i < FLayers.Count() && complete; ++i) {
    THeightMapLayer& layer = *FLayers.GetLayer(i);
    if (layer.Texture && layer.TextureUpToDate) continue;
    complete = BuildLayerTexture(layer);
  }
  THeightMapLayer& base = *FLayers.GetLayer(0);
  if (complete && !FLightMap && base.Lighting && base.HasMaskCells()) {
    auto light = std::make_unique<TBitmap32>(), shadow = std::make_unique<TBitmap32>();
    const TDibBitmap& preview = LayerImage->Picture();
    light->SetSize(preview.Width(), preview.Height());
    shadow->SetSize(preview.Width(), preview.Height());
    ++LightPasses;
    TWindowProgress progress(*this, false);
    // Maps of a stopped pass are only partly filled: they are not kept.
    complete = base.GenerateLightMap(*light, *shadow, &LayerImage->Picture(), FShowProgress, &progress);
    // The reports repaint at most every RepaintInterval: the rows drawn after the last one show now.
    LayerImage->update();
    if (complete) {
      FLightMap = std::move(light);
      FShadowMap = std::move(shadow);
    }
  }
  if (complete) {
    ++Combines;
    TWindowProgress progress(*this, true);
    const bool lit = base.Lighting && FLightMap;
    auto ground = std::make_unique<TPaintGround>();
    complete = FLayers.CombineTextures(overall, lit ? FLightMap.get() : nullptr, lit ? FShadowMap.get() : nullptr,
                                       &progress, ground.get());
    overall.SetPixelFormat(TPixelFormat::pf24Bit);
    if (complete) {
      ground->TakeBuild(lit ? FLightMap.get() : nullptr, lit ? FShadowMap.get() : nullptr, FLayers);
      FGround = std::move(ground);
    }
    if (!FShowProgress) OverallImage->repaint();
  }
  FTextureGenerated = complete;
  // A stopped build leaves a half-built picture in place of the project's texture.
  FOverallShowsTexture = complete;
  OverallStopButton->setEnabled(false);
  OverallImage->update();
  SetBusy(false);
  ProgressBar->setValue(0);
  AlphaMapButton->setEnabled(true);
}

void TTerrainTextureGeneratorForm::StopButtonClick() { FStop = true; }

void TTerrainTextureGeneratorForm::InvalidateLightMaps() {
  // Another light or size: a finished build no longer shows what the settings make.
  FTextureGenerated = false;
  FLightMap.reset();
  FShadowMap.reset();
  AlphaMapButton->setEnabled(!FBusy);
}

void TTerrainTextureGeneratorForm::TexSizeComboChange() {
  for (int32_t i = 0; i < FLayers.Count(); ++i) FLayers.GetLayer(i)->TextureUpToDate = false;
  InvalidateLightMaps();
}

// --- Lighting page ---------------------------------------------------------------------------------

void TTerrainTextureGeneratorForm::FillLightingPage() {
  if (FLayers.Count() == 0) return;
  THeightMapLayer& base = *FLayers.GetLayer(0);
  // Copied first: every handler below writes its control back into the base layer.
  const bool lighting = base.Lighting, shadows = base.Shadows, soft = base.SoftShadows;
  const TVector3d direction = base.LightDirection;
  const float influence = base.LightInfluence, darkness = base.ShadowDarkness;
  const int32_t level = base.SoftLevel;
  LightingCheck->setChecked(lighting);
  LightGroup->setEnabled(lighting);
  FLoading = true;
  LightX->setValue(direction.x);
  LightY->setValue(direction.y);
  LightZ->setValue(direction.z);
  FLoading = false;
  {
    const QSignalBlocker block(LightHeightBar);
    LightHeightBar->setValue(int((1.0f - float(LightY->value())) * float(LightHeightBar->maximum() - LightHeightBar->minimum())));
  }
  LightInfluenceBar->setValue(int(influence));
  ShadowsCheck->setChecked(shadows);
  DarknessBar->setValue(int((1.0f - darkness) * 100.0f));
  DrawSunPosition();
  SoftCheck->setChecked(soft);
  SoftnessBar->setValue(level);
}

void TTerrainTextureGeneratorForm::DrawSunPosition() {
  TDibBitmap& picture = SunImage->Picture();
  const int32_t w = SunImage->width(), h = SunImage->height();
  picture.SetPixelFormat(TPixelFormat::pf32Bit);
  picture.SetSize(w, h);
  QImage image(picture.ScanLine(0), w, h, picture.BytesPerLine(), QImage::Format_RGB32);
  image.fill(Qt::white);
  float x = 0, z = 0;
  if (FLayers.Count() > 0) {
    x = FLayers.GetLayer(0)->LightDirection.x;
    z = FLayers.GetLayer(0)->LightDirection.z;
  }
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.drawLine(int((x * float(w) + float(w)) * 0.5f), int((z * float(h) + float(h)) * 0.5f), int(float(w) * 0.5f),
                   int(float(h) * 0.5f));
  painter.end();
  SunImage->update();
}

void TTerrainTextureGeneratorForm::UpdateLightingControls() {
  const bool lighting = LightingCheck->isChecked(), shadows = ShadowsCheck->isChecked(), soft = SoftCheck->isChecked();
  for (QWidget* w : LightControls) w->setEnabled(lighting);
  for (QWidget* w : ShadowControls) w->setEnabled(lighting && shadows);
  for (QWidget* w : SoftControls) w->setEnabled(lighting && shadows && soft);
}

void TTerrainTextureGeneratorForm::LightCheckClick() {
  LightGroup->setEnabled(LightingCheck->isChecked());
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->Lighting = LightingCheck->isChecked();
  InvalidateLightMaps();
  UpdateLightingControls();
}

void TTerrainTextureGeneratorForm::LightChange() {
  if (FLayers.Count() == 0) return;
  const float y = float(LightY->value());
  FLayers.GetLayer(0)->LightDirection = TVector3d(float(LightX->value()), y, float(LightZ->value()));
  DrawSunPosition();
  InvalidateLightMaps();
  // The height bar follows without setting the y edit back from its rounded position.
  const QSignalBlocker block(LightHeightBar);
  LightHeightBar->setValue(int((1.0f - y) * float(LightHeightBar->maximum() - LightHeightBar->minimum())));
}

void TTerrainTextureGeneratorForm::LightInfluenceChange() {
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->LightInfluence = float(LightInfluenceBar->value());
  InvalidateLightMaps();
}

void TTerrainTextureGeneratorForm::LightPosImageMouseDown(int x, int y) {
  LightX->setValue(double(float(x) / float(SunImage->width()) * 2.0f - 1.0f));
  LightZ->setValue(double(float(y) / float(SunImage->height()) * 2.0f - 1.0f));
  DrawSunPosition();
  InvalidateLightMaps();
}

void TTerrainTextureGeneratorForm::LightHeightChange() {
  const int span = std::max(LightHeightBar->maximum() - LightHeightBar->minimum(), 1);
  LightY->setValue(1.0 - double(LightHeightBar->value()) / double(span));
  InvalidateLightMaps();
}

void TTerrainTextureGeneratorForm::LightShadowsClick() {
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->Shadows = ShadowsCheck->isChecked();
  InvalidateLightMaps();
  UpdateLightingControls();
}

void TTerrainTextureGeneratorForm::LightShadowHardnessChange() {
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->ShadowDarkness = 1.0f - float(DarknessBar->value()) * 0.01f;
  InvalidateLightMaps();
}

void TTerrainTextureGeneratorForm::LightShadowsSoftClick() {
  SoftnessBar->setEnabled(SoftCheck->isChecked());
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->SoftShadows = SoftCheck->isChecked();
  InvalidateLightMaps();
  UpdateLightingControls();
}

void TTerrainTextureGeneratorForm::LightShadowsSoftTBChange() {
  if (FLayers.Count() > 0) FLayers.GetLayer(0)->SoftLevel = SoftnessBar->value();
  InvalidateLightMaps();
}
