#include "plugins/pixelferry/BitmapExporterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/Paths.h"
#include "plugins/common/PluginFrame.h"

TBitmapExporterForm::TBitmapExporterForm(const TPluginHostTable* host, std::string& fileName, int& depthIndex,
                                         bool& seamless)
    : TPluginForm(host, "BitmapExporterForm", "Plugins\\TerrainBitmapExporter", true),
      FFileName(fileName),
      FDepthIndex(depthIndex),
      FSeamless(seamless) {
  setWindowTitle(QStringLiteral("Terrain to Bitmap Exporter"));
  setFixedSize(329, 160);

  auto* fileLabel = new QLabel(QStringLiteral("File name"), this);
  fileLabel->setGeometry(8, 12, 70, 16);
  Filename = new QLineEdit(this);
  Filename->setObjectName("Filename");
  Filename->setGeometry(84, 8, 201, 21);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(291, 8, 26, 21);

  auto* depthLabel = new QLabel(QStringLiteral("Pixel Depth"), this);
  depthLabel->setGeometry(8, 42, 70, 16);
  PixelDepth = new QComboBox(this);
  PixelDepth->setObjectName("PixelDepth");
  PixelDepth->addItems({"8 bit", "24 bit"});
  PixelDepth->setGeometry(84, 38, 121, 21);

  Seamless = new QCheckBox(QStringLiteral("Make seamless (adds an identical row/column) "), this);
  Seamless->setObjectName("Seamless");
  Seamless->setGeometry(8, 72, 313, 17);

  AddButtonRow("OK", "OKBtn", 124, OKBtn, CancelBtn);

  connect(OKBtn, &QPushButton::clicked, this, &TBitmapExporterForm::OKBtnClick);
  connect(Button1, &QPushButton::clicked, this, &TBitmapExporterForm::Button1Click);

  WithSettings([this](TRegistryFormSaver& s) {
    s.ReadBool("MakeSeamless", FSeamless);
    s.ReadInteger("PixelDepth", FDepthIndex);
  });
  if (FDepthIndex != 0 && FDepthIndex != 1) FDepthIndex = 0;
  Filename->setText(QString::fromStdString(FFileName));
  WidenWithText(Filename);
  PixelDepth->setCurrentIndex(FDepthIndex);
  Seamless->setChecked(FSeamless);
}

void TBitmapExporterForm::OKBtnClick() {
  // The window writes BMP only: a bare name gets its extension, another extension is refused rather
  // than given BMP bytes. The name needs its folder (as the save dialog behind "..." gives it):
  // a bare one would land wherever the program happens to run. A typed name of an existing file is
  // replaced only when the user says so (the save dialog has asked already).
  const std::optional<std::string> name = TypedPathOrSay("picture", Filename->text().toUtf8().toStdString(), ".bmp");
  if (!name) {
    Filename->setFocus();
    return;
  }
  if (*name != FAskedName && !MayReplaceOrAsk(*name)) return;
  FFileName = *name;
  FDepthIndex = PixelDepth->currentIndex();
  FSeamless = Seamless->isChecked();
  WriteAndClose([this](TRegistryFormSaver& s) {
    s.SaveBool("MakeSeamless", FSeamless);
    s.SaveInteger("PixelDepth", FDepthIndex);
  });
}

void TBitmapExporterForm::Button1Click() {
  if (auto name = lwplugin::AskHostFile(Host(), true, "Windows Bitmaps(*.bmp)|*.bmp")) {
    FAskedName = *name;
    Filename->setText(QString::fromStdString(*name));
  }
}
