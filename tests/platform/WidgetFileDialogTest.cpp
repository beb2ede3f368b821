// The widget file dialogs as the program shows them: what a typed name becomes, when a name that
// does not exist is taken, and the question before an existing file is replaced. The dialog is
// answered from inside its own event loop by filling its name field, as a person types.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "support/TestSupport.h"

namespace {

// Runs `act` on the first modal window of type T that comes up.
template <class T>
void WhenShown(std::function<void(T&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*window);
    }
  });
  timer->start();
}

// Types `name` into the file dialog and presses its accept button; a dialog still open afterwards
// (it refused the name) is cancelled and `refused` set.
void TypeName(const std::string& name, bool* refused = nullptr) {
  WhenShown<QFileDialog>([name, refused](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(name));
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
    if (dialog.isVisible()) {
      if (refused) *refused = true;
      dialog.reject();
    }
  });
}

void Touch(const std::string& path) { std::ofstream(path) << "old"; }

}  // namespace

TEST(WidgetFileDialogs, TypedNameGetsTheExtensionOnce) {
  TTempDir dir;
  struct TCase {
    const char* Extension;
    const char* Typed;
    const char* Result;
  };
  const TCase cases[] = {
      {".kof", "big", "big.kof"},   {"kof", "big", "big.kof"},     {".bmp", "pic", "pic.bmp"},
      {".kof", "big.kof", "big.kof"}, {".kof", "big.txt", "big.txt"}, {"", "plain", "plain"},
  };
  TWidgetDialogs dialogs;
  for (const TCase& c : cases) {
    TFileRequest request{"Save", "Objects (*.kof)|*.kof|All files (*.*)|*.*", dir.Path().string(), "", c.Extension};
    TypeName(c.Typed);
    EXPECT_EQ(dialogs.AskSaveFile(request).value_or("cancelled"), dir.File(c.Result)) << c.Extension << " " << c.Typed;
  }
}

// Replacing a file takes a yes to the dialog's question, asked for the name with its extension.
TEST(WidgetFileDialogs, SaveAsksBeforeReplacingAFile) {
  TTempDir dir;
  Touch(dir.File("old.ter"));
  TWidgetDialogs dialogs;
  const TFileRequest request{"Export", "Terragen .ter files(*.ter)|*.ter", dir.Path().string(), "", "ter"};
  for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    std::string asked;
    WhenShown<QMessageBox>([&asked, answer](QMessageBox& box) {
      asked = box.text().toStdString();
      box.button(answer)->click();
    });
    bool refused = false;
    TypeName("old", &refused);
    const std::optional<std::string> chosen = dialogs.AskSaveFile(request);
    EXPECT_NE(asked.find("old.ter"), std::string::npos) << asked;
    if (answer == QMessageBox::Yes) {
      EXPECT_EQ(chosen.value_or("cancelled"), dir.File("old.ter"));
    } else {
      EXPECT_TRUE(refused);
      EXPECT_FALSE(chosen);
    }
  }
  // A new name is taken without a question.
  TypeName("new");
  EXPECT_EQ(dialogs.AskSaveFile(request).value_or("cancelled"), dir.File("new.ter"));
}

// An open question takes only a file that exists.
TEST(WidgetFileDialogs, OpenTakesOnlyAFileThatExists) {
  TTempDir dir;
  Touch(dir.File("here.ter"));
  TWidgetDialogs dialogs;
  const TFileRequest request{"Open", "Terragen .ter files(*.ter)|*.ter", dir.Path().string(), "", "ter"};
  TypeName("here");
  EXPECT_EQ(dialogs.AskOpenFile(request).value_or("cancelled"), dir.File("here.ter"));
  bool refused = false;
  TypeName("absent", &refused);
  EXPECT_FALSE(dialogs.AskOpenFile(request));
  EXPECT_TRUE(refused);
}

// An open question that need not name an existing file (a module asking where to write) takes a
// new name with the default extension, and an existing one as before.
TEST(WidgetFileDialogs, OpenForANewFileTakesANewName) {
  TTempDir dir;
  Touch(dir.File("here.ter"));
  TWidgetDialogs dialogs;
  TFileRequest request{"Open", "Terragen .ter files(*.ter)|*.ter", dir.Path().string(), "", "ter"};
  request.MustExist = false;
  TypeName("brandnew");
  EXPECT_EQ(dialogs.AskOpenFile(request).value_or("cancelled"), dir.File("brandnew.ter"));
  TypeName("here");
  EXPECT_EQ(dialogs.AskOpenFile(request).value_or("cancelled"), dir.File("here.ter"));
}

// A name given back to the dialog after its folder was found missing is shown and returned exactly
// as given, however often it is asked again; one in a folder that exists is returned as before.
TEST(WidgetFileDialogs, NameInAMissingFolderComesBackAsGiven) {
  TTempDir dir;
  TWidgetDialogs dialogs;
  for (const std::string& given : {dir.File("missing/x.kpj"), dir.File("missing/deeper/x.kpj"), dir.File("here.kpj")}) {
    const bool folderMissing = given.find("missing") != std::string::npos;
    TFileRequest request{"Save As", "Projects (*.kpj)|*.kpj", dir.Path().string(), given, "kpj"};
    for (int round = 0; round < 3; ++round) {
      std::string shown;
      WhenShown<QFileDialog>([&shown](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        shown = edit->text().toStdString();
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton* button : buttons->buttons())
          if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
        if (dialog.isVisible()) dialog.reject();
      });
      const std::optional<std::string> chosen = dialogs.AskSaveFile(request);
      EXPECT_EQ(chosen.value_or("cancelled"), given) << "round " << round;
      if (folderMissing) {
        EXPECT_EQ(shown, given) << "round " << round;
      }
      request.FileName = chosen.value_or("");
    }
  }
}

// A name longer than a file's name can be: Qt greys its accept button, and Return did nothing at
// all. Return says why, in the system's words, and the dialog stays with the name as typed.
TEST(WidgetFileDialogs, ReturnOnANameTooLongSaysWhyAndKeepsTheName) {
  TTempDir dir;
  TWidgetDialogs widgets;
  TScopedScriptedDialogs said;  // the message is recorded, the dialog itself is Qt's
  const std::string typed(kLongestFileName, 'n');  // too long once ".kpj" is added
  bool open = false;
  std::string kept;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(typed));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    open = dialog.isVisible();
    kept = edit->text().toStdString();
    dialog.reject();
  });
  const TFileRequest request{"Save As", "Projects (*.kpj)|*.kpj", dir.Path().string(), "", "kpj"};
  EXPECT_FALSE(widgets.AskSaveFile(request));
  EXPECT_TRUE(open);
  EXPECT_EQ(kept, typed);
  ASSERT_EQ(said.Messages.size(), 1u);
  EXPECT_EQ(said.Messages[0].Text, "The file " + dir.File(typed + ".kpj") +
                                       " cannot be made: File name too long (a file's name holds at most 255 "
                                       "bytes, this one 259). Type a shorter name.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The same refusal in a deep folder names a path of hundreds of characters without a space: the
// box shown wraps it within the screen, and the whole name is still there to read.
TEST(WidgetFileDialogs, ANameTooLongInADeepFolderIsSaidInABoxThatFitsTheScreen) {
  TTempDir dir;
  std::filesystem::path folder = dir.Path();
  for (const char c : {'a', 'b', 'c'}) folder /= std::string(60, c);
  std::filesystem::create_directories(folder);
  TWidgetDialogs widgets;
  SetDialogService(&widgets);
  const TRestoreAtEnd silentAgain([] { SetDialogService(nullptr); });
  const std::string typed(kLongestFileName, 'n');
  int boxWidth = 0, screenWidth = 0, textWidth = 0, labelWidth = 0;
  QString said;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(typed));
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      boxWidth = box.frameGeometry().width();
      screenWidth = box.screen()->availableGeometry().width();
      said = box.text().remove(QChar(0x200B));
      // Wrapped in the label's width, no line of the text may stand out of it (cut off unseen).
      if (const auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        labelWidth = label->width();
        textWidth = QFontMetrics(label->font())
                        .boundingRect(QRect(0, 0, labelWidth, 100000), Qt::TextWordWrap, label->text())
                        .width();
      }
      box.button(QMessageBox::Ok)->click();
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    dialog.reject();
  });
  const TFileRequest request{"Save As", "Projects (*.kpj)|*.kpj", folder.string(), "", "kpj"};
  EXPECT_FALSE(widgets.AskSaveFile(request));
  const std::string whole = (folder / (typed + ".kpj")).string();
  ASSERT_GT(whole.size(), 400u);
  EXPECT_NE(said.toStdString().find("The file " + whole + " cannot be made: File name too long"), std::string::npos)
      << said.toStdString();
  EXPECT_GT(boxWidth, 0);
  EXPECT_LE(boxWidth, screenWidth);
  EXPECT_GT(labelWidth, 0);
  EXPECT_LE(textWidth, labelWidth) << "the text is wider than its box shows";
}

// What a message shows a person may copy out of it: a path or command of ordinary length is shown
// exactly as given, whatever it holds (quotes, digits after "/", letters beyond ASCII), and so are
// the details, whatever their length; only a run too long for a line of the box (a folder's name
// of hundreds of letters) is given places to wrap, and the box still fits the screen.
TEST(WidgetFileDialogs, AMessageShowsWhatAPersonCopiesExactly) {
  const std::string deep = "/tmp/lw-journey-journey_gis_damaged-k2j3h4g5/work/some folder/2026/12/17/"
                           "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d/\xe9\xab\x98\xe5\xba\xa6-data";
  const std::string command = "gdal_translate 'NETCDF:\"" + deep + "/two.nc\":Band1' 'Band1.tif'";
  struct TCase {
    const char* Why;
    std::string Text, Details;
    bool Exact;
  };
  const std::vector<TCase> cases = {
      {"a path in a sentence", "The file could not be read: " + deep + "/r.nc", "", true},
      {"a command in the details", "Show Details for the commands.", "[2x3] Band1: " + command + "\n", true},
      {"a command in the text", "Save it with " + command + ", and import that file.", "", true},
      {"a long run", "The file /tmp/" + std::string(300, 'n') + ".kpj cannot be made.", command, false},
  };
  TWidgetDialogs widgets;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    QString shown, details;
    int boxWidth = 0, screenWidth = 0;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      shown = box.text();
      details = box.detailedText();
      boxWidth = box.frameGeometry().width();
      screenWidth = box.screen()->availableGeometry().width();
      box.button(QMessageBox::Ok)->click();
    });
    TMessageRequest request{c.Text, "", TMsgDlgType::Error, mbOK};
    request.Details = c.Details;
    widgets.ShowMessage(request);
    EXPECT_EQ(shown == QString::fromStdString(c.Text), c.Exact) << shown.toStdString();
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), QString::fromStdString(c.Text));
    EXPECT_EQ(details, QString::fromStdString(c.Details));
    EXPECT_GT(boxWidth, 0);
    EXPECT_LE(boxWidth, screenWidth);
  }
}
