#include "tools/paint/PaintGroupForms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/NewNameForm.h"
#include "ui/HelpSystem.h"
#include "tools/paint/PaintOkCancelPanel.h"

namespace {
// Asks for the group's name and description; true on OK, the group then changed. A name another
// group of the list holds is refused.
template <class List, class Group>
bool AskName(QWidget* owner, const char* caption, const List& groups, Group& group) {
  TSimpleString n = group.Name, d = group.Description;
  TNewNameForm prompt(owner, d, n, [&](const TSimpleString& typed) { return groups.Find(typed, &group) != nullptr; },
                      "Another group");
  prompt.SetCaption(QString::fromUtf8(caption));
  if (ExecModal(prompt) != TModalResult::OK) return false;
  group.Name = n;
  group.Description = d;
  return true;
}

// Deep copies of the source's groups, in its order.
template <class List, class Group>
void CopyGroups(List& target, const List& source) {
  target.DeleteAll();
  for (int32_t i = 0; i < source.Count(); ++i) target.TSimpleList::Add(new Group(*source[i]));
}

template <class List, class Group>
void AddGroupTo(QWidget* owner, List& groups, int32_t copyOf, const char* caption) {
  auto group = std::make_unique<Group>();
  if (copyOf >= 0) group->Assign(*groups[copyOf]);
  // A copy is offered under a name of its own, so Ok at once is not refused.
  groups.MakeUniqueName(group.get());
  if (!AskName(owner, caption, groups, *group)) return;
  groups.Add(group.release());
}

// The group's place after the change (renamed groups go back in name order).
template <class List>
int32_t ChangeGroupIn(QWidget* owner, List& groups, int32_t index, const char* caption) {
  auto* group = groups[index];
  if (!AskName(owner, caption, groups, *group)) return index;
  groups.Remove(group);
  groups.InsertSorted(group);
  return groups.IndexOf(group);
}
}  // namespace

TPaintGroupsFormBase::TPaintGroupsFormBase(const QString& name, QWidget* owner) : TTextureBasicForm(name, owner) {
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  List = new QTreeWidget(this);
  List->setColumnCount(1);
  List->setHeaderLabels({QStringLiteral("Name")});
  List->setColumnWidth(0, 290);
  List->setRootIsDecorated(false);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  row->addWidget(List);
  auto* buttons = new QVBoxLayout;
  AddBrushButton = new QPushButton(QStringLiteral("Add"), this);
  AddBrushButton->setObjectName("AddBrushButton");
  ChangeBrushButton = new QPushButton(QStringLiteral("Change"), this);
  ChangeBrushButton->setObjectName("ChangeBrushButton");
  DeleteBrushButton = new QPushButton(QStringLiteral("Delete"), this);
  DeleteBrushButton->setObjectName("DeleteBrushButton");
  for (QPushButton* b : {AddBrushButton, ChangeBrushButton, DeleteBrushButton}) buttons->addWidget(b);
  buttons->addStretch();
  row->addLayout(buttons);
  column->addLayout(row);
  const TPaintOkCancelPanel bottom = MakePaintOkCancelPanel(this, "Panel1");
  Panel1 = bottom.Panel;
  OkButton = bottom.Ok;
  CancelButton = bottom.Cancel;
  column->addWidget(Panel1);
  connect(AddBrushButton, &QPushButton::clicked, this, [this] { AddBrushButtonClick(); });
  connect(ChangeBrushButton, &QPushButton::clicked, this, [this] { ChangeBrushButtonClick(); });
  connect(DeleteBrushButton, &QPushButton::clicked, this, [this] { DeleteBrushButtonClick(); });
  connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeBrushButtonClick(); });
  connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TPaintGroupsFormBase::Fill(int32_t selected) {
  List->clear();
  for (int32_t i = 0; i < GroupCount(); ++i) new QTreeWidgetItem(List, QStringList{GroupName(i)});
  if (GroupCount() > 0) {
    if (selected < 0 || selected >= GroupCount()) selected = 0;
    List->setCurrentItem(List->topLevelItem(selected));
  }
  UpdateButtons();
}

int32_t TPaintGroupsFormBase::Selected() const {
  const QList<QTreeWidgetItem*> items = List->selectedItems();
  return items.size() == 1 ? List->indexOfTopLevelItem(items.front()) : -1;
}

void TPaintGroupsFormBase::UpdateButtons() {
  const bool one = Selected() >= 0;
  ChangeBrushButton->setEnabled(one);
  DeleteBrushButton->setEnabled(one && GroupCount() > 1);
}

void TPaintGroupsFormBase::AddBrushButtonClick() {
  const int32_t before = GroupCount();
  AddGroup(Selected());
  Fill(GroupCount() > before ? GroupCount() - 1 : Selected());
}

void TPaintGroupsFormBase::ChangeBrushButtonClick() {
  const int32_t index = Selected();
  if (index < 0) return;
  Fill(ChangeGroup(index));
}

void TPaintGroupsFormBase::DeleteBrushButtonClick() {
  const int32_t index = Selected();
  if (index < 0 || GroupCount() <= 1) return;
  if (MessageDlg("Are you sure you wish to delete this group?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  DeleteGroup(index);
  Fill(0);
}

void TPaintGroupsFormBase::OkButtonClick() {
  WriteBack();
  accept();
}

// ---- one kind of groups ---------------------------------------------------------------------

template <class GroupList, class Group>
TPaintGroupsFormOf<GroupList, Group>::TPaintGroupsFormOf(const QString& name, QWidget* owner, GroupList& target,
                                                    const char* addCaption, const char* changeCaption)
    : TPaintGroupsFormBase(name, owner),
      FTarget(target),
      FGroups(std::make_unique<GroupList>()),
      FAddCaption(addCaption),
      FChangeCaption(changeCaption) {
  CopyGroups<GroupList, Group>(*FGroups, target);
  Fill(0);
}

template <class GroupList, class Group>
TPaintGroupsFormOf<GroupList, Group>::~TPaintGroupsFormOf() = default;

template <class GroupList, class Group>
int32_t TPaintGroupsFormOf<GroupList, Group>::GroupCount() const {
  return FGroups->Count();
}

template <class GroupList, class Group>
QString TPaintGroupsFormOf<GroupList, Group>::GroupName(int32_t i) const {
  return QString::fromUtf8((*FGroups)[i]->Name.c_str());
}

template <class GroupList, class Group>
void TPaintGroupsFormOf<GroupList, Group>::AddGroup(int32_t copyOf) {
  AddGroupTo<GroupList, Group>(this, *FGroups, copyOf, FAddCaption);
}

template <class GroupList, class Group>
int32_t TPaintGroupsFormOf<GroupList, Group>::ChangeGroup(int32_t index) {
  return ChangeGroupIn(this, *FGroups, index, FChangeCaption);
}

template <class GroupList, class Group>
void TPaintGroupsFormOf<GroupList, Group>::DeleteGroup(int32_t index) {
  FGroups->Delete((*FGroups)[index]);
}

template <class GroupList, class Group>
void TPaintGroupsFormOf<GroupList, Group>::WriteBack() {
  CopyGroups<GroupList, Group>(FTarget, *FGroups);
}

template class TPaintGroupsFormOf<TPaintBrushGroupList, TPaintBrushBitmapList>;
template class TPaintGroupsFormOf<TPaintTextureGroupList, TPaintTextureList>;

// ---- brush groups ---------------------------------------------------------------------------

TBrushGroupsForm::TBrushGroupsForm(QWidget* owner, TPaintBrushGroupList& target)
    : TPaintGroupsFormOf(QStringLiteral("BrushGroupsForm"), owner, target, "New Brush Group", "Change Brush Group") {
  setWindowTitle(QStringLiteral("Brush Groups"));
  SetHelpKeyword(this, "brushgroups.htm");
  List->setObjectName("BrushesListView");
}

// ---- texture groups -------------------------------------------------------------------------

TTextureGroupsForm::TTextureGroupsForm(QWidget* owner, TPaintTextureGroupList& target)
    : TPaintGroupsFormOf(QStringLiteral("TextureGroupsForm"), owner, target, "New Texture Group",
                         "Change Texture Group") {
  setWindowTitle(QStringLiteral("Texture Groups"));
  SetHelpKeyword(this, "texturegroups.htm");
  List->setObjectName("TexturesListView");
}
