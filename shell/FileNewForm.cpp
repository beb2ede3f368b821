#include "shell/FileNewForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "foundation/SimpleString.h"
#include "project/HeightMapEditorSettings.h"

namespace {

constexpr int kPredefinedCount = 6;

// The entries of the texture size list, in the order of the texture size index.
const char* const kTextureSizeTexts[] = {"32x32",   "64x64",     "128x128",   "256x256",
                                         "512x512", "1024x1024", "2048x2048", "4069x4096"};

// Numbers in the details as the rest of the program prints a double.
QString NumberText(double value) { return QString::fromUtf8(TSimpleString(value).c_str()); }

QLabel* MakeLabel(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

// ---------------------------------------------------------------------------------------------

void TFileNewSettings::LoadFromProject(const THeightMapEditorSettings& project) {
  TileSize = project.TileSize;
  WaterHeight = project.WaterHeight;
  HeightScale = project.HeightScale;
  TextureSizeIndex = project.TextureSizeIndex;
}

void TFileNewSettings::StoreInProject(THeightMapEditorSettings& project) const {
  project.TileSize = TileSize;
  project.WaterHeight = WaterHeight;
  project.HeightScale = HeightScale;
  project.TextureSizeIndex = TextureSizeIndex;
}

// ---------------------------------------------------------------------------------------------

TFileNewForm::TFileNewForm(QWidget* owner, TFileNewSettings& settings)
    : TTextureBasicForm(QStringLiteral("FileNewForm"), owner), FSettings(settings) {
  setWindowTitle(QStringLiteral("New File"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  UsePredefined = new QRadioButton(QStringLiteral("Predefined size"), this);
  UsePredefined->setObjectName("UsePredefined");
  Label11 = MakeLabel("Height map size:", this);
  Label11->setObjectName("Label11");
  HeightMapSize = THeightmapSizeRows::MakeSizeList(this);
  UseCustomSize = new QRadioButton(QStringLiteral("Custom size"), this);
  UseCustomSize->setObjectName("UseCustomSize");
  // The two size options are one choice of their own. Left to sharing their parent, they would
  // count the auto generation options as theirs too: with one of those chosen, a click on the
  // chosen size option would clear it and leave no size option chosen.
  auto* sizeChoice = new QButtonGroup(this);
  sizeChoice->setExclusive(true);
  sizeChoice->addButton(UsePredefined);
  sizeChoice->addButton(UseCustomSize);
  xPrompt = MakeLabel("X:", this);
  xPrompt->setObjectName("xPrompt");
  CustomX = THeightmapSizeRows::MakeSizeEdit(this, "CustomX");
  yPrompt = MakeLabel("Y:", this);
  yPrompt->setObjectName("yPrompt");
  CustomY = THeightmapSizeRows::MakeSizeEdit(this, "CustomY");
  CurrentValuesBtn = THeightmapSizeRows::MakeCurrentButton(this);
  AspectBtn = THeightmapSizeRows::MakeAspectButton(this);
  FSizeRows = {UsePredefined, Label11,   HeightMapSize, UseCustomSize,    xPrompt,        CustomX,
               yPrompt,       CustomY,   AspectBtn,     CurrentValuesBtn, settings.Width, settings.Height};

  HeightScale1 = MakeFloatEdit("HeightScale1", 0, 100, 1);
  TileSize1 = MakeFloatEdit("TileSize1", 1, 1000000, 100);
  WaterHeight1 = MakeFloatEdit("WaterHeight1", 0, 100, 1);
  TexSizeCombo = new QComboBox(this);
  TexSizeCombo->setObjectName("TexSizeCombo");
  for (const char* s : kTextureSizeTexts) TexSizeCombo->addItem(QString::fromUtf8(s));
  ClearObjectsCB = new QCheckBox(QStringLiteral("Clear Current Objects"), this);
  ClearObjectsCB->setObjectName("ClearObjectsCB");

  AutoGenerationGroup = new QGroupBox(QStringLiteral("Auto Generation"), this);
  AutoGenerationGroup->setObjectName("AutoGenerationGroup");
  AutoTerrainCB = new QRadioButton(QStringLiteral("Auto Terrain and Texture"), AutoGenerationGroup);
  AutoTerrainCB->setObjectName("AutoTerrainCB");
  AutoTextureCB = new QRadioButton(QStringLiteral("Auto Texture"), AutoGenerationGroup);
  AutoTextureCB->setObjectName("AutoTextureCB");
  NoAutoCB = new QRadioButton(QStringLiteral("None"), AutoGenerationGroup);
  NoAutoCB->setObjectName("NoAutoCB");
  auto* autoColumn = new QVBoxLayout(AutoGenerationGroup);
  autoColumn->addWidget(AutoTerrainCB);
  autoColumn->addWidget(AutoTextureCB);
  autoColumn->addWidget(NoAutoCB);

  HeightDetails = new QPlainTextEdit(this);
  HeightDetails->setObjectName("HeightDetails");
  HeightDetails->setReadOnly(true);
  HeightDetails->setFixedHeight(80);

  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("CancelButton");

  auto* grid = new QGridLayout(this);
  int row = FSizeRows.AddTo(grid, 0, 3, true);
  grid->addWidget(MakeLabel("Height scale:", this), row, 0);
  grid->addWidget(HeightScale1, row, 1);
  grid->addWidget(MakeLabel("heightmap unit -> meters", this), row++, 2);
  grid->addWidget(MakeLabel("Tile size:", this), row, 0);
  grid->addWidget(TileSize1, row, 1);
  grid->addWidget(MakeLabel("metres", this), row++, 2);
  grid->addWidget(MakeLabel("Water height:", this), row, 0);
  grid->addWidget(WaterHeight1, row, 1);
  grid->addWidget(MakeLabel("metres", this), row++, 2);
  grid->addWidget(MakeLabel("Output texture size:", this), row, 0);
  grid->addWidget(TexSizeCombo, row++, 1);
  grid->addWidget(ClearObjectsCB, row++, 0, 1, 3);
  grid->addWidget(AutoGenerationGroup, row++, 0, 1, 3);
  grid->addWidget(HeightDetails, row++, 0, 1, 3);
  grid->addLayout(CentredButtonRow(OkButton, CancelButton), row++, 0, 1, 3);
  grid->setColumnStretch(2, 1);

  // The handlers are in place before the settings are read: checking a size choice while reading
  // them enables its controls, as a click would.
  CustomX->OnChange = [this](QObject*) { CustomXChange(); };
  CustomY->OnChange = [this](QObject*) { CustomYChange(); };
  HeightScale1->OnChange = [this](QObject*) { HeightScale1Change(); };
  TileSize1->OnChange = [this](QObject*) { TileSize1Change(); };
  WaterHeight1->OnChange = [this](QObject*) { WaterHeight1Change(); };
  connect(HeightMapSize, &QComboBox::activated, this, [this] { HeightMapSizeChange(); });
  // A choice runs its handler whenever it becomes checked, by a click, the keyboard or the code.
  connect(UsePredefined, &QRadioButton::toggled, this, [this](bool on) {
    if (on) UsePredefinedClick();
  });
  connect(UseCustomSize, &QRadioButton::toggled, this, [this](bool on) {
    if (on) UseCustomSizeClick();
  });
  connect(CurrentValuesBtn, &QPushButton::clicked, this, [this] { CurrentValuesBtnClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  LoadSettings();
}

TFloatEdit* TFileNewForm::MakeFloatEdit(const char* name, float min, float max, float step) {
  auto* e = new TFloatEdit(this);
  e->setObjectName(name);
  // The maximum first: a minimum above the default maximum would be refused.
  e->SetMax(max);
  e->SetMin(min);
  e->SetIncrement(step);
  e->SetShowButtons(true);
  // The control offers a layout no size of its own: keep the height of its edit.
  e->setFixedSize(90, e->Edit()->height());
  return e;
}

int TFileNewForm::FindPredefinedSize(int32_t width, int32_t height) {
  if (width != height) return -1;
  for (int i = 0; i < kPredefinedCount; ++i)
    if (width == kPredefinedSizes[i]) return i;
  return -1;
}

void TFileNewForm::GetPredefinedSize(int index, int32_t& width, int32_t& height) {
  if (index < 0 || index >= kPredefinedCount) return;
  width = height = kPredefinedSizes[index];
}

uint8_t TFileNewForm::GetAutoGeneration() const {
  if (AutoTerrainCB->isChecked()) return TFileNewSettings::AutoTerrainAndTexture;
  if (AutoTextureCB->isChecked()) return TFileNewSettings::AutoTexture;
  return TFileNewSettings::NoAutoGeneration;
}

void TFileNewForm::SetAutoGeneration(int value) {
  if (value == TFileNewSettings::AutoTerrainAndTexture)
    AutoTerrainCB->setChecked(true);
  else if (value == TFileNewSettings::AutoTexture)
    AutoTextureCB->setChecked(true);
  else
    NoAutoCB->setChecked(true);
}

void TFileNewForm::LoadSettings() {
  const TFileNewSettings& s = FSettings;
  CustomX->SetValue(s.Width);
  CustomY->SetValue(s.Height);
  HeightScale1->SetValue(s.HeightScale);
  TileSize1->SetValue(s.TileSize);
  WaterHeight1->SetValue(s.WaterHeight);
  ClearObjectsCB->setChecked(s.ClearObjects);

  const int entry = FindPredefinedSize(s.Width, s.Height);
  if (entry >= 0) {
    UsePredefined->setChecked(true);
    HeightMapSize->setCurrentIndex(entry);
    HeightMapSizeChange();
  } else {
    UsePredefined->setChecked(false);
    UseCustomSize->setChecked(true);
    HeightMapSize->setCurrentIndex(0);
    CustomX->SetValue(s.Width);
    CustomY->SetValue(s.Height);
  }
  // An index outside the list selects no entry; OK then leaves the record's index as it is.
  TexSizeCombo->setCurrentIndex(s.TextureSizeIndex < TexSizeCombo->count() ? s.TextureSizeIndex : -1);

  bool autoRead = false;
  if (RegistryFormSaver.OpenRegistry()) {
    bool b = false;
    int v = 0;
    if (RegistryFormSaver.ReadBool("clearObjects", b)) ClearObjectsCB->setChecked(b);
    // Stored sizes pass through the edits, which hold them inside their range. The aspect lock is
    // read after them, so they are taken as stored.
    if (RegistryFormSaver.ReadInteger("CustomSizeX", v)) CustomX->SetValue(v);
    if (RegistryFormSaver.ReadInteger("CustomSizeY", v)) CustomY->SetValue(v);
    b = false;
    AspectBtn->SetDown(RegistryFormSaver.ReadBool("LockAspect", b) && b);
    if (RegistryFormSaver.ReadInteger("AutoGeneration", v)) {
      SetAutoGeneration(v);
      autoRead = true;
    }
    RegistryFormSaver.CloseRegistry();
  }
  // Without a stored choice the record's holds; a choice is always made.
  if (!autoRead) SetAutoGeneration(s.AutoGeneration);
  UpdateDetails();
}

void TFileNewForm::HeightMapSizeChange() {
  int32_t w = TruncToInt(CustomX->GetValue());
  int32_t h = TruncToInt(CustomY->GetValue());
  const int entry = HeightMapSize->currentIndex();
  if (entry >= 0 && entry < kPredefinedCount) {
    GetPredefinedSize(entry, w, h);
    CustomX->SetValue(w);
    CustomY->SetValue(h);
  }
  UpdateDetails();
}

void TFileNewForm::UsePredefinedClick() {
  HeightMapSizeChange();
  FSizeRows.UpdateEnabling();
}

void TFileNewForm::UseCustomSizeClick() {
  FSizeRows.UpdateEnabling();
  UpdateDetails();
}

void TFileNewForm::CustomXChange() {
  FSizeRows.CustomXChanged();
  UpdateDetails();
}

void TFileNewForm::CustomYChange() {
  FSizeRows.CustomYChanged();
  UpdateDetails();
}

void TFileNewForm::CurrentValuesBtnClick() { FSizeRows.PutCurrentSize(); }

void TFileNewForm::UpdateDetails() {
  // The handlers may run while the dialog is still being built.
  if (!HeightDetails) return;
  const double tile = TileSize1->GetValue();
  // The width of the size shown: a stored custom size can stand in the edits while a predefined
  // size is chosen.
  double x = CustomX->GetValue();
  if (UsePredefined->isChecked() && HeightMapSize->currentIndex() >= 0 && HeightMapSize->currentIndex() < kPredefinedCount) {
    int32_t w = 0, h = 0;
    GetPredefinedSize(HeightMapSize->currentIndex(), w, h);
    x = w;
  }
  const double scale = HeightScale1->GetValue();
  QStringList lines;
  lines << QStringLiteral("Region covered : ") + NumberText(tile) + QStringLiteral(" metres");
  lines << QStringLiteral("Pixel width : ") + NumberText(x > 0 ? tile / x : 0.0) + QStringLiteral(" metres");
  lines << QStringLiteral("Altitude unit : ") + NumberText(scale) + QStringLiteral(" metres");
  if (scale > 0)
    lines << QStringLiteral("Water height (heightmap units) : ") + NumberText(WaterHeight1->GetValue() / scale);
  else
    lines << QStringLiteral("Water height (heightmap units) : Invalid height unit");
  // One repaint for the four lines.
  HeightDetails->setUpdatesEnabled(false);
  HeightDetails->setPlainText(lines.join(QLatin1Char('\n')));
  HeightDetails->setUpdatesEnabled(true);
}

void TFileNewForm::StoreSettings() {
  TFileNewSettings& s = FSettings;
  const int32_t typedX = TruncToInt(CustomX->GetValue());
  const int32_t typedY = TruncToInt(CustomY->GetValue());
  if (UsePredefined->isChecked()) {
    GetPredefinedSize(HeightMapSize->currentIndex(), s.Width, s.Height);
  } else {
    s.Width = typedX;
    s.Height = typedY;
  }
  s.HeightScale = HeightScale1->GetValue();
  s.TileSize = TileSize1->GetValue();
  s.WaterHeight = WaterHeight1->GetValue();
  s.ClearObjects = ClearObjectsCB->isChecked();
  const int texture = TexSizeCombo->currentIndex();
  if (texture >= 0) s.TextureSizeIndex = static_cast<uint8_t>(texture);
  s.AutoGeneration = GetAutoGeneration();

  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("clearObjects", s.ClearObjects);
    // The typed sizes, whichever size choice is on.
    RegistryFormSaver.SaveInteger("CustomSizeX", typedX);
    RegistryFormSaver.SaveInteger("CustomSizeY", typedY);
    RegistryFormSaver.SaveBool("LockAspect", AspectBtn->Down());
    RegistryFormSaver.SaveInteger("AutoGeneration", s.AutoGeneration);
    RegistryFormSaver.CloseRegistry();
  }
}

void TFileNewForm::OkButtonClick() {
  StoreSettings();
  accept();
}
