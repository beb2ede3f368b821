#include "tools/MaskGeneratorForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/UndoList.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "viewers/BitmapViewer.h"
#include "tools/MaskBuild.h"
#include "tools/MaskGeneratorTools.h"
#include "tools/MaskPicture.h"

namespace {

constexpr int kButtonPanelWidth = 104;
constexpr int kBottomPanelHeight = 41;

QToolButton* SpeedButton(QWidget* parent, QLayout* layout, const char* name, const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(b);
  return b;
}

}  // namespace

TMaskGeneratorForm::TMaskGeneratorForm(QWidget* owner, float waterLevel, const TNamedSavedPoints* recorded,
                                       TTileHeightMap* mask, const TTileHeightMap* source)
    : TTextureBasicForm(QStringLiteral("MaskGeneratorForm"), owner),
      FCallerMask(mask),
      FMask(std::make_unique<TTileHeightMap>()),
      FSource(std::make_unique<TTileHeightMap>()),
      FRecorded(recorded),
      FWaterLevel(waterLevel),
      FGroups(std::make_unique<TMaskPointGroupList>()),
      FUndoList(std::make_unique<TUndoList>(kUndoLimit)) {
  setWindowTitle(QStringLiteral("Mask Editor"));
  SetHelpKeyword(this, "maskEditor.htm");
  RegistryFormSaver.SaveSize = true;

  // Copies: the caller's maps stay as they are until Ok. The source's extremes are made exact so
  // that its grey picture spans the whole grey scale.
  if (source) FSource->Assign(*source);
  FSource->RecalcMinMax();
  if (mask) FMask->Assign(*mask);
  const int32_t w = FSource->GetWidth(), h = FSource->GetHeight();
  if (FMask->GetWidth() == 0 || FMask->GetHeight() == 0)
    FMask->SetSize(w, h);
  else if (FMask->GetWidth() != w || FMask->GetHeight() != h)
    FMask->Resize(w, h, rmBilinear);

  FMainBitmap = std::make_unique<TDibBitmap>(w, h, TPixelFormat::pf32Bit);
  if (RegistryFormSaver.OpenRegistry()) {
    bool light = false;
    if (RegistryFormSaver.ReadBool("Light", light)) FLight = light;
    RegistryFormSaver.CloseRegistry();
  }

  BuildLayout();
  LightAction->setChecked(FLight);
  DrawHeightMap(*FMainBitmap, *FSource);

  Viewer->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton && FTool) FTool->MouseDown(x, y);
  };
  Viewer->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers shift, int x, int y) {
    if (FTool) FTool->MouseMove(x, y, shift);
  };
  Viewer->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton && FTool) FTool->MouseUp(x, y);
  };
  Viewer->OnMouseWheel = [this](QObject*, Qt::KeyboardModifiers, int delta, int, int, bool& handled) {
    WheelZoom(delta);
    handled = true;
  };

  SetTool(0);
  Viewer->ZoomToFit();
  UpdateUndoActions();

  if (FRecorded)
    for (int32_t i = 0; i < FRecorded->Count(); ++i) PointGroups->addItem(FRecorded->Lists(i)->Name.c_str());
  if (PointGroups->count() > 0) PointGroups->setCurrentIndex(0);
  PointGroups->setEnabled(false);
  PlaybackButton->setEnabled(false);
}

TMaskGeneratorForm::~TMaskGeneratorForm() {
  // The tool first: its bar stores the tool's values and takes its panel back, and the line tool
  // takes its rubber line off the picture.
  FTool.reset();
  if (Viewer) Viewer->SetBitmap(nullptr);
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("Light", FLight);
    RegistryFormSaver.CloseRegistry();
  }
  FUndoList.reset();
  FGroups.reset();
}

void TMaskGeneratorForm::BuildLayout() {
  resize(760, 560);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  auto action = [this](const char* name, const QString& caption, bool checkable) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setCheckable(checkable);
    ToolBar1->addAction(a);
    return a;
  };
  PanAction = action("PanAction", QStringLiteral("Pan"), true);
  ExtentsAction = action("ExtentsAction", QStringLiteral("Zoom Reset"), false);
  ZoomInAction = action("ZoomInAction", QStringLiteral("Zoom In"), false);
  ZoomOutAction = action("ZoomOutAction", QStringLiteral("Zoom Out"), false);
  LightAction = action("LightAction", QStringLiteral("Light"), true);
  ToolBar1->addSeparator();
  UndoAction = action("UndoAction", QStringLiteral("Undo"), false);
  RedoAction = action("RedoAction", QStringLiteral("Redo"), false);
  ToolBar1->addSeparator();
  PointToolAction = action("PointToolAction", QStringLiteral("Freehand"), true);
  LinesToolAction = action("LinesToolAction", QStringLiteral("Lines"), true);
  ClosedShapeAction = action("ClosedShapeAction", QStringLiteral("Closed Shape"), true);
  auto* tools = new QActionGroup(this);
  for (QAction* a : {PanAction, PointToolAction, LinesToolAction, ClosedShapeAction}) tools->addAction(a);
  main->addWidget(ToolBar1);

  auto* row = new QWidget(this);
  row->setObjectName("PointGroupPanel");
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(4, 2, 4, 2);
  PointGroups = new QComboBox(row);
  PointGroups->setObjectName("PointGroups");
  PointGroups->setMinimumWidth(140);
  rowLayout->addWidget(PointGroups);
  PlaybackButton = new QToolButton(row);
  PlaybackButton->setObjectName("PlaybackButton");
  PlaybackButton->setText(QStringLiteral("Play"));
  PlaybackButton->setCheckable(true);
  rowLayout->addWidget(PlaybackButton);
  ToolBarContainer = new QWidget(row);
  ToolBarContainer->setObjectName("ToolBarContainer");
  auto* dock = new QHBoxLayout(ToolBarContainer);
  dock->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(ToolBarContainer, 1);
  main->addWidget(row);

  auto* middle = new QHBoxLayout();
  middle->setSpacing(0);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  ButtonPanel->setFixedWidth(kButtonPanelWidth);
  auto* buttons = new QVBoxLayout(ButtonPanel);
  buttons->setContentsMargins(4, 4, 4, 4);
  NoWaterButton = SpeedButton(ButtonPanel, buttons, "NoWaterButton", QStringLiteral("No Water"));
  WaterButton = SpeedButton(ButtonPanel, buttons, "WaterButton", QStringLiteral("Water"));
  UnderWaterButton = SpeedButton(ButtonPanel, buttons, "UnderWaterButton", QStringLiteral("UnderWater"));
  buttons->addSpacing(12);
  MainViewButton = SpeedButton(ButtonPanel, buttons, "MainViewButton", QStringLiteral("Main View"));
  ResultViewButton = SpeedButton(ButtonPanel, buttons, "ResultViewButton", QStringLiteral("Result View"));
  buttons->addSpacing(12);
  SmoothResultButton = SpeedButton(ButtonPanel, buttons, "SmoothResultButton", QStringLiteral("Smooth Result"));
  buttons->addStretch(1);
  auto* water = new QButtonGroup(this);
  water->addButton(NoWaterButton);
  water->addButton(WaterButton);
  water->addButton(UnderWaterButton);
  auto* views = new QButtonGroup(this);
  views->addButton(MainViewButton);
  views->addButton(ResultViewButton);
  NoWaterButton->setChecked(true);
  MainViewButton->setChecked(true);
  middle->addWidget(ButtonPanel);
  Viewer = new TBitmapViewer(this, FMainBitmap.get());
  Viewer->setObjectName("Viewer");
  middle->addWidget(Viewer, 1);
  main->addLayout(middle, 1);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  BottomPanel->setFixedHeight(kBottomPanelHeight);
  OkButton = new QPushButton(QStringLiteral("Ok"), BottomPanel);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
  CancelButton->setObjectName("CancelButton");
  BottomPanel->installEventFilter(this);
  main->addWidget(BottomPanel);

  connect(PanAction, &QAction::triggered, this, [this] { PanExecute(); });
  connect(PointToolAction, &QAction::triggered, this, [this] { PointToolExecute(); });
  connect(LinesToolAction, &QAction::triggered, this, [this] { LinesToolExecute(); });
  connect(ClosedShapeAction, &QAction::triggered, this, [this] { ClosedShapeActionExecute(); });
  connect(ExtentsAction, &QAction::triggered, this, [this] { ExtentsExecute(); });
  connect(ZoomInAction, &QAction::triggered, this, [this] { ZoomInExecute(); });
  connect(ZoomOutAction, &QAction::triggered, this, [this] { ZoomOutExecute(); });
  connect(LightAction, &QAction::triggered, this, [this] { LightActionExecute(); });
  connect(UndoAction, &QAction::triggered, this, [this] { UndoActionExecute(); });
  connect(RedoAction, &QAction::triggered, this, [this] { RedoActionExecute(); });
  connect(NoWaterButton, &QToolButton::clicked, this, [this] { NoWaterButtonClick(); });
  connect(WaterButton, &QToolButton::clicked, this, [this] { WaterButtonClick(); });
  connect(UnderWaterButton, &QToolButton::clicked, this, [this] { UnderWaterButtonClick(); });
  connect(MainViewButton, &QToolButton::clicked, this, [this] { MainViewClick(); });
  connect(ResultViewButton, &QToolButton::clicked, this, [this] { ResultViewClick(); });
  connect(SmoothResultButton, &QToolButton::clicked, this, [this] { SmoothResultClick(); });
  connect(PlaybackButton, &QToolButton::clicked, this, [this] { PlaybackButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
}

int TMaskGeneratorForm::ShowModal() { return int(ExecModal(*this)); }

// --- Services of the tools ---------------------------------------------------------------------

void TMaskGeneratorForm::AddPointGroup(TMaskPointGroup* group) {
  FGroups->Add(group);
  FResultValid = false;
  DrawPointGroup(*group);
  Viewer->Invalidate();
  InvalidateResult();
}

void TMaskGeneratorForm::RemovePointGroup(TMaskPointGroup* group) {
  FGroups->Remove(group);
  FResultValid = false;
  RefreshMainView();
  InvalidateResult();
}

void TMaskGeneratorForm::AddPoint(TMaskPointGroup* group, TVector2d* point) {
  group->Add(point);
  FResultValid = false;
  DrawPointGroup(*group);
  Viewer->Invalidate();
  InvalidateResult();
}

void TMaskGeneratorForm::RemovePoint(TMaskPointGroup* group, TVector2d* point) {
  group->Remove(point);
  FResultValid = false;
  RefreshMainView();
  InvalidateResult();
}

void TMaskGeneratorForm::PushUndo(TUndoOp* operation) {
  FUndoList->Add(operation);
  UpdateUndoActions();
}

TMaskPointGroup* TMaskGeneratorForm::LastPointGroup() const {
  return FGroups->Count() > 0 ? FGroups->MaskGroups(FGroups->Count() - 1) : nullptr;
}

void TMaskGeneratorForm::AttachToolBar(QWidget* panel) {
  if (!panel) return;
  panel->setParent(ToolBarContainer);
  ToolBarContainer->layout()->addWidget(panel);
  panel->show();
}

bool TMaskGeneratorForm::ResultShown() const { return ResultViewButton && ResultViewButton->isChecked(); }

// --- Tools -------------------------------------------------------------------------------------

void TMaskGeneratorForm::SetTool(int32_t n) {
  if (!Viewer) return;
  PointGroups->setEnabled(false);
  PlaybackButton->setEnabled(false);
  // The old tool goes first: its bar stores its values and leaves the tool-bar area, and a group
  // it was drawing goes with it.
  FTool.reset();
  QString hint;
  switch (n) {
    case 0:
      FTool = std::make_unique<TMaskGeneratorPanTool>(this);
      Viewer->setCursor(Qt::PointingHandCursor);
      hint = QStringLiteral("Hold and drag the mouse to pan");
      break;
    case 1:
      FTool = std::make_unique<TTMaskGeneratorFreeHandTool>(this);
      break;
    case 2:
      FTool = std::make_unique<TTMaskGeneratorLineTool>(this);
      break;
    case 3:
      FTool = std::make_unique<TTMaskGeneratorFilledShapeTool>(this);
      break;
    default:
      Viewer->unsetCursor();
      break;
  }
  if (n >= 1 && n <= 3) Viewer->setCursor(Qt::CrossCursor);
  Viewer->setStatusTip(hint);
  FToolNumber = FTool ? n : -1;
  if (QAction* a = n == 0 ? PanAction : n == 1 ? PointToolAction : n == 2 ? LinesToolAction
                                        : n == 3 ? ClosedShapeAction : nullptr)
    a->setChecked(true);
  if ((n == 1 || n == 2) && FRecorded && FRecorded->Count() > 0) {
    PointGroups->setEnabled(true);
    PlaybackButton->setEnabled(true);
  }
}

// --- Views -------------------------------------------------------------------------------------

void TMaskGeneratorForm::DrawHeightMap(TDibBitmap& bitmap, const TTileHeightMap& map) const {
  if (FLight)
    map.RenderShaded(bitmap);
  else
    map.SaveToBitmap(bitmap);
}

void TMaskGeneratorForm::RedrawMainView() {
  if (ResultShown()) {
    FMainStale = true;
    ResultViewClick();
    return;
  }
  FMainStale = false;
  DrawHeightMap(*FMainBitmap, *FSource);
  if (WaterButton->isChecked())
    PaintWater(*FMainBitmap, *FSource, FWaterLevel, true);
  else if (UnderWaterButton->isChecked())
    PaintWater(*FMainBitmap, *FSource, FWaterLevel, false);
  ++FPictureSerial;
  for (int32_t i = 0; i < FGroups->Count(); ++i) DrawPointGroup(*FGroups->MaskGroups(i));
  Viewer->Invalidate();
}

void TMaskGeneratorForm::DrawPointGroup(const TMaskPointGroup& group) {
  const int32_t count = group.Count();
  if (count < 2) return;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const TVector2d& a = *group.Points(i);
    const TVector2d& b = *group.Points(i + 1);
    DrawPenLine(*FMainBitmap, MaskCellOf(a.x), MaskCellOf(a.y), MaskCellOf(b.x), MaskCellOf(b.y), group.LineThickness,
                clYellow, TPenMode::pmCopy);
  }
  const TVector2d& last = *group.Points(count - 1);
  FillPicturePixel(*FMainBitmap, MaskCellOf(last.x), MaskCellOf(last.y), clYellow);
}

void TMaskGeneratorForm::SetWaterButtonsEnabled(bool enabled) {
  NoWaterButton->setEnabled(enabled);
  WaterButton->setEnabled(enabled);
  UnderWaterButton->setEnabled(enabled);
}

void TMaskGeneratorForm::MainViewClick() {
  Viewer->SetBitmap(FMainBitmap.get());
  SetWaterButtonsEnabled(true);
  // Groups taken away while the result was shown are still on the main picture.
  if (FMainStale)
    RedrawMainView();
  else
    Viewer->Invalidate();
}

void TMaskGeneratorForm::ResultViewClick() {
  if (!FResultValid || !FResultBitmap) {
    FResultBitmap = std::make_unique<TDibBitmap>(FSource->GetWidth(), FSource->GetHeight(), TPixelFormat::pf32Bit);
    std::unique_ptr<TTerrainHeightMap> built = BuildMask();
    DrawHeightMap(*FResultBitmap, *built);
  }
  Viewer->SetBitmap(FResultBitmap.get());
  Viewer->Invalidate();
  SetWaterButtonsEnabled(false);
}

void TMaskGeneratorForm::InvalidateResult() {
  FResultValid = false;
  if (ResultShown()) ResultViewClick();
}

std::unique_ptr<TTerrainHeightMap> TMaskGeneratorForm::BuildMask() {
  FResultValid = true;
  return ::BuildMask(*FMask, *FSource, *FGroups, SmoothResultButton->isChecked());
}

void TMaskGeneratorForm::SmoothResultClick() {
  // A shown result follows the button at once.
  InvalidateResult();
}

void TMaskGeneratorForm::LightActionExecute() {
  FLight = LightAction->isChecked();
  FResultValid = false;
  RedrawMainView();
}

// --- Zoom --------------------------------------------------------------------------------------

void TMaskGeneratorForm::WheelZoom(int delta) {
  Viewer->ZoomAt(Viewer->width() / 2.0, Viewer->height() / 2.0, 1.0 + delta * 0.002);
}

// Zoom In and Zoom Out keep the view's centre in place (the picture's size says nothing about where
// the view's centre is).
void TMaskGeneratorForm::ZoomInExecute() { Viewer->ZoomAt(Viewer->width() / 2.0, Viewer->height() / 2.0, 2.0); }

void TMaskGeneratorForm::ZoomOutExecute() { Viewer->ZoomAt(Viewer->width() / 2.0, Viewer->height() / 2.0, 0.5); }

void TMaskGeneratorForm::ExtentsExecute() { Viewer->ZoomToFit(); }

void TMaskGeneratorForm::wheelEvent(QWheelEvent* event) {
  WheelZoom(event->angleDelta().y());
  event->accept();
}

// --- History -----------------------------------------------------------------------------------

void TMaskGeneratorForm::UpdateUndoActions() {
  UndoAction->setEnabled(FUndoList->UndoCount() > 0);
  RedoAction->setEnabled(FUndoList->RedoCount() > 0);
}

void TMaskGeneratorForm::UndoActionExecute() {
  if (FUndoList->UndoCount() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FUndoList->Undo();
  if (FTool) FTool->UndoDone();
  QApplication::restoreOverrideCursor();
  UpdateUndoActions();
}

void TMaskGeneratorForm::RedoActionExecute() {
  if (FUndoList->RedoCount() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FUndoList->Redo();
  if (FTool) FTool->RedoDone();
  QApplication::restoreOverrideCursor();
  UpdateUndoActions();
}

// --- Playback, Ok and the window ---------------------------------------------------------------

void TMaskGeneratorForm::PlaybackButtonClick() {
  const int32_t index = PointGroups->currentIndex();
  if (FTool && !ResultShown() && FRecorded && index >= 0 && index < FRecorded->Count())
    FTool->Playback(FRecorded->Lists(index));
  PlaybackButton->setChecked(false);
}

void TMaskGeneratorForm::OkButtonClick() {
  std::unique_ptr<TTerrainHeightMap> built = BuildMask();
  if (FCallerMask) FCallerMask->Assign(*built);
  done(1);
}

void TMaskGeneratorForm::BottomPanelResize() {
  CentreButtonPairAt(BottomPanel, OkButton, CancelButton, CentredTop(BottomPanel, OkButton));
}

void TMaskGeneratorForm::showEvent(QShowEvent* event) {
  TTextureBasicForm::showEvent(event);
  if (FFitted) return;
  // The view has no size before the window first shows: the whole picture is fitted then.
  FFitted = true;
  if (layout()) layout()->activate();
  Viewer->ZoomToFit();
}

bool TMaskGeneratorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) BottomPanelResize();
  return TTextureBasicForm::eventFilter(watched, event);
}
