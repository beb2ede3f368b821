#include "shell/HeightmapResizeForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "platform/Dialogs.h"
#include "shell/base/HelpSystem.h"

namespace {

constexpr int kMethodCount = 4;

}  // namespace

THeightmapResizeForm::THeightmapResizeForm(QWidget* owner, uint8_t& method, int32_t& height, int32_t& width)
    : TTextureBasicForm(QStringLiteral("HeightmapResizeForm"), owner),
      FMethod(method),
      FHeight(height),
      FWidth(width),
      FCurrentWidth(width),
      FCurrentHeight(height) {
  setWindowTitle(QStringLiteral("Resize"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  SetHelpKeyword(this, "resize.htm");

  auto* grid = new QGridLayout(this);
  SizeLabel = new QLabel(QStringLiteral("Height map size:"), this);
  XLabel = new QLabel(QStringLiteral("X:"), this);
  YLabel = new QLabel(QStringLiteral("Y:"), this);
  auto* methodLabel = new QLabel(QStringLiteral("Resample Method:"), this);
  auto* currentLabel = new QLabel(QStringLiteral("Current Size:"), this);
  CurrentSizeLabel = new QLabel(QStringLiteral("N/A"), this);
  CurrentSizeLabel->setObjectName("CurrentSizeLabel");
  UsePredefined = new QRadioButton(QStringLiteral("Predefined size"), this);
  UsePredefined->setObjectName("UsePredefined");
  UseCustomSize = new QRadioButton(QStringLiteral("Custom size"), this);
  UseCustomSize->setObjectName("UseCustomSize");
  HeightMapSize = new QComboBox(this);
  HeightMapSize->setObjectName("HeightMapSize");
  for (int s : kPredefinedSizes) HeightMapSize->addItem(QStringLiteral("%1x%1").arg(s));
  Method = new QComboBox(this);
  Method->setObjectName("Method");
  Method->addItems({QStringLiteral("Nearest"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic"),
                    QStringLiteral("Crop")});
  CustomX = MakeSizeEdit("CustomX");
  CustomY = MakeSizeEdit("CustomY");
  AspectBtn = new TXPThemeSpeedButton(this);
  AspectBtn->setObjectName("AspectBtn");
  AspectBtn->setText(QStringLiteral("Lock Aspect Ratio"));
  AspectBtn->setCheckable(true);
  AspectBtn->SetFlat(true);
  CurrentValuesBtn = new QPushButton(QStringLiteral("Current"), this);
  CurrentValuesBtn->setObjectName("CurrentValuesBtn");
  CurrentValuesBtn->setToolTip(QStringLiteral("Place current heightmap size into edit fields"));
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("CancelButton");

  grid->addWidget(UsePredefined, 0, 0, 1, 2);
  grid->addWidget(SizeLabel, 1, 0);
  grid->addWidget(HeightMapSize, 1, 1);
  grid->addWidget(UseCustomSize, 2, 0, 1, 2);
  grid->addWidget(XLabel, 3, 0);
  grid->addWidget(CustomX, 3, 1);
  grid->addWidget(YLabel, 4, 0);
  grid->addWidget(CustomY, 4, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(AspectBtn);
  row->addWidget(CurrentValuesBtn);
  grid->addLayout(row, 5, 0, 1, 2);
  grid->addWidget(methodLabel, 6, 0);
  grid->addWidget(Method, 6, 1);
  grid->addWidget(currentLabel, 7, 0);
  grid->addWidget(CurrentSizeLabel, 7, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 8, 0, 1, 2);

  // Construction.
  CurrentSizeLabel->setText(QStringLiteral("%1 x %2").arg(width).arg(height));
  int entry = -1;
  for (int i = 0; i < 6; ++i)
    if (width == height && width == kPredefinedSizes[i]) entry = i;
  if (entry >= 0) {
    UsePredefined->setChecked(true);
    HeightMapSize->setCurrentIndex(entry);
    CustomX->SetValue(kPredefinedSizes[entry]);
    CustomY->SetValue(kPredefinedSizes[entry]);
  } else {
    UseCustomSize->setChecked(true);
    HeightMapSize->setCurrentIndex(0);
    CustomX->SetValue(width);
    CustomY->SetValue(height);
  }

  int methodIndex = FMethod;
  if (RegistryFormSaver.OpenRegistry()) {
    int v = 0;
    // A stored method outside the list is ignored.
    if (RegistryFormSaver.ReadInteger("HMResizeMethod", v) && v >= 0 && v < kMethodCount) methodIndex = v;
    if (RegistryFormSaver.ReadInteger("CustomSizeX", v)) CustomX->SetValue(v);
    if (RegistryFormSaver.ReadInteger("CustomSizeY", v)) CustomY->SetValue(v);
    bool lock = false;
    AspectBtn->SetDown(RegistryFormSaver.ReadBool("LockAspect", lock) && lock);
    RegistryFormSaver.CloseRegistry();
  }
  Method->setCurrentIndex(methodIndex < kMethodCount ? methodIndex : 0);
  UpdateEnabling();

  // Handlers are attached last, so that filling the dialog does not run them.
  CustomX->OnChange = [this](QObject*) { CustomXChange(); };
  CustomY->OnChange = [this](QObject*) { CustomYChange(); };
  connect(HeightMapSize, &QComboBox::activated, this, [this] { HeightMapSizeChange(); });
  connect(UsePredefined, &QRadioButton::clicked, this, [this] { UsePredefinedClick(); });
  connect(UseCustomSize, &QRadioButton::clicked, this, [this] { UseCustomSizeClick(); });
  connect(CurrentValuesBtn, &QPushButton::clicked, this, [this] { CurrentValuesBtnClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TConvertEdit* THeightmapResizeForm::MakeSizeEdit(const char* name) {
  auto* e = new TConvertEdit(this);
  e->setObjectName(name);
  e->SetMaxValue(100000);
  e->SetMinValue(8);
  e->SetNominalMax(1024);
  e->SetNominalMin(8);
  e->SetIntegerMode(true);
  e->SetIncrement(1);
  e->SetShowButtons(true);
  e->SetShowValuePanel(true);
  e->SetShowConvertButtons(false);
  e->SetFirstUnitName(QStringLiteral("grid units"));
  e->SetFirstUnitAbbr(QStringLiteral("g"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  e->SetValue(8);
  return e;
}

int THeightmapResizeForm::SelectedSize() const {
  const int i = HeightMapSize->currentIndex();
  return kPredefinedSizes[i >= 0 && i < 6 ? i : 0];
}

void THeightmapResizeForm::UpdateEnabling() {
  const bool predefined = UsePredefined->isChecked();
  SizeLabel->setEnabled(predefined);
  HeightMapSize->setEnabled(predefined);
  XLabel->setEnabled(!predefined);
  YLabel->setEnabled(!predefined);
  CustomX->SetEnabled(!predefined);
  CustomY->SetEnabled(!predefined);
  CurrentValuesBtn->setEnabled(!predefined);
  AspectBtn->setEnabled(!predefined);
}

void THeightmapResizeForm::HeightMapSizeChange() {
  const int s = SelectedSize();
  CustomX->SetValue(s);
  CustomY->SetValue(s);
}

void THeightmapResizeForm::UsePredefinedClick() {
  HeightMapSizeChange();
  UpdateEnabling();
}

void THeightmapResizeForm::UseCustomSizeClick() { UpdateEnabling(); }

void THeightmapResizeForm::CurrentValuesBtnClick() {
  CustomX->SetValue(FCurrentWidth);
  CustomY->SetValue(FCurrentHeight);
}

void THeightmapResizeForm::CustomXChange() {
  if (!AspectBtn->Down()) return;
  const double x = CustomX->GetValue();
  TNotifyEvent keep = std::move(CustomY->OnChange);
  CustomY->OnChange = nullptr;
  CustomY->SetValue(static_cast<double>(FCurrentHeight) / (static_cast<double>(FCurrentWidth) / x));
  CustomY->OnChange = std::move(keep);
}

void THeightmapResizeForm::CustomYChange() {
  if (!AspectBtn->Down()) return;
  const double y = CustomY->GetValue();
  TNotifyEvent keep = std::move(CustomX->OnChange);
  CustomX->OnChange = nullptr;
  CustomX->SetValue(static_cast<double>(FCurrentWidth) / (static_cast<double>(FCurrentHeight) / y));
  CustomX->OnChange = std::move(keep);
}

void THeightmapResizeForm::OkButtonClick() {
  int w, h;
  if (UsePredefined->isChecked()) {
    w = h = SelectedSize();
  } else {
    w = TruncToInt(CustomX->GetValue());
    h = TruncToInt(CustomY->GetValue());
  }
  // Both sizes are checked before anything reaches the caller, so a refusal followed by Cancel
  // leaves the caller's values as they were.
  if (w <= 0) {
    MessageDlg("x value is too small (min 8)", TMsgDlgType::Error, mbOK);
    return;
  }
  if (h <= 0) {
    MessageDlg("y value is too small (min 8)", TMsgDlgType::Error, mbOK);
    return;
  }
  FWidth = w;
  FHeight = h;
  FMethod = static_cast<uint8_t>(Method->currentIndex() < 0 ? 0 : Method->currentIndex());
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveInteger("HMResizeMethod", FMethod);
    RegistryFormSaver.SaveInteger("CustomSizeX", TruncToInt(CustomX->GetValue()));
    RegistryFormSaver.SaveInteger("CustomSizeY", TruncToInt(CustomY->GetValue()));
    RegistryFormSaver.SaveBool("LockAspect", AspectBtn->Down());
    RegistryFormSaver.CloseRegistry();
  }
  accept();
}
