#include "texture/ui/HeightMapLayerEditForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "ui/NameRules.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/FieldMakers.h"

THeightMapLayerEditForm::THeightMapLayerEditForm(QWidget* owner, bool embed, const std::string& repositoryFolder)
    : TTextureBasicForm(QStringLiteral("HeightMapLayerEditForm"), owner),
      FMask(),
      FRepositoryFolder(repositoryFolder),
      FEmbed(embed) {
  setWindowTitle(QStringLiteral("Edit Height Map Layer"));
  setSizeGripEnabled(true);
  setMinimumSize(281, 514);
  SetHelpKeyword(this, "editheightmaplayer.htm");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Name:"), this));
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setToolTip(QStringLiteral("Layer Name"));
  top->addWidget(NameEdit, 1);
  outer->addLayout(top);
  MaskImage = new TBitmapImage(this);
  MaskImage->setObjectName("MaskImage");
  MaskImage->setMinimumSize(128, 128);
  // A long map's picture stays long.
  MaskImage->SetKeepProportions(true);
  outer->addWidget(MaskImage, 1);
  auto* saves = new QHBoxLayout;
  SaveAsBitmapButton = new QPushButton(QStringLiteral("Save as Bitmap"), this);
  SaveAsBitmapButton->setObjectName("SaveAsBitmapButton");
  SaveAsRawButton = new QPushButton(QStringLiteral("Save as Raw"), this);
  SaveAsRawButton->setObjectName("SaveAsRawButton");
  saves->addWidget(SaveAsBitmapButton);
  saves->addWidget(SaveAsRawButton);
  outer->addLayout(saves);
  auto* combine = new QGroupBox(QStringLiteral("Combine Options"), this);
  auto* grid = new QGridLayout(combine);
  grid->addWidget(new QLabel(QStringLiteral("Making texture:"), combine), 0, 0);
  CombineCombo = new QComboBox(combine);
  CombineCombo->setObjectName("CombineCombo");
  CombineCombo->addItems({"Replace", "Add", "Average", "Ignore", "Blend"});
  grid->addWidget(CombineCombo, 0, 1);
  TransparencyCheck = new QCheckBox(QStringLiteral("Transparency"), combine);
  TransparencyCheck->setObjectName("TransparencyCheck");
  grid->addWidget(TransparencyCheck, 1, 0, 1, 2);
  auto* inner = new QGroupBox(combine);
  auto* innerRow = new QHBoxLayout(inner);
  TransparentColourLabel = new QLabel(QStringLiteral("Transparent Colour"), inner);
  ColourSwatch = new QWidget(inner);
  ColourSwatch->setObjectName("ColourSwatch");
  ColourSwatch->setFixedSize(40, 20);
  ColourSwatch->installEventFilter(this);
  ColourButton = new QPushButton(QStringLiteral("..."), inner);
  ColourButton->setObjectName("ColourButton");
  ColourButton->setFixedWidth(28);
  innerRow->addWidget(TransparentColourLabel);
  innerRow->addWidget(ColourSwatch);
  innerRow->addWidget(ColourButton);
  grid->addWidget(inner, 2, 0, 1, 2);
  outer->addWidget(combine);
  const TOkCancelRow okCancel = AddOkCancelRow(outer, this);
  OkButton = okCancel.Ok;
  OkButton->setDefault(true);
  CancelButton = okCancel.Cancel;

  SaveAsRawButton->setEnabled(true);
  SaveAsBitmapButton->setEnabled(true);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
  connect(ColourButton, &QPushButton::clicked, this, [this] { ChangeColourClick(); });
  connect(TransparencyCheck, &QCheckBox::toggled, this, [this] { UseTransparencyClick(); });
  connect(SaveAsRawButton, &QPushButton::clicked, this, [this] { SaveAsRawClick(); });
  connect(SaveAsBitmapButton, &QPushButton::clicked, this, [this] { SaveAsBitmapClick(); });
  UseTransparencyClick();
}

THeightMapLayerEditForm::~THeightMapLayerEditForm() = default;

int THeightMapLayerEditForm::ShowModal() { return int(ExecModal(*this)); }

void THeightMapLayerEditForm::SetLayer(THeightMapLayer* layer, const THeightMapLayerList* list) {
  FLayer = layer;
  FList = list;
  if (!layer) return;
  NameEdit->setText(QString::fromUtf8(layer->Name.c_str()));
  if (!(layer->MaskFile == TSimpleString("none"))) {
    FMaskFile = layer->MaskFile.c_str();
    FMaskFileRaw = layer->MaskFileRaw;
  }
  MaskImage->hide();
  if (layer->Mask) {
    FMask = std::make_unique<TTileHeightMap>();
    FMask->Assign(*layer->Mask);
    FMask->SaveToBitmap(MaskImage->Picture());
    MaskImage->show();
  }
  CombineCombo->setCurrentIndex(layer->CombineMode <= 4 ? layer->CombineMode : 0);
  TransparencyCheck->setChecked(layer->Transparent);
  for (int i = 0; i < 4; ++i) FColour[i] = layer->TransparentColour[i];
  UseTransparencyClick();
  ColourSwatch->update();
}

void THeightMapLayerEditForm::ApplyToLayer(THeightMapLayer& layer) {
  layer.Name = TypedName(NameEdit);
  layer.MaskFile = TSimpleString(FMaskFile.c_str());
  layer.MaskFileRaw = FMaskFileRaw;
  if (MaskImage->isVisibleTo(this) && FMask) layer.SetMask(*FMask);
  layer.CombineMode = uint8_t(std::max(CombineCombo->currentIndex(), 0));
  for (int i = 0; i < 4; ++i) layer.TransparentColour[i] = FColour[i];
  layer.Transparent = TransparencyCheck->isChecked();
}

void THeightMapLayerEditForm::OkButtonClick() {
  const TDibBitmap& picture = MaskImage->Picture();
  if (!FLayer || picture.Width() < 1 || picture.Height() < 1) return;
  // People tell layers apart by their names (the tree, Erosion's and Merge's layer lists): two of
  // one name could not be told apart.
  if (!NameGiven(NameEdit)) return;
  const TSimpleString name = TypedName(NameEdit);
  if (FList && FList->FindByName(name, FLayer)) {
    SayNameTaken("Another layer", name, NameEdit);
    return;
  }
  ApplyToLayer(*FLayer);
  FLayer = nullptr;
  done(int(TModalResult::OK));
}

void THeightMapLayerEditForm::UseTransparencyClick() {
  const bool on = TransparencyCheck->isChecked();
  TransparentColourLabel->setEnabled(on);
  ColourSwatch->setEnabled(on);
  ColourButton->setEnabled(on);
}

unsigned THeightMapLayerEditForm::PackedColour() const {
  auto byte = [](float v) { return unsigned(std::clamp(int(v * 255.0f), 0, 255)); };
  return byte(FColour[0]) | byte(FColour[1]) << 8 | byte(FColour[2]) << 16;
}

void THeightMapLayerEditForm::ChangeColourClick() {
  if (!ColourButton->isEnabled()) return;
  const std::optional<unsigned> colour = Dialogs().AskColour(PackedColour());
  if (!colour) return;
  FColour[0] = float(*colour & 0xFF) / 255.0f;
  FColour[1] = float(*colour >> 8 & 0xFF) / 255.0f;
  FColour[2] = float(*colour >> 16 & 0xFF) / 255.0f;
  // The fourth component stays as it was: the texture build reads red, green and blue only.
  ColourSwatch->update();
}

bool THeightMapLayerEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ColourSwatch) {
    if (event->type() == QEvent::Paint) {
      QPainter painter(ColourSwatch);
      const unsigned c = PackedColour();
      painter.fillRect(ColourSwatch->rect(), QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && ColourSwatch->isEnabled()) {
      ChangeColourClick();
      return true;
    }
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

// Each asks again, holding the name given, after a refused name or a failed write.
void THeightMapLayerEditForm::SaveAsRawClick() {
  if (!FMask) return;
  TFileRequest request;
  request.Filter = "raw files ( *.raw )|*.raw|all files (*.*)|*.*";
  request.DefaultExtension = "raw";
  SaveAskingAgain("layer", ".raw", request, [this](const std::string& file) { return FMask->SaveRaw(file); });
}

void THeightMapLayerEditForm::SaveAsBitmapClick() {
  if (!FMask) return;
  TFileRequest request;
  request.Filter = "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*";
  request.DefaultExtension = "bmp";
  SaveAskingAgain("layer", ".bmp", request, [this](const std::string& file) { return FMask->SaveBitmapFile(file); });
}
