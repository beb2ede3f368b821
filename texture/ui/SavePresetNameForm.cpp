#include "texture/ui/SavePresetNameForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/NameRules.h"

TSavePresetNameForm::TSavePresetNameForm(QWidget* owner, const QString& name)
    : TTextureBasicForm(QStringLiteral("SavePresetNameForm"), owner) {
  setWindowTitle(QStringLiteral("Save Preset Name"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  NameLabel = new QLabel(QStringLiteral("Name:"), this);
  SettingsName = new QLineEdit(name, this);
  SettingsName->setObjectName("SettingsName");
  SettingsName->setMinimumWidth(240);
  NameLabel->setBuddy(SettingsName);
  HintLabel = new QLabel(QStringLiteral("Leave name unchanged to overwrite existing preset"), this);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelButton->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addStretch(1);

  // Laid out and sized from the fonts the captions are drawn in, so that none is cut.
  auto* column = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(NameLabel);
  nameRow->addWidget(SettingsName, 1);
  column->addLayout(nameRow);
  column->addWidget(HintLabel);
  column->addWidget(Panel1);
  // The size is fixed here, before the window exists: one the layout gave as the window shows would
  // come after its stored place, which would then be taken for the inside's.
  setFixedSize(column->sizeHint());
  OpenWithNameSelected(SettingsName);

  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TSavePresetNameForm::GetName() const { return QString::fromUtf8(TypedName(SettingsName).c_str()); }

void TSavePresetNameForm::done(int result) {
  // Every way of closing ends here (buttons, Escape, the title bar). Only a confirmation needs a
  // name: a blank one is said to be refused, while Cancel, Escape and the title bar always close,
  // saving nothing.
  if (result == QDialog::Accepted && !NameGiven(SettingsName)) return;
  TTextureBasicForm::done(result);
}
