#include "export/ui/MeshOptimiseForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "components/BrowseFolderDlg.h"
#include "components/NumberEdit.h"
#include "engine/Camera.h"
#include "engine/CameraTools.h"
#include "engine/World.h"
#include "engine/views/WorldCanvasComponent.h"
#include "export/KorLodTerrain.h"
#include "export/TerrainXFileExporter.h"
#include "export/progmesh/ProgressiveMesher.h"
#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/image/Bitmap32.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "project/HeightMapEditorSettings.h"

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A sensitivity of 0 or below would move by infinite amounts: it counts as 1.
float Divisor(float sensitivity) { return sensitivity > 0 ? sensitivity : 1.0f; }

constexpr int kMinTextureRes = 1, kMaxTextureRes = 100000;

struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TMeshOptimiseForm::TMeshOptimiseForm(QWidget* owner, TTerrainXFileExporter& exporter,
                                     const THeightMapEditorSettings* settings, const TBitmap32* texture,
                                     const TExportChoice& start)
    : TTextureBasicForm(QStringLiteral("MeshOptimiseForm"), owner), FExporter(exporter) {
  setWindowTitle(QStringLiteral("Optimise Mesh"));
  if (settings) {
    FMouse.MouseInvert = settings->MouseInvert;
    FMouse.MouseWheelInvert = settings->MouseWheelInvert;
    FMouse.RotateSensitivity = settings->RotateSensitivity;
    FMouse.ZoomSensitivity = settings->ZoomSensitivity;
    FMouse.PanSensitivity = settings->PanSensitivity;
  }
  FTotal = exporter.GetVertexCount();
  // Without the mesher's figures no reduced count is known to keep the tiles whole.
  if (const TProgressiveMesher* mesher = exporter.GetMesher(); mesher && exporter.HasProgressiveOrder())
    FMinimum = std::clamp(std::max(mesher->MinimumVertices(), mesher->CleanVertexCount()), 1, FTotal);
  else
    FMinimum = FTotal;
  BrowseFolderDlg1 = new TBrowseFolderDlg(this);
  BrowseFolderDlg1->setObjectName("BrowseFolderDlg1");

  // Layout: the view buttons along the top, the 3D view with the controls beside it, and the
  // bottom bar holding "Export" and "Close".
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  outer->addLayout(bar);
  auto toolButton = [&](const char* name, const char* caption, bool checkable) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QString::fromLatin1(caption));
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
  };
  Above = toolButton("Above", "Above", false);
  North = toolButton("North", "North", false);
  East = toolButton("East", "East", false);
  South = toolButton("South", "South", false);
  West = toolButton("West", "West", false);
  bar->addSpacing(12);
  CameraFreeLook = toolButton("CameraFreeLook", "Free Look", true);
  CameraFixedRotate = toolButton("CameraFixedRotate", "Fixed Rotate", true);
  auto* cameraGroup = new QButtonGroup(this);
  cameraGroup->setExclusive(true);
  cameraGroup->addButton(CameraFreeLook);
  cameraGroup->addButton(CameraFixedRotate);
  bar->addStretch(1);
  PinButton = toolButton("PinButton", "Pin", true);
  PinButton->setToolTip(QStringLiteral("Keep this window open after an export"));

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setMinimumSize(320, 240);
  middle->addWidget(Panel2, 1);
  auto* side = new QWidget(this);
  side->setObjectName("ControlPanel");
  // At least 250 pixels, wider where a list's entries need it: a fixed column cut
  // "Windows Bitmap( bmp )".
  side->setMinimumWidth(250);
  side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  middle->addWidget(side);
  auto* grid = new QGridLayout(side);
  grid->setContentsMargins(4, 0, 0, 0);
  int row = 0;
  auto label = [&](const char* caption, QWidget* parent) { return new QLabel(QString::fromLatin1(caption), parent); };
  auto intEdit = [&](const char* name, int lo, int hi, QWidget* parent) {
    auto* edit = new TIntegerEdit(parent);
    edit->setObjectName(name);
    edit->SetShowButtons(true);
    // The maximum first: a minimum above the current maximum would be refused.
    edit->SetIntMax(hi);
    edit->SetIntMin(lo);
    edit->setMinimumSize(80, 21);
    return edit;
  };

  grid->addWidget(label("Optimisation:", side), row++, 0, 1, 2);
  TrackBar1 = new QSlider(Qt::Horizontal, side);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(0, 100);
  TrackBar1->setValue(100);
  grid->addWidget(TrackBar1, row++, 0, 1, 2);
  grid->addWidget(label("Number of vertices:", side), row, 0);
  NumberVerts = intEdit("NumberVerts", FMinimum, FTotal, side);
  grid->addWidget(NumberVerts, row++, 1);
  Wireframe = new QCheckBox(QStringLiteral("Wireframe"), side);
  Wireframe->setObjectName("Wireframe");
  grid->addWidget(Wireframe, row++, 0, 1, 2);

  ViewMode = new QGroupBox(QStringLiteral("View Mode"), side);
  ViewMode->setObjectName("ViewMode");
  auto* modeGrid = new QGridLayout(ViewMode);
  AllTiles = new QRadioButton(QStringLiteral("All Tiles"), ViewMode);
  AllTiles->setObjectName("AllTiles");
  SingleTile = new QRadioButton(QStringLiteral("Single Tile"), ViewMode);
  SingleTile->setObjectName("SingleTile");
  modeGrid->addWidget(AllTiles, 0, 0, 1, 2);
  modeGrid->addWidget(SingleTile, 1, 0, 1, 2);
  modeGrid->addWidget(label("Tile X:", ViewMode), 2, 0);
  TileX = intEdit("TileX", 0, std::max(exporter.GetTilesX() - 1, 0), ViewMode);
  modeGrid->addWidget(TileX, 2, 1);
  modeGrid->addWidget(label("Tile Y:", ViewMode), 3, 0);
  TileY = intEdit("TileY", 0, std::max(exporter.GetTilesY() - 1, 0), ViewMode);
  modeGrid->addWidget(TileY, 3, 1);
  grid->addWidget(ViewMode, row++, 0, 1, 2);

  grid->addWidget(label("Base name:", side), row, 0);
  Name = new QLineEdit(side);
  Name->setObjectName("Name");
  grid->addWidget(Name, row++, 1);
  OutputNormals = new QCheckBox(QStringLiteral("Output Normals"), side);
  OutputNormals->setObjectName("OutputNormals");
  grid->addWidget(OutputNormals, row++, 0, 1, 2);
  auto* textureGroup = new QGroupBox(QStringLiteral("Texture Resolution"), side);
  textureGroup->setObjectName("TextureResolution");
  auto* textureRow = new QHBoxLayout(textureGroup);
  textureRow->addWidget(label("X", textureGroup));
  TextureResX = intEdit("TextureResX", kMinTextureRes, kMaxTextureRes, textureGroup);
  textureRow->addWidget(TextureResX);
  textureRow->addWidget(label("Y", textureGroup));
  TextureResY = intEdit("TextureResY", kMinTextureRes, kMaxTextureRes, textureGroup);
  textureRow->addWidget(TextureResY);
  grid->addWidget(textureGroup, row++, 0, 1, 2);
  grid->addWidget(label("Texture file type:", side), row, 0);
  TextureFileType = new QComboBox(side);
  TextureFileType->setObjectName("TextureFileType");
  TextureFileType->addItems({QStringLiteral("Windows Bitmap( bmp )"), QStringLiteral("JPEG ( jpg )")});
  grid->addWidget(TextureFileType, row++, 1);
  grid->addWidget(label("Mesh Type:", side), row, 0);
  MeshTypeCombo = new QComboBox(side);
  MeshTypeCombo->setObjectName("MeshTypeCombo");
  // The grid was sampled with the z orientation of its mesh type, and the reduction was made on
  // it: only the types of that orientation are offered, so no tile is written mirrored and
  // inside out.
  if (exporter.PreviewDiagonal()) {
    MeshTypeCombo->addItem(QStringLiteral("DirectX Mesh"), int(emtXFile));
    MeshTypeCombo->addItem(QStringLiteral("MDL5 Mesh"), int(emtMdl));
  } else {
    MeshTypeCombo->addItem(QStringLiteral("BlitzBasic Mesh"), int(emtB3d));
    MeshTypeCombo->addItem(QStringLiteral("3DS Mesh"), int(emt3ds));
  }
  grid->addWidget(MeshTypeCombo, row++, 1);
  grid->setRowStretch(row, 1);

  // The folder has a row of its own across the window: a long folder widens the window, never
  // takes the room of the preview or the side column.
  auto* folderRow = new QHBoxLayout;
  outer->addLayout(folderRow);
  folderRow->addWidget(label("Output Folder:", this));
  Directory = new QLineEdit(this);
  Directory->setObjectName("Directory");
  ChangeDir = new QPushButton(QStringLiteral("..."), this);
  ChangeDir->setObjectName("ChangeDir");
  ChangeDir->setFixedWidth(28);
  folderRow->addWidget(Directory, 1);
  folderRow->addWidget(ChangeDir);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(33);
  outer->addWidget(Panel1);
  ExportButton = new QPushButton(QStringLiteral("Export"), Panel1);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setFixedSize(75, 25);
  OkButton = new QPushButton(QStringLiteral("Close"), Panel1);
  OkButton->setObjectName("OkButton");
  OkButton->setFixedSize(75, 25);
  // The window has no default button: Return in a field neither opens the folder dialog nor exports.
  for (QPushButton* b : {ChangeDir, ExportButton, OkButton}) b->setAutoDefault(false);
  Panel1->installEventFilter(this);

  // The 3D view, with the mouse camera.
  auto* panelLayout = new QVBoxLayout(Panel2);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FComponent = new TWorldCanvasComponent(Panel2);
  panelLayout->addWidget(FComponent);
  FComponent->OnMouseDown = [this](QMouseEvent& e) { CanvasMouseDown(e); };
  FComponent->OnMouseUp = [this](QMouseEvent& e) { CanvasMouseUp(e); };
  FComponent->OnMouseMove = [this](QMouseEvent& e) { CanvasMouseMove(e); };
  FComponent->OnWheel = [this](QWheelEvent& e) {
    FormMouseWheel(e.modifiers(), e.angleDelta().y());
    e.accept();
  };

  // A world of its own, with the preview terrain in place of the placeholder.
  FWorld = std::make_unique<TWorld>();
  FWorld->SetBasePath((ProgramFolder() + "/").c_str());
  FWorld->Reset();
  const TExportRect& rect = exporter.GetExportRect();
  if (TCamera* camera = FWorld->GetCamera()) camera->SetFarPlane(2 * (rect.MaxX - rect.MinX));
  auto terrain = std::make_unique<TKorLodTerrain>(FWorld.get());
  FTerrain = terrain.get();
  FTerrain->CreateMesh(exporter);
  {
    const QSignalBlocker block(TrackBar1);
    FSyncing = true;
    NumberVerts->SetIntValue(ClampCount(FTotal / 10));
    FSyncing = false;
  }
  FWorld->SetTerrain(std::move(terrain));
  FTerrain->SetVertexCount(NumberVerts->GetIntValue());
  {
    const QSignalBlocker block(TrackBar1);
    NumberVertsChange();
  }

  // Large grids show one tile at a time: drawing every triangle of them stalls the view.
  const bool forced = FTotal > kSingleTileForcedAbove;
  AllTiles->setChecked(!forced);
  SingleTile->setChecked(forced);
  AllTiles->setEnabled(!forced);
  SingleTile->setEnabled(!forced);
  TileX->setEnabled(forced);
  TileY->setEnabled(forced);
  if (forced) {
    FTerrain->SetSingleTileMode(true);
    FTerrain->SetSelectedTile(0, 0);
  } else {
    FTerrain->SetSingleTileMode(false);
  }
  TileX->SetIntValue(0);
  TileY->SetIntValue(0);
  FTerrain->SetDrawMode(TKorLodTerrain::DrawTextured);
  // The texture is kept here, so the picture shown cannot change or go while the window is up;
  // without one the tiles are white, as the export writes them.
  FTexture = std::make_unique<TBitmap32>();
  if (texture && !texture->IsEmpty()) {
    FTexture->Assign(*texture);
  } else {
    FTexture->SetSize(1, 1);
    FTexture->Fill(0xFFFFFFFFu);
  }
  FTerrain->SetTextureBitmap(FTexture.get());

  // The renderer lives with the widget's context: made when it exists, deleted before it goes.
  FComponent->OnContextReady = [this] {
    FRenderer = std::make_unique<TWorldRenderer>(FComponent);
    FRenderer->FogOn = false;
    FRenderer->MarkerShown = false;
    FComponent->GetCanvas().SetRenderer(FRenderer.get());
  };
  FComponent->OnContextLost = [this] {
    FComponent->GetCanvas().SetRenderer(nullptr);
    FRenderer.reset();
  };
  FComponent->GetCanvas().SetWorld(FWorld.get());
  SouthClick();

  bool wire = false;
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.ReadBool("Wireframe", wire);
    RegistryFormSaver.ReadBool("FreeLookCamera", FFreeLook);
    RegistryFormSaver.CloseRegistry();
  }
  Wireframe->setChecked(wire);
  CameraFreeLook->setChecked(FFreeLook);
  CameraFixedRotate->setChecked(!FFreeLook);

  Name->setText(Q(start.Name));
  Directory->setText(Q(start.Folder));
  OutputNormals->setChecked(exporter.GetOutputNormals());
  TextureResX->SetIntValue(std::clamp(start.TextureX, kMinTextureRes, kMaxTextureRes));
  TextureResY->SetIntValue(std::clamp(start.TextureY, kMinTextureRes, kMaxTextureRes));
  TextureFileType->setCurrentIndex(std::clamp(int(exporter.GetTextureType()), 0, 1));
  const int meshIndex = MeshTypeCombo->findData(int(exporter.GetMeshType()));
  MeshTypeCombo->setCurrentIndex(meshIndex < 0 ? 0 : meshIndex);
  WireframeClick();
  UpdateButtons();

  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  NumberVerts->OnChange = [this](QObject*) { NumberVertsChange(); };
  connect(Wireframe, &QCheckBox::toggled, this, [this] { WireframeClick(); });
  connect(AllTiles, &QRadioButton::clicked, this, [this] { AllTilesClick(); });
  connect(SingleTile, &QRadioButton::clicked, this, [this] { SingleTileClick(); });
  TileX->OnChange = [this](QObject*) { TileXChange(); };
  TileY->OnChange = [this](QObject*) { TileXChange(); };
  connect(Above, &QToolButton::clicked, this, [this] { AboveClick(); });
  connect(North, &QToolButton::clicked, this, [this] { NorthClick(); });
  connect(East, &QToolButton::clicked, this, [this] { EastClick(); });
  connect(South, &QToolButton::clicked, this, [this] { SouthClick(); });
  connect(West, &QToolButton::clicked, this, [this] { WestClick(); });
  connect(CameraFreeLook, &QToolButton::toggled, this, [this] { CameraFreeLookClick(); });
  connect(ChangeDir, &QPushButton::clicked, this, [this] { ChangeDirClick(); });
  connect(Name, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(Directory, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { ExportButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  resize(900, 600);
  FitFieldToScreen(Directory);
}

TMeshOptimiseForm::~TMeshOptimiseForm() {
  // The component's context goes with it, taking the renderer along; then the world with its
  // terrain, mesh and texture.
  delete FComponent;
  FComponent = nullptr;
  FRenderer.reset();
  FTerrain = nullptr;
  FWorld.reset();
}

int TMeshOptimiseForm::ShowModal() { return int(ExecModal(*this)); }

int32_t TMeshOptimiseForm::ClampCount(int32_t n) const { return std::clamp(n, FMinimum, FTotal); }

void TMeshOptimiseForm::Redraw() {
  if (FComponent) FComponent->update();
}

void TMeshOptimiseForm::TrackBar1Change() {
  if (FSyncing) return;
  const double span = double(FTotal) - double(FMinimum);
  const int32_t n = ClampCount(int32_t(std::floor(TrackBar1->value() * 0.01 * span + FMinimum)));
  FTerrain->SetVertexCount(n);
  Redraw();
  FSyncing = true;
  NumberVerts->SetIntValue(n);
  FSyncing = false;
}

void TMeshOptimiseForm::NumberVertsChange() {
  if (FSyncing) return;
  const int32_t n = ClampCount(NumberVerts->GetIntValue());
  // The slider shows where the count lies between the lowest and the full count, the same
  // mapping it sets the count by; so moving it from where it shows never jumps.
  const int position = FTotal > FMinimum ? int(int64_t(n - FMinimum) * 100 / (int64_t(FTotal) - FMinimum)) : 100;
  FSyncing = true;
  TrackBar1->setValue(position);
  FSyncing = false;
  FTerrain->SetVertexCount(n);
  Redraw();
}

void TMeshOptimiseForm::WireframeClick() {
  FTerrain->SetDrawMode(Wireframe->isChecked() ? TKorLodTerrain::DrawWireframe : TKorLodTerrain::DrawTextured);
  Redraw();
}

void TMeshOptimiseForm::AllTilesClick() {
  TileX->setEnabled(false);
  TileY->setEnabled(false);
  FTerrain->SetSingleTileMode(false);
  Redraw();
}

void TMeshOptimiseForm::SingleTileClick() {
  TileX->setEnabled(true);
  TileY->setEnabled(true);
  FTerrain->SetSingleTileMode(true);
  TileXChange();
}

void TMeshOptimiseForm::TileXChange() {
  const int x = std::clamp(TileX->GetIntValue(), 0, std::max(FExporter.GetTilesX() - 1, 0));
  const int y = std::clamp(TileY->GetIntValue(), 0, std::max(FExporter.GetTilesY() - 1, 0));
  FTerrain->SetSelectedTile(x, y);
  Redraw();
}

void TMeshOptimiseForm::CameraFreeLookClick() { FFreeLook = CameraFreeLook->isChecked(); }

void TMeshOptimiseForm::ViewFrom(const TVector3d& position) {
  TCamera* camera = FWorld->GetCamera();
  if (!camera) return;
  const TExportRect& r = FExporter.GetExportRect();
  const TVector3d centre((r.MinX + r.MaxX) / 2, 0, (r.MinZ + r.MaxZ) / 2);
  TVector3d d = position - centre;
  const float length = d.Length();
  if (length > 0) d = d * (1.0f / length);
  TVector3d rotation(0, 0, 0);
  if (d.x != 0 || d.z != 0)
    rotation = TVector3d(std::atan2(-d.x, d.z), std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), 0);
  camera->SetPosition(position);
  camera->SetRotation(rotation);
  Redraw();
}

void TMeshOptimiseForm::AboveClick() {
  const TExportRect& r = FExporter.GetExportRect();
  const float w = r.MaxX - r.MinX;
  if (TCamera* camera = FWorld->GetCamera()) {
    camera->SetPosition(TVector3d((r.MinX + r.MaxX) / 2, 1.5f * w, (r.MinZ + r.MaxZ) / 2));
    camera->SetRotation(TVector3d(0, 3.14159265f / 2, 0));
  }
  Redraw();
}

void TMeshOptimiseForm::NorthClick() {
  const TExportRect& r = FExporter.GetExportRect();
  const float w = r.MaxX - r.MinX;
  ViewFrom(TVector3d((r.MinX + r.MaxX) / 2, w / 2, r.MinZ - w / 2));
}

void TMeshOptimiseForm::SouthClick() {
  const TExportRect& r = FExporter.GetExportRect();
  const float w = r.MaxX - r.MinX;
  ViewFrom(TVector3d((r.MinX + r.MaxX) / 2, w / 2, r.MaxZ + w / 2));
}

void TMeshOptimiseForm::EastClick() {
  const TExportRect& r = FExporter.GetExportRect();
  const float w = r.MaxX - r.MinX;
  ViewFrom(TVector3d(r.MaxX + w / 2, w / 2, (r.MinZ + r.MaxZ) / 2));
}

void TMeshOptimiseForm::WestClick() {
  const TExportRect& r = FExporter.GetExportRect();
  const float w = r.MaxX - r.MinX;
  ViewFrom(TVector3d(r.MinX - w / 2, w / 2, (r.MinZ + r.MaxZ) / 2));
}

void TMeshOptimiseForm::MoveCamera(const TVector3d& offset) {
  TCamera& camera = *FWorld->GetCamera();
  camera.SetPosition(camera.GetPosition() + CameraOrientate(camera, offset));
}

void TMeshOptimiseForm::CanvasMouseDown(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return;
  FDragging = true;
  FLastX = event.position().toPoint().x();
  FLastY = event.position().toPoint().y();
}

void TMeshOptimiseForm::CanvasMouseUp(QMouseEvent& event) {
  if (event.button() == Qt::LeftButton) FDragging = false;
}

void TMeshOptimiseForm::CanvasMouseMove(QMouseEvent& event) {
  const int x = event.position().toPoint().x(), y = event.position().toPoint().y();
  if (FDragging && FWorld->GetCamera()) {
    TCamera& camera = *FWorld->GetCamera();
    const float dx = float(FLastX - x), dy = float(FLastY - y);
    const float rotate = Divisor(FMouse.RotateSensitivity);
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ControlModifier) {
      MoveCamera(TVector3d(dx, -dy, 0) * (FMouse.PanSensitivity * 0.1f));
    } else if (m & Qt::ShiftModifier) {
      MoveCamera(TVector3d(0, 0, -dy * FMouse.ZoomSensitivity * 0.1f));
    } else if (FFreeLook) {
      float t = dy / rotate;
      if (FMouse.MouseInvert) t = -t;
      // Turning about itself: the camera keeps its very position, not one rounding away.
      const TVector3d at = camera.GetPosition();
      camera.RotateAbout(at, dx / rotate, camera.ClampPitchDelta(t));
      camera.SetPosition(at);
    } else {
      const TExportRect& r = FExporter.GetExportRect();
      const TVector3d centre((r.MinX + r.MaxX) / 2, 0, (r.MinZ + r.MaxZ) / 2);
      camera.RotateAbout(centre, dx / rotate, camera.ClampPitchDelta(dy / rotate));
    }
    Redraw();
  }
  FLastX = x;
  FLastY = y;
}

void TMeshOptimiseForm::FormMouseWheel(Qt::KeyboardModifiers modifiers, int delta) {
  if (!FWorld->GetCamera()) return;
  const float d = float(FMouse.MouseWheelInvert ? -delta : delta);
  TVector3d offset(0, 0, d * -0.4f);
  if (modifiers & Qt::ControlModifier) offset = offset * 0.1f;
  MoveCamera(offset);
  Redraw();
}

void TMeshOptimiseForm::wheelEvent(QWheelEvent* event) {
  FormMouseWheel(event->modifiers(), event->angleDelta().y());
  event->accept();
}

bool TMeshOptimiseForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) Panel1Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TMeshOptimiseForm::Panel1Resize() {
  CentreButtonPairAt(Panel1, ExportButton, OkButton, CentredTop(Panel1, ExportButton));
}

void TMeshOptimiseForm::UpdateButtons() {
  // A folder that is not there is named when Export is pressed, not only greyed out.
  ExportButton->setEnabled(!Name->text().isEmpty());
}

void TMeshOptimiseForm::ChangeDirClick() {
  BrowseFolderDlg1->FolderName = S(Directory->text());
  if (BrowseFolderDlg1->Execute()) {
    Directory->setText(Q(BrowseFolderDlg1->FolderName));
    FitFieldToScreen(Directory);
  }
}


void TMeshOptimiseForm::ExportButtonClick() {
  UpdateButtons();
  if (!ExportButton->isEnabled()) return;
  for (TNumberEdit* edit : {static_cast<TNumberEdit*>(NumberVerts), static_cast<TNumberEdit*>(TextureResX),
                            static_cast<TNumberEdit*>(TextureResY)})
    edit->ForceUpdate();
  TExportChoice c;
  c.VertexCount = ClampCount(NumberVerts->GetIntValue());
  c.Name = S(Name->text());
  c.Folder = S(Directory->text());
  c.Normals = OutputNormals->isChecked();
  c.TextureX = std::clamp(TextureResX->GetIntValue(), kMinTextureRes, kMaxTextureRes);
  c.TextureY = std::clamp(TextureResY->GetIntValue(), kMinTextureRes, kMaxTextureRes);
  c.TextureType = uint8_t(std::clamp(TextureFileType->currentIndex(), 0, 1));
  c.MeshType = uint8_t(MeshTypeCombo->currentData().toInt());
  const std::optional<std::string> name = MeshExportNameOrSay(c.Name, c.Folder, FExporter.GetTilesX(),
                                                              FExporter.GetTilesY(), c.MeshType, c.TextureType);
  if (!name) return;
  bool written = false;
  try {
    FExporter.SetTextureSize(c.TextureX, c.TextureY);
    FExporter.SetName(*name);
    FExporter.SetFolder(c.Folder);
    FExporter.SetMeshType(c.MeshType);
    FExporter.SetOutputNormals(c.Normals);
    FExporter.SetTextureType(c.TextureType);
    TWaitCursor wait;
    written = FExporter.Export(c.VertexCount);
  } catch (const std::exception&) {
    ShowExportFailure("The texture resolution is too large for an export.");
    return;
  }
  if (!written) {
    SayFilesNotWritten(FExporter.FailedFiles(), FExporter.FailedErrors());
    return;
  }
  FExported = true;
  FLastExport = c;
  MessageDlg("Export completed.", TMsgDlgType::Information, mbOK);
  if (!PinButton->isChecked()) {
    SaveSettings();
    done(int(TModalResult::OK));
  }
}

void TMeshOptimiseForm::OkButtonClick() {
  if (!FExported) {
    done(int(TModalResult::Cancel));
    return;
  }
  SaveSettings();
  done(int(TModalResult::OK));
}

void TMeshOptimiseForm::reject() { OkButtonClick(); }

void TMeshOptimiseForm::SaveSettings() {
  if (!RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveBool("Wireframe", Wireframe->isChecked());
  RegistryFormSaver.SaveBool("FreeLookCamera", FFreeLook);
  RegistryFormSaver.CloseRegistry();
}

void ShowExportFailure(const std::string& tooLarge) {
  try {
    throw;
  } catch (const std::length_error&) {
    MessageDlg(tooLarge, TMsgDlgType::Error, mbOK);
  } catch (const std::bad_alloc&) {
    MessageDlg("There is not enough memory for this export.", TMsgDlgType::Error, mbOK);
  } catch (const std::exception& e) {
    MessageDlg(std::string("The export failed: ") + e.what(), TMsgDlgType::Error, mbOK);
  }
}

namespace {

// The prefix of the export's files and the files, through the checks every writer shares.
std::optional<std::string> MeshFilesOrSay(const std::string& typed, const std::string& folder, int32_t tilesX,
                                          int32_t tilesY, uint8_t meshType, uint8_t textureType,
                                          std::vector<std::string>& files) {
  const std::string extension = TTerrainXFileExporter::MeshExtensionOf(meshType);
  // The name is the prefix of the tiles' files: a dot in it is part of it, unless what follows is
  // another format's extension.
  const std::optional<std::string> name = TypedPrefixOrSay("mesh", folder, typed, extension);
  if (!name) return std::nullopt;
  files = TTerrainXFileExporter::FilesOf(*name, folder, tilesX, tilesY, meshType, textureType);
  if (files.empty() || !FileNamesFitOrSay("mesh", files)) return std::nullopt;
  for (const std::string& file : files)
    if (!IsNoFolderOrSay("mesh", file)) return std::nullopt;
  return name;
}

}  // namespace

std::optional<std::string> MeshExportTargetOrSay(const std::string& typed, const std::string& folder, int32_t tilesX,
                                                 int32_t tilesY, uint8_t meshType, uint8_t textureType) {
  std::vector<std::string> files;
  const std::optional<std::string> name = MeshFilesOrSay(typed, folder, tilesX, tilesY, meshType, textureType, files);
  if (!name) return std::nullopt;
  // A folder that takes no files (read-only, or a file system that makes none) is found by trying.
  if (!WhyNoFileCanBeMade(NativePath(files.front())).empty()) {
    SayNotSaved("mesh", files.front());
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> MeshExportNameOrSay(const std::string& typed, const std::string& folder, int32_t tilesX,
                                               int32_t tilesY, uint8_t meshType, uint8_t textureType) {
  std::vector<std::string> files;
  const std::optional<std::string> name = MeshFilesOrSay(typed, folder, tilesX, tilesY, meshType, textureType, files);
  if (!name || !MayReplaceFilesOrAsk(files)) return std::nullopt;
  return name;
}
