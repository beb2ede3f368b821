#include "plugins/corekit/NormalMapExportForm.h"

#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "platform/BitmapDialogs.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/corekit/NormalMapExport.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

void Caption(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, 90, 16);
}
}  // namespace

TNormalMapExportForm::TNormalMapExportForm(const TPluginHostTable* host, std::string& fileName, int32_t& width,
                                           int32_t& height, int32_t& encoding)
    : TPluginForm(host, "NormalMapExportForm", "Plugins\\NormalMapExporter", true),
      FFileName(fileName),
      FWidth(width),
      FHeight(height),
      FEncoding(encoding) {
  setWindowTitle(QStringLiteral("Normal Map Export"));
  setFixedSize(320, 170);

  Caption(this, "File name", 8, 12);
  Filename = new QLineEdit(this);
  Filename->setObjectName("Filename");
  Filename->setGeometry(100, 8, 180, 21);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(286, 8, 26, 21);

  auto makeSize = [&](const char* name, const char* caption, int y, int32_t value) {
    Caption(this, caption, 8, y + 4);
    auto* edit = new TIntegerEdit(this);
    edit->setObjectName(name);
    edit->SetShowButtons(true);
    edit->SetIntMin(1);
    edit->SetIntMax(kNormalMapMaxSize);
    edit->SetIntValue(std::clamp(value, 1, kNormalMapMaxSize));
    edit->setGeometry(100, y, 90, 21);
    return edit;
  };
  Width = makeSize("Width", "Width", 38, FWidth);
  Height = makeSize("Height", "Height", 66, FHeight);

  Caption(this, "Pixel Encoding", 8, 98);
  PixelEncoding = new QComboBox(this);
  PixelEncoding->setObjectName("PixelEncoding");
  PixelEncoding->addItems({"x y z -> r g b", "x y z -> r b g"});
  PixelEncoding->setGeometry(100, 94, 130, 21);

  AddButtonRow("OK", "OKBtn", 134, OKBtn, CancelBtn);

  WithSettings([this](TRegistryFormSaver& s) {
    int stored = FEncoding;
    if (s.ReadInteger("PixelEncoding", stored) && (stored == kNormalEncodingRgb || stored == kNormalEncodingRbg))
      FEncoding = stored;
  });
  PixelEncoding->setCurrentIndex(FEncoding == kNormalEncodingRgb ? 0 : 1);
  Filename->setText(Q(FFileName));
  WidenWithText(Filename);

  connect(Filename, &QLineEdit::textChanged, this, [this] { FilenameChange(); });
  connect(Button1, &QPushButton::clicked, this, &TNormalMapExportForm::Button1Click);
  connect(OKBtn, &QPushButton::clicked, this, &TNormalMapExportForm::OKBtnClick);
  FilenameChange();
}

void TNormalMapExportForm::FilenameChange() {
  // A name that is wrong in another way is refused on OK with the reason.
  OKBtn->setEnabled(!BaseName(S(Filename->text())).empty());
}

void TNormalMapExportForm::Button1Click() {
  if (auto name = lwplugin::AskHostFile(Host(), true, "Bitmap files(*.bmp)|*.bmp")) {
    FAskedName = *name;
    Filename->setText(Q(*name));
  }
}

void TNormalMapExportForm::OKBtnClick() {
  if (!OKBtn->isEnabled()) return;
  // The window writes BMP only: a bare name gets its extension, another extension or a missing
  // folder is refused with the reason, and a typed name of an existing file is replaced only when the
  // user says so; the save dialog behind "..." has asked already.
  const std::optional<std::string> name = TypedPathOrSay("normal map", S(Filename->text()), ".bmp");
  if (!name) {
    Filename->setFocus();
    return;
  }
  if (*name != FAskedName && !MayReplaceOrAsk(*name)) return;
  FFileName = *name;
  FWidth = Width->GetIntValue();
  FHeight = Height->GetIntValue();
  FEncoding = PixelEncoding->currentIndex();
  WriteAndClose([this](TRegistryFormSaver& s) { s.SaveInteger("PixelEncoding", FEncoding); });
}
