#include "shell/AboutForm.h"

#include <png.h>
#include <zlib.h>

#include <QScrollBar>

#include <string>

#include "platform/WidgetDialogs.h"
#include "shell/KorvalenVersionCheck.h"
#include "ui/Product.h"
#include "ui/ProductPictures.h"

namespace {

// The notices of what the program is built on; the libpng notice is added from the library itself.
std::string Notices() {
  std::string text;
  text += "zlib " ZLIB_VERSION
          " (C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
          "This software is provided 'as-is', without any express or implied warranty. In no event will "
          "the authors be held liable for any damages arising from the use of this software. Permission is "
          "granted to anyone to use this software for any purpose, including commercial applications, and to "
          "alter it and redistribute it freely, subject to the following restrictions: 1. The origin of this "
          "software must not be misrepresented; you must not claim that you wrote the original software. If "
          "you use this software in a product, an acknowledgment in the product documentation would be "
          "appreciated but is not required. 2. Altered source versions must be plainly marked as such, and "
          "must not be misrepresented as being the original software. 3. This notice may not be removed or "
          "altered from any source distribution.\n\n";
  text += "This software is based in part on the work of the Independent JPEG Group.\n\n";
  text += "Built with the Qt toolkit (GNU Lesser General Public License 3) and libcurl "
          "(Copyright Daniel Stenberg and contributors).\n\n";
  text += "The pictures of this program are drawn by the program itself.\n\n";
  return text;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner) : TTextureBasicForm("AboutForm", owner) {
  setFixedSize(415, 246);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  Image1 = new QLabel(this);
  Image1->setGeometry(12, 12, 64, 64);
  Image1->setPixmap(QPixmap::fromImage(DrawAboutLogo(QSize(64, 64))));
  Image2 = new QLabel(this);
  Image2->setGeometry(88, 12, 315, 32);
  Image2->setScaledContents(true);
  Image2->setPixmap(QPixmap::fromImage(DrawAboutBanner(QSize(315, 32))));
  Label1 = new QLabel(QStringLiteral("Korvalen3d terrain editor, by Amberlode Works."), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(88, 48, 315, 16);
  HyperLink = new TLinkLabel(QString::fromLatin1(HomePageAddress), this);
  HyperLink->setObjectName("HyperLink");
  QFont linkFont(QStringLiteral("Tahoma"));
  linkFont.setPixelSize(11);
  HyperLink->setFont(linkFont);
  HyperLink->setGeometry(88, 66, 315, 16);
  VersionLabel = new QLabel(QStringLiteral("Version"), this);
  VersionLabel->setObjectName("VersionLabel");
  VersionLabel->setGeometry(88, 84, 315, 16);
  NoticesMemo = new QPlainTextEdit(this);
  NoticesMemo->setObjectName("NoticesMemo");
  NoticesMemo->setReadOnly(true);
  NoticesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  NoticesMemo->setGeometry(12, 104, 391, 98);
  NoticesMemo->setPlainText(QString::fromStdString(Notices()));
  OkBtn = new QPushButton(QStringLiteral("Ok"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setGeometry(328, 212, 75, 25);
  OkBtn->setDefault(true);
  VersionCheckBtn = new QPushButton(QStringLiteral("Check for latest version..."), this);
  VersionCheckBtn->setObjectName("VersionCheckBtn");
  VersionCheckBtn->setGeometry(12, 212, 160, 25);
  VersionCheckBtn->hide();

  connect(OkBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(HyperLink, &TLinkLabel::MouseEnter, this, &TAboutForm::HyperLinkMouseEnter);
  connect(HyperLink, &TLinkLabel::MouseLeave, this, &TAboutForm::HyperLinkMouseLeave);
  connect(HyperLink, &TLinkLabel::Click, this, &TAboutForm::HyperLinkClick);
  connect(VersionCheckBtn, &QPushButton::clicked, this, &TAboutForm::VersionCheckBtnClick);

  NoticesMemo->appendPlainText(QString::fromUtf8(png_get_copyright(nullptr)));
  NoticesMemo->verticalScrollBar()->setValue(0);
  VersionCheckBtn->show();
  setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(ProductName));
  VersionLabel->setText(QStringLiteral("Version ") + QString::fromStdString(ProgramVersionText()));
}

void TAboutForm::HyperLinkMouseEnter() { HyperLink->SetUnderline(true); }
void TAboutForm::HyperLinkMouseLeave() { HyperLink->SetUnderline(false); }
void TAboutForm::HyperLinkClick() { OpenInShell(HyperLink->text().toStdString()); }

void TAboutForm::VersionCheckBtnClick() {
  TKorvalenVersionCheck check;
  check.Run();
}

void ShowAboutBox(QWidget* mainWindow) {
  TAboutForm form(mainWindow);
  ExecModal(form);
}
