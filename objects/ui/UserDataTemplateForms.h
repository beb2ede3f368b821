#pragma once
// The dialogs that edit the program's user-data templates: "User Data Templates" lists them and
// works on copies that replace the editor's list only on "Ok"; "User Data Template" edits one
// template's name, description and key/value items.
#include <QDialog>
#include <vector>

#include "objects/UserDataTemplate.h"
#include "ui/BasicForm.h"
#include "ui/NameRules.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TUserDataEditor;

// What the dialogs need of the main window: the one template list of the program.
class TUserDataTemplatesOwner {
public:
  virtual ~TUserDataTemplatesOwner() = default;
  virtual TUserDataTemplateList& UserDataTemplates() = 0;
  // Told on "Ok", right after the list is replaced, of the templates that took another name, so
  // that the objects using them can follow.
  virtual void TemplatesRenamed(const std::vector<TTemplateRename>& renames) { (void)renames; }
};

// Centres the two buttons on the panel, 4 pixels either side of its middle.
void CentreOkCancel(QWidget* panel, QPushButton* ok, QPushButton* cancel);

// A window of the program: it keeps its place and size, and opens with the name selected, so that
// what is typed replaces it.
class TUserDataTypeForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // On "Ok" the edits are written back into the template; on "Cancel" it is left alone. `list`
  // is the list the template is (or is to be) kept in: "Ok" refuses a name another template of
  // it holds, since objects find their template by name.
  TUserDataTypeForm(QWidget* owner, TUserDataTemplate& templ, const TUserDataTemplateList* list = nullptr);

  void OkButtonClick();
  TUserDataEditor* Editor() const { return FEditor; }

private:
  TUserDataTemplate& FTemplate;
  const TUserDataTemplateList* FList;
  QLineEdit* FName;
  QLineEdit* FDescription;
  TUserDataEditor* FEditor;
  QWidget* FPanel;
  QPushButton* FOk;
  QPushButton* FCancel;
};

class TUserDataTemplatesForm : public QDialog {
  Q_OBJECT
public:
  TUserDataTemplatesForm(TUserDataTemplatesOwner& owner, QWidget* parent = nullptr);

  void AddClick();
  void ChangeClick();
  void DeleteClick();
  void OkButtonClick();

  const TUserDataTemplateList& Working() const { return FWorking; }
  bool Changed() const { return FChanged; }
  QTreeWidget* ListView() const { return FListView; }

private:
  // The template of the only selected row, or none unless exactly one row is selected.
  TUserDataTemplate* SingleSelection() const;
  // Refills the view and selects the template (the first row when it is none or absent).
  void Refill(const TUserDataTemplate* select);

  TUserDataTemplatesOwner& FOwner;
  TUserDataTemplateList FWorking;
  bool FChanged;
  QTreeWidget* FListView;
  QWidget* FPanel;
  QPushButton* FOk;
  QPushButton* FCancel;
};

// The windows that offer the template chosen last (Marker, multiple placement), by the value they
// keep its name in.
const std::vector<TRememberedName>& RememberedTemplatePlaces();
// Those windows offer it under its new name next time.
void RenameRememberedTemplates(const std::vector<TTemplateRename>& renames);
// Those windows forget a template that was deleted: they offer none next time, not the first
// template nor one that later takes the deleted one's name.
void ForgetRememberedTemplates(const std::vector<TSimpleString>& deleted);

// The main window's "User Data Templates..." command: the dialog, shown modally; true on "Ok".
bool ShowUserDataTemplates(TUserDataTemplatesOwner& owner, QWidget* parent = nullptr);
