#include "objects/ui/UserDataTemplateForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "objects/ui/KeyValueGrid.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/NameRules.h"

namespace {

QString ToQt(const TSimpleString& text) { return QString::fromUtf8(text.c_str(), text.TextLength()); }
TSimpleString FromQt(const QString& text) { return TSimpleString(text.toUtf8().toStdString()); }

QPushButton* MakeButton(QWidget* parent, const char* text, const char* name) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// The bottom panel; it places its two buttons by hand so that they stay centred.
class TButtonPanel : public QWidget {
public:
  using QWidget::QWidget;
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    CentreOkCancel(this, Ok, Cancel);
  }
};

QWidget* MakePanel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  auto* panel = new TButtonPanel(parent);
  panel->setObjectName("Panel1");
  panel->setFixedHeight(36);
  ok = MakeButton(panel, "Ok", "OkButton");
  ok->setDefault(true);  // Return presses Ok from any field
  cancel = MakeButton(panel, "Cancel", "CancelButton");
  ok->resize(75, 25);
  cancel->resize(75, 25);
  panel->Ok = ok;
  panel->Cancel = cancel;
  return panel;
}

}  // namespace

void CentreOkCancel(QWidget* panel, QPushButton* ok, QPushButton* cancel) {
  const int middle = panel->width() / 2;
  const int top = (panel->height() - ok->height()) / 2;
  ok->move(middle - 4 - ok->width(), top);
  cancel->move(middle + 4, top);
}

TUserDataTypeForm::TUserDataTypeForm(QWidget* owner, TUserDataTemplate& templ, const TUserDataTemplateList* list)
    : TTextureBasicForm(QStringLiteral("UserDataTypeForm"), owner), FTemplate(templ), FList(list) {
  setWindowTitle("User Data Template");
  FName = new QLineEdit(ToQt(templ.Name), this);
  FName->setObjectName("Name");
  FDescription = new QLineEdit(ToQt(templ.Description), this);
  FDescription->setObjectName("Description");
  FEditor = new TUserDataEditor(this);
  FEditor->Grid()->SetUserData(templ);  // a copy; an empty one gets a row to type in
  FPanel = MakePanel(this, FOk, FCancel);

  auto* fields = new QFormLayout();
  fields->addRow("Name", FName);
  fields->addRow("Description", FDescription);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(FEditor, 1);
  layout->addWidget(FPanel);
  resize(420, 360);
  OpenWithNameSelected(FName);

  connect(FOk, &QPushButton::clicked, this, &TUserDataTypeForm::OkButtonClick);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserDataTypeForm::OkButtonClick() {
  if (!NameGiven(FName)) return;
  const TSimpleString name = TypedName(FName);
  if (FList && FList->Find(name, &FTemplate)) {
    SayNameTaken("Another template", name, FName);
    return;
  }
  TUserDataList kept;
  FEditor->Grid()->GetUserData(kept, true);
  FTemplate.Assign(kept);
  FTemplate.Name = name;
  FTemplate.Description = FromQt(FDescription->text());
  accept();
}

TUserDataTemplatesForm::TUserDataTemplatesForm(TUserDataTemplatesOwner& owner, QWidget* parent)
    : QDialog(parent), FOwner(owner), FChanged(owner.UserDataTemplates().Changed) {
  setObjectName("UserDataTemplatesForm");
  setWindowTitle("User Data Templates");
  const TUserDataTemplateList& source = owner.UserDataTemplates();
  for (int32_t i = 0; i < source.Count(); ++i) FWorking.AddUnique(new TUserDataTemplate(*source[i]));

  FListView = new QTreeWidget(this);
  FListView->setObjectName("TemplateListView");
  FListView->setRootIsDecorated(false);
  FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FListView->setHeaderLabels({"User Data Type", "Description"});
  FListView->setColumnWidth(0, 300);
  FListView->header()->setStretchLastSection(true);

  auto* add = MakeButton(this, "Add", "AddButton");
  auto* change = MakeButton(this, "Change", "ChangeButton");
  auto* remove = MakeButton(this, "Delete", "DeleteButton");
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(add);
  buttons->addWidget(change);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* top = new QHBoxLayout();
  top->addWidget(FListView, 1);
  top->addLayout(buttons);
  FPanel = MakePanel(this, FOk, FCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(FPanel);
  setFixedSize(560, 360);

  connect(add, &QPushButton::clicked, this, &TUserDataTemplatesForm::AddClick);
  connect(change, &QPushButton::clicked, this, &TUserDataTemplatesForm::ChangeClick);
  connect(remove, &QPushButton::clicked, this, &TUserDataTemplatesForm::DeleteClick);
  connect(FListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeClick(); });
  connect(FOk, &QPushButton::clicked, this, &TUserDataTemplatesForm::OkButtonClick);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  Refill(nullptr);
}

TUserDataTemplate* TUserDataTemplatesForm::SingleSelection() const {
  const QList<QTreeWidgetItem*> rows = FListView->selectedItems();
  if (rows.size() != 1) return nullptr;
  return static_cast<TUserDataTemplate*>(rows.front()->data(0, Qt::UserRole).value<void*>());
}

void TUserDataTemplatesForm::Refill(const TUserDataTemplate* select) {
  FListView->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (int32_t i = 0; i < FWorking.Count(); ++i) {
    TUserDataTemplate* t = FWorking[i];
    auto* row = new QTreeWidgetItem(FListView, {ToQt(t->Name), ToQt(t->Description)});
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(t)));
    if (t == select || (!chosen && i == 0)) chosen = row;
  }
  if (chosen) {
    FListView->setCurrentItem(chosen);
    chosen->setSelected(true);
  }
}

void TUserDataTemplatesForm::AddClick() {
  auto fresh = std::make_unique<TUserDataTemplate>();
  if (TUserDataTemplate* start = SingleSelection()) *fresh = *start;
  // With nothing to copy it is offered a name to keep, so Ok adds it as it stands.
  else fresh->Name = TSimpleString("Template");
  // Offered under a name of its own, as the dialog refuses one another template holds.
  FWorking.MakeUniqueName(fresh.get());
  TUserDataTypeForm form(this, *fresh, &FWorking);
  if (ExecModal(form) != TModalResult::OK) return;
  TUserDataTemplate* added = FWorking.AddSorted(fresh.release());
  Refill(added);
  FChanged = true;
}

void TUserDataTemplatesForm::ChangeClick() {
  TUserDataTemplate* t = SingleSelection();
  if (!t) return;
  TUserDataTypeForm form(this, *t, &FWorking);
  if (ExecModal(form) != TModalResult::OK) return;
  FWorking.AddSorted(FWorking.Extract(t));
  Refill(t);
  FChanged = true;
}

void TUserDataTemplatesForm::DeleteClick() {
  TUserDataTemplate* t = SingleSelection();
  if (!t) return;
  if (MessageDlg("Are you sure you wish to delete this template?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  delete FWorking.Extract(t);
  Refill(nullptr);
  FChanged = true;
}

void TUserDataTemplatesForm::OkButtonClick() {
  TUserDataTemplateList& target = FOwner.UserDataTemplates();
  // The working copies keep the keys of the editor's templates they were made from.
  std::vector<TTemplateRename> renames;
  for (int32_t i = 0; i < FWorking.Count(); ++i) {
    const TUserDataTemplate* first = target.FindByKey(FWorking[i]->Key);
    if (first && !(first->Name == FWorking[i]->Name)) renames.push_back({first->Name, FWorking[i]->Name, first->Key});
  }
  // Those the working copies no longer hold were deleted: the windows remembering one forget it,
  // before a rename may give its name to another.
  std::vector<TSimpleString> deleted;
  for (int32_t i = 0; i < target.Count(); ++i)
    if (!FWorking.FindByKey(target[i]->Key)) deleted.push_back(target[i]->Name);
  target.DeleteAll();
  for (int32_t i = 0; i < FWorking.Count(); ++i) target.AddUnique(new TUserDataTemplate(*FWorking[i]));
  target.Changed = FChanged;
  ForgetRememberedTemplates(deleted);
  if (!renames.empty()) FOwner.TemplatesRenamed(renames);
  accept();
}

const std::vector<TRememberedName>& RememberedTemplatePlaces() {
  static const std::vector<TRememberedName> places = {{"KorMarkerForm", "TemplateName"},
                                                      {"KorMultiMeshInsertForm", "UserDataTemplate"}};
  return places;
}

void RenameRememberedTemplates(const std::vector<TTemplateRename>& renames) {
  std::vector<TNameChange> changes;
  for (const TTemplateRename& r : renames) changes.push_back({r.From, r.To});
  FollowRememberedNames(RememberedTemplatePlaces(), changes);
}

void ForgetRememberedTemplates(const std::vector<TSimpleString>& deleted) {
  std::vector<TNameChange> changes;
  for (const TSimpleString& name : deleted) changes.push_back({name, TSimpleString()});
  FollowRememberedNames(RememberedTemplatePlaces(), changes);
}

bool ShowUserDataTemplates(TUserDataTemplatesOwner& owner, QWidget* parent) {
  TUserDataTemplatesForm form(owner, parent);
  return ExecModal(form) == TModalResult::OK;
}
