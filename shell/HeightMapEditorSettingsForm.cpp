#include "shell/HeightMapEditorSettingsForm.h"
#include "texture/ui/DibImage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>

#include "components/BrowseFolderDlg.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "ui/Product.h"

namespace {

constexpr int kPageCount = 5;
constexpr int kUserInterfacePage = 2;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

const char* const kTextureSizes[] = {"32x32",   "64x64",     "128x128",   "256x256",
                                     "512x512", "1024x1024", "2048x2048", "4069x4096"};

const char kTextureFilter[] =
    "All Formats (*.jpg;*.jpeg;*.bmp;*.tga)|*.jpg;*.jpeg;*.bmp;*.tga|JPEG Picture (*.jpg; *.jpeg)|*.jpg;*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*";

const char kOutsideRepository[] =
    "The bitmap file is not contained in, or under the repository directory; copy it into the repository and "
    "re-load it";

QColor ColourOf(const TSettingsColour& c) {
  const uint32_t w = SettingsColourWord(c);
  return QColor(static_cast<int>(w & 0xFF), static_cast<int>((w >> 8) & 0xFF), static_cast<int>((w >> 16) & 0xFF));
}

// A box filled with one colour; a double click asks for another, as its "..." button does.
class TColourBox : public QWidget {
public:
  TColourBox(const TSettingsColour& colour, QWidget* parent) : QWidget(parent), FColour(colour) {
    setFixedSize(41, 21);
  }
  std::function<void()> OnDoubleClick;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ColourOf(FColour));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (OnDoubleClick) OnDoubleClick();
  }

private:
  // The copy's colour itself, so that the box always shows what OK would write.
  const TSettingsColour& FColour;
};


QImage Bitmap32ToImage(const TBitmap32& bitmap) {
  TDibBitmap dib;
  bitmap.AssignToBitmap(dib);
  return DibBitmapToImage(dib);
}

// Reads a preview picture. JPEG names go to the JPEG reader; anything else first to Qt's own
// formats, then, by the name, to the readers of formats Qt may lack (Targa, PPM). Null when
// nothing could read the file.
QImage ReadPreview(const std::string& path) {
  const std::string file = NativePath(path);
  std::string ext = ExtensionOf(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  TBitmap32 bitmap;
  if (ext == ".JPG" || ext == ".JPEG") return bitmap.LoadJPEG(file) ? Bitmap32ToImage(bitmap) : QImage();
  QImage image;
  if (image.load(QString::fromStdString(file))) return image;
  bool read = false;
  if (path.find(".jpg") != std::string::npos)
    read = bitmap.LoadJPEG(file);
  else if (path.find(".tga") != std::string::npos || path.find(".TGA") != std::string::npos)
    read = bitmap.LoadTGA(file);
  else if (path.find(".ppm") != std::string::npos || path.find(".PPM") != std::string::npos)
    read = bitmap.LoadPNM(file, false);
  return read ? Bitmap32ToImage(bitmap) : QImage();
}

// An unreadable file leaves the preview as it was.
void ShowPreview(QLabel* preview, const std::string& path) {
  const QImage image = ReadPreview(path);
  if (!image.isNull()) preview->setPixmap(QPixmap::fromImage(image));
  preview->update();
}

// Plain edits: an integer, or `fallback` when the text is none.
int ParseIntOr(const QString& text, int fallback) {
  bool ok = false;
  const int v = QLocale::c().toInt(text.trimmed(), &ok);
  return ok ? v : fallback;
}

float ParseFloatOr(const QString& text, float fallback) {
  double v = 0;
  return ParseNumberText(text, v) ? static_cast<float>(v) : fallback;
}

QString FloatText(double v) { return FormatNumberG(v); }

// Folder names from the file system and stored folder names compared in one form: "/" separators
// and one trailing "/".
std::string FolderPrefix(const std::string& folder) {
  std::string f = folder;
  std::replace(f.begin(), f.end(), '\\', '/');
  if (!f.empty() && f.back() != '/') f.push_back('/');
  return f;
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

QPushButton* DotsButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  b->setObjectName(name);
  b->setFixedWidth(25);
  return b;
}

TFloatEdit* MakeFloatEdit(const char* name, QWidget* parent) {
  auto* e = new TFloatEdit(parent);
  e->setObjectName(name);
  e->SetShowButtons(true);
  // The control has no size of its own to offer a layout: keep the height of its edit.
  e->setFixedSize(90, e->Edit()->height());
  return e;
}

TConvertEdit* MakeConvertEdit(const char* name, QWidget* parent, double min, double max, float nominalMin,
                              float nominalMax) {
  auto* e = new TConvertEdit(parent);
  e->setObjectName(name);
  e->SetMaxValue(max);
  e->SetMinValue(min);
  e->SetNominalMax(nominalMax);
  e->SetNominalMin(nominalMin);
  e->SetIncrement(1);
  e->SetShowConvertButtons(false);
  e->SetShowValuePanel(true);
  e->SetFirstUnitName(QStringLiteral("grid units"));
  e->SetFirstUnitAbbr(QStringLiteral("g"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  e->setFixedWidth(120);
  return e;
}

QSlider* MakeSensitivity(const char* name, int max, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(1, max);
  s->setTickInterval(10);
  s->setTickPosition(QSlider::TicksBelow);
  return s;
}

QWidget* MakePage(QTabWidget* pages, const char* name, const char* caption, const char* helpKeyword) {
  auto* page = new QWidget(pages);
  page->setObjectName(name);
  pages->addTab(page, QString::fromUtf8(caption));
  SetHelpKeyword(page, helpKeyword);
  return page;
}

}  // namespace

uint32_t SettingsColourWord(const TSettingsColour& colour) {
  auto byte = [](float f) {
    // A stored component outside 0..1 is shown at the nearest limit.
    const double v = std::trunc(static_cast<double>(f) * 255.0);
    return static_cast<uint32_t>(std::isnan(v) ? 0 : std::clamp(v, 0.0, 255.0));
  };
  return byte(colour[0]) | byte(colour[1]) << 8 | byte(colour[2]) << 16;
}

void CopySettingsDialogFields(const THeightMapEditorSettings& from, THeightMapEditorSettings& to) {
  to.RepositoryName = from.RepositoryName;
  to.ObjectRepositoryName = from.ObjectRepositoryName;
  to.TextureSizeIndex = from.TextureSizeIndex;
  to.HeightScale = from.HeightScale;
  to.TileSize = from.TileSize;
  to.WaterHeight = from.WaterHeight;
  to.DetailTextureName = from.DetailTextureName;
  to.WaterTextureName = from.WaterTextureName;
  to.DetailTextureScale = from.DetailTextureScale;
  to.WaterTextureScale = from.WaterTextureScale;
  to.UndoLevels = from.UndoLevels;
  to.MarkerSize3D = from.MarkerSize3D;
  to.MarkerColour3D = from.MarkerColour3D;
  to.BackgroundColour = from.BackgroundColour;
  to.SelectAreaMarkerColour = from.SelectAreaMarkerColour;
  to.TextColour = from.TextColour;
  to.XSampleStep = from.XSampleStep;
  to.YSampleStep = from.YSampleStep;
  to.SelectAreaMarkerHeight = from.SelectAreaMarkerHeight;
  to.Show3dBrushWidth = from.Show3dBrushWidth;
  to.CameraHeightMode = from.CameraHeightMode;
  to.FixedCameraHeight = from.FixedCameraHeight;
  to.FieldOfView = from.FieldOfView;
  to.FillInbetweenPixels = from.FillInbetweenPixels;
  to.RotateSensitivity = from.RotateSensitivity;
  to.ZoomSensitivity = from.ZoomSensitivity;
  to.PanSensitivity = from.PanSensitivity;
  to.MouseInvert = from.MouseInvert;
  to.MouseWheelInvert = from.MouseWheelInvert;
  to.LeftMouseCamera = from.LeftMouseCamera;
  to.LimitViewDistance = from.LimitViewDistance;
  to.ViewDistance = from.ViewDistance;
  to.ViewDistanceFogging = from.ViewDistanceFogging;
}

THeightMapEditorSettingsForm::THeightMapEditorSettingsForm(QWidget* owner, THeightMapEditorSettings& record,
                                                           int32_t cellsAcross)
    : TTextureBasicForm(QStringLiteral("HeightMapEditorSettingsForm"), owner),
      FRecord(record),
      FCopy(std::make_unique<THeightMapEditorSettings>()) {
  // Only the fields the dialog shows are copied: the heightmap layers can be large and the
  // dialog never touches them.
  CopySettingsDialogFields(record, *FCopy);
  // The copy's grid size only divides the pixel width shown, and is never written back: the
  // map's own width when the caller knows it.
  FCopy->GridSize = cellsAcross > 0 ? cellsAcross : record.GridSize;

  setWindowTitle(QString::fromUtf8(ProductName) + QStringLiteral(" Settings"));
  SetHelpKeyword(this, "settings.htm");
  BrowseFolderDlg = new TBrowseFolderDlg(this);
  BrowseFolderDlg->setObjectName("BrowseFolderDlg");
  BrowseFolderDlg->WindowText = "Please select the folder that will be the default path for textures";

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  main->addWidget(PageControl1, 1);
  TabSheet1 = MakePage(PageControl1, "TabSheet1", "Textures/Units", "settings.htm");
  TabSheet3 = MakePage(PageControl1, "TabSheet3", "Detail / Water Textures", "settings.htm#detailWater");
  TabSheet2 = MakePage(PageControl1, "TabSheet2", "User Interface", "settings.htm#UserInterface");
  Mouse = MakePage(PageControl1, "Mouse", "Mouse", "settings.htm#mouse");
  TabSheet4 = MakePage(PageControl1, "TabSheet4", "Objects", "settings.htm#viewDistance");
  BuildTexturesPage();
  BuildDetailWaterPage();
  BuildUserInterfacePage();
  BuildMousePage();
  BuildObjectsPage();

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(41);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel2);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel2);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {OkButton, CancelButton}) b->setGeometry(0, 8, kButtonWidth, kButtonHeight);
  Panel2->installEventFilter(this);
  main->addWidget(Panel2);

  FillControls();
  ConnectHandlers();
  UpdateEnabling();
  ShowPreview(DetailPreview, JoinPath(FCopy->RepositoryName.str(), FCopy->DetailTextureName.str()));
  ShowPreview(WaterPreview, JoinPath(FCopy->RepositoryName.str(), FCopy->WaterTextureName.str()));
  RestorePage();
  FocusFirstControl();
  UpdateHeightDetails();
  resize(560, 600);
  Panel2Resize();
}

THeightMapEditorSettingsForm::~THeightMapEditorSettingsForm() = default;

void THeightMapEditorSettingsForm::BuildTexturesPage() {
  auto* grid = new QGridLayout(TabSheet1);
  TexturePath = new QLineEdit(TabSheet1);
  TexturePath->setObjectName("TexturePath");
  TexturePath->setReadOnly(true);
  ChangeTexturePath = DotsButton("ChangeTexturePath", TabSheet1);
  TexSizeCombo = new QComboBox(TabSheet1);
  TexSizeCombo->setObjectName("TexSizeCombo");
  for (const char* s : kTextureSizes) TexSizeCombo->addItem(QString::fromUtf8(s));

  HeightScale1 = MakeFloatEdit("HeightScale1", TabSheet1);
  HeightScale1->SetMax(100);
  HeightScale1->SetMin(1e-6f);
  HeightScale1->SetIncrement(0.05f);
  TileSize1 = MakeFloatEdit("TileSize1", TabSheet1);
  TileSize1->SetMax(1000000);
  TileSize1->SetMin(1);
  TileSize1->SetIncrement(100);
  WaterHeight1 = MakeFloatEdit("WaterHeight1", TabSheet1);
  WaterHeight1->SetRangeCheck(false);
  WaterHeight1->SetMax(100);
  WaterHeight1->SetIncrement(1);
  HeightDetails = new QPlainTextEdit(TabSheet1);
  HeightDetails->setObjectName("HeightDetails");
  HeightDetails->setReadOnly(true);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(TexturePath, 1);
  pathRow->addWidget(ChangeTexturePath);
  grid->addLayout(pathRow, 0, 0, 1, 3);
  grid->addWidget(Label("Output texture size:", TabSheet1), 1, 0);
  grid->addWidget(TexSizeCombo, 1, 1);
  grid->addWidget(Label("Height scale:", TabSheet1), 2, 0);
  grid->addWidget(HeightScale1, 2, 1);
  grid->addWidget(Label("heightmap unit -> meters", TabSheet1), 2, 2);
  grid->addWidget(Label("Tile size:", TabSheet1), 3, 0);
  grid->addWidget(TileSize1, 3, 1);
  grid->addWidget(Label("metres", TabSheet1), 3, 2);
  grid->addWidget(Label("Water height:", TabSheet1), 4, 0);
  grid->addWidget(WaterHeight1, 4, 1);
  grid->addWidget(Label("metres", TabSheet1), 4, 2);
  grid->addWidget(Label("Details:", TabSheet1), 5, 0, Qt::AlignTop);
  grid->addWidget(HeightDetails, 5, 1, 1, 2);
  grid->setColumnStretch(2, 1);
}

void THeightMapEditorSettingsForm::BuildDetailWaterPage() {
  auto* column = new QVBoxLayout(TabSheet3);
  auto group = [this, column](const char* title, QLabel*& preview, const char* previewName, TFloatEdit*& scale,
                              const char* scaleName, QPushButton*& change, const char* changeName,
                              const char* hint) {
    auto* box = new QGroupBox(QString::fromUtf8(title), TabSheet3);
    auto* grid = new QGridLayout(box);
    preview = new QLabel(box);
    preview->setObjectName(previewName);
    preview->setScaledContents(true);
    preview->setFixedSize(64, 64);
    preview->setFrameShape(QFrame::Box);
    scale = MakeFloatEdit(scaleName, box);
    scale->SetMax(100);
    scale->SetIncrement(1);
    change = DotsButton(changeName, box);
    change->setToolTip(QString::fromUtf8(hint));
    grid->addWidget(preview, 0, 0, 2, 1);
    grid->addWidget(Label("Texture scale:", box), 0, 1);
    grid->addWidget(scale, 0, 2);
    grid->addWidget(change, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    column->addWidget(box);
  };
  group("Detail texture", DetailPreview, "DetailPreview", DetailScale, "DetailScale", ChangeDetail, "ChangeDetail",
        "Specify detail texture from file on disk");
  group("Water texture", WaterPreview, "WaterPreview", WaterScale, "WaterScale", ChangeWater, "ChangeWater",
        "Specify water texture from file on disk");
  column->addStretch(1);
}

void THeightMapEditorSettingsForm::BuildUserInterfacePage() {
  auto* column = new QVBoxLayout(TabSheet2);
  auto* top = new QHBoxLayout;
  UndoLevels = new QLineEdit(TabSheet2);
  UndoLevels->setObjectName("UndoLevels");
  UndoLevels->setFixedWidth(60);
  top->addWidget(Label("Levels of Undo:", TabSheet2));
  top->addWidget(UndoLevels);
  top->addStretch(1);
  column->addLayout(top);

  auto* settings3d = new QGroupBox(QStringLiteral("3D Settings"), TabSheet2);
  auto* grid = new QGridLayout(settings3d);
  MarkerHeight3D = new QLineEdit(settings3d);
  MarkerHeight3D->setObjectName("MarkerHeight3D");
  MarkerHeight3D->setFixedWidth(60);
  auto colourRow = [&](int row, const char* caption, QWidget*& box, const char* boxName, TSettingsColour& colour,
                       QPushButton*& button, const char* buttonName, void (THeightMapEditorSettingsForm::*click)()) {
    auto* b = new TColourBox(colour, settings3d);
    b->setObjectName(boxName);
    b->OnDoubleClick = [this, click] { (this->*click)(); };
    box = b;
    button = DotsButton(buttonName, settings3d);
    auto* cell = new QHBoxLayout;
    cell->addWidget(box);
    cell->addWidget(button);
    cell->addStretch(1);
    grid->addWidget(Label(caption, settings3d), row, 0);
    grid->addLayout(cell, row, 1);
  };
  grid->addWidget(Label("3d Marker Size:", settings3d), 0, 0);
  grid->addWidget(MarkerHeight3D, 0, 1, Qt::AlignLeft);
  colourRow(1, "3d Marker Colour:", PaintBox1, "PaintBox1", FCopy->MarkerColour3D, ChangeColour, "ChangeColour",
            &THeightMapEditorSettingsForm::ChangeColourClick);
  colourRow(2, "Background colour", BackgroundColourPaintBox, "BackgroundColourPaintBox", FCopy->BackgroundColour,
            ChangeBackgroundColour, "ChangeBackgroundColour",
            &THeightMapEditorSettingsForm::ChangeBackgroundColourClick);
  XSampleStep = new QComboBox(settings3d);
  XSampleStep->setObjectName("XSampleStep");
  YSampleStep = new QComboBox(settings3d);
  YSampleStep->setObjectName("YSampleStep");
  for (QComboBox* c : {XSampleStep, YSampleStep}) {
    c->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
    c->setToolTip(QStringLiteral("Sets the X grid size on the wireframe view"));
  }
  grid->addWidget(Label("X Sample Step:", settings3d), 3, 0);
  grid->addWidget(XSampleStep, 3, 1, Qt::AlignLeft);
  grid->addWidget(Label("Y Sample Step:", settings3d), 4, 0);
  grid->addWidget(YSampleStep, 4, 1, Qt::AlignLeft);
  colourRow(5, "3d Select Area Colour:", SelectionMarkerColour, "SelectionMarkerColour",
            FCopy->SelectAreaMarkerColour, ChangeSelectColour, "ChangeSelectColour",
            &THeightMapEditorSettingsForm::ChangeSelectColourClick);
  SelectionMarkerHeight = MakeConvertEdit("SelectionMarkerHeight", settings3d, 1, 1000, 1, 100);
  grid->addWidget(Label("3d Select Marker Height:", settings3d), 6, 0);
  grid->addWidget(SelectionMarkerHeight, 6, 1, Qt::AlignLeft);
  Show3dBrushWidth = new QCheckBox(QStringLiteral("Show brush width in 3d"), settings3d);
  Show3dBrushWidth->setObjectName("Show3dBrushWidth");
  grid->addWidget(Show3dBrushWidth, 7, 0, 1, 2);
  column->addWidget(settings3d);

  auto* camera = new QGroupBox(QStringLiteral("Camera"), TabSheet2);
  auto* cameraGrid = new QGridLayout(camera);
  CameraFree = new QRadioButton(QStringLiteral("Un-constrained position"), camera);
  CameraFree->setObjectName("CameraFree");
  CameraKeepAbove = new QRadioButton(QStringLiteral("Keep above the ground"), camera);
  CameraKeepAbove->setObjectName("CameraKeepAbove");
  CameraFixedHeightAboveGround = new QRadioButton(QStringLiteral("Keep a fixed height above the ground"), camera);
  CameraFixedHeightAboveGround->setObjectName("CameraFixedHeightAboveGround");
  CameraFixedHeight = new QLineEdit(camera);
  CameraFixedHeight->setObjectName("CameraFixedHeight");
  CameraFixedHeight->setFixedWidth(60);
  CameraFieldOfView = MakeConvertEdit("CameraFieldOfView", camera, 1, 170, 1, 170);
  CameraFieldOfView->SetShowButtons(true);
  cameraGrid->addWidget(CameraFree, 0, 0, 1, 2);
  cameraGrid->addWidget(CameraKeepAbove, 1, 0, 1, 2);
  cameraGrid->addWidget(CameraFixedHeightAboveGround, 2, 0, 1, 2);
  cameraGrid->addWidget(Label("Height:", camera), 3, 0);
  cameraGrid->addWidget(CameraFixedHeight, 3, 1, Qt::AlignLeft);
  cameraGrid->addWidget(Label("Field Of View", camera), 4, 0);
  cameraGrid->addWidget(CameraFieldOfView, 4, 1, Qt::AlignLeft);
  column->addWidget(camera);

  FillInbetweenPixels = new QCheckBox(QStringLiteral("Tools use all pixels between mouse points"), TabSheet2);
  FillInbetweenPixels->setObjectName("FillInbetweenPixels");
  column->addWidget(FillInbetweenPixels);
  column->addStretch(1);
}

void THeightMapEditorSettingsForm::BuildMousePage() {
  auto* column = new QVBoxLayout(Mouse);
  auto* sensitivity = new QGroupBox(QStringLiteral("3D Camera Sensitivity"), Mouse);
  auto* grid = new QGridLayout(sensitivity);
  RotateSensitivity = MakeSensitivity("RotateSensitivity", 100, sensitivity);
  ZoomSensitivity = MakeSensitivity("ZoomSensitivity", 100, sensitivity);
  PanSensitivity = MakeSensitivity("PanSensitivity", 99, sensitivity);
  grid->addWidget(Label("Slower", sensitivity), 0, 0);
  grid->addWidget(Label("Faster", sensitivity), 0, 1, Qt::AlignRight);
  grid->addWidget(RotateSensitivity, 1, 0, 1, 2);
  grid->addWidget(ZoomSensitivity, 2, 0, 1, 2);
  grid->addWidget(PanSensitivity, 3, 0, 1, 2);
  column->addWidget(sensitivity);
  MouseInvert = new QCheckBox(QStringLiteral("Invert mouse up/down"), Mouse);
  MouseInvert->setObjectName("MouseInvert");
  InvertMouseWheel = new QCheckBox(QStringLiteral("Invert mouse wheel"), Mouse);
  InvertMouseWheel->setObjectName("InvertMouseWheel");
  column->addWidget(MouseInvert);
  column->addWidget(InvertMouseWheel);
  auto* buttons = new QGroupBox(QStringLiteral("Mouse Button Usage"), Mouse);
  auto* buttonColumn = new QVBoxLayout(buttons);
  LeftMouseCamera = new QRadioButton(QStringLiteral("Left mouse controls camera, right button tools"), buttons);
  LeftMouseCamera->setObjectName("LeftMouseCamera");
  LeftMouseTool = new QRadioButton(QStringLiteral("Left mouse controls tools, right button camera"), buttons);
  LeftMouseTool->setObjectName("LeftMouseTool");
  buttonColumn->addWidget(LeftMouseCamera);
  buttonColumn->addWidget(LeftMouseTool);
  column->addWidget(buttons);
  column->addStretch(1);
}

void THeightMapEditorSettingsForm::BuildObjectsPage() {
  auto* column = new QVBoxLayout(TabSheet4);
  auto* pathRow = new QHBoxLayout;
  ObjectPath = new QLineEdit(TabSheet4);
  ObjectPath->setObjectName("ObjectPath");
  ObjectPath->setReadOnly(true);
  Button2 = DotsButton("Button2", TabSheet4);
  pathRow->addWidget(Label("Object repository:", TabSheet4));
  pathRow->addWidget(ObjectPath, 1);
  pathRow->addWidget(Button2);
  column->addLayout(pathRow);

  LimitViewDistance = new QCheckBox(QStringLiteral("Limit View Distance"), TabSheet4);
  LimitViewDistance->setObjectName("LimitViewDistance");
  column->addWidget(LimitViewDistance);
  ViewDistanceGroup = new QGroupBox(TabSheet4);
  ViewDistanceGroup->setObjectName("ViewDistanceGroup");
  auto* distanceGrid = new QGridLayout(ViewDistanceGroup);
  ViewDistance = MakeConvertEdit("ViewDistance", ViewDistanceGroup, 10, 100000, 10, 10000);
  ViewDistanceFogging = new QCheckBox(QStringLiteral("View Distance Fogging"), ViewDistanceGroup);
  ViewDistanceFogging->setObjectName("ViewDistanceFogging");
  distanceGrid->addWidget(Label("Distance:", ViewDistanceGroup), 0, 0);
  distanceGrid->addWidget(ViewDistance, 0, 1, Qt::AlignLeft);
  distanceGrid->addWidget(ViewDistanceFogging, 1, 0, 1, 2);
  distanceGrid->setColumnStretch(2, 1);
  column->addWidget(ViewDistanceGroup);

  auto* text = new QGroupBox(QStringLiteral("Object Text"), TabSheet4);
  auto* textRow = new QHBoxLayout(text);
  auto* box = new TColourBox(FCopy->TextColour, text);
  box->setObjectName("PaintBox2");
  box->OnDoubleClick = [this] { Button1Click(); };
  PaintBox2 = box;
  Button1 = DotsButton("Button1", text);
  textRow->addWidget(Label("Text Colour:", text));
  textRow->addWidget(PaintBox2);
  textRow->addWidget(Button1);
  textRow->addStretch(1);
  column->addWidget(text);
  column->addStretch(1);
}

void THeightMapEditorSettingsForm::FillControls() {
  THeightMapEditorSettings& c = *FCopy;
  // Values that no control can show are brought into the controls' ranges here, so that what
  // OK writes back is what the dialog showed.
  c.TextureSizeIndex = std::min<uint8_t>(c.TextureSizeIndex, TextureSizeCount - 1);
  c.XSampleStep = std::min<uint8_t>(c.XSampleStep, SampleStepCount - 1);
  c.YSampleStep = std::min<uint8_t>(c.YSampleStep, SampleStepCount - 1);
  c.UndoLevels = std::max<int32_t>(c.UndoLevels, 1);

  TexturePath->setText(QString::fromStdString(c.RepositoryName.str()));
  ObjectPath->setText(QString::fromStdString(c.ObjectRepositoryName.str()));
  TexSizeCombo->setCurrentIndex(c.TextureSizeIndex);
  HeightScale1->SetValue(c.HeightScale);
  TileSize1->SetValue(c.TileSize);
  WaterHeight1->SetValue(c.WaterHeight);
  DetailScale->SetValue(c.DetailTextureScale);
  WaterScale->SetValue(c.WaterTextureScale);
  UndoLevels->setText(QString::number(c.UndoLevels));
  MarkerHeight3D->setText(FloatText(c.MarkerSize3D));
  XSampleStep->setCurrentIndex(c.XSampleStep);
  YSampleStep->setCurrentIndex(c.YSampleStep);
  SelectionMarkerHeight->SetValue(c.SelectAreaMarkerHeight);
  c.SelectAreaMarkerHeight = static_cast<float>(SelectionMarkerHeight->GetValue());
  Show3dBrushWidth->setChecked(c.Show3dBrushWidth);
  CameraFree->setChecked(c.CameraHeightMode == 0);
  CameraKeepAbove->setChecked(c.CameraHeightMode == 1);
  CameraFixedHeightAboveGround->setChecked(c.CameraHeightMode == 2);
  CameraFixedHeight->setText(FloatText(c.FixedCameraHeight));
  CameraFieldOfView->SetValue(c.FieldOfView);
  c.FieldOfView = static_cast<float>(CameraFieldOfView->GetValue());
  FillInbetweenPixels->setChecked(c.FillInbetweenPixels);
  RotateSensitivity->setValue(TruncToInt(100.0 - c.RotateSensitivity));
  ZoomSensitivity->setValue(TruncToInt(c.ZoomSensitivity));
  PanSensitivity->setValue(TruncToInt(c.PanSensitivity));
  MouseInvert->setChecked(c.MouseInvert);
  InvertMouseWheel->setChecked(c.MouseWheelInvert);
  LeftMouseCamera->setChecked(c.LeftMouseCamera);
  LeftMouseTool->setChecked(!c.LeftMouseCamera);
  LimitViewDistance->setChecked(c.LimitViewDistance);
  ViewDistance->SetValue(c.ViewDistance);
  c.ViewDistance = static_cast<float>(ViewDistance->GetValue());
  ViewDistanceFogging->setChecked(c.ViewDistanceFogging);
}

void THeightMapEditorSettingsForm::ConnectHandlers() {
  // Attached after the controls are filled, so that filling them changes nothing.
  connect(TexSizeCombo, &QComboBox::currentIndexChanged, this, [this] { TexSizeComboChange(); });
  connect(UndoLevels, &QLineEdit::textChanged, this, [this] { UndoLevelsChange(); });
  connect(MarkerHeight3D, &QLineEdit::textChanged, this, [this] { MarkerHeight3DChange(); });
  connect(XSampleStep, &QComboBox::currentIndexChanged, this, [this] { XSampleStepChange(); });
  connect(YSampleStep, &QComboBox::currentIndexChanged, this, [this] { YSampleStepChange(); });
  auto whenChecked = [this](QRadioButton* b, void (THeightMapEditorSettingsForm::*handler)()) {
    connect(b, &QRadioButton::toggled, this, [this, handler](bool on) {
      if (on) (this->*handler)();
    });
  };
  whenChecked(CameraFree, &THeightMapEditorSettingsForm::CameraFreeClick);
  whenChecked(CameraKeepAbove, &THeightMapEditorSettingsForm::CameraKeepAboveClick);
  whenChecked(CameraFixedHeightAboveGround, &THeightMapEditorSettingsForm::CameraFixedHeightAboveGroundClick);
  whenChecked(LeftMouseCamera, &THeightMapEditorSettingsForm::LeftMouseCameraClick);
  whenChecked(LeftMouseTool, &THeightMapEditorSettingsForm::LeftMouseToolClick);
  connect(CameraFixedHeight, &QLineEdit::textChanged, this, [this] { CameraFixedHeightChange(); });
  connect(Show3dBrushWidth, &QCheckBox::toggled, this, [this] { Show3dBrushWidthClick(); });
  connect(FillInbetweenPixels, &QCheckBox::toggled, this, [this] { FillInbetweenPixelsClick(); });
  connect(MouseInvert, &QCheckBox::toggled, this, [this] { MouseInvertClick(); });
  connect(InvertMouseWheel, &QCheckBox::toggled, this, [this] { InvertMouseWheelClick(); });
  connect(LimitViewDistance, &QCheckBox::toggled, this, [this] { LimitViewDistanceClick(); });
  connect(ViewDistanceFogging, &QCheckBox::toggled, this, [this] { ViewDistanceFoggingClick(); });
  connect(RotateSensitivity, &QSlider::valueChanged, this, [this] { RotateSensitivityChange(); });
  connect(ZoomSensitivity, &QSlider::valueChanged, this, [this] { ZoomSensitivityChange(); });
  connect(PanSensitivity, &QSlider::valueChanged, this, [this] { PanSensitivityChange(); });
  WaterHeight1->OnChange = [this](QObject*) { WaterHeight1Change(); };
  TileSize1->OnChange = [this](QObject*) { TileSize1Change(); };
  HeightScale1->OnChange = [this](QObject*) { HeightScale1Change(); };
  DetailScale->OnChange = [this](QObject*) { DetailScaleChange(); };
  WaterScale->OnChange = [this](QObject*) { WaterScaleChange(); };
  ViewDistance->OnChange = [this](QObject*) { ViewDistanceChange(); };
  CameraFieldOfView->OnChange = [this](QObject*) { CameraFieldOfViewChange(); };
  SelectionMarkerHeight->OnChange = [this](QObject*) { SelectionMarkerHeightChange(); };
  connect(ChangeColour, &QPushButton::clicked, this, [this] { ChangeColourClick(); });
  connect(ChangeBackgroundColour, &QPushButton::clicked, this, [this] { ChangeBackgroundColourClick(); });
  connect(ChangeSelectColour, &QPushButton::clicked, this, [this] { ChangeSelectColourClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ChangeTexturePath, &QPushButton::clicked, this, [this] { ChangeTexturePathClick(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ChangeDetail, &QPushButton::clicked, this, [this] { ChangeDetailClick(); });
  connect(ChangeWater, &QPushButton::clicked, this, [this] { ChangeWaterClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void THeightMapEditorSettingsForm::RestorePage() {
  if (!RegistryFormSaver.OpenRegistry()) {
    PageControl1->setCurrentIndex(0);
    return;
  }
  int index = 0;
  if (!RegistryFormSaver.ReadInteger("PageIndex", index))
    PageControl1->setCurrentIndex(0);
  else if (index >= 0 && index < kPageCount)
    PageControl1->setCurrentIndex(index);
  RegistryFormSaver.CloseRegistry();
}

void THeightMapEditorSettingsForm::FocusFirstControl() {
  if (PageControl1->currentIndex() == 0)
    TexSizeCombo->setFocus();
  else if (PageControl1->currentIndex() == kUserInterfacePage)
    UndoLevels->setFocus();
}

void THeightMapEditorSettingsForm::done(int result) {
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveInteger("PageIndex", PageControl1->currentIndex());
    RegistryFormSaver.CloseRegistry();
  }
  TTextureBasicForm::done(result);
}

bool THeightMapEditorSettingsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void THeightMapEditorSettingsForm::Panel2Resize() {
  // The buttons are the panel's children: the panel's own left is 0 in their coordinates.
  CentreButtonPair(Panel2, OkButton, CancelButton);
}

void THeightMapEditorSettingsForm::UpdateHeightDetails() {
  const THeightMapEditorSettings& c = *FCopy;
  const double tile = c.TileSize;
  const double scale = c.HeightScale;
  const double pixel = c.GridSize > 0 ? tile / c.GridSize : 0.0;
  QStringList lines;
  lines << QStringLiteral("Region covered : ") + FloatText(tile) + QStringLiteral(" metres");
  lines << QStringLiteral("Pixel width : ") + FloatText(pixel) + QStringLiteral(" metres");
  lines << QStringLiteral("Altitude unit : ") + FloatText(scale) + QStringLiteral(" metres");
  if (scale > 0)
    lines << QStringLiteral("Water height (heightmap units) : ") + FloatText(c.WaterHeight / scale);
  else
    lines << QStringLiteral("Water height (heightmap units) : Invalid height unit");
  HeightDetails->setPlainText(lines.join(QLatin1Char('\n')));
}

void THeightMapEditorSettingsForm::UpdateEnabling() {
  CameraFixedHeight->setEnabled(FCopy->CameraHeightMode == 2);
  ViewDistance->SetEnabled(FCopy->LimitViewDistance);
  ViewDistanceFogging->setEnabled(FCopy->LimitViewDistance);
}

void THeightMapEditorSettingsForm::OkButtonClick() {
  CopySettingsDialogFields(*FCopy, FRecord);
  accept();
}

// --- the table's handlers: each writes its field of the copy at once ------------------------

void THeightMapEditorSettingsForm::TexSizeComboChange() {
  FCopy->TextureSizeIndex = static_cast<uint8_t>(std::max(TexSizeCombo->currentIndex(), 0));
}

void THeightMapEditorSettingsForm::UndoLevelsChange() {
  FCopy->UndoLevels = std::max(ParseIntOr(UndoLevels->text(), 1), 1);
}

void THeightMapEditorSettingsForm::MarkerHeight3DChange() {
  const float v = ParseFloatOr(MarkerHeight3D->text(), 1.0f);
  FCopy->MarkerSize3D = static_cast<double>(v) < 0.01 ? 0.01f : v;
}

void THeightMapEditorSettingsForm::XSampleStepChange() {
  FCopy->XSampleStep = static_cast<uint8_t>(std::max(XSampleStep->currentIndex(), 0));
}

void THeightMapEditorSettingsForm::YSampleStepChange() {
  FCopy->YSampleStep = static_cast<uint8_t>(std::max(YSampleStep->currentIndex(), 0));
}

void THeightMapEditorSettingsForm::CameraFreeClick() {
  FCopy->CameraHeightMode = 0;
  UpdateEnabling();
}

void THeightMapEditorSettingsForm::CameraKeepAboveClick() {
  FCopy->CameraHeightMode = 1;
  UpdateEnabling();
}

void THeightMapEditorSettingsForm::CameraFixedHeightAboveGroundClick() {
  FCopy->CameraHeightMode = 2;
  UpdateEnabling();
}

void THeightMapEditorSettingsForm::CameraFixedHeightChange() {
  const float v = ParseFloatOr(CameraFixedHeight->text(), 0.0f);
  FCopy->FixedCameraHeight = static_cast<double>(v) < 0.01 ? 0.0f : v;
}

void THeightMapEditorSettingsForm::Show3dBrushWidthClick() { FCopy->Show3dBrushWidth = Show3dBrushWidth->isChecked(); }

void THeightMapEditorSettingsForm::FillInbetweenPixelsClick() {
  FCopy->FillInbetweenPixels = FillInbetweenPixels->isChecked();
}

void THeightMapEditorSettingsForm::MouseInvertClick() { FCopy->MouseInvert = MouseInvert->isChecked(); }

void THeightMapEditorSettingsForm::RotateSensitivityChange() {
  FCopy->RotateSensitivity = static_cast<float>(100 - RotateSensitivity->value());
}

void THeightMapEditorSettingsForm::ZoomSensitivityChange() {
  FCopy->ZoomSensitivity = static_cast<float>(ZoomSensitivity->value());
}

void THeightMapEditorSettingsForm::PanSensitivityChange() {
  FCopy->PanSensitivity = static_cast<float>(PanSensitivity->value());
}

void THeightMapEditorSettingsForm::InvertMouseWheelClick() { FCopy->MouseWheelInvert = InvertMouseWheel->isChecked(); }

void THeightMapEditorSettingsForm::LeftMouseCameraClick() { FCopy->LeftMouseCamera = LeftMouseCamera->isChecked(); }

void THeightMapEditorSettingsForm::LeftMouseToolClick() { FCopy->LeftMouseCamera = !LeftMouseTool->isChecked(); }

void THeightMapEditorSettingsForm::WaterHeight1Change() {
  FCopy->WaterHeight = WaterHeight1->GetValue();
  UpdateHeightDetails();
}

void THeightMapEditorSettingsForm::TileSize1Change() {
  FCopy->TileSize = TileSize1->GetValue();
  UpdateHeightDetails();
}

void THeightMapEditorSettingsForm::HeightScale1Change() {
  FCopy->HeightScale = HeightScale1->GetValue();
  UpdateHeightDetails();
}

void THeightMapEditorSettingsForm::DetailScaleChange() { FCopy->DetailTextureScale = DetailScale->GetValue(); }

void THeightMapEditorSettingsForm::WaterScaleChange() { FCopy->WaterTextureScale = WaterScale->GetValue(); }

void THeightMapEditorSettingsForm::LimitViewDistanceClick() {
  FCopy->LimitViewDistance = LimitViewDistance->isChecked();
  UpdateEnabling();
}

void THeightMapEditorSettingsForm::ViewDistanceChange() {
  FCopy->ViewDistance = static_cast<float>(ViewDistance->GetValue());
}

void THeightMapEditorSettingsForm::ViewDistanceFoggingClick() {
  FCopy->ViewDistanceFogging = ViewDistanceFogging->isChecked();
}

void THeightMapEditorSettingsForm::CameraFieldOfViewChange() {
  FCopy->FieldOfView = static_cast<float>(CameraFieldOfView->GetValue());
}

void THeightMapEditorSettingsForm::SelectionMarkerHeightChange() {
  FCopy->SelectAreaMarkerHeight = static_cast<float>(SelectionMarkerHeight->GetValue());
}

// --- colours, folders, textures ---------------------------------------------------------------

void THeightMapEditorSettingsForm::PickColour(TSettingsColour& colour, QWidget* box) {
  QColorDialog dialog(this);
  dialog.setObjectName("ColorDialog1");
  dialog.setCurrentColor(ColourOf(colour));
  if (ExecModal(dialog) != TModalResult::OK) return;
  const QColor chosen = dialog.currentColor();
  colour = {chosen.red() / 255.0f, chosen.green() / 255.0f, chosen.blue() / 255.0f, 1.0f};
  box->update();
}

void THeightMapEditorSettingsForm::ChangeColourClick() { PickColour(FCopy->MarkerColour3D, PaintBox1); }

void THeightMapEditorSettingsForm::ChangeBackgroundColourClick() {
  PickColour(FCopy->BackgroundColour, BackgroundColourPaintBox);
}

void THeightMapEditorSettingsForm::ChangeSelectColourClick() {
  PickColour(FCopy->SelectAreaMarkerColour, SelectionMarkerColour);
}

void THeightMapEditorSettingsForm::Button1Click() { PickColour(FCopy->TextColour, PaintBox2); }

bool THeightMapEditorSettingsForm::BrowseFolder(const std::string& start, QLineEdit* path, TSimpleString& folder) {
  BrowseFolderDlg->FolderName = start;
  if (!BrowseFolderDlg->Execute()) return false;
  // The stored folder ends in the separator, so that names are joined to it by concatenation;
  // the chooser's folder is a native path, so its separator is "/".
  const std::string chosen = FolderPrefix(BrowseFolderDlg->FolderName);
  path->setText(QString::fromStdString(chosen));
  folder = TSimpleString(chosen);
  return true;
}

void THeightMapEditorSettingsForm::ChangeTexturePathClick() {
  BrowseFolder(TexturePath->text().toStdString(), TexturePath, FCopy->RepositoryName);
}

void THeightMapEditorSettingsForm::Button2Click() {
  // The object folder's chooser starts at the object folder.
  BrowseFolder(ObjectPath->text().toStdString(), ObjectPath, FCopy->ObjectRepositoryName);
}

void THeightMapEditorSettingsForm::ChooseTexture(TSimpleString& name, QLabel* preview) {
  TFileRequest request;
  request.Caption = "Load Texture";
  request.Filter = kTextureFilter;
  request.InitialFolder = NativePath(FCopy->RepositoryName.str());
  const std::optional<std::string> file = Dialogs().AskOpenFile(request);
  if (!file) return;
  // Separators are compared in one form; letters without regard to case, as the folder was
  // typed, since stored names are matched to the files without regard to case as well.
  const std::string repository =
      FCopy->RepositoryName.IsEmpty() ? std::string() : FolderPrefix(FCopy->RepositoryName.str());
  std::string chosen = *file;
  std::replace(chosen.begin(), chosen.end(), '\\', '/');
  TSimpleString chosenText(chosen);
  if (repository.empty() || !chosenText.StartsWithNoCase(TSimpleString(repository))) {
    MessageDlg(kOutsideRepository, TMsgDlgType::Error, mbOK);
    return;
  }
  chosenText.RemovePrefix(TSimpleString(repository));
  // Stored names use "\" as the project files do.
  std::string relative = chosenText.str();
  std::replace(relative.begin(), relative.end(), '/', '\\');
  name = TSimpleString(relative);
  ShowPreview(preview, *file);
}

void THeightMapEditorSettingsForm::ChangeDetailClick() { ChooseTexture(FCopy->DetailTextureName, DetailPreview); }

void THeightMapEditorSettingsForm::ChangeWaterClick() { ChooseTexture(FCopy->WaterTextureName, WaterPreview); }
