#pragma once
// The about box of the Help menu: version, the maker's notice, the notices of the libraries the
// program is built on, a link to the product's home page and the update check.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/BasicForm.h"
#include "shell/LinkLabel.h"

class TAboutForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* owner = nullptr);

  QLabel* Image1;
  QLabel* Image2;
  QLabel* Label1;
  TLinkLabel* HyperLink;
  QLabel* VersionLabel;
  QPlainTextEdit* NoticesMemo;
  QPushButton* OkBtn;
  QPushButton* VersionCheckBtn;

public slots:
  void HyperLinkMouseEnter();
  void HyperLinkMouseLeave();
  void HyperLinkClick();
  void VersionCheckBtnClick();
};

// The Help menu's About command: the about box, shown modally over the main window.
void ShowAboutBox(QWidget* mainWindow);

// The product's home page, the caption of the about box's link.
inline constexpr char HomePageAddress[] = "http://www.amberlode-works.example/korvalen3d/";
