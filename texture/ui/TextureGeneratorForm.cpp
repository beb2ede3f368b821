#include "texture/ui/TextureGeneratorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "texture/TextureStreamer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/FieldMakers.h"
#include "texture/ui/LightDirectionRows.h"
#include "texture/ui/NoiseFields.h"
#include "texture/ui/SavePresetNameForm.h"
#include "texture/ui/TextureSaves.h"
#include "viewers/BitmapViewer.h"
#include "ui/NameRules.h"

namespace {

QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The role that holds a colour stop's colour in its row of the list.
constexpr int StopColourRole = Qt::UserRole + 1;

// A colour stop's row: the row as the list draws it (the selected one in the selection colour), and
// on it a swatch of the stop's colour inset 8 pixels at the sides and 3 at top and bottom, outlined
// in black, so a near-white stop still shows on a white row and the selection shows around it.
class TColourStopDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QRect row = option.rect;
    const QRect swatch(row.left() + 8, row.top() + 3, row.width() - 16, row.height() - 6);
    if (swatch.width() <= 0 || swatch.height() <= 0) return;
    painter->save();
    painter->fillRect(swatch, index.data(StopColourRole).value<QColor>());
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};

// A grid[x][y] view of the column-major noise field.
struct TFieldColumns {
  const float* Data;
  int Height;
  const float* operator[](int x) const { return Data + static_cast<size_t>(x) * Height; }
};

int HeldSize(QSpinBox* box) {
  box->interpretText();
  return std::clamp(box->value(), TTextureGeneratorForm::MinSize, TTextureGeneratorForm::MaxSize);
}

}  // namespace

std::string TTextureGeneratorForm::PresetsPath() {
  return PresetsPathOverride.empty() ? JoinPath(ProgramFolder(), "textureSettings.tsf") : PresetsPathOverride;
}

TTextureGeneratorForm::TTextureGeneratorForm(QWidget* owner)
    : TTextureBasicForm(QStringLiteral("TextureGeneratorForm"), owner) {
  setWindowTitle(QStringLiteral("Texture Creator"));
  setMinimumSize(830, 420);
  LoadPresets();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* splitter = new QSplitter(this);
  outer->addWidget(splitter, 1);

  // Left: the pages above "Generate".
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(left);
  PageControl->setObjectName("PageControl");
  // Every page's tab shows whole: the pane is as wide as its tabs, never hiding one behind arrows.
  PageControl->setUsesScrollButtons(false);
  PageControl->setElideMode(Qt::ElideNone);
  leftLayout->addWidget(PageControl, 1);
  GenerateButton = new QPushButton(QStringLiteral("Generate"), left);
  GenerateButton->setObjectName("GenerateButton");
  GenerateButton->setToolTip(QStringLiteral("Completely regenerates the image performing all the calculations"));
  leftLayout->addWidget(GenerateButton);

  // Presets page.
  auto* presetsPage = new QWidget;
  auto* pl = new QVBoxLayout(presetsPage);
  PresetsList = new QTreeWidget(presetsPage);
  PresetsList->setObjectName("PresetsList");
  PresetsList->setHeaderLabels({QStringLiteral("Name")});
  PresetsList->setRootIsDecorated(false);
  PresetsList->setColumnWidth(0, 300);
  pl->addWidget(PresetsList, 1);
  auto* presetButtons = new QHBoxLayout;
  LoadBtn = new QPushButton(QStringLiteral("Load"), presetsPage);
  LoadBtn->setObjectName("LoadBtn");
  DeleteCurrentSettings = new QPushButton(QStringLiteral("Delete"), presetsPage);
  DeleteCurrentSettings->setObjectName("DeleteCurrentSettings");
  presetButtons->addWidget(LoadBtn);
  presetButtons->addWidget(DeleteCurrentSettings);
  pl->addLayout(presetButtons);
  auto* sizeGroup = new QGroupBox(QStringLiteral("Bitmap size"), presetsPage);
  auto* sl = new QFormLayout(sizeGroup);
  BitmapWidth = new QSpinBox(sizeGroup);
  BitmapWidth->setObjectName("BitmapWidth");
  BitmapHeight = new QSpinBox(sizeGroup);
  BitmapHeight->setObjectName("BitmapHeight");
  for (QSpinBox* b : {BitmapWidth, BitmapHeight}) {
    b->setRange(MinSize, MaxSize);
    b->setValue(256);
  }
  sl->addRow(QStringLiteral("Width"), BitmapWidth);
  sl->addRow(QStringLiteral("Height"), BitmapHeight);
  pl->addWidget(sizeGroup);
  PageControl->addTab(presetsPage, QStringLiteral("Presets"));

  // Parameters page.
  auto* paramsPage = new QWidget;
  auto* fl = new QFormLayout(paramsPage);
  NoiseType = new QComboBox(paramsPage);
  NoiseType->setObjectName("NoiseType");
  NoiseType->addItems({QStringLiteral("Smooth (Perlin)"), QStringLiteral("Multi Fractal"), QStringLiteral("Turbulence"),
                       QStringLiteral("Ridged MF"), QStringLiteral("Fractal Sum")});
  fl->addRow(QStringLiteral("Noise type"), NoiseType);
  auto* nameRow = new QHBoxLayout;
  SettingsName = new QLineEdit(paramsPage);
  SettingsName->setObjectName("SettingsName");
  SaveCurrentSettings = new QPushButton(QStringLiteral("Save"), paramsPage);
  SaveCurrentSettings->setObjectName("SaveCurrentSettings");
  nameRow->addWidget(SettingsName, 1);
  nameRow->addWidget(SaveCurrentSettings);
  fl->addRow(QStringLiteral("Name"), nameRow);
  auto* seedRow = new QHBoxLayout;
  Seed = new QLineEdit(paramsPage);
  Seed->setObjectName("Seed");
  ReseedButton = new QPushButton(QStringLiteral("Rand"), paramsPage);
  ReseedButton->setObjectName("ReseedButton");
  seedRow->addWidget(Seed, 1);
  seedRow->addWidget(ReseedButton);
  fl->addRow(QStringLiteral("Random Seed:"), seedRow);
  ScaleX = MakeFloatField(paramsPage, "ScaleX", 0.1f, 100, 1);
  ScaleY = MakeFloatField(paramsPage, "ScaleY", 0.1f, 100, 1);
  ShiftX = MakeFloatField(paramsPage, "ShiftX", -1000, 1000, 1);
  ShiftY = MakeFloatField(paramsPage, "ShiftY", -1000, 1000, 1);
  Displacement = MakeFloatField(paramsPage, "Displacement", -100, 100, 1);
  fl->addRow(QStringLiteral("Scale X:"), ScaleX);
  fl->addRow(QStringLiteral("Scale Y:"), ScaleY);
  fl->addRow(QStringLiteral("Shift X:"), ShiftX);
  fl->addRow(QStringLiteral("Shift Y:"), ShiftY);
  fl->addRow(QStringLiteral("Displacement:"), Displacement);
  Seamless = new QCheckBox(QStringLiteral("Seamless Tile"), paramsPage);
  Seamless->setObjectName("Seamless");
  fl->addRow(Seamless);
  AdvancedBtn = new QPushButton(QStringLiteral("Advanced"), paramsPage);
  AdvancedBtn->setObjectName("AdvancedBtn");
  fl->addRow(AdvancedBtn);
  PageControl->addTab(paramsPage, QStringLiteral("Parameters"));

  // Advanced page: each parameter with its track bar.
  auto* advancedPage = new QWidget;
  auto* al = new QFormLayout(advancedPage);
  auto addTracked = [&](const char* caption, TFloatEdit*& edit, QSlider*& bar, const char* name, const char* barName,
                        float min, float max, float step, int bmin, int bmax) {
    edit = MakeFloatField(advancedPage, name, min, max, step);
    bar = MakeTrackBar(advancedPage, barName, bmin, bmax);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(bar, 1);
    al->addRow(QString::fromUtf8(caption), row);
  };
  addTracked("Frequency:", Frequency, FrequencyTB, "Frequency", "FrequencyTB", 1, 10, 0.2f, 10, 100);
  addTracked("Persistence:", Persistence, PersistenceTB, "Persistence", "PersistenceTB", 0.1f, 1, 0.1f, 1, 100);
  addTracked("Octaves:", Octaves, OctavesTB, "Octaves", "OctavesTB", 1, 10, 0.5f, 1, 10);
  addTracked("Offset:", Offset, OffsetTB, "Offset", "OffsetTB", -1, 1, 0.1f, -10, 10);
  addTracked("Ridge Size:", RidgeSize, RidgeSizeTB, "RidgeSize", "RidgeSizeTB", 0.1f, 10, 0.2f, 1, 100);
  PageControl->addTab(advancedPage, QStringLiteral("Advanced"));

  // Colours page.
  auto* coloursPage = new QWidget;
  auto* cl = new QHBoxLayout(coloursPage);
  ColourMapList = new QListWidget(coloursPage);
  ColourMapList->setObjectName("ColourMapList");
  ColourMapList->setItemDelegate(new TColourStopDelegate(ColourMapList));
  cl->addWidget(ColourMapList, 1);
  auto* cb = new QVBoxLayout;
  AddColourButton = new QPushButton(QStringLiteral("Add"), coloursPage);
  AddColourButton->setObjectName("AddColourButton");
  ChangeColourButton = new QPushButton(QStringLiteral("Change"), coloursPage);
  ChangeColourButton->setObjectName("ChangeColourButton");
  DeleteColourButton = new QPushButton(QStringLiteral("Delete"), coloursPage);
  DeleteColourButton->setObjectName("DeleteColourButton");
  MoveColourUp = new QToolButton(coloursPage);
  MoveColourUp->setObjectName("MoveColourUp");
  MoveColourUp->setArrowType(Qt::UpArrow);
  MoveColourDown = new QToolButton(coloursPage);
  MoveColourDown->setObjectName("MoveColourDown");
  MoveColourDown->setArrowType(Qt::DownArrow);
  for (QWidget* w : {static_cast<QWidget*>(AddColourButton), static_cast<QWidget*>(ChangeColourButton),
                     static_cast<QWidget*>(DeleteColourButton), static_cast<QWidget*>(MoveColourUp),
                     static_cast<QWidget*>(MoveColourDown)})
    cb->addWidget(w);
  cb->addStretch(1);
  cl->addLayout(cb);
  PageControl->addTab(coloursPage, QStringLiteral("Colours"));

  // Lighting page.
  auto* lightPage = new QWidget;
  auto* ll = new QVBoxLayout(lightPage);
  LightCheck = new QCheckBox(QStringLiteral("Lighting"), lightPage);
  LightCheck->setObjectName("LightCheck");
  ll->addWidget(LightCheck);
  LightGroup = new QGroupBox(QStringLiteral(" Light Position"), lightPage);
  auto* lg = new QGridLayout(LightGroup);
  const TLightDirectionRows direction = AddLightDirectionRows(LightGroup, lg, 3);
  Lightx = direction.X;
  Lighty = direction.Y;
  Lightz = direction.Z;
  LightPosImage = direction.Sun;
  LightHeight = direction.Height;
  LightInfluence = direction.Influence;
  LightColour = new QLabel(LightGroup);
  LightColour->setObjectName("LightColour");
  LightColour->setFixedSize(40, 20);
  LightColour->setAutoFillBackground(true);
  ChangeColour = new QPushButton(QStringLiteral("..."), LightGroup);
  ChangeColour->setObjectName("ChangeColour");
  lg->addWidget(new QLabel(QStringLiteral("Colour"), LightGroup), 5, 0);
  lg->addWidget(LightColour, 5, 1);
  lg->addWidget(ChangeColour, 5, 2);
  ll->addWidget(LightGroup);
  ll->addStretch(1);
  PageControl->addTab(lightPage, QStringLiteral("Lighting"));

  // Right: the tool bar and the viewer.
  auto* right = new QWidget(splitter);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QHBoxLayout;
  ZoomResetButton = new QToolButton(right);
  ZoomResetButton->setObjectName("ZoomResetButton");
  ZoomResetButton->setText(QStringLiteral("&Zoom Reset"));
  ExportButton = new QToolButton(right);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setText(QStringLiteral("E&xport"));
  toolbar->addWidget(ZoomResetButton);
  toolbar->addWidget(ExportButton);
  toolbar->addStretch(1);
  rl->addLayout(toolbar);
  FResult.SetPixelFormat(TPixelFormat::pf32Bit);
  FResult.SetSize(256, 256);
  Viewer = new TBitmapViewer(right, &FResult);
  Viewer->setObjectName("Viewer");
  rl->addWidget(Viewer, 1);
  splitter->setStretchFactor(1, 1);

  // Bottom: OK/Cancel, shown only when asked.
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(31);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {OkButton, CancelButton}) b->setGeometry(0, 3, 75, 25);
  Panel1->installEventFilter(this);
  outer->addWidget(Panel1);
  Panel1->hide();

  // Wiring.
  connect(GenerateButton, &QPushButton::clicked, this, [this] { GenerateButtonClick(); });
  connect(PresetsList, &QTreeWidget::currentItemChanged, this,
          [this] { LoadBtn->setEnabled(PresetsList->currentItem() != nullptr); });
  connect(PresetsList, &QTreeWidget::itemDoubleClicked, this, [this] { LoadBtnClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(DeleteCurrentSettings, &QPushButton::clicked, this, [this] { DeleteCurrentSettingsClick(); });
  connect(SaveCurrentSettings, &QPushButton::clicked, this, [this] { SaveCurrentSettingsClick(); });
  connect(ReseedButton, &QPushButton::clicked, this, [this] { Seed->setText(QString::number(std::rand())); });
  connect(AdvancedBtn, &QPushButton::clicked, this, [this] { PageControl->setCurrentIndex(2); });
  connect(NoiseType, &QComboBox::currentIndexChanged, this, [this] { EnableNoiseParameters(); });
  TrackEditor(Frequency, FrequencyTB, 10, false);
  TrackEditor(Persistence, PersistenceTB, 100, false);
  TrackEditor(Octaves, OctavesTB, 1, true);
  TrackEditor(Offset, OffsetTB, 10, false);
  TrackEditor(RidgeSize, RidgeSizeTB, 10, false);
  connect(AddColourButton, &QPushButton::clicked, this, [this] { AddColourButtonClick(); });
  connect(ChangeColourButton, &QPushButton::clicked, this, [this] { ChangeColourButtonClick(); });
  connect(ColourMapList, &QListWidget::itemDoubleClicked, this, [this] { ChangeColourButtonClick(); });
  connect(DeleteColourButton, &QPushButton::clicked, this, [this] { DeleteColourButtonClick(); });
  connect(MoveColourUp, &QToolButton::clicked, this, [this] { MoveColour(true); });
  connect(MoveColourDown, &QToolButton::clicked, this, [this] { MoveColour(false); });
  connect(LightCheck, &QCheckBox::toggled, this, [this] { LightCheckClick(); });
  Lightx->OnChange = [this](QObject*) {
    FPresets.Current.LightVector[0] = Lightx->GetValue();
    DrawLightPosition();
  };
  Lighty->OnChange = [this](QObject*) { FPresets.Current.LightVector[1] = Lighty->GetValue(); };
  Lightz->OnChange = [this](QObject*) {
    FPresets.Current.LightVector[2] = Lightz->GetValue();
    DrawLightPosition();
  };
  LightPosImage->OnMouseDown = [this](int x, int y) {
    const int w = std::max(1, LightPosImage->width()), h = std::max(1, LightPosImage->height());
    Lightx->SetValue(float(x) / float(w) * 2 - 1);
    Lightz->SetValue(float(y) / float(h) * 2 - 1);
    DrawLightPosition();
  };
  connect(LightHeight, &QScrollBar::valueChanged, this, [this](int position) {
    Lighty->SetValue(1.0f - float(position) / float(LightHeight->maximum() - LightHeight->minimum()));
  });
  connect(LightInfluence, &QSlider::valueChanged, this,
          [this](int position) { FPresets.Current.LightInfluence = float(position); });
  connect(ChangeColour, &QPushButton::clicked, this, [this] { ChangeColourClick(); });
  LightColour->installEventFilter(this);
  connect(ZoomResetButton, &QToolButton::clicked, this, [this] { Viewer->KeepFitted(); });
  connect(ExportButton, &QToolButton::clicked, this, [this] { ExportClick(); });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  LetMouseMoveAboutPreview(Viewer);

  // Start-up: the presets, the controls, one generation.
  FPresetOperations = std::make_unique<TNoisePresetOperations>(
      FPresets, TNoisePresetOperations::TWindow{this, PresetsList, LoadBtn, SettingsName, [this] { ControlsToSettings(); },
                                                [this] {
                                                  SettingsToControls();
                                                  FillColourList();
                                                },
                                                [this] { GenerateButtonClick(); }});
  PageControl->setCurrentIndex(0);
  FillPresetsList();
  SettingsToControls();
  FillColourList();
  LightPosImage->Picture().SetSize(LightPosImage->width(), LightPosImage->height());
  GenerateNoise(HeldSize(BitmapWidth), HeldSize(BitmapHeight));
  Viewer->KeepFitted();
  LoadBtn->setEnabled(PresetsList->currentItem() != nullptr);
  LightCheckClick();
  DrawLightPosition();
}

TTextureGeneratorForm::~TTextureGeneratorForm() {
  // Whatever the result: presets saved, changed or deleted while the window was open are kept.
  SavePresets();
}

void TTextureGeneratorForm::LoadPresets() {
  FPresetsFile = TNoisePresetsStore(PresetsPath());
  FPresetsFile.Load(FPresets);
}

void TTextureGeneratorForm::SavePresets() {
  // A damaged file was set aside when the window opened; a failed write is reported and leaves
  // the previous file whole; presets unchanged are not written.
  FPresetsFile.Save(FPresets);
}

int TTextureGeneratorForm::Execute(bool showButtons) {
  Panel1->setVisible(showButtons);
  return int(ExecModal(*this));
}

QString TTextureGeneratorForm::SelectedPresetName() const {
  QTreeWidgetItem* item = PresetsList->currentItem();
  return item ? item->text(0) : QString();
}

void TTextureGeneratorForm::TrackEditor(TFloatEdit* edit, QSlider* bar, float scale, bool integerPart) {
  edit->OnChange = [this, edit, bar, scale, integerPart](QObject*) {
    if (FUpdating) return;
    FUpdating = true;
    const float v = edit->GetValue();
    bar->setValue(integerPart ? int(std::trunc(v)) : int(std::trunc(v * scale)));
    FUpdating = false;
  };
  connect(bar, &QSlider::valueChanged, this, [this, edit, scale, integerPart](int position) {
    if (FUpdating) return;
    FUpdating = true;
    edit->SetValue(integerPart ? float(position) : float(position) / scale);
    FUpdating = false;
  });
}

TNoiseFieldControls TTextureGeneratorForm::NoiseFields() const {
  return {NoiseType, Seed,   Seamless,  ScaleX,      ScaleY,        ShiftX,     ShiftY,   Displacement, Frequency,
          Persistence, Octaves, Offset, RidgeSize, FrequencyTB, PersistenceTB, OctavesTB, OffsetTB, RidgeSizeTB};
}

void TTextureGeneratorForm::ControlsToSettings() {
  TTexCreateSettings& s = FPresets.Current;
  s.Name = TrimmedName(SettingsName->text());  // " Alpha " is no preset of its own beside "Alpha"
  NoiseFields().Read(s);
  s.Lighting = LightCheck->isChecked();
  s.LightColour[0] = float(FLightRgb & 0xFF) / 255.0f;
  s.LightColour[1] = float((FLightRgb >> 8) & 0xFF) / 255.0f;
  s.LightColour[2] = float((FLightRgb >> 16) & 0xFF) / 255.0f;
  s.LightVector[0] = Lightx->GetValue();
  s.LightVector[1] = Lighty->GetValue();
  s.LightVector[2] = Lightz->GetValue();
  s.LightInfluence = float(LightInfluence->value());
}

void TTextureGeneratorForm::SettingsToControls() {
  const TTexCreateSettings s = FPresets.Current;  // the controls' change handlers write back into it
  SettingsName->setText(QString::fromStdString(s.Name.c_str()));
  NoiseFields().Write(s);
  LightCheck->setChecked(s.Lighting);
  auto channel = [](float c) { return unsigned(std::clamp(int(std::trunc(c * 255)), 0, 255)); };
  FLightRgb = channel(s.LightColour[0]) | channel(s.LightColour[1]) << 8 | channel(s.LightColour[2]) << 16;
  Lightx->SetValue(s.LightVector[0]);
  Lighty->SetValue(s.LightVector[1]);
  Lightz->SetValue(s.LightVector[2]);
  LightInfluence->setValue(int(std::trunc(s.LightInfluence)));
  FPresets.Current.LightVector[0] = s.LightVector[0];
  FPresets.Current.LightVector[1] = s.LightVector[1];
  FPresets.Current.LightVector[2] = s.LightVector[2];
  FPresets.Current.LightInfluence = s.LightInfluence;
  PaintLightColour();
  EnableNoiseParameters();
  DrawLightPosition();
}

void TTextureGeneratorForm::EnableNoiseParameters() { NoiseFields().EnableForNoiseType(); }

void TTextureGeneratorForm::FillPresetsList() { FPresetOperations->Fill(); }

void TTextureGeneratorForm::LoadBtnClick() { FPresetOperations->Load(); }

void TTextureGeneratorForm::SaveCurrentSettingsClick() { FPresetOperations->Save(); }

void TTextureGeneratorForm::DeleteCurrentSettingsClick() { FPresetOperations->Delete(); }

void TTextureGeneratorForm::GenerateButtonClick() {
  // Typed sizes are held to what the field and the picture can take.
  const int w = HeldSize(BitmapWidth), h = HeldSize(BitmapHeight);
  ControlsToSettings();
  GenerateNoise(w, h);
  Viewer->Invalidate();
}

void TTextureGeneratorForm::GenerateNoise(int w, int h) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (w != FFieldW || h != FFieldH) {
    FField.assign(static_cast<size_t>(w) * h, 0.0f);
    FFieldW = w;
    FFieldH = h;
    ++FAllocations;
  }
  FNoise.Settings = FPresets.Current;
  FNoise.CreateGenerator();
  ++FGenerations;
  if (FNoise.Generator()) {
    const TNoiseToHeightmap::TNoiseRect r = FNoise.NoiseRect();
    const float stepX = r.SX / static_cast<float>(w);
    const float stepY = r.SY / static_cast<float>(h);
    float x = r.X0;
    for (int i = 0; i < w; ++i) {
      float y = r.Y0;
      float* column = FField.data() + static_cast<size_t>(i) * h;
      for (int j = 0; j < h; ++j) {
        column[j] = FNoise.SampleCell(r, x, y);
        y += stepY;
      }
      x += stepX;
    }
  } else {
    // No generator for an unknown type: a flat field, which shows the first stop.
    std::fill(FField.begin(), FField.end(), 0.0f);
  }
  FMin = FMax = FField.empty() ? 0.0f : FField[0];
  for (float v : FField) {
    FMin = std::min(FMin, v);
    FMax = std::max(FMax, v);
  }
  ColouriseAndLight(FMax, FMin);
  QApplication::restoreOverrideCursor();
}

void TTextureGeneratorForm::ColouriseAndLight(float max, float min) {
  const int w = FFieldW, h = FFieldH;
  const TTexCreateSettings& s = FPresets.Current;
  FResult.SetPixelFormat(TPixelFormat::pf32Bit);
  FResult.SetSize(w, h);
  const float range = max - min;
  for (int y = 0; y < h; ++y) {
    uint8_t* line = FResult.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // A flat field has no ramp to spread over: it takes the first stop.
      const float t = range > 0 ? (FField[static_cast<size_t>(x) * h + y] - min) / range : 0.0f;
      const uint32_t c = s.ColourMap.GetColour(t);
      line[x * 4 + 0] = uint8_t((c >> 16) & 0xFF);
      line[x * 4 + 1] = uint8_t((c >> 8) & 0xFF);
      line[x * 4 + 2] = uint8_t(c & 0xFF);
      line[x * 4 + 3] = 0;
    }
  }
  if (!s.Lighting) return;
  TTerrainHeightMap relief(w, h);
  relief.LoadFromFloatGrid(TFieldColumns{FField.data(), h}, min, max);
  TDibBitmap lit;
  auto channel = [](float c) { return uint32_t(std::clamp(int(std::trunc(c * 255)), 0, 255)); };
  const uint32_t colour =
      channel(s.LightColour[0]) | channel(s.LightColour[1]) << 8 | channel(s.LightColour[2]) << 16;
  relief.RenderLighting(lit, TVector3d(s.LightVector[0], s.LightVector[1], s.LightVector[2]), colour);
  if (lit.Width() != w || lit.Height() != h) return;
  const float wl = s.LightInfluence * 0.01f;
  for (int y = 0; y < h; ++y) {
    uint8_t* line = FResult.ScanLine(y);
    const uint8_t* l = lit.ScanLine(y);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const int v = int(std::trunc((1 - wl) * line[x * 4 + k] + wl * l[x * 3 + k]));
        line[x * 4 + k] = uint8_t(std::clamp(v, 0, 255));
      }
  }
}

TColourMapCell* TTextureGeneratorForm::SelectedCell() const {
  QListWidgetItem* item = ColourMapList->currentItem();
  if (!item) return nullptr;
  auto* cell = reinterpret_cast<TColourMapCell*>(item->data(Qt::UserRole).value<quintptr>());
  return FPresets.Current.ColourMap.IndexOf(cell) >= 0 ? cell : nullptr;
}

void TTextureGeneratorForm::FillColourList(TColourMapCell* cell) {
  ColourMapList->clear();
  const TColourMapList& stops = FPresets.Current.ColourMap;
  QListWidgetItem* selected = nullptr;
  for (int32_t i = 0; i < stops.Count(); ++i) {
    auto* item = new QListWidgetItem(ColourMapList);
    item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(stops[i])));
    item->setData(StopColourRole, ToQColor(stops[i]->Colour));
    item->setSizeHint(QSize(250, 20));
    if (!selected || stops[i] == cell) selected = item;
  }
  if (selected) ColourMapList->setCurrentItem(selected);
}

void TTextureGeneratorForm::AddColourButtonClick() {
  const std::optional<unsigned> colour = Dialogs().AskColour(0);
  if (!colour) return;
  FillColourList(FPresets.Current.ColourMap.Add(*colour & 0xFFFFFF));
}

void TTextureGeneratorForm::ChangeColourButtonClick() {
  TColourMapCell* cell = SelectedCell();
  if (!cell) return;
  const std::optional<unsigned> colour = Dialogs().AskColour(cell->Colour);
  if (!colour) return;
  cell->Colour = *colour & 0xFFFFFF;
  FillColourList(cell);
}

void TTextureGeneratorForm::DeleteColourButtonClick() {
  TColourMapCell* cell = SelectedCell();
  if (!cell) return;
  FPresets.Current.ColourMap.RemoveAndDelete(cell);
  FillColourList();
}

void TTextureGeneratorForm::MoveColour(bool up) {
  TColourMapCell* cell = SelectedCell();
  if (!cell) return;
  TColourMapList& stops = FPresets.Current.ColourMap;
  const int32_t i = stops.IndexOf(cell);
  const int32_t j = up ? i - 1 : i + 1;
  if (j < 0 || j >= stops.Count()) return;
  stops.Swap(i, j);
  FillColourList(cell);
}

void TTextureGeneratorForm::LightCheckClick() {
  const bool on = LightCheck->isChecked();
  FPresets.Current.Lighting = on;
  LightGroup->setEnabled(on);
  for (TFloatEdit* e : {Lightx, Lighty, Lightz}) e->SetEnabled(on);
}

void TTextureGeneratorForm::DrawLightPosition() {
  TDibBitmap& pic = LightPosImage->Picture();
  const int w = LightPosImage->width(), h = LightPosImage->height();
  if (w <= 0 || h <= 0) return;
  pic.SetPixelFormat(TPixelFormat::pf24Bit);
  pic.SetSize(w, h);
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(Qt::black);
    const float x = FPresets.Current.LightVector[0], z = FPresets.Current.LightVector[2];
    p.drawLine(int((w * x + w) / 2), int((h * z + h) / 2), w / 2, h / 2);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* line = pic.ScanLine(y);
    const uchar* src = image.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      line[x * 3 + 0] = src[x * 3 + 2];
      line[x * 3 + 1] = src[x * 3 + 1];
      line[x * 3 + 2] = src[x * 3 + 0];
    }
  }
  LightPosImage->update();
}

void TTextureGeneratorForm::PaintLightColour() {
  QPalette palette = LightColour->palette();
  palette.setColor(QPalette::Window, ToQColor(FLightRgb));
  LightColour->setPalette(palette);
}

void TTextureGeneratorForm::ChangeColourClick() {
  const std::optional<unsigned> colour = Dialogs().AskColour(FLightRgb);
  if (!colour) return;
  FLightRgb = *colour & 0xFFFFFF;
  FPresets.Current.LightColour[0] = float(FLightRgb & 0xFF) / 255.0f;
  FPresets.Current.LightColour[1] = float((FLightRgb >> 8) & 0xFF) / 255.0f;
  FPresets.Current.LightColour[2] = float((FLightRgb >> 16) & 0xFF) / 255.0f;
  FPresets.Current.LightColour[3] = 0;
  PaintLightColour();
}

void TTextureGeneratorForm::ExportClick() { SaveTextureBitmap(FResult); }

void TTextureGeneratorForm::Panel1Resize() {
  const int centre = Panel1->width() / 2;
  OkButton->move(centre - OkButton->width() - 4, OkButton->y());
  CancelButton->move(centre + 4, CancelButton->y());
}

bool TTextureGeneratorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) Panel1Resize();
  if (watched == LightColour && event->type() == QEvent::MouseButtonDblClick && LightCheck->isChecked())
    ChangeColourClick();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TTextureGeneratorForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    GenerateButtonClick();
    return;
  }
  TTextureBasicForm::keyPressEvent(event);
}
