// The user-data template dialogs: captions and controls, adding, changing and deleting templates
// on working copies, the editor's list replaced only on "Ok", and the single-template dialog
// writing back only on "Ok" without its empty rows. Modal windows are answered by a script.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "objects/ui/KeyValueGrid.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "platform/Dialogs.h"

namespace {

class TOwner : public TUserDataTemplatesOwner {
public:
  TUserDataTemplateList& UserDataTemplates() override { return List; }
  void TemplatesRenamed(const std::vector<TTemplateRename>& renames) override {
    for (const TTemplateRename& r : renames) Renamed.push_back(std::string(r.From.c_str()) + ">" + r.To.c_str());
  }
  TUserDataTemplateList List;
  std::vector<std::string> Renamed;
};

TUserDataTemplate* MakeTemplate(const char* name, const char* description = "") {
  auto* t = new TUserDataTemplate();
  t->Name = name;
  t->Description = description;
  return t;
}

std::vector<std::string> Rows(QTreeWidget* view) {
  std::vector<std::string> rows;
  for (int i = 0; i < view->topLevelItemCount(); ++i) rows.push_back(view->topLevelItem(i)->text(0).toStdString());
  return rows;
}

std::vector<std::string> Names(const TUserDataTemplateList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]->Name.c_str());
  return names;
}

// A scripted user: types a name (unless null) into the single-template dialog and presses the button.
std::function<TModalResult(QObject&)> TypeName(const char* name, bool ok = true) {
  return [name, ok](QObject& window) {
    auto& form = dynamic_cast<TUserDataTypeForm&>(window);
    if (name) form.findChild<QLineEdit*>("Name")->setText(name);
    QTest::mouseClick(form.findChild<QPushButton*>(ok ? "OkButton" : "CancelButton"), Qt::LeftButton);
    // A refused name leaves the dialog open: closed then by its Cancel.
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  };
}

}  // namespace

TEST(UserDataTemplateForms, SingleTemplateDialogWritesBackOnlyOnOk) {
  TUserDataTemplate t;
  t.Name = "Trees";
  t.Description = "Tall";
  t.Add(std::make_unique<TUserString>(TSimpleString("height"), TSimpleString("10")));
  {
    TUserDataTypeForm form(nullptr, t);
    form.show();
    EXPECT_EQ(form.windowTitle(), "User Data Template");
    EXPECT_EQ(form.findChild<QLineEdit*>("Name")->text(), "Trees");
    EXPECT_EQ(form.findChild<QLineEdit*>("Description")->text(), "Tall");
    ASSERT_NE(form.findChild<TKeyValueGrid*>("DrawGrid1"), nullptr);
    EXPECT_EQ(form.findChild<QPushButton*>("Button1")->text(), "Add");
    EXPECT_EQ(form.findChild<QPushButton*>("Button2")->text(), "Delete");
    QPushButton* ok = form.findChild<QPushButton*>("OkButton");
    QPushButton* cancel = form.findChild<QPushButton*>("CancelButton");
    EXPECT_EQ(ok->text(), "Ok");
    EXPECT_EQ(cancel->text(), "Cancel");
    const int middle = form.findChild<QWidget*>("Panel1")->width() / 2;
    EXPECT_EQ(ok->geometry().right() + 1, middle - 4);
    EXPECT_EQ(cancel->x(), middle + 4);

    form.findChild<QLineEdit*>("Name")->setText("Bushes");
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
  EXPECT_EQ(t.Name, "Trees");
  EXPECT_EQ(t.Count(), 1);

  // Ok with every row emptied leaves no items; the name is taken as typed.
  TUserDataTypeForm form(nullptr, t);
  form.Editor()->Grid()->item(1, 0)->setText("");
  form.Editor()->Grid()->item(1, 1)->setText("");
  form.findChild<QLineEdit*>("Name")->setText("Bushes");
  form.findChild<QLineEdit*>("Description")->setText("Low");
  QTest::mouseClick(form.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(t.Name, "Bushes");
  EXPECT_EQ(t.Description, "Low");
  EXPECT_EQ(t.Count(), 0);
}

TEST(UserDataTemplateForms, AddChangeAndDeleteOnWorkingCopies) {
  TOwner owner;
  owner.List.AddUnique(MakeTemplate("rock", "stone"));
  owner.List.AddUnique(MakeTemplate("Bush"));
  TScopedScriptedDialogs dialogs;
  TUserDataTemplatesForm form(owner);
  form.show();
  EXPECT_EQ(form.windowTitle(), "User Data Templates");
  QTreeWidget* view = form.ListView();
  EXPECT_EQ(view->objectName(), "TemplateListView");
  EXPECT_EQ(view->headerItem()->text(0), "User Data Type");
  EXPECT_EQ(view->headerItem()->text(1), "Description");
  EXPECT_EQ(view->columnWidth(0), 300);
  // The working copy keeps the editor's order until something is added sorted.
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"rock", "Bush"}));
  EXPECT_TRUE(view->topLevelItem(0)->isSelected());

  // Add with one row selected starts as its copy, offered under a name of its own; the name
  // typed is taken trimmed.
  std::string offered;
  dialogs.ModalAnswers.push_back([&offered](QObject& window) {
    offered = window.findChild<QLineEdit*>("Name")->text().toStdString();
    return TypeName("  Trees ")(window);
  });
  form.AddClick();
  EXPECT_EQ(offered, "rock_1");
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"Trees", "rock", "Bush"}));
  EXPECT_EQ(view->selectedItems().front()->text(0), "Trees");
  EXPECT_EQ(form.Working()[0]->Description, "stone");  // copied from the selected "rock"
  EXPECT_EQ(dialogs.ModalWindows.back(), "TUserDataTypeForm");

  // A name another template holds, or none, is refused with the message every named list gives,
  // the dialog staying open and the list as it was; on Add and on Change alike.
  struct TCase {
    const char* Typed;
    const char* Message;
  };
  const TCase refused[] = {
      {"Bush", "Another template is already named \"Bush\". Choose a name of its own."},
      {" rock  ", "Another template is already named \"rock\". Choose a name of its own."},
      {"   ", "The name cannot be empty. Type a name for it."},
      {"", "The name cannot be empty. Type a name for it."},
  };
  for (const bool add : {true, false}) {
    for (const TCase& c : refused) {
      SCOPED_TRACE(std::string(add ? "Add " : "Change ") + "\"" + c.Typed + "\"");
      view->clearSelection();
      view->topLevelItem(0)->setSelected(true);  // "Trees"
      dialogs.ModalAnswers.push_back(TypeName(c.Typed));
      add ? form.AddClick() : form.ChangeClick();
      ASSERT_FALSE(dialogs.Messages.empty());
      EXPECT_EQ(dialogs.Messages.back().Text, c.Message);
      EXPECT_EQ(Rows(view), (std::vector<std::string>{"Trees", "rock", "Bush"}));
    }
  }

  // A cancelled add adds nothing.
  dialogs.ModalAnswers.push_back(TypeName("Other", false));
  form.AddClick();
  EXPECT_EQ(view->topLevelItemCount(), 3);

  // With nothing selected Add offers a name of its own, so Ok as it stands adds the template.
  view->clearSelection();
  dialogs.ModalAnswers.push_back([&offered](QObject& window) {
    offered = window.findChild<QLineEdit*>("Name")->text().toStdString();
    return TModalResult::Cancel;
  });
  form.AddClick();
  EXPECT_EQ(offered, "Template");

  // Renamed: its own name with spaces stays its own (the template takes its sorted place); a free
  // name is taken.
  view->clearSelection();
  view->topLevelItem(2)->setSelected(true);  // "Bush"
  dialogs.ModalAnswers.push_back(TypeName(" Bush "));
  form.ChangeClick();
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"Bush", "Trees", "rock"}));
  dialogs.ModalAnswers.push_back(TypeName("Shrubs"));
  form.ChangeClick();
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"Shrubs", "Trees", "rock"}));
  EXPECT_EQ(view->selectedItems().front()->text(0), "Shrubs");
  dialogs.ModalAnswers.push_back(TypeName("Trees_1"));
  view->clearSelection();
  view->topLevelItem(1)->setSelected(true);  // "Trees"
  form.AddClick();
  dialogs.ModalAnswers.push_back(TypeName("Trees_2"));
  form.AddClick();
  ASSERT_EQ(Rows(view), (std::vector<std::string>{"Shrubs", "Trees", "Trees_1", "Trees_2", "rock"}));

  // Delete needs exactly one row and a Yes.
  const size_t asked = dialogs.Messages.size();
  view->clearSelection();
  form.DeleteClick();
  view->topLevelItem(0)->setSelected(true);
  view->topLevelItem(1)->setSelected(true);
  form.DeleteClick();
  form.ChangeClick();
  EXPECT_EQ(dialogs.Messages.size(), asked);
  EXPECT_EQ(view->topLevelItemCount(), 5);
  view->clearSelection();
  view->topLevelItem(4)->setSelected(true);
  dialogs.MessageAnswers.push_back(TModalResult::No);
  form.DeleteClick();
  EXPECT_EQ(view->topLevelItemCount(), 5);
  ASSERT_EQ(dialogs.Messages.size(), asked + 1);
  EXPECT_EQ(dialogs.Messages.back().Text, "Are you sure you wish to delete this template?");
  EXPECT_EQ(dialogs.Messages.back().Type, TMsgDlgType::Confirmation);
  EXPECT_EQ(dialogs.Messages.back().Buttons, unsigned(mbYes | mbNo));
  dialogs.MessageAnswers.push_back(TModalResult::Yes);
  form.DeleteClick();
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"Shrubs", "Trees", "Trees_1", "Trees_2"}));

  // Nothing reaches the editor's list before "Ok".
  EXPECT_EQ(Names(owner.List), (std::vector<std::string>{"rock", "Bush"}));
  EXPECT_FALSE(owner.List.Changed);
  QTest::mouseClick(form.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  EXPECT_EQ(Names(owner.List), (std::vector<std::string>{"Shrubs", "Trees", "Trees_1", "Trees_2"}));
  EXPECT_TRUE(owner.List.Changed);
  // Only the editor's templates that took another name are told on: Bush became Shrubs; rock was
  // deleted and the Trees added.
  EXPECT_EQ(owner.Renamed, (std::vector<std::string>{"Bush>Shrubs"}));
}

TEST(UserDataTemplateForms, CancelAndUnchangedOkKeepTheEditorList) {
  TOwner owner;
  owner.List.AddUnique(MakeTemplate("A"));
  TScopedScriptedDialogs dialogs;
  {
    TUserDataTemplatesForm form(owner);
    dialogs.ModalAnswers.push_back(TypeName("B"));
    form.AddClick();
    QTest::mouseClick(form.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
  }
  EXPECT_EQ(Names(owner.List), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(owner.List.Changed);

  // A double click on a row opens that template like "Change"; the view cannot be edited in place.
  {
    TUserDataTemplatesForm form(owner);
    form.show();
    QTreeWidget* view = form.ListView();
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    dialogs.ModalAnswers.push_back(TypeName("Z"));
    const QRect cell = view->visualItemRect(view->topLevelItem(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Rows(view), (std::vector<std::string>{"Z"}));
    EXPECT_TRUE(form.Changed());
  }
  EXPECT_EQ(Names(owner.List), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(owner.Renamed.empty());  // a rename never confirmed with Ok is none

  // Confirmed without a change: the flag stays as it was, false here and true when it was set.
  for (bool before : {false, true}) {
    owner.List.Changed = before;
    TUserDataTemplatesForm form(owner);
    form.OkButtonClick();
    EXPECT_EQ(owner.List.Changed, before);
  }

  // The main window's command shows the dialog through the dialog service.
  dialogs.ModalAnswers.push_back([](QObject& window) {
    dynamic_cast<TUserDataTemplatesForm&>(window).OkButtonClick();
    return TModalResult::OK;
  });
  EXPECT_TRUE(ShowUserDataTemplates(owner));
  EXPECT_EQ(dialogs.ModalWindows.back(), "TUserDataTemplatesForm");
  EXPECT_FALSE(ShowUserDataTemplates(owner));  // no answer queued: closed with Cancel
}
