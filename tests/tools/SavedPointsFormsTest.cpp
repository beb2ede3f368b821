#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "tools/SavedPointsEditForm.h"
#include "tools/SavedPointsNameForm.h"

namespace {

// A project set holding empty lists of the given names.
std::unique_ptr<TNamedSavedPoints> MakeSet(const std::vector<const char*>& names) {
  auto set = std::make_unique<TNamedSavedPoints>();
  for (const char* n : names) {
    auto list = std::make_unique<THMPointGroupList>(64, 64);
    list->Name = n;
    set->Add(list.release());
  }
  return set;
}

std::vector<std::string> Names(const TNamedSavedPoints& set) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < set.Count(); ++i) out.push_back(set.Lists(i)->Name.c_str());
  return out;
}

std::vector<std::string> Shown(const TSavedPointsEditForm& form) {
  std::vector<std::string> out;
  for (int i = 0; i < form.NameList->topLevelItemCount(); ++i)
    out.push_back(form.NameList->topLevelItem(i)->text(0).toStdString());
  return out;
}

std::string Selected(const TSavedPointsEditForm& form) {
  const THMPointGroupList* list = form.SelectedList();
  return list ? list->Name.c_str() : "(none)";
}

void Select(TSavedPointsEditForm& form, int index) { form.NameList->setCurrentItem(form.NameList->topLevelItem(index)); }

// Queues a name dialog answer: types the name and presses the given button; when Ok is refused
// (the dialog staying open) the person then presses Cancel.
void AnswerName(TScriptedDialogs& dialogs, const QString& name, bool ok, QString* offered = nullptr) {
  dialogs.ModalAnswers.push_back([=](QObject& window) {
    auto& form = static_cast<TSavedPointsNameForm&>(window);
    if (offered) *offered = form.Name->text();
    form.Name->setText(name);
    form.setResult(-1);  // neither answer yet
    (ok ? form.OkButton : form.CancelButton)->click();
    if (form.result() == -1) form.CancelButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
}

}  // namespace

TEST(SavedPointsNameForm, ShowsAndReturnsTheName) {
  TSavedPointsNameForm form;
  EXPECT_EQ(form.windowTitle(), "Saved Points Name");
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  EXPECT_EQ(form.findChild<QLineEdit*>("Name"), form.Name);
  form.SetPointsName("Ridge ä");
  EXPECT_EQ(form.Name->text(), QString::fromUtf8("Ridge ä"));
  EXPECT_EQ(form.GetPointsName(), "Ridge ä");
  form.Name->clear();
  EXPECT_EQ(form.GetPointsName(), "");
}

TEST(SavedPointsEditForm, ListsTheSetSortedAndEnablesTheButtonsWithASelection) {
  auto set = MakeSet({"Valley", "Hill", "Coast"});
  TSavedPointsEditForm form(nullptr, set.get());
  EXPECT_EQ(form.windowTitle(), "Saved Point Groups");
  EXPECT_EQ(form.NameList->headerItem()->text(0), "Name");
  EXPECT_EQ(form.NameList->columnWidth(0), 250);
  EXPECT_EQ(form.RenameButton->text(), "Rename");
  EXPECT_EQ(form.DeleteButton->text(), "Delete");
  EXPECT_EQ(Shown(form), (std::vector<std::string>{"Coast", "Hill", "Valley"}));
  EXPECT_EQ(Selected(form), "Coast");
  EXPECT_TRUE(form.RenameButton->isEnabled());
  EXPECT_NE(form.SelectedList(), set->Lists(0)) << "the dialog edits a copy";
  form.NameList->clearSelection();
  EXPECT_FALSE(form.RenameButton->isEnabled());
  EXPECT_FALSE(form.DeleteButton->isEnabled());

  auto empty = MakeSet({});
  TSavedPointsEditForm none(nullptr, empty.get());
  EXPECT_EQ(none.NameList->topLevelItemCount(), 0);
  EXPECT_FALSE(none.RenameButton->isEnabled());
  EXPECT_FALSE(none.DeleteButton->isEnabled());
}

// Groups are chosen by name, so a rename takes the name trimmed and refuses an empty one or one
// another list holds with the shared message, the dialog staying open; the list stays sorted.
TEST(SavedPointsEditForm, RenamingKeepsNamesUniqueAndSorted) {
  const std::string empty = "The name cannot be empty. Type a name for it.";
  struct TCase {
    int Select;
    const char* NewName;
    bool Ok;
    std::vector<std::string> After;
    const char* Selected;
    std::string Refusal;  // empty: no message
  };
  // Starting from Coast, Hill, Valley.
  const std::vector<TCase> cases = {
      {0, "Ridge", true, {"Hill", "Ridge", "Valley"}, "Ridge", ""},
      {2, "Hill", true, {"Coast", "Hill", "Valley"}, "Valley",
       "Another group is already named \"Hill\". Choose a name of its own."},
      {1, "Hill", true, {"Coast", "Hill", "Valley"}, "Hill", ""},  // its own name stays as it is
      {0, "Ridge", false, {"Coast", "Hill", "Valley"}, "Coast", ""},
      {0, "", true, {"Coast", "Hill", "Valley"}, "Coast", empty},
      {0, "   ", true, {"Coast", "Hill", "Valley"}, "Coast", empty},
      {0, "  Dune ", true, {"Dune", "Hill", "Valley"}, "Dune", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NewName);
    auto set = MakeSet({"Valley", "Hill", "Coast"});
    TSavedPointsEditForm form(nullptr, set.get());
    Select(form, c.Select);
    const std::string before = Selected(form);
    TScopedScriptedDialogs dialogs;
    QString offered;
    AnswerName(dialogs, c.NewName, c.Ok, &offered);
    form.RenameButton->click();
    EXPECT_EQ(offered.toStdString(), before) << "the name dialog starts from the list's name";
    EXPECT_EQ(dialogs.ModalWindows, (std::vector<std::string>{"TSavedPointsNameForm"}));
    if (c.Refusal.empty()) {
      EXPECT_TRUE(dialogs.Messages.empty());
    } else {
      ASSERT_EQ(dialogs.Messages.size(), 1u);
      EXPECT_EQ(dialogs.Messages[0].Text, c.Refusal);
    }
    EXPECT_EQ(Shown(form), c.After);
    EXPECT_EQ(Names(form.WorkingSet()), c.After);
    EXPECT_EQ(Selected(form), c.Selected);
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Coast", "Hill", "Valley"})) << "not before OK";
  }
  // A double click renames too.
  auto set = MakeSet({"Hill"});
  TSavedPointsEditForm form(nullptr, set.get());
  TScopedScriptedDialogs dialogs;
  AnswerName(dialogs, "Dune", true);
  emit form.NameList->itemDoubleClicked(form.NameList->topLevelItem(0), 0);
  EXPECT_EQ(Shown(form), (std::vector<std::string>{"Dune"}));
}

TEST(SavedPointsEditForm, DeletingAsksAndSelectsTheNeighbour) {
  struct TCase {
    std::vector<const char*> Names;
    int Select;
    TModalResult Answer;
    std::vector<std::string> After;
    const char* Selected;
  };
  const std::vector<TCase> cases = {
      {{"A", "B", "C"}, 2, TModalResult::Yes, {"A", "B"}, "B"},
      {{"A", "B", "C"}, 0, TModalResult::Yes, {"B", "C"}, "B"},
      {{"A", "B", "C"}, 1, TModalResult::Yes, {"A", "C"}, "C"},
      {{"A", "B", "C"}, 1, TModalResult::No, {"A", "B", "C"}, "B"},
      {{"A"}, 0, TModalResult::Yes, {}, "(none)"},
  };
  for (const TCase& c : cases) {
    auto set = MakeSet(c.Names);
    TSavedPointsEditForm form(nullptr, set.get());
    Select(form, c.Select);
    TScopedScriptedDialogs dialogs;
    dialogs.MessageAnswers.push_back(c.Answer);
    form.DeleteButton->click();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "Are you sure you wish to delete this group?");
    EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(Shown(form), c.After);
    EXPECT_EQ(Selected(form), c.Selected);
    EXPECT_EQ(form.DeleteButton->isEnabled(), !c.After.empty());
    EXPECT_EQ(form.RenameButton->isEnabled(), !c.After.empty());
  }
}

TEST(SavedPointsEditForm, OnlyOkHandsTheChangesToTheProject) {
  for (const bool ok : {true, false}) {
    auto set = MakeSet({"A", "B", "C"});
    const THMPointGroupList* original = set->Lists(0);
    TSavedPointsEditForm form(nullptr, set.get());
    TScopedScriptedDialogs dialogs;
    dialogs.ModalAnswers.push_back([ok](QObject& window) {
      auto& f = static_cast<TSavedPointsEditForm&>(window);
      Select(f, 1);
      f.DeleteButton->click();
      (ok ? f.OkButton : f.CancelButton)->click();
      return f.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    dialogs.MessageAnswers.push_back(TModalResult::Yes);
    EXPECT_EQ(ExecModal(form), ok ? TModalResult::OK : TModalResult::Cancel);
    EXPECT_EQ(Names(*set), ok ? (std::vector<std::string>{"A", "C"}) : (std::vector<std::string>{"A", "B", "C"}));
    if (!ok) {
      EXPECT_EQ(set->Lists(0), original) << "Cancel leaves the project's lists untouched";
    }
  }
}
