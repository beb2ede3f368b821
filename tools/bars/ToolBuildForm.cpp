#include "tools/bars/ToolBuildForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "foundation/UniqueNames.h"
#include "foundation/image/Bitmap32.h"
#include "ui/HelpSystem.h"
#include "services/EditorServices.h"
#include "tools/BrushTools.h"

namespace {
// The pictures of the three drawn shapes: a soft dome, a peak and a plateau. The bottom-left
// pixel's colour (the background) is drawn transparent by the button, so only pixels of exactly
// that colour vanish: the disc is drawn smooth on a clear picture and each pixel then becomes
// either wholly the disc's or the background's, with no edge pixel half mixed with it.
QPixmap ShapeGlyph(uint8_t shape) {
  QImage disc(16, 16, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  QPainter p(&disc);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QPointF centre(8, 8);
  QRadialGradient g(centre, 7);
  switch (shape) {
    case BuildShapePoint:
      g.setColorAt(0, Qt::white);
      g.setColorAt(0.3, QColor(90, 90, 90));
      g.setColorAt(1, QColor(30, 30, 30));
      break;
    case BuildShapeFlat:
      g.setColorAt(0, Qt::white);
      g.setColorAt(0.8, QColor(220, 220, 220));
      g.setColorAt(1, QColor(60, 60, 60));
      break;
    default:
      g.setColorAt(0, Qt::white);
      g.setColorAt(1, QColor(40, 40, 40));
      break;
  }
  p.setBrush(g);
  p.drawEllipse(centre, 7, 7);
  p.end();
  QImage image(16, 16, QImage::Format_RGB32);
  const QRgb background = qRgb(255, 0, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb c = disc.pixel(x, y);  // not premultiplied
      image.setPixel(x, y, qAlpha(c) >= 128 ? qRgb(qRed(c), qGreen(c), qBlue(c)) : background);
    }
  return QPixmap::fromImage(image);
}

TXPThemeSpeedButton* MakeShapeButton(QWidget* parent, const char* name, const QString& hint) {
  auto* b = new TXPThemeSpeedButton(parent);
  b->setObjectName(name);
  b->SetFlat(true);
  b->setCheckable(true);
  b->setFixedSize(23, 22);
  b->setToolTip(hint);
  return b;
}
}  // namespace

TToolBuildForm::TToolBuildForm(QWidget* owner, TEditorServices* editor, TTerrainBuildTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolBuildForm")), FTool(tool) {
  AddLabel(QStringLiteral("Brush:"));
  BrushWidth = AddGridEdit("BrushWidth");
  AddLabel(QStringLiteral("Strength:"));
  BrushStrength = AddHeightEdit("BrushStrength", 1, 10000, 1, 500);
  AddLabel(QStringLiteral("Type:"));
  RoundBrush = MakeShapeButton(ToolBarPanel, "RoundBrush", QStringLiteral("Round Brush"));
  PointBrush = MakeShapeButton(ToolBarPanel, "PointBrush", QStringLiteral("Point Brush"));
  FlatBrush = MakeShapeButton(ToolBarPanel, "FlatBrush", QStringLiteral("Flat Brush "));
  BitmapBrush = MakeShapeButton(ToolBarPanel, "BitmapBrush", QStringLiteral("Custom Brush "));
  RoundBrush->SetGlyph(ShapeGlyph(BuildShapeRound));
  PointBrush->SetGlyph(ShapeGlyph(BuildShapePoint));
  FlatBrush->SetGlyph(ShapeGlyph(BuildShapeFlat));
  FShapeGroup = new QButtonGroup(this);
  FShapeGroup->setExclusive(true);
  for (TXPThemeSpeedButton* b : {RoundBrush, PointBrush, FlatBrush, BitmapBrush}) {
    FShapeGroup->addButton(b);
    AddToPanel(b);
  }
  ChangeBitmapBrush = new QPushButton(QStringLiteral("..."), ToolBarPanel);
  ChangeBitmapBrush->setObjectName("ChangeBitmapBrush");
  ChangeBitmapBrush->setFixedSize(24, 22);
  AddToPanel(ChangeBitmapBrush);
  UseFixedHeight = AddCheckBox("UseFixedHeight", QStringLiteral("Fixed Height:"));
  FixedHeight = AddHeightEdit("FixedHeight", -32767, 32767, -4000, 4000);

  RegisterConvertEdits();
  if (!FTool) return;
  LoadSettings();
  SetHelpKeyword(ToolBarPanel, FTool->GetToolId() == tiDig ? "dig.htm" : "build.htm");
  DrawCustomBrushGlyph();

  // Connected once the settings are shown, so that loading hands the tool only what was stored.
  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  BrushStrength->OnChange = [this](QObject*) { BrushStrengthChange(); };
  FixedHeight->OnChange = [this](QObject*) { FixedHeightChange(); };
  for (TXPThemeSpeedButton* b : {RoundBrush, PointBrush, FlatBrush, BitmapBrush})
    connect(b, &QAbstractButton::clicked, this, [this] { RoundBrushClick(); });
  connect(ChangeBitmapBrush, &QAbstractButton::clicked, this, [this] { ChangeBitmapBrushClick(); });
  connect(UseFixedHeight, &QAbstractButton::toggled, this, [this] { UseFixedHeightClick(); });
}

TToolBuildForm::~TToolBuildForm() { SaveSettings(); }

std::string TToolBuildForm::Name(const char* buildName, const char* digName) const {
  return FTool && FTool->GetToolId() == tiDig ? digName : buildName;
}

void TToolBuildForm::LoadSettings() {
  int32_t width = FTool->GetWidth();
  if (!RegistryFormSaver.OpenRegistry()) {
    BrushWidth->SetValue(width);
    BrushStrength->SetValue(FTool->GetStrength());
    UseFixedHeight->setChecked(FTool->GetUseFixedHeight());
    FixedHeight->SetValue(FTool->GetFixedHeight());
    FTool->SetWidth(width);
    FTool->SetBrushName(TSimpleString());
    PressShapeButton(FTool->GetShape());
    RoundBrushClick();
    return;
  }
  // The width reaches the tool in every case: its setter also sizes the 3D view's brush circle,
  // which then shows the width of the tool that is current.
  LoadInteger(Name("BrushWidth", "DigBrushWidth"), BrushWidth, width, width);
  FTool->SetWidth(width);
  int32_t value = 0;
  if (LoadInteger(Name("BrushStrength", "DigBrushStrength"), BrushStrength, FTool->GetStrength(), value))
    FTool->SetStrength(value);
  LoadFirstUnit(Name("BuildBrushWidthFirstUnit", "DigBrushWidthFirstUnit"), BrushWidth);
  LoadFirstUnit(Name("BuildBrushStrengthFirstUnit", "DigBrushStrengthFirstUnit"), BrushStrength);
  bool use = false;
  if (LoadBool(Name("BuildUseFixedHeight", "DigUseFixedHeight"), UseFixedHeight, FTool->GetUseFixedHeight(), use))
    FTool->SetUseFixedHeight(use);
  if (LoadInteger(Name("BuildFixedHeight", "DigFixedHeight"), FixedHeight, FTool->GetFixedHeight(), value))
    FTool->SetFixedHeight(value);
  LoadFirstUnit(Name("BuildFixedHeightFirstUnit", "DigFixedHeightFirstUnit"), FixedHeight);

  // Only the low byte of the stored shape counts.
  int shape = FTool->GetShape();
  if (RegistryFormSaver.ReadInteger(Name("BrushShape", "DigBrushShape"), shape)) shape &= 0xFF;
  PressShapeButton(uint8_t(shape));
  RoundBrushClick();

  std::string group, name;
  RegistryFormSaver.ReadString(Name("BuildBrushGroup", "DigBrushGroup"), group);
  RegistryFormSaver.ReadString(Name("BuildBrushName", "DigBrushName"), name);
  // Taken as the paint brushes' names are read, so a name kept with spaces around it finds its brush.
  FTool->SetBrushGroup(WithoutOuterSpaces(TSimpleString(group)));
  FTool->SetBrushName(WithoutOuterSpaces(TSimpleString(name)));
  RegistryFormSaver.CloseRegistry();
}

void TToolBuildForm::SaveSettings() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger(Name("BrushWidth", "DigBrushWidth"), FTool->GetWidth());
  RegistryFormSaver.SaveInteger(Name("BrushStrength", "DigBrushStrength"), FTool->GetStrength());
  RegistryFormSaver.SaveInteger(Name("BrushShape", "DigBrushShape"), FTool->GetShape());
  SaveFirstUnit(Name("BuildBrushWidthFirstUnit", "DigBrushWidthFirstUnit"), BrushWidth);
  SaveFirstUnit(Name("BuildBrushStrengthFirstUnit", "DigBrushStrengthFirstUnit"), BrushStrength);
  RegistryFormSaver.SaveBool(Name("BuildUseFixedHeight", "DigUseFixedHeight"), FTool->GetUseFixedHeight());
  RegistryFormSaver.SaveInteger(Name("BuildFixedHeight", "DigFixedHeight"), FTool->GetFixedHeight());
  SaveFirstUnit(Name("BuildFixedHeightFirstUnit", "DigFixedHeightFirstUnit"), FixedHeight);
  RegistryFormSaver.SaveString(Name("BuildBrushGroup", "DigBrushGroup"), FTool->GetBrushGroup().c_str());
  RegistryFormSaver.SaveString(Name("BuildBrushName", "DigBrushName"), FTool->GetBrushName().c_str());
  RegistryFormSaver.CloseRegistry();
}

void TToolBuildForm::PressShapeButton(uint8_t shape) {
  switch (shape) {
    case BuildShapePoint: PointBrush->setChecked(true); break;
    case BuildShapeFlat: FlatBrush->setChecked(true); break;
    case BuildShapeCustom: BitmapBrush->setChecked(true); break;
    default: RoundBrush->setChecked(true); break;
  }
}

void TToolBuildForm::BrushWidthChange() { FTool->SetWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolBuildForm::BrushStrengthChange() { FTool->SetStrength(TruncToInt(BrushStrength->GetValue())); }

void TToolBuildForm::RoundBrushClick() {
  uint8_t shape = BuildShapeRound;
  if (RoundBrush->isChecked())
    shape = BuildShapeRound;
  else if (PointBrush->isChecked())
    shape = BuildShapePoint;
  else if (FlatBrush->isChecked())
    shape = BuildShapeFlat;
  else if (BitmapBrush->isChecked())
    shape = BuildShapeCustom;
  FTool->SetShape(shape);
}

void TToolBuildForm::ChangeBitmapBrushClick() {
  if (GetEditor()) GetEditor()->ChooseCustomBrush(*FTool);
  DrawCustomBrushGlyph();
  BitmapBrush->setChecked(true);
  RoundBrushClick();
}

void TToolBuildForm::UseFixedHeightClick() { FTool->SetUseFixedHeight(UseFixedHeight->isChecked()); }

void TToolBuildForm::FixedHeightChange() { FTool->SetFixedHeight(TruncToInt(FixedHeight->GetValue())); }

void TToolBuildForm::DrawCustomBrushGlyph() {
  TBitmap32 glyph;
  FTool->DrawCustomBrushGlyph(glyph);
  // Opaque: the button makes the background (the bottom-left colour) transparent itself.
  QImage image(glyph.Width(), glyph.Height(), QImage::Format_RGBX8888);
  for (int32_t y = 0; y < glyph.Height(); ++y)
    for (int32_t x = 0; x < glyph.Width(); ++x) {
      const uint32_t w = glyph.PixelWord(x, y);
      image.setPixel(x, y, qRgb(int(w & 0xFF), int(w >> 8 & 0xFF), int(w >> 16 & 0xFF)));
    }
  BitmapBrush->SetGlyph(QPixmap::fromImage(image));
  BitmapBrush->update();
}
