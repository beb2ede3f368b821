#include "shell/HeightmapMergeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"

namespace {

constexpr int kMethodCount = 4;

}  // namespace

THeightmapMergeForm::THeightmapMergeForm(QWidget* editor, float& factor, uint8_t& method, int32_t& source,
                                         int32_t& destination, const IHeightMapLayerNames& layers)
    : TTextureBasicForm(QStringLiteral("HeightmapMergeForm"), editor),
      FFactor(factor),
      FMethod(method),
      FSource(source),
      FDestination(destination),
      FLayers(layers) {
  setWindowTitle(QStringLiteral("Merge Heightmaps"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  SetHelpKeyword(this, "merge.htm");

  auto* grid = new QGridLayout(this);
  Destination = new QComboBox(this);
  Destination->setObjectName("Destination");
  Other = new QComboBox(this);
  Other->setObjectName("Other");
  MergeMethod = new QComboBox(this);
  MergeMethod->setObjectName("MergeMethod");
  MergeMethod->addItems({QStringLiteral("Replace"), QStringLiteral("Add"), QStringLiteral("Subtract"),
                         QStringLiteral("Average")});
  DestHeightScaleLabel = new QLabel(this);
  DestHeightScaleLabel->setObjectName("DestHeightScaleLabel");
  SourceHeightScaleLabel = new QLabel(this);
  SourceHeightScaleLabel->setObjectName("SourceHeightScaleLabel");
  RelativeHeightScale = new TFloatEdit(this);
  RelativeHeightScale->setObjectName("RelativeHeightScale");
  RelativeHeightScale->SetIncrement(1);
  RelativeHeightScale->SetMax(100);
  OverrideHeightScale = new QCheckBox(this);
  OverrideHeightScale->setObjectName("OverrideHeightScale");
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setMinimumHeight(34);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel2);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel2);
  CancelButton->setObjectName("CancelButton");
  OkButton->setGeometry(0, 5, 75, 25);
  CancelButton->setGeometry(0, 5, 75, 25);

  int r = 0;
  const auto addRow = [&](const char* caption, QWidget* w, QWidget* extra = nullptr) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
    grid->addWidget(w, r, 1);
    if (extra) grid->addWidget(extra, r, 2);
    ++r;
  };
  addRow("Destination heightmap:", Destination);
  addRow("Source heightmap:", Other);
  addRow("Merge method:", MergeMethod);
  addRow("Destination Height Scale:", DestHeightScaleLabel);
  addRow("Source Height Scale:", SourceHeightScaleLabel);
  addRow("Relative Height Scale:", RelativeHeightScale, OverrideHeightScale);
  grid->addWidget(Panel2, r, 0, 1, 3);

  // Construction.
  for (int32_t i = 0; i < FLayers.LayerCount(); ++i) {
    const QString name = FLayers.LayerName(i);
    Destination->addItem(name);
    Other->addItem(name);
  }
  Destination->setCurrentIndex(FDestination);
  Destination->setEnabled(false);
  Other->setCurrentIndex(FSource);
  MergeMethod->setCurrentIndex(FMethod < kMethodCount ? FMethod : -1);

  FDestHeightScale = LayerScale(FDestination);
  DestHeightScaleLabel->setText(FormatNumberG(FDestHeightScale));
  FSourceHeightScale = LayerScale(FSource);
  SourceHeightScaleLabel->setText(FormatNumberG(FSourceHeightScale));

  if (RegistryFormSaver.OpenRegistry()) {
    bool on = false;
    if (RegistryFormSaver.ReadBool("OverrideScale", on)) OverrideHeightScale->setChecked(on);
    float s = 0;
    if (RegistryFormSaver.ReadFloat("OverriddenScale", s) && std::isfinite(s)) FOverriddenScale = s;
    int m = 0;
    // A stored method outside the list is ignored.
    if (RegistryFormSaver.ReadInteger("CombineMethod", m) && m >= 0 && m < kMethodCount) {
      FMethod = static_cast<uint8_t>(m);
      MergeMethod->setCurrentIndex(m);
    }
    RegistryFormSaver.CloseRegistry();
  }

  OverrideHeightScaleClick();
  MergeMethodChange();

  RelativeHeightScale->OnChange = [this](QObject*) { RelativeHeightScaleChange(); };
  connect(OverrideHeightScale, &QCheckBox::clicked, this, [this] { OverrideHeightScaleClick(); });
  connect(Other, &QComboBox::currentIndexChanged, this, [this] { OtherChange(); });
  connect(MergeMethod, &QComboBox::currentIndexChanged, this, [this] { MergeMethodChange(); });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    OkButtonClick();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Panel2->installEventFilter(this);
}

bool THeightmapMergeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

float THeightmapMergeForm::LayerScale(int index) const {
  return index >= 0 && index < FLayers.LayerCount() ? FLayers.LayerHeightScale(index) : 0.0f;
}

float THeightmapMergeForm::ProposedScale() const {
  const float ratio = FSourceHeightScale / FDestHeightScale;
  return std::isfinite(ratio) ? ratio : 1.0f;
}

void THeightmapMergeForm::OverrideHeightScaleClick() {
  const bool on = OverrideHeightScale->isChecked();
  RelativeHeightScale->SetEnabled(on);
  RelativeHeightScale->SetValue(on ? FOverriddenScale : ProposedScale());
}

void THeightmapMergeForm::OtherChange() {
  FSourceHeightScale = LayerScale(Other->currentIndex());
  SourceHeightScaleLabel->setText(FormatNumberG(FSourceHeightScale));
  if (!OverrideHeightScale->isChecked()) RelativeHeightScale->SetValue(ProposedScale());
}

void THeightmapMergeForm::RelativeHeightScaleChange() {
  if (OverrideHeightScale->isChecked()) FOverriddenScale = RelativeHeightScale->GetValue();
}

void THeightmapMergeForm::MergeMethodChange() { OkButton->setEnabled(MergeMethod->currentIndex() >= 0); }

void THeightmapMergeForm::Panel2Resize() {
  CentreButtonPair(Panel2, OkButton, CancelButton);
}

void THeightmapMergeForm::OkButtonClick() {
  FDestination = Destination->currentIndex();
  FSource = Other->currentIndex();
  FMethod = static_cast<uint8_t>(MergeMethod->currentIndex());
  FFactor = RelativeHeightScale->GetValue();
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("OverrideScale", OverrideHeightScale->isChecked());
    RegistryFormSaver.SaveFloat("OverriddenScale", FOverriddenScale);
    RegistryFormSaver.SaveInteger("CombineMethod", FMethod);
    RegistryFormSaver.CloseRegistry();
  }
}
