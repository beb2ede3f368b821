#include "tools/bars/ToolPaintForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/image/Bitmap32.h"
#include "ui/HelpSystem.h"
#include "services/EditorServices.h"
#include "tools/paint/TerrainPaintTool.h"

namespace {
// Runs the handler on a double click of the watched widget.
class TDoubleClickFilter : public QObject {
public:
  TDoubleClickFilter(QObject* parent, std::function<void()> handler) : QObject(parent), FHandler(std::move(handler)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      FHandler();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FHandler;
};

uint8_t Channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255); }
}  // namespace

const std::vector<TRememberedName>& RememberedPaintBrushPlaces() {
  static const std::vector<TRememberedName> places = {{"ToolPaintForm", "BrushName", "BrushGroup"},
                                                      {"ToolBuildForm", "BuildBrushName", "BuildBrushGroup"},
                                                      {"ToolBuildForm", "DigBrushName", "DigBrushGroup"}};
  return places;
}

const std::vector<TRememberedName>& RememberedPaintTexturePlaces() {
  static const std::vector<TRememberedName> places = {{"ToolPaintForm", "TextureName", "TextureGroup"}};
  return places;
}

TToolPaintForm::TToolPaintForm(QWidget* owner, TEditorServices* editor, TTerrainPaintTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolPaintForm")), FTool(tool) {
  AddLabel(QStringLiteral("Brush size:"));
  BrushWidth = AddGridEdit("BrushWidth");
  BrushWidth->SetValue(5);
  // The width counts pixels of the terrain texture, not heightmap cells: its first unit says so.
  BrushWidth->SetFirstUnitName(QStringLiteral("texture pixels"));
  BrushWidth->SetFirstUnitAbbr(QStringLiteral("p"));
  // The width counts texture pixels: a metre is a cell's metres over the texels of a cell.
  TTerrainPaintTool* t = tool;
  BrushWidth->OnGetScale = [editor, t](QObject*, double& scale) {
    if (!editor || !t) return;
    const float texels = t->TexelsPerCellX();
    scale = texels > 0 ? GetCellSizeFactor(editor) / texels : GetCellSizeFactor(editor);
  };
  AddLabel(QStringLiteral("Blend Strength:"));
  BlendAlpha = AddFractionEdit("BlendAlpha");
  UseSolidColour = AddCheckBox("UseSolidColour", QStringLiteral("Solid Colour"));
  BrushTexturePreview = new QLabel(ToolBarPanel);
  BrushTexturePreview->setObjectName("BrushTexturePreview");
  BrushTexturePreview->setFixedSize(64, 25);
  BrushTexturePreview->setScaledContents(true);
  BrushTexturePreview->installEventFilter(new TDoubleClickFilter(BrushTexturePreview, [this] { BrushTexturePreviewClick(); }));
  AddToPanel(BrushTexturePreview);
  Button1 = new QPushButton(QStringLiteral("..."), ToolBarPanel);
  Button1->setObjectName("Button1");
  Button1->setFixedSize(24, 22);
  AddToPanel(Button1);
  // Says what to do while a stroke would paint nothing (the whole sentence as its tip).
  PaintHint = new QLabel(ToolBarPanel);
  PaintHint->setObjectName("PaintHint");
  PaintHint->setStyleSheet(QStringLiteral("color: #b00000;"));
  PaintHint->hide();
  AddToPanel(PaintHint);
  SetHelpKeyword(ToolBarPanel, "paint.htm");

  RegisterConvertEdits();
  if (!FTool) return;
  LoadSettings();
  RefreshPreview();
  FTool->OnPreviewChanged = [this] { RefreshPreview(); };

  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  BlendAlpha->OnChange = [this](QObject*) { BlendAlphaChange(); };
  connect(UseSolidColour, &QAbstractButton::toggled, this, [this] { UseSolidColourClick(); });
  connect(Button1, &QAbstractButton::clicked, this, [this] { BrushTexturePreviewClick(); });
}

TToolPaintForm::~TToolPaintForm() {
  if (FTool) FTool->OnPreviewChanged = nullptr;
  SaveSettings();
}

void TToolPaintForm::LoadSettings() {
  if (!RegistryFormSaver.OpenRegistry()) {
    BrushWidth->SetValue(FTool->GetBrushWidth());
    BlendAlpha->SetValue(FTool->GetBlendAlpha());
    FTool->SetBrushWidth(FTool->GetBrushWidth());
    FTool->SetBrush(TSimpleString());
    FTool->SetTexture(TSimpleString());
    UseSolidColour->setChecked(FTool->GetUseSolidColour());
    return;
  }
  // Each value reaches the tool before the next is read: the names resolve against the paint
  // settings one after another.
  int32_t width = FTool->GetBrushWidth();
  LoadInteger("BrushWidth", BrushWidth, width, width);
  FTool->SetBrushWidth(width);
  float alpha = FTool->GetBlendAlpha();
  if (LoadFloat("BlendAlpha", BlendAlpha, alpha, alpha)) FTool->SetBlendAlpha(alpha);
  std::string text;
  FTool->SetBrushGroup(TSimpleString(RegistryFormSaver.ReadString("BrushGroup", text) ? text : std::string()));
  text.clear();
  FTool->SetBrush(TSimpleString(RegistryFormSaver.ReadString("BrushName", text) ? text : std::string()));
  text.clear();
  FTool->SetTextureGroup(TSimpleString(RegistryFormSaver.ReadString("TextureGroup", text) ? text : std::string()));
  text.clear();
  FTool->SetTexture(TSimpleString(RegistryFormSaver.ReadString("TextureName", text) ? text : std::string()));
  bool solid = FTool->GetUseSolidColour();
  if (RegistryFormSaver.ReadBool("UseSolidColour", solid)) FTool->SetUseSolidColour(solid);
  UseSolidColour->setChecked(FTool->GetUseSolidColour());
  int colour = 0;
  if (RegistryFormSaver.ReadInteger("SolidColour", colour))
    FTool->SetSolidColour((colour & 0xFF) / 255.0f, (colour >> 8 & 0xFF) / 255.0f, (colour >> 16 & 0xFF) / 255.0f);
  LoadFirstUnit("BrushWidthFirstUnit", BrushWidth);
  RegistryFormSaver.CloseRegistry();
}

void TToolPaintForm::SaveSettings() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("BrushWidth", FTool->GetBrushWidth());
  RegistryFormSaver.SaveFloat("BlendAlpha", FTool->GetBlendAlpha());
  SaveFirstUnit("BrushWidthFirstUnit", BrushWidth);
  RegistryFormSaver.SaveString("BrushGroup", FTool->GetBrushGroupName().c_str());
  RegistryFormSaver.SaveString("BrushName", FTool->GetBrushName().c_str());
  RegistryFormSaver.SaveString("TextureGroup", FTool->GetTextureGroupName().c_str());
  RegistryFormSaver.SaveString("TextureName", FTool->GetTextureName().c_str());
  RegistryFormSaver.SaveBool("UseSolidColour", FTool->GetUseSolidColour());
  const float* c = FTool->GetSolidColour();
  RegistryFormSaver.SaveInteger("SolidColour", Channel(c[0]) + Channel(c[1]) * 256 + Channel(c[2]) * 65536);
  RegistryFormSaver.CloseRegistry();
}

void TToolPaintForm::RefreshPreview() {
  if (!FTool || !PanelAlive()) return;
  TBitmap32 preview;
  FTool->DrawPreview(preview);
  QImage image(preview.Width(), preview.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < preview.Height(); ++y)
    for (int32_t x = 0; x < preview.Width(); ++x) {
      const uint8_t* p = preview.GetPixel(x, y);
      image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  BrushTexturePreview->setPixmap(QPixmap::fromImage(image));
  const std::string hint = FTool->MissingPaintHint();
  PaintHint->setText(hint.empty() ? QString() : QStringLiteral("Nothing to paint with: press \"...\""));
  PaintHint->setToolTip(QString::fromStdString(hint));
  PaintHint->setVisible(!hint.empty());
}

void TToolPaintForm::BrushWidthChange() { FTool->SetBrushWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolPaintForm::BlendAlphaChange() { FTool->SetBlendAlpha(float(BlendAlpha->GetValue())); }

void TToolPaintForm::UseSolidColourClick() {
  FTool->SetUseSolidColour(UseSolidColour->isChecked());
  RefreshPreview();
}

void TToolPaintForm::BrushTexturePreviewClick() {
  FTool->OpenSettingsDialog();
  RefreshPreview();
}
