#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "components/BrowseFolderDlg.h"
#include "components/DragFromShell.h"
#include "platform/Dialogs.h"

namespace {

// Counts the drags and drops that reach the window's own handling, past the component's filter.
class TDropWindow : public QWidget {
public:
  TDropWindow() { installEventFilter(&Counter); }
  struct TCounter : QObject {
    int Drops = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Drop || event->type() == QEvent::DragEnter) ++Drops;
      return false;
    }
  } Counter;
  int OwnDrops() const { return Counter.Drops; }
};

bool Send(QWidget& window, QEvent::Type type, const QMimeData& data) {
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier, type);
  event.setAccepted(false);
  QCoreApplication::sendEvent(&window, &event);
  return event.isAccepted();
}

}  // namespace

TEST(BrowseFolderDlg, ReturnsTheChosenFolderAndNothingOnCancel) {
  TScopedScriptedDialogs dialogs;
  TBrowseFolderDlg dlg;
  dlg.FolderName = "/srv/terrains";
  dlg.WindowText = "Choose the export folder";
  const std::string longName = "/tmp/" + std::string(300, 'd');
  dialogs.FolderAnswers = {std::nullopt, std::string("/home/user/maps"), std::string(), longName};

  EXPECT_FALSE(dlg.Execute()) << "cancel";
  EXPECT_EQ(dlg.FolderName, "/srv/terrains");
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FolderName, "/home/user/maps");
  EXPECT_FALSE(dlg.Execute()) << "an answer without a path chooses nothing";
  EXPECT_EQ(dlg.FolderName, "/home/user/maps");
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FolderName, longName);

  // Each question shows the instruction and starts at the folder held then.
  const std::vector<std::string> starts = {"/srv/terrains", "/srv/terrains", "/home/user/maps", "/home/user/maps"};
  EXPECT_EQ(dialogs.FolderStarts, starts);
  EXPECT_EQ(dialogs.FolderRequests, std::vector<std::string>(4, "Choose the export folder"));
}

TEST(DragFromShell, DroppedFilesReachTheHandlerInOrder) {
  TDropWindow window;
  auto* drop = new TDragFromShell(&window);
  EXPECT_TRUE(window.acceptDrops());
  std::vector<std::string> names;
  drop->OnShellDragDrop = [&](QObject* sender, const std::string& name) {
    EXPECT_EQ(sender, drop);
    names.push_back(name);
  };

  const std::string longPath = "/data/" + std::string(280, 'p') + "/far.kpj";
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/maps/a.kpj"), QUrl("https://example.invalid/not-a-file"),
                 QUrl::fromLocalFile("/maps/objects b.kof"), QUrl::fromLocalFile(QString::fromStdString(longPath)),
                 QUrl::fromLocalFile("/maps/c.kpj ")});
  EXPECT_TRUE(Send(window, QEvent::DragEnter, files)) << "files are welcome";
  EXPECT_TRUE(Send(window, QEvent::Drop, files));
  const std::vector<std::string> expected = {"/maps/a.kpj", "/maps/objects b.kof", longPath, "/maps/c.kpj"};
  EXPECT_EQ(names, expected) << "full paths, trimmed, in the listed order";
  EXPECT_EQ(window.OwnDrops(), 0) << "the drop goes no further";

  // Text without files is not the component's business.
  QMimeData text;
  text.setText("hello");
  names.clear();
  EXPECT_FALSE(Send(window, QEvent::DragEnter, text));
  EXPECT_EQ(window.OwnDrops(), 1) << "passed on to the window";

  // Once the component is gone the window handles drops itself again.
  delete drop;
  EXPECT_FALSE(Send(window, QEvent::DragEnter, files));
  EXPECT_EQ(window.OwnDrops(), 2);
  EXPECT_TRUE(names.empty());
}

TEST(DragFromShell, OwnerMustBeAWindow) {
  QObject plain;
  try {
    TDragFromShell drop(&plain);
    FAIL() << "made without a window";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The DragFromShell's Owner must be a TWinControl");
  }
  EXPECT_TRUE(plain.children().isEmpty());
  EXPECT_THROW(TDragFromShell(nullptr), std::runtime_error);
}
