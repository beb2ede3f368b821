// The shared checks of every window that writes files: what a failure of many files says, the advice
// a refused name gets in the field it was typed in, and the replace question's default answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/FileProbe.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "support/TestSupport.h"

namespace {

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')) + 1; }

}  // namespace

// A tiled export to a folder that takes no files fails for hundreds of them: the message names the
// folder, the reason and a few of the files, and stays a few lines, so its OK stays on the screen.
// A failure of a file or two still names each with its reason.
TEST(SaveContract, FilesNotWrittenAreGroupedByFolderAndReason) {
  std::vector<std::string> many;
  for (int i = 0; i < 226; ++i)
    for (const char* extension : {".dbm", ".bmp"}) many.push_back("/proc/m_" + std::to_string(i) + extension);
  TTempDir dir;
  WriteFileBytes(dir.File("kept"), {1});
  const std::string folderAsFile = dir.File("kept") + "/a.raw";
  many.push_back(folderAsFile);
  TScopedScriptedDialogs dialogs;
  SayFilesNotWritten(many);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  const std::string& text = dialogs.Messages[0].Text;
  EXPECT_LE(Lines(text), 3u) << text;
  // The system's words for /proc differ between root and others.
  const std::string why = WhyNotWritten("/proc/m_0.dbm");
  EXPECT_NE(text.find("\n452 files in /proc: " + why + " (m_0.dbm, m_0.bmp, m_1.dbm and 449 more)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n" + folderAsFile + ": Not a directory"), std::string::npos) << text;

  dialogs.Messages.clear();
  SayFilesNotWritten({"/proc/a.raw", "/proc/b.raw"});
  EXPECT_EQ(dialogs.Messages[0].Text,
            "The export could not write these files:\n/proc/a.raw: " + why + "\n/proc/b.raw: " + why);

  // The error the failed call gave is its reason: a folder that takes files refused this one
  // (another user's file in a shared folder); where none was given the folder is probed.
  dialogs.Messages.clear();
  SayFilesNotWritten({dir.File("theirs.raw"), "/proc/a.raw"}, {EPERM, 0});
  EXPECT_EQ(dialogs.Messages[0].Text, "The export could not write these files:\n" + dir.File("theirs.raw") +
                                          ": Operation not permitted\n/proc/a.raw: " + why);
}

// A window with a folder field of its own sends the person there; a field holding a whole path
// (the Bitmap export's) asks for the path's folders to be separated with "/".
TEST(SaveContract, RefusedNameAdviceFitsTheField) {
  TTempDir dir;
  TScopedScriptedDialogs dialogs;
  EXPECT_FALSE(TypedFileOrSay("picture", dir.Path().string(), "a\\b", ".bmp"));
  EXPECT_FALSE(TypedPathOrSay("picture", dir.File("a\\b"), ".bmp"));
  ASSERT_EQ(dialogs.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Messages[0].Text,
            "The name cannot hold \"\\\". Type the file's name only and choose its folder with \"...\".");
  EXPECT_EQ(dialogs.Messages[1].Text,
            "The name cannot hold \"\\\". Type the file's whole path, its folders separated by \"/\".");
}

// Return on the replace question keeps the files: No is its default button, in the box the program
// shows, for one file and for the files of one export alike.
TEST(SaveContract, ReplaceQuestionDefaultsToNo) {
  TTempDir dir;
  WriteFileBytes(dir.File("a.raw"), {1});
  WriteFileBytes(dir.File("b.raw"), {2});
  TWidgetDialogs widgets;
  SetDialogService(&widgets);
  const TRestoreAtEnd restore([] { SetDialogService(nullptr); });
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{dir.File("a.raw")}, std::vector<std::string>{dir.File("a.raw"), dir.File("b.raw")}}) {
    bool defaultIsNo = false, shown = false;
    // The box's default button is pressed, as Return does.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      poll.stop();
      shown = true;
      defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
      if (box->defaultButton()) box->defaultButton()->click();
      else box->button(QMessageBox::Yes)->click();
    });
    poll.start();
    EXPECT_FALSE(MayReplaceFilesOrAsk(files)) << files.size();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(defaultIsNo) << files.size();
  }
  EXPECT_EQ(ReadFileBytes(dir.File("a.raw")), std::vector<unsigned char>{1});
}

// A save dialog's answer is refused, or its write fails, and the dialog comes back holding what
// was answered, until a name is written or the person cancels: every refusal and failure is said
// once, naming the file, and nothing but the one file is written.
TEST(SaveContract, SaveDialogAsksAgainAfterEachRefusalOrFailedWrite) {
  TTempDir dir;
  WriteFileBytes(dir.File("kept.ter"), {7});
  const std::string failing = dir.File("failing.ter");
  struct TAnswer {
    std::string Chosen;
    std::string Said;  // part of what is said about it; empty when nothing is
  };
  const std::vector<TAnswer> answers = {
      {dir.File("a\\b"), "The name cannot hold \"\\\""},
      {dir.File("m.png"), "this window saves .ter files only"},
      {dir.File("missing/m.ter"), "the folder " + dir.File("missing") + " does not exist"},
      {"bare", "no folder is given"},
      {dir.File("kept"), dir.File("kept.ter") + " already exists"},  // answered No
      {failing, "The terrain could not be saved to " + failing + ": "},
      {dir.File("new"), ""},
  };
  TScopedScriptedDialogs dialogs;
  std::vector<std::string> asked, written;
  size_t next = 0;
  const auto ask = [&](const std::string& last) -> std::optional<std::string> {
    asked.push_back(last);
    if (next == answers.size()) return std::nullopt;
    return answers[next++].Chosen;
  };
  const auto write = [&](const std::string& file) {
    written.push_back(file);
    if (file == failing) return false;
    WriteFileBytes(file, {1});
    return true;
  };
  // Each refusal is acknowledged; the replace question is answered No.
  dialogs.MessageAnswers = {TModalResult::OK, TModalResult::OK, TModalResult::OK, TModalResult::OK, TModalResult::No};
  EXPECT_TRUE(SaveAskingAgain("terrain", ".ter", ask, write));
  std::string said;
  for (const TMessageRequest& m : dialogs.Messages) said += m.Text + "\n";
  ASSERT_EQ(asked.size(), answers.size()) << said;
  ASSERT_EQ(dialogs.Messages.size(), answers.size() - 1) << said;
  for (size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(answers[i].Chosen);
    EXPECT_EQ(asked[i], i ? answers[i - 1].Chosen : "") << "asked again with what was answered";
    if (!answers[i].Said.empty()) {
      EXPECT_NE(dialogs.Messages[i].Text.find(answers[i].Said), std::string::npos) << dialogs.Messages[i].Text;
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{failing, dir.File("new.ter")}));
  EXPECT_EQ(ReadFileBytes(dir.File("kept.ter")), std::vector<unsigned char>{7});

  // Cancel ends it without a word.
  dialogs.Messages.clear();
  EXPECT_FALSE(SaveAskingAgain("terrain", ".ter", [](const std::string&) { return std::nullopt; }, write));
  EXPECT_TRUE(dialogs.Messages.empty());
}

// Where a window's field names one file of the window's format, a name ending in another format's
// extension is refused, while a dot followed by anything else is part of the name and the file gets
// the window's extension. A name that is a folder's, or a folder field naming a plain file, is
// refused for what it is before any work: a whole picture was written first and refused only when
// it was put in place.
TEST(SaveContract, TypedNamesAreTakenForWhatTheyAre) {
  TTempDir dir;
  const std::string folder = dir.Path().string();
  std::filesystem::create_directory(dir.File("taken.bmp"));
  WriteFileBytes(dir.File("afile"), {1});
  struct TCase {
    std::string Typed;
    std::string File;  // what is written; empty when refused
    std::string Said;  // the refusal's reason
  };
  const std::vector<TCase> cases = {
      {"a b.v2", "a b.v2.bmp", ""},
      {"hill v1.2", "hill v1.2.bmp", ""},
      {"n.BMP", "n.BMP", ""},
      {"n.png", "", "this window saves .bmp files only"},
      {"n.jpeg", "", "this window saves .bmp files only"},
      {"n.raw", "", "this window saves .bmp files only"},
      {"taken.bmp", "", WhyNotWritten(dir.File("taken.bmp"))},
      {"taken", "", WhyNotWritten(dir.File("taken.bmp"))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    // The same for a field of its own beside a folder field and for a field holding a whole path.
    for (const bool whole : {false, true}) {
      TScopedScriptedDialogs dialogs;
      const std::optional<std::string> file = whole ? TypedPathOrSay("picture", dir.File(c.Typed), ".bmp")
                                                    : TypedFileOrSay("picture", folder, c.Typed, ".bmp");
      if (c.File.empty()) {
        EXPECT_FALSE(file);
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Text, "The picture could not be saved to " +
                                                dir.File(c.Typed == "taken" ? "taken.bmp" : c.Typed) + ": " +
                                                c.Said + ".");
      } else {
        EXPECT_EQ(file, dir.File(c.File));
        EXPECT_TRUE(dialogs.Messages.empty());
      }
    }
  }
  EXPECT_EQ(WhyNotWritten(dir.File("taken.bmp")), std::strerror(EISDIR));

  // A plain file where the folder should be is called a file, in either kind of field.
  const std::string file = dir.File("afile");
  for (const bool whole : {false, true}) {
    TScopedScriptedDialogs dialogs;
    EXPECT_FALSE(whole ? TypedPathOrSay("picture", file + "/n.bmp", ".bmp")
                       : TypedFileOrSay("picture", file, "n", ".bmp"));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text,
              "The picture could not be saved to " + file + "/n.bmp: " + file + " is a file, not a folder.");
  }
}

// The prefix of an export's several files keeps every dot typed into it that is followed by no
// format's extension; the files' own extension typed at its end is dropped, and another format's
// refused (an export of one file would be written under that name).
TEST(SaveContract, APrefixKeepsItsDots) {
  TTempDir dir;
  const std::string folder = dir.Path().string();
  const std::pair<const char*, const char*> cases[] = {
      {"hill v1.2", "hill v1.2"}, {"hill.x", "hill"}, {" hill.X ", "hill"}};
  for (const auto& [typed, prefix] : cases) {
    TScopedScriptedDialogs dialogs;
    EXPECT_EQ(TypedPrefixOrSay("mesh", folder, typed, ".x"), prefix) << typed;
    EXPECT_TRUE(dialogs.Messages.empty()) << typed;
  }
  TScopedScriptedDialogs dialogs;
  EXPECT_FALSE(TypedPrefixOrSay("mesh", folder, "a/b", ".x"));
  EXPECT_FALSE(TypedPrefixOrSay("mesh", dir.File("missing"), "hill", ".x"));
  EXPECT_FALSE(TypedPrefixOrSay("mesh", folder, "hill.png", ".x"));
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  EXPECT_NE(dialogs.Messages[1].Text.find("the folder " + dir.File("missing") + " does not exist"), std::string::npos);
  EXPECT_EQ(dialogs.Messages[2].Text,
            "The mesh could not be saved to " + dir.File("hill.png") + ": this window saves .x files only.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A name that is only dots names a folder, one ending in a dot loses it on other systems, and one
// longer than a file's name can be could only fail at the write: each is refused at once, in the
// same words wherever it is typed (a file's field, a whole path, a prefix, with or without the
// window's extension), and nothing is written.
TEST(SaveContract, NamesOfDotsEndingInADotOrTooLongAreRefused) {
  TTempDir dir;
  const std::string folder = dir.Path().string();
  const std::string dots = "The name cannot be made of dots only";
  const std::string endsInDot = "The name cannot end in a dot";
  const std::string tooLong = std::string(kLongestFileName - 3, 'n');  // too long once ".bmp" is added
  const std::pair<std::string, std::string> cases[] = {
      {".", dots},       {"..", dots},       {"...", dots},        {" .. ", dots},
      {"..bmp", dots},   {"name.", endsInDot}, {"name. ", endsInDot}, {"a..bmp", endsInDot},
      {tooLong, ": File name too long."}, {tooLong + ".bmp", ": File name too long."},
  };
  for (const auto& [typed, said] : cases) {
    SCOPED_TRACE(typed.substr(0, 12));
    const std::function<bool()> fields[] = {
        [&] { return bool(TypedFileOrSay("picture", folder, typed, ".bmp")); },
        [&] { return bool(TypedPathOrSay("picture", folder + "/" + typed, ".bmp")); },
        [&] { return bool(TypedPrefixOrSay("picture", folder, typed, ".bmp")); },
    };
    for (size_t i = 0; i < std::size(fields); ++i) {
      TScopedScriptedDialogs dialogs;
      EXPECT_FALSE(fields[i]()) << "field " << i;
      ASSERT_EQ(dialogs.Messages.size(), 1u) << "field " << i;
      EXPECT_NE(dialogs.Messages[0].Text.find(said), std::string::npos) << dialogs.Messages[0].Text;
    }
  }
  for (const char* name : {".", "..", "...", "name."}) {
    TScopedScriptedDialogs dialogs;
    EXPECT_FALSE(IsFileNameOrSay(name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
