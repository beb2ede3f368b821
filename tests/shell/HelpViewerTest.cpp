#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UrlCatcher.h"
#include "support/TestSupport.h"
#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "ui/Application.h"
#include "shell/HelpViewer.h"

namespace {

struct TCall {
  std::string File;
  uint32_t Command;
  uintptr_t Data;
  bool operator==(const TCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCall& c) {
  return out << "{" << c.File << ", " << c.Command << ", " << c.Data << "}";
}

// Records every call of the help library.
class TRecordingLibrary : public THtmlHelpLibrary {
public:
  explicit TRecordingLibrary(std::vector<TCall>& calls) : FCalls(calls) {}
  void HtmlHelp(QWidget*, const char* file, uint32_t command, uintptr_t data) override {
    if (command == HH_INITIALIZE) {
      *reinterpret_cast<uint32_t*>(data) = 77;
      data = 0;
    }
    FCalls.push_back({file ? file : "<null>", command, data});
  }

private:
  std::vector<TCall>& FCalls;
};

// A help system of its own with one viewer whose library records its calls.
struct THelpFixture {
  explicit THelpFixture(bool libraryPresent = true) {
    System = std::make_shared<THelpSystem>();
    System->SetCurrentHelpFile("Korvalen3d.chm");
    Viewer = THtmlHelpViewer::Create(System, [this, libraryPresent]() -> std::unique_ptr<THtmlHelpLibrary> {
      ++Loads;
      if (!libraryPresent) return nullptr;
      return std::make_unique<TRecordingLibrary>(Calls);
    });
  }
  // Leaving the help system frees the viewer and the system of each other.
  ~THelpFixture() { Viewer->Disconnect(); }
  THelpFixture(const THelpFixture&) = delete;
  THelpFixture& operator=(const THelpFixture&) = delete;
  // The calls after the library's initialisation.
  std::vector<TCall> Requests() const {
    std::vector<TCall> r;
    for (const TCall& c : Calls)
      if (c.Command != HH_INITIALIZE) r.push_back(c);
    return r;
  }
  std::shared_ptr<THelpSystem> System;
  std::shared_ptr<THtmlHelpViewer> Viewer;
  std::vector<TCall> Calls;
  int Loads = 0;
};

// Another viewer, registered before the help viewer, offering its own entries.
class TOtherViewer : public ICustomHelpViewer {
public:
  std::string ViewerName() override { return "Other"; }
  int KeywordMatches(const std::string&) override { return 1; }
  std::vector<std::string> HelpStrings(const std::string& k) override { return {"Other: " + k}; }
  bool CanShowContents() override { return true; }
  void ShowContents() override { ++Shown; }
  void ShowHelpString(const std::string&) override { ++Shown; }
  void SetViewerId(int32_t) override {}
  void CloseWindows() override {}
  void Detach() override {}
  int Shown = 0;
};

struct TAppHelpFile {
  explicit TAppHelpFile(const std::string& file) : FApp(dynamic_cast<TApplication&>(*QCoreApplication::instance())) {
    FOld = FApp.HelpFile();
    FApp.SetHelpFile(file);
  }
  ~TAppHelpFile() { FApp.SetHelpFile(FOld); }
  TApplication& FApp;
  std::string FOld;
};

}  // namespace

TEST(HtmlHelpViewer, AKeywordShowsItsPageOfTheHelpFile) {
  THelpFixture help;
  EXPECT_EQ(help.Viewer->HelpStrings("dig.htm"), std::vector<std::string>{"HTMLHelpSystem: dig.htm"});
  EXPECT_EQ(help.Viewer->KeywordMatches(""), 1);
  EXPECT_TRUE(help.Viewer->KnowsTopic("anything"));
  EXPECT_TRUE(help.Viewer->KnowsContext(3, "x.chm"));
  EXPECT_TRUE(help.Calls.empty()) << "the library is not touched before the first request";

  struct TCase {
    std::string HelpString, Target;
  } cases[] = {
      {"HTMLHelpSystem: dig.htm", "Korvalen3d.chm::/dig.htm"},
      {"dig.htm", "Korvalen3d.chm::/"},
      {"Other: x HTMLHelpSystem: road.htm", "Korvalen3d.chm::/road.htm"},
  };
  for (const TCase& c : cases) help.Viewer->ShowHelpString(c.HelpString);
  ASSERT_EQ(help.Calls.size(), 4u);
  EXPECT_EQ(help.Calls[0], (TCall{"<null>", HH_INITIALIZE, 0}));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(help.Calls[i + 1], (TCall{cases[i].Target, HH_DISPLAY_TOPIC, 0}));
  EXPECT_EQ(help.Loads, 1);

  help.Viewer->ShowTopic("settings.htm#mouse");
  help.Viewer->ShowContext(7, "");
  help.Viewer->CloseWindows();
  const std::vector<TCall> tail(help.Calls.end() - 3, help.Calls.end());
  EXPECT_EQ(tail, (std::vector<TCall>{{"Korvalen3d.chm::/settings.htm#mouse", HH_DISPLAY_TOPIC, 0},
                                      {"Korvalen3d.chm", HH_HELP_CONTEXT, 7},
                                      {"", HH_CLOSE_ALL, 0}}));
}

TEST(HtmlHelpViewer, ThePickersPreferTheViewersOwnEntries) {
  THelpFixture help;
  using TList = std::vector<std::string>;
  struct TCase {
    TList Entries;
    int Pick;
  } cases[] = {
      {{"Other: a", "WinHelp: a", "HTMLHelpSystem: a", "HTMLHelpSystem: b"}, 2},
      {{"Other: a", "Other: b"}, 0},
      {{}, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(help.Viewer->PickKeyword(c.Entries), c.Pick);
    EXPECT_EQ(help.Viewer->PickContents(c.Entries), c.Pick);
  }
  // Through the help system: another viewer's entry comes first, the selector skips it.
  auto other = std::make_shared<TOtherViewer>();
  help.System->RegisterViewer(other);
  EXPECT_TRUE(help.System->ShowHelp("build.htm", ""));
  EXPECT_EQ(other->Shown, 0);
  EXPECT_EQ(help.Requests(), (std::vector<TCall>{{"Korvalen3d.chm::/build.htm", HH_DISPLAY_TOPIC, 0}}));
}

TEST(HtmlHelpViewer, ContentsComeFromTheApplicationsOrTheManagersHelpFile) {
  {
    TAppHelpFile app("");
    THelpFixture help;
    help.System->SetCurrentHelpFile("Other.chm");
    help.Viewer->ShowContents();
    EXPECT_EQ(help.Requests(), (std::vector<TCall>{{"Other.chm", HH_DISPLAY_TOC, 0}}));
    THelpFixture none;
    none.System->SetCurrentHelpFile("");
    none.Viewer->ShowContents();
    EXPECT_TRUE(none.Calls.empty());
    EXPECT_EQ(none.Loads, 0) << "nothing to show: the library is not loaded";
  }
  TAppHelpFile app("Korvalen3d.chm");
  THelpFixture help;
  help.System->SetCurrentHelpFile("Other.chm");
  EXPECT_TRUE(help.System->ShowTableOfContents());
  EXPECT_EQ(help.Requests(), (std::vector<TCall>{{"Korvalen3d.chm", HH_DISPLAY_TOC, 0}}));
}

TEST(HtmlHelpViewer, AMissingLibraryIsReportedOnceAndNeverRetried) {
  TScopedScriptedDialogs dialogs;
  THelpFixture help(false);
  help.Viewer->ShowHelpString("HTMLHelpSystem: dig.htm");
  help.Viewer->ShowTopic("dig.htm");
  help.Viewer->ShowContents();
  EXPECT_EQ(help.Loads, 1);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The HTML help system could not be located on your computer.");
  EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned(mbOK));
}

TEST(HtmlHelpViewer, DisconnectLeavesTheHelpSystemAndUnloadsTheLibrary) {
  {
    THelpFixture unused;
    ASSERT_EQ(unused.System->ViewerCount(), 1u);
    unused.Viewer->Disconnect();
    EXPECT_EQ(unused.System->ViewerCount(), 0u);
    EXPECT_FALSE(unused.Viewer->HasManager());
    EXPECT_EQ(unused.Loads, 0);
    EXPECT_TRUE(unused.Calls.empty());
  }
  THelpFixture help;
  help.Viewer->ShowTopic("dig.htm");
  help.Viewer->Disconnect();
  EXPECT_EQ(help.Requests(), (std::vector<TCall>{{"Korvalen3d.chm::/dig.htm", HH_DISPLAY_TOPIC, 0},
                                                 {"", HH_CLOSE_ALL, 0},
                                                 {"<null>", HH_UNINITIALIZE, 77}}));
  EXPECT_FALSE(help.Viewer->LibraryLoaded());
  // A late request reaches nothing and loads nothing.
  help.Viewer->ShowTopic("late.htm");
  EXPECT_EQ(help.Requests().size(), 3u);
  EXPECT_EQ(help.Loads, 1);
}

TEST(HtmlHelpViewer, TheDesktopOpensTheTopicsPageBesideTheProgram) {
  TTempDir folder;
  auto keepFolder = TRestoreAtEnd([] { SetProgramFolder(""); });
  SetProgramFolder(folder.Path().string());
  const std::string pages = JoinPath(ProgramFolder(), "Korvalen3d");
  std::filesystem::create_directory(pages);
  for (const char* page : {"dig.htm", "settings.htm", "index.htm"}) WriteFileBytes(JoinPath(pages, page), {'x'});
  TScopedScriptedDialogs dialogs;
  TUrlCatcher opened;
  auto system = std::make_shared<THelpSystem>();
  system->SetCurrentHelpFile("Korvalen3d.chm");
  auto viewer = THtmlHelpViewer::Create(system);
  system->ShowHelp("dig.htm", "");
  system->ShowTopicHelp("settings.htm#mouse", "");
  system->ShowTableOfContents();
  ASSERT_EQ(opened.Urls.size(), 3u);
  EXPECT_EQ(opened.Urls[0], QUrl::fromLocalFile(QString::fromStdString(JoinPath(pages, "dig.htm"))));
  QUrl withFragment = QUrl::fromLocalFile(QString::fromStdString(JoinPath(pages, "settings.htm")));
  withFragment.setFragment("mouse");
  EXPECT_EQ(opened.Urls[1], withFragment);
  EXPECT_EQ(opened.Urls[2], QUrl::fromLocalFile(QString::fromStdString(JoinPath(pages, "index.htm"))));
  EXPECT_TRUE(dialogs.Messages.empty());

  // A page that is not there is named in one message, and nothing is opened.
  system->ShowHelp("paint.htm", "");
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text,
            "The help page \"paint.htm\" is not installed: " + JoinPath(pages, "paint.htm") + " is missing.");
  // Without the help folder, Contents and F1 both name the folder.
  std::filesystem::remove_all(pages);
  system->ShowTableOfContents();
  system->ShowHelp("dig.htm", "");
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  for (size_t i : {1u, 2u})
    EXPECT_EQ(dialogs.Messages[i].Text, "The help pages are not installed: the help folder " + pages + " is missing.");
  EXPECT_EQ(opened.Urls.size(), 3u);
  viewer->Disconnect();
}

TEST(HtmlHelpViewer, F1ShowsTheHelpPageOfTheNearestWidgetThatHasOne) {
  THelpFixture help;
  help.System->InstallHelpKey();
  QWidget bar;
  auto* layout = new QVBoxLayout(&bar);
  auto* edit = new QLineEdit(&bar);
  layout->addWidget(edit);
  SetHelpKeyword(&bar, "build.htm");
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, kMustComeMs));
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(help.Requests(), (std::vector<TCall>{{"Korvalen3d.chm::/build.htm", HH_DISPLAY_TOPIC, 0}}));
}
