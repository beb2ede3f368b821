#pragma once
// The dialog that lists the project's recorded point-group lists and lets the user rename and
// delete them. It edits a copy; the project's set takes the copy only when the dialog closes with
// OK, so Cancel (or the close box) discards the changes.
#include "foundation/geometry/NamedSavedPoints.h"
#include "ui/BasicForm.h"

class QPushButton;
class QTreeWidget;

class TSavedPointsEditForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The set is not owned; it must outlive the dialog.
  TSavedPointsEditForm(QWidget* owner, TNamedSavedPoints* set);

  // Refills the list from the working set and selects the item of `select`, or the first item when
  // it is null or not found.
  void Refresh(const THMPointGroupList* select);
  void NameListChange();
  void NameListDblClick();
  void RenameButtonClick();
  void DeleteButtonClick();
  // Hands the working set to the project's set when the dialog closed with OK.
  void FormCloseQuery();

  // The list of the selected item, or null.
  THMPointGroupList* SelectedList() const;
  const TNamedSavedPoints& WorkingSet() const { return FWorking; }

  void done(int result) override;

  QTreeWidget* NameList;
  QPushButton* RenameButton;
  QPushButton* DeleteButton;
  QPushButton* OkButton;
  QPushButton* CancelButton;

private:
  TNamedSavedPoints* FTarget;
  TNamedSavedPoints FWorking;
};
