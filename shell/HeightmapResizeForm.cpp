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
#include "ui/HelpSystem.h"

namespace {

constexpr int kMethodCount = 4;

}  // namespace

THeightmapResizeForm::THeightmapResizeForm(QWidget* owner, uint8_t& method, int32_t& height, int32_t& width)
    : TTextureBasicForm(QStringLiteral("HeightmapResizeForm"), owner),
      FMethod(method),
      FHeight(height),
      FWidth(width) {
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
  HeightMapSize = THeightmapSizeRows::MakeSizeList(this);
  Method = new QComboBox(this);
  Method->setObjectName("Method");
  Method->addItems({QStringLiteral("Nearest"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic"),
                    QStringLiteral("Crop")});
  CustomX = MakeSizeEdit("CustomX");
  CustomY = MakeSizeEdit("CustomY");
  AspectBtn = THeightmapSizeRows::MakeAspectButton(this);
  CurrentValuesBtn = THeightmapSizeRows::MakeCurrentButton(this);
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("CancelButton");

  FSizeRows = {UsePredefined, SizeLabel, HeightMapSize, UseCustomSize,    XLabel, CustomX,
               YLabel,        CustomY,   AspectBtn,     CurrentValuesBtn, width,  height};
  FSizeRows.AddTo(grid, 0, 2, false);
  grid->addWidget(methodLabel, 6, 0);
  grid->addWidget(Method, 6, 1);
  grid->addWidget(currentLabel, 7, 0);
  grid->addWidget(CurrentSizeLabel, 7, 1);
  grid->addLayout(CentredButtonRow(OkButton, CancelButton), 8, 0, 1, 2);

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
  FSizeRows.UpdateEnabling();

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
  TConvertEdit* e = THeightmapSizeRows::MakeSizeEdit(this, name);
  e->SetIntegerMode(true);
  e->SetValue(8);
  return e;
}

int THeightmapResizeForm::SelectedSize() const {
  const int i = HeightMapSize->currentIndex();
  return kPredefinedSizes[i >= 0 && i < 6 ? i : 0];
}

void THeightmapResizeForm::HeightMapSizeChange() {
  const int s = SelectedSize();
  CustomX->SetValue(s);
  CustomY->SetValue(s);
}

void THeightmapResizeForm::UsePredefinedClick() {
  HeightMapSizeChange();
  FSizeRows.UpdateEnabling();
}

void THeightmapResizeForm::UseCustomSizeClick() { FSizeRows.UpdateEnabling(); }

void THeightmapResizeForm::CurrentValuesBtnClick() { FSizeRows.PutCurrentSize(); }

void THeightmapResizeForm::CustomXChange() { FSizeRows.CustomXChanged(); }

void THeightmapResizeForm::CustomYChange() { FSizeRows.CustomYChanged(); }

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
