#include "texture/ui/SeamlessBitmapForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "components/ThemeControls.h"
#include "platform/BitmapDialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "texture/ui/DibImage.h"
#include "texture/SeamlessBitmap.h"
#include "texture/ui/TestTilingForm.h"
#include "viewers/HeightMapOverview.h"
#include "viewers/ScaledBitmap.h"

TSeamlessBitmapForm::TSeamlessBitmapForm(QWidget* owner, TDibBitmap* source)
    : TTextureBasicForm(QStringLiteral("SeamlessBitmapForm"), owner), FSource(source) {
  setWindowTitle(QStringLiteral("Seamless Bitmap"));
  SetHelpKeyword(this, "seamlessbitmap.htm");
  resize(720, 480);
  if (FSource) FWorking = CopyAs24Bit(*FSource);

  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  Panel1 = new QWidget(splitter);
  Panel1->setObjectName("Panel1");
  auto* left = new QVBoxLayout(Panel1);
  left->setContentsMargins(0, 0, 0, 0);
  InputImage = new THeightMapOverview(Panel1, &FWorking);
  InputImage->setObjectName("InputImage");
  left->addWidget(InputImage, 1);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("Overlap:"), Panel1));
  OverlapTrackBar = new QSlider(Qt::Horizontal, Panel1);
  OverlapTrackBar->setObjectName("OverlapTrackBar");
  OverlapTrackBar->setRange(0, 100);
  OverlapTrackBar->setTickInterval(10);
  OverlapTrackBar->setTickPosition(QSlider::TicksBelow);
  controls->addWidget(OverlapTrackBar, 1);
  SpeedButton1 = new TXPThemeSpeedButton(Panel1);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(QStringLiteral("Clear Crop"));
  SpeedButton1->setCheckable(true);
  SpeedButton1->SetFlat(true);
  controls->addWidget(SpeedButton1);
  TestBtn = new QPushButton(QStringLiteral("Test"), Panel1);
  TestBtn->setObjectName("TestBtn");
  TestBtn->setFlat(true);
  controls->addWidget(TestBtn);
  ExportButton = new QPushButton(QStringLiteral("Export"), Panel1);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setFlat(true);
  controls->addWidget(ExportButton);
  left->addLayout(controls);
  SeemlessXY = new QLabel(splitter);
  SeemlessXY->setObjectName("SeemlessXY");
  SeemlessXY->setScaledContents(true);
  SeemlessXY->setMinimumSize(1, 1);
  SeemlessXY->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout->addWidget(splitter, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(36);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel2);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel2);
  CancelButton->setObjectName("CancelButton");
  OkButton->setFixedSize(75, 25);
  CancelButton->setFixedSize(75, 25);
  layout->addWidget(Panel2);

  InputImage->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    InputImageMouseDown(b, x, y);
  };
  InputImage->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) { Panel1MouseMove(x, y); };
  InputImage->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    InputImageMouseUp(b, x, y);
  };
  InputImage->ZoomToFit();

  // The stored values are read before the trackbar's handler is attached.
  int overlap = 50;
  if (RegistryFormSaver.OpenRegistry()) {
    int v = 0;
    if (RegistryFormSaver.ReadInteger("Overlap", v)) overlap = std::clamp(v, 0, 100);
    if (RegistryFormSaver.ReadInteger("LastFilter", v) && v >= 1) FExportFilterIndex = v;
    std::string folder;
    if (RegistryFormSaver.ReadString("LastDirectory", folder)) FExportFolder = folder;
    RegistryFormSaver.CloseRegistry();
  }
  OverlapTrackBar->setValue(overlap);
  connect(OverlapTrackBar, &QSlider::valueChanged, this, [this] { OverlapTrackBarChange(); });
  connect(SpeedButton1, &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(TestBtn, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { ExportButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Panel1->installEventFilter(this);
  Panel2->installEventFilter(this);

  MakeSeamless();
  SpeedButton1->setEnabled(false);
}

TSeamlessBitmapForm::~TSeamlessBitmapForm() {
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveInteger("Overlap", OverlapTrackBar->value());
    RegistryFormSaver.SaveInteger("LastFilter", FExportFilterIndex);
    RegistryFormSaver.SaveString("LastDirectory", FExportFolder);
    RegistryFormSaver.CloseRegistry();
  }
}

void TSeamlessBitmapForm::MakeSeamless() {
  if (MakeSeamlessBitmap(FWorking, FCrop, OverlapTrackBar->value(), FResult)) ShowResult();
}

void TSeamlessBitmapForm::ShowResult() { SeemlessXY->setPixmap(QPixmap::fromImage(DibBitmapToImage(FResult))); }

void TSeamlessBitmapForm::OverlapTrackBarChange() { MakeSeamless(); }

bool TSeamlessBitmapForm::CentreViewRectAt(float x, float y) {
  const TAreaRect& view = InputImage->GetViewRect();
  if (!view.Set) return false;
  const int32_t w = view.Width(), h = view.Height();
  const int32_t left = static_cast<int32_t>(std::trunc(x - w / 2.0f));
  const int32_t top = static_cast<int32_t>(std::trunc(y - h / 2.0f));
  if (left < 0 || top < 0 || left + w > FWorking.Width() || top + h > FWorking.Height()) return false;
  InputImage->SetViewRect(TAreaRect(left, top, left + w, top + h));
  return true;
}

void TSeamlessBitmapForm::SetDrawnRect(float x, float y) {
  // Kept on the picture: the view would otherwise shift a rectangle drawn past an edge back inside,
  // and crop something else than what the user spanned.
  const auto onPicture = [](float v, int32_t size) { return std::clamp(TruncToInt32(v), 0, size); };
  const int32_t x0 = onPicture(FPressX, FWorking.Width()), y0 = onPicture(FPressY, FWorking.Height());
  const int32_t x1 = onPicture(x, FWorking.Width()), y1 = onPicture(y, FWorking.Height());
  InputImage->SetViewRect(TAreaRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)));
}

void TSeamlessBitmapForm::InputImageMouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  FDragging = true;
  const TVector2d p = InputImage->ScreenToBitmap(x, y);
  FPressX = p.x;
  FPressY = p.y;
  FMoving = FCrop.Set && p.x >= FCrop.Left && p.x < FCrop.Right && p.y >= FCrop.Top && p.y < FCrop.Bottom;
  if (FMoving) {
    CentreViewRectAt(p.x, p.y);
    InputImage->Invalidate();
  }
}

void TSeamlessBitmapForm::DragTo(int x, int y) {
  const TVector2d p = InputImage->ScreenToBitmap(x, y);
  if (FMoving) {
    CentreViewRectAt(p.x, p.y);
    FCrop = InputImage->GetViewRect();
  } else {
    SetDrawnRect(p.x, p.y);
  }
  InputImage->ZoomToFit();
  InputImage->Invalidate();
}

void TSeamlessBitmapForm::Panel1MouseMove(int x, int y) {
  if (FDragging) DragTo(x, y);
}

void TSeamlessBitmapForm::InputImageMouseUp(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  if (FDragging) {
    DragTo(x, y);
    if (!FMoving) FCrop = InputImage->GetViewRect();
    MakeSeamless();
    InputImage->ZoomToFit();
    InputImage->Invalidate();
    SeemlessXY->update();
    FDragging = false;
  }
  SpeedButton1->setEnabled(FCrop.Set);
}

void TSeamlessBitmapForm::SpeedButton1Click() {
  FCrop = TAreaRect();
  InputImage->SetViewRect(TAreaRect());
  InputImage->ZoomToFit();
  InputImage->Invalidate();
  MakeSeamless();
  SpeedButton1->SetDown(false);
  SpeedButton1->setEnabled(false);
}

void TSeamlessBitmapForm::Button1Click() {
  TTestTilingForm form(this, FResult);
  ExecModal(form);
}

void TSeamlessBitmapForm::ExportButtonClick() {
  TBitmapSaver saver(FResult, FExportFileName, FExportFolder, FExportFilterIndex, "Export Seamless Bitmap");
  saver.Execute();
}

void TSeamlessBitmapForm::OkButtonClick() {
  if (FSource) *FSource = FResult;
  done(QDialog::Accepted);
}

bool TSeamlessBitmapForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == Panel1) Panel1Resize();
    if (watched == Panel2) Panel2Resize();
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

void TSeamlessBitmapForm::Panel1Resize() { InputImage->ZoomToFit(); }

void TSeamlessBitmapForm::Panel2Resize() {
  CentreButtonPairAt(Panel2, OkButton, CancelButton, CentredTop(Panel2, OkButton));
}
