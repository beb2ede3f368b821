#include "texture/ui/AutoTerrainForm.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "foundation/UniqueNames.h"
#include "foundation/image/Bitmap32.h"
#include "platform/WidgetDialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/TexturePresets.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/FieldMakers.h"
#include "texture/ui/NoiseFields.h"
#include "viewers/BitmapViewer.h"
#include "ui/NameRules.h"

namespace {
// A preview of `side` cells along the longer side of the map the tool works on, with the map's
// proportions (the noise spans the map whatever its shape, so a long map's hills are drawn out
// along it); square without a map.
std::pair<int32_t, int32_t> PreviewShape(const TNoiseToHeightmap* tool, int32_t side) {
  const TTileHeightMap* map = tool ? tool->SourceMap() : nullptr;
  const int64_t w = map ? map->GetWidth() : 0, h = map ? map->GetHeight() : 0;
  if (w <= 0 || h <= 0 || w == h) return {side, side};
  if (w > h) return {side, int32_t(std::max<int64_t>(1, (side * h + w / 2) / w))};
  return {int32_t(std::max<int64_t>(1, (side * w + h / 2) / h)), side};
}
}  // namespace

std::string TAutoTerrainForm::PresetsPath() { return JoinPath(ProgramFolder(), "autoTerrainSettings.ats"); }

TAutoTerrainForm::TAutoTerrainForm(QWidget* owner, TNoiseToHeightmap* tool, TTexturePresetsList* texturePresets,
                                   TTexCreateSettings* destination)
    : TTextureBasicForm(QStringLiteral("AutoTerrainForm"), owner),
      FTool(tool),
      FDestination(destination),
      FTexturePresets(texturePresets),
      FPreviewMap(std::make_unique<TTerrainHeightMap>(PreviewShape(tool, PreviewSize).first,
                                                      PreviewShape(tool, PreviewSize).second)) {
  setWindowTitle(QStringLiteral("Auto Terrain"));
  setMinimumSize(730, 456);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");

  // Presets.
  PresetsPage = new QWidget;
  PresetsList = new QTreeWidget(PresetsPage);
  PresetsList->setObjectName("PresetsList");
  PresetsList->setHeaderLabels({QStringLiteral("Name")});
  PresetsList->setColumnWidth(0, 300);
  PresetsList->setRootIsDecorated(false);
  LoadBtn = new QPushButton(QStringLiteral("Load"), PresetsPage);
  LoadBtn->setObjectName("LoadBtn");
  DeleteCurrentSettings = new QPushButton(QStringLiteral("Delete"), PresetsPage);
  DeleteCurrentSettings->setObjectName("DeleteCurrentSettings");
  {
    auto* v = new QVBoxLayout(PresetsPage);
    v->addWidget(PresetsList);
    auto* h = new QHBoxLayout;
    h->addWidget(LoadBtn);
    h->addWidget(DeleteCurrentSettings);
    h->addStretch();
    v->addLayout(h);
  }
  PageControl->addTab(PresetsPage, QStringLiteral("Presets"));

  // Textures.
  TexturesPage = new QWidget;
  AddTextures = new QCheckBox(QStringLiteral("Add Textures"), TexturesPage);
  AddTextures->setObjectName("AddTextures");
  PresetCategories = new QComboBox(TexturesPage);
  PresetCategories->setObjectName("PresetCategories");
  PresetTexSettingsListView = new QTreeWidget(TexturesPage);
  PresetTexSettingsListView->setObjectName("PresetTexSettingsListView");
  PresetTexSettingsListView->setHeaderLabels({QStringLiteral("Preset Textures")});
  PresetTexSettingsListView->setColumnWidth(0, 180);
  PresetTexSettingsListView->setRootIsDecorated(false);
  PreviewTexture = new QCheckBox(QStringLiteral("Preview"), TexturesPage);
  PreviewTexture->setObjectName("PreviewTexture");
  TextureLayerPreview = new TBitmapImage(TexturesPage);
  TextureLayerPreview->setObjectName("TextureLayerPreview");
  TextureLayerPreview->setFixedSize(TexturePreviewSize, TexturePreviewSize);
  TextureLayerPreview->SetKeepProportions(true);
  TextureLayerPreview->setCursor(Qt::CrossCursor);
  {
    auto* g = new QGridLayout(TexturesPage);
    g->addWidget(AddTextures, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Category:")), 1, 0);
    g->addWidget(PresetCategories, 1, 1);
    g->addWidget(PresetTexSettingsListView, 2, 0, 3, 2);
    g->addWidget(PreviewTexture, 2, 2);
    g->addWidget(TextureLayerPreview, 3, 2);
  }
  PageControl->addTab(TexturesPage, QStringLiteral("Textures"));

  // Basic.
  BasicPage = new QWidget;
  NoiseType = new QComboBox(BasicPage);
  NoiseType->setObjectName("NoiseType");
  NoiseType->addItems({"Smooth (Perlin)", "Multi Fractal", "Turbulence", "Ridged MF", "Fractal Sum"});
  SettingsName = new QLineEdit(BasicPage);
  SettingsName->setObjectName("SettingsName");
  SaveCurrentSettings = new QPushButton(QStringLiteral("Save"), BasicPage);
  SaveCurrentSettings->setObjectName("SaveCurrentSettings");
  Seed = new QLineEdit(BasicPage);
  Seed->setObjectName("Seed");
  ReseedButton = new QPushButton(QStringLiteral("Rand"), BasicPage);
  ReseedButton->setObjectName("ReseedButton");
  ScaleX = MakeFloatField(BasicPage, "ScaleX", 0.1f, 100, 1);
  ScaleY = MakeFloatField(BasicPage, "ScaleY", 0.1f, 100, 1);
  ShiftX = MakeFloatField(BasicPage, "ShiftX", -1000, 1000, 1);
  ShiftY = MakeFloatField(BasicPage, "ShiftY", -1000, 1000, 1);
  Displacement = MakeFloatField(BasicPage, "Displacement", -100, 100, 1);
  Button1 = new QPushButton(QStringLiteral("Advanced"), BasicPage);
  Button1->setObjectName("Button1");
  CombineMode = new QComboBox(BasicPage);
  CombineMode->setObjectName("CombineMode");
  CombineMode->addItems({"Replace", "Add", "Subtract", "Average"});
  OutputRange = MakeFloatField(BasicPage, "OutputRange", 0, 32767, 1);
  Tileable = new QCheckBox(QStringLiteral("Seamless Tile"), BasicPage);
  Tileable->setObjectName("Tileable");
  RegenTexture = new QCheckBox(QStringLiteral("Regenerate Texture"), BasicPage);
  RegenTexture->setObjectName("RegenTexture");
  {
    auto* f = new QFormLayout(BasicPage);
    f->addRow(QStringLiteral("Terrain Type:"), NoiseType);
    auto* name = new QHBoxLayout;
    name->addWidget(SettingsName);
    name->addWidget(SaveCurrentSettings);
    f->addRow(QStringLiteral("Name"), name);
    auto* seed = new QHBoxLayout;
    seed->addWidget(Seed);
    seed->addWidget(ReseedButton);
    f->addRow(QStringLiteral("Random Seed:"), seed);
    f->addRow(QStringLiteral("Scale X:"), ScaleX);
    f->addRow(QStringLiteral("Scale Y:"), ScaleY);
    f->addRow(QStringLiteral("Shift X:"), ShiftX);
    f->addRow(QStringLiteral("Shift Y:"), ShiftY);
    f->addRow(QStringLiteral("Displacement:"), Displacement);
    f->addRow(QStringLiteral("Mode:"), CombineMode);
    f->addRow(QStringLiteral("Height Range:"), OutputRange);
    f->addRow(Tileable);
    f->addRow(RegenTexture);
    f->addRow(Button1);
  }
  PageControl->addTab(BasicPage, QStringLiteral("Basic"));

  // Advanced.
  AdvancedPage = new QWidget;
  Frequency = MakeFloatField(AdvancedPage, "Frequency", 1, 10, 0.2f);
  Persistence = MakeFloatField(AdvancedPage, "Persistence", 0.1f, 1, 0.1f);
  Octaves = MakeFloatField(AdvancedPage, "Octaves", 1, 10, 0.5f);
  Offset = MakeFloatField(AdvancedPage, "Offset", -1, 1, 0.1f);
  RidgeSize = MakeFloatField(AdvancedPage, "RidgeSize", 0.1f, 10, 0.2f);
  FrequencyTB = MakeTrackBar(AdvancedPage, "FrequencyTB", 10, 100);
  PersistenceTB = MakeTrackBar(AdvancedPage, "PersistenceTB", 1, 100);
  OctavesTB = MakeTrackBar(AdvancedPage, "OctavesTB", 1, 10);
  OffsetTB = MakeTrackBar(AdvancedPage, "OffsetTB", -10, 10);
  RidgeSizeTB = MakeTrackBar(AdvancedPage, "RidgeSizeTB", 1, 100);
  {
    auto* g = new QGridLayout(AdvancedPage);
    const std::pair<const char*, std::pair<TFloatEdit*, QSlider*>> rows[] = {
        {"Frequency:", {Frequency, FrequencyTB}}, {"Persistence:", {Persistence, PersistenceTB}},
        {"Octaves:", {Octaves, OctavesTB}},       {"Offset:", {Offset, OffsetTB}},
        {"Ridge Size:", {RidgeSize, RidgeSizeTB}}};
    int row = 0;
    for (const auto& [caption, pair] : rows) {
      g->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
      g->addWidget(pair.first, row, 1);
      g->addWidget(pair.second, row, 2);
      ++row;
    }
    g->setRowStretch(row, 1);
  }
  PageControl->addTab(AdvancedPage, QStringLiteral("Advanced"));

  // Preview with its tool bar.
  PreviewPanel = new QWidget(this);
  PreviewPanel->setObjectName("PreviewPanel");
  ExtentsButton = new QToolButton(this);
  ExtentsButton->setText(QStringLiteral("&Zoom Reset"));
  ExtentsButton->setObjectName("ExtentsAction");
  LightButton = new QToolButton(this);
  LightButton->setText(QStringLiteral("&Light"));
  LightButton->setObjectName("LightAction");
  LightButton->setCheckable(true);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  UpdatePreview = new QPushButton(QStringLiteral("&Update Preview"), BottomPanel);
  UpdatePreview->setObjectName("UpdatePreview");
  UpdatePreview->setDefault(true);
  OkButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
  CancelButton->setObjectName("CancelButton");
  // The buttons stand outside any layout: each takes its own size now, so that the first placing
  // centres the pair by the widths they show with, not by an unshown button's default width.
  for (QPushButton* b : {UpdatePreview, OkButton, CancelButton}) b->resize(b->sizeHint());
  BottomPanel->setMinimumHeight(40);
  BottomPanel->installEventFilter(this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(PageControl, 1);
  auto* right = new QVBoxLayout;
  auto* bar = new QHBoxLayout;
  bar->addWidget(ExtentsButton);
  bar->addWidget(LightButton);
  bar->addStretch();
  right->addLayout(bar);
  right->addWidget(PreviewPanel, 1);
  top->addLayout(right, 1);
  root->addLayout(top, 1);
  root->addWidget(BottomPanel);
  UpdatePreview->move(4, 8);

  // Connections.
  connect(NoiseType, &QComboBox::currentIndexChanged, this, [this] { EnableNoiseParameters(); });
  connect(ReseedButton, &QPushButton::clicked, this, [this] { Seed->setText(QString::number(Rand())); });
  connect(Button1, &QPushButton::clicked, this, [this] { PageControl->setCurrentWidget(AdvancedPage); });
  connect(UpdatePreview, &QPushButton::clicked, this, [this] { UpdatePreviewClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { done(int(TModalResult::OK)); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
  connect(SaveCurrentSettings, &QPushButton::clicked, this, [this] { SaveCurrentSettingsClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(PresetsList, &QTreeWidget::itemDoubleClicked, this, [this] { LoadBtnClick(); });
  connect(PresetsList, &QTreeWidget::itemSelectionChanged, this,
          [this] { LoadBtn->setEnabled(!PresetsList->selectedItems().isEmpty()); });
  connect(DeleteCurrentSettings, &QPushButton::clicked, this, [this] { DeleteCurrentSettingsClick(); });
  connect(AddTextures, &QCheckBox::clicked, this, [this] { AddTexturesClick(); });
  connect(PreviewTexture, &QCheckBox::clicked, this, [this] { PreviewTextureClick(); });
  connect(PresetCategories, &QComboBox::activated, this, [this] { FillTexturePresets("", true); });
  connect(PresetTexSettingsListView, &QTreeWidget::itemSelectionChanged, this, [this] { PresetTexSettingsChanged(); });
  connect(ExtentsButton, &QToolButton::clicked, this, [this] { Viewer->KeepFitted(); });
  connect(LightButton, &QToolButton::toggled, this, [this](bool on) {
    FLight = on;
    RedrawPreviewBitmap();
    Viewer->Invalidate();
  });
  Couple(Frequency, FrequencyTB, 10);
  Couple(Persistence, PersistenceTB, 100);
  Couple(Octaves, OctavesTB, 1);
  Couple(Offset, OffsetTB, 10);
  Couple(RidgeSize, RidgeSizeTB, 10);

  // The window's own generator starts from the clock, so "Rand" differs between runs.
  SRand(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  LoadSettings();
  FPresetOperations = std::make_unique<TNoisePresetOperations>(
      FPresets, TNoisePresetOperations::TWindow{this, PresetsList, LoadBtn, SettingsName, [this] { ControlsToSettings(); },
                                                [this] { SettingsToControls(); }, [this] { UpdatePreviewClick(); }});

  PageControl->setCurrentWidget(PresetsPage);
  FillPresetsList();
  SettingsToControls();
  EnableNoiseParameters();
  ControlsToSettings();

  GeneratePreviewMap();
  FillCategories();
  ChooseRememberedTexturePreset();

  FPreviewBitmap = TDibBitmap(FPreviewMap->GetWidth(), FPreviewMap->GetHeight(), TPixelFormat::pf32Bit);
  {
    QSignalBlocker block(LightButton);
    LightButton->setChecked(true);
  }
  FLight = true;
  RedrawPreviewBitmap();

  Viewer = new TBitmapViewer(PreviewPanel, &FPreviewBitmap);
  Viewer->setObjectName("Viewer");
  auto* panel = new QVBoxLayout(PreviewPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(Viewer);
  LetMouseMoveAboutPreview(Viewer);
  Viewer->resize(FPreviewMap->GetWidth(), FPreviewMap->GetHeight());
  Viewer->KeepFitted();
  LoadBtn->setEnabled(!PresetsList->selectedItems().isEmpty());
}

TAutoTerrainForm::~TAutoTerrainForm() = default;

void TAutoTerrainForm::Couple(TFloatEdit* edit, QSlider* bar, float factor) {
  connect(bar, &QSlider::valueChanged, this, [this, edit, factor](int position) {
    FUpdating = true;
    edit->SetValue(float(position) / factor);
    FUpdating = false;
  });
  edit->OnChange = [this, edit, bar, factor](QObject*) {
    if (FUpdating) return;
    QSignalBlocker block(bar);
    bar->setValue(TruncToInt(double(edit->GetValue()) * factor));
  };
}

int TAutoTerrainForm::ShowModal() {
  const int result = int(ExecModal(*this));
  if (result == int(TModalResult::OK)) {
    ControlsToSettings();
    SaveSettings();
  }
  return result;
}

void TAutoTerrainForm::LoadSettings() {
  if (RegistryFormSaver.OpenRegistry()) {
    bool flag = false;
    if (RegistryFormSaver.ReadBool("PreviewT", flag)) PreviewTexture->setChecked(flag);
    if (RegistryFormSaver.ReadBool("AddTextures", flag)) {
      AddTextures->setChecked(flag);
      FAddTextures = flag;
    }
    std::string name;
    // The names are taken as the presets' names are read, so one kept with spaces around it still
    // finds its preset.
    if (RegistryFormSaver.ReadString("TexSettignName", name)) {
      FTexturePresetName = WithoutOuterSpaces(TSimpleString(name)).str();
      FTexturePresetRemembered = true;
      if (RegistryFormSaver.ReadString("TexSettingCategory", name))
        FTexturePresetCategory = WithoutOuterSpaces(TSimpleString(name)).str();
    }
    if (RegistryFormSaver.ReadBool("RegenTexture", flag)) RegenTexture->setChecked(flag);
    RegistryFormSaver.CloseRegistry();
  }
  FPresetsFile = TNoisePresetsStore(PresetsPath());
  FPresetsFile.Load(FPresets);
}

void TAutoTerrainForm::SaveSettings() {
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("PreviewT", PreviewTexture->isChecked());
    RegistryFormSaver.SaveBool("AddTextures", FAddTextures);
    RegistryFormSaver.SaveString("TexSettignName", FTexturePresetName);
    RegistryFormSaver.SaveString("TexSettingCategory", FTexturePresetCategory);
    RegistryFormSaver.SaveBool("RegenTexture", RegenTexture->isChecked());
    RegistryFormSaver.CloseRegistry();
  }
  FPresetsFile.Save(FPresets);
}

TNoiseFieldControls TAutoTerrainForm::NoiseFields() const {
  return {NoiseType, Seed,   Tileable, ScaleX,      ScaleY,        ShiftX,     ShiftY,   Displacement, Frequency,
          Persistence, Octaves, Offset, RidgeSize, FrequencyTB, PersistenceTB, OctavesTB, OffsetTB, RidgeSizeTB};
}

void TAutoTerrainForm::ControlsToSettings() {
  // Numbers still being typed count as typed.
  for (TFloatEdit* edit : {ScaleX, ScaleY, ShiftX, ShiftY, Displacement, OutputRange, Frequency, Persistence, Octaves,
                           Offset, RidgeSize})
    if (edit->CommitPending()) edit->ForceUpdate();
  TTexCreateSettings& s = FPresets.Current;
  s.Name = TrimmedName(SettingsName->text());  // " Alpha " is no preset of its own beside "Alpha"
  NoiseFields().Read(s);
  s.CombineMode = int8_t(std::max(0, CombineMode->currentIndex()));
  s.Range = OutputRange->GetValue();
  if (FDestination) *FDestination = s;
}

void TAutoTerrainForm::SettingsToControls() {
  const TTexCreateSettings& s = FPresets.Current;
  SettingsName->setText(QString::fromUtf8(s.Name.c_str()));
  CombineMode->setCurrentIndex(std::clamp<int>(s.CombineMode, 0, 3));
  OutputRange->SetValue(s.Range);
  NoiseFields().Write(s);
  // Place every track bar, also where the value did not change.
  for (TFloatEdit* edit : {Frequency, Persistence, Octaves, Offset, RidgeSize})
    if (edit->OnChange) edit->OnChange(edit);
  EnableNoiseParameters();
}

void TAutoTerrainForm::EnableNoiseParameters() {
  AdvancedPage->setEnabled(true);
  NoiseFields().EnableForNoiseType();
  AddTexturesClick();
}

void TAutoTerrainForm::GeneratePreviewMap() {
  // Each preview starts from a map of no heights, so that the shaping range is the new terrain's
  // own and not widened by the previous preview.
  const auto [width, height] = PreviewShape(FTool, PreviewSize);
  auto map = std::make_unique<TTerrainHeightMap>(width, height);
  FTool->Generate(*map);
  FPreviewMap = std::move(map);
}

void TAutoTerrainForm::RedrawPreviewBitmap() {
  if (FLight)
    FPreviewMap->RenderShaded(FPreviewBitmap);
  else
    FPreviewMap->SaveToBitmap(FPreviewBitmap);
}

void TAutoTerrainForm::UpdatePreviewClick() {
  ControlsToSettings();
  // The tool's settings are the destination; a tool given other settings still previews these.
  if (FDestination != &FTool->Settings) FTool->Settings = FPresets.Current;
  setCursor(Qt::WaitCursor);
  GeneratePreviewMap();
  unsetCursor();
  RedrawPreviewBitmap();
  Viewer->Invalidate();
  if (PreviewTexture->isChecked() && FAddTextures)
    if (THeightMapLayer* layer = SelectedTexturePreset()) RenderTexturePreview(layer);
}

void TAutoTerrainForm::keyPressEvent(QKeyEvent* event) {
  // F5 anywhere in the window refreshes the preview (held down, it repeats).
  if (event->key() == Qt::Key_F5) {
    UpdatePreviewClick();
    event->accept();
    return;
  }
  TTextureBasicForm::keyPressEvent(event);
}

bool TAutoTerrainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) BottomPanelResize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TAutoTerrainForm::BottomPanelResize() {
  const int half = BottomPanel->width() / 2;
  OkButton->move(half - OkButton->width() - 4, 8);
  CancelButton->move(half + 4, 8);
}

// --- Presets -------------------------------------------------------------------------------------

void TAutoTerrainForm::FillPresetsList() { FPresetOperations->Fill(); }

void TAutoTerrainForm::SaveCurrentSettingsClick() { FPresetOperations->Save(); }

void TAutoTerrainForm::LoadBtnClick() { FPresetOperations->Load(); }

void TAutoTerrainForm::DeleteCurrentSettingsClick() { FPresetOperations->Delete(); }

// --- Texture presets -----------------------------------------------------------------------------

void TAutoTerrainForm::FillCategories() {
  PresetCategories->clear();
  if (!FTexturePresets || FTexturePresets->Count() == 0) return;
  for (int32_t i = 0; i < FTexturePresets->Count(); ++i)
    PresetCategories->addItem(QString::fromUtf8(FTexturePresets->Items(i)->Name.c_str()), i);
  PresetCategories->setCurrentIndex(0);
}

TTexturePresetCategory* TAutoTerrainForm::SelectedCategory() const {
  if (!FTexturePresets || PresetCategories->currentIndex() < 0) return nullptr;
  return FTexturePresets->Items(PresetCategories->currentData().toInt());
}

void TAutoTerrainForm::ChooseRememberedTexturePreset() {
  if (!FTexturePresetRemembered) {
    FillTexturePresets(FTexturePresetName, true);
    return;
  }
  // The preset chosen last, in the category remembered with it (a name kept without one: the first
  // category holding it). Renames of presets and categories carry the remembered names along and a
  // deletion empties them, so a name no preset holds chooses none, never the first preset nor
  // another that took the name since; nor is it written back.
  const TSimpleString name(FTexturePresetName), categoryName(FTexturePresetCategory);
  for (int32_t i = 0; FTexturePresets && !name.IsEmpty() && i < FTexturePresets->Count(); ++i) {
    const TTexturePresetCategory* category = FTexturePresets->Items(i);
    if ((categoryName.IsEmpty() || category->Name == categoryName) && category->FindByName(name)) {
      PresetCategories->setCurrentIndex(PresetCategories->findData(i));
      FillTexturePresets(FTexturePresetName, false);
      break;
    }
  }
  if (!SelectedTexturePreset()) {
    FillTexturePresets("", false);
    FTexturePresetName.clear();
    FTexturePresetCategory.clear();
  }
}

void TAutoTerrainForm::FillTexturePresets(const std::string& name, bool firstWhenAbsent) {
  {
    QSignalBlocker block(AddTextures);
    AddTextures->setChecked(FAddTextures);
  }
  TTexturePresetCategory* category = SelectedCategory();
  if (!category) return;
  QSignalBlocker block(PresetTexSettingsListView);
  PresetTexSettingsListView->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (int32_t i = 0; i < category->Count(); ++i) {
    const THeightMapLayer* layer = category->GetLayer(i);
    auto* item = new QTreeWidgetItem(PresetTexSettingsListView, {QString::fromUtf8(layer->Name.c_str())});
    item->setData(0, Qt::UserRole, i);
    if ((!chosen && firstWhenAbsent) || (!name.empty() && name == layer->Name.c_str())) chosen = item;
  }
  if (chosen) {
    chosen->setSelected(true);
    PresetTexSettingsListView->setCurrentItem(chosen);
    FTexturePresetName = chosen->text(0).toStdString();
    FTexturePresetCategory = category->Name.str();
    if (PreviewTexture->isChecked()) RenderTexturePreview(SelectedTexturePreset());
  }
}

THeightMapLayer* TAutoTerrainForm::SelectedTexturePreset() const {
  TTexturePresetCategory* category = SelectedCategory();
  if (!category) return nullptr;
  const QList<QTreeWidgetItem*> selected = PresetTexSettingsListView->selectedItems();
  if (selected.isEmpty()) return nullptr;
  return category->GetLayer(selected.front()->data(0, Qt::UserRole).toInt());
}

void TAutoTerrainForm::PresetTexSettingsChanged() {
  THeightMapLayer* layer = SelectedTexturePreset();
  if (!layer) {
    TextureLayerPreview->Picture() = TDibBitmap();
    TextureLayerPreview->update();
    return;
  }
  FTexturePresetName = layer->Name.c_str();
  FTexturePresetCategory = SelectedCategory()->Name.str();
  if (PreviewTexture->isChecked())
    RenderTexturePreview(layer);
  else
    TextureLayerPreview->hide();
}

void TAutoTerrainForm::AddTexturesClick() {
  FAddTextures = AddTextures->isChecked();
  PresetTexSettingsListView->setEnabled(FAddTextures);
  PreviewTexture->setEnabled(FAddTextures);
  PresetCategories->setEnabled(FAddTextures);
  TextureLayerPreview->setVisible(FAddTextures && PreviewTexture->isChecked());
}

void TAutoTerrainForm::PreviewTextureClick() {
  TextureLayerPreview->setVisible(PreviewTexture->isChecked());
  if (PreviewTexture->isChecked())
    if (THeightMapLayer* layer = SelectedTexturePreset()) RenderTexturePreview(layer);
}

void TAutoTerrainForm::RenderTexturePreview(THeightMapLayer* layer) {
  if (!layer) return;
  TextureLayerPreview->show();
  TDibBitmap& picture = TextureLayerPreview->Picture();
  // The picture has the preview map's proportions and keeps them in its square control.
  const auto [width, height] = PreviewShape(FTool, TexturePreviewSize);
  picture = TDibBitmap(width, height, TPixelFormat::pf24Bit);
  TBitmap32 work;
  work.SetSize(width, height);
  // The preset belongs to the main window's list: the picture is built from a copy over the
  // preview heights, so the preset keeps its own mask, texture and flags.
  THeightMapLayer copy;
  copy.Assign(*layer);
  copy.SetMask(*FPreviewMap);
  const bool show = true;
  copy.GenerateTexture(work, &picture, show);
  TextureLayerPreview->update();
}

// --- The tool's view -----------------------------------------------------------------------------

bool TAutoTerrainDialogAdapter::ShowModal() { return FForm->ShowModal() == int(TModalResult::OK); }

std::unique_ptr<TAutoTerrainDialog> NewAutoTerrainForm(QWidget* owner, TNoiseToHeightmap* tool,
                                                       TTexturePresetsList* presets, TTexCreateSettings* destination) {
  return std::make_unique<TAutoTerrainDialogAdapter>(
      std::make_unique<TAutoTerrainForm>(owner, tool, presets, destination));
}
