#pragma once
// "Version Info": shown when the maker's server offers a newer version than the running one,
// with both versions and a link to the download.
#include <QLabel>
#include <QPushButton>

#include <string>

#include "platform/Dialogs.h"
#include "ui/BasicForm.h"
#include "shell/LinkLabel.h"

class TCheckVersionForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TCheckVersionForm(QWidget* owner = nullptr);

  void SetDownloadAddress(const std::string& address) { FDownloadAddress = address; }
  const std::string& DownloadAddress() const { return FDownloadAddress; }
  // Hides the link when there is no address to open, then shows the window modally.
  TModalResult ShowModal();

  QLabel* CurrentCaption;
  QLabel* LatestCaption;
  QLabel* CurrentLabel;
  QLabel* LatestLabel;
  TLinkLabel* DownloadLabel;
  QPushButton* CloseBtn;

public slots:
  void DownloadLabelClick();
  void DownloadLabelMouseEnter();
  void DownloadLabelMouseLeave();

private:
  std::string FDownloadAddress;
};
