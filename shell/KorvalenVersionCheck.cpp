#include "shell/KorvalenVersionCheck.h"

#include <QApplication>
#include <QEventLoop>

#include <string>

#include "platform/Dialogs.h"
#include "shell/CheckVersionForm.h"
#include "shell/LinksFile.h"
#include "ui/Product.h"
#include "shell/VersionCheck.h"

namespace {

constexpr char kVersionServer[] = "http://version.amberlode-works.example";

// The hourglass for as long as the request runs.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace


TKorvalenVersionCheck::TKorvalenVersionCheck()
    : Address(std::string(kVersionServer) + "/version/" + ProductName + "/version.info") {}

void TKorvalenVersionCheck::Run() {
  const std::string linked = ReadLinkValue(LinksFileName, "version");
  if (!linked.empty()) Address = TSimpleString(linked);
  const TFileVersion current = ProgramVersion();

  TVersionCheck check(Address);
  check.ConnectTimeoutMs = ConnectTimeoutMs;
  check.TotalTimeoutMs = TotalTimeoutMs;
  // The windows keep painting while the server is slow; input waits, so no second command can
  // start from inside the check.
  check.Waiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  int result;
  {
    TWaitCursor wait;
    result = check.Fetch(current);
  }

  if (result == TVersionCheck::UpToDate) {
    MessageDlg("Version up to date.", TMsgDlgType::Information, mbOK);
  } else if (result == TVersionCheck::Failure) {
    MessageDlg("Could not connect to version information.", TMsgDlgType::Error, mbOK);
  } else {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    TCheckVersionForm form(owner);
    form.CurrentLabel->setText(QString::fromUtf8(current.AsString().c_str()));
    form.LatestLabel->setText(QString::fromUtf8(check.LatestVersion().AsString().c_str()));
    QPalette p = form.LatestLabel->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    form.LatestLabel->setPalette(p);
    form.SetDownloadAddress(check.DownloadAddress().str());
    form.ShowModal();
  }
}
