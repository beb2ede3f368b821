#include "texture/ui/PresetTextureLayerForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "components/NumberEdit.h"
#include "engine/KorTerrain.h"
#include "engine/World.h"
#include "engine/views/WorldPreviewForm.h"
#include "foundation/Paths.h"
#include "foundation/Progress.h"
#include "foundation/image/Bitmap32.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayerList.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/RangeDials.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/LayerPreviewForm.h"
#include "texture/ui/LayerStateIcon.h"
#include "texture/ui/LightDirectionRows.h"
#include "texture/ui/TextureSaves.h"
#include "texture/ui/FieldMakers.h"
#include "ui/NameRules.h"

TPresetTextureLayerForm::TLayerEditor TPresetTextureLayerForm::LayerEditor;

namespace {

constexpr const char* kTextureSettingsFilter = "Korvalen Texture Settings (*.kts)|*.kts|All Files (*.*)|*.*";

bool Contains(const TTextureLayerList& list, const TTextureLayer* layer) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TTextureLayer* l = list.GetLayer(i);
    if (l == layer) return true;
    if (l->Children && Contains(*l->Children, layer)) return true;
  }
  return false;
}

// Black line from the light's x and z to the centre of a white picture.
void DrawSun(TBitmapImage* image, float x, float z) {
  const int w = image->width(), h = image->height();
  if (w <= 0 || h <= 0) return;
  QImage pic(w, h, QImage::Format_RGB888);
  pic.fill(Qt::white);
  {
    QPainter p(&pic);
    p.setPen(Qt::black);
    p.drawLine(int((w * x + w) / 2), int((h * z + h) / 2), w / 2, h / 2);
  }
  TDibBitmap& out = image->Picture();
  out = TDibBitmap(w, h, TPixelFormat::pf24Bit);
  for (int y = 0; y < h; ++y) {
    const uchar* s = pic.constScanLine(y);
    uint8_t* d = out.ScanLine(y);
    for (int i = 0; i < w; ++i) {
      d[i * 3] = s[i * 3 + 2];
      d[i * 3 + 1] = s[i * 3 + 1];
      d[i * 3 + 2] = s[i * 3];
    }
  }
  image->update();
}

}  // namespace

TPresetTextureLayerForm::TPresetTextureLayerForm(QWidget* owner, THeightMapEditorSettings* project,
                                                 THeightMapLayer* preset, const TTerrainHeightMap* heightmap)
    : TTextureBasicForm(QStringLiteral("PresetTextureLayerForm"), owner), FProject(project), FPreset(preset) {
  setWindowTitle(QStringLiteral("Preset Textures"));
  if (heightmap) FHeightMap.Assign(*heightmap);
  resize(640, 480);

  auto* outer = new QVBoxLayout(this);
  auto* names = new QFormLayout;
  Name = new QLineEdit(QString::fromStdString(preset->Name.c_str()), this);
  Name->setObjectName("Name");
  Description = new QLineEdit(QString::fromStdString(preset->Description.c_str()), this);
  Description->setObjectName("Description");
  names->addRow(QStringLiteral("Name"), Name);
  names->addRow(QStringLiteral("Description"), Description);
  outer->addLayout(names);
  auto* pages = new QTabWidget(this);
  outer->addWidget(pages, 1);

  // Layers page.
  auto* layersPage = new QWidget;
  auto* lp = new QHBoxLayout(layersPage);
  TexLayerView = new QTreeWidget(layersPage);
  TexLayerView->setObjectName("TexLayerView");
  TexLayerView->setHeaderHidden(true);
  TexLayerView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TexLayerView->installEventFilter(this);
  lp->addWidget(TexLayerView, 1);
  auto* lb = new QVBoxLayout;
  AddLayerButton = AddNamedButton(lb, layersPage, "Add", "AddLayerButton");
  ChangeLayerButton = AddNamedButton(lb, layersPage, "Change", "ChangeLayerButton");
  DeleteLayerButton = AddNamedButton(lb, layersPage, "Delete", "DeleteLayerButton");
  ImportButton = AddNamedButton(lb, layersPage, "Import", "ImportButton");
  ExportButton = AddNamedButton(lb, layersPage, "Export", "ExportButton");
  AddChildButton = AddNamedButton(lb, layersPage, "Add Child", "AddChildButton");
  AddChildButton->hide();
  AddChildButton->setEnabled(false);
  TextureLayerPreview = new TBitmapImage(layersPage);
  TextureLayerPreview->setObjectName("TextureLayerPreview");
  TextureLayerPreview->setFixedSize(96, 96);
  lb->addWidget(TextureLayerPreview);
  LayerParamsImage = new TBitmapImage(layersPage);
  LayerParamsImage->setObjectName("LayerParamsImage");
  LayerParamsImage->setFixedSize(144, 48);
  lb->addWidget(LayerParamsImage);
  TextureLayerPreviewButton = new QPushButton(QStringLiteral("Preview"), layersPage);
  TextureLayerPreviewButton->setObjectName("TextureLayerPreviewButton");
  TextureLayerPreviewButton->setEnabled(false);
  lb->addWidget(TextureLayerPreviewButton);
  lb->addStretch(1);
  lp->addLayout(lb);
  pages->addTab(layersPage, QStringLiteral("Layers"));

  // Lighting page.
  auto* lightPage = new QWidget;
  auto* lv = new QVBoxLayout(lightPage);
  LightCheck = new QCheckBox(QStringLiteral("Lighting"), lightPage);
  LightCheck->setObjectName("LightCheck");
  lv->addWidget(LightCheck);
  LightGroup = new QGroupBox(QStringLiteral(" Sun Position"), lightPage);
  auto* lg = new QGridLayout(LightGroup);
  const TLightDirectionRows direction = AddLightDirectionRows(LightGroup, lg, 2);
  Lightx = direction.X;
  Lighty = direction.Y;
  Lightz = direction.Z;
  LightPosImage = direction.Sun;
  LightHeight = direction.Height;
  LightInfluence = direction.Influence;
  LightShadows = new QCheckBox(QStringLiteral("Shadows"), LightGroup);
  LightShadows->setObjectName("LightShadows");
  lg->addWidget(LightShadows, 5, 0, 1, 2);
  LightShadowHardness = new QSlider(Qt::Horizontal, LightGroup);
  LightShadowHardness->setObjectName("LightShadowHardness");
  LightShadowHardness->setRange(0, 100);
  lg->addWidget(new QLabel(QStringLiteral("Darkness"), LightGroup), 6, 0);
  lg->addWidget(LightShadowHardness, 6, 1, 1, 3);
  LightShadowsSoft = new QCheckBox(QStringLiteral("Soft boundaries"), LightGroup);
  LightShadowsSoft->setObjectName("LightShadowsSoft");
  lg->addWidget(LightShadowsSoft, 7, 0, 1, 2);
  LightShadowsSoftTB = new QSlider(Qt::Horizontal, LightGroup);
  LightShadowsSoftTB->setObjectName("LightShadowsSoftTB");
  LightShadowsSoftTB->setRange(1, 5);
  lg->addWidget(LightShadowsSoftTB, 8, 1, 1, 3);
  lv->addWidget(LightGroup);
  lv->addStretch(1);
  pages->addTab(lightPage, QStringLiteral("Lighting"));

  // Texture Preview page.
  auto* outputPage = new QWidget;
  auto* op = new QVBoxLayout(outputPage);
  OutputImage = new TBitmapImage(outputPage);
  OutputImage->setObjectName("OutputImage");
  op->addWidget(OutputImage, 1);
  auto* generateRow = new QHBoxLayout;
  GenerateOutputButton = new QPushButton(QStringLiteral("Generate"), outputPage);
  GenerateOutputButton->setObjectName("GenerateOutputButton");
  StopButton = new QPushButton(QStringLiteral("Stop"), outputPage);
  StopButton->setObjectName("StopButton");
  StopButton->setEnabled(false);
  Button1 = new QPushButton(QStringLiteral("3d View"), outputPage);
  Button1->setObjectName("Button1");
  for (QPushButton* b : {GenerateOutputButton, StopButton, Button1}) generateRow->addWidget(b);
  op->addLayout(generateRow);
  pages->addTab(outputPage, QStringLiteral("Texture Preview"));

  const TOkCancelRow okCancel = AddOkCancelRow(outer, this);
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;

  // The preset's values, set before the handlers are attached.
  FSetting = true;
  LightCheck->setChecked(preset->Lighting);
  Lightx->SetValue(float(preset->LightDirection.x));
  Lighty->SetValue(float(preset->LightDirection.y));
  Lightz->SetValue(float(preset->LightDirection.z));
  LightHeight->setValue(int(std::trunc((1 - preset->LightDirection.y) * 100)));
  LightInfluence->setValue(int(std::trunc(preset->LightInfluence)));
  LightShadows->setChecked(preset->Shadows);
  LightShadowHardness->setValue(int(std::trunc((1 - preset->ShadowDarkness) * 100)));
  LightShadowsSoft->setChecked(preset->SoftShadows);
  LightShadowsSoftTB->setValue(preset->SoftLevel);
  FSetting = false;

  // The name is taken on OK only, once checked: a Cancel must not leave an empty or taken one.
  connect(Description, &QLineEdit::textChanged, this,
          [this](const QString& t) { FPreset->Description = TSimpleString(t.toStdString()); });
  connect(TexLayerView, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(TexLayerView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeLayerButtonClick(); });
  connect(AddLayerButton, &QPushButton::clicked, this, [this] { AddLayerButtonClick(); });
  connect(ChangeLayerButton, &QPushButton::clicked, this, [this] { ChangeLayerButtonClick(); });
  connect(DeleteLayerButton, &QPushButton::clicked, this, [this] { DeleteLayerButtonClick(); });
  connect(ImportButton, &QPushButton::clicked, this, [this] { ImportButtonClick(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { ExportButtonClick(); });
  connect(GenerateOutputButton, &QPushButton::clicked, this, [this] { GenerateOutputButtonClick(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { FStop = true; });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(TextureLayerPreviewButton, &QPushButton::clicked, this, [this] { TextureLayerPreviewButtonClick(); });
  connect(LightCheck, &QCheckBox::toggled, this, [this](bool on) {
    FPreset->Lighting = on;
    EnableLighting();
  });
  for (TFloatEdit* e : {Lightx, Lighty, Lightz}) e->OnChange = [this](QObject*) { DirectionChanged(); };
  connect(LightHeight, &QScrollBar::valueChanged, this, [this](int position) {
    if (FSetting) return;
    Lighty->SetValue(1.0f - float(position) / float(LightHeight->maximum() - LightHeight->minimum()));
  });
  LightPosImage->OnMouseDown = [this](int x, int y) {
    Lightx->SetValue(float(x) / float(std::max(1, LightPosImage->width())) * 2 - 1);
    Lightz->SetValue(float(y) / float(std::max(1, LightPosImage->height())) * 2 - 1);
    DrawSunPosition();
  };
  connect(LightInfluence, &QSlider::valueChanged, this, [this](int p) { FPreset->LightInfluence = float(p); });
  connect(LightShadows, &QCheckBox::toggled, this, [this](bool on) {
    FPreset->Shadows = on;
    EnableLighting();
  });
  connect(LightShadowHardness, &QSlider::valueChanged, this,
          [this](int p) { FPreset->ShadowDarkness = 1.0f - float(p) * 0.01f; });
  connect(LightShadowsSoft, &QCheckBox::toggled, this, [this](bool on) {
    FPreset->SoftShadows = on;
    EnableLighting();
  });
  connect(LightShadowsSoftTB, &QSlider::valueChanged, this, [this](int p) { FPreset->SoftLevel = p; });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  FillTree();
  EnableLighting();
  DrawSunPosition();
}

TPresetTextureLayerForm::~TPresetTextureLayerForm() { TexLayerView->disconnect(this); }

int TPresetTextureLayerForm::ShowModal() { return int(ExecModal(*this)); }

void TPresetTextureLayerForm::OkButtonClick() {
  if (!NameGiven(Name)) return;
  const TSimpleString name = TypedName(Name);
  if (FCategory && FCategory->FindByName(name, FPreset)) {
    SayNameTaken("Another preset", name, Name);
    return;
  }
  FPreset->Name = name;
  accept();
}

TTextureLayer* TPresetTextureLayerForm::LayerOf(QTreeWidgetItem* item) const {
  return item ? reinterpret_cast<TTextureLayer*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

int TPresetTextureLayerForm::NodeState(const QTreeWidgetItem* item) {
  return item ? item->data(0, Qt::UserRole + 1).toInt() : 0;
}

std::vector<TTextureLayer*> TPresetTextureLayerForm::SelectedLayers() const {
  std::vector<TTextureLayer*> layers;
  for (QTreeWidgetItem* item : TexLayerView->selectedItems()) layers.push_back(LayerOf(item));
  return layers;
}

void TPresetTextureLayerForm::FillTree(TTextureLayer* select) {
  const QSignalBlocker blocker(TexLayerView);
  TexLayerView->clear();
  QTreeWidgetItem* selected = nullptr;
  std::function<void(const TTextureLayerList&, QTreeWidgetItem*, bool)> add = [&](const TTextureLayerList& list,
                                                                                QTreeWidgetItem* parent, bool on) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      TTextureLayer* layer = list.GetLayer(i);
      const QString text = QStringLiteral("%1 (%2, %3)")
                               .arg(QString::fromStdString(layer->Name.c_str()), FormatNumberG(layer->AltitudeMin),
                                    FormatNumberG(layer->AltitudeMax));
      auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TexLayerView, {text});
      item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(layer)));
      // The picture tells whether the layer takes part: its own switch and those above it.
      const int state = TextureLayerNodeState(layer->Enabled, on);
      item->setData(0, Qt::UserRole + 1, state);
      item->setIcon(0, TextureLayerStateIcon(state));
      if (layer == select || !selected) selected = item;
      if (layer->Children) add(*layer->Children, item, on && layer->Enabled);
      if (!parent) item->setExpanded(layer->Expanded);
    }
  };
  add(FPreset->TextureLayers, nullptr, true);
  if (selected) {
    TexLayerView->setCurrentItem(selected);
    selected->setSelected(true);
  }
  SelectionChanged();
}

void TPresetTextureLayerForm::SelectionChanged() {
  const std::vector<TTextureLayer*> layers = SelectedLayers();
  ChangeLayerButton->setEnabled(layers.size() == 1 && LayerEditor != nullptr);
  DeleteLayerButton->setEnabled(!layers.empty());
  AddLayerButton->setEnabled(LayerEditor != nullptr);
  TextureLayerPreviewButton->setEnabled(!layers.empty());
  DrawLayerParams(layers.empty() ? nullptr : LayerOf(TexLayerView->currentItem()) ? LayerOf(TexLayerView->currentItem())
                                                                                  : layers[0]);
  TDibBitmap& picture = TextureLayerPreview->Picture();
  picture = TDibBitmap();
  if (layers.size() == 1 && layers[0]->Texture && layers[0]->Texture->Width() > 0) {
    layers[0]->Texture->AssignToBitmap(picture);
    TextureLayerPreview->show();
  } else {
    TextureLayerPreview->setVisible(!layers.empty() && false);
  }
  TextureLayerPreview->update();
}

void TPresetTextureLayerForm::AddLayerButtonClick() {
  if (!LayerEditor) return;
  const std::vector<TTextureLayer*> selected = SelectedLayers();
  auto layer = std::make_unique<TTextureLayer>();
  TTextureLayer* copyOf = selected.size() == 1 ? selected[0] : nullptr;
  if (copyOf) layer->Assign(*copyOf);
  layer->Embedded = true;
  if (!LayerEditor(this, *layer, *FPreset)) return;
  TTextureLayer* added = layer.get();
  if (copyOf && copyOf->Parent)
    copyOf->Parent->AddChild(layer.release());
  else
    FPreset->TextureLayers.AddSorted(layer.release());
  FillTree(added);
}

void TPresetTextureLayerForm::ChangeLayerButtonClick() {
  const std::vector<TTextureLayer*> selected = SelectedLayers();
  if (!LayerEditor || selected.size() != 1) return;
  TTextureLayer* layer = selected[0];
  if (!LayerEditor(this, *layer, *FPreset)) return;
  if (layer->Parent && layer->Parent->Children)
    layer->Parent->Children->Resort(layer);
  else
    FPreset->TextureLayers.Resort(layer);
  FillTree(layer);
}

void TPresetTextureLayerForm::DeleteLayerButtonClick() {
  const std::vector<TTextureLayer*> selected = SelectedLayers();
  if (selected.empty()) return;
  if (MessageDlg("Are you sure you want to delete these texture layers?", TMsgDlgType::Warning, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  // A layer that went with a deleted parent is not deleted twice.
  for (TTextureLayer* layer : selected) {
    if (!Contains(FPreset->TextureLayers, layer)) continue;
    if (layer->Parent && layer->Parent->Children)
      layer->Parent->Children->Delete(layer);
    else
      FPreset->TextureLayers.Delete(layer);
  }
  FillTree();
}

void TPresetTextureLayerForm::ImportButtonClick() {
  TFileRequest request;
  request.Caption = "Import Texture Settings";
  request.Filter = kTextureSettingsFilter;
  request.DefaultExtension = "kts";
  const std::optional<std::string> path = Dialogs().AskOpenFile(request);
  if (!path) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TTextureLayerList::TLoadRenames renamed;
  const bool ok = FPreset->TextureLayers.LoadFromFile(TSimpleString(path->c_str()), &renamed);
  QApplication::restoreOverrideCursor();
  if (!ok) ShowError("Failed to read the specified file.");
  if (renamed.Any()) MessageDlg(TTextureLayerList::RenamedOnLoadMessage(renamed), TMsgDlgType::Information, mbOK);
  FillTree();
}

void TPresetTextureLayerForm::ExportButtonClick() { ExportTextureSettings(FPreset->TextureLayers, kTextureSettingsFilter); }

namespace {
// Repaints the picture and lets the window's events through after each step; false once stopped.
class TOutputProgress : public TProgress {
public:
  TOutputProgress(QWidget* picture, const bool& stop) : FPicture(picture), FStop(stop) {}
  bool Step(int64_t, int64_t) override {
    FPicture->repaint();
    QApplication::processEvents();
    return !FStop;
  }

private:
  QWidget* FPicture;
  const bool& FStop;
};
}  // namespace

void TPresetTextureLayerForm::GenerateOutputButtonClick() {
  if (FGenerating || FHeightMap.GetWidth() <= 0) return;
  // Busy: only Stop acts.
  const std::vector<QWidget*> busy = {GenerateOutputButton, AddLayerButton, ImportButton, ExportButton, LightCheck,
                                      LightGroup, TexLayerView, ChangeLayerButton, DeleteLayerButton,
                                      TextureLayerPreviewButton, Button1, OkButton, CancelButton};
  for (QWidget* w : busy) w->setEnabled(false);
  FGenerating = true;
  FStop = false;
  StopButton->setEnabled(true);
  TDibBitmap& picture = OutputImage->Picture();
  picture = TDibBitmap(OutputSize, OutputSize, TPixelFormat::pf24Bit);
  TBitmap32 work;
  work.SetSize(OutputSize, OutputSize);
  const bool hadMask = FPreset->Mask != nullptr;
  if (!hadMask) FPreset->SetMask(FHeightMap);
  const bool show = true;
  TOutputProgress progress(OutputImage, FStop);
  FPreset->GenerateTexture(work, &picture, show, &progress);
  if (!hadMask) FPreset->ClearMask();
  OutputImage->update();
  FGenerating = false;
  FStop = false;
  StopButton->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{GenerateOutputButton, AddLayerButton, ImportButton, ExportButton,
                                                   LightCheck, TexLayerView, Button1, OkButton, CancelButton})
    w->setEnabled(true);
  EnableLighting();
  SelectionChanged();
  if (FCloseAfter >= 0) {
    const int result = FCloseAfter;
    FCloseAfter = -1;
    done(result);
  }
}

void TPresetTextureLayerForm::done(int result) {
  if (FGenerating) {
    FStop = true;
    FCloseAfter = result;
    return;
  }
  TTextureBasicForm::done(result);
}

void TPresetTextureLayerForm::Button1Click() {
  if (FGenerating || FHeightMap.GetWidth() <= 0) return;
  TBitmap32 texture;
  const TDibBitmap& picture = OutputImage->Picture();
  if (picture.Width() > 0 && picture.Height() > 0) texture.AssignFromBitmap(picture);
  auto world = std::make_unique<TWorld>();
  world->SetBasePath(TSimpleString((ProgramFolder() + "/").c_str()));
  world->Reset();
  auto owned = std::make_unique<TKorTerrain>(world.get());
  TKorTerrain* terrain = owned.get();
  world->SetTerrain(std::move(owned));
  terrain->LoadDefaultTextures();
  terrain->SetWaterHeight(FPreset->WaterHeight);
  terrain->SetHeightMap(&FHeightMap, &texture);
  terrain->SetDrawMode(3);
  terrain->SetSize(FPreset->TileSize);
  TPreviewCameraSettings camera;
  if (FProject) {
    camera.MouseInvert = FProject->MouseInvert;
    camera.RotateSensitivity = FProject->RotateSensitivity;
    camera.ZoomSensitivity = FProject->ZoomSensitivity;
    camera.PanSensitivity = FProject->PanSensitivity;
    camera.MouseWheelInvert = FProject->MouseWheelInvert;
  }
  TTerrainTexture3dPreviewForm preview(this, terrain->GetSizeZ(), terrain->GetSizeX(), camera, world.get());
  preview.ShowModal();
}

void TPresetTextureLayerForm::EnableLighting() {
  const bool on = LightCheck->isChecked(), shadows = on && LightShadows->isChecked();
  LightGroup->setEnabled(on);
  for (TFloatEdit* e : {Lightx, Lighty, Lightz}) e->SetEnabled(on);
  LightShadowHardness->setEnabled(shadows);
  LightShadowsSoft->setEnabled(shadows);
  LightShadowsSoftTB->setEnabled(shadows && LightShadowsSoft->isChecked());
}

void TPresetTextureLayerForm::DirectionChanged() {
  if (FSetting) return;
  FPreset->LightDirection = TVector3d(Lightx->GetValue(), Lighty->GetValue(), Lightz->GetValue());
  FSetting = true;
  LightHeight->setValue(int(std::trunc((1 - Lighty->GetValue()) * (LightHeight->maximum() - LightHeight->minimum()))));
  FSetting = false;
  DrawSunPosition();
}

void TPresetTextureLayerForm::DrawSunPosition() {
  DrawSun(LightPosImage, float(FPreset->LightDirection.x), float(FPreset->LightDirection.z));
}

bool TPresetTextureLayerForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TexLayerView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && DeleteLayerButton->isEnabled()) {
    DeleteLayerButtonClick();
    return true;
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

void TPresetTextureLayerForm::DrawLayerParams(const TTextureLayer* layer) {
  TBitmap32 image;
  image.SetSize(LayerParamsImage->width(), LayerParamsImage->height());
  DrawLayerRanges(image, layer);
  image.AssignToBitmap(LayerParamsImage->Picture());
  LayerParamsImage->update();
}

void TPresetTextureLayerForm::TextureLayerPreviewButtonClick() {
  if (!FPreset->Mask) return;
  std::vector<TTextureLayer*> layers;
  for (TTextureLayer* layer : SelectedLayers())
    if (layer->Texture && layer->Texture->Width() > 0) layers.push_back(layer);
  if (layers.empty()) return;
  TLayerPreviewForm preview(this, FProject, FPreset, FPreset, &FHeightMap, layers);
  preview.ShowModal();
}
