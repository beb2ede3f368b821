// The windows that ask for a name and nothing much else: with the name field empty, "Ok" is
// refused with the message every name gives and the window stays open, while Cancel, Escape and
// the title bar always close it, saying nothing and handing nothing back.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "objects/UserDataTemplate.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"
#include "texture/ui/SavePresetNameForm.h"
#include "tools/SavedPointsNameForm.h"
#include "tools/paint/PaintBrushes.h"
#include "tools/paint/PaintItemForms.h"
#include "ui/NewNameForm.h"

namespace {

constexpr char kEmpty[] = "The name cannot be empty. Type a name for it.";

// What a name window's caller holds while it is open: the strings a confirmation would write.
struct THeld {
  TSimpleString Name{"Kept"}, Description{"Kept too"};
  TUserDataTemplate Template;
  TPaintBrushBitmap Brush;
  TPaintTexture Texture;
  THeld() {
    Template.Name = Name;
    Brush.Name = Name;
    Texture.Name = Name;
  }
  // Every string a window could have written is as it was.
  bool Untouched() const {
    const TSimpleString kept("Kept");
    return Name == kept && Description == TSimpleString("Kept too") && Template.Name == kept && Brush.Name == kept &&
           Texture.Name == kept;
  }
};

struct TNameWindow {
  const char* Title;
  std::function<std::unique_ptr<QDialog>(THeld&)> Make;
  const char* Field;  // the name field's object name
};

// The ways a person closes a window without confirming it.
struct TClose {
  const char* Way;
  std::function<void(QDialog&)> Do;
};

}  // namespace

TEST(NameDialogs, AnEmptyNameRefusesOkButNeverCancelEscapeOrTheTitleBar) {
  TScopedScriptedDialogs dialogs;
  const TNameWindow windows[] = {
      {"Save Preset Name", [](THeld&) { return std::make_unique<TSavePresetNameForm>(nullptr, QString("Alpha")); },
       "SettingsName"},
      {"New Brush Group",
       [](THeld& held) {
         return std::make_unique<TNewNameForm>(nullptr, held.Description, held.Name, nullptr, "Another group");
       },
       "Name"},
      {"Saved Points Name", [](THeld&) { return std::make_unique<TSavedPointsNameForm>(nullptr); }, "Name"},
      {"User Data Template", [](THeld& held) { return std::make_unique<TUserDataTypeForm>(nullptr, held.Template); },
       "Name"},
      {"Paint Brush", [](THeld& held) { return std::make_unique<TPaintBrushForm>(nullptr, held.Brush); }, "Name"},
      {"Paint Texture", [](THeld& held) { return std::make_unique<TPaintTextureForm>(nullptr, held.Texture); }, "Name"},
  };
  const TClose closes[] = {
      {"Cancel", [](QDialog& w) { QTest::mouseClick(w.findChild<QPushButton*>("CancelButton"), Qt::LeftButton); }},
      {"Escape",
       [](QDialog& w) {
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
       }},
      {"title bar", [](QDialog& w) { w.close(); }},
  };
  for (const TNameWindow& window : windows) {
    SCOPED_TRACE(window.Title);
    for (const TClose& close : closes) {
      SCOPED_TRACE(close.Way);
      THeld held;
      std::unique_ptr<QDialog> dialog = window.Make(held);
      auto* field = dialog->findChild<QLineEdit*>(window.Field);
      ASSERT_NE(field, nullptr);
      dialog->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kMustComeMs));
      dialog->activateWindow();
      QApplication::setActiveWindow(dialog.get());
      field->setFocus();
      field->clear();
      dialogs.Messages.clear();
      // Ok, where it is offered before a picture is chosen, is refused: the window stays.
      auto* ok = dialog->findChild<QPushButton*>("OkButton");
      ASSERT_NE(ok, nullptr);
      if (ok->isEnabled()) {
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "Ok closed the window on an empty name";
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Text, kEmpty);
        dialogs.Messages.clear();
        field->setFocus();
      }
      close.Do(*dialog);
      EXPECT_FALSE(dialog->isVisible()) << "the window stayed open";
      EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
      EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages.front().Text;
      EXPECT_TRUE(held.Untouched()) << "a closed window handed a name back";
    }
  }
}
