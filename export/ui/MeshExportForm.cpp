#include "export/ui/MeshExportForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "components/BrowseFolderDlg.h"
#include "components/NumberEdit.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/Progress.h"
#include "export/ui/MeshOptimiseForm.h"
#include "export/ui/OptimiseProgressForm.h"
#include "foundation/Paths.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "ui/ProgressForm.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

const char* const kTooLarge =
    "The export is too large: lower the samples per tile, the tile counts or the texture resolution.";

// Samples per tile for a map side cut into a number of tiles: two cells to a sample, never below
// one sample (a map narrower than twice the tile count would otherwise give none).
int32_t SamplesFor(int32_t mapSide, int32_t tiles) {
  return std::clamp(mapSide / (std::max(tiles, 1) * 2), TMeshExportForm::kMinSamples, TMeshExportForm::kMaxSamples);
}

// A texture side per tile, never below one pixel.
int32_t TextureFor(int32_t textureSide, int32_t tiles) {
  return std::clamp(textureSide / std::max(tiles, 1), TMeshExportForm::kMinTextureRes,
                    TMeshExportForm::kMaxTextureRes);
}

// Restores the cursor however the export ends.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TMeshExportForm::TMeshExportForm(QWidget* owner, int32_t& samplesY, int32_t& samplesX, int32_t& tilesY,
                                 int32_t& tilesX, std::string& folder, std::string& baseName,
                                 const TBitmap32* texture, TTerrainHeightMap* heightmap,
                                 const THeightMapEditorSettings* settings)
    : TTextureBasicForm(QStringLiteral("MeshExportForm"), owner),
      FSamplesY(samplesY),
      FSamplesX(samplesX),
      FTilesY(tilesY),
      FTilesX(tilesX),
      FFolder(folder),
      FBaseName(baseName),
      FTexture(texture),
      FHeightMap(heightmap),
      FSettings(settings) {
  if (!heightmap) throw std::invalid_argument("the mesh exporter needs a heightmap");
  setWindowTitle(QStringLiteral("Mesh Exporter"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BrowseFolderDlg1 = new TBrowseFolderDlg(this);
  BrowseFolderDlg1->setObjectName("BrowseFolderDlg1");

  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  int row = 0;
  auto label = [&](const char* caption, QWidget* parent = nullptr) {
    return new QLabel(QString::fromLatin1(caption), parent ? parent : this);
  };
  auto intEdit = [&](const char* name, int lo, int hi, QWidget* parent) {
    auto* edit = new TIntegerEdit(parent);
    edit->setObjectName(name);
    edit->SetShowButtons(true);
    // The maximum first: a minimum above the current maximum would be refused.
    edit->SetIntMax(hi);
    edit->SetIntMin(lo);
    edit->setMinimumSize(80, 21);
    return edit;
  };
  auto checkBox = [&](const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    return box;
  };

  grid->addWidget(label("Base name:"), row, 0);
  Name = new QLineEdit(this);
  Name->setObjectName("Name");
  grid->addWidget(Name, row++, 1, 1, 3);
  grid->addWidget(label("Output Folder:"), row, 0);
  Directory = new QLineEdit(this);
  Directory->setObjectName("Directory");
  grid->addWidget(Directory, row, 1, 1, 2);
  ChangeDir = new QPushButton(QStringLiteral("..."), this);
  ChangeDir->setObjectName("ChangeDir");
  ChangeDir->setFixedWidth(28);
  grid->addWidget(ChangeDir, row++, 3);

  grid->addWidget(label("Number in X:"), row, 0);
  NumberInX = intEdit("NumberInX", kMinTiles, kMaxTiles, this);
  grid->addWidget(NumberInX, row, 1);
  grid->addWidget(label("Number in Y:"), row, 2);
  NumberInY = intEdit("NumberInY", kMinTiles, kMaxTiles, this);
  grid->addWidget(NumberInY, row++, 3);
  grid->addWidget(label("Samples per tile X:"), row, 0);
  SamplesInX = intEdit("SamplesInX", kMinSamples, kMaxSamples, this);
  grid->addWidget(SamplesInX, row, 1);
  grid->addWidget(label("Samples per tile Y:"), row, 2);
  SamplesInY = intEdit("SamplesInY", kMinSamples, kMaxSamples, this);
  grid->addWidget(SamplesInY, row++, 3);

  auto* textureGroup = new QGroupBox(QStringLiteral("Texture Resolution"), this);
  textureGroup->setObjectName("TextureResolution");
  auto* textureGrid = new QHBoxLayout(textureGroup);
  textureGrid->addWidget(label("X", textureGroup));
  TextureResX = intEdit("TextureResX", kMinTextureRes, kMaxTextureRes, textureGroup);
  textureGrid->addWidget(TextureResX);
  textureGrid->addWidget(label("Y", textureGroup));
  TextureResY = intEdit("TextureResY", kMinTextureRes, kMaxTextureRes, textureGroup);
  textureGrid->addWidget(TextureResY);
  grid->addWidget(textureGroup, row++, 0, 1, 4);

  grid->addWidget(label("Texture file type:"), row, 0);
  TextureFileType = new QComboBox(this);
  TextureFileType->setObjectName("TextureFileType");
  TextureFileType->addItems({QStringLiteral("Windows Bitmap( bmp )"), QStringLiteral("JPEG ( jpg )")});
  grid->addWidget(TextureFileType, row++, 1, 1, 3);
  grid->addWidget(label("Mesh Type:"), row, 0);
  MeshTypeCombo = new QComboBox(this);
  MeshTypeCombo->setObjectName("MeshTypeCombo");
  MeshTypeCombo->addItems({QStringLiteral("DirectX Mesh"), QStringLiteral("BlitzBasic Mesh"),
                           QStringLiteral("3DS Mesh"), QStringLiteral("MDL5 Mesh")});
  grid->addWidget(MeshTypeCombo, row++, 1, 1, 3);
  grid->addWidget(label("Total mesh width:"), row, 0);
  TotalMeshWidth = new TFloatEdit(this);
  TotalMeshWidth->setObjectName("TotalMeshWidth");
  TotalMeshWidth->SetMax(kMaxMeshWidth);
  TotalMeshWidth->SetMin(kMinMeshWidth);
  grid->addWidget(TotalMeshWidth, row++, 1);

  OutputNormals = checkBox("OutputNormals", "Output Normals", this);
  grid->addWidget(OutputNormals, row++, 0, 1, 4);
  IsSeamless = checkBox("IsSeamless", "Is Seamless Tile", this);
  grid->addWidget(IsSeamless, row++, 0, 1, 4);
  CentreOnOrigin = checkBox("CentreOnOrigin", "Centre on origin", this);
  grid->addWidget(CentreOnOrigin, row++, 0, 1, 4);

  auto* optimiseGroup = new QGroupBox(QStringLiteral("Optimise Options"), this);
  optimiseGroup->setObjectName("OptimiseOptions");
  auto* optimiseGrid = new QGridLayout(optimiseGroup);
  RetainEdgeVertices = checkBox("RetainEdgeVertices", "Retain edge vertices", optimiseGroup);
  optimiseGrid->addWidget(RetainEdgeVertices, 0, 0, 1, 4);
  EdgeSpacingXLabel = label("Edge Spacing X:", optimiseGroup);
  EdgeSpacingXLabel->setObjectName("EdgeSpacingXLabel");
  optimiseGrid->addWidget(EdgeSpacingXLabel, 1, 0);
  EdgeSpacingX = intEdit("EdgeSpacingX", kMinEdgeSpacing, kMaxEdgeSpacing, optimiseGroup);
  optimiseGrid->addWidget(EdgeSpacingX, 1, 1);
  EdgeSpacingYLabel = label("Edge Spacing Y:", optimiseGroup);
  EdgeSpacingYLabel->setObjectName("EdgeSpacingYLabel");
  optimiseGrid->addWidget(EdgeSpacingYLabel, 1, 2);
  EdgeSpacingY = intEdit("EdgeSpacingY", kMinEdgeSpacing, kMaxEdgeSpacing, optimiseGroup);
  optimiseGrid->addWidget(EdgeSpacingY, 1, 3);
  grid->addWidget(optimiseGroup, row++, 0, 1, 4);
  // Shown only while the tiles chosen exceed what the mesh type can hold.
  TileLimitLabel = new QLabel(this);
  TileLimitLabel->setObjectName("TileLimitLabel");
  TileLimitLabel->setWordWrap(true);
  TileLimitLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  TileLimitLabel->hide();
  grid->addWidget(TileLimitLabel, row++, 0, 1, 4);

  OptimiseBtn = new QPushButton(QStringLiteral("Optimise..."), this);
  OptimiseBtn->setObjectName("OptimiseBtn");
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  outer->addLayout(CentredButtonRow(OKBtn, CancelBtn, {OptimiseBtn}));

  // The samples variables arrive holding the map's size in cells and leave holding samples per
  // tile, as the caller expects from here on. Tile counts are held to what the edits allow.
  FMapWidth = samplesX;
  FMapHeight = samplesY;
  const int32_t tx = std::clamp(FTilesX, kMinTiles, kMaxTiles), ty = std::clamp(FTilesY, kMinTiles, kMaxTiles);
  FSamplesX = SamplesFor(FMapWidth, tx);
  FSamplesY = SamplesFor(FMapHeight, ty);
  NumberInX->SetIntValue(tx);
  NumberInY->SetIntValue(ty);
  SamplesInX->SetIntValue(FSamplesX);
  SamplesInY->SetIntValue(FSamplesY);
  Name->setText(Q(FBaseName));
  Directory->setText(Q(FFolder));
  FitFieldToScreen(Directory);
  TextureResX->SetIntValue(TextureFor(FTexture ? FTexture->Width() : 0, tx));
  TextureResY->SetIntValue(TextureFor(FTexture ? FTexture->Height() : 0, ty));
  UpdateButtons();
  // The ground as the editor draws it, so that an export left alone stands 1:1 on the editor's
  // coordinates and the exported objects stand on it.
  TotalMeshWidth->SetValue(
      std::clamp(TTerrainXFileExporter::GroundWidth(*FHeightMap), kMinMeshWidth, kMaxMeshWidth));

  NumberInX->OnChange = [this](QObject*) { NumberInXChange(); };
  NumberInY->OnChange = [this](QObject*) { NumberInYChange(); };

  // Defaults, then what the store holds, each held to what its control offers.
  bool retain = false, normals = false, seamless = false, centred = false;
  int spacingX = 1, spacingY = 1, textureType = 0, meshType = 0;
  if (RegistryFormSaver.OpenRegistry()) {
    int v = 0;
    RegistryFormSaver.ReadBool("RetainEdgeVertices", retain);
    if (RegistryFormSaver.ReadInteger("EdgeSpacingX", v)) spacingX = std::clamp(v, kMinEdgeSpacing, kMaxEdgeSpacing);
    if (RegistryFormSaver.ReadInteger("EdgeSpacingY", v)) spacingY = std::clamp(v, kMinEdgeSpacing, kMaxEdgeSpacing);
    RegistryFormSaver.ReadBool("OutputNormals", normals);
    RegistryFormSaver.ReadBool("IsSeamless", seamless);
    RegistryFormSaver.ReadBool("CentreOnOrigin", centred);
    if (RegistryFormSaver.ReadInteger("TextureFileType", v) && v >= 0 && v < kTextureTypeCount) textureType = v;
    if (RegistryFormSaver.ReadInteger("MeshFileType", v) && v >= 0 && v < kMeshTypeCount) meshType = v;
    RegistryFormSaver.CloseRegistry();
  }
  RetainEdgeVertices->setChecked(retain);
  EdgeSpacingX->SetIntValue(spacingX);
  EdgeSpacingY->SetIntValue(spacingY);
  OutputNormals->setChecked(normals);
  IsSeamless->setChecked(seamless);
  CentreOnOrigin->setChecked(centred);
  TextureFileType->setCurrentIndex(textureType);
  MeshTypeCombo->setCurrentIndex(meshType);
  RetainEdgeVerticesClick();
  FitTilesToMeshType();
  UpdateButtons();

  connect(Name, &QLineEdit::textChanged, this, [this] { NameChange(); });
  connect(Directory, &QLineEdit::textChanged, this, [this] { DirectoryChange(); });
  connect(ChangeDir, &QPushButton::clicked, this, &TMeshExportForm::ChangeDirClick);
  connect(RetainEdgeVertices, &QCheckBox::toggled, this, &TMeshExportForm::RetainEdgeVerticesClick);
  connect(OKBtn, &QPushButton::clicked, this, &TMeshExportForm::OKBtnClick);
  connect(MeshTypeCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
  SamplesInX->OnChange = [this](QObject*) { UpdateButtons(); };
  SamplesInY->OnChange = [this](QObject*) { UpdateButtons(); };
  connect(OptimiseBtn, &QPushButton::clicked, this, &TMeshExportForm::OptimiseBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
}

int TMeshExportForm::ShowModal() { return int(ExecModal(*this)); }

void TMeshExportForm::NumberInXChange() {
  const int32_t tiles = std::clamp(NumberInX->GetIntValue(), kMinTiles, kMaxTiles);
  SamplesInX->SetIntValue(SamplesFor(FMapWidth, tiles));
  TextureResX->SetIntValue(TextureFor(FTexture ? FTexture->Width() : 0, tiles));
  UpdateButtons();
}

void TMeshExportForm::NumberInYChange() {
  const int32_t tiles = std::clamp(NumberInY->GetIntValue(), kMinTiles, kMaxTiles);
  SamplesInY->SetIntValue(SamplesFor(FMapHeight, tiles));
  TextureResY->SetIntValue(TextureFor(FTexture ? FTexture->Height() : 0, tiles));
  UpdateButtons();
}

void TMeshExportForm::FitTilesToMeshType() {
  const uint8_t type = uint8_t(std::clamp(MeshTypeCombo->currentIndex(), 0, kMeshTypeCount - 1));
  int32_t tx = std::clamp(NumberInX->GetIntValue(), kMinTiles, kMaxTiles);
  int32_t ty = std::clamp(NumberInY->GetIntValue(), kMinTiles, kMaxTiles);
  const int32_t startX = tx, startY = ty;
  // One more tile along the side whose tiles hold more samples, until a tile fits.
  while (!TTerrainXFileExporter::TileFits(type, SamplesFor(FMapWidth, tx), SamplesFor(FMapHeight, ty)) &&
         (tx < kMaxTiles || ty < kMaxTiles)) {
    if (ty >= kMaxTiles || (tx < kMaxTiles && SamplesFor(FMapWidth, tx) >= SamplesFor(FMapHeight, ty)))
      ++tx;
    else
      ++ty;
  }
  if (tx != startX) {
    NumberInX->SetIntValue(tx);
    NumberInXChange();
  }
  if (ty != startY) {
    NumberInY->SetIntValue(ty);
    NumberInYChange();
  }
}

void TMeshExportForm::NameChange() { UpdateButtons(); }
void TMeshExportForm::DirectoryChange() {
  // A typed folder widens the window up to the screen as a chosen one does.
  FitFieldToScreen(Directory);
  UpdateButtons();
}

void TMeshExportForm::UpdateButtons() {
  // A folder that is not there is named when OK or Optimise is pressed, not only greyed out: the
  // person has to learn which folder to mend.
  const bool ok = !Name->text().isEmpty();
  // A full-resolution tile beyond the mesh type's counts cannot be written: the plain export waits
  // until the tiles fit, and says why. The reduction may still bring a tile under the limit.
  const std::string problem = TTerrainXFileExporter::TileLimitProblem(
      uint8_t(std::clamp(MeshTypeCombo->currentIndex(), 0, kMeshTypeCount - 1)),
      std::clamp(SamplesInX->GetIntValue(), kMinSamples, kMaxSamples),
      std::clamp(SamplesInY->GetIntValue(), kMinSamples, kMaxSamples));
  TileLimitLabel->setText(Q(problem));
  TileLimitLabel->setVisible(!problem.empty());
  OKBtn->setEnabled(ok && problem.empty());
  OptimiseBtn->setEnabled(ok);
}

void TMeshExportForm::RetainEdgeVerticesClick() {
  const bool on = RetainEdgeVertices->isChecked();
  EdgeSpacingX->setEnabled(on);
  EdgeSpacingY->setEnabled(on);
  EdgeSpacingXLabel->setEnabled(on);
  EdgeSpacingYLabel->setEnabled(on);
}

void TMeshExportForm::ChangeDirClick() {
  BrowseFolderDlg1->FolderName = S(Directory->text());
  if (BrowseFolderDlg1->Execute()) {
    Directory->setText(Q(BrowseFolderDlg1->FolderName));
    FitFieldToScreen(Directory);
  }
}

void TMeshExportForm::CommitEdits() {
  for (TNumberEdit* edit : {static_cast<TNumberEdit*>(NumberInX), static_cast<TNumberEdit*>(NumberInY),
                            static_cast<TNumberEdit*>(SamplesInX), static_cast<TNumberEdit*>(SamplesInY),
                            static_cast<TNumberEdit*>(TextureResX), static_cast<TNumberEdit*>(TextureResY),
                            static_cast<TNumberEdit*>(TotalMeshWidth), static_cast<TNumberEdit*>(EdgeSpacingX),
                            static_cast<TNumberEdit*>(EdgeSpacingY)})
    edit->ForceUpdate();
}

TMeshExportForm::TChoice TMeshExportForm::ReadChoice() const {
  TChoice c{};
  c.TilesX = std::clamp(NumberInX->GetIntValue(), kMinTiles, kMaxTiles);
  c.TilesY = std::clamp(NumberInY->GetIntValue(), kMinTiles, kMaxTiles);
  c.SamplesX = std::clamp(SamplesInX->GetIntValue(), kMinSamples, kMaxSamples);
  c.SamplesY = std::clamp(SamplesInY->GetIntValue(), kMinSamples, kMaxSamples);
  c.TextureX = std::clamp(TextureResX->GetIntValue(), kMinTextureRes, kMaxTextureRes);
  c.TextureY = std::clamp(TextureResY->GetIntValue(), kMinTextureRes, kMaxTextureRes);
  c.TextureType = uint8_t(std::clamp(TextureFileType->currentIndex(), 0, kTextureTypeCount - 1));
  c.MeshType = uint8_t(std::clamp(MeshTypeCombo->currentIndex(), 0, kMeshTypeCount - 1));
  const float width = std::clamp(TotalMeshWidth->GetValue(), kMinMeshWidth, kMaxMeshWidth);
  // The typed width is the exported ground's. A map of no width would give an infinite scale; it
  // is exported at its own size then.
  const float ground = TTerrainXFileExporter::GroundWidth(*FHeightMap);
  c.Scale = ground > 0 ? width / ground : 1.0f;
  c.Normals = OutputNormals->isChecked();
  c.Seamless = IsSeamless->isChecked();
  c.Centred = CentreOnOrigin->isChecked();
  c.RetainEdges = RetainEdgeVertices->isChecked();
  // The reduction keeps every spacing-th edge vertex; a spacing of 0 would divide by zero there,
  // so it counts as 1 (every edge vertex).
  c.EdgeSpacingX = std::clamp(EdgeSpacingX->GetIntValue(), 1, kMaxEdgeSpacing);
  c.EdgeSpacingY = std::clamp(EdgeSpacingY->GetIntValue(), 1, kMaxEdgeSpacing);
  return c;
}

void TMeshExportForm::WriteBack(const TChoice& c) {
  FTilesX = c.TilesX;
  FTilesY = c.TilesY;
  FSamplesX = c.SamplesX;
  FSamplesY = c.SamplesY;
  FBaseName = S(Name->text());
  FFolder = S(Directory->text());
}

namespace {
// The shares of a plain export's bar taken by the copy of the map and by the grid's sampling
// (measured on a 4097 x 4097 map in one tile).
constexpr double kCopyShare = 0.03;
constexpr double kSamplingShare = 0.25;
}  // namespace

void TMeshExportForm::OKBtnClick() {
  // Enter can reach the default button while it is disabled by the fields' state.
  UpdateButtons();
  if (!OKBtn->isEnabled()) return;
  CommitEdits();
  const TChoice c = ReadChoice();
  FFailed.clear();
  FFailedErrors.clear();
  const std::string folder = S(Directory->text());
  const std::optional<std::string> name =
      MeshExportNameOrSay(S(Name->text()), folder, c.TilesX, c.TilesY, c.MeshType, c.TextureType);
  if (!name) return;
  bool written = false;
  try {
    // The progress window holds the input while the export runs; Abort stops it and removes
    // what it had written.
    TProgressForm progress(this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.ShowAbort(true);
    progress.show();
    progress.Step(0, 1);
    // One bar over the whole export: the copy of the map, the grid sampled from it (a row a step),
    // then each tile's lists, texture and file. Abort anywhere stops it with no file of it kept.
    TProgressPart copying(&progress, 0, kCopyShare), sampling(&progress, kCopyShare, kSamplingShare),
        tiles(&progress, kSamplingShare, 1);
    // The exporter refills the border of the map it samples; a copy keeps the caller's map (and
    // the border its own views rely on) as it was.
    TTerrainHeightMap map;
    map.Assign(*FHeightMap, &copying);
    // A plain export is at full resolution: the reduction's edge options do not apply to it.
    TTerrainXFileExporter exporter(&map, FTexture, *name, folder, c.TilesX, c.TilesY,
                                   c.SamplesX, c.SamplesY, c.TextureX, c.TextureY, c.TextureType, c.MeshType, c.Scale,
                                   c.Normals, c.Seamless, c.Centred, false, 1, 1, &sampling);
    written = exporter.Export(-1, &tiles);
    if (exporter.Cancelled()) {
      progress.hide();
      MessageDlg("The export was cancelled; no files of it were kept.", TMsgDlgType::Information, mbOK);
      return;
    }
    FFailed = exporter.FailedFiles();
    FFailedErrors = exporter.FailedErrors();
  } catch (const std::exception&) {
    ShowExportFailure(kTooLarge);
    return;
  }
  if (!written) {
    // The user keeps the window and every setting, to choose another folder or name and retry.
    SayFilesNotWritten(FFailed, FFailedErrors);
    return;
  }
  WriteBack(c);
  SaveSettings();
  MessageDlg("Export completed.", TMsgDlgType::Information, mbOK);
  done(int(TModalResult::OK));
}

void TMeshExportForm::OptimiseBtnClick() {
  UpdateButtons();
  if (!OptimiseBtn->isEnabled()) return;
  CommitEdits();
  const TChoice c = ReadChoice();
  // The reduction is long work for an export: a name or folder it could not be written to (a
  // file's name held by a folder, a folder that takes no files) is refused before it, the window
  // staying as typed. Replacing earlier files is asked when the optimised mesh is exported.
  const std::optional<std::string> name = MeshExportTargetOrSay(S(Name->text()), S(Directory->text()), c.TilesX,
                                                                c.TilesY, c.MeshType, c.TextureType);
  if (!name) return;
  try {
    // As for a plain export, the exporter works on a copy of the map, whose border it refills.
    TTerrainHeightMap map;
    map.Assign(*FHeightMap);
    TTerrainXFileExporter exporter(&map, FTexture, *name, S(Directory->text()), c.TilesX, c.TilesY,
                                   c.SamplesX, c.SamplesY, c.TextureX, c.TextureY, c.TextureType, c.MeshType, c.Scale,
                                   c.Normals, c.Seamless, c.Centred, c.RetainEdges, c.EdgeSpacingX, c.EdgeSpacingY);
    {
      TOptimiseProgressForm progress(this, exporter);
      if (progress.ShowModal() != int(TModalResult::OK)) {
        if (!progress.Aborted() && !progress.Failure().empty())
          MessageDlg(progress.Failure(), TMsgDlgType::Error, mbOK);
        return;
      }
    }
    TMeshOptimiseForm::TExportChoice start;
    start.Name = S(Name->text());
    start.Folder = S(Directory->text());
    start.TextureX = c.TextureX;
    start.TextureY = c.TextureY;
    TMeshOptimiseForm preview(this, exporter, FSettings, FTexture, start);
    if (preview.ShowModal() != int(TModalResult::OK) || !preview.Exported()) return;
    // What is kept for the next run is what the last export used, whatever the preview changed.
    const TMeshOptimiseForm::TExportChoice& last = preview.LastExport();
    Name->setText(Q(last.Name));
    Directory->setText(Q(last.Folder));
    FitFieldToScreen(Directory);
    OutputNormals->setChecked(last.Normals);
    TextureResX->SetIntValue(last.TextureX);
    TextureResY->SetIntValue(last.TextureY);
    TextureFileType->setCurrentIndex(std::clamp(int(last.TextureType), 0, kTextureTypeCount - 1));
    MeshTypeCombo->setCurrentIndex(std::clamp(int(last.MeshType), 0, kMeshTypeCount - 1));
  } catch (const std::exception&) {
    ShowExportFailure(kTooLarge);
    return;
  }
  WriteBack(c);
  SaveSettings();
  done(int(TModalResult::OK));
}

void TMeshExportForm::SaveSettings() {
  if (!RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveBool("RetainEdgeVertices", RetainEdgeVertices->isChecked());
  RegistryFormSaver.SaveInteger("EdgeSpacingX", std::clamp(EdgeSpacingX->GetIntValue(), kMinEdgeSpacing, kMaxEdgeSpacing));
  RegistryFormSaver.SaveInteger("EdgeSpacingY", std::clamp(EdgeSpacingY->GetIntValue(), kMinEdgeSpacing, kMaxEdgeSpacing));
  RegistryFormSaver.SaveBool("OutputNormals", OutputNormals->isChecked());
  RegistryFormSaver.SaveBool("IsSeamless", IsSeamless->isChecked());
  RegistryFormSaver.SaveBool("CentreOnOrigin", CentreOnOrigin->isChecked());
  RegistryFormSaver.SaveInteger("TextureFileType", TextureFileType->currentIndex());
  RegistryFormSaver.SaveInteger("MeshFileType", MeshTypeCombo->currentIndex());
  RegistryFormSaver.CloseRegistry();
}
