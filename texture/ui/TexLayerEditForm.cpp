#include "texture/ui/TexLayerEditForm.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/Progress.h"
#include "foundation/SimpleString.h"
#include "foundation/WrapAngle.h"
#include "foundation/image/Bitmap32.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "texture/BitmapRotation.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "texture/HeightMapLayer.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/RangeDials.h"
#include "texture/ui/SeamlessBitmapForm.h"
#include "services/EditorServices.h"
#include "texture/ui/BitmapImage.h"
#include "ui/NameRules.h"

TTexLayerEditForm::TTextureCreator TTexLayerEditForm::TextureCreator;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float MinAspectRange = 0.00001f;

TFloatEdit* NewEdit(QWidget* parent, const char* name, float lo, float hi, float step) {
  auto* e = new TFloatEdit(parent);
  e->setObjectName(name);
  e->SetMin(lo);
  e->SetMax(hi);
  e->SetIncrement(step);
  e->SetShowButtons(true);
  return e;
}

// A unit editor over [lo, hi] with a drop-down slider over the nominal range. Only edits that hold
// a length in grid units offer the switch to metres.
TConvertEdit* NewConvert(QWidget* parent, const char* name, double lo, double hi, float step, float nominalLo,
                         float nominalHi, bool metres) {
  auto* e = new TConvertEdit(parent);
  e->setObjectName(name);
  e->setMinimumSize(170, 28);
  e->SetMinValue(lo);
  e->SetMaxValue(hi);
  e->SetNominalMin(nominalLo);
  e->SetNominalMax(nominalHi);
  e->SetIncrement(step);
  e->SetShowButtons(true);
  e->SetShowValuePanel(false);
  e->SetFirstUnitName(QStringLiteral("grid units"));
  e->SetFirstUnitAbbr(QStringLiteral("g"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  e->SetShowConvertButtons(metres);
  return e;
}

TIntegerEdit* NewSeed(QWidget* parent, const char* name) {
  auto* e = new TIntegerEdit(parent);
  e->setObjectName(name);
  e->SetIntMin(0);
  e->SetIntMax(100);
  e->SetIntIncrement(1);
  e->SetRangeCheck(false);
  e->SetShowButtons(true);
  return e;
}

QSlider* NewBar(QWidget* parent, const char* name) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(0, 100);
  bar->setTickInterval(10);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

// A small plot of a blend curve's weight across its band (parameter 0.5), for the curve lists.
QIcon CurveIcon(int curve) {
  constexpr int w = 32, h = 16;
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  QPointF last;
  for (int x = 0; x < w; ++x) {
    const float weight = std::clamp(
        TTextureLayer::GetBlendValue((x + 0.5f) / w, 0.0f, 1.0f, int8_t(curve), 0.5f), 0.0f, 1.0f);
    const QPointF point(x, (h - 2) * (1.0f - weight) + 1);
    if (x > 0) painter.drawLine(last, point);
    last = point;
  }
  painter.end();
  return QIcon(pixmap);
}

QComboBox* NewCurves(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setIconSize(QSize(32, 16));
  for (int i = 0; i < BlendCurveCount; ++i) box->addItem(CurveIcon(i), QString::fromLatin1(BlendCurveCaptions[i]));
  return box;
}

// "%.3g" in the C locale.
QString General3(double value) { return QString::fromStdString([&] {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return std::string(text);
}()); }

// The main window above the owner, or the one main window of the application.
TEditorServices* FindServices(QWidget* owner) {
  for (QWidget* w = owner; w; w = w->parentWidget())
    if (auto* services = dynamic_cast<TEditorServices*>(w)) return services;
  TEditorServices* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* services = dynamic_cast<TEditorServices*>(w)) {
      if (found && found != services) return nullptr;
      found = services;
    }
  return found;
}

int Position(float value) { return std::clamp(TruncToInt(double(value) * 100.0), 0, 100); }

class TPreviewProgress : public TProgress {
public:
  TPreviewProgress(TBitmapImage& picture, const bool& stop) : FPicture(picture), FStop(stop) {}
  bool Step(int64_t, int64_t) override {
    FPicture.repaint();
    QApplication::processEvents();
    return !FStop;
  }

private:
  TBitmapImage& FPicture;
  const bool& FStop;
};

}  // namespace

std::string TTexLayerEditForm::ExtractFileTitle(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const std::string tail = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = tail.rfind('.');
  return dot == std::string::npos ? tail : tail.substr(0, dot);
}

TTexLayerEditForm::TTexLayerEditForm(QWidget* owner, bool embed, const std::string& repository,
                                     THeightMapLayer* baseLayer, THeightMapLayer* ownerLayer)
    : TTextureBasicForm(QStringLiteral("TexLayerEditForm"), owner),
      FServices(FindServices(owner)),
      FBaseLayer(baseLayer),
      FOwnerLayer(ownerLayer),
      FEmbed(embed),
      FRepository(repository),
      FLastTexturePath(repository),
      FLastSaveTexturePath(repository) {
  setWindowTitle(QStringLiteral("Texture Layer Edit"));
  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");

  // Texture page.
  auto* texturePage = new QWidget;
  NameEdit = new QLineEdit(texturePage);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setToolTip(QStringLiteral("Layer Name"));
  Enabled = new QCheckBox(QStringLiteral("Enabled"), texturePage);
  Enabled->setObjectName("Enabled");
  JPEG = new QCheckBox(QStringLiteral("Use JPEG Compression"), texturePage);
  JPEG->setObjectName("JPEG");
  TextureImage = new TBitmapImage(texturePage);
  TextureImage->setObjectName("TextureImage");
  TextureImage->setFixedSize(128, 128);
  auto button = [&](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), texturePage);
    b->setObjectName(name);
    return b;
  };
  LoadButton = button("Load...", "LoadButton");
  SaveButton = button("Save...", "SaveButton");
  MakeSeamless = button("Seamless...", "MakeSeamless");
  Button1 = button("Create...", "Button1");
  SolidColour = button("Solid...", "SolidColour");
  auto* attributes = new QGroupBox(QStringLiteral("Texture attributes"), texturePage);
  AutoScaleTexture = new QRadioButton(QStringLiteral("Auto-scale"), attributes);
  AutoScaleTexture->setObjectName("AutoScaleTexture");
  ManualScaleTexture = new QRadioButton(QStringLiteral("Manual scale"), attributes);
  ManualScaleTexture->setObjectName("ManualScaleTexture");
  TextureScale = new QLineEdit(attributes);
  TextureScale->setObjectName("TextureScale");
  TextureScale->setToolTip(QStringLiteral("Scale 1.0 = stretch over whole heightmap"));
  OverallWeight = NewBar(attributes, "OverallWeight");
  RotateAngle = new QLineEdit(attributes);
  RotateAngle->setObjectName("RotateAngle");
  DoRotate = new QPushButton(QStringLiteral("Apply"), attributes);
  DoRotate->setObjectName("DoRotate");
  {
    auto* f = new QFormLayout(attributes);
    f->addRow(AutoScaleTexture, ManualScaleTexture);
    f->addRow(QStringLiteral("Scale"), TextureScale);
    f->addRow(QStringLiteral("Overall weight"), OverallWeight);
    auto* angle = new QHBoxLayout;
    angle->addWidget(RotateAngle);
    angle->addWidget(DoRotate);
    f->addRow(QStringLiteral("Angle"), angle);
    auto* g = new QGridLayout(texturePage);
    g->addWidget(NameEdit, 0, 0, 1, 2);
    g->addWidget(Enabled, 0, 2);
    g->addWidget(TextureImage, 1, 0, 5, 1);
    g->addWidget(LoadButton, 1, 1);
    g->addWidget(SaveButton, 2, 1);
    g->addWidget(MakeSeamless, 3, 1);
    g->addWidget(Button1, 4, 1);
    g->addWidget(SolidColour, 5, 1);
    g->addWidget(attributes, 6, 0, 1, 3);
    g->addWidget(JPEG, 7, 0);
  }
  Pages->addTab(texturePage, QStringLiteral("Texture"));

  // Settings page: the three constraint groups.
  auto* settingsPage = new QWidget;
  auto group = [&](const char* check, const char* name, QCheckBox*& use, QGroupBox*& box) {
    use = new QCheckBox(QString::fromLatin1(check), settingsPage);
    use->setObjectName(name);
    box = new QGroupBox(settingsPage);
  };
  group("Altitude Constraints", "UseAltitude", UseAltitude, AltitudeGroup);
  group("Slope Constraints", "UseSlope", UseSlope, SlopeGroup);
  group("Aspect Constraints", "UseAspect", UseAspect, AspectGroup);
  AltitudeMin = NewConvert(AltitudeGroup, "AltitudeMin", -10000, 10000, 0.1f, -1, 1, true);
  AltitudeMax = NewConvert(AltitudeGroup, "AltitudeMax", -10000, 10000, 0.1f, -1, 1, true);
  AltitudeBlendFn = NewCurves(AltitudeGroup, "AltitudeBlendFn");
  AltitudeBlendParam = NewBar(AltitudeGroup, "AltitudeBlendParam");
  AltitudeDial = new TBitmapImage(AltitudeGroup);
  SlopeMin = NewConvert(SlopeGroup, "SlopeMin", 0, 90, 1, 0, 90, false);
  SlopeMax = NewConvert(SlopeGroup, "SlopeMax", 0, 90, 1, 0, 90, false);
  SlopeBlendFn = NewCurves(SlopeGroup, "SlopeBlendFn");
  SlopeBlendParam = NewBar(SlopeGroup, "SlopeBlendParam");
  SlopeDial = new TBitmapImage(SlopeGroup);
  AspectDir = NewEdit(AspectGroup, "AspectDir", 0, 360, 1);
  AspectDirAng = new TAngleEdit(AspectGroup);
  AspectDirAng->setObjectName("AspectDirAng");
  AspectDirAng->setFixedSize(48, 48);
  AspectRange = NewConvert(AspectGroup, "AspectRange", MinAspectRange, 360, 1, MinAspectRange, 360, false);
  AspectRange->SetValue(MinAspectRange);
  AspectBlendFn = NewCurves(AspectGroup, "AspectBlendFn");
  AspectBlendParam = NewBar(AspectGroup, "AspectBlendParam");
  AspectDial = new TBitmapImage(AspectGroup);
  for (TBitmapImage* dial : {AltitudeDial, SlopeDial, AspectDial}) dial->setFixedSize(64, 64);
  {
    auto fill = [](QGroupBox* box, std::initializer_list<std::pair<const char*, QWidget*>> rows, QWidget* dial) {
      auto* f = new QFormLayout;
      for (const auto& [caption, w] : rows) f->addRow(QString::fromLatin1(caption), w);
      auto* h = new QHBoxLayout(box);
      h->addLayout(f, 1);
      h->addWidget(dial);
    };
    fill(AltitudeGroup,
         {{"Min", AltitudeMin}, {"Max", AltitudeMax}, {"Blend fn:", AltitudeBlendFn}, {"Blend param:", AltitudeBlendParam}},
         AltitudeDial);
    fill(SlopeGroup,
         {{"Min", SlopeMin}, {"Max", SlopeMax}, {"Blend fn:", SlopeBlendFn}, {"Blend param:", SlopeBlendParam}},
         SlopeDial);
    fill(AspectGroup,
         {{"Direction", AspectDir}, {"Compass", AspectDirAng}, {"Angle Range", AspectRange},
          {"Blend fn:", AspectBlendFn}, {"Blend param:", AspectBlendParam}},
         AspectDial);
    auto* v = new QVBoxLayout(settingsPage);
    for (auto [use, box] : {std::pair{UseAltitude, AltitudeGroup}, {UseSlope, SlopeGroup}, {UseAspect, AspectGroup}}) {
      v->addWidget(use);
      v->addWidget(box);
    }
  }
  Pages->addTab(settingsPage, QStringLiteral("Settings"));

  // Roughness page: the roughness and fractal-coverage groups.
  RoughnessPage = new QWidget(this);
  UseRoughness = new QCheckBox(QStringLiteral("Roughness"), RoughnessPage);
  UseRoughness->setObjectName("UseRoughness");
  RoughnessGroup = new QGroupBox(RoughnessPage);
  RoughScale = NewConvert(RoughnessGroup, "RoughScale", 0, 1, 0.1f, 0, 1, false);
  RoughBlend = NewConvert(RoughnessGroup, "RoughBlend", 0, 1, 0.1f, 0, 1, false);
  RoughFractal = NewConvert(RoughnessGroup, "RoughFractal", 0.1, 200, 0.1f, 0.1f, 200, false);
  RoughMimic = NewConvert(RoughnessGroup, "RoughMimic", 0, 1, 0.1f, 0, 1, false);
  RoughSeed = NewSeed(RoughnessGroup, "RoughSeed");
  auto* roughRand = new QPushButton(QStringLiteral("Rand"), RoughnessGroup);
  roughRand->setObjectName("ReseedButton");
  UseFractalCoverage = new QCheckBox(QStringLiteral("Fractal Coverage"), RoughnessPage);
  UseFractalCoverage->setObjectName("UseFractalCoverage");
  FractalGroup = new QGroupBox(RoughnessPage);
  FractalCoverage = NewConvert(FractalGroup, "FractalCoverage", 0, 1, 0.1f, 0, 1, false);
  FractalCoverageStrength = NewConvert(FractalGroup, "FractalCoverageStrength", 0, 1, 0.1f, 0, 1, false);
  FractalSeed = NewSeed(FractalGroup, "FractalSeed");
  auto* fractalRand = new QPushButton(QStringLiteral("Rand"), FractalGroup);
  fractalRand->setObjectName("ReseedFractal");
  FractalSeamless = new QCheckBox(QStringLiteral("Seamless"), FractalGroup);
  FractalSeamless->setObjectName("FractalSeamless");
  FractalReversePhase = new QCheckBox(QStringLiteral("Reverse Phase"), FractalGroup);
  FractalReversePhase->setObjectName("FractalReversePhase");
  FractalEverywhere = new QRadioButton(QStringLiteral("Apply everywhere"), FractalGroup);
  FractalEverywhere->setObjectName("FractalEverywhere");
  FractalContraintBlend = new QRadioButton(QStringLiteral("Apply only where constraint blending"), FractalGroup);
  FractalContraintBlend->setObjectName("FractalContraintBlend");
  RoughImage = new TBitmapImage(RoughnessGroup);
  RoughImage->setObjectName("RoughImage");
  FractalImage = new TBitmapImage(FractalGroup);
  FractalImage->setObjectName("FractalImage");
  for (TBitmapImage* picture : {RoughImage, FractalImage}) picture->setFixedSize(64, 64);
  {
    auto* r = new QFormLayout(RoughnessGroup);
    r->addRow(QStringLiteral("Y-Scale"), RoughScale);
    r->addRow(QStringLiteral("Blend"), RoughBlend);
    r->addRow(QStringLiteral("XZ Scale"), RoughFractal);
    r->addRow(QStringLiteral("Slope delta"), RoughMimic);
    auto* seed = new QHBoxLayout;
    seed->addWidget(RoughSeed);
    seed->addWidget(roughRand);
    r->addRow(QStringLiteral("Random seed"), seed);
    r->addRow(RoughImage);
    auto* f = new QFormLayout(FractalGroup);
    f->addRow(QStringLiteral("Coverage"), FractalCoverage);
    f->addRow(QStringLiteral("Strength"), FractalCoverageStrength);
    auto* fseed = new QHBoxLayout;
    fseed->addWidget(FractalSeed);
    fseed->addWidget(fractalRand);
    f->addRow(QStringLiteral("Random seed"), fseed);
    f->addRow(FractalSeamless, FractalReversePhase);
    f->addRow(FractalEverywhere);
    f->addRow(FractalContraintBlend);
    f->addRow(FractalImage);
    auto* v = new QVBoxLayout(RoughnessPage);
    v->addWidget(UseRoughness);
    v->addWidget(RoughnessGroup);
    v->addWidget(UseFractalCoverage);
    v->addWidget(FractalGroup);
  }
  // The page is built so that its values travel in and out, but the user never sees it.
  RoughnessPage->setEnabled(false);
  RoughnessPage->hide();
  connect(UseRoughness, &QCheckBox::clicked, this, [this] {
    RoughnessGroup->setEnabled(UseRoughness->isChecked());
    DrawRoughness();
  });
  connect(UseFractalCoverage, &QCheckBox::clicked, this, [this] {
    FractalGroup->setEnabled(UseFractalCoverage->isChecked());
    DrawFractal();
  });
  connect(roughRand, &QPushButton::clicked, this, [this] {
    RoughSeed->SetIntValue(std::rand());
    DrawRoughness();
  });
  connect(fractalRand, &QPushButton::clicked, this, [this] {
    FractalSeed->SetIntValue(std::rand());
    DrawFractal();
  });
  RoughSeed->OnChange = [this](QObject*) { DrawRoughness(); };
  RoughFractal->OnChange = [this](QObject*) { DrawRoughness(); };
  FractalSeed->OnChange = [this](QObject*) { DrawFractal(); };
  for (TConvertEdit* e : {FractalCoverage, FractalCoverageStrength}) e->OnChange = [this](QObject*) { DrawFractal(); };
  for (QCheckBox* box : {FractalSeamless, FractalReversePhase})
    connect(box, &QCheckBox::clicked, this, [this] { DrawFractal(); });

  // Altitudes switch between grid units and metres by the document's cell size; every unit editor
  // is refreshed by the main window when that changes.
  for (TConvertEdit* e : {AltitudeMin, AltitudeMax}) {
    e->OnGetScale = [services = FServices](QObject*, double& scale) {
      if (services) scale = GetCellSizeFactor(services);
    };
  }
  if (FServices)
    for (TConvertEdit* e : findChildren<TConvertEdit*>()) FServices->RegisterConvertEdit(e);

  PreviewImage = new TBitmapImage(this);
  PreviewImage->setObjectName("PreviewImage");
  PreviewImage->setFixedSize(128, 128);
  UpdatePreview = new QPushButton(QStringLiteral("Update Preview"), this);
  UpdatePreview->setObjectName("UpdatePreview");
  StopButton = new QPushButton(QStringLiteral("Stop"), this);
  StopButton->setObjectName("StopButton");
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("CancelButton");
  {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(Pages, 1);
    auto* preview = new QHBoxLayout;
    preview->addWidget(PreviewImage);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(UpdatePreview);
    buttons->addWidget(StopButton);
    buttons->addStretch();
    preview->addLayout(buttons);
    preview->addStretch();
    root->addLayout(preview);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OkButton);
    bottom->addSpacing(8);
    bottom->addWidget(CancelButton);
    bottom->addStretch();
    root->addLayout(bottom);
  }

  StopButton->setEnabled(false);
  UpdatePreview->setEnabled(FOwnerLayer && FOwnerLayer->HasMaskCells());
  if (RegistryFormSaver.OpenRegistry()) {
    std::string text;
    int value = 0;
    if (RegistryFormSaver.ReadString("LastTexturePath", text)) FLastTexturePath = text;
    if (RegistryFormSaver.ReadInteger("LastTextureIndex", value)) FLastTextureIndex = value;
    if (RegistryFormSaver.ReadString("LastSaveTexturePath", text)) FLastSaveTexturePath = text;
    if (RegistryFormSaver.ReadInteger("LastSaveTextureIndex", value)) FLastSaveTextureIndex = value;
    if (RegistryFormSaver.ReadInteger("LastSolidColour", value)) FSolidColour = uint32_t(value) & 0xFFFFFF;
    RegistryFormSaver.CloseRegistry();
  }
  JPEG->hide();

  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(MakeSeamless, &QPushButton::clicked, this, [this] { MakeSeamlessClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(SolidColour, &QPushButton::clicked, this, [this] { SolidColourClick(); });
  connect(DoRotate, &QPushButton::clicked, this, [this] { DoRotateClick(); });
  connect(ManualScaleTexture, &QRadioButton::toggled, this,
          [this] { TextureScale->setEnabled(ManualScaleTexture->isChecked()); });
  connect(UseAltitude, &QCheckBox::clicked, this, [this] { UseGroupClick(UseAltitude, AltitudeGroup); });
  connect(UseSlope, &QCheckBox::clicked, this, [this] { UseGroupClick(UseSlope, SlopeGroup); });
  connect(UseAspect, &QCheckBox::clicked, this, [this] { UseGroupClick(UseAspect, AspectGroup); });
  connect(AltitudeBlendFn, &QComboBox::currentIndexChanged, this,
          [this] { CurveChange(AltitudeBlendFn, AltitudeBlendParam); });
  connect(SlopeBlendFn, &QComboBox::currentIndexChanged, this, [this] { CurveChange(SlopeBlendFn, SlopeBlendParam); });
  connect(AspectBlendFn, &QComboBox::currentIndexChanged, this,
          [this] { CurveChange(AspectBlendFn, AspectBlendParam); });
  // Min and max hold each other: a min above its max becomes the max, a max below its min the min.
  auto couple = [this](TConvertEdit* min, TConvertEdit* max) {
    min->OnChange = [this, min, max](QObject*) {
      if (FCoupling) return;
      if (min->GetValue() > max->GetValue()) min->SetValue(max->GetValue());
      DrawDials();
    };
    max->OnChange = [this, min, max](QObject*) {
      if (FCoupling) return;
      if (max->GetValue() < min->GetValue()) max->SetValue(min->GetValue());
      DrawDials();
    };
  };
  couple(AltitudeMin, AltitudeMax);
  couple(SlopeMin, SlopeMax);
  // Direction and compass picker move in step.
  AspectDir->OnChange = [this](QObject*) {
    if (FCoupling) return;
    FCoupling = true;
    AspectDirAng->SetDegrees(WrapAngle360(450.0f - AspectDir->GetValue()));
    FCoupling = false;
    DrawDials();
  };
  AspectDirAng->OnChange = [this](QObject*) {
    if (FCoupling) return;
    FCoupling = true;
    AspectDir->SetValue(WrapAngle360(450.0f - AspectDirAng->GetDegrees()));
    FCoupling = false;
    DrawDials();
  };
  AspectRange->OnChange = [this](QObject*) { DrawDials(); };
  connect(UpdatePreview, &QPushButton::clicked, this, [this] { UpdatePreviewClick(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { FStop = true; });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

TTexLayerEditForm::~TTexLayerEditForm() {
  if (FServices)
    for (TConvertEdit* e : findChildren<TConvertEdit*>()) FServices->UnregisterConvertEdit(e);
  // The folders and the colour are kept after OK and after Cancel alike.
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveString("LastTexturePath", FLastTexturePath);
    RegistryFormSaver.SaveInteger("LastTextureIndex", FLastTextureIndex);
    RegistryFormSaver.SaveString("LastSaveTexturePath", FLastSaveTexturePath);
    RegistryFormSaver.SaveInteger("LastSaveTextureIndex", FLastSaveTextureIndex);
    RegistryFormSaver.SaveInteger("LastSolidColour", int(FSolidColour));
    RegistryFormSaver.CloseRegistry();
  }
}

const TDibBitmap& TTexLayerEditForm::Texture() const { return TextureImage->Picture(); }
const TDibBitmap& TTexLayerEditForm::PreviewPicture() const { return PreviewImage->Picture(); }

int TTexLayerEditForm::ShowModal() {
  const int result = int(ExecModal(*this));
  return result == int(TModalResult::OK) ? 1 : 2;
}

void TTexLayerEditForm::ShowTexture() {
  FTextureShown = true;
  TextureImage->show();
  TextureImage->update();
}

void TTexLayerEditForm::SetLayer(TTextureLayer* layer) {
  FLayer = layer;
  if (!layer) return;
  FCoupling = true;
  NameEdit->setText(QString::fromUtf8(layer->Name.c_str()));
  const std::string file = layer->TextureFile.c_str();
  FTextureFile = file == "none" ? std::string() : file;
  Enabled->setChecked(layer->Enabled);
  FSolid = false;
  if (layer->SolidColour) {
    FSolid = true;
    FSolidColour = uint32_t(layer->Colour) & 0xFFFFFF;
  }
  FTextureShown = false;
  TextureImage->hide();
  TextureImage->Picture() = TDibBitmap();
  FUnrotated.reset();
  if (layer->Texture && !layer->Texture->IsEmpty()) {
    layer->Texture->AssignToBitmap(TextureImage->Picture());
    ShowTexture();
    if (layer->Unrotated && !layer->Unrotated->IsEmpty()) {
      FUnrotated = std::make_unique<TDibBitmap>();
      layer->Unrotated->AssignToBitmap(*FUnrotated);
    }
  }
  AutoScaleTexture->setChecked(layer->AutoScaleOn);
  ManualScaleTexture->setChecked(!layer->AutoScaleOn);
  TextureScale->setText(General3(layer->Scale));
  OverallWeight->setValue(Position(layer->Weight));
  RotateAngle->setText(General3(double(layer->Angle) * 180.0 / Pi));
  DoRotateClick();
  TextureScale->setEnabled(ManualScaleTexture->isChecked());
  JPEG->setChecked(layer->StoreAsJPEG);

  UseAltitude->setChecked(layer->AltitudeOn);
  AltitudeMin->SetValue(layer->AltitudeMin);
  AltitudeMax->SetValue(layer->AltitudeMax);
  AltitudeBlendFn->setCurrentIndex(std::clamp<int>(layer->AltitudeCurve, 0, BlendCurveCount - 1));
  AltitudeBlendParam->setValue(Position(layer->AltitudeParam));
  UseSlope->setChecked(layer->SlopeOn);
  SlopeMax->SetValue(layer->SlopeMax);
  SlopeMin->SetValue(layer->SlopeMin);
  SlopeBlendFn->setCurrentIndex(std::clamp<int>(layer->SlopeCurve, 0, BlendCurveCount - 1));
  SlopeBlendParam->setValue(Position(layer->SlopeParam));

  UseAspect->setChecked(layer->AspectOn);
  // The band runs clockwise from its minimum; one stored wrapped (minimum above maximum, as the
  // object placement keeps its bands) has its middle half a range past the minimum too, not at the
  // plain mean of the two bounds.
  float range = WrapAngle360(layer->AspectMax - layer->AspectMin);
  if (range < MinAspectRange) range = 360.0f;
  const float direction = WrapAngle360(layer->AspectMin + range / 2.0f);
  AspectDir->SetValue(direction);
  AspectRange->SetValue(range);
  AspectDirAng->SetDegrees(WrapAngle360(360.0f - direction + 90.0f));
  AspectBlendFn->setCurrentIndex(std::clamp<int>(layer->AspectCurve, 0, BlendCurveCount - 1));
  AspectBlendParam->setValue(Position(layer->AspectParam));
  FCoupling = false;
  for (auto [curve, param] : {std::pair{AltitudeBlendFn, AltitudeBlendParam}, {SlopeBlendFn, SlopeBlendParam},
                              {AspectBlendFn, AspectBlendParam}})
    CurveChange(curve, param);
  UseGroupClick(UseAltitude, AltitudeGroup);
  UseGroupClick(UseSlope, SlopeGroup);
  UseGroupClick(UseAspect, AspectGroup);

  UseRoughness->setChecked(layer->RoughnessOn);
  RoughScale->SetValue(layer->RoughScale);
  RoughBlend->SetValue(layer->RoughBlend);
  RoughFractal->SetValue(layer->RoughFractal);
  RoughMimic->SetValue(layer->RoughMimic);
  RoughSeed->SetIntValue(layer->RoughSeed);
  UseFractalCoverage->setChecked(layer->FractalOn);
  FractalCoverage->SetValue(layer->FractalCoverage);
  FractalCoverageStrength->SetValue(layer->FractalStrength);
  FractalSeed->SetIntValue(layer->FractalSeed);
  FractalSeamless->setChecked(layer->FractalSeamless);
  FractalReversePhase->setChecked(layer->FractalReversePhase);
  FractalContraintBlend->setChecked(layer->FractalConstraintOnly);
  FractalEverywhere->setChecked(!layer->FractalConstraintOnly);
  RoughnessGroup->setEnabled(layer->RoughnessOn);
  FractalGroup->setEnabled(layer->FractalOn);
  DrawRoughness();
  DrawFractal();
}

void TTexLayerEditForm::StoreLayer(TTextureLayer& layer) const {
  layer.Name = TypedName(NameEdit);
  layer.TextureFile = TSimpleString(FTextureFile);
  layer.Enabled = Enabled->isChecked();
  layer.StoreAsJPEG = JPEG->isChecked();
  layer.SolidColour = FSolid;
  if (FSolid) layer.Colour = int32_t(FSolidColour);
  if (FTextureShown) {
    if (!layer.Texture) layer.Texture = std::make_unique<TBitmap32>();
    layer.Texture->AssignFromBitmap(TextureImage->Picture());
    if (FUnrotated) {
      TBitmap32 unrotated;
      unrotated.AssignFromBitmap(*FUnrotated);
      layer.SetUnrotatedTexture(&unrotated);
    } else {
      layer.SetUnrotatedTexture(nullptr);
    }
  }
  double number = 0;
  if (ParseNumberText(TextureScale->text(), number)) layer.Scale = float(number);
  layer.Weight = float(OverallWeight->value()) * 0.01f;
  layer.AutoScaleOn = AutoScaleTexture->isChecked();
  layer.AltitudeOn = UseAltitude->isChecked();
  layer.AltitudeCurve = int8_t(AltitudeBlendFn->currentIndex());
  layer.AltitudeParam = float(AltitudeBlendParam->value()) * 0.01f;
  if (ParseNumberText(RotateAngle->text(), number)) layer.Angle = float(number) * Pi / 180.0f;
  layer.AltitudeMin = AltitudeMin->GetValue();
  layer.AltitudeMax = AltitudeMax->GetValue();
  layer.SlopeOn = UseSlope->isChecked();
  layer.SlopeCurve = int8_t(SlopeBlendFn->currentIndex());
  layer.SlopeParam = float(SlopeBlendParam->value()) * 0.01f;
  layer.SlopeMin = SlopeMin->GetValue();
  layer.SlopeMax = SlopeMax->GetValue();
  layer.AspectOn = UseAspect->isChecked();
  const float direction = AspectDir->GetValue(), range = AspectRange->GetValue();
  layer.AspectMin = direction - range / 2.0f;
  layer.AspectMax = direction + range / 2.0f;
  layer.AspectCurve = int8_t(AspectBlendFn->currentIndex());
  layer.AspectParam = float(AspectBlendParam->value()) * 0.01f;
  layer.RoughnessOn = UseRoughness->isChecked();
  layer.RoughScale = float(RoughScale->GetValue());
  layer.RoughBlend = float(RoughBlend->GetValue());
  layer.RoughFractal = float(RoughFractal->GetValue());
  layer.RoughMimic = float(RoughMimic->GetValue());
  layer.RoughSeed = RoughSeed->GetIntValue();
  layer.FractalOn = UseFractalCoverage->isChecked();
  layer.FractalCoverage = float(FractalCoverage->GetValue());
  layer.FractalStrength = float(FractalCoverageStrength->GetValue());
  layer.FractalSeed = FractalSeed->GetIntValue();
  layer.FractalSeamless = FractalSeamless->isChecked();
  layer.FractalReversePhase = FractalReversePhase->isChecked();
  layer.FractalConstraintOnly = FractalContraintBlend->isChecked();
}

void TTexLayerEditForm::LoadButtonClick() {
  std::string file;
  TBitmapLoader loader(file, FLastTexturePath, FLastTextureIndex, "Load Texture");
  std::unique_ptr<TDibBitmap> picture = loader.GetBitmap();
  if (!picture) return;
  if (!FEmbed) {
    const TSimpleString path(file);
    if (!(path.StartsWithNoCase(TSimpleString(FRepository)) && file.size() > FRepository.size())) {
      MessageDlg("The bitmap file is not contained in, or under the repository directory; copy it into the "
                 "repository and re-load it",
                 TMsgDlgType::Error, mbOK);
      return;
    }
  }
  TextureImage->Picture() = std::move(*picture);
  FUnrotated.reset();
  DoRotateClick();
  FTextureFile = file;
  NameEdit->setText(QString::fromStdString(ExtractFileTitle(file)));
  TextureImage->Picture().SetPixelFormat(TPixelFormat::pf24Bit);
  ShowTexture();
  FSolid = false;
}

void TTexLayerEditForm::Button1Click() {
  if (!TextureCreator) return;
  TDibBitmap picture;
  std::string preset;
  if (!TextureCreator(this, picture, preset)) return;
  TextureImage->Picture() = std::move(picture);
  FUnrotated.reset();
  DoRotateClick();
  NameEdit->setText(QString::fromStdString(preset));
  TextureImage->Picture().SetPixelFormat(TPixelFormat::pf24Bit);
  ShowTexture();
  FSolid = false;
}

void TTexLayerEditForm::MakeSeamlessClick() {
  TDibBitmap& picture = TextureImage->Picture();
  if (picture.Width() <= 0 || picture.Height() <= 0) {
    MessageDlg("Please load an image first.", TMsgDlgType::Error, mbOK);
    return;
  }
  TSeamlessBitmapForm window(this, &picture);
  ExecModal(window);
  TextureImage->update();
}

void TTexLayerEditForm::SaveClick() {
  const TDibBitmap& picture = TextureImage->Picture();
  if (picture.Width() <= 0 || picture.Height() <= 0) {
    MessageDlg("Please load a valid texture first.", TMsgDlgType::Error, mbOK);
    return;
  }
  std::string file;
  TBitmapSaver saver(picture, file, FLastSaveTexturePath, FLastSaveTextureIndex, "Save Texture");
  saver.Execute();
}

void TTexLayerEditForm::SolidColourClick() {
  const std::optional<unsigned> colour = Dialogs().AskColour(FSolidColour);
  if (!colour) return;
  FSolidColour = *colour & 0xFFFFFF;
  TBitmap32 solid;
  solid.SetSize(16, 16);
  solid.Fill(0xFF000000u | FSolidColour);
  TDibBitmap& picture = TextureImage->Picture();
  solid.AssignToBitmap(picture);
  picture.SetPixelFormat(TPixelFormat::pf24Bit);
  FUnrotated.reset();
  FSolid = true;
  DoRotateClick();
  NameEdit->setText(QStringLiteral("Solid Colour"));
  ShowTexture();
}

void TTexLayerEditForm::DoRotateClick() {
  TDibBitmap& picture = TextureImage->Picture();
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  ShowTexture();
  double degrees = 0;
  if (!ParseNumberText(RotateAngle->text(), degrees)) degrees = 0;
  const float angle = float(degrees) * Pi / 180.0f;
  if (angle == 0.0f) {
    if (FUnrotated) {
      picture = std::move(*FUnrotated);
      FUnrotated.reset();
    }
    TextureImage->update();
    return;
  }
  // Every rotation starts again from the unrotated picture, so rotations never add up.
  if (FUnrotated)
    picture = *FUnrotated;
  else
    FUnrotated = std::make_unique<TDibBitmap>(picture);
  picture.SetPixelFormat(TPixelFormat::pf24Bit);
  if (std::unique_ptr<TDibBitmap> rotated = RotateBitmap(picture, angle)) picture = std::move(*rotated);
  TextureImage->update();
}

void TTexLayerEditForm::UseGroupClick(QCheckBox* use, QGroupBox* group) {
  group->setEnabled(use->isChecked());
  DrawDials();
}

void TTexLayerEditForm::CurveChange(QComboBox* curve, QSlider* param) {
  const bool on = curve->currentIndex() >= 3;
  param->setEnabled(on);
  param->setVisible(on);
}

void TTexLayerEditForm::DrawDials() {
  auto draw = [](TBitmapImage* dial, const std::function<void(TBitmap32&, int, int)>& paint) {
    TBitmap32 image;
    const int w = std::max(1, dial->width()), h = std::max(1, dial->height());
    image.SetSize(w, h);
    image.Fill(0xFFFFFFFFu);
    paint(image, w, h);
    image.AssignToBitmap(dial->Picture());
    dial->update();
  };
  draw(AltitudeDial, [this](TBitmap32& image, int w, int h) {
    DrawAltitudeRange(image, UseAltitude->isChecked(), AltitudeMin->GetValue(), AltitudeMax->GetValue(), 0, 0, w, h);
  });
  draw(SlopeDial, [this](TBitmap32& image, int w, int h) {
    DrawSlopeRange(image, UseSlope->isChecked(), SlopeMin->GetValue(), SlopeMax->GetValue(), 0, 0, w, h);
  });
  draw(AspectDial, [this](TBitmap32& image, int w, int h) {
    const float d = AspectDir->GetValue(), r = AspectRange->GetValue();
    DrawAspectRange(image, UseAspect->isChecked(), d - r / 2, d + r / 2, 0, 0, w, h);
  });
}

namespace {

// The recipe both pictures share: seamless fractal-sum noise over four units, lowered to start at 0.
void DrawNoise(TBitmapImage* picture, bool on, const std::function<void(TTexCreateSettings&)>& adjust) {
  const int w = std::max(1, picture->width()), h = std::max(1, picture->height());
  if (!on) {
    TBitmap32 grey;
    grey.SetSize(w, h);
    grey.Fill(0xFF808080u);
    grey.AssignToBitmap(picture->Picture());
    picture->update();
    return;
  }
  TNoiseToHeightmap noise;
  TTexCreateSettings settings;
  settings.NoiseType = 4;
  settings.CombineMode = 0;
  settings.Range = 20000;
  settings.ScaleX = settings.ScaleY = 4;
  settings.ShiftX = settings.ShiftY = 0;
  settings.Displacement = 0;
  settings.Seamless = true;
  settings.Frequency = 2.5f;
  settings.Persistence = 0.4f;
  settings.Octaves = 4;
  settings.Offset = 0;
  settings.RidgeSize = 0;
  adjust(settings);
  noise.Settings = settings;
  noise.SetSourceMap(nullptr);
  TTileHeightMap map(w, h);
  if (!noise.Generate(map)) return;
  map.RecalcMinMax();
  const int32_t lowest = map.Minimum;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) map.SetValue(x, y, map.GetValue(x, y) - lowest);
  map.RecalcMinMax();
  map.SaveToBitmap(picture->Picture());
  picture->update();
}

}  // namespace

void TTexLayerEditForm::DrawRoughness() {
  const int seed = RoughSeed->GetIntValue();
  DrawNoise(RoughImage, UseRoughness->isChecked(), [seed](TTexCreateSettings& s) { s.Seed = float(seed); });
}

void TTexLayerEditForm::DrawFractal() {
  const int seed = FractalSeed->GetIntValue();
  const bool seamless = FractalSeamless->isChecked(), invert = FractalReversePhase->isChecked();
  const float coverage = float(FractalCoverage->GetValue()), strength = float(FractalCoverageStrength->GetValue());
  DrawNoise(FractalImage, UseFractalCoverage->isChecked(), [=](TTexCreateSettings& s) {
    s.Seed = float(seed);
    s.Seamless = seamless;
    s.Invert = invert;
    s.BiasOn = coverage != 0.5f;
    s.BiasValue = std::clamp(coverage, 0.0001f, 0.9999f);
    s.GainOn = strength != 0.5f;
    s.GainValue = std::clamp(strength, 0.0001f, 0.9999f);
  });
}

void TTexLayerEditForm::UpdatePreviewClick() {
  if (FPreviewing) return;
  FPreviewing = true;
  StopButton->setEnabled(true);
  FStop = false;
  for (QWidget* w : std::initializer_list<QWidget*>{UpdatePreview, Pages, OkButton, CancelButton}) w->setEnabled(false);
  const TDibBitmap& picture = TextureImage->Picture();
  for (TFloatEdit* edit : findChildren<TFloatEdit*>()) edit->ForceUpdate();
  if (picture.Width() > 0 && picture.Height() > 0 && FOwnerLayer && FOwnerLayer->HasMaskCells()) {
    TTextureLayer layer;
    StoreLayer(layer);
    TDibBitmap& preview = PreviewImage->Picture();
    preview = TDibBitmap(256, 256, TPixelFormat::pf24Bit);
    TTextureLayer* const list[] = {&layer};
    TPreviewProgress progress(*PreviewImage, FStop);
    FOwnerLayer->GeneratePreview(preview, list, 1, &progress);
  }
  StopButton->setEnabled(false);
  FStop = false;
  for (QWidget* w : std::initializer_list<QWidget*>{UpdatePreview, Pages, OkButton, CancelButton}) w->setEnabled(true);
  PreviewImage->update();
  FPreviewing = false;
  if (FCloseRequested) done(int(TModalResult::Cancel));
}

void TTexLayerEditForm::OkButtonClick() {
  if (FPreviewing) return;
  const TDibBitmap& picture = TextureImage->Picture();
  if (picture.Width() == 0 || picture.Height() == 0) {
    MessageDlg("Invalid texture!", TMsgDlgType::Error, mbOK);
    return;
  }
  // The bounds as their texts read now; a text that is no number counts as 0.
  const auto typed = [](TConvertEdit* edit) {
    double value = 0;
    if (!ParseNumberText(edit->Editor()->Edit()->text(), value)) return 0.0;
    try {
      return edit->GetAdjustedTextValue(value);
    } catch (...) {
      return 0.0;
    }
  };
  bool good = true;
  if (UseAltitude->isChecked() && typed(AltitudeMin) > typed(AltitudeMax)) {
    MessageDlg("Bad altitude values (min is bigger than max!)", TMsgDlgType::Error, mbOK);
    good = false;
  }
  if (UseSlope->isChecked() && typed(SlopeMin) > typed(SlopeMax)) {
    MessageDlg("Bad slope values (min is bigger than max!)", TMsgDlgType::Error, mbOK);
    good = false;
  }
  if (!good) return;
  if (!NameIsFree()) return;
  // A number still being typed counts as entered.
  for (TFloatEdit* edit : findChildren<TFloatEdit*>()) edit->ForceUpdate();
  if (FLayer) StoreLayer(*FLayer);
  FLayer = nullptr;
  done(int(TModalResult::OK));
}

bool TTexLayerEditForm::NameIsFree() {
  if (!NameGiven(NameEdit)) return false;
  // Within the list the layer stands in (its parent's children, else the owner layer's list); a new
  // layer, in no list yet, is judged against the owner layer's list it is about to join, where a
  // taken name would otherwise be changed behind the person's back.
  const TTextureLayerList* list = !FLayer ? nullptr
                                  : FLayer->Parent ? FLayer->Parent->Children.get()
                                  : FOwnerLayer ? &FOwnerLayer->TextureLayers
                                                : nullptr;
  const TSimpleString name = TypedName(NameEdit);
  if (!list) return true;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->GetLayer(i) != FLayer && list->GetLayer(i)->Name == name) {
      SayNameTaken("Another texture layer", name, NameEdit);
      return false;
    }
  return true;
}

void TTexLayerEditForm::reject() {
  // Closing while the preview runs acts as Stop; the window closes once the preview returned.
  if (FPreviewing) {
    FStop = true;
    FCloseRequested = true;
    return;
  }
  done(int(TModalResult::Cancel));
}
