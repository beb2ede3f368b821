#include "engine/views/WorldPreviewForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "engine/Camera.h"
#include "engine/CameraAim.h"
#include "engine/CameraTools.h"
#include "engine/TerrainBase.h"
#include "engine/World.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Paths.h"

std::function<QPoint()> TWorldPreviewForm::CursorPosition = [] { return QCursor::pos(); };

namespace {
// A sensitivity of 0 or below would move by infinite amounts: it counts as 1.
float Divisor(float sensitivity) { return sensitivity > 0 ? sensitivity : 1.0f; }
}  // namespace

TWorldPreviewForm::TWorldPreviewForm(QWidget* owner, TWorld* world, const QString& name)
    : TTextureBasicForm(name, owner), FWorld(world) {
  setWindowTitle("3D Preview");
  if (FWorld) FWorld->SetBasePath((ProgramFolder() + "/").c_str());

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  FTopLayout = new QVBoxLayout;
  main->addLayout(FTopLayout);
  FMiddleLayout = new QHBoxLayout;
  main->addLayout(FMiddleLayout, 1);
  SpeedButtonPanel = new QWidget(this);
  SpeedButtonPanel->setObjectName("SpeedButtonPanel");
  SpeedButtonPanel->setFixedWidth(73);
  FMiddleLayout->addWidget(SpeedButtonPanel);
  SpeedButtonPanel->hide();
  WorldPanel = new QWidget(this);
  WorldPanel->setObjectName("WorldPanel");
  FMiddleLayout->addWidget(WorldPanel, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  BottomPanel->setFixedHeight(28);
  main->addWidget(BottomPanel);
  OkButton = new QPushButton("Ok", BottomPanel);
  OkButton->setObjectName("OkButton");
  OkButton->setFixedSize(75, 25);
  CancelButton = new QPushButton("Cancel", BottomPanel);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setFixedSize(75, 25);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  BottomPanel->installEventFilter(this);

  auto* panelLayout = new QVBoxLayout(WorldPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FComponent = new TWorldCanvasComponent(WorldPanel);
  panelLayout->addWidget(FComponent);
  FComponent->OnMouseDown = [this](QMouseEvent& e) { WorldPanelMouseDown(e); };
  FComponent->OnMouseUp = [this](QMouseEvent& e) { WorldPanelMouseUp(e); };
  FComponent->OnMouseMove = [this](QMouseEvent& e) { WorldPanelMouseMove(e); };
  FComponent->OnWheel = [this](QWheelEvent& e) { FormMouseWheel(e.modifiers(), e.angleDelta().y()); };
  // The renderer lives with the widget's context: made when it exists, deleted before it goes.
  FComponent->OnContextReady = [this] {
    FRenderer = std::make_unique<TWorldRenderer>(FComponent);
    FRenderer->FogOn = false;
    FComponent->GetCanvas().SetRenderer(FRenderer.get());
  };
  FComponent->OnContextLost = [this] {
    FComponent->GetCanvas().SetRenderer(nullptr);
    FRenderer.reset();
  };
  FComponent->GetCanvas().SetWorld(world);
  resize(640, 480);

  if (TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr) {
    camera->SetPosition(TVector3d(0, 400, 0));
    camera->SetRotation(TVector3d(2.3561945f, 0, 0));
  }
}

TWorldPreviewForm::~TWorldPreviewForm() {
  if (FHookInstalled) qApp->removeEventFilter(this);
  // The component's context goes with it, taking the renderer along.
  delete FComponent;
  FComponent = nullptr;
  FRenderer.reset();
}

void TWorldPreviewForm::SetShowCompass(bool show) { FComponent->GetCanvas().SetShowCompass(show); }

void TWorldPreviewForm::Refresh() {
  ++Refreshes;
  FComponent->update();
}

void TWorldPreviewForm::MoveCamera(const TVector3d& v) {
  TCamera& camera = *FWorld->GetCamera();
  camera.SetPosition(camera.GetPosition() + CameraOrientate(camera, v));
}

void TWorldPreviewForm::WorldPanelMouseDown(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return;
  FDragMode = 2;
  FLastX = event.position().toPoint().x();
  FLastY = event.position().toPoint().y();
}

void TWorldPreviewForm::WorldPanelMouseUp(QMouseEvent&) { FDragMode = 0; }

void TWorldPreviewForm::WorldPanelMouseMove(QMouseEvent& event) {
  int x = event.position().toPoint().x(), y = event.position().toPoint().y();
  if (FDragMode == 2 && FWorld && FWorld->GetCamera()) {
    TCamera& camera = *FWorld->GetCamera();
    float dx = static_cast<float>(FLastX - x), dy = static_cast<float>(FLastY - y);
    Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ControlModifier) {
      MoveCamera(TVector3d(dx, -dy, 0) * (PanSensitivity * 0.1f));
    } else if (m & Qt::ShiftModifier) {
      MoveCamera(TVector3d(0, 0, -dy * ZoomSensitivity * 0.1f));
    } else if (FreeLook) {
      float p = -dy * 0.02f;
      if (InvertMouse) p = -p;
      p = camera.ClampPitchDelta(p);
      camera.RotateAbout(camera.GetPosition(), dx / Divisor(RotateSensitivity), p);
    } else {
      float p = camera.ClampPitchDelta(dy / Divisor(RotateSensitivity));
      camera.RotateAbout(Centre, dx / Divisor(RotateSensitivity), p);
    }
    Refresh();
  }
  FLastX = x;
  FLastY = y;
}

void TWorldPreviewForm::FormMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta) {
  if (!FWorld || !FWorld->GetCamera()) return;
  float w = static_cast<float>(InvertWheel ? -wheelDelta : wheelDelta);
  TVector3d v(0, 0, w * -0.4f);
  if (modifiers & Qt::ControlModifier) v = v * 0.1f;
  MoveCamera(v);
  Refresh();
}

bool TWorldPreviewForm::CursorInWorldPanel() const {
  return WorldPanel->rect().contains(WorldPanel->mapFromGlobal(CursorPosition()));
}

void TWorldPreviewForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (CursorInWorldPanel()) HandleKey(key, modifiers);
}

void TWorldPreviewForm::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!FWorld || !FWorld->GetCamera()) return;
  TCamera& camera = *FWorld->GetCamera();
  float step = modifiers & Qt::ControlModifier ? 0.1f : 1.0f;
  switch (key) {
    case Qt::Key_Left: camera.RotateAbout(camera.GetPosition(), 0.1f, 0); break;
    case Qt::Key_Right: camera.RotateAbout(camera.GetPosition(), -0.1f, 0); break;
    case Qt::Key_Up: MoveCamera(TVector3d(0, 0, -20 * step)); break;
    case Qt::Key_Down: MoveCamera(TVector3d(0, 0, 20 * step)); break;
    default: return;
  }
  Refresh();
}

bool TWorldPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) BottomPanelResize();
  // While the window is shown, every key pressed with the cursor over the 3D view belongs to the
  // camera wherever the focus is: Escape and Enter there do not close the window (with the cursor
  // elsewhere they do), and no shortcut sees the key. The real modifiers come along, so Ctrl gives
  // the fine steps.
  if (FHookInstalled && watched != BottomPanel &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && CursorInWorldPanel()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
      // Taken as a key press, so it arrives here again as one.
      event->accept();
      return true;
    }
    HandleKey(key->key(), key->modifiers());
    return true;
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

void TWorldPreviewForm::showEvent(QShowEvent* event) {
  // The start place suits a terrain some kilometres across; a smaller one lies wholly below the
  // view, and a hill can stand over the start: the camera is then framed on the whole terrain.
  TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr;
  if (const TTerrainBase* terrain = FWorld ? FWorld->GetTerrain() : nullptr; camera && terrain) {
    const TBoundingBox bounds = terrain->GetBounds();
    // The view's shape as it will be drawn, which the first paint would give the camera.
    if (FComponent->width() > 0 && FComponent->height() > 0) camera->SetViewSize(FComponent->width(), FComponent->height());
    // A preview opens on its start place while that sees the terrain as the editor's 3D view keeps
    // it (the ground fills its share of the view); otherwise on the whole ground, framed from the
    // first corner as the editor's Reset View frames it.
    if (bounds.SizeX() > 0 && bounds.SizeZ() > 0 && !CameraSeesTerrain(*camera, *terrain))
      FrameTerrain(*camera, *terrain);
  }
  TTextureBasicForm::showEvent(event);
  if (!FHookInstalled) {
    qApp->installEventFilter(this);
    FHookInstalled = true;
  }
}

void TWorldPreviewForm::hideEvent(QHideEvent* event) {
  if (FHookInstalled) {
    qApp->removeEventFilter(this);
    FHookInstalled = false;
  }
  TTextureBasicForm::hideEvent(event);
}

void TWorldPreviewForm::keyPressEvent(QKeyEvent* event) {
  int k = event->key();
  if ((k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down) && CursorInWorldPanel()) {
    FormKeyDown(k, event->modifiers());
    return;
  }
  TTextureBasicForm::keyPressEvent(event);
}

void TWorldPreviewForm::wheelEvent(QWheelEvent* event) {
  FormMouseWheel(event->modifiers(), event->angleDelta().y());
  event->accept();
}

void TWorldPreviewForm::resizeEvent(QResizeEvent* event) {
  TTextureBasicForm::resizeEvent(event);
  BottomPanelResize();
}

void TWorldPreviewForm::BottomPanelResize() {
  CentreButtonPairAt(BottomPanel, OkButton, CancelButton, CentredTop(BottomPanel, OkButton));
}

// The terrain texture preview.

TTerrainTexture3dPreviewForm::TTerrainTexture3dPreviewForm(QWidget* owner, float terrainDepth, float terrainWidth,
                                                           const TPreviewCameraSettings& settings, TWorld* world)
    : TWorldPreviewForm(owner, world, "TerrainTexture3dPreviewForm") {
  setWindowTitle("Terrain Texture Preview");
  layout()->setContentsMargins(4, 4, 4, 4);
  InvertMouse = settings.MouseInvert;
  RotateSensitivity = settings.RotateSensitivity;
  ZoomSensitivity = settings.ZoomSensitivity;
  PanSensitivity = settings.PanSensitivity;
  InvertWheel = settings.MouseWheelInvert;

  // The button panel becomes a bar along the top.
  FMiddleLayout->removeWidget(SpeedButtonPanel);
  FTopLayout->addWidget(SpeedButtonPanel);
  SpeedButtonPanel->setMinimumWidth(0);
  SpeedButtonPanel->setMaximumWidth(QWIDGETSIZE_MAX);
  SpeedButtonPanel->setFixedHeight(23);
  auto* bar = new QHBoxLayout(SpeedButtonPanel);
  bar->setContentsMargins(0, 0, 0, 0);
  auto button = [this, bar](const char* name, const char* caption, bool checkable) {
    auto* b = new QToolButton(SpeedButtonPanel);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
  };
  WaterButton = button("WaterButton", "Water", true);
  FilterButton = button("FilterButton", "Filter", true);
  DetailButton = button("DetailButton", "Detail", true);
  CameraFreeLook = button("CameraFreeLook", "Free Look", true);
  CameraFixedRotate = button("CameraFixedRotate", "Fixed Rotate", true);
  SpeedButton1 = button("SpeedButton1", "Above", false);
  bar->addStretch(1);
  auto* cameraGroup = new QButtonGroup(this);
  cameraGroup->setExclusive(true);
  cameraGroup->addButton(CameraFreeLook);
  cameraGroup->addButton(CameraFixedRotate);
  connect(WaterButton, &QToolButton::clicked, this, [this] { WaterButtonClick(); });
  connect(FilterButton, &QToolButton::clicked, this, [this] { FilterButtonClick(); });
  connect(DetailButton, &QToolButton::clicked, this, [this] { DetailButtonClick(); });
  connect(CameraFreeLook, &QToolButton::clicked, this, [this] { CameraFreeLookClick(); });
  connect(CameraFixedRotate, &QToolButton::clicked, this, [this] { CameraFreeLookClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { AboveActionExecute(); });
  disconnect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  OkButton->setDefault(true);
  SpeedButtonPanel->show();
  Centre = TVector3d(terrainWidth * 0.5f, 0, terrainDepth * 0.5f);

  if (RegistryFormSaver.OpenRegistry()) {
    bool stored = false;
    if (RegistryFormSaver.ReadBool("FreeLookCamera", stored)) FreeLook = stored;
    RegistryFormSaver.CloseRegistry();
  }
  CameraFreeLook->setChecked(FreeLook);
  CameraFixedRotate->setChecked(!FreeLook);
}

void TTerrainTexture3dPreviewForm::SyncButtons() {
  TTerrainBase* terrain = FWorld ? FWorld->GetTerrain() : nullptr;
  if (!terrain) return;
  WaterButton->setChecked(terrain->IsWaterVisible());
  FilterButton->setChecked(terrain->GetFilter());
  DetailButton->setChecked(terrain->GetDetail());
}

TModalResult TTerrainTexture3dPreviewForm::ShowModal() {
  SyncButtons();
  return Dialogs().ShowModal(*this, [this] { return exec() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel; });
}

void TTerrainTexture3dPreviewForm::WaterButtonClick() {
  if (TTerrainBase* terrain = FWorld->GetTerrain()) terrain->SetWaterVisible(WaterButton->isChecked());
  Refresh();
}

void TTerrainTexture3dPreviewForm::FilterButtonClick() {
  if (TTerrainBase* terrain = FWorld->GetTerrain()) terrain->SetFilter(FilterButton->isChecked());
  Refresh();
}

void TTerrainTexture3dPreviewForm::DetailButtonClick() {
  if (TTerrainBase* terrain = FWorld->GetTerrain()) terrain->SetDetail(DetailButton->isChecked());
  Refresh();
}

void TTerrainTexture3dPreviewForm::CameraFreeLookClick() {
  FreeLook = CameraFreeLook->isChecked();
  Refresh();
}

void TTerrainTexture3dPreviewForm::OkButtonClick() {
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("FreeLookCamera", FreeLook);
    RegistryFormSaver.CloseRegistry();
  }
  accept();
}

void TTerrainTexture3dPreviewForm::AboveActionExecute() {
  if (TTerrainBase* terrain = FWorld->GetTerrain()) FWorld->GetCamera()->FrameBox(terrain->GetBounds(), 4);
  Refresh();
}
