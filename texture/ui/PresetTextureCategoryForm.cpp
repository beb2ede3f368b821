#include "texture/ui/PresetTextureCategoryForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/NewNameForm.h"
#include "texture/ui/FieldMakers.h"

TPresetTextureCategoryForm::TPresetTextureCategoryForm(QWidget* owner, TTexturePresetsList* list)
    : TTextureBasicForm(QStringLiteral("PresetTextureCategoryForm"), owner), FList(list), FCopy(*list) {
  setWindowTitle(QStringLiteral("Texture Preset Categories"));
  resize(420, 300);
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  CategoryListView = new QTreeWidget(this);
  CategoryListView->setObjectName("CategoryListView");
  CategoryListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
  CategoryListView->setRootIsDecorated(false);
  body->addWidget(CategoryListView, 1);
  auto* buttons = new QVBoxLayout;
  AddButton = AddNamedButton(buttons, this, "Add", "AddButton");
  ChangeButton = AddNamedButton(buttons, this, "Change", "ChangeButton");
  DeleteButton = AddNamedButton(buttons, this, "Delete", "DeleteButton");
  buttons->addStretch(1);
  body->addLayout(buttons);
  outer->addLayout(body, 1);
  const TOkCancelRow okCancel = AddOkCancelRow(outer, this);
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;

  connect(CategoryListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(CategoryListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeButtonClick(); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  FillList();
  UpdateButtons();
}

int TPresetTextureCategoryForm::ShowModal() { return int(ExecModal(*this)); }

TTexturePresetCategory* TPresetTextureCategoryForm::Selected() const {
  const QList<QTreeWidgetItem*> items = CategoryListView->selectedItems();
  if (items.size() != 1) return nullptr;
  auto* c = reinterpret_cast<TTexturePresetCategory*>(items[0]->data(0, Qt::UserRole).value<quintptr>());
  return FCopy.IndexOf(c) >= 0 ? c : nullptr;
}

void TPresetTextureCategoryForm::FillList(TTexturePresetCategory* select) {
  const QSignalBlocker blocker(CategoryListView);
  CategoryListView->clear();
  QTreeWidgetItem* selected = nullptr;
  for (int32_t i = 0; i < FCopy.Count(); ++i) {
    TTexturePresetCategory* c = FCopy[i];
    auto* item = new QTreeWidgetItem(CategoryListView,
                                     {QString::fromStdString(c->Name.c_str()), QString::fromStdString(c->Description.c_str())});
    item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(c)));
    if (!selected || c == select) selected = item;
  }
  if (selected) {
    CategoryListView->setCurrentItem(selected);
    selected->setSelected(true);
  }
  UpdateButtons();
}

void TPresetTextureCategoryForm::UpdateButtons() {
  const bool one = Selected() != nullptr;
  ChangeButton->setEnabled(one);
  DeleteButton->setEnabled(one && FCopy.Count() > 1);
}

void TPresetTextureCategoryForm::AddButtonClick() {
  auto category = std::make_unique<TTexturePresetCategory>();
  if (TTexturePresetCategory* from = Selected()) category->Assign(*from);
  // A copy is offered under a name of its own, so Ok at once is not refused.
  FCopy.MakeUniqueName(category.get());
  TSimpleString name = category->Name, description = category->Description;
  TNewNameForm dialog(this, description, name, NameTakenBesides(category.get()), "Another category");
  dialog.SetCaption(QStringLiteral("New Preset Category"));
  if (ExecModal(dialog) != TModalResult::OK) return;
  category->Name = name;
  category->Description = description;
  TTexturePresetCategory* added = FCopy.Add(category.release());
  FChanged = true;
  FillList(added);
}

TNewNameForm::TNameTaken TPresetTextureCategoryForm::NameTakenBesides(const TTexturePresetCategory* category) const {
  return [this, category](const TSimpleString& name) { return FCopy.Find(name, category) != nullptr; };
}

void TPresetTextureCategoryForm::ChangeButtonClick() {
  TTexturePresetCategory* category = Selected();
  if (!category) return;
  TSimpleString name = category->Name, description = category->Description;
  TNewNameForm dialog(this, description, name, NameTakenBesides(category), "Another category");
  dialog.SetCaption(QStringLiteral("Change Preset Category"));
  if (ExecModal(dialog) != TModalResult::OK) return;
  if (!(category->Name == name)) FCategoryChanges.push_back({category->Name, name, {}, true});
  category->Name = name;
  category->Description = description;
  // Back in name order.
  FCopy.Remove(category);
  FCopy.InsertSorted(category);
  FChanged = true;
  FillList(category);
}

void TPresetTextureCategoryForm::DeleteButtonClick() {
  TTexturePresetCategory* category = Selected();
  if (!category || FCopy.Count() <= 1) return;
  if (MessageDlg("Are you sure you wish to delete this category?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  FCategoryChanges.push_back({category->Name, {}, {}, true});
  FCopy.Delete(category);
  FChanged = true;
  FillList();
}

void TPresetTextureCategoryForm::OkButtonClick() {
  const bool wasModified = FList->Modified;
  *FList = FCopy;
  FList->Modified = wasModified || FChanged;
  accept();
}
