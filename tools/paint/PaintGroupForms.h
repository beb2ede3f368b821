#pragma once
// The dialogs that add, rename and delete the brush groups and the texture groups. Each works on
// a deep copy of the group list and writes it back on OK; Cancel leaves the list as it was.
#include <QString>

#include <memory>

#include "ui/BasicForm.h"
#include "tools/paint/PaintBrushes.h"

class QPushButton;
class QTreeWidget;

class TPaintGroupsFormBase : public TTextureBasicForm {
  Q_OBJECT
public:
  TPaintGroupsFormBase(const QString& name, QWidget* owner);

  void AddBrushButtonClick();
  void ChangeBrushButtonClick();
  void DeleteBrushButtonClick();
  void OkButtonClick();
  // Delete with more than one group and one selected; Change with one selected.
  void UpdateButtons();

  QTreeWidget* List = nullptr;
  QPushButton* AddBrushButton = nullptr;
  QPushButton* ChangeBrushButton = nullptr;
  QPushButton* DeleteBrushButton = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  // The kind's own steps.
  virtual int32_t GroupCount() const = 0;
  virtual QString GroupName(int32_t index) const = 0;
  virtual void AddGroup(int32_t copyOf) = 0;
  // Returns the group's place afterwards.
  virtual int32_t ChangeGroup(int32_t index) = 0;
  virtual void DeleteGroup(int32_t index) = 0;
  virtual void WriteBack() = 0;
  void Fill(int32_t selected);
  int32_t Selected() const;
};

// The steps on one kind of group list (GroupList of Group): a deep copy of the target is edited and
// written back on OK.
template <class GroupList, class Group>
class TPaintGroupsFormOf : public TPaintGroupsFormBase {
public:
  ~TPaintGroupsFormOf() override;
  const GroupList& Groups() const { return *FGroups; }

protected:
  // The captions are those of the name prompts of Add and Change.
  TPaintGroupsFormOf(const QString& name, QWidget* owner, GroupList& target, const char* addCaption,
                     const char* changeCaption);
  int32_t GroupCount() const override;
  QString GroupName(int32_t index) const override;
  void AddGroup(int32_t copyOf) override;
  int32_t ChangeGroup(int32_t index) override;
  void DeleteGroup(int32_t index) override;
  void WriteBack() override;

private:
  GroupList& FTarget;
  std::unique_ptr<GroupList> FGroups;
  const char* FAddCaption;
  const char* FChangeCaption;
};

extern template class TPaintGroupsFormOf<TPaintBrushGroupList, TPaintBrushBitmapList>;
extern template class TPaintGroupsFormOf<TPaintTextureGroupList, TPaintTextureList>;

class TBrushGroupsForm : public TPaintGroupsFormOf<TPaintBrushGroupList, TPaintBrushBitmapList> {
  Q_OBJECT
public:
  TBrushGroupsForm(QWidget* owner, TPaintBrushGroupList& target);
  QTreeWidget* BrushesListView() const { return List; }
};

class TTextureGroupsForm : public TPaintGroupsFormOf<TPaintTextureGroupList, TPaintTextureList> {
  Q_OBJECT
public:
  TTextureGroupsForm(QWidget* owner, TPaintTextureGroupList& target);
  QTreeWidget* TexturesListView() const { return List; }
};
