#include "tools/SavedPointsEditForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "tools/SavedPointsNameForm.h"

TSavedPointsEditForm::TSavedPointsEditForm(QWidget* owner, TNamedSavedPoints* set)
    : TTextureBasicForm("SavedPointsEditForm", owner), FTarget(set), FWorking(*set) {
  setWindowTitle("Saved Point Groups");
  setProperty("HelpKeyword", QString("savedpoints.htm"));

  NameList = new QTreeWidget;
  NameList->setObjectName("NameList");
  NameList->setColumnCount(1);
  NameList->setHeaderLabels({"Name"});
  NameList->header()->setStretchLastSection(false);
  NameList->setColumnWidth(0, 250);
  NameList->setRootIsDecorated(false);
  NameList->setSelectionMode(QAbstractItemView::SingleSelection);
  NameList->setSelectionBehavior(QAbstractItemView::SelectRows);
  NameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RenameButton = new QPushButton("Rename");
  RenameButton->setObjectName("RenameButton");
  DeleteButton = new QPushButton("Delete");
  DeleteButton->setObjectName("DeleteButton");
  OkButton = new QPushButton("Ok");
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  CancelButton->setObjectName("CancelButton");

  auto* side = new QVBoxLayout;
  side->addWidget(RenameButton);
  side->addWidget(DeleteButton);
  side->addStretch();
  auto* upper = new QHBoxLayout;
  upper->addWidget(NameList, 1);
  upper->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* top = new QVBoxLayout(this);
  top->addLayout(upper);
  top->addLayout(buttons);

  connect(NameList, &QTreeWidget::itemSelectionChanged, this, &TSavedPointsEditForm::NameListChange);
  connect(NameList, &QTreeWidget::itemDoubleClicked, this, &TSavedPointsEditForm::NameListDblClick);
  connect(RenameButton, &QPushButton::clicked, this, &TSavedPointsEditForm::RenameButtonClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TSavedPointsEditForm::DeleteButtonClick);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  Refresh(nullptr);
  NameListChange();
}

void TSavedPointsEditForm::Refresh(const THMPointGroupList* select) {
  NameList->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (int32_t i = 0; i < FWorking.Count(); ++i) {
    THMPointGroupList* list = FWorking.Lists(i);
    auto* item = new QTreeWidgetItem(NameList, {QString::fromUtf8(list->Name.c_str())});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(list)));
    if (list == select) chosen = item;
  }
  if (!chosen) chosen = NameList->topLevelItem(0);
  if (chosen) NameList->setCurrentItem(chosen);
  NameListChange();
}

THMPointGroupList* TSavedPointsEditForm::SelectedList() const {
  const QList<QTreeWidgetItem*> selected = NameList->selectedItems();
  if (selected.isEmpty()) return nullptr;
  return static_cast<THMPointGroupList*>(selected.front()->data(0, Qt::UserRole).value<void*>());
}

void TSavedPointsEditForm::NameListChange() {
  const bool any = SelectedList() != nullptr;
  RenameButton->setEnabled(any);
  DeleteButton->setEnabled(any);
}

void TSavedPointsEditForm::NameListDblClick() { RenameButtonClick(); }

void TSavedPointsEditForm::RenameButtonClick() {
  THMPointGroupList* list = SelectedList();
  if (!list) return;
  auto names = std::make_unique<TSavedPointsNameForm>(this);
  names->SetPointsName(list->Name);
  // Groups are chosen by name in the editor's list: another list's name is refused, not suffixed.
  names->SetNameTaken([this, list](const TSimpleString& name) {
    const THMPointGroupList* holder = FWorking.Find(name);
    return holder && holder != list;
  });
  if (ExecModal(*names) != TModalResult::OK) return;
  FWorking.Rename(list, names->GetPointsName());
  Refresh(list);
}

void TSavedPointsEditForm::DeleteButtonClick() {
  THMPointGroupList* list = SelectedList();
  if (!list) return;
  if (MessageDlg("Are you sure you wish to delete this group?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  int32_t index = FWorking.IndexOf(list);
  FWorking.Remove(list);
  std::unique_ptr<THMPointGroupList> removed(list);  // the set owned it; now nobody else does
  if (index == FWorking.Count()) --index;
  Refresh(index >= 0 ? FWorking.Lists(index) : nullptr);
}

void TSavedPointsEditForm::FormCloseQuery() {
  if (result() == QDialog::Accepted) FTarget->Assign(FWorking);
}

void TSavedPointsEditForm::done(int r) {
  TTextureBasicForm::done(r);
  FormCloseQuery();
}
