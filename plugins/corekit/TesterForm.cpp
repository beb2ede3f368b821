#include "plugins/corekit/TesterForm.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "plugins/corekit/HeightFormParts.h"

TTesterForm::TTesterForm(const TPluginHostTable* host) : TPluginForm(host, "TesterForm", "Plugins\\Tester", true) {
  setWindowTitle(QStringLiteral("Set Tester Path"));
  setFixedSize(360, 170);

  Label1 = new QLabel(QStringLiteral("Please specify where the tester program is located:"), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 8, 344, 16);
  TesterPath = new QLineEdit(this);
  TesterPath->setObjectName("TesterPath");
  TesterPath->setGeometry(8, 28, 310, 21);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(324, 28, 28, 21);
  Label2 = new QLabel(
      QStringLiteral("If you do not have the tester program, it is available for download from:"), this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setGeometry(8, 60, 344, 32);
  HyperLink = new QLabel(QString::fromLatin1(kTesterMakerAddress), this);
  HyperLink->setObjectName("HyperLink");
  HyperLink->setGeometry(8, 96, 344, 16);
  HyperLink->setCursor(Qt::PointingHandCursor);
  HyperLink->setStyleSheet(QStringLiteral("color: blue"));
  HyperLink->installEventFilter(this);

  AddButtonRow("Ok", "OkBtn", 134, OkBtn, CancelBtn);
  connect(OkBtn, &QPushButton::clicked, this, &TTesterForm::OkBtnClick);

  WithSettings([this](TRegistryFormSaver& s) {
    std::string stored;
    if (s.ReadString("TesterPath", stored)) TesterPath->setText(QText(stored));
  });
  WidenWithText(TesterPath);
  connect(TesterPath, &QLineEdit::textChanged, this, [this] { TesterPathChange(); });
  connect(Button1, &QPushButton::clicked, this, &TTesterForm::Button1Click);
  UpdateOkButton();
}

std::string TTesterForm::GetTesterPath() const { return StdText(TesterPath->text()); }

bool TTesterForm::HasValidPath() const {
  const std::string path = GetTesterPath();
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(NativePath(path), ec);
}

void TTesterForm::UpdateOkButton() { OkBtn->setEnabled(HasValidPath()); }

void TTesterForm::TesterPathChange() { UpdateOkButton(); }

void TTesterForm::Button1Click() {
  TFileRequest request;
  request.Caption = "Select Tester Location";
  request.Filter = "Korvalen3d Tester|Korvalen3dTester.exe|All Files(*.*)|*.*";
  request.DefaultExtension = ".exe";
  request.FileName = TesterPath->text().isEmpty() ? "Korvalen3dTester.exe" : GetTesterPath();
  if (auto chosen = Dialogs().AskOpenFile(request)) TesterPath->setText(QText(*chosen));
}

void TTesterForm::HyperLinkClick() {
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kTesterMakerAddress) + QStringLiteral("/download/")));
}

void TTesterForm::HyperLinkMouseEnter() {
  QFont f = HyperLink->font();
  f.setUnderline(true);
  HyperLink->setFont(f);
}

void TTesterForm::HyperLinkMouseLeave() {
  QFont f = HyperLink->font();
  f.setUnderline(false);
  HyperLink->setFont(f);
}

bool TTesterForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HyperLink) {
    switch (event->type()) {
      case QEvent::Enter:
        HyperLinkMouseEnter();
        break;
      case QEvent::Leave:
        HyperLinkMouseLeave();
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) HyperLinkClick();
        break;
      default:
        break;
    }
  }
  return TPluginForm::eventFilter(watched, event);
}

void TTesterForm::OkBtnClick() {
  if (!HasValidPath()) return;
  WithSettings([this](TRegistryFormSaver& s) { s.SaveString("TesterPath", GetTesterPath()); });
  Close(TModalResult::OK);
}
