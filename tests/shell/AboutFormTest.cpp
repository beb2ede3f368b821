#include <gtest/gtest.h>

#include <png.h>

#include <QEnterEvent>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>

#include "LoopbackServer.h"
#include "UrlCatcher.h"
#include "platform/Dialogs.h"
#include "shell/AboutForm.h"
#include "shell/CheckVersionForm.h"
#include "shell/LinksFile.h"
#include "support/TestSupport.h"

TEST(AboutForm, ShowsTheProgramItsVersionAndTheNotices) {
  TAboutForm about;
  EXPECT_EQ(about.windowTitle(), "About Korvalen3d");
  EXPECT_EQ(about.size(), QSize(415, 246));
  EXPECT_EQ(about.VersionLabel->text(), "Version 1.0.0.0");
  EXPECT_EQ(about.HyperLink->text(), QString::fromLatin1(HomePageAddress));
  EXPECT_EQ(about.OkBtn->text(), "Ok");
  EXPECT_TRUE(about.OkBtn->isDefault());
  EXPECT_EQ(about.VersionCheckBtn->text(), "Check for latest version...");
  EXPECT_FALSE(about.VersionCheckBtn->isHidden());
  const QString notices = about.NoticesMemo->toPlainText();
  EXPECT_TRUE(notices.contains("Jean-loup Gailly and Mark Adler")) << "the zlib notice";
  EXPECT_TRUE(notices.contains(QString::fromUtf8(png_get_copyright(nullptr)).trimmed())) << "libpng's own notice";
  EXPECT_TRUE(about.NoticesMemo->isReadOnly());
  EXPECT_EQ(about.NoticesMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(AboutForm, TheLinkUnderlinesUnderTheMouseAndOpensTheHomePage) {
  TUrlCatcher opened;
  TAboutForm about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, kMustComeMs));
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(about.HyperLink, &enter);
  EXPECT_TRUE(about.HyperLink->font().underline());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(about.HyperLink, &leave);
  EXPECT_FALSE(about.HyperLink->font().underline());
  QTest::mouseClick(about.HyperLink, Qt::LeftButton);
  ASSERT_EQ(opened.Urls.size(), 1u);
  EXPECT_EQ(opened.Urls[0], QUrl(QString::fromLatin1(HomePageAddress)));
}

TEST(AboutForm, TheVersionButtonRunsTheUpdateCheck) {
  TTempDir dir;
  std::optional<TScopedCurrentFolder> inDir(std::in_place, dir.Path());
  TLoopbackServer server(HttpResponse(200, "9.9.9.9\r\nhttp://dl.example/k3d\r\n"));
  std::ofstream(dir.File(LinksFileName)) << "version=" << server.Url("/version/Korvalen3d/version.info") << "\r\n";
  TScopedScriptedDialogs dialogs;
  QString latest;
  dialogs.ModalAnswers.push_back([&latest](QObject& window) {
    latest = dynamic_cast<TCheckVersionForm&>(window).LatestLabel->text();
    return TModalResult::OK;
  });
  TAboutForm about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, kMustComeMs));
  QTest::mouseClick(about.VersionCheckBtn, Qt::LeftButton);
  inDir.reset();
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(latest, "9.9.9.9");
  EXPECT_TRUE(dialogs.Messages.empty());
}

TEST(AboutForm, TheHelpMenuShowsItModally) {
  TScopedScriptedDialogs dialogs;
  ShowAboutBox(nullptr);
  ASSERT_EQ(dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(dialogs.ModalWindows[0], "TAboutForm");
}
