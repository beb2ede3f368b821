#include "texture/ui/CreateTextureProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Progress.h"
#include "foundation/image/DibBitmap.h"
#include "platform/WidgetDialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/ui/BitmapImage.h"

namespace {

// Every build step reports through the window's one callback.
class TFormProgress : public TProgress {
public:
  explicit TFormProgress(TCreateTextureProgressForm& form) : FForm(form) {}
  bool Step(int64_t, int64_t) override { return FForm.Step(); }

private:
  TCreateTextureProgressForm& FForm;
};

}  // namespace

int32_t TCreateTextureProgressForm::EdgeForSizeIndex(int32_t index) {
  return index >= 0 && index <= 7 ? 32 << index : 256;
}

TCreateTextureProgressForm::TCreateTextureProgressForm(QWidget* owner, int32_t sizeIndex, THeightMapLayerList* layers)
    : TTextureBasicForm(QStringLiteral("CreateTextureProgressForm"), owner), FLayers(layers) {
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  setMinimumSize(140, 120);
  setMaximumSize(1000, 1000);
  resize(300, 360);

  Preview = new QPushButton(QStringLiteral("Preview"), this);
  Preview->setObjectName("Preview");
  Preview->setCheckable(true);
  PreviewImage = new TBitmapImage(this);
  PreviewImage->setObjectName("PreviewImage");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  StopButton = new QPushButton(QStringLiteral("Cancel"), this);
  StopButton->setObjectName("StopButton");
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  root->addWidget(Preview);
  root->addWidget(PreviewImage, 1);
  root->addWidget(ProgressBar);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(StopButton);
  bottom->addStretch();
  root->addLayout(bottom);

  const int32_t edge = EdgeForSizeIndex(sizeIndex);
  PreviewImage->Picture() = TDibBitmap(edge, edge, TPixelFormat::pf24Bit);

  FPreviewHeight = height();
  FShowPreview = true;
  if (RegistryFormSaver.OpenRegistry()) {
    bool show = true;
    if (RegistryFormSaver.ReadBool("ShowPreview", show)) FShowPreview = show;
    int h = 0;
    if (RegistryFormSaver.ReadInteger("PreviewHeight", h) && h > 0) {
      FPreviewHeight = std::clamp(h, 120, 1000);
      resize(width(), FPreviewHeight);
    }
    RegistryFormSaver.CloseRegistry();
  }
  Preview->setChecked(FShowPreview);
  PreviewClick();

  // Keep what the build replaces, then mark every layer out of date and count the steps.
  if (FLayers) {
    for (int32_t i = 0; i < FLayers->Count(); ++i) {
      const THeightMapLayer* layer = FLayers->GetLayer(i);
      TSavedLayer saved;
      if (layer->Texture) {
        saved.Texture = std::make_unique<TBitmap32>();
        saved.Texture->Assign(*layer->Texture);
      }
      saved.UpToDate = layer->TextureUpToDate;
      FSaved.push_back(std::move(saved));
    }
    const int32_t steps = FLayers->CountProgressSteps(true);
    FExpectedCalls = std::max(1, steps * edge / 10);
  }
  FProgressStep = 100.0f / float(FExpectedCalls);

  connect(Preview, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { FStop = true; });
  Timer1.setInterval(100);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
}

TCreateTextureProgressForm::~TCreateTextureProgressForm() {
  // A window torn down before its build ran leaves the layers as they were.
  if (!FFinished) RestoreLayers();
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("ShowPreview", FShowPreview);
    RegistryFormSaver.SaveInteger("PreviewHeight", FPreviewHeight);
    RegistryFormSaver.CloseRegistry();
  }
}

const TDibBitmap& TCreateTextureProgressForm::GetPreviewBitmap() const { return PreviewImage->Picture(); }

int TCreateTextureProgressForm::ShowModal() { return int(ExecModal(*this)); }

void TCreateTextureProgressForm::PreviewClick() {
  FShowPreview = Preview->isChecked();
  PreviewImage->setVisible(FShowPreview);
  if (FShowPreview) {
    resize(width(), FPreviewHeight);
  } else {
    FPreviewHeight = height();
    resize(width(), 120);
  }
}

void TCreateTextureProgressForm::resizeEvent(QResizeEvent* event) {
  TTextureBasicForm::resizeEvent(event);
  if (FShowPreview && Preview && Preview->isChecked()) FPreviewHeight = height();
}

bool TCreateTextureProgressForm::Step() {
  // A build reports about a thousand times; drawing the preview and taking input at each report
  // cost more than a third of the build, so both happen at most every 40 ms (and at the first).
  if (!FLastPump.isValid() || FLastPump.elapsed() >= 40) {
    if (Preview->isChecked()) PreviewImage->repaint();
    QApplication::processEvents();
    FLastPump.start();
  }
  ++FCallbackCount;
  FProgress += FProgressStep;
  const int bar = std::min(100, int(FProgress));
  FHighestBar = std::max(FHighestBar, bar);
  ProgressBar->setValue(bar);
  return !FStop;
}

void TCreateTextureProgressForm::RestoreLayers() {
  if (!FLayers) return;
  for (int32_t i = 0; i < FLayers->Count() && i < int32_t(FSaved.size()); ++i) {
    THeightMapLayer* layer = FLayers->GetLayer(i);
    layer->Texture = std::move(FSaved[size_t(i)].Texture);
    layer->TextureUpToDate = FSaved[size_t(i)].UpToDate;
  }
  FSaved.clear();
}

void TCreateTextureProgressForm::Timer1Timer() {
  Timer1.stop();
  if (FBuilding || FFinished) return;
  FBuilding = true;
  TDibBitmap& preview = PreviewImage->Picture();
  TFormProgress progress(*this);
  // A stop does not break the sequence: each later step gets false from its first report.
  if (FLayers) FLayers->BuildTexture(preview, &progress, FShowPreview, FGround.get());
  if (FStop) {
    RestoreLayers();
    FGround->Reset();
  }
  FSaved.clear();
  FBuilding = false;
  FFinished = true;
  PreviewImage->update();
  done(FStop ? int(TModalResult::Cancel) : int(TModalResult::OK));
}

void TCreateTextureProgressForm::reject() {
  // Escape acts as "Cancel"; the window closes once the build returned.
  FStop = true;
  if (FFinished) TTextureBasicForm::reject();
}

void TCreateTextureProgressForm::closeEvent(QCloseEvent* event) {
  FStop = true;
  if (!FFinished) {
    event->ignore();
    return;
  }
  TTextureBasicForm::closeEvent(event);
}
