#include "texture/ui/TerrainTextureGeneratorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/HeightMapLayerEditForm.h"

namespace {

constexpr const char* ProductName = "Korvalen3d";

QString G(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return QString::fromLatin1(text);
}

// The whole text as a number in the C notation; false for anything else.
bool ParseFloat(const QString& text, float& value) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty()) return false;
  char* end = nullptr;
  const double v = std::strtod(bytes.constData(), &end);
  if (end != bytes.constData() + bytes.size() || !std::isfinite(v)) return false;
  value = float(v);
  return true;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

TTerrainTextureGeneratorForm::TMaskEditor TTerrainTextureGeneratorForm::MaskEditor;
TTerrainTextureGeneratorForm::TPaintViewer TTerrainTextureGeneratorForm::PaintViewer;

TTerrainTextureGeneratorForm::TTerrainTextureGeneratorForm(QWidget* owner)
    : TTextureBasicForm(QStringLiteral("TerrainTextureGeneratorForm"), owner) {
  setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setMinimumSize(460, 368);
  setMaximumSize(1608, 1200);
  SetHelpKeyword(this, "TextureSettings.htm");
  BuildLayout();
  DeleteMaskButton->hide();
  DeleteMaskButton->setText(QStringLiteral("Delete Mask"));
  TexLayerViewChange();
  HeightMapsTreeViewChange();

  TRegistryFormSaver& saver = RegistryFormSaver;
  if (saver.OpenRegistry()) {
    int splitter = 0;
    if (saver.ReadInteger("Splitter", splitter)) {
      const int total = Splitter->sizes().value(0) + Splitter->sizes().value(1);
      splitter = std::max(splitter, 130);
      Splitter->setSizes({splitter, std::max(total - splitter, 1)});
      UpperPages->resize(UpperPages->width(), splitter);
    }
    bool show = true;
    if (saver.ReadBool("ShowProgress", show)) FShowProgress = show;
    saver.CloseRegistry();
  }
  ShowProgressCheck->setChecked(FShowProgress);
  setWindowTitle(QString::fromLatin1(ProductName) + " Texture Settings");
  AlphaMapButton->setEnabled(true);
  AddChildButton->hide();
  AddChildButton->setEnabled(false);

  // The creation steps.
  std::setlocale(LC_NUMERIC, "C");
  TexSizeCombo->setCurrentIndex(3);
  LayerStopButton->setEnabled(false);
  OverallStopButton->setEnabled(false);
  UpperPages->setCurrentIndex(0);
  LowerPages->setCurrentIndex(0);
  SunImage->Picture().SetSize(SunImage->width(), SunImage->height());
  DrawSunPosition();
  New1Click();
  EmbedCheck->setChecked(true);
  EmbedClick();
  EmbedCheck->setEnabled(false);
  DrawLayerParams(nullptr);
  OkButton->setDefault(true);
  OkButton->setFocus();
}

TTerrainTextureGeneratorForm::~TTerrainTextureGeneratorForm() {
  // The trees' handlers must not run while their nodes go.
  HeightMapsTreeView->disconnect(this);
  TexLayerView->disconnect(this);
}

void TTerrainTextureGeneratorForm::BuildLayout() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* top = new QWidget(this);
  top->setFixedHeight(28);
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(4, 2, 4, 2);
  topRow->addWidget(new QLabel(QStringLiteral("Overall Texture:"), top));
  GenerateButton = Button(top, "GenerateButton", "Generate");
  topRow->addWidget(GenerateButton);
  topRow->addWidget(new QLabel(QStringLiteral("Progress:"), top));
  ProgressBar = new QProgressBar(top);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  topRow->addWidget(ProgressBar, 1);
  outer->addWidget(top);

  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName("Splitter");
  Splitter->setHandleWidth(3);
  Splitter->setChildrenCollapsible(false);
  UpperPages = new QTabWidget(Splitter);
  UpperPages->setObjectName("UpperPages");
  UpperPages->setMinimumHeight(130);
  UpperPages->addTab(BuildHeightMapsPage(), QStringLiteral("Height Maps"));
  UpperPages->addTab(BuildOptionsPage(), QStringLiteral("Options"));
  UpperPages->addTab(BuildLightingPage(), QStringLiteral("Lighting"));
  UpperPages->addTab(BuildOverallPage(), QStringLiteral("Overall Texture"));
  LowerPages = new QTabWidget(Splitter);
  LowerPages->setObjectName("LowerPages");
  LowerPages->addTab(BuildLayersPage(), QStringLiteral("Layers"));
  LowerPages->addTab(BuildLayerOptionsPage(), QStringLiteral("Options"));
  LowerPages->addTab(BuildPreviewPage(), QStringLiteral("Texture Preview"));
  Splitter->addWidget(UpperPages);
  Splitter->addWidget(LowerPages);
  Splitter->setSizes({312, 300});
  outer->addWidget(Splitter, 1);

  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(30);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(4, 2, 4, 2);
  bottomRow->setSpacing(8);
  bottomRow->addStretch(1);
  OkButton = Button(bottom, "OkButton", "Ok");
  CancelButton = Button(bottom, "CancelButton", "Cancel");
  bottomRow->addWidget(OkButton);
  bottomRow->addWidget(CancelButton);
  bottomRow->addStretch(1);
  outer->addWidget(bottom);
  resize(640, 680);

  connect(GenerateButton, &QPushButton::clicked, this, [this] { OverallTextureGenerateClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

QWidget* TTerrainTextureGeneratorForm::BuildHeightMapsPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  HeightMapsTreeView = new QTreeWidget(page);
  HeightMapsTreeView->setObjectName("HeightMapsTreeView");
  HeightMapsTreeView->setHeaderHidden(true);
  HeightMapsTreeView->setRootIsDecorated(false);
  HeightMapsTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  HeightMapsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HeightMapsTreeView->installEventFilter(this);
  row->addWidget(HeightMapsTreeView, 2);
  MaskPreview = new TBitmapImage(page);
  MaskPreview->setObjectName("MaskPreview");
  MaskPreview->setFixedSize(96, 96);
  MaskPreview->SetKeepProportions(true);
  row->addWidget(MaskPreview, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  CreateMaskButton = Button(page, "CreateMaskButton", "Create Mask");
  EditMaskButton = Button(page, "EditMaskButton", "Edit Mask");
  OptionsButton = Button(page, "OptionsButton", "Options...");
  ViewPaintButton = Button(page, "ViewPaintButton", "View Paint...");
  DeleteMaskButton = Button(page, "DeleteMaskButton", "Delete Mask");
  ExportButton = Button(page, "ExportButton", "Export");
  ImportButton = Button(page, "ImportButton", "Import");
  for (QWidget* w : {CreateMaskButton, EditMaskButton, OptionsButton, ViewPaintButton, DeleteMaskButton})
    column->addWidget(w);
  column->addStretch(1);
  column->addWidget(ImportButton);
  column->addWidget(ExportButton);
  row->addLayout(column);

  connect(HeightMapsTreeView, &QTreeWidget::itemSelectionChanged, this, [this] { HeightMapsTreeViewChange(); });
  connect(HeightMapsTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { HeightMapsTreeViewDblClick(); });
  connect(CreateMaskButton, &QPushButton::clicked, this, [this] { CreateMaskClick(); });
  connect(EditMaskButton, &QPushButton::clicked, this, [this] { EditMaskClick(); });
  connect(ViewPaintButton, &QPushButton::clicked, this, [this] { ViewPaintClick(); });
  connect(OptionsButton, &QPushButton::clicked, this, [this] { ChangeHeightMapClick(); });
  connect(DeleteMaskButton, &QPushButton::clicked, this, [this] { DeleteHeightMapClick(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { Save2Click(); });
  connect(ImportButton, &QPushButton::clicked, this, [this] { LoadClick(); });
  return page;
}

QWidget* TTerrainTextureGeneratorForm::BuildOptionsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Texture path:"), page), 0, 0);
  TexturePathEdit = Edit(page, "TexturePathEdit");
  TexturePathEdit->setEnabled(false);
  grid->addWidget(TexturePathEdit, 0, 1);
  BrowseButton = Button(page, "BrowseButton", "...");
  BrowseButton->setEnabled(false);
  grid->addWidget(BrowseButton, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Output texture size:"), page), 1, 0);
  TexSizeCombo = new QComboBox(page);
  TexSizeCombo->setObjectName("TexSizeCombo");
  TexSizeCombo->addItems({"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048", "4096x4096"});
  grid->addWidget(TexSizeCombo, 1, 1);
  EmbedCheck = new QCheckBox(QStringLiteral("Embed bitmaps in saved files"), page);
  EmbedCheck->setObjectName("EmbedCheck");
  grid->addWidget(EmbedCheck, 2, 0, 1, 3);
  ShowProgressCheck = new QCheckBox(QStringLiteral("Show Progress"), page);
  ShowProgressCheck->setObjectName("ShowProgressCheck");
  grid->addWidget(ShowProgressCheck, 3, 0, 1, 3);
  grid->setRowStretch(4, 1);
  connect(TexturePathEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { FTexturePath = TSimpleString(text.toUtf8().constData()); });
  connect(TexSizeCombo, &QComboBox::currentIndexChanged, this, [this] { TexSizeComboChange(); });
  connect(EmbedCheck, &QCheckBox::toggled, this, [this] { EmbedClick(); });
  connect(ShowProgressCheck, &QCheckBox::toggled, this, [this](bool on) { FShowProgress = on; });
  return page;
}

QWidget* TTerrainTextureGeneratorForm::BuildOverallPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  OverallImage = new TBitmapImage(page);
  OverallImage->setObjectName("OverallImage");
  row->addWidget(OverallImage, 1);
  auto* column = new QVBoxLayout;
  OverallStopButton = Button(page, "OverallStopButton", "Stop");
  SaveTextureButton = Button(page, "SaveTextureButton", "Save");
  View3DButton = Button(page, "View3DButton", "3D View...");
  AlphaMapButton = Button(page, "AlphaMapButton", "Alpha Map...");
  for (QWidget* w : {OverallStopButton, SaveTextureButton, View3DButton, AlphaMapButton}) column->addWidget(w);
  column->addStretch(1);
  row->addLayout(column);
  connect(OverallStopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
  connect(SaveTextureButton, &QPushButton::clicked, this, [this] { SaveTextureBtnClick(); });
  connect(View3DButton, &QPushButton::clicked, this, [this] { Button3DViewClick(); });
  connect(AlphaMapButton, &QPushButton::clicked, this, [this] { AlphaMapButtonClick(); });
  return page;
}

QWidget* TTerrainTextureGeneratorForm::BuildLayerOptionsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  auto addEdit = [&](int row, const char* label, const char* name, const char* unit) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), page), row, 0);
    QLineEdit* e = Edit(page, name);
    grid->addWidget(e, row, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(unit), page), row, 2);
    return e;
  };
  HeightScaleEdit = addEdit(0, "Height scale:", "HeightScaleEdit", "heightmap unit -> meters");
  TileSizeEdit = addEdit(1, "Tile size:", "TileSizeEdit", "metres");
  WaterHeightEdit = addEdit(2, "Water height:", "WaterHeightEdit", "metres");
  grid->addWidget(new QLabel(QStringLiteral("Details:"), page), 3, 0);
  DetailsMemo = new QPlainTextEdit(page);
  DetailsMemo->setObjectName("DetailsMemo");
  DetailsMemo->setReadOnly(true);
  grid->addWidget(DetailsMemo, 4, 0, 1, 3);
  auto* group = new QGroupBox(QStringLiteral("Height Normalisation"), page);
  auto* g = new QGridLayout(group);
  UseHighestRadio = new QRadioButton(QStringLiteral("Use highest value"), group);
  UseHighestRadio->setObjectName("UseHighestRadio");
  UseExplicitRadio = new QRadioButton(QStringLiteral("Use explicit value"), group);
  UseExplicitRadio->setObjectName("UseExplicitRadio");
  g->addWidget(UseHighestRadio, 0, 0, 1, 3);
  g->addWidget(UseExplicitRadio, 1, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Height:"), group), 2, 0);
  NormaliseEdit = Edit(group, "NormaliseEdit");
  g->addWidget(NormaliseEdit, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("metres"), group), 2, 2);
  grid->addWidget(group, 5, 0, 1, 3);
  connect(HeightScaleEdit, &QLineEdit::textChanged, this, [this] { HeightScaleChange(); });
  connect(TileSizeEdit, &QLineEdit::textChanged, this, [this] { TileSizeChange(); });
  connect(WaterHeightEdit, &QLineEdit::textChanged, this, [this] { WaterHeightChange(); });
  connect(UseHighestRadio, &QRadioButton::toggled, this, [this] { NormaliseToBiggestValClick(); });
  connect(UseExplicitRadio, &QRadioButton::toggled, this, [this] { NormaliseToBiggestValClick(); });
  connect(NormaliseEdit, &QLineEdit::textChanged, this, [this] { NormaliseValChange(); });
  return page;
}

QWidget* TTerrainTextureGeneratorForm::BuildPreviewPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  LayerImage = new TBitmapImage(page);
  LayerImage->setObjectName("LayerImage");
  row->addWidget(LayerImage, 1);
  auto* column = new QVBoxLayout;
  LayerGenerateButton = Button(page, "LayerGenerateButton", "Generate");
  LayerStopButton = Button(page, "LayerStopButton", "Stop");
  LayerSaveButton = Button(page, "LayerSaveButton", "Save");
  for (QWidget* w : {LayerGenerateButton, LayerStopButton, LayerSaveButton}) column->addWidget(w);
  column->addStretch(1);
  row->addLayout(column);
  connect(LayerGenerateButton, &QPushButton::clicked, this, [this] { GenerateOutputButtonClick(); });
  connect(LayerStopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
  connect(LayerSaveButton, &QPushButton::clicked, this, [this] { LayerTextureSaveClick(); });
  return page;
}

// --- The hand-over --------------------------------------------------------------------------------

bool TTerrainTextureGeneratorForm::LoadEditorSettings(THeightMapEditorSettings* settings, TProgress* progress) {
  FSettings = settings;
  FCurrent = nullptr;
  FOrigins.clear();
  FProjectOrder.clear();
  FEditedMasks.clear();
  // The layers' copies are nearly all the work; the overall picture takes the rest.
  TProgressPart layers(progress, 0, 0.9);
  if (!FLayers.Assign(settings->Layers, &layers)) {
    // Nothing of the abandoned copies stays in reach of the window.
    FRecordLayer = nullptr;
    RebuildHeightMapTree();
    return false;
  }
  for (int32_t i = 0; i < settings->Layers.Count(); ++i) {
    FProjectOrder.push_back(settings->Layers.GetLayer(i));
    if (i < FLayers.Count()) FOrigins.push_back({FLayers.GetLayer(i), settings->Layers.GetLayer(i)});
  }
  if (FLayers.Count() == 0) {
    FCurrent = FLayers.Add(new THeightMapLayer);
  } else {
    for (int32_t i = 0; i < FLayers.Count(); ++i) FLayers.GetLayer(i)->TextureUpToDate = false;
  }
  // The record's scales and water height are those of the layer the editor has current (they may
  // be newer than that layer's own copy); every other layer keeps its own.
  const int32_t edited = settings->EditedLayerIndex;
  THeightMapLayer* recordLayer = FLayers.GetLayer(edited >= 0 && edited < FLayers.Count() ? edited : 0);
  recordLayer->SetHeightScale(settings->HeightScale);
  recordLayer->SetTileSize(settings->TileSize);
  recordLayer->SetWaterHeight(settings->WaterHeight);
  FRecordLayer = recordLayer;
  FCurrent = nullptr;
  // Light maps of an earlier use belong to other layers or lighting.
  FLightMap.reset();
  FShadowMap.reset();
  FPreviewShowsTexture = false;
  RebuildHeightMapTree();
  FillLightingPage();
  TexturePathEdit->setText(QString::fromUtf8(settings->RepositoryName.c_str()));
  TexturePathEdit->setEnabled(false);
  BrowseButton->setEnabled(false);
  {
    // Choosing the project's size is no change of the output: the layers are out of date anyway.
    QSignalBlocker block(TexSizeCombo);
    TexSizeCombo->setCurrentIndex(std::clamp<int>(settings->TextureSizeIndex, 0, 7));
  }
  // Converted when the Overall Texture page first shows it or a command reads it: on a 4096
  // texture the conversion was a third of Ctrl+E's wait, for a page most openings never turn to.
  FOverallShowsTexture = settings->TextureExists(settings->Texture);
  if (const TBitmap32* texture = settings->Texture; texture && !texture->IsEmpty()) {
    OverallImage->SetPictureSource([texture](TDibBitmap& overall) {
      overall.SetPixelFormat(TPixelFormat::pf24Bit);
      texture->AssignToBitmap(overall);
      overall.SetPixelFormat(TPixelFormat::pf24Bit);
    });
  } else {
    OverallImage->DropPictureSource();
    OverallImage->Picture().SetSize(0, 0);
  }
  OverallImage->update();
  SetBusy(false);
  UpdateLightingControls();
  return !progress || progress->Step(1, 1);
}

int TTerrainTextureGeneratorForm::ShowModal() {
  FTextureGenerated = false;
  ExportButton->setEnabled(!FBusy);
  const int result = int(ExecModal(*this));
  // The project's texture is the overall picture's source only while the window is open.
  OverallImage->DropPictureSource();
  return result;
}

bool TTerrainTextureGeneratorForm::StoreEditorSettings(TBitmap32& texture) {
  const bool generated = FTextureGenerated && !OverallImage->Picture().IsEmpty();
  if (generated) texture.AssignFromBitmap(OverallImage->Picture());
  if (FSettings && FLayers.Count() > 0) {
    FSettings->TextureSizeIndex = uint8_t(std::max(TexSizeCombo->currentIndex(), 0));
    // The record keeps the scales of the layer they came from (the base layer if that one went).
    const THeightMapLayer* layer = FLayers.GetLayer(0);
    for (int32_t i = 0; i < FLayers.Count(); ++i)
      if (FLayers.GetLayer(i) == FRecordLayer) layer = FRecordLayer;
    FSettings->TileSize = layer->TileSize;
    FSettings->HeightScale = layer->HeightScale;
    FSettings->WaterHeight = layer->WaterHeight;
  }
  return generated;
}

THeightMapLayer* TTerrainTextureGeneratorForm::OriginOf(const THeightMapLayer* layer) const {
  for (const TOrigin& o : FOrigins)
    if (o.Copy == layer) return o.Project;
  return nullptr;
}

std::vector<THeightMapLayer*> TTerrainTextureGeneratorForm::RemovedOrigins() const {
  std::vector<THeightMapLayer*> removed;
  for (THeightMapLayer* project : FProjectOrder)
    if (std::none_of(FOrigins.begin(), FOrigins.end(), [&](const TOrigin& o) { return o.Project == project; }))
      removed.push_back(project);
  return removed;
}

bool TTerrainTextureGeneratorForm::MaskChanged(const THeightMapLayer* layer) const {
  return std::find(FEditedMasks.begin(), FEditedMasks.end(), layer) != FEditedMasks.end();
}

void TTerrainTextureGeneratorForm::OkButtonClick() {
  setResult(int(TModalResult::OK));
  bool close = true;
  if (!FTextureGenerated) {
    const TModalResult answer =
        MessageDlg("You have not generated a texture. Would you like to generate one now?", TMsgDlgType::Confirmation,
                   mbYes | mbNo | mbCancel);
    if (answer == TModalResult::Cancel) close = false;
    if (answer == TModalResult::Yes) OverallTextureGenerateClick();
  }
  if (!close) {
    setResult(int(TModalResult::None));
    return;
  }
  FLayers.FitPaintBitmaps();
  WriteFormSettings();
  done(int(TModalResult::OK));
}

void TTerrainTextureGeneratorForm::reject() {
  // Closing the window during a build stops the build; the window stays until it has returned.
  if (FBusy) {
    FStop = true;
    return;
  }
  WriteFormSettings();
  TTextureBasicForm::reject();
}

void TTerrainTextureGeneratorForm::closeEvent(QCloseEvent* event) {
  if (FBusy) {
    FStop = true;
    event->ignore();
    return;
  }
  TTextureBasicForm::closeEvent(event);
}

void TTerrainTextureGeneratorForm::WriteFormSettings() {
  TRegistryFormSaver& saver = RegistryFormSaver;
  if (!saver.OpenRegistry()) return;
  saver.SaveInteger("Splitter", Splitter->sizes().value(0));
  saver.SaveBool("ShowProgress", FShowProgress);
  saver.CloseRegistry();
}

bool TTerrainTextureGeneratorForm::eventFilter(QObject* watched, QEvent* event) {
  // Filters are installed while the window is being built, before every control exists.
  if (!HeightMapsTreeView || !TexLayerView) return TTextureBasicForm::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    if (watched == HeightMapsTreeView) {
      if (DeleteMaskButton->isEnabled()) DeleteHeightMapClick();
      return true;
    }
    if (watched == TexLayerView) {
      if (DeleteLayerButton->isEnabled()) DeleteLayerButtonClick();
      return true;
    }
  }
  if (watched == TexLayerView->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* node = TexLayerView->itemAt(mouse->position().toPoint());
    if (node) {
      // The state picture is the node's icon, at the start of its row.
      const QRect row = TexLayerView->visualItemRect(node);
      const int iconRight = row.left() + TexLayerView->iconSize().width() + 4;
      if (mouse->position().x() >= row.left() && mouse->position().x() < iconRight) {
        ToggleTextureLayer(node);
        return true;
      }
    }
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

// --- Heightmap layers --------------------------------------------------------------------------------

void TTerrainTextureGeneratorForm::New1Click() {
  FLayers.Clear();
  FOrigins.clear();
  FTextureGenerated = false;
  FCurrent = FLayers.Add(new THeightMapLayer);
  MaskPreview->hide();
  RebuildHeightMapTree();
  TexLayerView->clear();
}

void TTerrainTextureGeneratorForm::RebuildHeightMapTree() {
  FRebuilding = true;
  HeightMapsTreeView->clear();
  QTreeWidgetItem* first = nullptr;
  for (int32_t i = 0; i < FLayers.Count(); ++i) {
    auto* node = new QTreeWidgetItem(HeightMapsTreeView, {QString::fromUtf8(FLayers.GetLayer(i)->Name.c_str())});
    node->setData(0, Qt::UserRole, QVariant::fromValue<void*>(FLayers.GetLayer(i)));
    if (!first) first = node;
  }
  if (first) HeightMapsTreeView->setCurrentItem(first);
  FCurrent = first ? static_cast<THeightMapLayer*>(first->data(0, Qt::UserRole).value<void*>()) : nullptr;
  FillHeightDetails();
  FRebuilding = false;
  if (first) HeightMapsTreeView->setCurrentItem(first);
  HeightMapsTreeViewChange();
  UpdateMaskButtons();
}

THeightMapLayer* TTerrainTextureGeneratorForm::SelectedHeightMapLayer() const {
  const QList<QTreeWidgetItem*> selected = HeightMapsTreeView->selectedItems();
  return selected.isEmpty() ? nullptr : static_cast<THeightMapLayer*>(selected.front()->data(0, Qt::UserRole).value<void*>());
}

void TTerrainTextureGeneratorForm::HeightMapsTreeViewChange() {
  THeightMapLayer* selected = SelectedHeightMapLayer();
  if (!FRebuilding) {
    FCurrent = selected;
    const TDibBitmap* picture = FCurrent && FCurrent->Mask ? FCurrent->GetMaskPreview() : nullptr;
    if (picture) {
      MaskPreview->Picture() = *picture;
      MaskPreview->show();
      MaskPreview->update();
    } else {
      MaskPreview->hide();
    }
    ShowCurrentLayer();
  }
  UpdateMaskButtons();
  const int index = selected ? FLayers.IndexOf(selected) : -1;
  EditMaskButton->setEnabled(index > 0 && MaskEditor && !FBusy);
  DeleteMaskButton->setEnabled(index > 0 && !FBusy);
  OptionsButton->setEnabled(index > 0 && !FBusy);
  ViewPaintButton->setEnabled(selected && selected->GetPaintBitmap() && PaintViewer && !FBusy);
}

void TTerrainTextureGeneratorForm::ViewPaintClick() {
  THeightMapLayer* layer = SelectedHeightMapLayer();
  if (!layer || !layer->GetPaintBitmap() || !PaintViewer) return;
  // A cleared painting leaves nothing to view.
  if (PaintViewer(this, *layer)) ViewPaintButton->setEnabled(false);
}

void TTerrainTextureGeneratorForm::ShowCurrentLayer() {
  RebuildTextureLayerTree(nullptr);
  TDibBitmap& image = LayerImage->Picture();
  FPreviewShowsTexture = FCurrent && FCurrent->Texture && !FCurrent->Texture->IsEmpty();
  if (FPreviewShowsTexture) {
    FCurrent->Texture->AssignToBitmap(image);
    image.SetPixelFormat(TPixelFormat::pf24Bit);
  } else {
    // A blank picture: nothing of the layer shown before.
    image.SetPixelFormat(TPixelFormat::pf24Bit);
    image.SetSizeBlank(4, 4);
  }
  LayerImage->update();
}

void TTerrainTextureGeneratorForm::UpdateMaskButtons() {
  LowerPages->setEnabled(FCurrent != nullptr);
  const bool baseMask = FLayers.Count() > 0 && FLayers.GetLayer(0)->Mask;
  CreateMaskButton->setEnabled(FLayers.Count() > 0 && baseMask && MaskEditor && !FBusy);
  THeightMapLayer* selected = SelectedHeightMapLayer();
  EditMaskButton->setEnabled(FLayers.Count() > 0 && selected && FLayers.IndexOf(selected) > 0 && MaskEditor && !FBusy);
}

void TTerrainTextureGeneratorForm::HeightMapsTreeViewDblClick() {
  THeightMapLayer* selected = SelectedHeightMapLayer();
  if (selected && FLayers.IndexOf(selected) > 0) EditMaskClick();
}

void TTerrainTextureGeneratorForm::DeleteHeightMapClick() {
  THeightMapLayer* selected = SelectedHeightMapLayer();
  if (!selected || FLayers.IndexOf(selected) <= 0 || FBusy) return;
  if (MessageDlg("Are you sure you want to delete this mask?", TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
    return;
  FOrigins.erase(std::remove_if(FOrigins.begin(), FOrigins.end(), [&](const TOrigin& o) { return o.Copy == selected; }),
                 FOrigins.end());
  FEditedMasks.erase(std::remove(FEditedMasks.begin(), FEditedMasks.end(), selected), FEditedMasks.end());
  if (FRecordLayer == selected) FRecordLayer = nullptr;
  FCurrent = nullptr;
  FRebuilding = true;
  delete HeightMapsTreeView->selectedItems().front();
  FLayers.Remove(selected, true);
  FTextureGenerated = false;  // the build still holds the removed layer's texture
  FRebuilding = false;
  if (HeightMapsTreeView->topLevelItemCount() > 0) {
    HeightMapsTreeView->setCurrentItem(HeightMapsTreeView->topLevelItem(0));
    HeightMapsTreeViewChange();
  } else {
    FCurrent = nullptr;
  }
  UpdateMaskButtons();
}

void TTerrainTextureGeneratorForm::CreateMaskClick() {
  if (FLayers.Count() == 0 || !FLayers.GetLayer(0)->Mask || !MaskEditor || FBusy) return;
  THeightMapLayer* base = FLayers.GetLayer(0);
  TTileHeightMap mask(base->Mask->GetWidth(), base->Mask->GetHeight());
  const float water = base->MetresPerUnit != 0 ? base->WaterHeight / base->MetresPerUnit : base->WaterHeight;
  if (!MaskEditor(this, water, FSettings ? FSettings->PointGroups : nullptr, mask, *base->Mask)) return;
  auto* layer = new THeightMapLayer;
  // Drawn on the base layer's ground: the new layer covers it at its scales, with its water.
  layer->SetHeightScale(base->HeightScale);
  layer->SetTileSize(base->TileSize);
  layer->SetWaterHeight(base->WaterHeight);
  layer->SetMask(mask);
  layer->Name = "Mask";
  FLayers.Add(layer);
  FTextureGenerated = false;  // the build has no texture of the new layer
  FRebuilding = true;
  auto* node = new QTreeWidgetItem(HeightMapsTreeView, {QString::fromUtf8(layer->Name.c_str())});
  node->setData(0, Qt::UserRole, QVariant::fromValue<void*>(layer));
  FRebuilding = false;
  HeightMapsTreeView->setCurrentItem(node);
  HeightMapsTreeViewChange();
}

void TTerrainTextureGeneratorForm::EditMaskClick() {
  THeightMapLayer* selected = SelectedHeightMapLayer();
  if (!selected || FLayers.IndexOf(selected) <= 0 || !selected->Mask || !MaskEditor || FBusy) return;
  THeightMapLayer* base = FLayers.GetLayer(0);
  if (!base->Mask) return;
  TTileHeightMap mask;
  mask.Assign(*selected->Mask);
  const float water = base->MetresPerUnit != 0 ? base->WaterHeight / base->MetresPerUnit : base->WaterHeight;
  if (!MaskEditor(this, water, FSettings ? FSettings->PointGroups : nullptr, mask, *base->Mask)) return;
  selected->SetMask(mask);
  MarkOutOfDate(*selected);
  if (!MaskChanged(selected)) FEditedMasks.push_back(selected);
  selected->UpdateMaskPreview();
  HeightMapsTreeViewChange();
}

void TTerrainTextureGeneratorForm::ChangeHeightMapClick() {
  QTreeWidgetItem* node = HeightMapsTreeView->currentItem();
  THeightMapLayer* selected = SelectedHeightMapLayer();
  if (!selected || !node || FBusy) return;
  THeightMapLayerEditForm dialog(this, EmbedCheck->isChecked(), FTexturePath.c_str());
  dialog.SetLayer(selected, &FLayers);
  if (dialog.ShowModal() == int(TModalResult::OK)) {
    node->setText(0, QString::fromUtf8(selected->Name.c_str()));
    MarkOutOfDate(*selected);
    HeightMapsTreeViewChange();
  }
  UpdateMaskButtons();
}

void TTerrainTextureGeneratorForm::EmbedClick() { FLayers.SetEmbedBitmaps(EmbedCheck->isChecked()); }

// --- The current layer's options -------------------------------------------------------------------

void TTerrainTextureGeneratorForm::MarkCurrentOutOfDate() {
  if (FCurrent) MarkOutOfDate(*FCurrent);
}

void TTerrainTextureGeneratorForm::MarkOutOfDate(THeightMapLayer& layer) {
  // A finished build no longer shows what the layers make: Ok asks again.
  layer.TextureUpToDate = false;
  FTextureGenerated = false;
}

void TTerrainTextureGeneratorForm::FillLayerOptions() {
  if (!FCurrent) return;
  HeightScaleEdit->setText(G(FCurrent->HeightScale));
  TileSizeEdit->setText(G(FCurrent->TileSize));
  WaterHeightEdit->setText(G(FCurrent->WaterHeight));
  if (FCurrent->NormaliseMode == 0)
    UseHighestRadio->setChecked(true);
  else
    UseExplicitRadio->setChecked(true);
  NormaliseEdit->setText(G(FCurrent->GetNormaliseValue()));
  NormaliseEdit->setEnabled(UseExplicitRadio->isChecked() && !FBusy);
  FillHeightDetails();
}

void TTerrainTextureGeneratorForm::HeightScaleChange() {
  if (!FCurrent) return;
  float v = 1.0f;
  if (!ParseFloat(HeightScaleEdit->text(), v) || v == 0) v = 1.0f;
  FCurrent->SetHeightScale(v);
  MarkCurrentOutOfDate();
  FillHeightDetails();
}

void TTerrainTextureGeneratorForm::TileSizeChange() {
  if (!FCurrent) return;
  float v = 1.0f;
  if (!ParseFloat(TileSizeEdit->text(), v)) v = 1.0f;
  FCurrent->SetTileSize(v);
  MarkCurrentOutOfDate();
  FillHeightDetails();
}

void TTerrainTextureGeneratorForm::WaterHeightChange() {
  if (!FCurrent) return;
  float v = 1.0f;
  if (!ParseFloat(WaterHeightEdit->text(), v)) v = 1.0f;
  FCurrent->SetWaterHeight(v);
  MarkCurrentOutOfDate();
  FillHeightDetails();
}

void TTerrainTextureGeneratorForm::NormaliseToBiggestValClick() {
  if (!FCurrent) return;
  if (UseHighestRadio->isChecked()) {
    FCurrent->SetNormaliseMode(0);
    NormaliseEdit->setEnabled(false);
  } else if (UseExplicitRadio->isChecked()) {
    FCurrent->SetNormaliseMode(1);
    NormaliseEdit->setEnabled(!FBusy);
  } else {
    return;
  }
  MarkCurrentOutOfDate();
}

void TTerrainTextureGeneratorForm::NormaliseValChange() {
  if (!FCurrent) return;
  float v = 1.0f;
  if (!ParseFloat(NormaliseEdit->text(), v) || std::fabs(v) < 0.01f) v = 1.0f;
  FCurrent->SetNormaliseValue(v);
  MarkCurrentOutOfDate();
}

void TTerrainTextureGeneratorForm::FillHeightDetails() {
  DetailsMemo->clear();
  if (!FCurrent) return;
  if (FCurrent->Mask) {
    const float width = float(std::max(FCurrent->Mask->GetWidth(), 1));
    const float perUnit = FCurrent->MetresPerUnit != 0 ? FCurrent->MetresPerUnit : 1.0f;
    DetailsMemo->appendPlainText("Region covered : " + G(FCurrent->TileSize) + " metres");
    DetailsMemo->appendPlainText("Pixel width : " + G(FCurrent->TileSize / width) + " metres");
    DetailsMemo->appendPlainText("Altitude unit : " + G(FCurrent->HeightScale) + " metres");
    DetailsMemo->appendPlainText("Water height (normalised) : " +
                                 G(FCurrent->WaterHeight / perUnit * FCurrent->Normalisation));
    DetailsMemo->appendPlainText("Lowest height val : " + G(FCurrent->AltitudeMinMetres) + " metres");
    DetailsMemo->appendPlainText("Highest height val : " + G(FCurrent->AltitudeMaxMetres) + " metres");
  }
  const QSignalBlocker block(NormaliseEdit);
  NormaliseEdit->setText(G(FCurrent->GetNormaliseValue()));
}

// --- Busy state ------------------------------------------------------------------------------------

std::vector<QPushButton*> TTerrainTextureGeneratorForm::WriterButtons() const {
  return {SaveTextureButton, LayerSaveButton, ExportButton, AlphaMapButton};
}

void TTerrainTextureGeneratorForm::SetBusy(bool busy) {
  FBusy = busy;
  const bool idle = !busy;
  for (QPushButton* writer : WriterButtons()) writer->setEnabled(idle);
  for (QWidget* w : std::initializer_list<QWidget*>{
           GenerateButton, View3DButton, LayerGenerateButton, TexSizeCombo, HeightMapsTreeView, TexLayerView,
           ImportButton, HeightScaleEdit, TileSizeEdit, WaterHeightEdit, UseHighestRadio, UseExplicitRadio,
           NormaliseEdit, LightingCheck, LightX, LightY, LightZ, LightInfluenceBar, ShadowsCheck, DarknessBar, SunImage,
           LightHeightBar, SoftCheck, SoftnessBar, OkButton, CancelButton})
    w->setEnabled(idle);
  CreateMaskButton->setEnabled(idle && FLayers.Count() > 0 && FLayers.GetLayer(0)->Mask && MaskEditor);
  THeightMapLayer* selected = SelectedHeightMapLayer();
  const bool notBase = selected && FLayers.IndexOf(selected) > 0;
  DeleteMaskButton->setEnabled(idle && notBase);
  OptionsButton->setEnabled(idle && notBase);
  EditMaskButton->setEnabled(idle && notBase && MaskEditor);
  const bool layerSelected = !TexLayerView->selectedItems().isEmpty();
  DeleteLayerButton->setEnabled(idle && layerSelected);
  PreviewLayerButton->setEnabled(idle && layerSelected);
  // Add and Change open the texture layer dialog (TextureLayerTree.cpp).
  AddLayerButton->setEnabled(idle && FCurrent);
  ChangeLayerButton->setEnabled(idle && layerSelected);
  if (idle && FCurrent) NormaliseEdit->setEnabled(UseExplicitRadio->isChecked());
}
