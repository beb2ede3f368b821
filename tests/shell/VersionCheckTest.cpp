#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

#include "LoopbackServer.h"
#include "UrlCatcher.h"
#include "platform/Dialogs.h"
#include "shell/CheckVersionForm.h"
#include "shell/KorvalenVersionCheck.h"
#include "shell/LinksFile.h"
#include "shell/VersionCheck.h"
#include "support/TestSupport.h"

namespace {

const std::string kPath = "/version/Korvalen3d/version.info";

// Runs a test in a temporary current folder, where the check looks for "klinks.txt".
class TInTempFolder {
public:
  TInTempFolder() : FOld(std::filesystem::current_path()) { std::filesystem::current_path(FDir.Path()); }
  ~TInTempFolder() { std::filesystem::current_path(FOld); }
  void WriteLinks(const std::string& text) const { std::ofstream(FDir.File(LinksFileName)) << text; }

private:
  TTempDir FDir;
  std::filesystem::path FOld;
};

// The fields of the "Version Info" window as the user would see them.
struct TShownVersionForm {
  std::string Current, Latest, Address;
  bool LinkVisible = false;
  bool LatestRed = false;
};

}  // namespace

TEST(VersionCheck, RepliesAreSplitIntoVersionAndAddress) {
  struct TCase {
    std::string Reply;
    bool Valid;
    std::string Version, Address;
  } cases[] = {
      {"9.9.9.9\r\nhttp://x/download\r\n", true, "9.9.9.9", "http://x/download"},
      {"1.2\r\nhttp://a\r\nanything after", true, "1.0.0.0", "http://a"},
      {"2.0.0.1\r\nhttp://no-final-break", true, "2.0.0.1", "http://no-final-break"},
      {"9.9.9.9\r\n", false, "0.0.0.0", ""},            // nothing after the first line break
      {"9.9.9.9\r\n\r\nhttp://late", false, "0.0.0.0", ""},  // an empty address line
      {"9.9.9.9\nhttp://x\n", false, "0.0.0.0", ""},    // no CR LF at all
      {"", false, "0.0.0.0", ""},
      // Not a version file: reading the line as a version would give 0.0.0.0 and "up to date".
      {"<html><body>Moved</body></html>\r\nhttp://x\r\n", false, "0.0.0.0", ""},
  };
  for (const TCase& c : cases) {
    TVersionCheck check(TSimpleString("http://127.0.0.1:9/"));
    EXPECT_EQ(check.ParseReply(c.Reply), c.Valid) << c.Reply;
    EXPECT_EQ(check.LatestVersion().AsString().str(), c.Version) << c.Reply;
    EXPECT_EQ(check.DownloadAddress().str(), c.Address) << c.Reply;
  }
}

TEST(VersionCheck, FetchComparesTheServedVersionWithTheCurrentOne) {
  const TFileVersion current("1.0.0.0");
  struct TCase {
    std::string Response;
    int Result;
  } cases[] = {
      {HttpResponse(200, "9.9.9.9\r\nhttp://dl.example/k3d\r\n"), TVersionCheck::NewerAvailable},
      {HttpResponse(200, "1.0.0.0\r\nhttp://dl.example/k3d\r\n"), TVersionCheck::UpToDate},
      {HttpResponse(200, "0.9.9.9\r\nhttp://dl.example/k3d"), TVersionCheck::UpToDate},
      {HttpResponse(200, "9.9.9.9\r\n"), TVersionCheck::Failure},
      // An error page is no answer, even one that looks like a version file.
      {HttpResponse(404, "9.9.9.9\r\nhttp://dl.example/k3d\r\n"), TVersionCheck::Failure},
      // A reply far longer than any version file is not read to its end.
      {HttpResponse(200, "9.9.9.9\r\nhttp://x\r\n" + std::string(TVersionCheck::MaxReplyBytes, 'x')),
       TVersionCheck::Failure},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(c.Response);
    TVersionCheck check(TSimpleString(server.Url(kPath)));
    EXPECT_EQ(check.Fetch(current), c.Result) << c.Response.substr(0, 80);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string head = server.Requests()[0];
    EXPECT_EQ(head.rfind("GET " + kPath + " HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Amberlode\r\n"), std::string::npos) << head;
  }
}

TEST(VersionCheck, FetchFailsWithoutAnAddressOrAServer) {
  TVersionCheck empty{TSimpleString()};
  EXPECT_EQ(empty.Fetch(TFileVersion()), TVersionCheck::Failure);
  // A port that was just free: nobody listens there.
  std::string closed;
  { closed = TLoopbackServer(HttpResponse(200, "")).Url(kPath); }
  TVersionCheck refused{TSimpleString(closed)};
  EXPECT_EQ(refused.Fetch(TFileVersion()), TVersionCheck::Failure);
}

TEST(VersionCheck, ASilentServerIsGivenUpWithinTheTimeoutWhileTheCallerKeepsRunning) {
  TLoopbackServer silent("");
  TVersionCheck check(TSimpleString(silent.Url(kPath)));
  check.TotalTimeoutMs = 800;
  int waits = 0;
  check.Waiting = [&waits] { ++waits; };
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(check.Fetch(TFileVersion("1.0.0.0")), TVersionCheck::Failure);
  EXPECT_GE(clock.elapsed(), 700);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_GE(waits, 10) << "the caller gets control back while the server keeps silent";
  EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST(VersionCheck, LinksFileValues) {
  TTempDir dir;
  std::ofstream(dir.File("links.txt")) << "support=http://help.example\r\nVERSION=http://v.example/a=b\r\nversion=second\r\n";
  EXPECT_EQ(ReadLinkValue(dir.File("links.txt"), "version"), "http://v.example/a=b") << "first line of the name wins";
  EXPECT_EQ(ReadLinkValue(dir.File("links.txt"), "support"), "http://help.example");
  EXPECT_EQ(ReadLinkValue(dir.File("links.txt"), "other"), "");
  EXPECT_EQ(ReadLinkValue(dir.File("missing.txt"), "version"), "");
}

TEST(KorvalenVersionCheck, TheBuiltInAddressNamesTheProductsVersionFile) {
  const std::string address = TKorvalenVersionCheck().Address.str();
  EXPECT_EQ(address.rfind("http://", 0), 0u);
  EXPECT_TRUE(address.ends_with(kPath)) << address;
  EXPECT_EQ(ProgramVersion().AsString().str(), "1.0.0.0");
  // A program file without a version: 1.0, so that an offered 1.0.0.0 is no update.
  TTempDir dir;
  std::ofstream(dir.File("plain")) << "no version in here";
  EXPECT_EQ(ProgramVersion(dir.File("plain")).AsString().str(), "1.0.0.0");
  EXPECT_EQ(ProgramVersionText(dir.File("plain")), "1.0");
  EXPECT_FALSE(TFileVersion("1.0.0.0").IsNewerThan(ProgramVersion(dir.File("plain"))));
}

TEST(KorvalenVersionCheck, RunSaysWhatTheServerAnswered) {
  TInTempFolder folder;
  struct TCase {
    std::string Response;
    std::string Message;  // empty: the Version Info window
    TMsgDlgType Type;
  } cases[] = {
      {HttpResponse(200, "1.0.0.0\r\nhttp://dl.example/k3d\r\n"), "Version up to date.", TMsgDlgType::Information},
      {HttpResponse(200, "1.0.0.0\r\n"), "Could not connect to version information.", TMsgDlgType::Error},
      {HttpResponse(200, "not a version\r\nhttp://dl.example/k3d\r\n"), "Could not connect to version information.",
       TMsgDlgType::Error},
      {HttpResponse(200, "9.9.9.9\r\nhttp://dl.example/k3d\r\n"), "", TMsgDlgType::Information},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(c.Response);
    folder.WriteLinks("support=http://s.example\r\nversion=" + server.Url(kPath) + "\r\n");
    TScopedScriptedDialogs dialogs;
    TShownVersionForm shown;
    dialogs.ModalAnswers.push_back([&shown](QObject& window) {
      auto& form = dynamic_cast<TCheckVersionForm&>(window);
      shown.Current = form.CurrentLabel->text().toStdString();
      shown.Latest = form.LatestLabel->text().toStdString();
      shown.Address = form.DownloadAddress();
      shown.LinkVisible = !form.DownloadLabel->isHidden();
      shown.LatestRed = form.LatestLabel->palette().color(QPalette::WindowText) == QColor(Qt::red);
      EXPECT_EQ(form.windowTitle(), "Version Info");
      return TModalResult::OK;
    });
    TKorvalenVersionCheck check;
    check.Run();
    EXPECT_EQ(server.Requests().size(), 1u) << "klinks.txt names the address asked";
    if (c.Message.empty()) {
      EXPECT_TRUE(dialogs.Messages.empty());
      ASSERT_EQ(dialogs.ModalWindows.size(), 1u);
      EXPECT_EQ(shown.Current, "1.0.0.0");
      EXPECT_EQ(shown.Latest, "9.9.9.9");
      EXPECT_TRUE(shown.LatestRed);
      EXPECT_EQ(shown.Address, "http://dl.example/k3d");
      EXPECT_TRUE(shown.LinkVisible);
    } else {
      EXPECT_TRUE(dialogs.ModalWindows.empty());
      ASSERT_EQ(dialogs.Messages.size(), 1u);
      EXPECT_EQ(dialogs.Messages[0].Text, c.Message);
      EXPECT_EQ(dialogs.Messages[0].Type, c.Type);
      EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned(mbOK));
    }
  }
}

TEST(KorvalenVersionCheck, AnEmptyVersionLinkKeepsTheAddress) {
  TInTempFolder folder;
  TLoopbackServer server(HttpResponse(200, "1.0.0.0\r\nhttp://dl.example\r\n"));
  folder.WriteLinks("version=\r\n");
  TScopedScriptedDialogs dialogs;
  TKorvalenVersionCheck check;
  check.Address = TSimpleString(server.Url(kPath));
  check.Run();
  EXPECT_EQ(server.Requests().size(), 1u);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "Version up to date.");
}

TEST(KorvalenVersionCheck, ASilentServerEndsInTheErrorWhileTheEditorKeepsRunning) {
  TInTempFolder folder;
  TLoopbackServer silent("");
  folder.WriteLinks("version=" + silent.Url(kPath) + "\r\n");
  TScopedScriptedDialogs dialogs;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start();
  TKorvalenVersionCheck check;
  check.TotalTimeoutMs = 1000;
  QElapsedTimer clock;
  clock.start();
  check.Run();
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_GE(ticks, 10) << "the editor's timers keep firing while the server is silent";
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "Could not connect to version information.");
}

TEST(CheckVersionForm, TheLinkOpensTheDownloadAndHidesWithoutOne) {
  TUrlCatcher opened;
  TScopedScriptedDialogs dialogs;
  TCheckVersionForm withAddress;
  withAddress.SetDownloadAddress("http://dl.example/k3d-9.9.9.9");
  withAddress.ShowModal();
  EXPECT_FALSE(withAddress.DownloadLabel->isHidden());
  EXPECT_EQ(withAddress.DownloadLabel->text(), "Click to Download latest version");
  withAddress.DownloadLabelMouseEnter();
  EXPECT_TRUE(withAddress.DownloadLabel->font().underline());
  withAddress.DownloadLabelMouseLeave();
  EXPECT_FALSE(withAddress.DownloadLabel->font().underline());
  withAddress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&withAddress, kMustComeMs));
  QTest::mouseClick(withAddress.DownloadLabel, Qt::LeftButton);
  ASSERT_EQ(opened.Urls.size(), 1u);
  EXPECT_EQ(opened.Urls[0], QUrl("http://dl.example/k3d-9.9.9.9"));

  TCheckVersionForm without;
  without.ShowModal();
  EXPECT_TRUE(without.DownloadLabel->isHidden());
  EXPECT_EQ(dialogs.ModalWindows.size(), 2u);
}
