#include "objects/ui/AddGroupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "objects/ui/KeyValueGrid.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"

TKorAddGroupForm::TKorAddGroupForm(QWidget* owner, const TUserDataTemplateList& templates, TUserDataList& userData,
                                   TSimpleString& name, bool& moveSelected)
    : TTextureBasicForm("KorAddGroupForm", owner),
      FTemplates(templates),
      FUserData(userData),
      FName(name),
      FMove(moveSelected) {
  setWindowTitle("Add Group");
  resize(420, 299);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* header = new QFormLayout();
  NameEdit = new QLineEdit(ToQt(name), this);
  NameEdit->setObjectName("NameEdit");
  OpenWithNameSelected(NameEdit);
  TemplateCombo = new QComboBox(this);
  TemplateCombo->setObjectName("TemplateCombo");
  MoveSelectedInserts = new QCheckBox("Move selected inserts to this group", this);
  MoveSelectedInserts->setObjectName("MoveSelectedInserts");
  MoveSelectedInserts->setChecked(moveSelected);
  header->addRow("Name:", NameEdit);
  header->addRow("User data template:", TemplateCombo);
  header->addRow(MoveSelectedInserts);
  layout->addLayout(header);
  UserData = new TUserDataEditor(this, "DrawGrid1", "AddUserData", "DeleteUserData");
  layout->addWidget(UserData, 1);
  FBottomPanel = MakeOkCancelPanel(this, "OK", OkButton, CancelButton);
  layout->addWidget(FBottomPanel);

  FUserData.EnsureEditRow();
  UserData->Grid()->SetUserData(FUserData);
  FillTemplateCombo(TemplateCombo, FTemplates, TSimpleString());
  TemplateComboChange();
  if (RegistryFormSaver.OpenRegistry()) {
    bool stored = false;
    if (RegistryFormSaver.ReadBool("MoveSelectedInserts", stored)) MoveSelectedInserts->setChecked(stored);
    RegistryFormSaver.CloseRegistry();
  }
  connect(TemplateCombo, &QComboBox::currentIndexChanged, this, [this] { TemplateComboChange(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool TKorAddGroupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBottomPanel && event->type() == QEvent::Resize) {
    // Half the panel's width, 2 pixels either side.
    CentreButtonPairAt(FBottomPanel, OkButton, CancelButton, CentredTop(FBottomPanel, OkButton), 2);
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

void TKorAddGroupForm::TemplateComboChange() {
  ShowTemplateRows(UserData, ChosenTemplate(TemplateCombo, FTemplates), FUserData);
}

void TKorAddGroupForm::OkButtonClick() {
  if (!NameGiven(NameEdit)) return;
  UserData->Grid()->GetUserData(FUserData, true);
  FName = TypedName(NameEdit);
  FMove = MoveSelectedInserts->isChecked();
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("MoveSelectedInserts", FMove);
    RegistryFormSaver.CloseRegistry();
  }
  accept();
}
