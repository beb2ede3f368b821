#include "tools/bars/ToolMGForms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "ui/HelpSystem.h"
#include "tools/MaskGeneratorTools.h"

namespace {

constexpr int kEditWidth = 60;

// A whole decimal number, or nothing.
bool ParseWhole(const QString& text, int64_t& value) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (ok) value = v;
  return ok;
}

int16_t HoldHeight(int64_t v) { return int16_t(std::clamp<int64_t>(v, 0, 32767)); }
int16_t HoldAdjustment(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32767, 32767)); }
int32_t HoldWidth(int64_t v) {
  return v <= 0 ? 1
                : int32_t(std::min<int64_t>(v, TMaskGeneratorDrawingTool::kMaxLineWidth));
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setFixedWidth(kEditWidth);
  return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

TToolMGBarForm::TToolMGBarForm(QWidget* owner, TMaskGeneratorServices* window, TMaskGeneratorDrawingTool* tool,
                               const QString& name, bool withLineWidth)
    : TToolBarForm(owner, name), FWindow(window), FTool(tool), FWithLineWidth(withLineWidth) {
  SetHelpKeyword(ToolBarPanel, "maskEditor.htm");
  if (withLineWidth) {
    Label1 = MakeLabel(ToolBarPanel, "Label1", QStringLiteral("Line thickness"));
    AddToPanel(Label1);
    LineWidth = MakeEdit(ToolBarPanel, "LineWidth");
    AddToPanel(LineWidth);
  }
  Label2 = MakeLabel(ToolBarPanel, "Label2", QStringLiteral("Mode"));
  AddToPanel(Label2);
  LineMode = new QComboBox(ToolBarPanel);
  LineMode->setObjectName("LineMode");
  LineMode->addItems({QStringLiteral("Absolute height"), QStringLiteral("Copy height")});
  AddToPanel(LineMode);
  // The two pairs share one place: only one is shown at a time.
  AbsoluteHeightLabel = MakeLabel(ToolBarPanel, "AbsoluteHeightLabel", QStringLiteral("Height"));
  AddToPanel(AbsoluteHeightLabel);
  AbsoluteHeight = MakeEdit(ToolBarPanel, "AbsoluteHeight");
  AddToPanel(AbsoluteHeight);
  HeightAdjustmentLabel = MakeLabel(ToolBarPanel, "HeightAdjustmentLabel", QStringLiteral("Adjustment"));
  AddToPanel(HeightAdjustmentLabel);
  HeightAdjustment = MakeEdit(ToolBarPanel, "HeightAdjustment");
  AddToPanel(HeightAdjustment);

  if (FTool) LoadSettings();

  // Connected once the stored values are in, so that loading applies each value once.
  if (LineWidth) connect(LineWidth, &QLineEdit::textChanged, this, [this] { LineWidthChange(); });
  connect(LineMode, &QComboBox::currentIndexChanged, this, [this] { LineModeChange(); });
  connect(AbsoluteHeight, &QLineEdit::textChanged, this, [this] { AbsoluteHeightChange(); });
  connect(HeightAdjustment, &QLineEdit::textChanged, this, [this] { HeightAdjustmentChange(); });
}

TToolMGBarForm::~TToolMGBarForm() {
  if (PanelAlive())
    for (QObject* o : ToolBarPanel->findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
  if (FTool) SaveSettings();
}

void TToolMGBarForm::LoadSettings() {
  int32_t width = FTool->GetLineWidth();
  int32_t mode = FTool->GetMode();
  int32_t height = FTool->GetAbsoluteHeight();
  int32_t adjustment = FTool->GetHeightAdjustment();
  if (RegistryFormSaver.OpenRegistry()) {
    // The store is a file the user can edit: every value is held to what the tool can take.
    int value = 0;
    if (FWithLineWidth && RegistryFormSaver.ReadInteger("LineWidth", value)) {
      width = HoldWidth(value);
      FTool->SetLineWidth(width);
    }
    if (RegistryFormSaver.ReadInteger("LineGenMode", value)) {
      mode = value == 0 || value == 1 ? value : 1;
      FTool->SetMode(uint8_t(mode));
    }
    if (RegistryFormSaver.ReadInteger("AbsoluteHeight", value)) {
      height = HoldHeight(value);
      FTool->SetAbsoluteHeight(int16_t(height));
    }
    if (RegistryFormSaver.ReadInteger("HeightAdjustment", value)) {
      adjustment = HoldAdjustment(value);
      FTool->SetHeightAdjustment(int16_t(adjustment));
    }
    RegistryFormSaver.CloseRegistry();
  }
  if (LineWidth) LineWidth->setText(QString::number(width));
  LineMode->setCurrentIndex(std::clamp(mode, 0, 1));
  AbsoluteHeight->setText(QString::number(height));
  HeightAdjustment->setText(QString::number(adjustment));
  ShowModePair();
}

void TToolMGBarForm::SaveSettings() {
  if (!RegistryFormSaver.OpenRegistry()) return;
  if (FWithLineWidth) RegistryFormSaver.SaveInteger("LineWidth", FTool->GetLineWidth());
  RegistryFormSaver.SaveInteger("LineGenMode", FTool->GetMode());
  RegistryFormSaver.SaveInteger("AbsoluteHeight", FTool->GetAbsoluteHeight());
  RegistryFormSaver.SaveInteger("HeightAdjustment", FTool->GetHeightAdjustment());
  RegistryFormSaver.CloseRegistry();
}

int32_t TToolMGBarForm::ParseLineWidth(const QString& text) {
  int64_t v = 0;
  return ParseWhole(text, v) ? HoldWidth(v) : 1;
}

int16_t TToolMGBarForm::ParseAbsoluteHeight(const QString& text) {
  int64_t v = 0;
  return ParseWhole(text, v) ? HoldHeight(v) : int16_t(0);
}

int16_t TToolMGBarForm::ParseHeightAdjustment(const QString& text) {
  int64_t v = 0;
  return ParseWhole(text, v) ? HoldAdjustment(v) : int16_t(0);
}

void TToolMGBarForm::LineWidthChange() {
  if (FTool && LineWidth) FTool->SetLineWidth(ParseLineWidth(LineWidth->text()));
}

void TToolMGBarForm::LineModeChange() {
  if (FTool) FTool->SetMode(uint8_t(std::max(LineMode->currentIndex(), 0)));
  ShowModePair();
}

void TToolMGBarForm::ShowModePair() {
  const bool absolute = LineMode->currentIndex() == 0;
  AbsoluteHeightLabel->setVisible(absolute);
  AbsoluteHeight->setVisible(absolute);
  HeightAdjustmentLabel->setVisible(!absolute);
  HeightAdjustment->setVisible(!absolute);
}

void TToolMGBarForm::AbsoluteHeightChange() {
  if (FTool) FTool->SetAbsoluteHeight(ParseAbsoluteHeight(AbsoluteHeight->text()));
}

void TToolMGBarForm::HeightAdjustmentChange() {
  if (FTool) FTool->SetHeightAdjustment(ParseHeightAdjustment(HeightAdjustment->text()));
}
