#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/NewNameForm.h"
#include "support/TestSupport.h"

namespace {

// Replaces the text as a user does, key by key; letters beyond ASCII come as the text of a key.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  for (QChar ch : text) {
    if (ch.unicode() < 128)
      QTest::keyClick(edit, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// The list the tests judge names against: only "Sand" is held by another item.
bool SandTaken(const TSimpleString& name) { return name == TSimpleString("Sand"); }

}  // namespace

TEST(NewNameForm, ControlsAndCaption) {
  TSimpleString description("A few brushes"), name("Rocks");
  TNewNameForm form(nullptr, description, name, SandTaken, "Another group");
  form.SetCaption("New Brush Group");
  EXPECT_EQ(form.objectName(), "NewNameForm");
  EXPECT_EQ(form.windowTitle(), "New Brush Group");
  EXPECT_EQ(form.size(), QSize(299, 92));
  EXPECT_EQ(form.Name->text(), "Rocks");
  EXPECT_EQ(form.Description->text(), "A few brushes");
  EXPECT_EQ(form.NameLabel->text(), "Name");
  EXPECT_EQ(form.DescriptionLabel->text(), "Description");
  EXPECT_EQ(form.Panel1->height(), 31);
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_TRUE(form.OkButton->isDefault());
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  EXPECT_EQ(form.OkButton->x(), 299 / 2 - form.OkButton->width() - 4);
  EXPECT_EQ(form.CancelButton->x(), 299 / 2 + 4);
}

// The name is taken as the other name dialogs take one: trimmed, and refused with the shared
// message while empty or held by another item, the dialog staying open; nothing changes before Ok.
TEST(NewNameForm, StringsChangeOnlyOnOkAndTheNameFollowsTheNameRule) {
  const QString long201(201, QLatin1Char('d'));
  const std::string empty = "The name cannot be empty. Type a name for it.";
  struct TCase {
    const char* Label;
    std::optional<QString> Name, Description;  // typed; nothing: left as shown
    bool Ok;
    std::string Refusal;  // empty: Ok closes the dialog
    std::string StoredName, StoredDescription;
  };
  const TCase cases[] = {
      {"cancel", QString("Sand"), QString("Fine"), false, "", "Rocks", "Old"},
      {"empty name refused", QString(""), std::nullopt, true, empty, "Rocks", "Old"},
      {"spaces refused", QString("   "), QString("New"), true, empty, "Rocks", "Old"},
      {"taken name refused", QString("Sand"), QString("New"), true,
       "Another group is already named \"Sand\". Choose a name of its own.", "Rocks", "Old"},
      {"own name kept", std::nullopt, QString("New"), true, "", "Rocks", "New"},
      {"outer spaces trimmed", QString("  Dune  "), std::nullopt, true, "", "Dune", "Old"},
      {"typed text", QString("Höhe 2"), QString("Steile Hänge"), true, "", "Höhe 2", "Steile Hänge"},
      {"201 typed keep 200", std::nullopt, long201, true, "", "Rocks", std::string(200, 'd')},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TSimpleString description("Old"), name("Rocks");
    TScopedScriptedDialogs dialogs;
    bool stayedOpen = false;
    dialogs.ModalAnswers.push_back([&c, &stayedOpen](QObject& window) {
      auto& form = static_cast<TNewNameForm&>(window);
      if (c.Name) Type(form.Name, *c.Name);
      if (c.Description) Type(form.Description, *c.Description);
      form.setResult(-1);  // neither answer yet
      (c.Ok ? form.OkButton : form.CancelButton)->click();
      // A refused name leaves the dialog open; the person then gives up.
      stayedOpen = form.result() == -1;
      if (stayedOpen) form.CancelButton->click();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    TNewNameForm form(nullptr, description, name, SandTaken, "Another group");
    const bool closes = c.Ok && c.Refusal.empty();
    EXPECT_EQ(ExecModal(form), closes ? TModalResult::OK : TModalResult::Cancel);
    EXPECT_EQ(stayedOpen, !c.Refusal.empty());
    if (c.Refusal.empty()) {
      EXPECT_TRUE(dialogs.Messages.empty());
    } else {
      ASSERT_EQ(dialogs.Messages.size(), 1u);
      EXPECT_EQ(dialogs.Messages[0].Text, c.Refusal);
    }
    EXPECT_EQ(name.str(), c.StoredName);
    EXPECT_EQ(description.str(), c.StoredDescription);
  }
}

TEST(NewNameForm, ALongerTextTheCallerHeldIsKeptWhole) {
  TSimpleString description(std::string(260, 'x')), name("Rocks");
  TNewNameForm form(nullptr, description, name, SandTaken, "Another group");
  form.OkButton->click();
  EXPECT_EQ(description.str(), std::string(260, 'x'));
  EXPECT_EQ(name, "Rocks");
}

// Shown, the dialog has the focus on the name with its text selected: typing replaces it.
TEST(NewNameForm, TypingReplacesThePrefilledName) {
  TSimpleString description("Old"), name("Preset Category");
  TNewNameForm form(nullptr, description, name, SandTaken, "Another group");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
  // Without a window manager nobody activates the window.
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kMustComeMs));
  ASSERT_EQ(QApplication::focusWidget(), form.Name);
  EXPECT_EQ(form.Name->selectedText(), "Preset Category");
  QTest::keyClicks(QApplication::focusWidget(), "Alpine");
  EXPECT_EQ(form.Name->text(), "Alpine");
}
