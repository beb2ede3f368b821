#include "shell/CheckVersionForm.h"

#include "platform/WidgetDialogs.h"

TCheckVersionForm::TCheckVersionForm(QWidget* owner) : TTextureBasicForm("CheckVersionForm", owner) {
  setWindowTitle(QStringLiteral("Version Info"));
  setFixedSize(235, 129);
  CurrentCaption = new QLabel(QStringLiteral("Current Version:"), this);
  CurrentCaption->setGeometry(12, 12, 140, 16);
  CurrentLabel = new QLabel(QStringLiteral("Unknown"), this);
  CurrentLabel->setObjectName("CurrentLabel");
  CurrentLabel->setGeometry(154, 12, 77, 16);
  LatestCaption = new QLabel(QStringLiteral("Latest Version Available:"), this);
  LatestCaption->setGeometry(12, 34, 140, 16);
  LatestLabel = new QLabel(QStringLiteral("Unknown"), this);
  LatestLabel->setObjectName("LatestLabel");
  LatestLabel->setGeometry(154, 34, 77, 16);
  DownloadLabel = new TLinkLabel(QStringLiteral("Click to Download latest version"), this);
  DownloadLabel->setObjectName("DownloadLabel");
  DownloadLabel->setGeometry(12, 62, 211, 16);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setObjectName("CloseBtn");
  CloseBtn->setGeometry(80, 92, 75, 25);
  CloseBtn->setDefault(true);
  connect(CloseBtn, &QPushButton::clicked, this, [this] { done(static_cast<int>(TModalResult::OK)); });
  connect(DownloadLabel, &TLinkLabel::Click, this, &TCheckVersionForm::DownloadLabelClick);
  connect(DownloadLabel, &TLinkLabel::MouseEnter, this, &TCheckVersionForm::DownloadLabelMouseEnter);
  connect(DownloadLabel, &TLinkLabel::MouseLeave, this, &TCheckVersionForm::DownloadLabelMouseLeave);
}

TModalResult TCheckVersionForm::ShowModal() {
  if (FDownloadAddress.empty()) DownloadLabel->hide();
  return ExecModal(*this);
}

void TCheckVersionForm::DownloadLabelClick() { OpenInShell(FDownloadAddress); }
void TCheckVersionForm::DownloadLabelMouseEnter() { DownloadLabel->SetUnderline(true); }
void TCheckVersionForm::DownloadLabelMouseLeave() { DownloadLabel->SetUnderline(false); }
