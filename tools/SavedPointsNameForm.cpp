#include "tools/SavedPointsNameForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/NameRules.h"

TSavedPointsNameForm::TSavedPointsNameForm(QWidget* owner) : TTextureBasicForm("SavedPointsNameForm", owner) {
  setWindowTitle("Saved Points Name");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* label = new QLabel("Name:");
  Name = new QLineEdit;
  Name->setObjectName("Name");
  label->setBuddy(Name);
  OpenWithNameSelected(Name);
  OkButton = new QPushButton("Ok");
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  CancelButton->setObjectName("CancelButton");
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(Name, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* top = new QVBoxLayout(this);
  top->addLayout(row);
  top->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &TSavedPointsNameForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TSavedPointsNameForm::SetPointsName(const TSimpleString& name) { Name->setText(QString::fromUtf8(name.c_str())); }

TSimpleString TSavedPointsNameForm::GetPointsName() const { return TypedName(Name); }

void TSavedPointsNameForm::OkButtonClick() {
  if (!NameGiven(Name)) return;
  const TSimpleString name = GetPointsName();
  if (FTaken && FTaken(name)) {
    SayNameTaken("Another group", name, Name);
    return;
  }
  accept();
}
