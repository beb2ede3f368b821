#include "tools/paint/PaintItemForms.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

#include "components/NumberEdit.h"
#include "foundation/image/DibBitmap.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "texture/ui/SeamlessBitmapForm.h"
#include "tools/paint/PaintBrushes.h"
#include "tools/paint/PaintOkCancelPanel.h"
#include "ui/NameRules.h"

namespace {
const char* const kOpenFilter =
    "All Formats (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Picture (*.jpg; *.jpeg)|*.jpg;*.jpeg|Bitmaps "
    "(*.bmp)|*.bmp|All Files (*.*)|*.*";

std::string UpperExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// The picture of a file: JPEG by its extension, the other kinds by theirs (a BMP when unknown).
bool LoadPicture(TBitmap32& image, const std::string& path) {
  const std::string ext = UpperExtension(path);
  if (ext == ".JPG" || ext == ".JPEG") return image.LoadJPEG(path);
  if (ext == ".TGA") return image.LoadTGA(path);
  if (ext == ".PNG") return image.LoadPNG(path);
  return image.LoadBMP(path);
}

QPixmap Pixmap(const TBitmap32& b) {
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint8_t* p = b.GetPixel(x, y);
      image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  return QPixmap::fromImage(image);
}

QLineEdit* AddEdit(QWidget* parent, QVBoxLayout* column, const char* label, const char* name, QLabel*& labelOut) {
  labelOut = new QLabel(QString::fromUtf8(label), parent);
  column->addWidget(labelOut);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setToolTip(QStringLiteral("Layer Name"));
  column->addWidget(edit);
  return edit;
}
}  // namespace

QString FileTitle(const std::string& path) {
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return QString::fromStdString(name);
}

TPaintItemFormBase::TPaintItemFormBase(const QString& name, QWidget* owner) : TTextureBasicForm(name, owner) {
  FColumn = new QVBoxLayout(this);
  Name = AddEdit(this, FColumn, "Name:", "Name", NameLabel);
  Description = AddEdit(this, FColumn, "Description:", "Description", DescriptionLabel);
  Preview = new QLabel(this);
  Preview->setObjectName("Preview");
  Preview->setFixedSize(128, 128);
  Preview->setScaledContents(true);
  Preview->setFrameShape(QFrame::Box);
  Preview->hide();
  FColumn->addWidget(Preview);
  LoadButton = new QPushButton(QStringLiteral("&Load..."), this);
  LoadButton->setObjectName("LoadButton");
  FColumn->addWidget(LoadButton);
  const TPaintOkCancelPanel bottom = MakePaintOkCancelPanel(this, "Panel1");
  Panel1 = bottom.Panel;
  OkButton = bottom.Ok;
  OkButton->setEnabled(false);
  CancelButton = bottom.Cancel;
  FColumn->addWidget(Panel1);
  // The name offered (the copied brush's or texture's) is selected: typing replaces it.
  OpenWithNameSelected(Name);
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPaintItemFormBase::NameIsFree(const std::string& another,
                                    const std::function<bool(const TSimpleString&)>& taken) {
  if (!NameGiven(Name)) return false;
  const TSimpleString name = TypedName(Name);
  if (!taken(name)) return true;
  SayNameTaken(another, name, Name);
  return false;
}

void TPaintItemFormBase::ShowTexts(const std::string& name, const std::string& description) {
  Name->setText(QString::fromUtf8(name.c_str()));
  Description->setText(QString::fromUtf8(description.c_str()));
  // A long description (the shipped brushes have some) shows whole.
  FitFieldToText(Name);
  FitFieldToText(Description);
}

void TPaintItemFormBase::ShowPicture() {
  Preview->setPixmap(Pixmap(FPicture));
  Preview->show();
  OkButton->setEnabled(true);
  PictureReady();
}

void TPaintItemFormBase::LoadButtonClick() {
  TFileRequest request;
  request.Caption = "Load Texture";
  request.Filter = kOpenFilter;
  const std::optional<std::string> file = Dialogs().AskOpenFile(request);
  if (!file) return;
  TBitmap32 loaded;
  if (!LoadPicture(loaded, *file) || loaded.IsEmpty()) {
    MessageDlg("The picture could not be loaded: " + *file, TMsgDlgType::Error, mbOK);
    return;
  }
  // Pictures are kept opaque: only their colours count.
  loaded.SetConstantAlpha(255);
  FPicture.Assign(loaded);
  FLastTitle = FileTitle(*file);
  Name->setText(FLastTitle);
  ShowPicture();
}

// ---- brush ----------------------------------------------------------------------------------

TPaintBrushForm::TPaintBrushForm(QWidget* owner, TPaintBrushBitmap& brush, const TPaintBrushBitmapList* group)
    : TPaintItemFormBase(QStringLiteral("PaintBrushForm"), owner), FBrush(brush), FGroup(group) {
  setWindowTitle(QStringLiteral("Paint Brush"));
  SetHelpKeyword(this, "paintBrush.htm");
  ShowTexts(brush.Name.c_str(), brush.Description.c_str());
  if (brush.Image) {
    FPicture.Assign(*brush.Image);
    ShowPicture();
  }
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
}

void TPaintBrushForm::OkButtonClick() {
  if (FPicture.IsEmpty()) return;
  if (!NameIsFree("Another brush",
                  [this](const TSimpleString& name) { return FGroup && FGroup->Find(name, &FBrush); }))
    return;
  auto image = std::make_unique<TBitmap32>();
  image->Assign(FPicture);
  image->SetConstantAlpha(255);
  FBrush.SetImage(std::move(image));
  FBrush.Name = TypedName(Name);
  FBrush.Description = TSimpleString(Description->text().toStdString());
  accept();
}

// ---- texture --------------------------------------------------------------------------------

TPaintTextureForm::TPaintTextureForm(QWidget* owner, TPaintTexture& texture, const TPaintTextureList* group)
    : TPaintItemFormBase(QStringLiteral("PaintTextureForm"), owner), FTexture(texture), FGroup(group) {
  setWindowTitle(QStringLiteral("Paint Texture"));
  SetHelpKeyword(this, "painttexture.htm");
  auto* buttons = new QHBoxLayout;
  SaveButton = new QPushButton(QStringLiteral("&Save..."), this);
  SaveButton->setObjectName("SaveButton");
  MakeSeamless = new QPushButton(QStringLiteral("Seamless..."), this);
  MakeSeamless->setObjectName("MakeSeamless");
  CreateButton = new QPushButton(QStringLiteral("&Create..."), this);
  CreateButton->setObjectName("CreateButton");
  CreateButton->setEnabled(CreatePicture != nullptr);
  for (QPushButton* b : {SaveButton, MakeSeamless, CreateButton}) buttons->addWidget(b);
  FColumn->insertLayout(FColumn->indexOf(Panel1), buttons);
  FColumn->insertWidget(FColumn->indexOf(Panel1), new QLabel(QStringLiteral("Scale:"), this));
  AutoScaleTexture = new QRadioButton(QStringLiteral("Auto-scale"), this);
  AutoScaleTexture->setObjectName("AutoScaleTexture");
  ManualScaleTexture = new QRadioButton(QStringLiteral("Manual scale"), this);
  ManualScaleTexture->setObjectName("ManualScaleTexture");
  TextureScale = new TFloatEdit(this);
  TextureScale->setObjectName("TextureScale");
  TextureScale->SetRangeCheck(true);
  TextureScale->SetShowButtons(true);
  TextureScale->SetIncrement(1);
  TextureScale->SetMax(100);
  // The edit has no size of its own to offer a layout: without these it would get no height.
  TextureScale->setMinimumSize(90, 21);
  for (QWidget* w : std::initializer_list<QWidget*>{AutoScaleTexture, ManualScaleTexture, TextureScale})
    FColumn->insertWidget(FColumn->indexOf(Panel1), w);

  ShowTexts(texture.Name.c_str(), texture.Description.c_str());
  SaveButton->setEnabled(false);
  MakeSeamless->setEnabled(false);
  (texture.AutoScale ? AutoScaleTexture : ManualScaleTexture)->setChecked(true);
  TextureScale->SetValue(texture.Scale);
  TextureScale->SetEnabled(!texture.AutoScale);
  if (texture.Image) {
    FPicture.Assign(*texture.Image);
    ShowPicture();
  }
  connect(AutoScaleTexture, &QRadioButton::toggled, this, [this] { AutoScaleTextureClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(MakeSeamless, &QPushButton::clicked, this, [this] { MakeSeamlessClick(); });
  connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
}

void TPaintTextureForm::CreateButtonClick() {
  TDibBitmap made;
  if (!CreatePicture || !CreatePicture(this, made) || made.IsEmpty()) return;
  FPicture.AssignFromBitmap(made);
  FPicture.SetConstantAlpha(255);
  ShowPicture();
}

void TPaintTextureForm::PictureReady() {
  if (SaveButton) SaveButton->setEnabled(true);
  if (MakeSeamless) MakeSeamless->setEnabled(true);
}

void TPaintTextureForm::AutoScaleTextureClick() { TextureScale->SetEnabled(!AutoScaleTexture->isChecked()); }

void TPaintTextureForm::MakeSeamlessClick() {
  if (FPicture.IsEmpty()) {
    MessageDlg("Please load an image first.", TMsgDlgType::Information, mbOK);
    return;
  }
  TDibBitmap dib;
  FPicture.AssignToBitmap(dib);
  TSeamlessBitmapForm seamless(this, &dib);
  if (ExecModal(seamless) != TModalResult::OK) return;
  FPicture.AssignFromBitmap(seamless.GetResult());
  FPicture.SetConstantAlpha(255);
  ShowPicture();
}

void TPaintTextureForm::SaveButtonClick() {
  TFileRequest request;
  request.Filter = "Windows Bitmap(*.bmp)|*.bmp|All Files( *.* )|*.*";
  request.DefaultExtension = "bmp";
  // A BMP only; a refused name or a failed write asks again with the name given.
  SaveAskingAgain("picture", ".bmp", request, [this](const std::string& file) { return FPicture.SaveBMP(file); });
}

void TPaintTextureForm::OkButtonClick() {
  if (FPicture.IsEmpty()) return;
  if (!NameIsFree("Another texture",
                  [this](const TSimpleString& name) { return FGroup && FGroup->Find(name, &FTexture); }))
    return;
  // A number still being corrected counts as shown.
  TextureScale->ForceUpdate();
  auto image = std::make_unique<TBitmap32>();
  image->Assign(FPicture);
  image->SetConstantAlpha(255);
  FTexture.SetImage(std::move(image));
  FTexture.Name = TypedName(Name);
  FTexture.Description = TSimpleString(Description->text().toStdString());
  FTexture.AutoScale = AutoScaleTexture->isChecked();
  // Kept as the manual scale even while auto-scaling.
  FTexture.Scale = TextureScale->GetValue();
  accept();
}
