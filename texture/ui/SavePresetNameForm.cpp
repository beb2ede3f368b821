#include "texture/ui/SavePresetNameForm.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 96;
constexpr int kPanelHeight = 31;
}  // namespace

TSavePresetNameForm::TSavePresetNameForm(QWidget* owner, const QString& name)
    : TTextureBasicForm(QStringLiteral("SavePresetNameForm"), owner) {
  setWindowTitle(QStringLiteral("Save Preset Name"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  NameLabel = new QLabel(QStringLiteral("Name:"), this);
  NameLabel->setGeometry(8, 12, 40, 13);
  SettingsName = new QLineEdit(name, this);
  SettingsName->setObjectName("SettingsName");
  SettingsName->setGeometry(52, 8, kClientWidth - 60, 21);
  NameLabel->setBuddy(SettingsName);
  HintLabel = new QLabel(QStringLiteral("Leave name unchanged to overwrite existing preset"), this);
  HintLabel->setGeometry(8, 36, kClientWidth - 16, 16);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {OkButton, CancelButton}) b->setGeometry(0, 3, 75, 25);
  Panel1->installEventFilter(this);
  Panel1->setGeometry(0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight);
  Panel1Resize();
  OpenWithNameSelected(SettingsName);

  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TSavePresetNameForm::GetName() const { return SettingsName->text(); }

void TSavePresetNameForm::done(int result) {
  // Every way of closing ends here (buttons, Escape, the title bar).
  if (SettingsName->text().isEmpty()) return;
  TTextureBasicForm::done(result);
}

bool TSavePresetNameForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) Panel1Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TSavePresetNameForm::Panel1Resize() {
  CentreButtonPair(Panel1, OkButton, CancelButton);
}
