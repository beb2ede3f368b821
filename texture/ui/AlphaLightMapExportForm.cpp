#include "texture/ui/AlphaLightMapExportForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "components/BrowseFolderDlg.h"
#include "components/NumberEdit.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }
constexpr int kFileTypeCount = 3;
}  // namespace

TAlphaLightMapExportForm::TAlphaLightMapExportForm(QWidget* owner, int32_t& tileY, int32_t& tileX,
                                                   int32_t& textureFileType, bool& exportTextures, bool& createLog,
                                                   bool& clearIntensity, bool& baseOnLightmap, std::string& directory,
                                                   std::string& baseName, const TBitmap32* lightMap)
    : TTextureBasicForm(QStringLiteral("AlphaLightMapExportForm"), owner),
      FTileY(tileY),
      FTileX(tileX),
      FTextureFileType(textureFileType),
      FExportTextures(exportTextures),
      FCreateLog(createLog),
      FClearIntensity(clearIntensity),
      FBaseOnLightmap(baseOnLightmap),
      FDirectory(directory),
      FBaseName(baseName),
      FLightMap(lightMap) {
  setWindowTitle(QStringLiteral("Alpha Light Map Exporter"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  SetHelpKeyword(this, "alphaMaps.htm");
  BrowseFolderDlg1 = new TBrowseFolderDlg(this);
  BrowseFolderDlg1->setObjectName("BrowseFolderDlg1");

  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral("Base name"), this), 0, 0);
  BaseName = new QLineEdit(this);
  BaseName->setObjectName("BaseName");
  grid->addWidget(BaseName, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Directory"), this), 1, 0);
  Directory = new QLineEdit(this);
  Directory->setObjectName("Directory");
  Directory->setReadOnly(true);
  grid->addWidget(Directory, 1, 1);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName("Button1");
  Button1->setFixedWidth(28);
  grid->addWidget(Button1, 1, 2);

  auto makeBox = [&](const char* name, const char* caption, int row) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(name);
    grid->addWidget(box, row, 0, 1, 3);
    return box;
  };
  BaseOnLightmap = makeBox("BaseOnLightmap", "Blend in lightmap colour", 2);
  ClearIntensity = makeBox("ClearIntensity", "Clear intensity where alpha is zero", 3);
  CreateLog = makeBox("CreateLog", "Create log file", 4);
  ExportTextures = makeBox("ExportTextures", "Export textures", 5);
  grid->addWidget(new QLabel(QStringLiteral("File type"), this), 6, 0);
  TextureFileType = new QComboBox(this);
  TextureFileType->setObjectName("TextureFileType");
  TextureFileType->addItems(
      {QStringLiteral("Windows Bitmaps( *.bmp)"), QStringLiteral("JPEG( *.jpg)"), QStringLiteral("Targa (*.tga)")});
  grid->addWidget(TextureFileType, 6, 1, 1, 2);

  auto* tiles = new QGroupBox(QStringLiteral("Tile Options"), this);
  auto* tileGrid = new QGridLayout(tiles);
  auto makeTile = [&](const char* name, const char* caption, int row) {
    tileGrid->addWidget(new QLabel(QString::fromLatin1(caption), tiles), row, 0);
    auto* edit = new TIntegerEdit(tiles);
    edit->setObjectName(name);
    edit->SetShowButtons(true);
    edit->SetIntMin(kMinTiles);
    edit->SetIntMax(kMaxTiles);
    edit->setMinimumSize(80, 21);
    tileGrid->addWidget(edit, row, 1);
    return edit;
  };
  TileX = makeTile("TileX", "Number in X Axis:", 0);
  TileY = makeTile("TileY", "Number in Y Axis:", 1);
  outer->addWidget(tiles);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  BottomPanel->setFixedHeight(36);
  OkButton = new QPushButton(QStringLiteral("Ok"), BottomPanel);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
  CancelButton->setObjectName("CancelButton");
  outer->addWidget(BottomPanel);
  BottomPanel->installEventFilter(this);

  // Stored values replace the caller's.
  if (RegistryFormSaver.OpenRegistry()) {
    std::string s;
    if (RegistryFormSaver.ReadString("BaseName", s)) FBaseName = s;
    if (RegistryFormSaver.ReadString("Directory", s)) FDirectory = s;
    RegistryFormSaver.ReadBool("BaseOnLightMap", FBaseOnLightmap);
    RegistryFormSaver.ReadBool("ClearIntensity", FClearIntensity);
    RegistryFormSaver.ReadBool("CreateLog", FCreateLog);
    RegistryFormSaver.ReadBool("ExportTextures", FExportTextures);
    int v = 0;
    // A stored type outside the list is ignored; stored tile counts are held inside their range.
    if (RegistryFormSaver.ReadInteger("FTextureFileType", v) && v >= 0 && v < kFileTypeCount) FTextureFileType = v;
    if (RegistryFormSaver.ReadInteger("TileX", v)) FTileX = std::clamp(v, kMinTiles, kMaxTiles);
    if (RegistryFormSaver.ReadInteger("TileY", v)) FTileY = std::clamp(v, kMinTiles, kMaxTiles);
    RegistryFormSaver.CloseRegistry();
  }

  BaseOnLightmap->setEnabled(FLightMap != nullptr);
  BaseName->setText(Q(FBaseName));
  // A long folder widens the window up to the screen rather than hiding its end.
  connect(Directory, &QLineEdit::textChanged, this, [this] { FitFieldToScreen(Directory); });
  Directory->setText(Q(FDirectory));
  BaseOnLightmap->setChecked(FLightMap != nullptr && FBaseOnLightmap);
  ClearIntensity->setChecked(FClearIntensity);
  CreateLog->setChecked(FCreateLog);
  ExportTextures->setChecked(FExportTextures);
  TextureFileType->setCurrentIndex(FTextureFileType >= 0 && FTextureFileType < kFileTypeCount ? FTextureFileType : 0);
  TextureFileType->setEnabled(FExportTextures);
  TileX->SetIntValue(std::clamp(FTileX, kMinTiles, kMaxTiles));
  TileY->SetIntValue(std::clamp(FTileY, kMinTiles, kMaxTiles));

  connect(Button1, &QPushButton::clicked, this, &TAlphaLightMapExportForm::Button1Click);
  connect(ExportTextures, &QCheckBox::toggled, this, &TAlphaLightMapExportForm::ExportTexturesClick);
  connect(OkButton, &QPushButton::clicked, this, &TAlphaLightMapExportForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
}

int TAlphaLightMapExportForm::ShowModal() { return int(ExecModal(*this)); }

bool TAlphaLightMapExportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) BottomPanelResize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TAlphaLightMapExportForm::BottomPanelResize() {
  CentreButtonPairAt(BottomPanel, OkButton, CancelButton, CentredTop(BottomPanel, OkButton));
}

void TAlphaLightMapExportForm::Button1Click() {
  BrowseFolderDlg1->FolderName = S(Directory->text());
  if (!BrowseFolderDlg1->Execute()) return;
  std::string folder = BrowseFolderDlg1->FolderName;
  if (folder.empty() || folder.back() != '/') folder += '/';
  Directory->setText(Q(folder));
}

void TAlphaLightMapExportForm::ExportTexturesClick() { TextureFileType->setEnabled(ExportTextures->isChecked()); }

void TAlphaLightMapExportForm::OkButtonClick() {
  // Without a folder the maps would land wherever the program happens to run.
  if (Directory->text().trimmed().isEmpty()) {
    MessageDlg("The folder name is empty. Choose the folder the alpha maps are written to with \"...\".",
               TMsgDlgType::Warning, mbOK);
    return;
  }
  // A folder removed or renamed since it was chosen (or stored) is said now, by its name, rather
  // than after seconds of work by the first file that could not be made in it.
  // The maps' names are put right after the folder, which ends in "/" however it was stored.
  std::string folder = S(Directory->text());
  if (folder.back() != '/') folder += '/';
  if (!FolderExistsOrSay("alpha maps", folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder, folder)) return;
  // The base name begins every file's name: without one the files would be hidden (".txt"), and
  // one holding a folder ("sub/x") would fail only after the window had closed.
  if (!IsFileNameOrSay(S(BaseName->text().trimmed()))) {
    BaseName->setFocus();
    return;
  }
  TileX->ForceUpdate();
  TileY->ForceUpdate();
  FBaseName = S(BaseName->text());
  FDirectory = folder;
  // A disabled box reads as off: without a light map there is nothing to blend in.
  FBaseOnLightmap = BaseOnLightmap->isChecked();
  FClearIntensity = ClearIntensity->isChecked();
  FCreateLog = CreateLog->isChecked();
  FExportTextures = ExportTextures->isChecked();
  FTextureFileType = TextureFileType->currentIndex();
  FTileX = std::clamp(TileX->GetIntValue(), kMinTiles, kMaxTiles);
  FTileY = std::clamp(TileY->GetIntValue(), kMinTiles, kMaxTiles);
  if (Write && !Write()) return;
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveString("BaseName", FBaseName);
    RegistryFormSaver.SaveString("Directory", FDirectory);
    RegistryFormSaver.SaveBool("ClearIntensity", FClearIntensity);
    RegistryFormSaver.SaveBool("CreateLog", FCreateLog);
    RegistryFormSaver.SaveBool("ExportTextures", FExportTextures);
    RegistryFormSaver.SaveInteger("FTextureFileType", FTextureFileType);
    RegistryFormSaver.SaveInteger("TileX", FTileX);
    RegistryFormSaver.SaveInteger("TileY", FTileY);
    // Without a light map the stored choice is kept for the next time one exists.
    if (FLightMap != nullptr) RegistryFormSaver.SaveBool("BaseOnLightMap", FBaseOnLightmap);
    RegistryFormSaver.CloseRegistry();
  }
  done(int(TModalResult::OK));
}
