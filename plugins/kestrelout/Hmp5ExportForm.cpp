#include "plugins/kestrelout/Hmp5ExportForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "components/BrowseFolderDlg.h"
#include "components/NumberEdit.h"
#include "foundation/Paths.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A caption left of the field that stands at x 120 of its parent: it ends where the field begins.
QLabel* Caption(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, 120 - x, 16);
  return label;
}
}  // namespace

THmp5ExportForm::THmp5ExportForm(const TPluginHostTable* host, THmp5ExportSettings& settings)
    : TPluginForm(host, "Hmp5ExportForm", "Plugins\\Hmp5Export", false), FSettings(settings) {
  setWindowTitle(QStringLiteral("Hmp5 Exporter"));
  setFixedSize(330, 300);
  FW = host->GetHeightMapWidth();
  FH = host->GetHeightMapHeight();

  Caption(this, "Output Folder:", 8, 12);
  FolderEdit = new QLineEdit(this);
  FolderEdit->setObjectName("FolderEdit");
  FolderEdit->setGeometry(120, 8, 170, 21);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(296, 8, 26, 21);

  Caption(this, "Output Prefix:", 8, 42);
  PrefixEdit = new QLineEdit(this);
  PrefixEdit->setObjectName("PrefixEdit");
  PrefixEdit->setGeometry(120, 38, 202, 21);

  Caption(this, "Heightmap X Size:", 8, 72);
  HmX = new QLineEdit(QString::number(FW), this);
  HmX->setObjectName("HmX");
  HmX->setReadOnly(true);
  HmX->setGeometry(120, 68, 80, 21);
  Caption(this, "Heightmap Y Size:", 8, 100);
  HmY = new QLineEdit(QString::number(FH), this);
  HmY->setObjectName("HmY");
  HmY->setReadOnly(true);
  HmY->setGeometry(120, 96, 80, 21);

  auto* group = new QGroupBox(QStringLiteral("Tile Options"), this);
  QFont bold = group->font();
  bold.setBold(true);
  group->setFont(bold);
  group->setGeometry(8, 126, 314, 100);
  // Only the title is bold: what the box holds would inherit its font, so it is given a plain one
  // (the weight set explicitly, which the dialog's own font leaves unset).
  QFont plain = group->font();
  plain.setBold(false);
  Caption(group, "Number in X Axis:", 8, 24)->setFont(plain);
  Caption(group, "Number in Y Axis:", 8, 50)->setFont(plain);
  // A tile needs two samples along each axis: at most one tile per gap between samples.
  auto makeCount = [&](const char* name, int y, int32_t samples) {
    auto* edit = new TIntegerEdit(group);
    edit->setObjectName(name);
    edit->setFont(plain);
    edit->SetShowButtons(true);
    edit->SetIntMin(1);
    edit->SetIntMax(std::clamp(samples - 1, 1, 100));
    edit->SetIntValue(1);
    edit->setGeometry(120, y, 80, 21);
    return edit;
  };
  Mx = makeCount("Mx", 20, FW);
  My = makeCount("My", 46, FH);
  MipMaps = new QCheckBox(QStringLiteral("Mip Maps"), group);
  MipMaps->setObjectName("MipMaps");
  MipMaps->setFont(plain);
  MipMaps->setGeometry(8, 74, 120, 20);

  Caption(this, "Texture bit depth", 8, 236);
  TextureBitDepth = new QComboBox(this);
  TextureBitDepth->setObjectName("TextureBitDepth");
  TextureBitDepth->addItems({"24 bit", "32 bit"});
  TextureBitDepth->setGeometry(120, 232, 100, 21);

  AddButtonRow("Ok", "OkBtn", 266, OkBtn, CancelBtn);

  // Stored values, each used only when present.
  std::string folder, prefix;
  int tileX = 1, tileY = 1, depth = 0;
  bool mip = false;
  WithSettings([&](TRegistryFormSaver& s) {
    s.ReadString("Path", folder);
    s.ReadString("Prefix", prefix);
    s.ReadInteger("TileX", tileX);
    s.ReadInteger("TileY", tileY);
    s.ReadBool("MipMaps", mip);
    s.ReadInteger("TextureBitDepth", depth);
  });
  FolderEdit->setText(Q(folder));
  WidenWithText(FolderEdit);
  PrefixEdit->setText(Q(prefix));
  Mx->SetIntValue(std::clamp(tileX, Mx->GetIntMin(), Mx->GetIntMax()));
  My->SetIntValue(std::clamp(tileY, My->GetIntMin(), My->GetIntMax()));
  MipMaps->setChecked(mip);
  TextureBitDepth->setCurrentIndex(depth == 1 ? 1 : 0);

  connect(FolderEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(PrefixEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  Mx->OnChange = [this](QObject*) { UpdateControls(); };
  My->OnChange = [this](QObject*) { UpdateControls(); };
  connect(Button1, &QPushButton::clicked, this, &THmp5ExportForm::Button1Click);
  connect(OkBtn, &QPushButton::clicked, this, &THmp5ExportForm::OkBtnClick);
  UpdateControls();
}

void THmp5ExportForm::UpdateControls() {
  // A folder that does not exist is refused on OK with its name.
  OkBtn->setEnabled(!FolderEdit->text().isEmpty() && !PrefixEdit->text().isEmpty());
  const int mx = Mx->GetIntValue();
  MipMaps->setEnabled(mx == My->GetIntValue() && IsPowerOfTwo(mx));
}

void THmp5ExportForm::Button1Click() {
  TBrowseFolderDlg browser(this);
  browser.WindowText = "Select Output folder";
  browser.FolderName = S(FolderEdit->text());
  if (browser.Execute()) FolderEdit->setText(Q(browser.FolderName));
}

void THmp5ExportForm::OkBtnClick() {
  if (!OkBtn->isEnabled()) return;
  if (!FolderExistsOrSay("terrain", S(FolderEdit->text()), S(FolderEdit->text()))) return;
  // The prefix is part of every file's name.
  if (!IsFileNameOrSay(S(PrefixEdit->text()))) {
    PrefixEdit->setFocus();
    return;
  }
  FSettings.Folder = S(FolderEdit->text());
  FSettings.Prefix = S(PrefixEdit->text());
  FSettings.TilesX = Mx->GetIntValue();
  FSettings.TilesY = My->GetIntValue();
  FSettings.MipMaps = MipMaps->isChecked();
  FSettings.Alpha = TextureBitDepth->currentIndex() == 1;
  // A prefix too long for the files' names is refused before anything is kept or asked.
  const std::vector<std::string> files = Hmp5ExportFiles(FW, FH, FSettings);
  if (!FileNamesFitOrSay("terrain", files)) {
    PrefixEdit->setFocus();
    return;
  }
  // GameStudio takes at most 32000 vertices per terrain; a larger tile is the user's choice.
  const int64_t vertices = int64_t(FW / FSettings.TilesX) * int64_t(FH / FSettings.TilesY);
  if (vertices > 32000 &&
      MessageDlg("The heightmap export will exceed 32000 vertices in GameStudio. Do you wish to continue?",
                 TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::Yes)
    return;
  // The folder is chosen, not the files: tiles or a list an earlier export left there are replaced
  // only when the user says so, asked once for them all, before the tiles are built.
  if (!MayReplaceFilesOrAsk(files)) return;
  WriteAndClose([this](TRegistryFormSaver& s) {
    s.SaveString("Path", FSettings.Folder);
    s.SaveString("Prefix", FSettings.Prefix);
    s.SaveInteger("TileX", FSettings.TilesX);
    s.SaveInteger("TileY", FSettings.TilesY);
    s.SaveBool("MipMaps", FSettings.MipMaps);
    s.SaveInteger("TextureBitDepth", TextureBitDepth->currentIndex());
  });
}

void THmp5ExportForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpPage("Plugins\\hmp5Export.htm");
    return;
  }
  TPluginForm::keyPressEvent(event);
}
